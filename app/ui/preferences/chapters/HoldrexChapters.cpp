/*
 * Builds the settings tree of the fixture module and, separately, its three colours, giving every
 * element its tag and starting value. The root constructor adds six subchapters: the general one
 * is a class of its own because one of its defaults depends on the unit in use, while the other
 * five are plain chapters filled by local builder functions with fixed values. Lengths are whole
 * internal units, so at 10000 units per millimetre 250000 is 25 mm. The builders hand over
 * ownership, and the member pointers set here only refer to elements and chapters that the tree
 * owns.
 */
#include "ui/preferences/chapters/HoldrexChapters.h"

#include <memory>

#include "common/MInternalUnits.h"

namespace {

// One int element per row: the fixture chapters are long lists of lengths and codes.
struct HoldrexIntRow {
    const wchar_t* tag;
    int32_t value;
};

// The row count N is deduced from the array, so a table can grow without a count to keep in step.
// Elements are added in row order, each an int32_t, which is why bool, text and colour settings
// need calls of their own between the tables.
template <size_t N>
void AddHoldrexInts(CPreferencesChapterRP& chapter, const HoldrexIntRow (&rows)[N])
{
    for (const HoldrexIntRow& row : rows)
        chapter.AddSimple<int32_t>(row.tag, row.value);
}

std::unique_ptr<CPreferencesChapterRP> HoldrexBasePlatesChapter()
{
    auto c = std::make_unique<CPreferencesChapterRP>(L"Base_Plates");
    static const HoldrexIntRow rows[] = {{L"position_x", 0}, {L"position_y", 0}, {L"position_z", 0}, {L"orientation", 0}};
    AddHoldrexInts(*c, rows);
    // Passed as a std::wstring so that the element's type is text; a bare literal would be deduced
    // as a character pointer.
    c->AddSimple(L"type_name", std::wstring());
    return c;
}

std::unique_ptr<CPreferencesChapterRP> HoldrexFixturesChapter()
{
    auto c = std::make_unique<CPreferencesChapterRP>(L"Fixtures");
    c->AddSimple<int32_t>(L"contact_type", 1);
    // Fixed numbers that do not follow the unit or its scale, unlike the default part height in
    // the general chapter: 200000 is 20 mm at 10000 units per millimetre.
    c->AddSimple<int32_t>(L"contact_dx", 200000);
    c->AddSimple<int32_t>(L"contact_dy", 200000);
    c->AddSimple<int32_t>(L"contact_height", 100000);
    c->AddSimple(L"contact_remove_undercuts", true);
    c->AddSimple(L"contact_indicate_direction", true);
    static const HoldrexIntRow contact[] = {{L"contact_clearance_x", 1000},   {L"contact_clearance_y", 1000},
                                            {L"contact_clearance_z", 1000},   {L"contact_radius", 100000},
                                            {L"contact_cylinder_tolerance", 100}, {L"contact_undercut_orientation", 4}};
    AddHoldrexInts(*c, contact);
    c->AddSimple(L"hollow", true);
    static const HoldrexIntRow hollow[] = {{L"hollow_type_box", 0},
                                           {L"hollow_type_cylinder", 0},
                                           {L"hollow_shell_thickness_square", 20000},
                                           {L"hollow_shell_thickness_circle", 20000},
                                           {L"hollow_starting_from", 90000}};
    AddHoldrexInts(*c, hollow);
    c->AddSimple(L"hollow_automatic", true);
    c->AddSimple(L"hollow_extend_shaft", true);
    c->AddSimple(L"global_color", MColor(0.4f, 0.4f, 0.59f, 1.0f));
    static const HoldrexIntRow base[] = {
        {L"default_type", 0},      {L"base_type", 0},         {L"base_grids_dx", 2},         {L"base_grids_dy", 2},
        {L"base_height", 90000},   {L"base_grids_z", 0},      {L"base_ovr_grids_dx", 1},     {L"base_ovr_grids_dy", 1},
        {L"base_ovr_height", 20000}, {L"base_ovr_grids_z", 1}, {L"base_orientation", 4},     {L"base_cur_basetype", 0},
        {L"base_cur_basetype_from_file", 0}};
    AddHoldrexInts(*c, base);
    c->AddSimple(L"base_is_from_file", false);
    return c;
}

std::unique_ptr<CPreferencesChapterRP> HoldrexBaseChapter()
{
    auto c = std::make_unique<CPreferencesChapterRP>(L"Base");
    // The two outer and inner diameter pairs in this chapter start out equal, 123000 and 52000,
    // but are separate elements, so changing one pair leaves the other alone.
    static const HoldrexIntRow normal[] = {{L"normal_outer_diameter", 123000}, {L"normal_inner_diameter", 52000},
                                           {L"screw_head_diameter", 80000},    {L"screw_head_height", 200000}};
    AddHoldrexInts(*c, normal);
    c->AddSimple(L"screw_remove", false);
    static const HoldrexIntRow rest[] = {{L"normal_depth", 15000},          {L"bosch_outer_diameter", 123000},
                                         {L"bosch_inner_diameter", 52000},  {L"bosch_depth", 0},
                                         {L"caps_diameter", 124500},        {L"caps_offset", 0}};
    AddHoldrexInts(*c, rest);
    return c;
}

std::unique_ptr<CPreferencesChapterRP> HoldrexLabelChapter()
{
    auto c = std::make_unique<CPreferencesChapterRP>(L"Label");
    // The element is created with an empty font only to fix its type. Value and default are then
    // both set to the label font; with the value alone, the default would stay the empty font.
    auto* font = c->AddSimple(L"logfont", MFontMillimeters());
    font->SetValue(HoldrexLabelFont());
    font->SetDefault(HoldrexLabelFont());
    c->AddSimple<int32_t>(L"depth", 5000);
    c->AddSimple<int32_t>(L"text_depth_direction", 1);
    c->AddSimple(L"use_text_color", false);
    c->AddSimple(L"text_color", MColor(1.0f, 0.0f, 0.0f, 1.0f));
    for (const wchar_t* tag :
         {L"create_position", L"create_position_height", L"create_base_plate_name", L"create_project_name"})
        c->AddSimple(tag, true);
    c->AddSimple<int32_t>(L"base_project_label_type", 0);
    c->AddSimple(L"base_project_label_default", std::wstring(L"Holdrex"));
    c->AddSimple(L"ask_if_label_doesnt_fit", true);
    return c;
}

std::unique_ptr<CPreferencesChapterRP> HoldrexBeamsChapter()
{
    auto c = std::make_unique<CPreferencesChapterRP>(L"Beams");
    c->AddSimple(L"beam_name", std::wstring(L"Beam"));
    static const HoldrexIntRow rows[] = {{L"beam_type", -1},          {L"beam_pos_x", 0},
                                         {L"beam_pos_y", 0},          {L"beam_pos_z", 0},
                                         {L"beam_size_x", 250000},    {L"beam_size_y", 250000},
                                         {L"beam_size_z", 500000}};
    AddHoldrexInts(*c, rows);
    return c;
}

} // namespace

MFontMillimeters HoldrexLabelFont()
{
    // Zero-initialised, so every field not assigned below stays 0.
    LOGFONTW font{};
    // In a LOGFONT a negative height asks for the character height, without the internal leading
    // that a positive cell height includes.
    font.lfHeight = -16;
    font.lfWeight = 400;
    font.lfCharSet = 1;
    MLogFont::SetFaceName(font, L"Verdana");
    MFontMillimeters out;
    out.SetLogFont(font);
    out.SetSize(-1.0f);
    return out;
}

// Reads the unit at the moment of the call, so the result can differ between calls when the unit
// changes. In millimetres at 10000 units each it gives 50 * 10000 = 500000.
int32_t CPreferencesRPHoldrexGeneral::DefaultPartsHeight()
{
    // Decided by the unit, not by comparing the units per user unit with the default
    // scale, so that millimetres at another scale still give 50 mm. Rounded: 25.4 is not
    // exact in binary, and two inches must come out as 508000.
    if (StdBase::MInternalUnits::GetInstance().GetConversionFactor() == 1.0)
        return int32_t(50.0 * StdBase::MInternalUnits::Get());
    // Any unit other than millimetres gets two of its own units: for inches 2 * 254000 = 508000.
    return 2 * GetUserUnitLength();
}

CPreferencesRPHoldrexGeneral::CPreferencesRPHoldrexGeneral() : CPreferencesChapterRP(L"General")
{
    gridSpacing = AddSimple<int32_t>(L"grid_spacing", 250000, L"SOFTWARE\\Harrowgrove\\CorvanV\\Holdrex\\Global",
                                     L"GridSpacing", 0);
    referencePoint[0] = AddSimple<int32_t>(L"reference_point_x", 0);
    referencePoint[1] = AddSimple<int32_t>(L"reference_point_y", 0);
    referencePoint[2] = AddSimple<int32_t>(L"reference_point_z", 0);
    defaultZPosParts = AddSimple<int32_t>(L"default_z_pos_parts", 0);
    // Must come after defaultZPosParts is assigned, since it writes through that pointer. It
    // replaces the 0 given above, both as value and as default.
    TakePartsHeight();
}

// Sets the default along with the value, so an untouched setting still equals its default.
void CPreferencesRPHoldrexGeneral::TakePartsHeight()
{
    const int32_t height = DefaultPartsHeight();
    defaultZPosParts->SetDefault(height);
    defaultZPosParts->SetValue(height);
}

void CPreferencesRPHoldrexGeneral::ResetToDefaults()
{
    // The default is refreshed before the base class walks the elements, because it may date from
    // another unit. If the chapter was built in millimetres and the unit is now inches, 500000
    // becomes 508000 first; otherwise the reset would work from the old height.
    TakePartsHeight();
    CPreferencesChapterRP::ResetToDefaults();
}

CPreferencesRPHoldrex::CPreferencesRPHoldrex() : CPreferencesChapterRP(kTag)
{
    // AddChapter returns the base type; the cast is valid because the object passed in was created
    // as exactly this class.
    general = static_cast<CPreferencesRPHoldrexGeneral*>(AddChapter(std::make_unique<CPreferencesRPHoldrexGeneral>()));
    basePlates = AddChapter(HoldrexBasePlatesChapter());
    fixtures = AddChapter(HoldrexFixturesChapter());
    base = AddChapter(HoldrexBaseChapter());
    label = AddChapter(HoldrexLabelChapter());
    beams = AddChapter(HoldrexBeamsChapter());
}

CPreferencesRPColorsHoldrex::CPreferencesRPColorsHoldrex() : CPreferencesChapterRP(kTag)
{
    // All three colours share this registry key. Their value names differ from the tags, so
    // renaming a tag must not touch the name beside it, or the colour stored in the registry would
    // no longer be found.
    const wchar_t* const key = L"SOFTWARE\\Harrowgrove\\CorvanV\\Colors\\Holdrex colors";
    basePlates = AddSimple(L"holdrex_fit_base_plates", MColor(0.75f, 0.75f, 0.5f, 1.0f), key, L"BasePlates");
    previewFixtures = AddSimple(L"holdrex_preview_fixtures", MColor(0.54f, 0.75f, 1.0f, 1.0f), key, L"Preview");
    beams = AddSimple(L"beams", MColor(0.75f, 0.75f, 0.75f, 1.0f), key, L"Beams");
}
