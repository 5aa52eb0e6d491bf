// The desktop edition's default profile: both modes dumped against a golden text, the
// shortcut table of the language, no keys without the library, a mode's own keys kept, one
// key number for different commands in the two modes, and a rebuild on modes that exist.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/win/controls/Menu.h"
#include "platform/win/modules/Module.h"
#include "ui/guiframework/MGuiProfile.h"
#include "ui/mainframe/registrars/DefaultProfiles.h"
#include "ui/mainframe/registrars/GuiRegistrarDesktop.h"
#include "ui/mainframe/MainFrameHooks.h"
#include "ui/mainframe/tests/TestFrameHost.h"

namespace {

// A profile and the registrar that fills it. Build can be called again on the same profile, which
// is how the rebuild tests work, and a second Built under the same host shares only what the host
// keeps.
struct Built {
    Built() : profile(MSAXProductInfo(L"Corvan", 1, 0, 0, 0), MSAXApplicationInfo()), registrar(nullptr) {}
    void Build() { registrar.BuildDefaultProfile(profile); }
    // The mode has to exist, since the result is a reference. The check is an EXPECT because
    // ASSERT macros return without a value and cannot be used in a function that returns one.
    MGuiProfileMode& Mode(const wchar_t* name)
    {
        MGuiProfileMode* mode = profile.FindMode(name);
        EXPECT_NE(mode, nullptr) << name;
        return *mode;
    }
    MGuiProfile profile;
    MGuiRegistrarCorvanBLDesktop registrar;
};

// Converts one character at a time, so the text survives unchanged only where it is plain ASCII,
// as the command and mode names spelled out in these tests are.
std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// Goes down the tree depth first, two spaces per level. A sub-menu prints its own heading at depth
// + 1, so it lines up with the plain items beside it. An item of neither type leaves no line.
void DumpMenu(std::ostringstream& out, const MGuiProfileMenu& menu, int depth)
{
    out << std::string(size_t(depth) * 2, ' ') << "menu " << Narrow(menu.m_id) << "\n";
    for (const auto& item : menu.GetSubItems()) {
        if (auto* sub = dynamic_cast<const MGuiProfileMenu*>(item.get()))
            DumpMenu(out, *sub, depth + 1);
        else if (auto* entry = dynamic_cast<const MGuiProfileMenuItem*>(item.get()))
            out << std::string(size_t(depth + 1) * 2, ' ')
                << (entry->m_command == L"Gui.Separator" ? std::string("----") : Narrow(entry->m_command)) << "\n";
    }
}

// Everything of a mode but its keys, which come from the library.
std::string Dump(const MGuiProfileMode& mode)
{
    // The order and wording written below are the format of the golden file. A change to either
    // makes the comparison fail until that file is written anew.
    std::ostringstream out;
    out << "mode " << Narrow(mode.m_name) << " help " << Narrow(mode.m_mainHelpPage) << " dialogs "
        << mode.m_modalDialogs.size() << " tabbed '" << Narrow(mode.m_activeTabbedToolbar) << "'\n";
    for (const auto& menu : mode.m_menus)
        DumpMenu(out, *menu, 0);
    for (const auto& toolbar : mode.m_toolbars) {
        size_t separators = 0;
        // The comparison counts as 0 or 1, so the sum is the number of separators. They are also
        // part of the entry count printed next to it.
        for (const auto& command : toolbar->m_commands)
            separators += command == L"Gui.Separator";
        out << "toolbar " << Narrow(toolbar->m_id) << " name '" << Narrow(toolbar->m_name) << "' visible "
            << toolbar->m_visible << " entries " << toolbar->m_commands.size() << " separators " << separators
            << "\n";
        for (const auto& command : toolbar->m_commands)
            out << "  " << Narrow(command) << "\n";
    }
    for (const auto& box : mode.m_toolboxes) {
        out << "toolbox " << box->m_toolboxId << " id '" << Narrow(box->m_id) << "' caption '"
            << Narrow(box->m_caption) << "' minimized " << box->m_minimized << " pushpin " << box->m_pushpin
            << " tab " << box->m_activeTab << " size " << box->m_width << "x" << box->m_height << "\n";
        // Only departures from the usual state are spelled out: a visible, grouped sheet prints
        // just its name and tab position, while the words "hidden" and "ungrouped" appear when a
        // flag is off.
        for (const auto& sheet : box->GetToolsheets())
            out << "  " << Narrow(sheet->m_name) << (sheet->m_visible ? "" : " hidden")
                << (sheet->m_grouped ? "" : " ungrouped") << " at " << sheet->m_tabPosition << "\n";
    }
    // A mode without a dock state prints no dock lines, so gaining or losing one shows up as a
    // difference too.
    if (const MGuiProfileDockState* state = mode.m_dockState.get()) {
        const CSize screen = state->GetStoredScreenSize();
        out << "dock " << screen.cx << "x" << screen.cy << "\n";
        for (const CControlBarInfo* bar : state->m_arrBarInfo) {
            out << "  bar " << bar->m_nBarID << " visible " << bar->m_bVisible << " horz " << bar->m_bHorz
                << " floating " << bar->m_bFloating << " docking " << bar->m_bDocking << " pos "
                << bar->m_pointPos.x << "," << bar->m_pointPos.y << " mruwidth " << bar->m_nMRUWidth << " dock "
                << bar->m_rectMRUDockPos.left << "," << bar->m_rectMRUDockPos.top << ","
                << bar->m_rectMRUDockPos.right << "," << bar->m_rectMRUDockPos.bottom << " dockid "
                << bar->m_uMRUDockID << " floatstyle " << bar->m_dwMRUFloatStyle << " floatpos "
                << bar->m_ptMRUFloatPos.x << "," << bar->m_ptMRUFloatPos.y << " bars";
            // Zeros are printed like any other id. In a dock bar's list they part the rows, so
            // dropping them would hide a change of layout.
            for (DWORD id : bar->m_arrBarID)
                out << " " << id;
            out << "\n";
        }
    }
    return out.str();
}

std::string Golden()
{
    // A missing file gives an empty string, so the tests fail on the comparison instead of
    // crashing. Text mode turns Windows line ends into the plain newlines that Dump writes.
    std::ifstream in(std::string(CORVAN_TEST_DATA) + "/DefaultProfiles.txt");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Returns the first key of a command, or null when it has none. A command with two keys needs a
// count over m_accelerators instead, as done for Edit.Undo below.
const MGuiProfileAccelerator* KeyOf(const MGuiProfileMode& mode, const std::wstring& command)
{
    for (const auto& accelerator : mode.m_accelerators)
        if (accelerator->m_command == command)
            return accelerator.get();
    return nullptr;
}

} // namespace

TEST(DefaultProfile, EveryModeOfAnEmptyProfileMatchesTheGoldenDump)
{
    // Declared before Built, so the host is in place for the whole build and goes away after the
    // profile and registrar.
    HostScope scope;
    Built built;
    built.Build();
    ASSERT_EQ(built.profile.GetModes().size(), 6u);
    // The golden file is one text, so the modes must be joined in this very order; the test
    // without the library repeats it.
    const std::string dump = Dump(built.Mode(L"Main")) + Dump(built.Mode(L"Support")) + Dump(built.Mode(L"Pricora")) +
                             Dump(built.Mode(L"Tooling")) + Dump(built.Mode(L"Holdrex")) +
                             Dump(built.Mode(L"Divazoz Odire"));
    // With the variable set, the dump goes to the path it names before anything is compared. The
    // stream is a temporary and closes at the end of the statement, so even when the path is the
    // golden file itself, Golden() reads finished text.
    if (const char* out = std::getenv("CORVAN_WRITE_GOLDEN"))
        std::ofstream(out) << dump;
    EXPECT_EQ(dump, Golden());
    // The developers' commands are in no menu of the desktop edition.
    EXPECT_EQ(dump.find("Development."), std::string::npos);
}

TEST(DefaultProfile, KeysComeFromTheLanguagesTableOfTheLibraryLoadedOnce)
{
    // German rotates with Ctrl+Shift+D, Japanese zooms with the key beside the digits, the
    // rest with the keypad's plus.
    const struct {
        // Language 6 is listed twice on purpose: its zoom key differs from that of language 1,
        // 0xBB against 0x6B, while its rotate key is the same 0x73. Language 3 is the one whose
        // rotate key differs.
        int32_t language;
        const wchar_t* command;
        uint16_t key;
    } cases[] = {{3, L"View.Rotate", 'D'},    {6, L"View.Zoom.In25", 0xBB}, {1, L"View.Zoom.In25", 0x6B},
                 {1, L"View.Rotate", 0x73},   {2, L"View.Rotate", 0x73},    {9, L"View.Zoom.In25", 0x6B},
                 {6, L"View.Rotate", 0x73}};
    for (const auto& c : cases) {
        // The host holds on to the library it has loaded, so a new language needs a new host. With
        // one host for the loop, the later cases would be checked against the first table.
        HostScope scope;
        // Has to be set before Build, which is when the library is loaded and its table read.
        scope.host.facts.languageCode = c.language;
        Built built;
        built.Build();
        for (const wchar_t* name : {L"Main", L"Support"}) {
            const MGuiProfileAccelerator* key = KeyOf(built.Mode(name), c.command);
            ASSERT_NE(key, nullptr) << c.language;
            EXPECT_EQ(key->m_key, c.key) << c.language << " " << Narrow(name);
            // The key is a virtual-key code, not a character, so 'D' stands for the key itself
            // whatever the state of Shift.
            EXPECT_TRUE(key->m_virtual);
        }
        const HMODULE library = scope.host.GetShortcutLibrary();
        EXPECT_NE(library, nullptr);
        // A second build keeps the library it has.
        Built again;
        // This build has its own profile and registrar but the same host. The handle is unchanged
        // and the load count stays at 1, so the library is kept by the host and not by the
        // registrar.
        again.Build();
        EXPECT_EQ(scope.host.GetShortcutLibrary(), library);
        EXPECT_EQ(scope.host.loads, 1);
    }
}

TEST(DefaultProfile, KeysKeepTheTablesModifiersAndMarkNavigationKeysExtended)
{
    HostScope scope;
    Built built;
    built.Build();
    // The codes marked extended are 0x2E, 0x24 and 0x22, which Windows uses for Delete, Home and
    // Page Down. The letters and digits in the table are not extended, whatever modifiers go with
    // them.
    const struct {
        const wchar_t* mode;
        const wchar_t* command;
        uint16_t key;
        bool shift, ctrl, alt, extended;
    } cases[] = {
        {L"Main", L"Edit.Delete.Selected.TrianglesOrMeasurements", 0x2E, false, false, false, true},
        {L"Main", L"File.Part.Save", 'S', false, true, false, false},
        {L"Main", L"Tools.AutoFix.Normal", '1', false, true, true, false},
        {L"Main", L"Tools.TriangleReduction", 'R', true, true, false, false},
        {L"Main", L"View.Zoom.Unzoom", 0x24, false, false, false, true},
        {L"Support", L"Support.NextSupport", 0x22, false, false, false, true},
        {L"Support", L"Support.Set.Block", '1', false, false, true, false},
        {L"Support", L"Support.Delete.Selected", 0x2E, false, false, false, true},
    };
    for (const auto& c : cases) {
        const MGuiProfileAccelerator* key = KeyOf(built.Mode(c.mode), c.command);
        ASSERT_NE(key, nullptr) << Narrow(c.command);
        EXPECT_EQ(key->m_key, c.key) << Narrow(c.command);
        EXPECT_EQ(key->m_shift, c.shift) << Narrow(c.command);
        EXPECT_EQ(key->m_ctrl, c.ctrl) << Narrow(c.command);
        EXPECT_EQ(key->m_alt, c.alt) << Narrow(c.command);
        EXPECT_EQ(key->m_extended, c.extended) << Narrow(c.command);
    }
    // The same key number acts on different commands in the two modes.
    EXPECT_EQ(KeyOf(built.Mode(L"Support"), L"Edit.Delete.Selected.TrianglesOrMeasurements"), nullptr);
    // Both modes use 0x2E for deleting, as the table above shows. Each command must therefore be
    // found in its own mode alone, or one press would have two meanings there.
    EXPECT_EQ(KeyOf(built.Mode(L"Main"), L"Support.Delete.Selected"), nullptr);
    // Commands with two numbers get two keys; the Edit set of "Main" lends "Support" only
    // its undo keys.
    size_t undo[2] = {0, 0}, select[2] = {0, 0};
    const wchar_t* modes[2] = {L"Main", L"Support"};
    for (int m = 0; m < 2; ++m)
        for (const auto& accelerator : built.Mode(modes[m]).m_accelerators) {
            // Counts instead of calling KeyOf, which stops at the first match and could not tell
            // one key from two.
            undo[m] += accelerator->m_command == L"Edit.Undo";
            select[m] += accelerator->m_command == L"Edit.Select";
        }
    EXPECT_EQ(undo[0], 2u);
    EXPECT_EQ(undo[1], 2u);
    EXPECT_EQ(select[0], 2u);
    EXPECT_EQ(select[1], 0u);
    // Names this edition does not register are kept.
    EXPECT_NE(KeyOf(built.Mode(L"Main"), L"Remesh.Enter"), nullptr);
    EXPECT_NE(KeyOf(built.Mode(L"Support"), L"Help.Manual"), nullptr);
}

TEST(DefaultProfile, WithoutTheLibraryEverythingButTheKeysIsBuilt)
{
    HostScope scope;
    // Must be set before the first Build; the host then has no library to give, and the build goes
    // on without it.
    scope.host.withoutLibrary = true;
    Built built;
    built.Build();
    for (const wchar_t* name : {L"Main", L"Support", L"Pricora", L"Tooling", L"Holdrex", L"Divazoz Odire"}) {
        EXPECT_TRUE(built.Mode(name).m_accelerators.empty()) << Narrow(name);
    }
    // Dump leaves the keys out, so the same golden text serves with and without the library. A
    // difference here would mean that something other than the keys depends on it.
    EXPECT_EQ(Dump(built.Mode(L"Main")) + Dump(built.Mode(L"Support")) + Dump(built.Mode(L"Pricora")) +
                  Dump(built.Mode(L"Tooling")) + Dump(built.Mode(L"Holdrex")) + Dump(built.Mode(L"Divazoz Odire")),
              Golden());
    EXPECT_EQ(scope.host.GetShortcutLibrary(), nullptr);
    // While there is none, every build tries again.
    built.Build();
    // The counter counts attempts, not successes: two builds without a library give 2, whereas two
    // builds with one give 1.
    EXPECT_EQ(scope.host.loads, 2);
}

TEST(DefaultProfile, AModeWithKeysKeepsExactlyThem)
{
    HostScope scope;
    Built built;
    // The modes exist before the first build, so the registrar meets keys it did not make. The
    // single key is one it must neither drop nor add to.
    for (const wchar_t* name : {L"Main", L"Support"}) {
        auto* mode = new MGuiProfileMode(name);
        mode->m_accelerators.push_back(MakeProfileAccelerator(L"File.Exit", 'Q', false, true, false, false));
        built.profile.AddMode(mode);
    }
    built.Build();
    for (const wchar_t* name : {L"Main", L"Support"}) {
        const MGuiProfileMode& mode = built.Mode(name);
        ASSERT_EQ(mode.m_accelerators.size(), 1u) << Narrow(name);
        EXPECT_EQ(mode.m_accelerators[0]->m_command, L"File.Exit");
        EXPECT_EQ(mode.m_accelerators[0]->m_key, 'Q');
    }
}

TEST(DefaultProfile, ARebuildKeepsTheUsersPartsAndReplacesWhatItMakes)
{
    HostScope scope;
    Built built;
    built.Build();
    // The reference is used again after the second build, so the test also relies on the registrar
    // filling the existing mode instead of putting a new one in its place.
    MGuiProfileMode& main = built.Mode(L"Main");
    main.m_mainHelpPage = L"Own.htm";
    main.m_menus.push_back(std::make_unique<MGuiProfileMenu>(L"Own"));
    MGuiProfileToolbar* mainBar = main.m_toolbars[0].get();
    mainBar->m_visible = false;
    mainBar->m_name = L"Shown name";
    // The name and visibility set above belong to the person and survive the rebuild. This command
    // is put on a bar the registrar fills, so it does not: the count is back to 47 afterwards.
    mainBar->m_commands.push_back(L"Own.Command");
    main.m_toolbars.push_back(std::make_unique<MGuiProfileToolbar>());
    main.m_toolbars.back()->m_id = L"Own";
    main.m_toolbars.back()->m_commands = {L"Own.Command"};
    // Searches anew at each call, because the rebuild replaces the boxes it makes. A pointer taken
    // before the second build would no longer point at the box in the mode.
    const auto boxOf = [&](uint32_t id) -> MGuiProfileToolbox* {
        for (const auto& box : main.m_toolboxes)
            if (box->m_toolboxId == id)
                return box.get();
        return nullptr;
    };
    // The Fix box as the person left it: opened, its third tab chosen, resized.
    ASSERT_NE(boxOf(61441), nullptr);
    boxOf(61441)->m_minimized = 0;
    boxOf(61441)->m_activeTab = 2;
    boxOf(61441)->m_height = 333;
    auto* ownBox = new MGuiProfileToolbox(L"Own");
    ownBox->m_toolboxId = 61450;
    main.AddToolbox(nullptr, ownBox);
    MGuiProfileDockState& state = *main.m_dockState;
    state.SetScreenSize(CSize(1920, 1080));
    // Moves a bar the registrar makes, to tell apart what the rebuild keeps from what it resets:
    // the stored screen size stays, this position goes back to (-2, -2).
    state.m_arrBarInfo[1]->m_pointPos = CPoint(500, 500);
    auto* ownBar = new CControlBarInfo();
    ownBar->m_nBarID = 777;
    state.m_arrBarInfo.push_back(ownBar);

    built.Build();
    EXPECT_EQ(main.m_mainHelpPage, L"Own.htm");
    // Menus are made afresh as a whole, so an added one is lost, while an added toolbar or tool
    // box is kept.
    EXPECT_EQ(MGuiProfileMode::FindMenu(main.m_menus, L"Own"), nullptr);
    EXPECT_EQ(main.m_menus.size(), 7u);
    ASSERT_EQ(main.m_toolbars.size(), 3u);
    EXPECT_EQ(main.m_toolbars[0].get(), mainBar);
    EXPECT_FALSE(mainBar->m_visible);
    EXPECT_EQ(mainBar->m_name, L"Shown name");
    EXPECT_EQ(mainBar->m_commands.size(), 47u);
    EXPECT_EQ(main.m_toolbars[1]->m_commands.size(), 16u);
    EXPECT_EQ(main.m_toolbars[2]->m_commands, std::vector<std::wstring>{L"Own.Command"});
    // One tool box per id: the user's own stays, the four made again replace theirs.
    ASSERT_EQ(main.m_toolboxes.size(), 5u);
    // The user's box was added last and now comes first: the four made again were taken out and
    // put in behind it, which gives 4 + 1 = 5 boxes.
    EXPECT_EQ(main.m_toolboxes[0]->m_toolboxId, 61450u);
    // A box made again keeps how it was left: fold, chosen tab and size.
    ASSERT_NE(boxOf(61441), nullptr);
    EXPECT_EQ(boxOf(61441)->m_minimized, 0);
    EXPECT_EQ(boxOf(61441)->m_activeTab, 2u);
    EXPECT_EQ(boxOf(61441)->m_height, 333);
    EXPECT_EQ(boxOf(61442)->m_height, -1) << "a box never sized stays so";
    // Bar records by id: replaced in place, the user's own kept, the screen unchanged.
    EXPECT_EQ(state.GetStoredScreenSize(), CSize(1920, 1080));
    // Seven records of the registrar's and the user's one. As they are replaced in place, record
    // 61440 is still at index 1 and 777 still at the end, at index 7.
    ASSERT_EQ(state.m_arrBarInfo.size(), 8u);
    EXPECT_EQ(state.m_arrBarInfo[1]->m_nBarID, 61440u);
    EXPECT_EQ(state.m_arrBarInfo[1]->m_pointPos, CPoint(-2, -2));
    EXPECT_EQ(state.m_arrBarInfo[7]->m_nBarID, 777u);
    EXPECT_EQ(state.m_arrBarInfo[6]->m_arrBarID, (std::vector<DWORD>{0, 61440, 61442, 61443, 61441, 0}));

    // Built twice, mode "Support" is what it was built once, keys included.
    Built once;
    once.Build();
    EXPECT_EQ(Dump(built.Mode(L"Support")), Dump(once.Mode(L"Support")));
    // Compared separately because Dump says nothing about keys; doubled ones would otherwise go
    // unnoticed.
    EXPECT_EQ(built.Mode(L"Support").m_accelerators.size(), once.Mode(L"Support").m_accelerators.size());
}
