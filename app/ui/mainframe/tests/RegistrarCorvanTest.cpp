#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "document/GuiProfileCorvan.h"
#include "platform/mfc/CCmdTarget.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/files/Paths.h"
#include "platform/win/modules/Module.h"
#include "platform/win/modules/Resource.h"
#include "platform/win/modules/Version.h"
#include "ui/guiframework/MGuiController.h"
#include "ui/guiframework/MGuiProfile.h"
#include "ui/guiframework/tests/GuiFrameworkTestSupport.h"
#include "ui/mainframe/registrars/GuiRegistrarCorvan.h"
#include "ui/mainframe/MainFrameHooks.h"
#include "ui/mainframe/tests/RegistrarTestSupport.h"
#include "ui/preferences/CPreferencesRP.h"

namespace {

// Notes each routed id and code in order and returns the preset answer. It never touches the
// update object, so any change to that object comes from the registrar.
class Target : public CCmdTarget {
public:
    BOOL OnCmdMsg(UINT id, int code, void*, AFX_CMDHANDLERINFO*) override
    {
        routed.emplace_back(id, code);
        return answer;
    }
    std::vector<std::pair<UINT, int>> routed;
    // FALSE means that no handler took the command.
    BOOL answer = FALSE;
};

// A registrar of the application with a default profile that says it ran.
class Registrar : public MGuiRegistrarCorvan {
public:
    explicit Registrar(CCmdTarget* target = nullptr) : MGuiRegistrarCorvan(target) {}
    void RegisterCommands() override {}
    void RegisterToolbars() override {}
    void RegisterMenus() override {}
    void RegisterExtra1() override {}
    void RegisterExtra2() override {}
    // Counts the calls and adds nothing, so a test can tell the fallback from a merge and the
    // profile keeps just what the test put in it.
    void BuildDefaultProfile(MGuiProfile&) override { ++defaults; }
    int defaults = 0;
};

// Enabled starts at -1, which is neither TRUE nor FALSE, so an update nobody decided can be told
// from one that was greyed.
class Updated : public CCmdUI {
public:
    void Enable(BOOL on) override { enabled = on; }
    BOOL enabled = -1;
};

// The caller owns the handle and frees it with DestroyAcceleratorTable, here after the last
// accelerator has been made from it.
HACCEL Table(const std::vector<ACCEL>& entries)
{
    return CreateAcceleratorTableW(entries.data(), int(entries.size()));
}

// MakeAccelerator looks up a command number in the loaded table and gives null when there is no
// table or no such number. The command name is passed in by the caller and is not checked against
// the table.
TEST(RegistrarCorvan, ShortcutEntriesBecomeAcceleratorsWithTheirModifiersAndExtendedKeys)
{
    Registrar registrar;
    EXPECT_EQ(registrar.MakeAccelerator(L"X", 1), nullptr) << "no table yet";
    // Each entry is flags, key, number. Number 5 appears twice, with X and then with Ctrl+Shift+Y,
    // to fix which one wins. The keys mix those that carry the extended flag, such as Home 0x24
    // and Delete 0x2E, with those that do not, such as F1 0x70 and the letters.
    HACCEL table = Table({{FVIRTKEY, 0x24, 1},
                          {FVIRTKEY | FSHIFT, 0x90, 2},
                          {FVIRTKEY | FCONTROL, 0x70, 3},
                          {FVIRTKEY | FALT, 'A', 4},
                          {FVIRTKEY, 'X', 5},
                          {FVIRTKEY | FCONTROL | FSHIFT, 'Y', 5},
                          {FVIRTKEY, 0x6F, 6},
                          {FVIRTKEY, 0x2E, 7}});
    ASSERT_TRUE(registrar.LoadShortcutTable(table));
    const struct {
        uint16_t number;
        uint16_t key;
        bool shift, ctrl, alt, extended;
    } cases[] = {
        {1, 0x24, false, false, false, true}, // Home
        {2, 0x90, true, false, false, true},  // Num Lock
        {3, 0x70, false, true, false, false}, // F1
        {4, 'A', false, false, true, false},
        {5, 'Y', true, true, false, false},   // the later entry of the number
        {6, 0x6F, false, false, false, true}, // the keypad's divide
        {7, 0x2E, false, false, false, true}, // Delete
    };
    for (const auto& c : cases) {
        const auto accelerator = registrar.MakeAccelerator(L"View.Pan", c.number);
        ASSERT_NE(accelerator, nullptr) << c.number;
        EXPECT_EQ(accelerator->m_command, L"View.Pan");
        EXPECT_EQ(accelerator->m_key, c.key) << c.number;
        EXPECT_EQ(accelerator->m_shift, c.shift) << c.number;
        EXPECT_EQ(accelerator->m_ctrl, c.ctrl) << c.number;
        EXPECT_EQ(accelerator->m_alt, c.alt) << c.number;
        EXPECT_EQ(accelerator->m_extended, c.extended) << c.number;
        EXPECT_TRUE(accelerator->m_virtual);
    }
    EXPECT_EQ(registrar.MakeAccelerator(L"View.Pan", 9), nullptr) << "a number the table lacks";
    DestroyAcceleratorTable(table);
    // A new table replaces the old one whole.
    table = Table({{FVIRTKEY, 'Q', 9}});
    // Number 1 is gone after this load and number 9 is there, so entries of two tables never mix.
    registrar.LoadShortcutTable(table);
    EXPECT_EQ(registrar.MakeAccelerator(L"View.Pan", 1), nullptr);
    EXPECT_NE(registrar.MakeAccelerator(L"View.Pan", 9), nullptr);
    DestroyAcceleratorTable(table);
}

// The host's language code picks the table: 3 gives 1002, 6 gives 1001, and the others tried here,
// 0, 1 and 7, give 1000. The second half loads each of the three tables from the library.
TEST(RegistrarCorvan, TheShortcutTableFollowsTheLanguageAndTheLibraryHoldsAllThree)
{
    HostScope scope;
    const struct {
        int32_t language;
        UINT table;
    } cases[] = {{3, 1002}, {6, 1001}, {0, 1000}, {1, 1000}, {7, 1000}};
    for (const auto& c : cases) {
        scope.host.facts.languageCode = c.language;
        EXPECT_EQ(ShortcutTableId(), c.table) << c.language;
    }
    HMODULE library = LoadLibraryW(MGuiRegistrarCorvan::kShortcutLibrary);
    ASSERT_NE(library, nullptr);
    for (UINT id : {1000u, 1001u, 1002u}) {
        HACCEL table = LoadAcceleratorsW(library, MAKEINTRESOURCEW(id));
        ASSERT_NE(table, nullptr) << id;
        Registrar registrar;
        registrar.LoadShortcutTable(table);
        // A fresh mode and registrar for each table, so the count below belongs to one table
        // alone. The edit, mark and view groups together must give 22 accelerators whichever
        // language table is loaded.
        MGuiProfileMode mode(L"Main");
        AddEditAccelerators(registrar, mode);
        AddMarkAccelerators(registrar, mode);
        AddViewAccelerators(registrar, mode);
        EXPECT_EQ(mode.m_accelerators.size(), 22u) << "every entry of the groups has a key in " << id;
        for (const auto& accelerator : mode.m_accelerators) {
            if (accelerator->m_command == L"View.Zoom.Unzoom") {
                EXPECT_TRUE(accelerator->m_extended) << "Home";
            }
        }
        DestroyAcceleratorTable(table);
    }
    FreeLibrary(library);
}

// The code -1 asks for an update of the item's state and 0 runs the command. Both go through
// RouteCommand to the target.
TEST(RegistrarCorvan, UpdatesCarryTheCommandIdAndStayEnabledWhenNoHandlerAnswers)
{
    Target target;
    Registrar registrar(&target);
    Updated update;
    // The target answers FALSE, yet the route reports TRUE and the item is enabled: the registrar
    // itself settles an update that no handler took.
    EXPECT_TRUE(registrar.RouteCommand(32810, -1, &update, nullptr));
    EXPECT_EQ(update.m_nID, 32810u);
    EXPECT_EQ(update.enabled, TRUE);
    // With a handler that answers, the registrar keeps its hands off the state, so the -1 of the
    // fresh recorder survives.
    target.answer = TRUE;
    Updated answered;
    EXPECT_TRUE(registrar.RouteCommand(32811, -1, &answered, nullptr));
    EXPECT_EQ(answered.enabled, -1) << "the handler decided";
    EXPECT_TRUE(registrar.RouteCommand(32812, 0, nullptr, nullptr));
    // Three calls make exactly three entries, so the fallback enabling of the first does not ask
    // the target a second time.
    EXPECT_EQ(target.routed, (std::vector<std::pair<UINT, int>>{{32810, -1}, {32811, -1}, {32812, 0}}));
    // Without a target nothing can take the command and the route gives FALSE.
    Registrar alone;
    EXPECT_FALSE(alone.RouteCommand(32810, 0, nullptr, nullptr));
}

TEST(RegistrarCorvan, TheDefaultGroupsRegisterPopupsHiddenAndBuildTheirMenus)
{
    guiframeworktest::ControllerScope scope;
    Registrar registrar;
    RegisterDefaultViewCommands(registrar);
    RegisterShadingCommands(registrar);
    RegisterViewNavigationCommands(registrar);
    RegisterMarkCommands(registrar);
    // One term for each registering call above, 48 names in all. A command added to a group
    // changes its term.
    EXPECT_EQ(registrar.GetNameTable().size(), 17u + 6u + 8u + 17u);
    EXPECT_EQ(registrar.GetCommandName(164), L"Tools.Mark.Window");
    // This command is registered under its id but is left out of the navigation menu, as checked
    // further down.
    EXPECT_EQ(registrar.GetCommandName(32932), L"View.Zoom.PlatformUnzoom");

    MGuiProfileMenu views(L"View.DefaultViews"), navigation(L"Navigation"), mark(L"Mark");
    AddDefaultViewsMenu(views);
    AddViewNavigationMenu(navigation);
    AddMarkMenu(mark);
    ASSERT_EQ(views.GetSubItems().size(), 8u);
    // The last entry must be a submenu and not a plain item. Sub-items are held by their base
    // type, so the cast tells the two apart and gives null for an item.
    auto* iso = dynamic_cast<MGuiProfileMenu*>(views.GetSubItems().back().get());
    ASSERT_NE(iso, nullptr);
    EXPECT_EQ(iso->m_id, L"View.DefaultViews.ISO");
    EXPECT_EQ(iso->GetSubItems().size(), 8u);
    EXPECT_FALSE(navigation.ContainsCommand(L"View.Zoom.PlatformUnzoom"));
    EXPECT_EQ(navigation.GetSubItems().size(), 7u);
    EXPECT_EQ(mark.GetSubItems().size(), 19u);
    EXPECT_FALSE(mark.ContainsCommand(L"Tools.Mark.ColorSurfaces"));
}

// ------------------------------------------------------------------ the edition profile file

std::string Header()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><ProjectFile><ProductInfo><ProductLine>Corvan</ProductLine>"
           "<Version><Major>11</Major><Minor>2</Minor><Fixed>0</Fixed><Build>517</Build></Version></ProductInfo>"
           "<ApplicationInfo><Product>Edition</Product></ApplicationInfo>";
}

// The texts go into the XML as they are, so the caller has to escape them: "E&amp;xtras" is read
// as the name "E&xtras".
std::string Menu(const std::string& id, const std::string& name, const std::vector<std::string>& commands)
{
    std::string text = "<Menu><Id>" + id + "</Id><Name>" + name + "</Name><SubItems>";
    for (const std::string& c : commands)
        text += "<SubItem><CommandID>" + c + "</CommandID></SubItem>";
    return text + "</SubItems></Menu>";
}

// Each test gets its own registrar and a file path that the host facts lead the registrar to. The
// file exists only once a test calls Write.
class EditionFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run side by side from writing and removing each
        // other's file.
        scope.host.facts.editionProfileName = L"EditionTest-" + std::to_wstring(getpid());
        wchar_t program[4096] = {};
        GetModuleFileNameW(nullptr, program, 4096);
        std::wstring folder(program);
        // Cuts after the last separator and keeps the separator itself, so "C:\bin\test.exe"
        // becomes "C:\bin\". The edition file is looked for in this folder, under the edition name
        // with the ending .uip.
        folder.erase(folder.find_last_of(L"\\/") + 1);
        path = folder + scope.host.facts.editionProfileName + L".uip";
        // FillProfile takes only the mode of this name from the file.
        registrar.SetModeName(L"Main");
    }
    // The result is ignored, since there may be no file to remove.
    void TearDown() override { std::remove(hvn::win::ToFsPath(path).c_str()); }
    void Write(const std::string& modes) const
    {
        // The stream is a temporary and closes at the end of the statement, so the whole file is
        // on disk before the registrar reads it. A second Write replaces the first one's content.
        std::ofstream(hvn::win::ToFsPath(path), std::ios::binary) << Header() << "<Modes>" << modes << "</Modes></ProjectFile>";
    }
    // A profile of the running program with a mode "Main" already filled.
    std::unique_ptr<MGuiProfileCorvan> Profile() const
    {
        // The mode has menus, a toolbar and an accelerator but no modal dialogs and no docking
        // state. A merge can therefore show both what is replaced or kept and what is filled in
        // because it was empty.
        auto profile = std::make_unique<MGuiProfileCorvan>(MSAXProductInfo(L"Corvan", 11, 2, 0, 517),
                                                           MSAXApplicationInfo(), static_cast<CPreferenceChapter*>(nullptr));
        auto* main = new MGuiProfileMode(L"Main");
        main->GetOrCreateMenu(L"File", L"&File")->AddSubItem(new MGuiProfileMenuItem(L"File.Open"));
        main->GetOrCreateMenu(L"Edit", L"&Edit")->AddSubItem(new MGuiProfileMenuItem(L"Edit.Undo"));
        main->GetOrCreateToolbar(L"T.Main", L"Main")->AddCommand(L"File.Open");
        auto* key = new MGuiProfileAccelerator;
        key->m_command = L"File.Open";
        key->m_key = 'O';
        main->m_accelerators.emplace_back(key);
        profile->AddMode(main);
        return profile;
    }
    // Ids in menu order, so a comparison also checks each menu's place.
    static std::vector<std::wstring> MenuIds(const MGuiProfileMode& mode)
    {
        std::vector<std::wstring> ids;
        for (const auto& menu : mode.m_menus)
            ids.push_back(menu->m_id);
        return ids;
    }

    // Declared before the registrar, so the host is installed before the registrar is built and is
    // removed after it is gone.
    HostScope scope;
    Registrar registrar;
    std::wstring path;
};

// Menus and toolbars are matched by id: a match takes the file's version at its old place, and a
// new one goes to the end. Accelerators, modal dialogs and docking state come from the file only
// where the mode has none.
TEST_F(EditionFile, ItsMenusReplaceInPlaceAndItsListsFillOnlyWhatIsEmpty)
{
    // File and T.Main match what Profile() holds, while Extras and T.New are new. The Support mode
    // is there to show that other modes are passed over.
    Write("<Mode><Name>Main</Name><Menus>" + Menu("File", "&amp;Datei", {"File.New", "File.Save"}) +
          Menu("Extras", "E&amp;xtras", {"Tools.Calculator"}) + "</Menus><Toolbars><Toolbar><Id>T.Main</Id><Name>Haupt</Name>"
          "<SubItems><CommandID>File.New</CommandID><CommandID>File.Save</CommandID></SubItems></Toolbar><Toolbar><Id>T.New</Id><Name>New</Name></Toolbar></Toolbars>"
          "<Accelerators><Accelerator><CommandID>File.New</CommandID><Key>78</Key></Accelerator></Accelerators>"
          "<ModalDialogs><ModalDialog><ID>4711</ID></ModalDialog></ModalDialogs>"
          "<DockingState><SubItems><Bar><BarID>59419</BarID><Bars>0|59392|0</Bars></Bar>"
          "<Bar><BarIndex>1</BarIndex><BarID>59423</BarID><Floating>1</Floating><Bars>0</Bars></Bar></SubItems>"
          "</DockingState>"
          "</Mode><Mode><Name>Support</Name></Mode>");
    auto profile = Profile();
    registrar.FillProfile(*profile);
    EXPECT_EQ(registrar.defaults, 0) << "the file served";
    const MGuiProfileMode* main = profile->FindMode(L"Main");
    ASSERT_NE(main, nullptr);
    // File keeps the first place with its new content, Edit stays although the file does not name
    // it, and Extras follows.
    EXPECT_EQ(MenuIds(*main), (std::vector<std::wstring>{L"File", L"Edit", L"Extras"}));
    EXPECT_EQ(main->m_menus[0]->m_name, L"&Datei");
    EXPECT_TRUE(main->m_menus[0]->ContainsCommand(L"File.Save"));
    EXPECT_FALSE(main->m_menus[0]->ContainsCommand(L"File.Open"));
    ASSERT_EQ(main->m_toolbars.size(), 2u);
    EXPECT_EQ(main->m_toolbars[0]->m_name, L"Haupt");
    // The file's commands replace the old list and are not added to it, so File.Open is no longer
    // in the toolbar.
    EXPECT_EQ(main->m_toolbars[0]->m_commands, (std::vector<std::wstring>{L"File.New", L"File.Save"}));
    EXPECT_EQ(main->m_toolbars[1]->m_id, L"T.New");
    // The mode already had one key, so the file's accelerator for File.New is not taken.
    ASSERT_EQ(main->m_accelerators.size(), 1u);
    EXPECT_EQ(main->m_accelerators[0]->m_command, L"File.Open") << "the mode's own keys stay";
    ASSERT_EQ(main->m_modalDialogs.size(), 1u);
    EXPECT_EQ(main->m_modalDialogs[0]->m_dialogId, 4711u);
    // The mode had no docking state, so the file's is used. Its second bar is the floating frame
    // 59423, AFX_IDW_DOCKBAR_FLOAT, and it lists no real bar, so it must not show up in the loaded
    // state.
    ASSERT_NE(main->m_dockState, nullptr);
    for (const CControlBarInfo* info : main->m_dockState->m_arrBarInfo)
        EXPECT_NE(info->m_nBarID, UINT(AFX_IDW_DOCKBAR_FLOAT)) << "an empty floating frame is dropped";
    EXPECT_EQ(profile->FindMode(L"Support"), nullptr) << "only the registrar's mode";
}

// The default profile is built when there is no file, and also when the file lacks the registrar's
// mode. A mode that is present but empty counts as served and changes nothing.
TEST_F(EditionFile, WithoutTheFileOrItsModeTheDefaultProfileIsBuilt)
{
    const struct {
        const char* modes; // null: no file
        bool merged;
    } cases[] = {
        {nullptr, false},
        {"<Mode><Name>Support</Name></Mode>", false},
        {"<Mode><Name>Main</Name></Mode>", true},
    };
    for (const auto& c : cases) {
        // Drops the file of the case before, or the case without a file would find it.
        std::remove(hvn::win::ToFsPath(path).c_str());
        if (c.modes)
            Write(c.modes);
        auto profile = Profile();
        // The registrar is shared by all the cases, so its count starts again for each.
        registrar.defaults = 0;
        registrar.FillProfile(*profile);
        EXPECT_EQ(registrar.defaults, c.merged ? 0 : 1) << (c.modes ? c.modes : "no file");
        // The menus are the same in all three cases: the stub default adds none, and the empty
        // mode replaces none.
        EXPECT_EQ(MenuIds(*profile->FindMode(L"Main")), (std::vector<std::wstring>{L"File", L"Edit"}));
    }
    // A mode the profile lacks is made for the file's.
    Write("<Mode><Name>Main</Name><Menus>" + Menu("File", "F", {"File.New"}) + "</Menus></Mode>");
    MGuiProfileCorvan empty(MSAXProductInfo(), MSAXApplicationInfo(), static_cast<CPreferenceChapter*>(nullptr));
    // Called directly and not through FillProfile, so its result tells that the merge itself
    // succeeded, with no default to fall back on.
    EXPECT_TRUE(registrar.MergeEditionProfile(empty));
    ASSERT_NE(empty.FindMode(L"Main"), nullptr);
    EXPECT_EQ(MenuIds(*empty.FindMode(L"Main")), std::vector<std::wstring>{L"File"});
}

// ------------------------------------------------------------------ the application's profile

TEST(ApplicationProfile, TheHeaderNamesTheProgramWithItsVersionWordsAndTheEdition)
{
    HostScope scope;
    scope.host.facts.editionProfileName = L"Studio";
    scope.host.facts.externalVersion[0] = 11;
    scope.host.facts.externalVersion[1] = 2;
    scope.host.facts.internalVersion[3] = 4711;
    scope.host.facts.languageName = L"Deutsch";
    wchar_t program[4096] = {};
    GetModuleFileNameW(nullptr, program, 4096);
    VS_FIXEDFILEINFO fixed{};
    fixed.dwSignature = VS_FFI_SIGNATURE;
    // Each 32-bit half packs two 16-bit words, the higher one first: 11 and 65535 here, 32768 and
    // 517 below. Read as signed words, 0xFFFF would be -1 and 0x8000 would be -32768.
    fixed.dwFileVersionMS = (11u << 16) | 0xFFFFu;
    fixed.dwFileVersionLS = (0x8000u << 16) | 517u;
    hvn::win::RegisterVersionBlock(program, hvn::win::BuildVersionBlock(fixed, hvn::win::VersionStrings{}));
    // Has to exist before the profile is made. CreateApplicationProfile takes no argument, yet it
    // writes the version and dock bar values into these preferences and takes their Visualisation
    // chapter.
    CPreferencesRP preferences;

    std::unique_ptr<MGuiProfileCorvan> profile(CreateApplicationProfile());
    // The empty block takes the place of the made-up version, which would otherwise stay
    // registered for this program.
    hvn::win::RegisterVersionBlock(program, {});
    const MSAXProductInfo& product = profile->GetRunningProductInfo();
    EXPECT_EQ(product.m_productLine, L"Corvan");
    EXPECT_EQ(product.m_major, 11);
    EXPECT_EQ(product.m_minor, 65535) << "words, not signed halves";
    EXPECT_EQ(product.m_fixed, 32768);
    EXPECT_EQ(product.m_build, 517);
    const MSAXApplicationInfo& application = profile->GetRunningApplicationInfo();
    EXPECT_EQ(application.m_product, L"Studio");
    EXPECT_EQ(application.m_externalMajor, 11);
    EXPECT_EQ(application.m_externalMinor, 2);
    EXPECT_EQ(application.m_internalBuild, 4711);
    EXPECT_EQ(application.m_language, L"Deutsch");
    EXPECT_FALSE(application.m_debug);
    EXPECT_EQ(profile->GetVisualisationChapter(), preferences.FindChapterPath(L"Visualisation"));
    // The version also goes into the preferences. The fallback -1 differs from the expected
    // numbers, so a missing element fails the check.
    EXPECT_EQ(preferences.Get<int32_t>(L"Corvan/Version", L"minor", -1), 65535);
    EXPECT_EQ(preferences.Get<int32_t>(L"Corvan/Version", L"build", -1), 517);
    // Each fallback is the opposite of the expected value, so neither check can pass on a missing
    // element.
    EXPECT_TRUE(preferences.Get<bool>(L"View/DockBar/Right", L"Pinned", false));
    EXPECT_FALSE(preferences.Get<bool>(L"View/DockBar/Right", L"Hidden", true));
}

// Saving writes the chapters directly below Visualisation and, below those, only a chapter named
// Renderer. Loading puts the saved values back into the same preferences.
TEST(ApplicationProfile, TheVisualisationChapterIsReadBackAndWrittenWithOnlyRenderersBelowItsChapters)
{
    CPreferencesRP preferences;
    // Probe and its Renderer are to be saved. Other is dropped for its name, and Deeper because it
    // lies one level too far down, although its parent is saved.
    preferences.EnsureElement(L"Visualisation/Probe", L"value", int32_t(1));
    preferences.EnsureElement(L"Visualisation/Probe/Renderer", L"depth", int32_t(2));
    preferences.EnsureElement(L"Visualisation/Probe/Other", L"hidden", int32_t(3));
    preferences.EnsureElement(L"Visualisation/Probe/Renderer/Deeper", L"deep", int32_t(4));
    CPreferenceChapter* visualisation = preferences.FindChapterPath(L"Visualisation");
    ASSERT_NE(visualisation, nullptr);
    testsupport::TempFolder folder;
    const std::wstring file = folder.WFile("profile.uip");
    {
        MGuiProfileCorvan profile(MSAXProductInfo(L"Corvan", 1, 0, 0, 0), MSAXApplicationInfo(), visualisation);
        ASSERT_TRUE(SaveGuiProfileFile(file, profile));
    }
    // UTF-16: its ASCII is every other byte.
    std::string text;
    // Dropping the zero bytes leaves plain text that can be searched, which is enough because the
    // tags looked for are ASCII.
    for (char c : folder.Read("profile.uip"))
        if (c != 0)
            text += c;
    EXPECT_NE(text.find("<Probe>"), std::string::npos);
    EXPECT_NE(text.find("<Renderer>"), std::string::npos);
    EXPECT_NE(text.find("<depth>"), std::string::npos);
    EXPECT_EQ(text.find("<Other>"), std::string::npos) << "below a child chapter only the renderer";
    EXPECT_EQ(text.find("<Deeper>"), std::string::npos);
    EXPECT_LT(text.find("</Modes>"), text.find("<Visualisation>")) << "after the modes, inside the root";

    // Sets the two saved values to 0, so the 1 and 2 found after loading can only come from the
    // file. Of the four pairs of path and tag just two exist; for the others the cast gives null
    // and nothing is set.
    for (const wchar_t* path : {L"Visualisation/Probe", L"Visualisation/Probe/Renderer"})
        for (const wchar_t* tag : {L"value", L"depth"})
            if (auto* element = dynamic_cast<CPreferencesElementSimpleRP<int32_t>*>(
                    preferences.FindChapterPath(path) ? preferences.FindChapterPath(path)->FindElement(tag) : nullptr))
                element->SetValue(0);
    // Works on the same chapter as the saved profile, so LoadFile writes straight into the
    // preferences checked below.
    MGuiProfileCorvan read(MSAXProductInfo(L"Corvan", 1, 0, 0, 0), MSAXApplicationInfo(), visualisation);
    ASSERT_TRUE(read.LoadFile(file));
    EXPECT_EQ(preferences.Get<int32_t>(L"Visualisation/Probe", L"value", -1), 1);
    EXPECT_EQ(preferences.Get<int32_t>(L"Visualisation/Probe/Renderer", L"depth", -1), 2);
}

} // namespace
