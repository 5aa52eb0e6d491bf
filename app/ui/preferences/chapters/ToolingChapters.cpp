#include "ui/preferences/chapters/ToolingChapters.h"

#include <cstdint>

namespace {

// The hole and sweep lengths are whole internal units, one value per user unit; each
// mirrors a token of one registry value.
void AddLengthPair(CPreferencesChapterRP& c, const wchar_t* tag, const wchar_t* valueName, int32_t token,
                   int32_t value = 0)
{
    c.AddElement<CPreferencesElementDualRP<int32_t>>(value, value, tag, kToolingRegistryKey, valueName, token);
}

// Core and cavity share their first nine parameters.
void AddCavityParameters(CPreferencesChapterRP& c)
{
    c.AddSimple<int32_t>(L"integration_method", 0);
    c.AddSimple(L"rotate_cavity", false);
    c.AddSimple(L"keep_original_cavity", false);
    c.AddDual(L"insertion_depth", 0.0f, 0.0f);
    c.AddSimple(L"auto_calculation", true);
    c.AddSimple(L"pocket_rounding_enable", false);
    c.AddDual(L"pocket_rounding", 0.0f, 0.0f);
    c.AddSimple(L"also_apply_to_cavity", false);
    c.AddDual(L"insertion_clearance", 0.0f, 0.0f);
}

std::unique_ptr<CPreferencesChapterRP> Chapter(const wchar_t* tag)
{
    return std::make_unique<CPreferencesChapterRP>(tag);
}

} // namespace

CPreferencesRPModulesTooling::CPreferencesRPModulesTooling() : CPreferencesChapterRP(L"Tooling")
{
    const wchar_t* const key = kToolingRegistryKey;
    AddSimple<int32_t>(L"AutoProjectSplitPositionX", 0, key, L"AutoProjectSplitPosition", 0);
    AddSimple<int32_t>(L"AutoProjectSplitPositionY", 0, key, L"AutoProjectSplitPosition", 1);
    AddSimple(L"DraftAngles", 1.0f);
    AddSimple(L"VerticalAngles", 1.0f);
    AddSimple(L"MouldedPart", false, key, L"MouldedPart", 0);
    AddLengthPair(*this, L"HoleBoxX", L"HoleBox", 0);
    AddLengthPair(*this, L"HoleBoxY", L"HoleBox", 2);
    AddLengthPair(*this, L"HoleBoxCutX", L"HoleBoxCut", 0);
    AddLengthPair(*this, L"HoleBoxCutY", L"HoleBoxCut", 2);
    AddLengthPair(*this, L"HoleBoxCutX1", L"HoleBoxCut", 4);
    AddLengthPair(*this, L"HoleBoxCutY1", L"HoleBoxCut", 6);
    AddLengthPair(*this, L"HoleBoxRoundedX", L"HoleBoxRounded", 0);
    AddLengthPair(*this, L"HoleBoxRoundedY", L"HoleBoxRounded", 2);
    AddLengthPair(*this, L"HoleBoxRoundedRadius", L"HoleBoxRounded", 4);
    AddLengthPair(*this, L"HoleBoxRoundedTolerance", L"HoleBoxRounded", 6);
    AddLengthPair(*this, L"HoleCylinderRadius", L"HoleCylinder", 0);
    AddLengthPair(*this, L"HoleCylinderTolerance", L"HoleCylinder", 2);
    AddLengthPair(*this, L"SweepRadius", L"Sweep", 0);
    AddLengthPair(*this, L"SweepTolerance", L"Sweep", 2);
    AddLengthPair(*this, L"SweepRoundingRadius", L"Sweep", 4);
    AddLengthPair(*this, L"SweepRoundingTolerance", L"Sweep", 6);
    AddSimple(L"SweepIsRounded", false, key, L"Sweep", 8);
    AddSimple(L"SweepIsClosed", false, key, L"Sweep", 9);
    AddLengthPair(*this, L"HoleConeRadius", L"HoleCone", 0, 25000);
    AddLengthPair(*this, L"HoleConeTolerance", L"HoleCone", 2, 100);
    // In ten-thousandths of a degree.
    AddSimple<int32_t>(L"HoleConeAngle", 10000, key, L"HoleCone", 4);
}

CPreferencesRPTooling::CPreferencesRPTooling() : CPreferencesChapterRP(L"Tooling")
{
    CPreferencesChapterRP* core = AddChapter(Chapter(L"Core"));
    AddCavityParameters(*core);
    core->AddSimple(L"treat_upper_lower_cavities_alike", true);
    AddCavityParameters(*AddChapter(Chapter(L"Cavity")));

    CPreferencesChapterRP* partingLine = AddChapter(Chapter(L"Parting_Line"));
    partingLine->AddSimple(L"min_angle", 0.2f);
    partingLine->AddSimple<int32_t>(L"position_priority", 0);
    partingLine->AddSimple(L"marked_borders_enable", false);
    partingLine->AddSimple(L"marked_borders_hidden_lines_enable", false);
    partingLine->AddDual(L"node_distance", 5.0f, 0.2f);
    partingLine->AddSimple(L"m_smooth_factor_offset", 0.2f);

    AddChapter(Chapter(L"Undercut"))->AddDual(L"max_width", 0.05f, 0.00197f);

    CPreferencesChapterRP* wall = AddChapter(Chapter(L"Wall_thickness"));
    wall->AddDual(L"pricora_wall_thickness_minimal", 0.5f, 0.0197f);
    wall->AddDual(L"pricora_wall_thickness_maximal", 1.5f, 0.059f);
    wall->AddSimple(L"pricora_wall_thickness_gouraud_shading", true);
    wall->AddSimple(L"pricora_wall_thickness_hide_thick_sections", false);
    wall->AddSimple(L"pricora_wall_thickness_wall_angle", 60.0f);
    wall->AddDual(L"pricora_wall_thickness_remesh_filter_distance", 0.1f, 0.004f);
    wall->AddSimple<int32_t>(L"pricora_wall_thickness_remesh_iterations_number", 6);
    wall->AddDual(L"pricora_wall_thickness_remesh_max_edge_size", 4.0f, 0.157f);

    CPreferencesChapterRP* draft = AddChapter(Chapter(L"Draft"));
    draft->AddSimple(L"vertical_angle", 2.0f);
    draft->AddSimple(L"marked_borders_enable", false);
    draft->AddSimple(L"marked_borders_hidden_lines_enable", false);
    draft->AddSimple(L"hide_drafted_areas", false);
}
