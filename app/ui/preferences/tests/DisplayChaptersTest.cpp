// The renderer, snapping, window-placement and material chapters: defaults, registry import,
// resets and the next-part material rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/settings/COXRegistry.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Registry.h"
#include "platform/win/system/SystemFacts.h"
#include "ui/preferences/CPreferencesRP.h"

namespace {

// The tests build a fresh preferences root, bring in values through setters, a registry import or
// a loaded XML set, and then read them back by chapter path and tag. Two guard objects control
// what the root sees from outside: one points the registry at a temporary folder, the other
// replaces the reported Windows version. Both change process-wide state, so they are created
// before the root that depends on them and put the setting back on destruction. Registry values
// have to be written before ReadFromRegistry runs, because the import is an explicit step that the
// tests call themselves.
const wchar_t* const kRendering = L"SOFTWARE\\Harrowgrove\\CorvanV\\Rendering";
const wchar_t* const kPlacement = L"SOFTWARE\\Harrowgrove\\CorvanV\\MainWindowPlacement";

// A key store of the test's own, filled with string values.
class KeyStore {
public:
    KeyStore()
    {
        // The directory is created before it is handed over, so the redirected registry starts
        // with an existing, empty folder.
        std::filesystem::create_directories(m_folder.File("registry"));
        hvn::win::SetRegistryFolder(m_folder.File("registry"));
    }
    // The destructor body runs before m_folder is destroyed, so the registry is pointed elsewhere
    // while the temporary folder still exists.
    ~KeyStore() { hvn::win::SetRegistryFolder(""); }
    // ASSERT_TRUE returns from the enclosing function, which must therefore return void. A failure
    // here leaves Set only; the calling test records it and carries on.
    void Set(HKEY root, const wchar_t* key, const wchar_t* name, const wchar_t* text)
    {
        COXRegistry reg;
        ASSERT_TRUE(reg.Connect(root));
        ASSERT_TRUE(reg.CheckAndOpenKeyForWrite(key));
        ASSERT_TRUE(reg.SetStringValue(name, text));
    }
    const testsupport::TempFolder& Folder() const { return m_folder; }

private:
    testsupport::TempFolder m_folder{"prefs-display-"};
};

// The Windows major version the system reports while it lives.
class WindowsVersion {
public:
    // The address of a member is passed on, so this object has to outlive each root that is built
    // or reset under the pretended version. The destructor withdraws the pointer before m_facts
    // goes away.
    explicit WindowsVersion(DWORD major)
    {
        m_facts.majorVersion = major;
        hvn::win::SetSystemFactsForTesting(&m_facts);
    }
    ~WindowsVersion() { hvn::win::SetSystemFactsForTesting(nullptr); }

private:
    hvn::win::SystemFacts m_facts;
};

// Gives null when the object found is not a CPreferencesChapterRP.
CPreferencesChapterRP* ChapterAt(CPreferencesRP& root, const wchar_t* path)
{
    return dynamic_cast<CPreferencesChapterRP*>(root.FindChapterPath(path));
}

template <class T>
CPreferencesElementSimpleRP<T>& ElementAt(CPreferencesRP& root, const wchar_t* path, const wchar_t* tag)
{
    // T must be exactly the type the element was declared with: the cast tells
    // CPreferencesElementSimpleRP<bool> from CPreferencesElementSimpleRP<int32_t>, so a near match
    // such as int for bool finds nothing. The chapter path has to exist, since its result is used
    // at once.
    auto* e = dynamic_cast<CPreferencesElementSimpleRP<T>*>(root.FindChapterPath(path)->FindElement(tag));
    EXPECT_NE(e, nullptr) << tag;
    return *e;
}

void WriteUtf8(const std::string& path, const std::string& text)
{
    // Binary mode keeps each \n as one byte on Windows. The temporary stream is closed at the end
    // of the statement, so the file is complete when the caller loads it.
    std::ofstream(path, std::ios::binary) << text;
}

// Hue-independent lightness and saturation of a colour.
void LightnessSaturation(float r, float g, float b, float& lightness, float& saturation)
{
    const float hi = std::max({r, g, b});
    const float lo = std::min({r, g, b});
    // Halfway between the largest and smallest channel: (0.9, 0.6, 0.6) gives 0.75.
    lightness = (hi + lo) / 2;
    const float span = hi - lo;
    // A grey has no span and gets 0 first, which also keeps black and white from dividing by zero.
    // Dark colours divide by hi + lo: (0.6, 0.2, 0.2) gives 0.4 / 0.8 = 0.5. Light ones divide by
    // the distance to white: (0.9, 0.6, 0.6) gives 0.3 / 0.5 = 0.6.
    saturation = span == 0 ? 0 : lightness <= 0.5f ? span / (hi + lo) : span / (2 - hi - lo);
}

} // namespace

TEST(RendererChapter, TheBackEndFollowsTheWindowsVersionAndResetTurnsVertexBuffersOff)
{
    struct Case {
        DWORD major;
        int32_t type;
    };
    // Major version 5 expects type 7, while 6 and 10 both expect 8.
    for (const Case c : {Case{5, 7}, Case{6, 8}, Case{10, 8}}) {
        // Declared before the root, so the version is in force during construction and reset, and
        // is withdrawn only after the root is gone.
        WindowsVersion version(c.major);
        CPreferencesRP root;
        auto& type = ElementAt<int32_t>(root, L"Visualisation/Renderer", L"type");
        auto& buffers = ElementAt<bool>(root, L"Visualisation/Renderer", L"direct3d_use_vertex_buffers");
        EXPECT_EQ(type.GetValue(), c.type) << c.major;
        EXPECT_TRUE(buffers.GetValue());
        // Moves the type off its default; otherwise the check after the reset would pass even if
        // the reset did nothing.
        type.SetValue(1);
        root.ResetToDefaults();
        EXPECT_EQ(type.GetValue(), c.type) << c.major;
        // The fresh value and the reset value differ on purpose: true after construction, false
        // after ResetToDefaults. Merging the two into one default would break one of the checks.
        EXPECT_FALSE(buffers.GetValue());
    }
}

TEST(RendererChapter, TheRegistryGivesTheBackEndByNameAndTheInvertedBufferFlag)
{
    struct Case {
        const wchar_t* renderer; // null: no value
        const wchar_t* disableBuffers;
        int32_t type;
        bool buffers;
    };
    // The stored flag says "disable", so "1" expects false and "0" expects true. An unknown
    // renderer name expects type 1, whereas an absent one leaves the default.
    const Case cases[] = {
        {L"Direct3D Hal", L"1", 7, false},
        {L"Direct3D9 Hal", L"0", 8, true},
        {L"no such back-end", nullptr, 1, true},
        // Nothing stored: both keep their values instead of falling to software.
        {nullptr, nullptr, 8, true},
    };
    // The 8 in the last row is the default for this major version, so the row depends on this
    // line.
    WindowsVersion version(10);
    for (const Case& c : cases) {
        KeyStore store;
        // Makes the key exist even when a row stores nothing else, so the last row tests missing
        // values and not a missing key.
        store.Set(HKEY_CURRENT_USER, kRendering, L"Unrelated", L"x");
        if (c.renderer)
            store.Set(HKEY_CURRENT_USER, kRendering, L"Renderer", c.renderer);
        if (c.disableBuffers)
            store.Set(HKEY_CURRENT_USER, kRendering, L"D3D Disable IVBs", c.disableBuffers);
        CPreferencesRP root;
        COXRegistry registry;
        ASSERT_TRUE(registry.Connect(HKEY_CURRENT_USER));
        ChapterAt(root, L"Visualisation")->ReadFromRegistry(registry);
        EXPECT_EQ(root.Get<int32_t>(L"Visualisation/Renderer", L"type", -1), c.type);
        // The last argument is the opposite of the expected value, so the check would fail if Get
        // merely handed it back.
        EXPECT_EQ(root.Get<bool>(L"Visualisation/Renderer", L"direct3d_use_vertex_buffers", !c.buffers), c.buffers);
        // A second import does not flip the switch back.
        ChapterAt(root, L"Visualisation")->ReadFromRegistry(registry);
        EXPECT_EQ(root.Get<bool>(L"Visualisation/Renderer", L"direct3d_use_vertex_buffers", !c.buffers), c.buffers);
    }
}

TEST(RendererChapter, ASetReadAfterTheRegistryImportWins)
{
    KeyStore store;
    store.Set(HKEY_CURRENT_USER, kRendering, L"Renderer", L"Direct3D Hal");
    CPreferencesRP root;
    COXRegistry registry;
    ASSERT_TRUE(registry.Connect(HKEY_CURRENT_USER));
    ChapterAt(root, L"Visualisation")->ReadFromRegistry(registry);
    // Confirms that the import really took effect; without it, the 3 read at the end would not
    // show that a set overrides a registry value.
    ASSERT_EQ(root.Get<int32_t>(L"Visualisation/Renderer", L"type", -1), 7);
    const std::string file = store.Folder().File("set.xml");
    WriteUtf8(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<preferences><Visualisation><Renderer>"
                    "<type>3</type></Renderer></Visualisation></preferences>\n");
    ASSERT_TRUE(root.Load(hvn::win::Utf8ToWide(file)));
    EXPECT_EQ(root.Get<int32_t>(L"Visualisation/Renderer", L"type", -1), 3);
}

TEST(SnappingChapter, AResetGivesTheSurfaceButNotTheSlicePreview)
{
    CPreferencesRP root;
    // Both switches are first set to the opposite of what the reset should give, so each check
    // needs the reset to change something.
    ASSERT_TRUE(root.SetValue(L"Snapping", L"points_stl_surface", CorvanCore::PreferenceValue(false)));
    ASSERT_TRUE(root.SetValue(L"Snapping", L"points_slice_preview", CorvanCore::PreferenceValue(true)));
    root.ResetToDefaults();
    EXPECT_TRUE(root.Get<bool>(L"Snapping", L"points_stl_surface", false));
    EXPECT_FALSE(root.Get<bool>(L"Snapping", L"points_slice_preview", true));
}

TEST(WindowPositionChapter, RegistryFieldsFillTheRectangleAndTheMaximisedPositionKeepsItsOwnTags)
{
    struct Case {
        const wchar_t* rect;
        int32_t expected[4];
    };
    // Fields are taken in the order left, top, right, bottom. "5 6" replaces the first two and
    // leaves 600 and 400; an empty text leaves all four defaults.
    const Case cases[] = {
        {L"10 20 300 400", {10, 20, 300, 400}},
        {L"5 6", {5, 6, 600, 400}}, // missing fields keep the defaults
        {L"", {0, 0, 600, 400}},
    };
    const wchar_t* const tags[4] = {L"NormalStateRect_left", L"NormalStateRect_top", L"NormalStateRect_right",
                                    L"NormalStateRect_bottom"};
    for (const Case& c : cases) {
        KeyStore store;
        store.Set(HKEY_CURRENT_USER, kPlacement, L"NormalStateRect", c.rect);
        // This value name is spelled differently from the MaxPosition tags it fills. It is the
        // name the import looks up, so correcting the spelling on one side alone would lose the 7
        // and 8 expected below.
        store.Set(HKEY_CURRENT_USER, kPlacement, L"MaxPositoin", L"7 8");
        CPreferencesRP root;
        COXRegistry registry;
        ASSERT_TRUE(registry.Connect(HKEY_CURRENT_USER));
        ChapterAt(root, L"View")->ReadFromRegistry(registry);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(root.Get<int32_t>(L"View/WindowPosition", tags[i], -9), c.expected[i]) << c.rect << tags[i];
        EXPECT_EQ(root.Get<int32_t>(L"View/WindowPosition", L"MaxPosition_x", 0), 7);
        EXPECT_EQ(root.Get<int32_t>(L"View/WindowPosition", L"MaxPosition_y", 0), 8);
        // Nothing is stored for the minimised position, so it must still hold its default after
        // the import.
        EXPECT_EQ(root.Get<int32_t>(L"View/WindowPosition", L"MinPosition_x", 0), -32000);
        EXPECT_EQ(root.Get<int32_t>(L"View/WindowPosition", L"MinPosition_y", 0), -32000);
    }
}

TEST(MaterialsChapter, RandomColoursAreOpaqueMidToneAndLeaveTheCounter)
{
    CPreferencesRP root;
    CPreferencesRPMaterials* materials = root.GetMaterials();
    ASSERT_NE(materials, nullptr);
    // One ordinary draw brings the counter to 1, a value that the random draws below could visibly
    // disturb.
    materials->GetNextPartMaterial();
    ASSERT_EQ(materials->GetCounter(), 1);
    ASSERT_TRUE(root.SetValue(L"Visualisation/Materials", L"use_random_color", CorvanCore::PreferenceValue(true)));
    // A fixed seed makes the 200 colours the same on each run, so a failure can be repeated.
    SeedPartColorRandom(7);
    // Bytes are cut toward zero, so a channel may lie up to 1/255 below its exact value.
    const float slack = 2.0f / 255;
    for (int i = 0; i < 200; ++i) {
        const MMaterial* m = materials->GetNextPartMaterial();
        float r, g, b, a, lightness, saturation;
        m->GetDiffuse(r, g, b, a);
        EXPECT_EQ(a, 1.0f);
        LightnessSaturation(r, g, b, lightness, saturation);
        EXPECT_GE(lightness, 0.5f - slack);
        EXPECT_LE(lightness, 0.75f + slack);
        // Saturation gets four times the slack because it divides by 2 - hi - lo, which falls to
        // 0.5 at lightness 0.75. There, an error of 1/255 in the span already counts as 2/255.
        EXPECT_GE(saturation, 0.5f - 4 * slack);
        EXPECT_LE(saturation, 0.75f + 4 * slack);
        // The other members keep the base material.
        EXPECT_FLOAT_EQ(m->GetShininess(), 20);
    }
    EXPECT_EQ(materials->GetCounter(), 1);
    // With random colours off, the next draw goes back to the numbered materials at the unchanged
    // counter, 1, which selects material2.
    ASSERT_TRUE(root.SetValue(L"Visualisation/Materials", L"use_random_color", CorvanCore::PreferenceValue(false)));

    // An edited material reaches the very next part that takes it.
    auto& second = ElementAt<MMaterial>(root, L"Visualisation/Materials", L"material2");
    // This is a copy, so the edit takes effect only through the SetValue below.
    MMaterial edited = second.GetValue();
    edited.SetDiffuse(0.1f, 0.2f, 0.3f, 1);
    second.SetValue(edited);
    float r, g, b, a;
    materials->GetNextPartMaterial()->GetDiffuse(r, g, b, a);
    EXPECT_FLOAT_EQ(r, 0.1f);
    EXPECT_FLOAT_EQ(b, 0.3f);
    EXPECT_EQ(materials->GetCounter(), 2);
}

TEST(SupportChapters, TheOrientationReadsItsOwnRegistryNameAndTheSurfaceListItsDefaults)
{
    const wchar_t* const kSupport = L"SOFTWARE\\Harrowgrove\\CorvanV\\Support";
    struct Case {
        const wchar_t* orientation; // "2DSupportViewOrientation"; null: no value
        const wchar_t* byTag;       // a value under the tag's own name, which is not read
        // The second row stores "0" under the tag's name and still expects the default, true. The
        // last row stores both names with opposite values, and the registry's own name decides.
        bool expected;
    } cases[] = {{nullptr, nullptr, true}, {nullptr, L"0", true}, {L"0", nullptr, false}, {L"1", L"0", true}};
    for (const Case& c : cases) {
        KeyStore store;
        store.Set(HKEY_CURRENT_USER, kSupport, L"Unrelated", L"x");
        if (c.orientation)
            store.Set(HKEY_CURRENT_USER, kSupport, L"2DSupportViewOrientation", c.orientation);
        if (c.byTag)
            store.Set(HKEY_CURRENT_USER, kSupport, L"SupportViewOrientation2D", c.byTag);
        CPreferencesRP root;
        COXRegistry registry;
        ASSERT_TRUE(registry.Connect(HKEY_CURRENT_USER));
        ChapterAt(root, L"Module_Settings")->ReadFromRegistry(registry);
        EXPECT_EQ(root.Get<bool>(L"Module_Settings/Support", L"SupportViewOrientation2D", !c.expected), c.expected);
    }
    // A new root with no import, so these checks see the built-in defaults and nothing from the
    // loop above.
    CPreferencesRP root;
    EXPECT_EQ(root.Get<float>(L"Module_Settings/Support", L"CircleTolerance", 0.0f), 0.5f);
    EXPECT_EQ(root.Get<int32_t>(L"Module_Settings/Support", L"m_edit2d_num_circle_segments", 0), 32);
    // Shown columns are read with false as the last argument and hidden ones with true, so neither
    // list can pass on that argument alone. The joined tag is a temporary that lives until the
    // call has finished.
    for (const wchar_t* shown : {L"id", L"type", L"triangles", L"xmin", L"ymin", L"touches_part"})
        EXPECT_TRUE(root.Get<bool>(L"Support_Generation_Module",
                                   (std::wstring(L"m_surface_list_show_column_") + shown).c_str(), false))
            << shown;
    for (const wchar_t* hidden : {L"zmin", L"xmax", L"ymax", L"zmax", L"surface", L"border_length", L"touches_platform"})
        EXPECT_FALSE(root.Get<bool>(L"Support_Generation_Module",
                                    (std::wstring(L"m_surface_list_show_column_") + hidden).c_str(), true))
            << hidden;
    EXPECT_EQ(root.Get<int32_t>(L"Support_Generation_Module", L"m_surface_list_width_column_touches_platform", 0), 69);
}

TEST(SlicePreviewColours, FreshColoursAndTheRegistryValuesReadBack)
{
    const wchar_t* const chapter = L"Visualisation/Colors/Slice_Preview";
    struct Row {
        const wchar_t* tag;
        MColor colour;
    } rows[] = {{L"outer_contour", {0.82f, 0.82f, 0, 1}},
                {L"inner_contour", {0.04f, 0.7f, 1, 1}},
                {L"open_contour", {1, 0, 0, 1}},
                {L"hatchings", {0, 0.82f, 0, 1}},
                {L"cl_border", {0.78f, 0, 0, 1}},
                {L"cl_slice_border", {0.55f, 0.55f, 0.55f, 1}},
                {L"cl_skin", {0, 0.78f, 0, 1}},
                {L"cl_core", {0, 0, 0.78f, 1}},
                {L"cl_quadrant_border", {0.04f, 0.04f, 0.04f, 1}},
                {L"cl_additional_contours_inside", {0, 1, 0, 1}},
                {L"cl_additional_contours_outside", {0, 0, 1, 1}}};
    {
        CPreferencesRP fresh;
        auto* colours = ChapterAt(fresh, chapter);
        ASSERT_NE(colours, nullptr);
        // Comparing the count as well means that a colour added to the chapter needs a row here,
        // even though the loop would not miss it.
        EXPECT_EQ(colours->GetElements().size(), std::size(rows));
        for (const Row& row : rows)
            EXPECT_EQ(fresh.Get<MColor>(chapter, row.tag, MColor()), row.colour) << row.tag;
    }
    KeyStore store;
    const wchar_t* const key = L"SOFTWARE\\Harrowgrove\\CorvanV\\Colors\\Slice Preview colors";
    store.Set(HKEY_CURRENT_USER, key, L"CLSkin", L"0.25 0.5 1 1");
    // The registry name has its own spelling, unlike the tag cl_additional_contours_inside, and
    // has to be kept as it stands for the import to find the value.
    store.Set(HKEY_CURRENT_USER, key, L"CLAdditionalCountoursInside", L"0.5 0.5 0.5 1");
    CPreferencesRP root;
    COXRegistry registry;
    ASSERT_TRUE(registry.Connect(HKEY_CURRENT_USER));
    // The import starts at Visualisation and has to reach Slice_Preview two levels below it. The
    // channels used are exact binary fractions, so reading them from text loses nothing.
    ChapterAt(root, L"Visualisation")->ReadFromRegistry(registry);
    EXPECT_EQ(root.Get<MColor>(chapter, L"cl_skin", MColor()), MColor(0.25f, 0.5f, 1, 1));
    EXPECT_EQ(root.Get<MColor>(chapter, L"cl_additional_contours_inside", MColor()), MColor(0.5f, 0.5f, 0.5f, 1));
}
