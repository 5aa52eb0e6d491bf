/*
 * Builds the visualisation, view and CAD operation chapters with their default values, and deals
 * out materials for parts. Each Make function assembles its subtree from the inside out and
 * returns it, so the caller becomes the owner. The materials chapter holds five materials and a
 * counter: GetCurrentMaterial reads at the counter, and GetNextPartMaterial also moves it on
 * unless random colours are switched on.
 */
#include "ui/preferences/PreferenceChapters.h"

#include "kernel/mesh/features/MStlTriangleColors.h"

namespace {

using Bool = CPreferencesElementSimpleRP<bool>;
using Int = CPreferencesElementSimpleRP<int32_t>;
using Float = CPreferencesElementSimpleRP<float>;
using Colour = CPreferencesElementSimpleRP<MColor>;

// A colour element's tag and its default as red, green, blue and alpha, where 1 is the full
// amount.
struct ColourRow {
    const wchar_t* tag;
    MColor value;
};

// The row count is deduced from the array, so a colour can be added to a table without changing a
// number elsewhere. Elements are created in table order.
template <size_t N>
void AddColours(CPreferencesChapterRP& chapter, const ColourRow (&rows)[N])
{
    for (const ColourRow& r : rows)
        chapter.AddElement<Colour>(r.value, r.tag);
}

std::unique_ptr<CPreferencesChapterRP> General()
{
    auto c = std::make_unique<CPreferencesChapterRP>(L"General");
    // The flags are grouped by default value: this loop creates those that start switched on, the
    // next one those that start off. A flag changes its default by moving from one list to the
    // other.
    for (const wchar_t* tag : {L"show_coordinate_system", L"show_orientation_indicator"})
        c->AddElement<Bool>(true, tag);
    for (const wchar_t* tag : {L"enable_depth_shading", L"enable_smooth_shading", L"enable_transparency",
                               L"enable_autospin", L"enable_show_field_overlaps", L"show_tag_names",
                               L"show_part_dimensions", L"show_free_points"})
        c->AddElement<Bool>(false, tag);
    return c;
}

// Each of the four groups is filled first and then moved into the parent, after which its local
// pointer is null. The tags form the lookup path, such as "Visualisation/Colors/Stl" for the first
// group.
std::unique_ptr<CPreferencesChapterRP> Colours()
{
    auto colours = std::make_unique<CPreferencesChapterRP>(L"Colors");

    auto stl = std::make_unique<CPreferencesChapterRP>(L"Stl");
    // Static, so the table is set up once; it holds only defaults, while the values in use live in
    // the elements made from it.
    static const ColourRow stlRows[] = {
        {L"marked_triangles", {0, 1, 0, 1}},       {L"marked_triangles2", {1, 0, 1, 1}},
        {L"marked_triangles_borders", {1, 0, 0, 1}}, {L"marked_texture_border", {0, 0, 1, 1}},
        {L"flipped_triangles", {1, 0, 0, 1}},      {L"bad_edges", {1, 1, 0, 1}},
        {L"bad_edges_selected", {0, 1, 0, 1}},     {L"triangles_border", {0.196f, 0, 0.196f, 1}},
        {L"wireframe", {0, 0, 0, 1}},              {L"wta_thinner_than", {1, 0.5f, 0, 1}},
        {L"wta_thicker_than", {0, 0, 0.625f, 1}},  {L"wta_between", {1, 1, 0, 1}}};
    AddColours(*stl, stlRows);
    // Thicknesses are whole numbers, so they are added singly instead of through the colour table.
    stl->AddElement<Int>(2, L"marked_border_thickness");
    stl->AddElement<Int>(2, L"marked_textures_borders_thickness");
    colours->AddChapter(std::move(stl));

    auto support = std::make_unique<CPreferencesChapterRP>(L"Support");
    static const ColourRow supportRows[] = {
        {L"current_support", {1, 1, 0, 1}},     {L"normal_support", {1, 0, 0, 1}},
        {L"selected_support", {0, 1, 0, 1}},    {L"support_bumps_into_part", {1, 0, 0, 1}},
        {L"triangle", {0, 0, 0, 1}},            {L"edges", {1, 1, 0, 1}},
        {L"surface", {1, 0, 0, 1}},             {L"no_support_zones", {0.855f, 0.027f, 0.973f, 1}},
        {L"triangle_angle_color_range_begin", {1, 0, 0, 1}}, {L"triangle_angle_color_range_end", {1, 1, 0, 1}}};
    AddColours(*support, supportRows);
    // The switch belongs with the "no_support_zones" colour above but is a bool, so it cannot be a
    // table row.
    support->AddElement<Bool>(false, L"show_no_support_zones");
    colours->AddChapter(std::move(support));

    auto tooling = std::make_unique<CPreferencesChapterRP>(L"Tooling");
    // Parting planes and parting lines start with the same pair, green for active and yellow for
    // normal; they are separate elements and can be changed independently.
    static const ColourRow toolingRows[] = {
        {L"parting_plane_active", {0, 1, 0, 1}}, {L"parting_plane_normal", {1, 1, 0, 1}},
        {L"parting_line_active", {0, 1, 0, 1}},  {L"parting_line_normal", {1, 1, 0, 1}},
        {L"parting_line_selected", {1, 0, 0, 1}}, {L"draft_selectable", {1, 0.5f, 0, 1}},
        {L"undercut_detector_2nd_mark_color", {1, 0, 1, 1}}, {L"undercut_detector_top", {1, 0, 0, 1}},
        {L"undercut_detector_vertical", {0, 1, 0, 1}}, {L"undercut_detector_bottom", {0, 0, 1, 1}}};
    AddColours(*tooling, toolingRows);
    colours->AddChapter(std::move(tooling));

    auto other = std::make_unique<CPreferencesChapterRP>(L"Other");
    // The axis defaults are green for "axis_x", yellow for "axis_y" and red for "axis_z", not the
    // common order of red, green and blue.
    static const ColourRow otherRows[] = {
        {L"background", {0.784f, 0.784f, 1, 1}},   {L"background_scenes", {0.684f, 0.684f, 1, 1}},
        {L"background_platforms", {0.56f, 0.54f, 1, 1}}, {L"paint", {0.5f, 1, 1, 1}},
        {L"measure", {0.5f, 0.5f, 0, 1}},          {L"measure_selected", {1, 1, 0, 1}},
        {L"section1", {1, 0, 0, 1}},               {L"section2", {0, 1, 0, 1}},
        {L"section3", {0, 0, 1, 1}},               {L"section4", {1, 1, 1, 1}},
        {L"section5", {1, 0.5f, 0, 1}},            {L"created_points", {0.5f, 1, 1, 1}},
        {L"build_envelope", {1, 1, 1, 1}},         {L"axis_x", {0, 1, 0, 1}},
        {L"axis_y", {1, 1, 0, 1}},                 {L"axis_z", {1, 0, 0, 1}},
        {L"axis_perpend_to_screen", {0, 0, 1, 1}}, {L"interactive_rot_sphere", {0, 0, 0, 1}},
        {L"m_interactive_rot_segment_edge", {1, 0, 0, 1}}, {L"axis_ucs_name", {1, 1, 0, 1}},
        {L"grid_main", {0.9f, 0.1f, 0.1f, 1}},     {L"grid_primary", {0.9f, 0.9f, 0.9f, 1}},
        {L"grid_secondary", {0.6f, 0.6f, 0.6f, 1}}};
    AddColours(*other, otherRows);
    colours->AddChapter(std::move(other));
    return colours;
}

} // namespace

CPreferencesRPMaterials::CPreferencesRPMaterials() : CPreferencesChapterRP(L"Materials")
{
    // Runs parallel to the tags below: entry i of both describes one material. The number five
    // also appears in the loop and in both remainders by 5 further down, so all of them must
    // change together.
    static const MColor diffuse[5] = {
        {0.753f, 0.753f, 0.753f, 1}, {1, 0.5f, 0, 1}, {0.666f, 0.666f, 1, 1}, {1, 0.666f, 0.666f, 1}, {1, 0.737f, 0.392f, 1}};
    static const wchar_t* const tags[5] = {L"material1", L"material2", L"material3", L"material4", L"material5"};
    for (int i = 0; i < 5; ++i) {
        MMaterial m;
        // Only the diffuse colour is set; everything else stays as MMaterial's constructor leaves
        // it.
        m.SetDiffuse(diffuse[i].red, diffuse[i].green, diffuse[i].blue, diffuse[i].alpha);
        // The pointers are kept in tag order, so counter 0 means "material1" and counter 4
        // "material5".
        m_materials[i] = AddElement<CPreferencesElementSimpleRP<MMaterial>>(m, tags[i]);
    }
    m_useRandomColor = AddElement<Bool>(false, L"use_random_color");
}

const MMaterial& CPreferencesRPMaterials::GetCurrentMaterial() const
{
    // The remainder keeps the index between 0 and 4 whatever the counter holds. The value is read
    // from the element at each call, so an edited material counts from the next call on.
    return m_materials[m_counter % 5]->GetValue();
}

const MMaterial* CPreferencesRPMaterials::GetNextPartMaterial()
{
    // Random colours leave the counter alone, so the cycle resumes where it stopped once the
    // option is switched off.
    if (m_useRandomColor->GetValue()) {
        MStlColor colour = 0;
        MakeRandomPartColor(colour);
        m_spare.SetDiffuse(uint32_t(colour));
        // Points at the one spare member, which the next random call overwrites; a caller that
        // needs the material for longer has to copy it.
        return &m_spare;
    }
    // Taken before the counter moves, so the caller gets the current material and the next call
    // the following one. At counter 4 this returns "material5", sets the counter to 0, and the
    // next call returns "material1".
    const MMaterial* m = &GetCurrentMaterial();
    m_counter = uint8_t((m_counter + 1) % 5);
    return m;
}

std::unique_ptr<CPreferencesChapterRP> MakeVisualisationChapter(CPreferencesRPMaterials** materials)
{
    auto v = std::make_unique<CPreferencesChapterRP>(L"Visualisation");
    v->AddChapter(General());
    v->AddChapter(Colours());
    auto m = std::make_unique<CPreferencesRPMaterials>();
    // The caller may pass null when it does not need the chapter. The address is taken before the
    // move and stays good for as long as the returned tree keeps the chapter.
    if (materials)
        *materials = m.get();
    v->AddChapter(std::move(m));
    return v;
}

std::unique_ptr<CPreferencesChapterRP> MakeViewChapter()
{
    auto view = std::make_unique<CPreferencesChapterRP>(L"View");
    auto section = std::make_unique<CPreferencesChapterRP>(L"Section");
    section->AddElement<Bool>(false, L"m_as_part");
    // The step elements share one default and differ only in their tags, so another step needs
    // just another entry in this list.
    for (const wchar_t* tag : {L"step0", L"step1", L"step2", L"step3", L"step4", L"step5"})
        section->AddElement<Int>(10000, tag);
    view->AddChapter(std::move(section));
    return view;
}

std::unique_ptr<CPreferencesChapterRP> MakeCadOperationsChapter()
{
    auto cad = std::make_unique<CPreferencesChapterRP>(L"CAD_Operations");
    auto plane = std::make_unique<CPreferencesChapterRP>(L"Plane_Selection");
    // This element type takes two defaults under a single tag, unlike the simple elements below
    // it, so a new default means choosing both numbers.
    plane->AddElement<CPreferencesElementDualRP<float>>(10.0f, 0.394f, L"surface_tolerance");
    plane->AddElement<Float>(10.0f, L"angle_deviation");
    plane->AddElement<Int>(10, L"size_of_brush");
    cad->AddChapter(std::move(plane));
    return cad;
}
