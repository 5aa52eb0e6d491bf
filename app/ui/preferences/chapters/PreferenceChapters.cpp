/*
 * Builds the visualisation, view and snapping parts of the preference tree, giving each setting
 * its default and, where it mirrors one, its registry value. Local builders each return a finished
 * sub-chapter, and the public makers move these into a parent, so ownership always passes upwards
 * while a few plain pointers are kept for quick access. A replacement builder for the slice
 * viewer's colours has to be set before the visualisation chapter is made. Later, the renderer
 * chapter takes over registry values, and the materials chapter hands out the look of each new
 * part, either in a cycle of five or at random.
 */
#include "ui/preferences/chapters/PreferenceChapters.h"

#include <filesystem>
#include <system_error>

#include "base/settings/COXRegistry.h"
#include "ui/preferences/chapters/HoldrexChapters.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "platform/win/files/Paths.h"
#include "platform/win/system/SystemFacts.h"
#include "render/Render.h"
#include "ui/preferences/CPreferencesRP.h"

namespace {

using Bool = CPreferencesElementSimpleRP<bool>;

// A macro, not a constant, because adjacent literals are joined at compile time: COLORS_KEY L"Stl
// colors" becomes one string ending in "\Colors\Stl colors". The trailing backslash is needed for
// that.
#define COLORS_KEY L"SOFTWARE\\Harrowgrove\\CorvanV\\Colors\\"
const wchar_t* const kViewSettingsKey = L"SOFTWARE\\Harrowgrove\\CorvanV\\ViewSettings";

// A colour with, where it mirrors one, its registry value (always at field index 0).
struct ColourRow {
    const wchar_t* tag;
    MColor value;
    // A row gives both the key and the value name or neither; null in both means that the colour
    // has no registry value.
    const wchar_t* key = nullptr;
    const wchar_t* valueName = nullptr;
};

template <size_t N>
void AddColours(CPreferencesChapterRP& chapter, const ColourRow (&rows)[N])
{
    for (const ColourRow& r : rows)
        chapter.AddSimple<MColor>(r.tag, r.value, r.key, r.valueName);
}

std::unique_ptr<CPreferencesChapterRP> Chapter(const wchar_t* tag)
{
    return std::make_unique<CPreferencesChapterRP>(tag);
}

// The visualisation chapter writes its whole sub-tree and reports success whatever a
// child reports: a colour that fails to write must not fail the preference set.
class CPreferencesRPVisualisation : public CPreferencesChapterRP {
public:
    CPreferencesRPVisualisation() : CPreferencesChapterRP(L"Visualisation") {}
    // The base class has a Save for each kind of writer, so both are overridden. With only one of
    // them, a failure could still come through the other.
    bool Save(MSAXWriter& writer) override
    {
        CPreferencesChapterRP::Save(writer);
        return true;
    }
    bool Save(MXMLWriter& writer) override
    {
        CPreferencesChapterRP::Save(writer);
        return true;
    }
};

// The dock bar's values survive a reset of the tree.
class CPreferencesRPDockBar : public CPreferencesChapterRP {
public:
    CPreferencesRPDockBar() : CPreferencesChapterRP(L"DockBar")
    {
        // The parent owns the side's chapter; the returned pointer is used to add the two
        // switches, as the side's own constructor sets only the tag.
        CPreferencesChapterRP* right = AddChapter(std::make_unique<Side>());
        right->AddSimple(L"Pinned", true);
        right->AddSimple(L"Hidden", false);
    }
    void ResetToDefaults() override {}

private:
    // Only the right-hand side has a chapter; it keeps its values through a reset too.
    class Side : public CPreferencesChapterRP {
    public:
        Side() : CPreferencesChapterRP(L"Right") {}
        // The outer override stops a reset that arrives at the dock bar; this one also covers a
        // reset called on the side's chapter itself.
        void ResetToDefaults() override {}
    };
};

std::unique_ptr<CPreferencesChapterRP> General()
{
    auto c = Chapter(L"General");
    const wchar_t* const key = kRenderingRegistryKey;
    c->AddSimple(L"show_coordinate_system", true);
    c->AddSimple(L"show_orientation_indicator", true);
    c->AddSimple(L"enable_depth_shading", false);
    // Only this switch and "enable_autospin" are tied to registry values; the others exist in the
    // preferences alone.
    c->AddSimple(L"enable_smooth_shading", false, key, L"Force Smooth Shading");
    c->AddSimple(L"enable_transparency", false);
    c->AddSimple(L"enable_autospin", false, key, L"AutoSpin");
    for (const wchar_t* tag :
         {L"enable_show_field_overlaps", L"show_tag_names", L"show_part_dimensions", L"show_free_points"})
        c->AddSimple(tag, false);
    return c;
}

// Null means that the built-in colours are used. It is read only while the colours chapter is
// being built, so a later change does not affect a tree that already exists.
ChapterMaker g_sliceViewerColoursMaker = nullptr;

std::unique_ptr<CPreferencesChapterRP> SliceViewerColours()
{
    // The maker's result is used as it is, in place of the whole built-in chapter, so the maker
    // has to supply the tag and all the elements itself.
    if (g_sliceViewerColoursMaker)
        return g_sliceViewerColoursMaker();
    auto c = Chapter(L"SliceViewer");
    static const ColourRow rows[] = {
        {L"Borders", {0.275f, 0.275f, 0.275f, 1}},   {L"AdditionalBorders", {0.478f, 0.478f, 0.478f, 1}},
        {L"NormalHatching", {0.478f, 0.478f, 0.478f, 1}}, {L"Support", {1, 0.086f, 0.965f, 1}},
        {L"Upfacing", {0.349f, 0.349f, 1, 1}},       {L"Downfacing", {0.63f, 1, 0, 1}},
        {L"OpenContour", {1, 0, 0, 1}}};
    AddColours(*c, rows);
    return c;
}

// Each group of colours is built as a chapter of its own and then moved into the parent. After the
// move the local pointer is null, so everything a group needs has to be added before that.
std::unique_ptr<CPreferencesChapterRP> Colours()
{
    auto colours = Chapter(L"Colors");

    auto stl = Chapter(L"Stl");
    // The static tables below keep this pointer after the function returns. That works because it
    // points to a literal; a key assembled in a local string would leave them dangling on the next
    // call.
    const wchar_t* const stlKey = COLORS_KEY L"Stl colors";
    static const ColourRow stlRows[] = {
        {L"marked_triangles", {0, 1, 0, 1}, stlKey, L"Marked triangles"},
        {L"marked_triangles2", {1, 0, 1, 1}, stlKey, L"Marked triangles2"},
        {L"marked_triangles_borders", {1, 0, 0, 1}, stlKey, L"Highlight Border Marked triangles"},
        {L"marked_texture_border", {0, 0, 1, 1}},
        {L"flipped_triangles", {1, 0, 0, 1}, stlKey, L"Flipped triangles"},
        {L"bad_edges", {1, 1, 0, 1}, stlKey, L"Bad edges"},
        {L"bad_edges_selected", {0, 1, 0, 1}, stlKey, L"Bad edges selected"},
        {L"triangles_border", {0.196f, 0, 0.196f, 1}, stlKey, L"Border"},
        {L"wireframe", {0, 0, 0, 1}, stlKey, L"Wireframe"},
        {L"selected_parts", {1, 0.55f, 0, 1}},
        {L"wta_thinner_than", {1, 0.5f, 0, 1}, stlKey, L"WTA thinner than"},
        {L"wta_thicker_than", {0, 0, 0.625f, 1}, stlKey, L"WTA thicker than"},
        {L"wta_between", {1, 1, 0, 1}, stlKey, L"WTA between"}};
    AddColours(*stl, stlRows);
    // The thickness mirrors a value under the view settings key, not under the colours key. The
    // textures' thickness has no registry value.
    stl->AddSimple<int32_t>(L"marked_border_thickness", 2, kViewSettingsKey, L"BordersMarkedLineThickness");
    stl->AddSimple<int32_t>(L"marked_textures_borders_thickness", 2);
    colours->AddChapter(std::move(stl));

    auto support = Chapter(L"Support");
    const wchar_t* const supportKey = COLORS_KEY L"Support colors";
    static const ColourRow supportRows[] = {
        {L"current_support", {1, 1, 0, 1}, supportKey, L"Current"},
        {L"normal_support", {1, 0, 0, 1}, supportKey, L"Support"},
        {L"selected_support", {0, 1, 0, 1}, supportKey, L"Selected"},
        {L"support_bumps_into_part", {1, 0, 0, 1}},
        {L"triangle", {0, 0, 0, 1}, supportKey, L"Triangle Edge"},
        {L"edges", {1, 1, 0, 1}, supportKey, L"Edge"},
        {L"surface", {1, 0, 0, 1}, supportKey, L"Surface"},
        {L"no_support_zones", {0.855f, 0.027f, 0.973f, 1}}};
    AddColours(*support, supportRows);
    // The switch stands between the zones' colour and the angle range pair.
    support->AddSimple(L"show_no_support_zones", false);
    static const ColourRow angleRangeRows[] = {{L"triangle_angle_color_range_begin", {1, 0, 0, 1}},
                                               {L"triangle_angle_color_range_end", {1, 1, 0, 1}}};
    AddColours(*support, angleRangeRows);
    colours->AddChapter(std::move(support));

    auto tooling = Chapter(L"Tooling");
    const wchar_t* const toolingKey = COLORS_KEY L"Tooling colors";
    static const ColourRow toolingRows[] = {
        {L"parting_plane_active", {0, 1, 0, 1}, toolingKey, L"Active parting plane"},
        {L"parting_plane_normal", {1, 1, 0, 1}, toolingKey, L"Parting plane"},
        {L"parting_line_active", {0, 1, 0, 1}, toolingKey, L"Active parting line"},
        {L"parting_line_normal", {1, 1, 0, 1}, toolingKey, L"Parting line"},
        {L"parting_line_selected", {1, 0, 0, 1}, toolingKey, L"Selected parting line"},
        {L"draft_selectable", {1, 0.5f, 0, 1}, toolingKey, L"Draft selectable triangle"},
        {L"undercut_detector_2nd_mark_color", {1, 0, 1, 1}},
        {L"undercut_detector_top", {1, 0, 0, 1}, toolingKey, L"UndercutDetectorTop"},
        {L"undercut_detector_vertical", {0, 1, 0, 1}, toolingKey, L"UndercutDetectorVertical"},
        {L"undercut_detector_bottom", {0, 0, 1, 1}, toolingKey, L"UndercutDetectorBottom"}};
    AddColours(*tooling, toolingRows);
    colours->AddChapter(std::move(tooling));

    // The slice renderer copies these in this order when it is made.
    auto slicePreview = Chapter(L"Slice_Preview");
    const wchar_t* const sliceKey = COLORS_KEY L"Slice Preview colors";
    static const ColourRow slicePreviewRows[] = {
        {L"outer_contour", {0.82f, 0.82f, 0, 1}, sliceKey, L"OuterContour"},
        {L"inner_contour", {0.04f, 0.7f, 1, 1}, sliceKey, L"InnerContour"},
        {L"open_contour", {1, 0, 0, 1}, sliceKey, L"OpenContour"},
        {L"hatchings", {0, 0.82f, 0, 1}, sliceKey, L"Hatchings"},
        {L"cl_border", {0.78f, 0, 0, 1}, sliceKey, L"CLBorder"},
        {L"cl_slice_border", {0.55f, 0.55f, 0.55f, 1}, sliceKey, L"CLSliceBorder"},
        {L"cl_skin", {0, 0.78f, 0, 1}, sliceKey, L"CLSkin"},
        {L"cl_core", {0, 0, 0.78f, 1}, sliceKey, L"CLCore"},
        {L"cl_quadrant_border", {0.04f, 0.04f, 0.04f, 1}, sliceKey, L"CLQuadrantBorder"},
        // The registry's value names are spelled so.
        {L"cl_additional_contours_inside", {0, 1, 0, 1}, sliceKey, L"CLAdditionalCountoursInside"},
        {L"cl_additional_contours_outside", {0, 0, 1, 1}, sliceKey, L"CLAdditionalCountoursOutside"}};
    AddColours(*slicePreview, slicePreviewRows);
    colours->AddChapter(std::move(slicePreview));
    colours->AddChapter(SliceViewerColours());

    auto holdrex = std::make_unique<CPreferencesRPColorsHoldrex>();
    // Taken before the move, which empties the unique pointer but leaves the object where it is,
    // so this pointer stays usable for as long as the parent keeps the chapter.
    CPreferencesRPColorsHoldrex* fixtureColours = holdrex.get();
    colours->AddChapter(std::move(holdrex));
    // The former tag is tied to three elements that already live in the new chapter, so no second
    // set of colours is made. The chapter therefore has to be built first.
    colours->AddFormerChapter(CPreferencesRPColorsHoldrex::kFormerTag,
                              {{L"holdrex_base_plates", fixtureColours->basePlates},
                               {L"holdrex_preview_fixtures", fixtureColours->previewFixtures},
                               {L"beams", fixtureColours->beams}});

    auto other = Chapter(L"Other");
    const wchar_t* const misc = COLORS_KEY L"Miscellaneous colors";
    const wchar_t* const measures = COLORS_KEY L"Measures";
    // "paint" is the exception in this table: it is shown with the other colours, but its registry
    // value lies under the Stl key. The rows from "axis_x" on have no registry value.
    static const ColourRow otherRows[] = {
        {L"background", {0.784f, 0.784f, 1, 1}, misc, L"Background"},
        {L"background_scenes", {0.684f, 0.684f, 1, 1}},
        {L"background_platforms", {0.56f, 0.54f, 1, 1}},
        {L"paint", {0.5f, 1, 1, 1}, stlKey, L"Paint"},
        {L"measure", {0.5f, 0.5f, 0, 1}, measures, L"Normal measure"},
        {L"measure_selected", {1, 1, 0, 1}, measures, L"Selected measure"},
        {L"section1", {1, 0, 0, 1}, misc, L"Section 1"},
        {L"section2", {0, 1, 0, 1}, misc, L"Section 2"},
        {L"section3", {0, 0, 1, 1}, misc, L"Section 3"},
        {L"section4", {1, 1, 1, 1}, misc, L"Section 4"},
        {L"section5", {1, 0.5f, 0, 1}, misc, L"Section 5"},
        {L"created_points", {0.5f, 1, 1, 1}, misc, L"CreatedPoints"},
        {L"build_envelope", {1, 1, 1, 1}, misc, L"Build Envelope"},
        {L"axis_x", {0, 1, 0, 1}},
        {L"axis_y", {1, 1, 0, 1}},
        {L"axis_z", {1, 0, 0, 1}},
        {L"axis_perpend_to_screen", {0, 0, 1, 1}},
        {L"interactive_rot_sphere", {0, 0, 0, 1}},
        {L"m_interactive_rot_segment_edge", {1, 0, 0, 1}},
        {L"axis_ucs_name", {1, 1, 0, 1}},
        {L"grid_main", {0.9f, 0.1f, 0.1f, 1}},
        {L"grid_primary", {0.9f, 0.9f, 0.9f, 1}},
        {L"grid_secondary", {0.6f, 0.6f, 0.6f, 1}}};
    AddColours(*other, otherRows);
    colours->AddChapter(std::move(other));
    return colours;
}

std::unique_ptr<CPreferencesChapterRP> Lighting()
{
    auto c = Chapter(L"Lighting");
    const wchar_t* const key = L"SOFTWARE\\Harrowgrove\\CorvanV\\Light";
    c->AddSimple(L"ambient", MColor(0.2f, 0.2f, 0.2f, 1), key, L"Ambient");
    c->AddSimple(L"diffuse", MColor(0.8f, 0.8f, 0.8f, 1), key, L"Diffuse");
    c->AddSimple(L"specular", MColor(0.5f, 0.5f, 0.5f, 1), key, L"Specular");
    return c;
}

} // namespace

CPreferencesRPVisualisationRenderer::CPreferencesRPVisualisationRenderer() : CPreferencesChapterRP(L"Renderer")
{
    // This pointer and useVertexBuffers are kept because OnRegistryRead sets both elements from
    // values that need translating first.
    type = AddSimple(L"type", DefaultType());
    AddSimple(L"opengl_disable_frame_cache", true, kRenderingRegistryKey, L"Disable Frame Cache");
    // Vertex buffers start on, yet a reset turns them off.
    useVertexBuffers = AddSimple(L"direct3d_use_vertex_buffers", false);
    useVertexBuffers->SetValue(true);
    AddSimple(L"fast_render", true);
    AddSimple(L"static_vertex_arrays", false);
    AddSimple(L"minimum_framerate", 5.0f);
    AddSimple(L"show_hardware_renderer_advise", true);
}

// Picks Direct3D 7 for Windows major versions below 6, such as XP with 5.1, and Direct3D 9
// otherwise. If the version query fails, "old" is false and Direct3D 9 is chosen.
int32_t CPreferencesRPVisualisationRenderer::DefaultType()
{
    OSVERSIONINFOW info{};
    // The call requires the structure's size to be set beforehand and fails without it.
    info.dwOSVersionInfoSize = sizeof info;
    const bool old = GetVersionExW(&info) && info.dwMajorVersion < 6;
    return old ? kRenderDirect3D7Hardware : kRenderDirect3D9Hardware;
}

void CPreferencesRPVisualisationRenderer::OnRegistryRead()
{
    // A missing value says nothing about the back-end or the buffers: both keep theirs
    // rather than falling to software and flipping the switch at every import.
    COXRegistry registry;
    if (!registry.Connect(HKEY_CURRENT_USER) || !registry.OpenKey(kRenderingRegistryKey, KEY_READ))
        return;
    CString name;
    // The registry holds the back-end as a name, while the element holds a number, hence the
    // conversion.
    if (registry.GetStringValue(L"Renderer", name))
        type->SetValue(RenderBackEndTypeFromName(std::wstring(name.GetString())));
    // Closed before the same registry object is passed on together with the key's path for the
    // next read.
    registry.CloseKey();
    // The registry value says "disable" while the element says "use", so a successful read is
    // inverted: a value read as true ends up as false, and the buffers are off. The inversion must
    // stay inside the condition, since after a failed read it would flip the present setting.
    if (useVertexBuffers->ReadFromRegistry(registry, kRenderingRegistryKey, L"D3D Disable IVBs", 0))
        useVertexBuffers->SetValue(!useVertexBuffers->GetValue());
}

// Looks up the tools' folder in the machine-wide registry and returns the path of rp-tools.exe if
// that file exists there, otherwise that of sliview.exe. The result is never empty, but the second
// path is returned without a check that the file exists.
std::wstring FindVodRpToolsViewer()
{
    std::wstring folder;
    COXRegistry registry;
    if (registry.Connect(HKEY_LOCAL_MACHINE) && registry.OpenKey(L"SOFTWARE\\VOD\\RPTools", KEY_READ)) {
        CString dir;
        if (registry.GetStringValue(L"dir", dir))
            folder = dir.GetString();
        registry.CloseKey();
    }
    const auto in = [&folder](const wchar_t* file) {
        // With no folder known, the bare file name is returned, and the check below then looks for
        // it relative to the current directory.
        if (folder.empty())
            return std::wstring(file);
        const wchar_t last = folder.back();
        if (last == L'\\' || last == L'/')
            return folder + file;
        // Follows the separator the folder already uses: "C:\RP" gives "C:\RP\rp-tools.exe" and
        // "C:/RP" gives "C:/RP/rp-tools.exe". A folder without any backslash gets a forward slash.
        const wchar_t separator = folder.find(L'\\') != std::wstring::npos ? L'\\' : L'/';
        return folder + separator + file;
    };
    const std::wstring tools = in(L"rp-tools.exe");
    std::error_code error;
    // With the error code passed in, a missing or unreadable path gives false instead of an
    // exception, and the second program is chosen.
    if (std::filesystem::is_regular_file(hvn::win::ToFsPath(tools), error))
        return tools;
    return in(L"sliview.exe");
}

CPreferencesRPEOS::CPreferencesRPEOS() : CPreferencesChapterRP(L"VOD")
{
    // The search runs once, when the chapter is made. Its result is the element's default, so a
    // reset goes back to this path and does not search again.
    const std::wstring found = FindVodRpToolsViewer();
    executable = AddSimple(L"vod_rp_tools_executable", found);
    // The program is started from this path: a set from elsewhere may not point it away.
    executable->MarkAsProgramPath();
}

CPreferencesRPMaterials::CPreferencesRPMaterials() : CPreferencesChapterRP(L"Materials")
{
    // The colours, tags and names are matched by index, and the loop and the modulo 5 elsewhere
    // rely on there being exactly five of each.
    static const MColor diffuse[5] = {
        {0.753f, 0.753f, 0.753f, 1}, {1, 0.5f, 0, 1}, {0.666f, 0.666f, 1, 1}, {1, 0.666f, 0.666f, 1}, {1, 0.737f, 0.392f, 1}};
    static const wchar_t* const tags[5] = {L"material1", L"material2", L"material3", L"material4", L"material5"};
    static const wchar_t* const names[5] = {L"Stl Material 1", L"Stl Material 2", L"Stl Material 3",
                                            L"Stl Material 4", L"Stl Material 5"};
    for (int i = 0; i < 5; ++i) {
        // A fresh material in each round, so that only the diffuse colour differs from the
        // material's own defaults.
        MMaterial m;
        m.SetDiffuse(diffuse[i].red, diffuse[i].green, diffuse[i].blue, diffuse[i].alpha);
        m_materials[i] = AddElement<CPreferencesElementSimpleRP<MMaterial>>(m, tags[i], names[i]);
    }
    m_useRandomColor = AddElement<Bool>(false, L"use_random_color");
}

const MMaterial& CPreferencesRPMaterials::GetCurrentMaterial() const
{
    // The modulo keeps the index between 0 and 4 whatever the counter holds.
    return m_materials[m_counter % 5]->GetValue();
}

// Returns the material for a new part and, in the fixed cycle, moves on to the next one. With
// random colours the result points to the one spare material, which the next random call
// overwrites, so a caller that wants to keep it has to copy it. The random branch leaves the
// counter alone, and the cycle later resumes where it stopped.
const MMaterial* CPreferencesRPMaterials::GetNextPartMaterial()
{
    if (m_useRandomColor->GetValue()) {
        MStlColor colour = 0;
        MakeRandomPartColor(colour);
        // The colour comes with a zero top byte; taken as alpha it would make the part
        // invisible wherever blending is on, so the part is opaque.
        m_spare.SetDiffuse(uint32_t(colour));
        // The packed colour is read back as separate channels so that red, green and blue can be
        // set again unchanged with only alpha replaced.
        float r, g, b, a;
        m_spare.GetDiffuse(r, g, b, a);
        m_spare.SetDiffuse(r, g, b, 1.0f);
        return &m_spare;
    }
    const MMaterial* m = &GetCurrentMaterial();
    // Advanced after the pointer was taken: with the counter at 4, the fifth material is returned
    // and the counter wraps to 0. From then on GetCurrentMaterial gives the material for the next
    // part.
    m_counter = uint8_t((m_counter + 1) % 5);
    return m;
}

// Has to be called before MakeVisualisationChapter to have an effect on that tree. Passing null
// brings back the built-in colours.
void SetSliceViewerColoursMaker(ChapterMaker maker)
{
    g_sliceViewerColoursMaker = maker;
}

// Puts the sub-chapters together and returns the tree, which the caller owns. The optional out
// parameter receives a plain pointer to the materials chapter inside it; that pointer must not be
// deleted and is valid only while the chapter exists.
std::unique_ptr<CPreferencesChapterRP> MakeVisualisationChapter(CPreferencesRPMaterials** materials)
{
    auto v = std::make_unique<CPreferencesRPVisualisation>();
    v->AddChapter(General());
    v->AddChapter(std::make_unique<CPreferencesRPVisualisationRenderer>());
    v->AddChapter(Colours());
    v->AddChapter(Lighting());
    auto rulers = Chapter(L"Rulers");
    for (const wchar_t* tag : {L"bottom", L"left", L"show"})
        rulers->AddSimple(tag, true);
    v->AddChapter(std::move(rulers));
    auto wireframe = Chapter(L"Wireframe");
    wireframe->AddSimple<int32_t>(L"wireframe_angle", 30, kViewSettingsKey, L"WireframeAngle");
    v->AddChapter(std::move(wireframe));
    auto m = std::make_unique<CPreferencesRPMaterials>();
    // Has to come before the move below, after which m is null. A caller without use for the
    // pointer may pass null.
    if (materials)
        *materials = m.get();
    v->AddChapter(std::move(m));
    return v;
}

// Collects the window's own settings: toolbars, tool sheets, display mode, rotation, sections,
// fixing pages, window placement and dock bar. Each local chapter is complete before it is moved
// into the parent.
std::unique_ptr<CPreferencesChapterRP> MakeViewChapter()
{
    auto view = Chapter(L"View");

    auto toolbars = Chapter(L"Toolbars");
    for (const wchar_t* tag : {L"main", L"view", L"mark"})
        toolbars->AddSimple(tag, true);
    toolbars->AddSimple(L"small_toolbars", false);
    toolbars->AddSimple(L"status", true);
    toolbars->AddSimple<int32_t>(L"docking_position", 0);
    view->AddChapter(std::move(toolbars));

    auto sheets = Chapter(L"Toolsheets");
    for (const wchar_t* tag : {L"view", L"measure", L"fix", L"part_list"})
        sheets->AddSimple(tag, true);
    sheets->AddSimple<int32_t>(L"_show_mode", 0);
    view->AddChapter(std::move(sheets));

    auto mode = Chapter(L"Mode");
    mode->AddSimple<int32_t>(L"mode", 0);
    mode->AddSimple(L"real_time", true);
    mode->AddSimple(L"show_flipped_triangles", true);
    mode->AddSimple(L"use_native_color_flipped_triangles", false);
    mode->AddSimple(L"show_bad_edges", true);
    mode->AddSimple(L"show_bad_edges_hidden_lines", false);
    mode->AddSimple(L"show_borders_marked_triangles", true);
    mode->AddSimple(L"show_borders_marked_triangles_hidden_lines", false);
    // This switch and the two after it mirror values under the program's main registry key; the
    // rest of the chapter has no registry values.
    mode->AddSimple(L"recalculate_normals", false, kCorvanRegistryKey, L"RecalculateNormals");
    mode->AddSimple(L"preview_flag", false, kCorvanRegistryKey, L"FileOpenPreview");
    mode->AddSimple(L"file_new_dialog", false, kCorvanRegistryKey, L"FileNewDialog");
    // Every load resets and fits the view, not only the load of a single part.
    mode->AddSimple(L"reset_view_after_load", false);
    // The shading commands' last choice: 3 shade and wire, as new parts are drawn.
    mode->AddSimple<int32_t>(L"shading_mode", 3);
    view->AddChapter(std::move(mode));

    auto rotation = Chapter(L"Rotation");
    const wchar_t* const viewKey = L"SOFTWARE\\Harrowgrove\\CorvanV\\View";
    rotation->AddSimple<int32_t>(L"default_angle", 3);
    rotation->AddSimple(L"show_axes_global", true, viewKey, L"AxesGlobal");
    rotation->AddSimple(L"show_axes_relative", true, viewKey, L"AxesRelative");
    rotation->AddSimple(L"show_path_in_name", false, viewKey, L"DisplayPathInSelectionList");
    rotation->AddSimple(L"show_part_name", true);
    view->AddChapter(std::move(rotation));

    auto section = Chapter(L"Section");
    section->AddSimple(L"m_as_part", false);
    for (const wchar_t* tag : {L"step0", L"step1", L"step2", L"step3", L"step4", L"step5"})
        section->AddSimple<int32_t>(tag, 10000);
    view->AddChapter(std::move(section));

    // AddChapter returns the chapter it has just taken over, so a chapter with a single element
    // can be created and filled in one statement.
    view->AddChapter(Chapter(L"FixOverlap"))->AddSimple(L"m_color_overlap_enebled", false);
    view->AddChapter(Chapter(L"FixTriangle"))->AddSimple(L"m_color_triangle_enebled", false);
    // The painting window's colour, red, green and blue from 0 to 1.
    view->AddChapter(Chapter(L"Paint"))->AddSimple(L"color", MColor(1.0f, 0.0f, 0.0f, 1.0f));

    auto fixing = Chapter(L"PartFixing");
    for (const wchar_t* tag : {L"m_inverted_normals", L"m_bad_edges", L"m_near_bad_edges", L"m_planar_holes", L"m_shells"})
        fixing->AddSimple(tag, true);
    fixing->AddSimple(L"m_overlapping_triangles", false);
    fixing->AddSimple(L"m_intersecting_triangles", false);
    view->AddChapter(std::move(fixing));

    // The maximised position has tags of its own: under the minimised position's tags it
    // overwrote that one in the chapter.
    struct PlacementRow {
        const wchar_t* tag;
        int32_t value;
        const wchar_t* valueName;
        int32_t field;
    };
    // The last column picks one number out of a registry value that holds several.
    // "NormalStateRect" supplies four elements: fields 0 to 3 are left, top, right and bottom,
    // with defaults 0, 0, 600 and 400.
    static const PlacementRow placement[] = {
        {L"Flag", 2, L"Flag", 0},
        {L"ShowCmd", 3, L"ShowCmd", 0},
        {L"MinPosition_x", -32000, L"MinPosition", 0},
        {L"MinPosition_y", -32000, L"MinPosition", 1},
        {L"MaxPosition_x", -1, L"MaxPositoin", 0},
        {L"MaxPosition_y", -1, L"MaxPositoin", 1},
        {L"ScreenSize_x", 800, L"ScreenSize", 0},
        {L"ScreenSize_y", 600, L"ScreenSize", 1},
        {L"NormalStateRect_left", 0, L"NormalStateRect", 0},
        {L"NormalStateRect_top", 0, L"NormalStateRect", 1},
        {L"NormalStateRect_right", 600, L"NormalStateRect", 2},
        {L"NormalStateRect_bottom", 400, L"NormalStateRect", 3}};
    auto window = Chapter(L"WindowPosition");
    // The value's type is int32_t from the row, so every placement element is a whole number, and
    // all share one registry key.
    for (const PlacementRow& r : placement)
        window->AddSimple(r.tag, r.value, L"SOFTWARE\\Harrowgrove\\CorvanV\\MainWindowPlacement", r.valueName, r.field);
    view->AddChapter(std::move(window));

    view->AddChapter(std::make_unique<CPreferencesRPDockBar>());
    return view;
}

std::unique_ptr<CPreferencesChapterRP> MakeSnappingChapter()
{
    auto c = Chapter(L"Snapping");
    c->AddSimple(L"color_snap", MColor(0.41f, 0.71f, 1.0f, 1.0f));
    c->AddSimple<int32_t>(L"snap_size", 5);
    struct Row {
        const wchar_t* tag;
        bool value;
    };
    // The tags name what can be snapped to: points, lines and cylinders, each with an immediate
    // snapping switch of its own that starts on.
    static const Row rows[] = {
        {L"points_wireframe", true},        {L"points_sections", true},
        {L"points_bad_edges", true},        {L"points_with_triangles", false},
        {L"points_without_triangles", false}, {L"points_stl_surface", true},
        {L"points_stl_graph_edge", false},  {L"points_stl_graph_vertex", false},
        {L"points_grid", false},            {L"points_slice_preview", false},
        {L"points_immediate_snapping", true}, {L"lines_wireframe", true},
        {L"lines_sections", true},          {L"lines_bad_edges", true},
        {L"lines_immediate_snapping", true}, {L"cylinder_immediate_snapping", true}};
    for (const Row& r : rows)
        c->AddSimple(r.tag, r.value);
    return c;
}

// Returns a copy, so the caller's material is not affected when the spare one is overwritten by a
// later call. Each successful call also takes a step in the shared cycle unless random colours are
// on, so it should be called once for each part. Without a preferences instance or a materials
// chapter, a default material is returned.
MMaterial CPreferencesRPColorsStl::NextPartColor()
{
    if (CPreferencesRP* preferences = CPreferencesRP::GetInstance())
        if (CPreferencesRPMaterials* materials = preferences->GetMaterials())
            if (const MMaterial* next = materials->GetNextPartMaterial())
                return *next;
    return MMaterial();
}
