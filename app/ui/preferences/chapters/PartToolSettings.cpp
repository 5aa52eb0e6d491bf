/*
 * Fills the settings chapters of the part tools with their elements and default values, one
 * function for each tool. Every function only adds to the chapter it is given and keeps no state
 * between calls, so the caller decides where the chapter lives and when it is filled. Lengths go
 * in as millimetre and inch pairs, mostly through small tables and shared helpers, while switches,
 * counts and angles are mostly single values. The type of each default, written out or taken from
 * the literal, also fixes the type of the stored element.
 */
#include "ui/preferences/chapters/PartToolSettings.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "ui/preferences/chapters/DialogSettings.h"

namespace parttoolsettings {
namespace {

using Chapter = CPreferencesChapterRP;

// A length in millimetres and inches; the inch default is the tool's own choice, not a
// conversion of the millimetre one.
struct DualRow {
    const wchar_t* tag;
    float mm;
    // For example, a box side defaults to 10 mm or to 1 inch, although 10 mm converts to about
    // 0.39 inch.
    float inch;
};

// Taking the table by reference lets the compiler work out N, so a row can be added to a table
// without a count to keep in step.
template <size_t N>
void AddDualFloats(Chapter& c, const DualRow (&rows)[N])
{
    for (const DualRow& r : rows)
        c.AddDual<float>(r.tag, r.mm, r.inch);
}

// Shared by the create, rotate, rescale and mirror tools: a changed tag or default here changes
// all four chapters. The type is written out because the plain zeros would otherwise be taken as
// int.
void AddCentre(Chapter& c)
{
    for (const wchar_t* tag : {L"center_x", L"center_y", L"center_z"})
        c.AddDual<float>(tag, 0, 0);
}

// One row shared by several shape tables, so their tolerance defaults stay equal. The box,
// pyramid, prism, cut box and slider tables go without it.
constexpr DualRow kTolerance{L"tol", 0.01f, 0.0004f};

} // namespace

// Each shape gets a sub-chapter of its own, which lets short tags such as "r", "h" and "x" recur
// with different defaults. The current part and the centre belong to the tool as a whole and sit
// directly in its chapter.
void FillCreatePart(Chapter& c)
{
    c.AddSimple<int32_t>(L"cur_part", 0);
    AddCentre(c);
    // The parent chapter takes ownership, and the returned plain pointer serves only to fill the
    // new sub-chapter.
    const auto shape = [&c](const wchar_t* tag) { return c.AddChapter(std::make_unique<Chapter>(tag)); };
    static const DualRow box[] = {{L"x", 10, 1}, {L"y", 10, 1}, {L"z", 10, 1}};
    AddDualFloats(*shape(L"CreatePart_Box"), box);
    static const DualRow cylinder[] = {{L"r", 5, 0.5f}, {L"h", 10, 1}, kTolerance};
    AddDualFloats(*shape(L"CreatePart_Cylinder"), cylinder);
    static const DualRow cone[] = {{L"r1", 5, 0.5f}, {L"r2", 2.5f, 0.25f}, {L"h", 10, 1}, kTolerance};
    AddDualFloats(*shape(L"CreatePart_Cone"), cone);
    static const DualRow pyramid[] = {{L"r1", 5, 0.5f}, {L"r2", 2.5f, 0.25f}, {L"h", 10, 1}};
    // The pointer is kept because "n" is a whole number without a unit and cannot go in the table
    // of float pairs. The prism below does the same.
    Chapter* p = shape(L"CreatePart_Pyramid");
    AddDualFloats(*p, pyramid);
    p->AddSimple<int32_t>(L"n", 3);
    static const DualRow prism[] = {{L"r", 5, 0.5f}, {L"h", 10, 1}};
    Chapter* prismChapter = shape(L"CreatePart_Prism");
    AddDualFloats(*prismChapter, prism);
    prismChapter->AddSimple<int32_t>(L"n", 3);
    static const DualRow sphere[] = {{L"r", 5, 0.5f}, kTolerance};
    AddDualFloats(*shape(L"CreatePart_Sphere"), sphere);
    static const DualRow torus[] = {{L"r1", 25, 2.5f}, {L"r2", 5, 0.5f}, kTolerance};
    AddDualFloats(*shape(L"CreatePart_Torus"), torus);
    static const DualRow rounded[] = {{L"x", 10, 1}, {L"y", 10, 1}, {L"z", 10, 1}, {L"r", 1, 0.1f}, kTolerance};
    AddDualFloats(*shape(L"CreatePart_RoundedBox"), rounded);
    static const DualRow cut[] = {{L"x", 10, 1}, {L"y", 10, 1}, {L"z", 10, 1}, {L"e", 1, 0.1f}};
    AddDualFloats(*shape(L"CreatePart_CutBox"), cut);
    static const DualRow insert[] = {{L"x", 10, 1}, {L"y", 10, 1}, {L"z", 5, 0.5f}, {L"r1", 2, 0.2f}, {L"r2", 1, 0.1f},
                                     kTolerance};
    // Kept for a second step as well: the angles are single values and are added after the table
    // of lengths.
    Chapter* insertChapter = shape(L"CreatePart_Insert");
    AddDualFloats(*insertChapter, insert);
    // Angles in degrees, the same in both unit systems.
    for (const auto& [tag, angle] : {std::pair{L"a1", 15.0f}, {L"a2", 30.0f}, {L"a3", 15.0f}, {L"a4", 30.0f}})
        insertChapter->AddSimple(tag, angle);
    static const DualRow slider[] = {{L"x", 10, 1}, {L"y", 10, 1}, {L"z", 5, 0.5f},
                                     {L"l", 5, 0.5f}, {L"w", 2, 0.2f}, {L"h", 10, 1}};
    AddDualFloats(*shape(L"CreatePart_Slider"), slider);
    static const DualRow pin[] = {{L"d1", 1.5f, 0.15f}, {L"l1", 158.5f, 15.8f}, {L"d2", 3, 0.3f}, {L"l2", 1.5f, 0.15f},
                                  kTolerance};
    AddDualFloats(*shape(L"CreatePart_EjectorPin"), pin);
}

// The default counts agree with one another: 2 along x, 1 along y and 1 along z make 2 in all.
void FillDuplicatePart(Chapter& c)
{
    c.AddSimple<int32_t>(L"number_of_copy", 2);
    c.AddSimple<int32_t>(L"number_of_copy_x", 2);
    c.AddSimple<int32_t>(L"number_of_copy_y", 1);
    c.AddSimple<int32_t>(L"number_of_copy_z", 1);
    c.AddSimple(L"is_spacing_fixed", true);
    // The number as typed, in whatever unit was current.
    for (const wchar_t* tag : {L"spacing_value_x", L"spacing_value_y", L"spacing_value_z"})
        c.AddSimple(tag, 1.0f);
}

void FillBoolean(Chapter& c)
{
    c.AddSimple<int32_t>(L"cur_operation", 0);
    c.AddSimple(L"unload_ordinals", true);
    c.AddSimple(L"multiple_boolean_operations", false);
    c.AddSimple(L"clearance_option", false);
    // Written without a suffix, so the element holds a double. Being in internal units, it needs
    // no separate inch value.
    c.AddSimple(L"clearance", 2000.0); // internal units
}

void FillOffsetPart(Chapter& c)
{
    c.AddSimple(L"global", true);
    for (const wchar_t* tag : {L"offset_x", L"offset_y", L"offset_z"})
        c.AddDual<float>(tag, 1.0f, 0.1f);
    c.AddSimple(L"uniform", true);
    c.AddSimple(L"direction_outside", false);
    c.AddSimple(L"create_thickness", false);
    c.AddSimple<int32_t>(L"connection", 0);
}

// Only "detail" is a length and has a value for each unit system; the angle and the iteration
// count are the same in both.
void FillTriangleReduction(Chapter& c)
{
    c.AddSimple(L"global", true);
    c.AddDual<float>(L"detail", 0.1f, 0.004f);
    c.AddSimple(L"angle", 10.0f);
    c.AddSimple<int32_t>(L"iterations", 5);
    c.AddSimple(L"keep_textures_intact", true);
}

void FillRotatePart(Chapter& c)
{
    c.AddSimple<int32_t>(L"cur_tab", 0);
    c.AddSimple(L"create_copy", false);
    c.AddSimple(L"use_center_part", true);
    c.AddSimple(L"keep_original_z", false);
    AddCentre(c);
    c.AddDual<float>(L"angle_line", 30, 30); // degrees in both slots
}

void FillTranslatePart(Chapter& c)
{
    c.AddSimple(L"absolute", false);
    c.AddSimple(L"create_copy", false);
}

void FillRescalePart(Chapter& c)
{
    c.AddSimple<int32_t>(L"tab", 0);
    for (const wchar_t* tag : {L"uniform_rescale", L"rescale_around_own_center", L"keep_original_z"})
        c.AddSimple(tag, true);
    for (const wchar_t* tag : {L"scale_x", L"scale_y", L"scale_z"})
        c.AddSimple(tag, 1.0f);
    AddCentre(c);
    // The list is created empty. Its items are chapters of the class declared in DialogSettings.h.
    c.AddElement<CPreferencesElementCollectionChapterRP<CPreferencesRPDialogSettingsRescaleItem>>(L"rescale_items");
}

void FillMirrorPart(Chapter& c)
{
    c.AddSimple<int32_t>(L"mirror_around", 0);
    c.AddSimple<int32_t>(L"mirror_indicate_type", 0);
    c.AddSimple(L"create_copy", false);
    c.AddSimple(L"use_center_part", true);
    c.AddSimple(L"use_center_part_for_3Points", false);
    c.AddSimple(L"use_center_part_for_Triangle", false);
    AddCentre(c);
}

// The inch defaults here are rounded conversions: 2 mm / 25.4 = 0.0787, kept as 0.079, and 0.05 mm
// / 25.4 = 0.00197, kept as 0.002.
void FillHollowPart(Chapter& c)
{
    c.AddDual<float>(L"wall_thickness", 2.0f, 0.079f);
    c.AddDual<float>(L"detail_size", 2.0f, 0.079f);
    c.AddSimple<int32_t>(L"direction", 0);
    c.AddSimple(L"reduce_triangles_of_core", false);
    c.AddDual<float>(L"tolerance", 0.05f, 0.002f);
    c.AddSimple(L"angle", 5.0f);
    c.AddSimple<int32_t>(L"iterations", 3);
    c.AddSimple(L"keep_core_only", false);
    c.AddSimple<int32_t>(L"hollow_algo", 1);
    c.AddSimple(L"smooth_core", false);
}

void FillSmoothing(Chapter& c)
{
    c.AddSimple(L"global", true);
    c.AddSimple(L"strength", 0.5f);
    c.AddSimple(L"avoid_inverted_triangles", false);
    c.AddSimple(L"angle", 30.0f);
    c.AddSimple(L"skip_bad_edges", true);
    c.AddSimple(L"use_curvature_smoothing", false);
}

void FillExtrude(Chapter& c)
{
    c.AddDual<float>(L"offset", 0, 0);
    c.AddSimple<int32_t>(L"connection", 2);
    c.AddSimple<int32_t>(L"direction", 1);
}

void FillLabelPart(Chapter& c)
{
    c.AddSimple<int32_t>(L"cur_tab", 0);
    c.AddSimple<int32_t>(L"depth", 5000); // internal units
    c.AddSimple<int32_t>(L"direction", 0);
    for (const wchar_t* tag : {L"is_mirror", L"is_color", L"is_separate_stl"})
        c.AddSimple(tag, false);
    c.AddSimple(L"color", MColor(1, 0, 0, 1));
    // The type has to be written out: from the bare literal the compiler would deduce a character
    // pointer or array instead of a string.
    c.AddSimple<std::wstring>(L"text", L"");
    c.AddSimple(L"font", MFontMillimeters());
    c.AddSimple(L"scale", 100.0f);
    c.AddSimple<std::wstring>(L"dxf_file", L"");
    c.AddSimple(L"remember_last_value", false);
    c.AddSimple(L"auto_part_name", false);
}

void FillAdvancedTranslate(Chapter& c)
{
    for (const wchar_t* tag : {L"direction_x", L"direction_y", L"direction_z"})
        c.AddSimple<int32_t>(tag, 1);
    // "from_" holds the destination, "to_" the custom reference coordinate.
    for (const wchar_t* tag : {L"from_x", L"from_y", L"from_z", L"to_x", L"to_y", L"to_z"})
        c.AddDual<float>(tag, 0, 0);
}

// Single and double precision are mixed here: "z" and "thickness" are floats, "shell_thickness"
// and "detail_size" doubles. The hollowing tool's "detail_size" is a float, so code that casts an
// element to its typed class must use the type of the right tool.
void FillSurfaceToSolid(Chapter& c)
{
    c.AddDual<float>(L"z", 0, 0);
    c.AddDual<float>(L"thickness", 1.0f, 0.04f);
    c.AddSimple(L"is_hollow", true);
    c.AddDual<double>(L"shell_thickness", 2.0, 0.08);
    c.AddDual<double>(L"detail_size", 0.4, 0.015);
    c.AddSimple(L"remove_noise_shells", true);
    c.AddSimple(L"apply_filter_sharp_triangles", true);
    c.AddSimple(L"sharp_filter", 100.0);
    c.AddSimple(L"sharp_angle", 5.0);
    c.AddSimple(L"connect_surfaces", false);
}

void FillWallThickness(Chapter& c)
{
    // The inch defaults are single-precision numbers widened to double.
    const auto dual = [&c](const wchar_t* tag, double mm, float inch) { c.AddDual<double>(tag, mm, double(inch)); };
    // The inch values are conversions rounded to four places: 0.5 mm / 25.4 = 0.01969, kept as
    // 0.0197. After widening, the stored double is not exactly equal to the double literal 0.0197,
    // so an exact comparison with that literal fails.
    dual(L"thinner_than", 0.5, 0.0197f);
    dual(L"thicker_than", 10.0, 0.3937f);
    dual(L"between_min", 0.5, 0.0197f);
    dual(L"between_max", 10.0, 0.3937f);
    dual(L"outside_min", 0.5, 0.0197f);
    dual(L"outside_max", 10.0, 0.3937f);
    c.AddSimple(L"refine_triangles", false);
    c.AddSimple(L"use_color", false);
    c.AddSimple<int32_t>(L"thickness_type", 0);
    dual(L"filter_dist", 0.1, 0.0039f);
    c.AddSimple<int32_t>(L"iterations", 3);
    dual(L"max_edge_size", 5.0, 0.1969f);
    c.AddSimple(L"wall_angle", 60.0);
}

// Several tags match those of the hollowing tool, but the defaults are separate: 2 mm pairs with
// 0.08 inch here and 0.079 there, and the iterations are 30 here and 3 there.
void FillInternalStructures(Chapter& c)
{
    c.AddDual<float>(L"wall_thickness", 2.0f, 0.08f);
    c.AddDual<float>(L"detail_size", 2.0f, 0.08f);
    c.AddSimple(L"reduce_triangles_of_core", false);
    c.AddDual<float>(L"tolerance", 0.05f, 0.002f);
    c.AddSimple(L"angle", 5.0f);
    c.AddSimple<int32_t>(L"iterations", 30);
    c.AddSimple(L"smooth_core", false);
    c.AddDual<float>(L"radius_inner", 0.5f, 0.02f);
    c.AddDual<float>(L"radius_outer", 1.0f, 0.04f);
    c.AddSimple(L"angle_cone", 3.0f);
    c.AddSimple<int32_t>(L"mutable_cone_parameter", 0);
    c.AddSimple(L"keep_cones", false);
    c.AddSimple(L"show_preview", true);
    c.AddSimple(L"keep_aspect_ratio", true);
    c.AddSimple(L"structure_invert", false);
    c.AddSimple(L"structure_rotate", false);
    for (const wchar_t* tag : {L"angle_x", L"angle_y", L"angle_z"})
        c.AddSimple(tag, 0.0);
    c.AddSimple(L"structure_spacing", false);
    // The doubles are stated explicitly, unlike most other length pairs in this function, which
    // are floats.
    for (const wchar_t* tag : {L"spacing_x", L"spacing_y", L"spacing_z"})
        c.AddDual<double>(tag, 0.0, 0.0);
}

} // namespace parttoolsettings
