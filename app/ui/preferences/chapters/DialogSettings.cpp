/*
 * Builds the Dialog_Settings chapter: a tree of sub-chapters holding the remembered choices of the
 * tool dialogs, with their defaults. The CPreferencesRPDialogSettings constructor makes each
 * sub-chapter through Make, then fills it inline or with a Fill function, or leaves that to a
 * subclass constructor. AddSimple registers one value under a tag, and AddDual a metric default
 * followed by an inch default. Subclasses and typed members keep pointers for direct access, while
 * plain chapters are reached by tag through Child. Tags are the lookup keys, so they have to keep
 * their exact spelling.
 */
#include "ui/preferences/chapters/DialogSettings.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "common/MUserUnit.h"
#include "guicontrols/drawing/MLogFont.h"
#include "platform/win/CodePage.h"
#include "ui/preferences/chapters/PartToolSettings.h"

namespace {

using Chapter = CPreferencesChapterRP;

// The process's current directory, of any length; empty when it cannot be asked.
std::wstring CurrentDirectory()
{
    // The overload with an error code does not throw when the directory cannot be read, for
    // example because it was deleted. That matters because this runs inside a constructor, which
    // an exception would abort along with the whole settings tree.
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    // The path's narrow string is read as UTF-8 on its way to wide text, so names with other than
    // ASCII letters rely on that encoding.
    return error ? std::wstring() : hvn::win::Utf8ToWide(here.string());
}

// The value type comes from the default unless it is spelled out: true gives bool and 10.0f gives
// float. Text needs the explicit std::wstring, since a bare literal would deduce a character
// pointer. The int32_t is written out so that the stored width does not hang on the literal.
void FillBatchImport(Chapter& c)
{
    c.AddSimple<int32_t>(L"save_part_as_stl", 0);
    c.AddSimple<int32_t>(L"export_folder", 0);
    c.AddSimple<std::wstring>(L"export_folder_path", L"");
    c.AddSimple(L"abort_import", true);
    c.AddSimple<int32_t>(L"max_triangles_number", 5000000);
    c.AddSimple(L"m_create_separate_folder", false);
    c.AddSimple(L"save_log_files", true);
    c.AddSimple<int32_t>(L"existing_files_behavior", 1);
    for (const wchar_t* tag : {L"automatic", L"NormalenFixen", L"Stitch"})
        c.AddSimple(tag, true);
    c.AddSimple(L"FillHoles", false);
    c.AddSimple(L"freeform", false);
    c.AddSimple(L"grid_global", 0.0f);
    for (const wchar_t* tag : {L"bUnify", L"bFilterSharp", L"bRemoveNoise"})
        c.AddSimple(tag, false);
    c.AddSimple<std::wstring>(L"unit_type", L"mm");
    c.AddSimple(L"inch_to_mm", true);
    c.AddSimple(L"condition_inch_to_mm", 10.0f);
    c.AddSimple(L"mm_to_inch", true);
    c.AddSimple(L"condition_mm_to_inch", 40.0f);
    c.AddSimple(L"auto_rescale_on_oversized_parts", true);
}

// Returns a chapter that nobody owns yet; FillCutPunch moves it into its parent. The explicit
// float is needed for the zero pairs, because a plain 0 would otherwise make them integers.
std::unique_ptr<Chapter> CutPunchPolyline()
{
    auto c = std::make_unique<Chapter>(L"Cut_and_Punch_Polyline");
    c->AddSimple(L"is_rounding", false);
    c->AddDual<float>(L"rounding", 0, 0);
    c->AddSimple(L"is_clearance", false);
    c->AddDual<float>(L"clearance", 0, 0);
    c->AddSimple<int32_t>(L"clearance_direction", 0);
    c->AddSimple<int32_t>(L"preview_type", 0);
    return c;
}

// The inch default is a round figure and not a conversion: a radius of 0.25 inch is 6.35 mm,
// against 5.0 in metric. Changing one number of a pair therefore does not oblige the other to
// follow exactly.
std::unique_ptr<Chapter> CutPunchCircle()
{
    auto c = std::make_unique<Chapter>(L"Cut_and_Punch_Circle");
    c->AddDual<float>(L"radius", 5.0f, 0.25f);
    c->AddDual<float>(L"tolerance", 0.025f, 0.001f);
    c->AddSimple(L"is_notch", true);
    c->AddDual<float>(L"notch_width", 2.0f, 0.1f);
    c->AddDual<float>(L"notch_height", 2.0f, 0.1f);
    c->AddSimple(L"notch_angle", 0.0f);
    c->AddSimple(L"is_clearance", true);
    c->AddDual<float>(L"clearance", 0.1f, 0.005f);
    c->AddSimple<int32_t>(L"preview_type", 0);
    return c;
}

// The lengths are doubles here and floats in the circle and polyline chapters, although some tags
// are the same. The default interval equals base and top length together, 30 + 30 = 60 and 1 + 1 =
// 2, so a change to one of them breaks that relation.
std::unique_ptr<Chapter> CutPunchTeeth()
{
    auto c = std::make_unique<Chapter>(L"Cut_and_Punch_Teeth");
    c->AddDual<double>(L"height", 10.0, 0.5);
    c->AddDual<double>(L"base_length", 30.0, 1.0);
    c->AddDual<double>(L"top_length", 30.0, 1.0);
    c->AddDual<double>(L"interval", 60.0, 2.0);
    c->AddDual<double>(L"offset", 0, 0);
    c->AddSimple(L"is_rounding", false);
    c->AddDual<double>(L"rounding", 0, 0);
    c->AddSimple(L"is_clearance", true);
    c->AddDual<double>(L"clearance", 0.1, 0.005);
    c->AddSimple<int32_t>(L"clearance_direction", 0);
    c->AddSimple<int32_t>(L"preview_type", 0);
    return c;
}

// The notch and clearance pairs are close conversions: 10.0 / 25.4 = 0.3937 and 0.2 / 25.4 =
// 0.00787. Some of the pin pairs are rounded more coarsely, such as 15.0 / 25.4 = 0.59, given as
// 0.6.
std::unique_ptr<Chapter> CutPunchSection()
{
    auto c = std::make_unique<Chapter>(L"Cut_and_Punch_Section");
    c->AddSimple<int32_t>(L"type", 0);
    c->AddDual<double>(L"notch_height", 10.0, 0.3937);
    c->AddDual<double>(L"notch_offset", 1.0, 0.03937);
    c->AddDual<double>(L"front_clearance", 0.2, 0.00787);
    c->AddDual<double>(L"side_clearance", 0.2, 0.00787);
    c->AddSimple(L"clearance_option", false);
    c->AddSimple<int32_t>(L"clearance_direction", 0);
    c->AddSimple<int32_t>(L"sdvanced_feature", 0);
    c->AddDual<double>(L"pin_cyl_tolerance", 0.01, 0.0004);
    c->AddDual<double>(L"pin_cyl_d", 15.0, 0.6);
    c->AddDual<double>(L"pin_cyl_r", 1.25, 0.05);
    c->AddDual<double>(L"pin_cyl_h", 4.0, 0.1575);
    // The three pin clearances start from the same pair. To give one its own default, take its tag
    // out of the list, so that it is not added twice.
    for (const wchar_t* tag : {L"pin_side_clearance", L"pin_front_clearance", L"pin_total_clearance"})
        c->AddDual<double>(tag, 0.1, 0.004);
    return c;
}

// Values shared by the tabs sit directly in this chapter, and each shape has a sub-chapter of its
// own. That lets tags such as clearance and preview_type occur several times without clashing. It
// also means that a value's type depends on its chapter: clearance is a float for the circle and a
// double for the teeth.
void FillCutPunch(Chapter& c)
{
    c.AddSimple<int32_t>(L"cur_tab", 0);
    c.AddSimple(L"show_coordinate", false);
    c.AddDual<double>(L"z_cut", 0, 0);
    c.AddSimple(L"neg_dir", true);
    c.AddSimple(L"offset_inner", false);
    c.AddSimple(L"straight_cut", true);
    c.AddChapter(CutPunchPolyline());
    c.AddChapter(CutPunchCircle());
    c.AddChapter(CutPunchTeeth());
    c.AddChapter(CutPunchSection());
}

// Lengths are added as metric and inch pairs, while angle_filter is a single value, since an angle
// reads the same in both systems. The wall thickness is again a round figure per system: 20.0 mm
// against 1.0 inch, which is 25.4 mm.
void FillMoldSetup(Chapter& c)
{
    c.AddSimple<int32_t>(L"cur_tab", 0);
    c.AddSimple(L"upper_cavity", true);
    c.AddSimple(L"lower_cavity", true);
    for (const wchar_t* tag : {L"molded_part", L"undercuts", L"automatic_projection"})
        c.AddSimple(tag, false);
    c.AddDual<float>(L"distance_filter", 0.01f, 0.0004f);
    c.AddSimple(L"angle_filter", 1.0f);
    for (const wchar_t* tag : {L"wall_thickness_x", L"wall_thickness_y", L"wall_thickness_z"})
        c.AddDual<double>(tag, 20.0, 1.0);
    c.AddDual<float>(L"tollerance_rounded_box", 0.1f, 0.004f);
    c.AddDual<float>(L"tollerance_cylinder", 0.1f, 0.004f);
}

// Fills Rotate_Part, a different chapter from the one under kPlainRotateTag that FillRotatePart
// fills. The two keep separate values, so a new rotate setting has to go to the right one. The
// step of 45.0 is a double and, being an angle, has no inch partner.
void FillInteractiveRotate(Chapter& c)
{
    c.AddSimple(L"enable_rotate_snapping", false);
    c.AddSimple(L"use_individual_center", false);
    c.AddSimple(L"rotate_step_size", 45.0);
}

// Fills Translate_Part, which is separate from the chapter under kPlainTranslateTag. The step is
// one millimetre in metric, and 1 / 25.4 rounded to 0.0394 in inches.
void FillInteractiveTranslate(Chapter& c)
{
    c.AddSimple(L"enable_translate_snaping", false);
    c.AddDual<double>(L"translate_step_size", 1.0, 0.0394);
}

// At first all four quantities are measured, but z height is the only one used as a criterion. The
// weights are stored for the unused criteria too and start equal at 50, so a criterion that is
// switched on later begins level with the others.
void FillOrientationTool(Chapter& c)
{
    for (const wchar_t* tag : {L"do_measurement_z_height", L"do_measurement_support_surface",
                               L"do_measurement_max_cross_section", L"do_measurement_xy_projection"})
        c.AddSimple(tag, true);
    c.AddSimple<int32_t>(L"option_current_part", 0);
    c.AddSimple(L"use_criterion_z_height", true);
    for (const wchar_t* tag : {L"use_criterion_support_surface", L"use_criterion_max_cross_section",
                               L"use_criterion_xy_projection"})
        c.AddSimple(tag, false);
    for (const wchar_t* tag : {L"weight_z_height", L"weight_support_surface", L"weight_max_cross_section",
                               L"weight_xy_projection"})
        c.AddSimple<int32_t>(tag, 50);
    c.AddSimple<int32_t>(L"option_optimize_algorithm", 1);
    c.AddSimple<int32_t>(L"option_support_angle", 0);
    c.AddSimple<int32_t>(L"support_angle_manual", 30);
}

// The sizes are single whole numbers, not metric and inch pairs, so there is one default whatever
// unit the user works in. draft_angle_deg is the one float in this chapter.
void FillFoamFileCreator(Chapter& c)
{
    c.AddSimple<int32_t>(L"size_type", 1);
    c.AddSimple<int32_t>(L"box_max_height", 1000000);
    c.AddSimple<int32_t>(L"box_width", 100000);
    c.AddSimple<int32_t>(L"box_depth", 100000);
    c.AddSimple<int32_t>(L"support_height", 100000);
    c.AddSimple<int32_t>(L"clearance_object", 10000);
    c.AddSimple(L"draft_angle_deg", 1.0f);
    c.AddSimple<int32_t>(L"resolition_z", 10000);
    c.AddSimple<int32_t>(L"resolition_xy", 10000);
    c.AddSimple(L"load_file_to_corvan", true);
}

// The pairs here hold whole numbers on one common scale, unlike the millimetre and inch pairs
// elsewhere. 20320 / 20000 = 1.016, the same ratio as 0.08 inch (2.032 mm) to 2 mm. The other
// pairs, such as 508 to 500, keep that ratio, so an inch default written as 0.08 would be far too
// small.
void FillSliceBasedStructures(Chapter& c)
{
    c.AddDual<int32_t>(L"wall_thickness", 20000, 20320);
    c.AddDual<int32_t>(L"detail_size", 20000, 20320);
    c.AddSimple(L"reduce_triangles_of_core", false);
    c.AddDual<int32_t>(L"tolerance", 500, 508);
    c.AddSimple(L"angle", 5.0);
    c.AddSimple<int32_t>(L"iterations", 30);
    c.AddSimple(L"smooth_core", false);
    c.AddDual<int32_t>(L"radius_inner", 5000, 5080);
    c.AddDual<int32_t>(L"radius_outer", 10000, 10160);
    c.AddSimple(L"angle_cone", 3.0);
    c.AddSimple<int32_t>(L"mutable_cone_parameter", 0);
    c.AddSimple(L"keep_cones", false);
    c.AddSimple(L"show_preview", true);
    c.AddSimple(L"keep_aspect_ratio", true);
    c.AddSimple<int32_t>(L"structure_visualisation_type", 0);
}

// The decimal point in 8000.0 and 10000.0 makes these values doubles; written as 8000, the type
// would be deduced as an integer and the element would change its type.
void FillLabelPlanning(Chapter& c)
{
    c.AddSimple<std::wstring>(L"content", L"");
    c.AddSimple<std::wstring>(L"font_name", L"Times New Roman");
    for (const wchar_t* tag : {L"bold", L"italic", L"underlined"})
        c.AddSimple(tag, false);
    c.AddSimple(L"text_height", 8000.0);
    c.AddSimple(L"autoshrink", true);
    c.AddSimple(L"autoexpand", false);
    c.AddSimple(L"raised", true);
    c.AddSimple(L"text_depth", 10000.0);
    c.AddSimple(L"middle_align", true);
    c.AddSimple(L"center_align", true);
}

// The suffix of the literal decides the type: user_defined_grid_step is a double and
// part_transparency, with its f, a float. Code that reads them by type has to ask for the same
// one.
void FillTrappedVolumes(Chapter& c)
{
    c.AddDual<double>(L"minimal_detected_volume_dual", 0.1, 0.0001);
    c.AddSimple<int32_t>(L"algorithm_preciseness", 4);
    c.AddSimple(L"user_defined_grid_step", 10000.0);
    c.AddSimple(L"isolate_highlighted_parts", true);
    c.AddSimple(L"autozoom", false);
    c.AddSimple(L"part_transparency", 0.75f);
}

// inner_hull has its own on and off flag, so its 0.0 is a plain start value and not the sign that
// the inner hull is disabled. The two _id values are integers and start at 1, not at 0.
void FillHullAndCore(Chapter& c)
{
    c.AddSimple(L"outer_hull", 10000.0);
    c.AddSimple(L"inner_hull_enabled", false);
    c.AddSimple(L"inner_hull", 0.0);
    c.AddSimple<int32_t>(L"core_type_id", 1);
    c.AddSimple<int32_t>(L"accuracy_id", 1);
    c.AddSimple(L"user_detail_size", 10000.0);
}

} // namespace

// Keeps the two elements it registers, so the heights can be read and written without a search by
// tag. Undo and redo are stored apart and both start at 70.
CPreferencesRPDialogSettingsUndoRedo::CPreferencesRPDialogSettingsUndoRedo() : CPreferencesChapterRP(L"UndoRedo")
{
    m_undo = AddSimple<int32_t>(L"max_height_undo", 70);
    m_redo = AddSimple<int32_t>(L"max_height_redo", 70);
}

// True picks the undo height and false the redo height, the same meaning as in SetHeight. The
// value is returned as stored, without a range check.
int CPreferencesRPDialogSettingsUndoRedo::GetHeight(bool undo) const
{
    return (undo ? m_undo : m_redo)->GetValue();
}

// Stores the height as given, with no limit applied, so a caller that needs a smallest or largest
// height has to enforce it first.
void CPreferencesRPDialogSettingsUndoRedo::SetHeight(bool undo, int height)
{
    (undo ? m_undo : m_redo)->SetValue(height);
}

CPreferencesRPDialogSettingsFixWizard::CPreferencesRPDialogSettingsFixWizard() : CPreferencesChapterRP(L"FixWizard")
{
    curPage = AddSimple<int32_t>(L"cur_page", 0);
    // The order of the tags fixes the meaning of the index: manual[0] belongs to
    // manual_combined_fix and manual[7] to manual_shells. Moving a tag silently changes what
    // existing indexes refer to. A larger kManualGroups needs a further tag here, since missing
    // entries of the array are null pointers.
    const wchar_t* const tags[kManualGroups] = {L"manual_combined_fix", L"manual_normals", L"manual_stitching",
                                                L"manual_noise_shells", L"manual_holes",   L"manual_triangles",
                                                L"manual_overlaps",     L"manual_shells"};
    for (int i = 0; i < kManualGroups; ++i)
        manual[i] = AddSimple(tags[i], false);
}

// A factor of 1.0 leaves a size as it is, so the defaults describe a rescale without effect. No
// element pointers are kept here, which leaves lookup by tag as the way to these values.
CPreferencesRPDialogSettingsRescaleItem::CPreferencesRPDialogSettingsRescaleItem()
    : CPreferencesChapterRP(L"Rescale_Item")
{
    AddSimple<std::wstring>(L"name", L"");
    AddSimple(L"uniform_rescale", true);
    for (const wchar_t* tag : {L"scale_x", L"scale_y", L"scale_z"})
        AddSimple(tag, 1.0f);
}

// The tag is a parameter because two chapters share this layout: ClearanceDetection and
// CollisionDetection. They start with equal defaults but hold separate values, and a default
// changed here changes for both.
CPreferencesRPDialogSettingsCollisionDetection::CPreferencesRPDialogSettingsCollisionDetection(const wchar_t* tag)
    : CPreferencesChapterRP(tag)
{
    useClearance = AddSimple(L"use_clearance", false);
    clearance = AddSimple(L"clearance", 1.0);
    operateOnParts = AddSimple<int32_t>(L"operate_on_parts", 0);
    hidePartsWithNoConflicts = AddSimple(L"hide_parts_with_no_conflicts", false);
    useColorTriangles = AddSimple(L"use_color_triangles", false);
    color = AddSimple(L"color", MColor(1, 0, 0, 1));
}

// The lengths are doubles and have no inch partner. No pointers are kept, so code holding
// propGeneration still looks the values up by tag.
CPreferencesRPDialogSettingsPropGeneration::CPreferencesRPDialogSettingsPropGeneration()
    : CPreferencesChapterRP(L"PropGeneration")
{
    AddSimple(L"strong_section_thickness", 50000.0);
    AddSimple(L"end_section_thickness", 20000.0);
    AddSimple(L"end_section_length", 50000.0);
    AddSimple(L"use_boolean_unite", true);
    AddSimple(L"use_preview", true);
    AddSimple<int32_t>(L"prop_type", 0);
}

CPreferencesRPDialogSettingsZCompensation::CPreferencesRPDialogSettingsZCompensation()
    : CPreferencesChapterRP(L"ZCompensation")
{
    AddSimple(L"remove_self_intersection", true);
    AddDual<float>(L"z_compensation", 0.1f, 0.004f);
    AddSimple<int32_t>(L"zcomp_type", 0);
    AddDual<float>(L"preserve_thin", 0.01f, 0.0004f);
    AddSimple(L"preserve_features", false);
    AddSimple(L"save_z_comp_to_part_name", true);
    // A list of floats and not a single value, so it cannot take a default in this call.
    // FillCorrectionFactors at the end of the constructor gives it its content and needs this
    // pointer to be set by then.
    correctionFactor = AddElement<CPreferencesElementCollectionSimpleRP<float>>(L"correction_factor");
    AddSimple(L"use_angle_correction", false);
    AddSimple(L"FilterSharpTriangles", true);
    FillCorrectionFactors();
}

// Clearing first keeps the list at seven entries however often this runs; without it a reset would
// append a second set behind the first. The factors fall from 1 to 0, and their position in the
// list is their only label, so the order matters.
void CPreferencesRPDialogSettingsZCompensation::FillCorrectionFactors()
{
    correctionFactor->Clear();
    for (float factor : {1.0f, 0.74f, 0.5f, 0.293f, 0.134f, 0.034f, 0.0f})
        correctionFactor->AppendValue(factor);
}

// The refill comes after the base reset, so the list ends with the seven default factors whatever
// the base did to it. The single and dual values are left to the base class.
void CPreferencesRPDialogSettingsZCompensation::ResetToDefaults()
{
    CPreferencesChapterRP::ResetToDefaults();
    FillCorrectionFactors();
}

CPreferencesRPDialogSettingsSlicerProperties::CPreferencesRPDialogSettingsSlicerProperties()
    : CPreferencesChapterRP(L"Slicer_Properties")
{
    // The default is read once, when the chapter is built. If the process changes its directory
    // later, as applying the working folder does, this value stays as it was. It is empty when the
    // directory cannot be read.
    filePath = AddSimple(L"file_path", CurrentDirectory());
}

// One named entry of the trunk_profiles list. FindTrunkProfile compares the name exactly, so code
// looking for an unrenamed profile has to use the default text as it stands here.
CPreferencesRPTreeSupportTrunkProfile::CPreferencesRPTreeSupportTrunkProfile()
    : CPreferencesChapterRP(L"TrunkProfileItem")
{
    name = AddSimple<std::wstring>(L"name", L"Dedault");
    diameterTop = AddSimple<int32_t>(L"diameter_top", 5000);
    diameterBottom = AddSimple<int32_t>(L"diameter_bottom", 8000);
    height = AddSimple<int32_t>(L"height", 100000);
}

// One named entry of the branch_profiles list, with an optional middle point. Its diameter and
// distance are stored even while middle_point_create is off; the default diameter of 4000 lies
// between the top's 3000 and the bottom's 5000.
CPreferencesRPTreeSupportBranchProfile::CPreferencesRPTreeSupportBranchProfile()
    : CPreferencesChapterRP(L"BranchProfileItem")
{
    name = AddSimple<std::wstring>(L"name", L"Dedault");
    diameterTop = AddSimple<int32_t>(L"diameter_top", 3000);
    diameterBottom = AddSimple<int32_t>(L"diameter_bottom", 5000);
    middlePointCreate = AddSimple(L"middle_point_create", false);
    middlePointDiameter = AddSimple<int32_t>(L"middle_point_diameter", 4000);
    middlePointTopDistance = AddSimple<int32_t>(L"middle_point_top_distance", 50000);
}

// Holds one flat set of trunk and branch values beside two lists of named profiles. The flat
// defaults repeat those of the profile classes, for example 5000, 8000 and 100000 for the trunk,
// but nothing links them: a default changed in one place has to be changed in the other as well.
CPreferencesRPDialogSettingsTreeSupport::CPreferencesRPDialogSettingsTreeSupport()
    : CPreferencesChapterRP(L"TreeSupport")
{
    AddSimple<int32_t>(L"trunk_diameter_top", 5000);
    AddSimple<int32_t>(L"trunk_diameter_bottom", 8000);
    AddSimple<int32_t>(L"trunk_height", 100000);
    AddSimple<int32_t>(L"branch_diameter_top", 3000);
    AddSimple<int32_t>(L"branch_diameter_bottom", 5000);
    AddSimple(L"branch_middle_point_create", false);
    AddSimple<int32_t>(L"branch_middle_point_diameter", 4000);
    AddSimple<int32_t>(L"branch_middle_point_top_distance", 50000);
    // The constructor adds the two lists without putting a profile in them, so a lookup has to
    // expect that nothing is found.
    trunkProfiles =
        AddElement<CPreferencesElementCollectionChapterRP<CPreferencesRPTreeSupportTrunkProfile>>(L"trunk_profiles");
    branchProfiles =
        AddElement<CPreferencesElementCollectionChapterRP<CPreferencesRPTreeSupportBranchProfile>>(L"branch_profiles");
}

namespace {
// Walks the list from the front and returns the first profile whose name is equal, including upper
// and lower case. Of two profiles with the same name the later one is therefore not reachable this
// way, and an unknown name or an empty list gives null. Profile must be named by the caller,
// because it appears in no parameter from which it could be deduced.
template <class Profile, class Collection>
Profile* FindProfile(const Collection& profiles, const std::wstring& name)
{
    for (size_t i = 0; i < profiles.GetItems().size(); ++i)
        if (Profile* p = profiles.GetItem(i); p->name->GetValue() == name)
            return p;
    return nullptr;
}
} // namespace

// Gives null when no trunk profile has the name, so callers have to test the result before using
// it.
CPreferencesRPTreeSupportTrunkProfile* CPreferencesRPDialogSettingsTreeSupport::FindTrunkProfile(
    const std::wstring& profileName) const
{
    return FindProfile<CPreferencesRPTreeSupportTrunkProfile>(*trunkProfiles, profileName);
}

CPreferencesRPTreeSupportBranchProfile* CPreferencesRPDialogSettingsTreeSupport::FindBranchProfile(
    const std::wstring& profileName) const
{
    return FindProfile<CPreferencesRPTreeSupportBranchProfile>(*branchProfiles, profileName);
}

// Builds the chapter, hands its ownership to AddChapter and returns a plain pointer to it. The
// cast back to C holds because the object was made as a C one step earlier. Callers must not
// delete the pointer, and it is of use only while this settings object exists. Calls that name no
// type get an ordinary chapter, and the arguments go to its constructor.
template <class C, class... Args>
C* CPreferencesRPDialogSettings::Make(Args&&... args)
{
    return static_cast<C*>(AddChapter(std::make_unique<C>(std::forward<Args>(args)...)));
}

// The tag given to Make becomes the chapter's key under Dialog_Settings. A new tool needs its own
// Make call here; if other code wants typed access, it also needs a subclass and a member, as
// undoRedo has.
CPreferencesRPDialogSettings::CPreferencesRPDialogSettings() : CPreferencesChapterRP(L"Dialog_Settings")
{
    using namespace parttoolsettings;
    FillOffsetPart(*Make(L"Offset_Part"));
    FillCreatePart(*Make(L"Create_Part"));
    FillTriangleReduction(*Make(L"Triangle_Reduction"));
    FillRotatePart(*Make(kPlainRotateTag));
    FillTranslatePart(*Make(kPlainTranslateTag));
    FillInteractiveRotate(*Make(L"Rotate_Part"));
    FillInteractiveTranslate(*Make(L"Translate_Part"));
    FillRescalePart(*Make(L"Rescale_Part"));
    FillMirrorPart(*Make(L"Mirror_Part"));
    FillDuplicatePart(*Make(L"Dublicate_Part"));
    // The result is kept in a member because its class has methods of its own, GetHeight and
    // SetHeight. Chapters filled by a Fill function need no member.
    undoRedo = Make<CPreferencesRPDialogSettingsUndoRedo>();
    fixWizard = Make<CPreferencesRPDialogSettingsFixWizard>();
    FillBoolean(*Make(L"Boolean"));
    FillHollowPart(*Make(L"Hollow_Part"));
    FillSmoothing(*Make(L"Smoothing"));
    FillExtrude(*Make(L"Extrude"));
    CPreferencesChapterRP* bottom = Make(L"Bottom_Plane");
    bottom->AddSimple<int32_t>(L"plane", 0);
    bottom->AddSimple<int32_t>(L"position", 1);
    FillLabelPart(*Make(L"Label_Part"));
    FillCutPunch(*Make(L"Cut_and_Punch"));
    zCompensation = Make<CPreferencesRPDialogSettingsZCompensation>();
    CPreferencesChapterRP* partingLine = Make(L"PartingLine");
    partingLine->AddSimple(L"angle", 0.0f);
    partingLine->AddSimple<int32_t>(L"position", 1);
    CPreferencesChapterRP* preprocessor = Make(L"Tooling_Preprocessor");
    // The distance is a length and gets a metric and an inch default, 0.05 / 25.4 being about
    // 0.002. The angle below happens to have the same 0.05 but is a single value in both systems.
    preprocessor->AddDual<float>(L"distance", 0.05f, 0.002f);
    preprocessor->AddSimple(L"angle", 0.05f);
    preprocessor->AddSimple<int32_t>(L"mode", 0);
    preprocessor->AddSimple(L"reduce_vertical_surfaces", false);
    FillMoldSetup(*Make(L"Mold_Setup"));
    CPreferencesChapterRP* previewSlicer = Make(L"Preview_Slicer");
    previewSlicer->AddSimple(L"show_stl", true);
    previewSlicer->AddSimple(L"show_supports", true);
    for (const wchar_t* tag : {L"hide_front", L"show_hatchings", L"razedaz_izozo"})
        previewSlicer->AddSimple(tag, false);
    slicerProperties = Make<CPreferencesRPDialogSettingsSlicerProperties>();
    // The inch sizes are round figures of their own: a picture 20.0 mm wide becomes 1.0 inch, not
    // 0.787. Switching the unit can therefore give a picture of another physical size.
    CPreferencesChapterRP* bitmap = Make(L"Create_From_Bitmap");
    bitmap->AddSimple<std::wstring>(L"file_name", L"");
    bitmap->AddDual<float>(L"picture_size_x", 20.0f, 1.0f);
    bitmap->AddDual<float>(L"picture_size_y", 20.0f, 1.0f);
    bitmap->AddDual<float>(L"picture_size_z", 7.0f, 0.25f);
    bitmap->AddSimple(L"keep_aspect_ratio", true);
    bitmap->AddDual<float>(L"frame_width", 2.0f, 0.1f);
    bitmap->AddDual<float>(L"frame_depth", 10.0f, 0.4f);
    CPreferencesChapterRP* jpeg = Make(L"Export_to_JPEG");
    jpeg->AddSimple<std::wstring>(L"file_name", L"");
    jpeg->AddSimple(L"color", MColor(1, 1, 1, 1));
    FillAdvancedTranslate(*Make(L"Advanced_Translate"));
    // The print dialog's choices; the print settings mirror the registry's printing key.
    CPreferencesChapterRP* print = Make(L"PrintRP");
    print->AddSimple(L"is_scale", false);
    print->AddSimple<std::wstring>(L"scale", L"1 : 1");
    print->AddSimple(L"is_greyscale", false);
    print->AddSimple(L"is_high_resolution", false);
    {
        constexpr const wchar_t* key = L"SOFTWARE\\Harrowgrove\\Printing";
        // Made by hand and not through Make, because it belongs inside PrintRP; Make would put it
        // directly under Dialog_Settings. The further arguments name the registry key and value
        // that the element mirrors.
        auto info = std::make_unique<CPreferencesChapterRP>(L"PrintInfo");
        // The four margins share the one registry value Margins, and the last argument picks the
        // entry in it: left 0, top 1, right 2, bottom 3. The lines stand in another order, so the
        // index must not be read off their position.
        info->AddSimple<int32_t>(L"margins_left", 0, key, L"Margins", 0);
        info->AddSimple<int32_t>(L"margins_right", 0, key, L"Margins", 2);
        info->AddSimple<int32_t>(L"margins_top", 0, key, L"Margins", 1);
        info->AddSimple<int32_t>(L"margins_bottom", 0, key, L"Margins", 3);
        info->AddSimple(L"is_halftoning", false, key, L"Halftoning");
        info->AddSimple(L"resolution", 0.25f, key, L"Resolution");
        info->AddSimple<int32_t>(L"page_size", 9, key, L"Page Size");
        info->AddSimple(L"is_white_background", false, key, L"White Background");
        info->AddSimple<std::wstring>(L"device_name", L"", key, L"Device Name");
        // Ownership moves to the print chapter here and info is null afterwards, so further print
        // values have to be added above this line.
        print->AddChapter(std::move(info));
    }
    // The print label font: Arial, height -12, nothing else set.
    {
        // The braces set all fields to zero, so whatever is not assigned below has a defined
        // value. In Windows a negative lfHeight asks for a character height and a positive one for
        // a cell height, so the minus sign affects the size of the text.
        LOGFONTW font{};
        font.lfHeight = -12;
        MLogFont::SetFaceName(font, L"Arial");
        MFontMillimeters labelFont;
        labelFont.SetLogFont(font);
        print->AddSimple(L"font", labelFont);
    }
    CPreferencesChapterRP* filter = Make(L"Part_Filter");
    filter->AddSimple(L"selected", false);
    filter->AddSimple<int32_t>(L"type", 0);
    filter->AddSimple<int32_t>(L"num_triangles", 1);
    filter->AddDual<float>(L"surface", 0.004f, 0.1f);
    filter->AddDual<float>(L"volume", 0.04f, 1.0f);
    CPreferencesChapterRP* undercut = Make(L"Undercut_Detector");
    undercut->AddSimple(L"angle", 0.0f);
    undercut->AddSimple<int32_t>(L"type", 0);
    CPreferencesChapterRP* openImage = Make(L"Open_Image");
    openImage->AddSimple(L"preview", true);
    openImage->AddSimple<std::wstring>(L"cur_path", L"");
    // Make returns the new chapter, so one with a single value can be filled in the same statement
    // without a variable.
    Make(L"Save_Rename")->AddSimple(L"ask", true);
    FillSurfaceToSolid(*Make(L"Surface_To_Solid"));
    FillBatchImport(*Make(L"Batch_Import"));
    CPreferencesChapterRP* partSelect = Make(L"Part_Select");
    partSelect->AddSimple<int32_t>(L"width", 186);
    partSelect->AddSimple<int32_t>(L"height", 161);
    FillWallThickness(*Make(L"Wall_Thickness"));
    Make(L"FixturesContact")->AddSimple(L"contact_indicate_direction", true);
    // The interval pair is a conversion, 1.0 / 25.4 being about 0.039. Zero is the same length in
    // both systems, so gap_fill and thickness start alike in either.
    CPreferencesChapterRP* wrap = Make(L"Shrink_Wrap");
    wrap->AddDual<float>(L"sample_interval", 1.0f, 0.039f);
    wrap->AddDual<float>(L"gap_fill", 0.0f, 0.0f);
    wrap->AddSimple<int32_t>(L"organic_shape", 0);
    wrap->AddSimple<int32_t>(L"add_extra_thickness", 0);
    wrap->AddDual<float>(L"thickness", 0.0f, 0.0f);
    CPreferencesChapterRP* perforator = Make(L"Perforator");
    // Lengths in internal units, angles in degrees.
    for (auto [key, units] : {std::pair{L"radius_inner", 5000.0}, {L"radius_outer", 10000.0}, {L"angle", 3.0},
                              {L"clearance", 2000.0}, {L"notch_width", 5000.0}, {L"notch_height", 5000.0},
                              {L"notch_angle", 0.0}})
        perforator->AddSimple(key, units);
    // Added outside the loop above because it is an integer: the pairs there share one type,
    // double, and would turn it into one.
    perforator->AddSimple<int32_t>(L"mutable_cone_parameter", 0);
    perforator->AddSimple<int32_t>(L"clearance_direction", 0);
    // The first entry spells out std::pair and so fixes the type for the whole list; the braces
    // after it are converted to that type. An entry of another type needs an AddSimple call of its
    // own.
    for (auto [key, on] : {std::pair{L"keep_parts", false}, {L"collision_detection", true}, {L"show_preview", true},
                           {L"clearance_enabled", false}, {L"notch_use", false}})
        perforator->AddSimple(key, on);
    // The lengths carry an f and are stored as floats, while the perforator's lengths above are
    // doubles, so the same reading code does not fit both chapters.
    CPreferencesChapterRP* labelTags = Make(L"LabelTags");
    // Lengths in internal units.
    for (auto [key, units] : {std::pair{L"connector_length", 200000.0f}, {L"connector_thickness", 10000.0f},
                              {L"breakpoint_tip_diameter", 4000.0f}, {L"breakpoint_offset", 10000.0f}})
        labelTags->AddSimple(key, units);
    for (auto [key, on] : {std::pair{L"boolean_unite", true}, {L"collision_detection", true}, {L"rotate", false},
                           {L"rotate_lock_z", false}, {L"rotate_lock_90", false}, {L"breakpoint", true}})
        labelTags->AddSimple(key, on);
    // The chapter name and the threshold key are shared constants, so code using them follows a
    // change made in one place. is_color_used is an integer holding 1, not a bool, and has to be
    // read as such.
    CPreferencesChapterRP* slivers = Make(kSliverAnalysisChapterName);
    slivers->AddSimple<int32_t>(L"is_color_used", 1);
    slivers->AddSimple(L"color", MColor(1, 0, 1, 1));
    slivers->AddSimple(kSliverThresholdKey, 100.0f);
    CPreferencesChapterRP* refine = Make(L"RefineAndSmoothParts");
    refine->AddSimple<int32_t>(L"opened_tab_id", 0);
    refine->AddSimple(L"geometrical_error", 0.1f);
    refine->AddSimple(L"preprocess_triangles", true);
    refine->AddSimple(L"preserve_features", true);
    FillInternalStructures(*Make(L"InternalStructures"));
    FillSliceBasedStructures(*Make(L"SliceBasedStructures"));
    // Several tags match those of SliceBasedStructures, but the scale and type differ:
    // wall_thickness is the double 2.0 here and the integer pair 20000 and 20320 there. Values
    // cannot be copied between the two chapters without converting them.
    CPreferencesChapterRP* tetraShell = Make(L"TetraShell");
    // Lengths in millimetres: one physical value whatever unit the user works in.
    for (auto [key, mm] : {std::pair{L"wall_thickness", 2.0}, {L"detail_size", 2.0}, {L"leg_thickness", 2.0},
                           {L"leg_length", 2.0}, {L"radius_inner", 0.5}, {L"radius_outer", 1.0}})
        tetraShell->AddSimple(key, mm);
    for (auto [key, on] : {std::pair{L"reduce_triangles_of_core", false}, {L"smooth_core", false},
                           {L"keep_cones", false}, {L"show_preview", true}})
        tetraShell->AddSimple(key, on);
    tetraShell->AddSimple(L"angle_cone", 3.0f);
    tetraShell->AddSimple<int32_t>(L"mutable_cone_parameter", 0);
    // Lengths in internal units at the scale of the moment, kept as floats.
    CPreferencesChapterRP* cone = Make(L"Cone_Support");
    // The scale is read once, while the chapter is built, and a later change of it does not alter
    // these defaults. If it were 10000 units per millimetre, contact_part would be 5000,
    // contact_platform 8000 and the two z offsets 2500.
    const float perMm = float(MUnit::GetISU());
    cone->AddSimple(L"contact_part", perMm * 0.5f);
    cone->AddSimple(L"contact_platform", perMm * 0.8f);
    // An angle, so it is not multiplied by the scale.
    cone->AddSimple(L"max_angle", 2.0f);
    cone->AddSimple(L"upper_z_offset", perMm * 0.25f);
    cone->AddSimple(L"lower_z_offset", perMm * 0.25f);
    cone->AddSimple<int32_t>(L"no_angle_towards_platform", 1);
    cone->AddSimple<int32_t>(L"contact_platform_check", 1);
    cone->AddSimple<int32_t>(L"angle_check", 0);
    // Starts without values; making it here means that the chapter exists and can be found by its
    // tag.
    Make(L"TechSupportRequest");
    // The margin and thickness with the m_ prefix are integers, those without it doubles.
    // m_margin_freeform and margin are two independent values, so setting one leaves the other as
    // it was.
    CPreferencesChapterRP* lattrix = Make(L"Lattrix_Wizard");
    lattrix->AddSimple<int32_t>(L"m_lattrix_type", 0);
    lattrix->AddSimple<int32_t>(L"m_margin_freeform", 100000);
    lattrix->AddSimple<int32_t>(L"m_thickness_freeform", 20000);
    lattrix->AddSimple(L"m_perforated_freeform", false);
    lattrix->AddSimple<int32_t>(L"m_pore_size_freeform", 160000);
    lattrix->AddSimple(L"m_auto_smooth", true);
    lattrix->AddSimple(L"margin", 60000.0);
    lattrix->AddSimple(L"thickness", 10000.0);
    lattrix->AddSimple(L"cover_thickness", 10000.0);
    lattrix->AddSimple(L"rotation_enabled", false);
    for (const wchar_t* key : {L"rotation_x", L"rotation_y", L"rotation_z"})
        lattrix->AddSimple(key, 0.0);
    lattrix->AddSimple(L"cell_size", 50000.0);
    lattrix->AddSimple(L"interval", 20000.0);
    lattrix->AddSimple(L"perforated_box", true);
    lattrix->AddSimple(L"label_depth", 5000.0);
    lattrix->AddSimple(L"label_margin", 10000.0);
    lattrix->AddSimple<int32_t>(L"label_direction", 1);
    lattrix->AddSimple<int32_t>(L"show_total", 0);
    lattrix->AddSimple<std::wstring>(L"label_font", L"");
    lattrix->AddSimple<int32_t>(L"label_font_height", 0);
    // The same class is used twice under different tags, so a clearance set for one detection does
    // not carry over to the other.
    clearanceDetection = Make<CPreferencesRPDialogSettingsCollisionDetection>(L"ClearanceDetection");
    collisionDetection = Make<CPreferencesRPDialogSettingsCollisionDetection>(L"CollisionDetection");
    propGeneration = Make<CPreferencesRPDialogSettingsPropGeneration>();
    FillOrientationTool(*Make(L"Orientation_Tool"));
    treeSupport = Make<CPreferencesRPDialogSettingsTreeSupport>();
    Make(L"NoSupportZones")->AddSimple(L"show_warning_message", true);
    FillFoamFileCreator(*Make(L"Foam_File_Creator"));
    FillLabelPlanning(*Make(L"Label_Planning"));
    FillTrappedVolumes(*Make(L"Trapped_Volumes_Detection"));
    // Saved like every other chapter, so the last angle survives the session; older
    // versions skip the chapter's unknown tags.
    CPreferencesChapterRP* triangleAngle = Make(L"VIsualiseTriangleAngle");
    triangleAngle->AddSimple(L"visualise_triangle_angle", false);
    triangleAngle->AddSimple(L"angle", 1.0f);
    FillHullAndCore(*Make(L"Hull_And_Core"));
    // Both pairs are rounded conversions: 2.0 / 25.4 = 0.079, given as 0.08, and 0.05 / 25.4 =
    // 0.00197, given as 0.002.
    CPreferencesChapterRP* lightweights = Make(L"Lightweight_Structures");
    lightweights->AddDual<double>(L"edge_thickness", 2.0, 0.08);
    lightweights->AddDual<double>(L"accuracy", 0.05, 0.002);
    Make(L"Save_Files")->AddSimple(L"one_by_one", true);
}

// Gives null both when no chapter has the tag and when the one found is of another class, since
// dynamic_cast passes null through. Callers have to test the result. For chapters with a typed
// member, such as treeSupport, the member saves the search and the cast.
CPreferencesChapterRP* CPreferencesRPDialogSettings::Child(const std::wstring& tag) const
{
    return dynamic_cast<CPreferencesChapterRP*>(FindChapter(tag));
}
