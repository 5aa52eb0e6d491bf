/*
 * Builds the chapters of the simplified front ends with their defaults. Each constructor adds its
 * elements under fixed tags and keeps the returned pointers as typed members, so readers reach a
 * value without looking up its tag. CPreferencesRPCorvanLite hangs three of these chapters below
 * itself, and CurrentEditionPreferences finds it again under the registered root.
 */
#include "ui/preferences/chapters/EditionChapters.h"

#include <sstream>

#include "ui/preferences/CPreferencesRP.h"

std::wstring CPreferencesElementPairRP::PairText() const
{
    // The stream's default format keeps six significant digits and drops trailing zeros: the
    // hollow thickness default of 1.5 and 0.06 becomes "1.5 0.06".
    std::wostringstream out;
    out << GetValue(0) << L' ' << GetValue(1);
    return out.str();
}

CPreferencesRPTools::CPreferencesRPTools() : CPreferencesChapterRP(kTag)
{
    // Takes the tag first, like AddSimple, while the element's constructor wants it last.
    const auto pair = [this](const wchar_t* tag, float mm, float inch) {
        return AddElement<CPreferencesElementPairRP>(mm, inch, tag);
    };
    translateX = pair(L"translate_x", 0.0f, 0.0f);
    translateY = pair(L"translate_y", 0.0f, 0.0f);
    translateZ = pair(L"translate_z", 0.0f, 0.0f);
    rotateX = pair(L"rotate_x", 0.0f, 0.0f);
    rotateY = pair(L"rotate_y", 0.0f, 0.0f);
    rotateZ = pair(L"rotate_z", 0.0f, 0.0f);
    rescaleFactor = AddSimple(L"rescale_factor", 1.0f);
    polylineCutRounding = AddSimple(L"polylinecut_rounding", false);
    polylineCutRoundingValue = AddSimple(L"polylinecut_rounding_value", 2.0f);
    polylineCutClearance = AddSimple(L"polylinecut_clearance", false);
    polylineCutClearanceValue = AddSimple(L"polylinecut_clearance_value", 0.1f);
    teethCutType = AddSimple<int32_t>(L"teethcut_type", 0);
    teethCutRounded = AddSimple(L"teethcut_rounded", false);
    teethCutClearance = AddSimple(L"teethcut_clearance", true);
    teethCutClearanceValue = AddSimple(L"teethcut_clearance_value", 0.1f);
    offsetType = AddSimple<int32_t>(L"offset_type", 0);
    // The inch default is a rounded figure of its own, not a conversion: 0.1 mm would be about
    // 0.0039 inch, and 0.004 is kept.
    offsetDistance = pair(L"offset_distance", 0.1f, 0.004f);
    hollowType = AddSimple<int32_t>(L"hollow_type", 1);
    hollowThickness = pair(L"hollow_thickness", 1.5f, 0.06f);
}

CPreferencesRPPreparePlatform::CPreferencesRPPreparePlatform() : CPreferencesChapterRP(kTag)
{
    duplicateCopies = AddSimple<int32_t>(L"duplicate_copies_number", 1);
}

CPreferencesRPKyvern::CPreferencesRPKyvern() : CPreferencesChapterRP(kTag)
{
    modelMaterial = AddSimple<int32_t>(L"model_material", -1);
    buildStyle = AddSimple<int32_t>(L"build_style", 0);
    supportStyle = AddSimple<int32_t>(L"support_style", 0);
    surfaceQuality = AddSimple<int32_t>(L"surface_quality", 0);
    folder = AddSimple<std::wstring>(L"folder", L"");
    fileName = AddSimple<std::wstring>(L"file_name", L"Tray");
    saveCorvanFile = AddSimple(L"is_save_corvan_file", false);
    showMergeWarning = AddSimple(L"m_show_merge_warning", true);
    allowFlipping = AddSimple(L"allow_flipping", false);
    allowRotation = AddSimple(L"allow_rotation", false);
    struct KyvernColourDefault {
        const wchar_t* tag;
        MColor colour;
    };
    // Rows stand in the order of the colours array, since the loop below pairs them by index. With
    // fewer rows than kColourCount the table still compiles but ends in null tags, so change both
    // together.
    const KyvernColourDefault defaults[kColourCount] = {
        {L"color_kyvern_platform1", MColor(0.6f, 0.6f, 0.3f, 1.0f)},
        {L"color_kyvern_platform2", MColor(0.9f, 0.9f, 0.3f, 1.0f)},
        {L"color_sq_glossy", MColor(0.0f, 1.0f, 0.0f, 1.0f)},
        {L"color_sq_matte", MColor(0.726f, 1.0f, 0.726f, 1.0f)},
        {L"color_reposition", MColor(1.0f, 0.0f, 0.0f, 1.0f)},
        {L"color_fixed", MColor(0.5f, 0.0f, 0.5f, 1.0f)},
        {L"color_nested", MColor(0.1f, 0.7f, 0.8f, 1.0f)},
    };
    for (int i = 0; i < kColourCount; ++i)
        colours[i] = AddSimple(defaults[i].tag, defaults[i].colour);
}

CPreferencesRPCorvanLite::CPreferencesRPCorvanLite() : CPreferencesChapterRP(kTag)
{
    // AddChapter returns a base pointer; the cast holds because the object handed over is made as
    // that very type.
    tools = static_cast<CPreferencesRPTools*>(AddChapter(std::make_unique<CPreferencesRPTools>()));
    preparePlatform =
        static_cast<CPreferencesRPPreparePlatform*>(AddChapter(std::make_unique<CPreferencesRPPreparePlatform>()));
    kyvern = static_cast<CPreferencesRPKyvern*>(AddChapter(std::make_unique<CPreferencesRPKyvern>()));
}

CPreferencesRPCorvanLite* CurrentEditionPreferences()
{
    // The registered root, never one made on the way: a query must not create a tree.
    auto* root = dynamic_cast<CPreferencesRP*>(CorvanCore::IPreferences::GetInstance());
    // No instance, an instance of another class, or no such chapter under the tag all end in null,
    // so callers have to test the result.
    return root ? dynamic_cast<CPreferencesRPCorvanLite*>(root->FindChapterPath(CPreferencesRPCorvanLite::kTag))
                : nullptr;
}
