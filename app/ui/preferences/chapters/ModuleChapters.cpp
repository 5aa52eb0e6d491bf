/*
 * Assembles the chapters for CAD operations, support generation, hearing aids and module settings,
 * plus the chapter that holds the program's version. The Make functions return a complete subtree
 * that the caller owns and can hand to a parent chapter; the local helpers build the larger
 * branches inside it. Elements differ mainly in whether they have a registry mirror and whether
 * they carry one default or a pair for two length units. The version chapter is set through
 * SetVersion and is left alone by a reset.
 */
#include "ui/preferences/chapters/ModuleChapters.h"

#include <string>
#include <utility>

#include "ui/preferences/chapters/PreferenceChapters.h"
#include "ui/preferences/chapters/ToolingChapters.h"

namespace {

std::unique_ptr<CPreferencesChapterRP> Chapter(const wchar_t* tag)
{
    return std::make_unique<CPreferencesChapterRP>(tag);
}

// In the paired defaults the second figure is the first divided by 25.4, rounded: 5 / 25.4 =
// 0.19685 and 10 / 25.4 = 0.3937. When a default changes, both figures have to be changed
// together.
std::unique_ptr<CPreferencesChapterRP> AutoPlacement()
{
    auto c = Chapter(L"Auto_Placement");
    c->AddSimple<int32_t>(L"mode", 0);
    c->AddDual(L"geometry_based_part_interval", 5.0f, 0.19685f);
    c->AddDual(L"geometry_based_platform_margin", 5.0f, 0.19685f);
    c->AddSimple<int32_t>(L"geometry_based_parts_to_use", 0);
    c->AddSimple<int32_t>(L"geometry_based_translate_and_rotate", 0);
    c->AddSimple(L"geometry_based_translate_part_to_default_z_position", true);
    c->AddSimple(L"geometry_based_pack_selected_parts_first", false);
    c->AddDual(L"bbox_based_part_interval_xy", 10.0f, 0.3937f);
    c->AddDual(L"bbox_based_part_interval_z", 10.0f, 0.3937f);
    c->AddDual(L"bbox_based_platform_margin", 10.0f, 0.3937f);
    c->AddSimple(L"bbox_based_3d_nesting_enable", false);
    c->AddSimple<int32_t>(L"bbox_based_parts_to_use", 0);
    c->AddSimple<int32_t>(L"bbox_based_placement_solution", 0);
    c->AddSimple(L"m_geometry_based", true);
    return c;
}

std::unique_ptr<CPreferencesChapterRP> Slicer()
{
    auto c = Chapter(L"Slicer");
    c->AddSimple<int32_t>(L"smoothing", 0);
    c->AddSimple<int32_t>(L"format", 0);
    // Thin lengths keep more decimals in the second figure: 0.125 / 25.4 = 0.00492.
    c->AddDual(L"parameters_layer_thickness", 0.125f, 0.00492f);
    c->AddDual(L"parameters_tool_compensation", 0.125f, 0.00492f);
    c->AddDual(L"fix_params_gap_fill_maximum", 5.0f, 0.1968f);
    c->AddSimple<int32_t>(L"fix_params_gap_fill_iteration_number", 5);
    c->AddDual(L"contour_filter_open", 1.0f, 0.03937f);
    c->AddDual(L"contour_filter_closed", 0.0f, 0.0f);
    c->AddSimple(L"zuduv_slice_folder", std::wstring());
    c->AddSimple(L"zuduv_save_slc_copy", false);
    return c;
}

// The 2D support edit dialog's options and its circle tools; most are mirrored in the
// registry, under their tag except the orientation, whose value name starts with a digit.
std::unique_ptr<CPreferencesChapterRP> SupportSettings()
{
    const wchar_t* const key = L"SOFTWARE\\Harrowgrove\\CorvanV\\Support";
    auto c = Chapter(L"Support");
    c->AddSimple(L"SupportViewOrientation2D", true, key, L"2DSupportViewOrientation");
    // Each std::pair deduces a plain pointer and a bool, so names of different lengths still give
    // one common type, which the braced list needs. The tag serves as the registry value name too,
    // so renaming one moves its mirror as well.
    for (const auto& [tag, value] : {std::pair{L"AutoZoomEdit2D", false}, std::pair{L"AutoUnzoomEdit2D", false},
                                     std::pair{L"AutoApplyEdit2D", true}, std::pair{L"ShowAllEdit2D", false}})
        c->AddSimple(tag, value, key, tag);
    // Added between the two loops, which keeps it in this place in the chapter's order; it has no
    // registry mirror.
    c->AddSimple(L"ShowSurrounding", false);
    for (const auto& [tag, value] : {std::pair{L"AskForApply", true}, std::pair{L"CheckIntersectionOnApply", true},
                                     std::pair{L"ShowPoints", false}, std::pair{L"ShowPointsOperation", true}})
        c->AddSimple(tag, value, key, tag);
    c->AddSimple(L"ShowViewAllSupports", false);
    c->AddSimple<int32_t>(L"CircleMinPoint", 6, key, L"CircleMinPoint");
    c->AddSimple<int32_t>(L"SkipNone", 0, key, L"SkipNone");
    // Here the two defaults come before the tag, the reverse of AddDual, and the registry key and
    // value name follow. 0.5 / 25.4 = 0.0197, rounded to 0.02.
    c->AddElement<CPreferencesElementDualRP<float>>(0.5f, 0.02f, L"CircleTolerance", key, L"CircleTolerance");
    c->AddSimple<int32_t>(L"m_edit2d_num_circle_segments", 32);
    c->AddSimple<int32_t>(L"m_edit2d_num_reinforcement_corner_lines", 3);
    c->AddSimple(L"m_edit2d_reinforcement_corner_distance", 5.0f);
    c->AddSimple(L"m_edit2d_gusset_to_block", false);
    return c;
}

} // namespace

// Each row of the table yields two elements, so the 13 columns give 26, and the trimmer switch
// makes 27.
std::unique_ptr<CPreferencesChapterRP> MakeSupportGenerationChapter()
{
    // Which columns the support surface list shows and how wide they are, in pixels.
    struct Column {
        // The tail of both tags: "id" gives m_surface_list_show_column_id and
        // m_surface_list_width_column_id. Changing a name therefore changes two tags.
        const wchar_t* name;
        bool shown;
        // Hidden columns have a width too, so one that is switched on later already has a size,
        // such as 47 for "zmin".
        int32_t width;
    };
    static const Column columns[] = {
        {L"id", true, 30},           {L"type", true, 52},           {L"triangles", true, 31},
        {L"xmin", true, 47},         {L"ymin", true, 47},           {L"zmin", false, 47},
        {L"xmax", false, 47},        {L"ymax", false, 47},          {L"zmax", false, 47},
        {L"surface", false, 47},     {L"border_length", false, 47}, {L"touches_part", true, 49},
        {L"touches_platform", false, 69},
    };
    auto c = Chapter(L"Support_Generation_Module");
    for (const Column& column : columns) {
        c->AddSimple((std::wstring(L"m_surface_list_show_column_") + column.name).c_str(), column.shown);
        c->AddSimple((std::wstring(L"m_surface_list_width_column_") + column.name).c_str(), column.width);
    }
    c->AddSimple(L"m_enable_new_trimmer__internal_version_only", false);
    return c;
}

// Plane_Selection and Bottom_Plane both use the tags surface_tolerance and angle_deviation; they
// stay apart because each chapter holds its own elements.
std::unique_ptr<CPreferencesChapterRP> MakeCadOperationsChapter()
{
    auto cad = Chapter(L"CAD_Operations");
    cad->AddChapter(AutoPlacement());
    cad->AddChapter(Chapter(L"Fix"))->AddSimple(L"default_profile", std::wstring(L"default"));
    CPreferencesChapterRP* plane = cad->AddChapter(Chapter(L"Plane_Selection"));
    plane->AddDual(L"surface_tolerance", 10.0f, 0.394f);
    plane->AddSimple(L"angle_deviation", 10.0f);
    plane->AddSimple<int32_t>(L"size_of_brush", 10);
    cad->AddChapter(Slicer());
    CPreferencesChapterRP* bottom = cad->AddChapter(Chapter(L"Bottom_Plane"));
    bottom->AddDual(L"surface_tolerance", 10.0f, 0.5f);
    bottom->AddSimple(L"angle_deviation", 10.0f);
    bottom->AddSimple<int32_t>(L"positioning", 0);
    return cad;
}

// Three elements share the value name AutomaticPlacementAlignment and are told apart only by the
// last argument: 0 for z_alignment_type, 1 for minimum_z and 2 for selected_parts_only2. A further
// element under that name needs a number not yet taken. The saving folder is mirrored under the
// program's main key instead of Tools.
std::unique_ptr<CPreferencesChapterRP> MakeHearingAidsChapter()
{
    const wchar_t* const tools = L"SOFTWARE\\Harrowgrove\\CorvanV\\Tools";
    auto c = Chapter(L"Hearing_Aids");
    c->AddSimple(L"pages_droped", false);
    c->AddSimple<int32_t>(L"pages_current", 0);
    c->AddSimple(L"hearing_aids_saving_folder", std::wstring(L"-undefined-"), kCorvanRegistryKey, L"Working Folder", 0);
    c->AddSimple<int32_t>(L"hearing_aids_checks_state", 63);
    c->AddSimple<int32_t>(L"hearing_aids_save_mode", 0);
    c->AddSimple<int32_t>(L"z_alignment_type", 0, tools, L"AutomaticPlacementAlignment", 0);
    c->AddSimple(L"minimum_z", 10.0f, tools, L"AutomaticPlacementAlignment", 1);
    c->AddSimple<int32_t>(L"selected_parts_only", 0, tools, L"AutomaticPlacementSelection", 0);
    c->AddSimple<int32_t>(L"selected_parts_only2", 0, tools, L"AutomaticPlacementAlignment", 2);
    return c;
}

std::unique_ptr<CPreferencesChapterRP> MakeModuleSettingsChapter()
{
    auto c = Chapter(L"Module_Settings");
    c->AddChapter(SupportSettings());
    c->AddChapter(std::make_unique<CPreferencesRPModulesTooling>());
    // Listed like its siblings, so that the light edition's choices are saved and reset.
    CPreferencesChapterRP* light = c->AddChapter(Chapter(L"MiniCorvan"));
    // All four switches start as false and have no registry mirror.
    for (const wchar_t* tag : {L"delete_scene", L"delete_annotation", L"delete_all_annotations", L"delete_all_measurements"})
        light->AddSimple(tag, false);
    c->AddChapter(Chapter(L"Modules_Zirov3i"))->AddSimple(L"disable", false);
    return c;
}

CPreferencesRPCorvan::CPreferencesRPCorvan() : CPreferencesChapterRP(L"Corvan")
{
    // Local to the constructor, so no other code can name this class; SetVersion therefore reaches
    // the chapter and its elements by tag.
    class Version : public CPreferencesChapterRP {
    public:
        Version() : CPreferencesChapterRP(L"Version")
        {
            for (const wchar_t* tag : {L"major", L"minor", L"fixed", L"build"})
                AddSimple<int32_t>(tag, 0);
        }
        // Deliberately empty: the base reset would put the four numbers back to 0, while this way
        // the version last set survives a reset of the tree.
        void ResetToDefaults() override {}
    };
    AddChapter(std::make_unique<Version>());
}

// Depends on the constructor having made the Version chapter with these four tags. Neither lookup
// is tested for null, so a tag renamed in one place must be renamed in the other.
void CPreferencesRPCorvan::SetVersion(int32_t major, int32_t minor, int32_t fixed, int32_t build)
{
    CPreferenceChapter* version = FindChapter(L"Version");
    const std::pair<const wchar_t*, int32_t> values[] = {{L"major", major}, {L"minor", minor}, {L"fixed", fixed}, {L"build", build}};
    // The cast is unchecked and holds because the constructor creates all four as int32_t
    // elements; another element type there would need a change here.
    for (const auto& [tag, value] : values)
        static_cast<CPreferencesElementSimpleRP<int32_t>*>(version->FindElement(tag))->SetValue(value);
}
