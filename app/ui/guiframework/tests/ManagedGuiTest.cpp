/*
 * Drives a real frame window through the managed GUI and checks what comes out: menu handles,
 * calls to the toolbar host, key assignments, mode records, prompts and docked rows. A test fills
 * a mode's profile record, calls Rebuild, LoadProfile or ApplyDockState, and reads the result back
 * from the window or from the recording doubles. The fixtures build on one another: the base sets
 * up controller, registrar and frame, and two derived ones add a program version with profile
 * files, or two dockable bars. The mode stack lies outside the frame, so the base fixture resets
 * it before and after a test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/mfc/CControlBar.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/CWinApp.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/modules/Module.h"
#include "platform/win/modules/Version.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Prompter.h"
#include "ui/guiframework/MCommandInfoManager.h"
#include "ui/guiframework/MGuiManagedWnd.h"
#include "ui/guiframework/MGuiProfile.h"
#include "ui/guiframework/tests/GuiFrameworkTestSupport.h"

namespace {

using guiframeworktest::ControllerScope;
using guiframeworktest::TestRegistrar;

// What the managed GUI hands the toolbar host.
struct HostCall {
    // The defaults let calls without a name or an id, such as "clear", be recorded with the first
    // argument alone.
    explicit HostCall(std::wstring w, std::wstring n = std::wstring(), UINT group = 0)
        : what(std::move(w)), name(std::move(n)), groupId(group)
    {
    }
    std::wstring what; // "clear", "tab", "fixed", "separate", "show", "hide", "select"
    std::wstring name;
    // For "separate" this holds the id handed to Separate, not a button group.
    UINT groupId = 0;
    std::vector<UINT> ids;   // the buttons' commands, 0 for a separator
    std::vector<int> images; // their image indexes, -1 for a separator
};

// Stands in for the tabbed toolbar and logs calls in the order they arrive, so tests can check
// sequence as well as content. It also keeps a visibility flag per tab, because toggling a toolbar
// needs a truthful answer from IsTabVisible.
class RecordingHost : public MGuiToolbarHost {
public:
    bool AddTab(const std::wstring& name, CToolBar& source, UINT groupId, int, const MGuiProfileToolbar*) override
    {
        calls.push_back(Buttons(L"tab", name, source, groupId));
        // A new tab starts out visible, so a profile toolbar with m_visible off shows up in the
        // log as a later "hide".
        visible[name] = true;
        return true;
    }
    bool SetFixedBar(CToolBar& source, UINT groupId, int, const MGuiProfileToolbar*) override
    {
        // The fixed bar has no name and gets no entry in the visibility map.
        calls.push_back(Buttons(L"fixed", L"", source, groupId));
        return true;
    }
    bool RemoveAll() override
    {
        calls.push_back(HostCall(L"clear"));
        visible.clear();
        return true;
    }
    bool SelectTab(const std::wstring& name) override
    {
        calls.push_back(HostCall(L"select", name));
        return true;
    }
    void ShowTab(const std::wstring& name, bool show) override
    {
        calls.push_back(HostCall(show ? L"show" : L"hide", name));
        visible[name] = show;
    }
    bool IsTabVisible(const std::wstring& name) const override
    {
        // Looks up with find because the method is const; a name that was not added counts as
        // hidden.
        const auto found = visible.find(name);
        return found != visible.end() && found->second;
    }
    void Separate(const std::wstring& name, UINT id) override { calls.push_back(HostCall(L"separate", name, id)); }

    // Copies the buttons out of the source toolbar during the call, so the record does not depend
    // on that toolbar afterwards. The ids and images vectors run in parallel: a separator followed
    // by a command with image 0 gives ids {0, id} and images {-1, 0}.
    static HostCall Buttons(const wchar_t* what, const std::wstring& name, CToolBar& source, UINT groupId)
    {
        HostCall call(what, name, groupId);
        for (int i = 0; i < source.GetCount(); ++i) {
            TBBUTTON b{};
            source.GetButton(i, &b);
            const bool separator = (b.fsStyle & TBSTYLE_SEP) != 0;
            call.ids.push_back(separator ? 0 : UINT(b.idCommand));
            call.images.push_back(separator ? -1 : b.iBitmap);
        }
        return call;
    }

    std::vector<HostCall> calls;
    std::map<std::wstring, bool> visible;
};

// A frame with the managed GUI; the bars it has are the bars that exist.
class GuiFrame : public CFrameWnd, public MGuiManagedWnd {
public:
    // CFrameWnd is the first base and so is already constructed when its address goes to
    // MGuiManagedWnd.
    GuiFrame() : MGuiManagedWnd(this) {}
    // In MFC a frame deletes itself here. This one is a member of the fixture, so the override has
    // to stay empty or the object would be destroyed twice.
    void PostNcDestroy() override {}
    // The kept pointer is for looking at the log; it stays null until the managed GUI asks for a
    // tabbed toolbar.
    MGuiToolbarHost* CreateTabbedToolbar() override { return host = new RecordingHost; }
    // An id in denied counts as missing although its window exists, which lets a test simulate a
    // removed bar without destroying it.
    bool ControlBarExists(uint32_t id) const override { return GetControlBar(id) != nullptr && !denied.count(id); }
    void ApplyToolbox(MGuiProfileToolbox* toolbox) override { applied.push_back(toolbox->GetId()); }
    // Writes to the same list as ApplyToolbox, so the order of the start signal and the toolboxes
    // can be checked.
    void BeginToolboxes() override { applied.push_back(L"begin"); }
    void CollectToolboxes(std::vector<std::unique_ptr<MGuiProfileToolbox>>& records) override
    {
        // One fixed record, so a stored mode can be recognised by exactly one toolbox with this
        // id.
        records.push_back(std::make_unique<MGuiProfileToolbox>(L"Toolbox.Collected"));
    }
    bool ApplyDockState(MGuiProfileDockState* state) override
    {
        // Counted before forwarding, so a state that the base class refuses counts too. Tests use
        // the number to tell how many rebuilds took place.
        ++dockStatesApplied;
        return MGuiManagedWnd::ApplyDockState(state);
    }
    // With usable off the base class is not asked at all and the profile is refused.
    bool IsProfileUsable(const MGuiProfile& profile) override { return usable && MGuiManagedWnd::IsProfileUsable(profile); }
    std::wstring GetProfileFolder() const override { return profileFolder; }

    RecordingHost* host = nullptr;
    std::vector<std::wstring> applied;
    std::set<uint32_t> denied;
    int dockStatesApplied = 0;
    bool usable = true;
    std::wstring profileFolder;
};

// Commands A, B and C available, U refused by its registrar.
class ManagedGui : public ::testing::Test {
protected:
    void SetUp() override
    {
        hvn::win::Prompter::ClearLog();
        // The mode stack is reached without a frame, so modes left by an earlier test would
        // otherwise still be on it.
        SwitchMode(nullptr, L"");
        english = LoadLibraryW(L"Corvan_English.dll");
        // Saved before the switch so that TearDown can put it back. The English library then
        // serves LoadString; if it did not load, the current handle stays.
        previousResources = AfxGetResourceHandle();
        if (english)
            AfxSetResourceHandle(english);
        ASSERT_TRUE(frame.Create(nullptr, L"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 800, 600)));
        scope.Controller().Init(&frame, nullptr, &sink);
        // The tests look up ids by name with Id() and do not rely on these numbers. The pointer is
        // kept to set the refused name and to read the fill count later.
        registrar = new TestRegistrar(nullptr, {{1, L"A"}, {2, L"B"}, {3, L"C"}, {4, L"U"}});
        registrar->refused = L"U";
        scope.Controller().AddRegistrar(registrar);
        scope.Controller().Build();
    }
    void TearDown() override
    {
        // A test may end before it calls Init, so Shutdown depends on the state. It runs while the
        // window still exists.
        if (frame.IsInitialised())
            frame.Shutdown(true);
        frame.DestroyWindow();
        SwitchMode(nullptr, L"");
        // The old handle goes back before FreeLibrary, so the current resource handle does not
        // point to an unloaded library.
        AfxSetResourceHandle(previousResources);
        if (english)
            FreeLibrary(english);
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
    }

    UINT Id(const std::wstring& name) const { return UINT(scope.Controller().GetCommandId(name)); }
    std::wstring Name(UINT id) const
    {
        const MCommandInfo* info = scope.Controller().GetRegistry()->FindCommand(id);
        // An id the registry does not know becomes "?", which makes Describe show a readable
        // mismatch instead of dereferencing null.
        return info ? info->name : L"?";
    }
    // A menu as text: names of commands, "-" for separators, "name[...]" for pop-ups.
    std::wstring Describe(HMENU menu) const
    {
        std::wstring text;
        const int count = GetMenuItemCount(menu);
        for (int i = 0; i < count; ++i) {
            if (!text.empty())
                text += L" ";
            // Pop-ups have to be tested first. For a pop-up GetMenuState returns its item count in
            // the high byte, so one with eight items gives 8 << 8 = 0x800, which is MF_SEPARATOR.
            if (HMENU sub = GetSubMenu(menu, i)) {
                wchar_t caption[64] = {};
                GetMenuStringW(menu, UINT(i), caption, 64, MF_BYPOSITION);
                // The recursion puts the nested text in brackets: a menu M with A and a pop-up Sub
                // holding B reads "M[A Sub[B]]".
                text += std::wstring(caption) + L"[" + Describe(sub) + L"]";
            } else if (GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_SEPARATOR) {
                text += L"-";
            } else {
                text += Name(GetMenuItemID(menu, i));
            }
        }
        return text;
    }
    // Finds the record or adds an empty one, so repeated calls with one name edit the same record.
    // Earlier content therefore stays until a test clears it.
    MGuiProfileMode* Mode(const std::wstring& name)
    {
        MGuiProfile* profile = frame.GetProfile();
        MGuiProfileMode* mode = profile->FindMode(name);
        if (!mode) {
            mode = new MGuiProfileMode(name);
            profile->AddMode(mode);
        }
        return mode;
    }
    // Uses the name as both arguments, so Describe shows it as the caption. Separators are passed
    // as the item name Gui.Separator like any command. The caller has to hand the result to a
    // mode's m_menus or to a parent's AddSubItem.
    static MGuiProfileMenu* Menu(const std::wstring& name, const std::vector<std::wstring>& commands)
    {
        auto* menu = new MGuiProfileMenu(name, name);
        for (const std::wstring& command : commands)
            menu->AddSubItem(new MGuiProfileMenuItem(command));
        return menu;
    }

    class Sink : public IGuiNotificationSink {
    public:
        void OnGuiRequest(const std::wstring& request, void* subject) override
        {
            // The subject is kept as a bare address, to be compared but not dereferenced.
            requests.emplace_back(request, subject);
        }
        std::vector<std::pair<std::wstring, void*>> requests;
    } sink;
    // Members are destroyed in reverse order, so the frame goes first, then this scope, then the
    // sink that the controller was given.
    ControllerScope scope;
    GuiFrame frame;
    TestRegistrar* registrar = nullptr;
    HMODULE english = nullptr;
    HINSTANCE previousResources = nullptr;
};

// Separators are settled after unavailable commands have dropped out. In the first case the
// leading one stays, the double one becomes one and the trailing one goes, giving "- A - B". In
// the third, U and Missing vanish and the two separators around Missing merge, giving "A - C". A
// menu left with nothing but separators does not show.
TEST_F(ManagedGui, MenusKeepOneSeparatorBetweenCommandsAndShowOnlyWhatHasCommands)
{
    const struct {
        std::vector<std::wstring> items;
        const wchar_t* shown; // the menu bar, "" when the menu does not show
    } cases[] = {
        {{L"Gui.Separator", L"A", L"Gui.Separator", L"Gui.Separator", L"B", L"Gui.Separator"}, L"M[- A - B]"},
        {{L"Gui.Separator", L"U", L"Gui.Separator"}, L""},
        {{L"A", L"U", L"Gui.Separator", L"Missing", L"Gui.Separator", L"C"}, L"M[A - C]"},
        {{L"U"}, L""},
    };
    // The flags switch on menus, toolbars and accelerators, in that order.
    frame.Init(true, false, false);
    for (const auto& c : cases) {
        // Mode returns the same record for every case, so without the clear the menus would pile
        // up.
        Mode(L"")->m_menus.clear();
        Mode(L"")->m_menus.emplace_back(Menu(L"M", c.items));
        frame.Rebuild();
        EXPECT_EQ(Describe(frame.GetMenuBar()->GetSafeHmenu()), c.shown) << c.items.size();
    }
    // A sub-menu without an available command is left out, one with commands nests.
    MGuiProfileMenu* top = Menu(L"M", {L"A"});
    // U is refused and the separator alone does not keep the sub-menu alive.
    top->AddSubItem(Menu(L"Empty", {L"U", L"Gui.Separator"}));
    top->AddSubItem(Menu(L"Sub", {L"B"}));
    Mode(L"")->m_menus.clear();
    Mode(L"")->m_menus.emplace_back(top);
    frame.Rebuild();
    EXPECT_EQ(Describe(frame.GetMenuBar()->GetSafeHmenu()), L"M[A Sub[B]]");
}

// Three toolbars cover the three outcomes: a named one becomes a tab, an unnamed one joins the
// fixed bar, and one without an available command causes no call. Both rounds expect groups 5001
// and 5002, so the numbering starts over with every Rebuild.
TEST_F(ManagedGui, ToolbarsGetTheirAvailableCommandsAndFreshIdsOnEveryRebuild)
{
    frame.Init(false, true, false);
    MGuiProfileMode* mode = Mode(L"");
    MGuiProfileToolbar* named = mode->GetOrCreateToolbar(L"T.Named", L"Named");
    // U drops out and the two separators before it become one, so the tab receives separator, A,
    // separator, B.
    for (const wchar_t* command : {L"Gui.Separator", L"A", L"Gui.Separator", L"Gui.Separator", L"U", L"B"})
        named->AddCommand(command);
    // Expected back as the id of the "separate" call, which comes between adding the tab and
    // hiding it.
    named->m_separatedBar = 59500;
    named->m_visible = false;
    MGuiProfileToolbar* fixed = mode->GetOrCreateToolbar(L"", L"");
    fixed->AddCommand(L"C");
    MGuiProfileToolbar* none = mode->GetOrCreateToolbar(L"T.None", L"None");
    none->AddCommand(L"U");
    none->AddCommand(L"Gui.Separator");
    // Refers to the toolbar by its name "Named", not by its id "T.Named".
    mode->m_activeTabbedToolbar = L"Named";

    ASSERT_NE(frame.host, nullptr);
    EXPECT_EQ(frame.host->GetParent(), &frame);
    // The second round shows that a rebuild clears the host first and does not add to the earlier
    // tabs.
    for (int round = 0; round < 2; ++round) {
        frame.host->calls.clear();
        frame.Rebuild();
        const auto& calls = frame.host->calls;
        // Asserted rather than expected, since the indexes below would otherwise run past the end
        // of the log.
        ASSERT_EQ(calls.size(), 6u) << round;
        EXPECT_EQ(calls[0].what, L"clear");
        EXPECT_EQ(calls[1].what, L"tab");
        EXPECT_EQ(calls[1].name, L"Named");
        EXPECT_EQ(calls[1].groupId, 5001u);
        EXPECT_EQ(calls[1].ids, (std::vector<UINT>{0, Id(L"A"), 0, Id(L"B")}));
        EXPECT_EQ(calls[1].images, (std::vector<int>{-1, 0, -1, 1}));
        EXPECT_EQ(calls[2].what, L"separate");
        EXPECT_EQ(calls[2].groupId, 59500u);
        EXPECT_EQ(calls[3].what, L"hide");
        EXPECT_EQ(calls[4].what, L"fixed") << "an unnamed toolbar joins the fixed bar";
        EXPECT_EQ(calls[4].groupId, 5002u);
        EXPECT_EQ(calls[4].ids, (std::vector<UINT>{Id(L"C")}));
        // Selecting comes last, after all toolbars have been handed over, and happens although the
        // tab is hidden.
        EXPECT_EQ(calls[5].what, L"select");
    }
}

// Of the four toolbars two are listed. Hidden is left out by its flag and Unavailable because its
// one command is refused, while the unnamed toolbar appears under a text from the resources.
TEST_F(ManagedGui, TheToolbarsMenuListsShownToolbarsWithCommandsAndTogglesThem)
{
    frame.Init(true, true, false);
    MGuiProfileMode* mode = Mode(L"");
    mode->GetOrCreateToolbar(L"T.Main", L"Main")->AddCommand(L"A");
    MGuiProfileToolbar* hidden = mode->GetOrCreateToolbar(L"T.Hidden", L"Hidden");
    hidden->AddCommand(L"A");
    hidden->m_showInToolbarMenu = false;
    mode->GetOrCreateToolbar(L"T.Unavailable", L"Unavailable")->AddCommand(L"U");
    mode->GetOrCreateToolbar(L"", L"")->AddCommand(L"B");
    // Gui.Toolbars is a placeholder item: the rebuild puts the pop-up with the toolbar list in its
    // place.
    mode->m_menus.emplace_back(Menu(L"View", {L"C", L"Gui.Toolbars"}));

    CString toolbars, unnamed;
    toolbars.LoadString(MGuiManaged::kToolbarsMenuText);
    unnamed.LoadString(MGuiManaged::kUnnamedToolbarText);
    ASSERT_FALSE(unnamed.IsEmpty()) << "the English library holds the texts";
    // The repeat makes sure the list is built anew and not extended, since both rounds expect two
    // entries.
    for (int round = 0; round < 2; ++round) {
        frame.Rebuild();
        const HMENU bar = frame.GetMenuBar()->GetSafeHmenu();
        ASSERT_EQ(GetMenuItemCount(bar), 1);
        HMENU view = GetSubMenu(bar, 0);
        ASSERT_EQ(GetMenuItemCount(view), 2);
        HMENU list = GetSubMenu(view, 1);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(frame.GetToolbarsMenu()->GetSafeHmenu(), list);
        wchar_t text[64] = {};
        GetMenuStringW(view, 1, text, 64, MF_BYPOSITION);
        EXPECT_EQ(CString(text), toolbars);
        ASSERT_EQ(GetMenuItemCount(list), 2);
        GetMenuStringW(list, 0, text, 64, MF_BYPOSITION);
        EXPECT_STREQ(text, L"Main");
        GetMenuStringW(list, 1, text, 64, MF_BYPOSITION);
        EXPECT_EQ(CString(text), unnamed);
        // The command carries the toolbar's name "Main", not its id "T.Main".
        EXPECT_EQ(Name(GetMenuItemID(list, 0)), L"Gui.Toolbars.Main");
    }
    // The command comes back to the internal registrar, which toggles the tab.
    const UINT main = GetMenuItemID(frame.GetToolbarsMenu()->GetSafeHmenu(), 0);
    EXPECT_TRUE(frame.host->IsTabVisible(L"Main"));
    // The tab was added visible, so running the command once has to hide it; the change reaches
    // the host through ShowTab.
    EXPECT_TRUE(scope.Controller().OnCmdMsg(main, 0, nullptr, nullptr));
    EXPECT_FALSE(frame.host->IsTabVisible(L"Main"));

    // Without any listed toolbar there is no Toolbars pop-up.
    mode->m_toolbars.clear();
    // The placeholder is still in the View menu, but with no toolbar to list it disappears and
    // leaves "View[C]".
    frame.Rebuild();
    EXPECT_EQ(Describe(frame.GetMenuBar()->GetSafeHmenu()), L"View[C]");
}

// The mode holds a menu and a toolbar as well, to show that they are passed over when Init enabled
// accelerators alone, while toolboxes and the dock state are still applied.
TEST_F(ManagedGui, AcceleratorsOnlyAppliesKeysToolboxesAndDocking)
{
    frame.Init(false, false, true);
    MGuiProfileMode* mode = Mode(L"Main");
    auto* key = new MGuiProfileAccelerator;
    key->m_command = L"A";
    key->m_key = 'K';
    key->m_ctrl = true;
    mode->m_accelerators.emplace_back(key);
    // Same Ctrl+K as the entry before it. Entries are taken in order, so A keeps the key and B
    // ends up with none.
    auto* clash = new MGuiProfileAccelerator;
    clash->m_command = L"B";
    clash->m_key = 'K';
    clash->m_ctrl = true;
    mode->m_accelerators.emplace_back(clash);
    mode->m_menus.emplace_back(Menu(L"M", {L"A"}));
    mode->GetOrCreateToolbar(L"T", L"T")->AddCommand(L"A");
    mode->m_toolboxes.emplace_back(new MGuiProfileToolbox(L"Toolbox.Part"));
    mode->CreateDockState();

    frame.Init(true, true, true); // once initialised, nothing changes
    EXPECT_EQ(frame.GetMenuBar(), nullptr);
    EXPECT_EQ(frame.GetToolbarHost(), nullptr);
    ModeScope main(&frame, L"Main");
    // Turns off the rebuild at the end of the scope, which leaves the explicit one below as the
    // single rebuild counted here.
    main.SetRebuild(false);
    frame.Rebuild();
    MCommandInfoManager& registry = *scope.Controller().GetRegistry();
    // The middle of the three flags is Ctrl.
    const MCommandInfo* a = registry.FindCommandByKey('K', false, true, false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name, L"A") << "a key another command has already is refused";
    EXPECT_TRUE(registry.FindCommandByName(L"B")->keys.empty());
    EXPECT_EQ(frame.applied, (std::vector<std::wstring>{L"begin", L"Toolbox.Part"}));
    EXPECT_EQ(frame.dockStatesApplied, 1);
    // The next build starts without keys.
    mode->m_accelerators.clear();
    // The accelerator list is empty now, so a key that is still found would be left over from the
    // previous build.
    frame.Rebuild();
    EXPECT_EQ(registry.FindCommandByKey('K', false, true, false), nullptr);
}

// Switching to a mode that is already on the stack drops everything above it. Main, Support, Main,
// Tooling goes {Main}, {Main, Support}, {Main}, {Main, Tooling}. The empty name is the base mode
// and empties the stack.
TEST_F(ManagedGui, TheModeStackReturnsToModesAndEveryLeavingModeIsStored)
{
    const struct {
        std::vector<std::wstring> switches;
        std::vector<std::wstring> stack;
    } cases[] = {
        {{L"Support", L"Main", L"Support"}, {L"Support"}},
        {{L"Main", L"Support", L"Tooling"}, {L"Main", L"Support", L"Tooling"}},
        {{L"Main", L"Support", L""}, {}},
        {{L"Main", L"Support", L"Main", L"Tooling"}, {L"Main", L"Tooling"}},
    };
    frame.Init(false, false, true);
    for (const auto& c : cases) {
        // The stack carries over from one case to the next, so each starts from the base mode.
        SwitchMode(&frame, L"");
        for (const std::wstring& name : c.switches)
            SwitchMode(&frame, name);
        EXPECT_EQ(GetModeStack(), c.stack) << c.switches.size();
        EXPECT_EQ(GetCurrentMode(), c.stack.empty() ? L"" : c.stack.back());
    }
    SwitchMode(&frame, L"");
    EXPECT_EQ(frame.GetCurrentModeName(), L"");

    // Leaving a mode that has no record makes one with the leaving state.
    frame.GetProfile()->DeleteModes();
    SwitchMode(&frame, L"Support");
    SwitchMode(&frame, L"Main");
    const MGuiProfileMode* support = frame.GetProfile()->FindMode(L"Support");
    ASSERT_NE(support, nullptr);
    ASSERT_EQ(support->m_toolboxes.size(), 1u);
    EXPECT_EQ(support->m_toolboxes[0]->GetId(), L"Toolbox.Collected");
    EXPECT_NE(support->m_dockState, nullptr) << "the frame's layout, whose bars all exist";
    SwitchMode(&frame, L"");
}

// Entering a scope changes the stack but makes no record; the record and the rebuild come when the
// scope ends. A scope for the base mode does neither visible rebuild nor leave anything on the
// stack.
TEST_F(ManagedGui, AModeScopeRebuildsAtItsEndAndAddsItsMode)
{
    frame.Init(false, false, true);
    // Compared as a difference, so calls made during Init do not matter.
    const int before = frame.dockStatesApplied;
    {
        ModeScope tooling(&frame, L"Tooling");
        EXPECT_EQ(GetCurrentMode(), L"Tooling");
        EXPECT_EQ(frame.GetProfile()->FindMode(L"Tooling"), nullptr);
    }
    EXPECT_NE(frame.GetProfile()->FindMode(L"Tooling"), nullptr);
    EXPECT_EQ(frame.dockStatesApplied, before + 1) << "rebuilt at the end";
    {
        ModeScope base(&frame, L"");
        EXPECT_TRUE(GetModeStack().empty());
    }
    EXPECT_EQ(frame.dockStatesApplied, before + 1) << "the base mode does not rebuild";

    // Stored tool boxes need no record of the mode beforehand.
    SwitchMode(&frame, L"Fresh");
    // Stores into the current mode, Fresh, and creates its record on the way.
    frame.StoreToolboxes();
    ASSERT_NE(frame.GetProfile()->FindMode(L"Fresh"), nullptr);
    EXPECT_EQ(frame.GetProfile()->FindMode(L"Fresh")->m_toolboxes.size(), 1u);
}

// ------------------------------------------------------------------ profile files by version

std::string ProfileText(const std::string& version, const std::string& mode)
{
    std::string parts[4];
    size_t at = 0;
    for (std::string& part : parts) {
        const size_t dot = version.find('.', at);
        // At the last part dot is npos and the length is huge, but substr cuts it off at the end
        // of the string. The next start is then size(), which substr accepts and answers with an
        // empty string.
        part = version.substr(at, dot - at);
        at = dot == std::string::npos ? version.size() : dot + 1;
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><ProjectFile><ProductInfo><ProductLine>Corvan</ProductLine>"
           "<Version><Major>" + parts[0] + "</Major><Minor>" + parts[1] + "</Minor><Fixed>" + parts[2] +
           "</Fixed><Build>" + parts[3] + "</Build></Version></ProductInfo><ApplicationInfo><Product>P</Product>"
           "</ApplicationInfo><Modes><Mode><Name>" + mode + "</Name></Mode></Modes></ProjectFile>";
}

class VersionedProfiles : public ManagedGui {
protected:
    void SetUp() override
    {
        ManagedGui::SetUp();
        wchar_t path[4096] = {};
        GetModuleFileNameW(nullptr, path, 4096);
        program = path;
        VS_FIXEDFILEINFO fixed{};
        fixed.dwSignature = VS_FFI_SIGNATURE;
        // Each DWORD packs two numbers, the first in the high word: 11 and 2 here, 0 and 517 in
        // the next line.
        fixed.dwFileVersionMS = (11u << 16) | 2u;
        fixed.dwFileVersionLS = (0u << 16) | 517u;
        hvn::win::RegisterVersionBlock(program, hvn::win::BuildVersionBlock(fixed, hvn::win::VersionStrings{}));
        frame.profileFolder = hvn::win::Utf8ToWide(folder.Path());
        frame.Init(false, false, true);
    }
    void TearDown() override
    {
        // The block is registered by path, outside the fixture, so an empty one replaces it here.
        hvn::win::RegisterVersionBlock(program, {});
        ManagedGui::TearDown();
    }
    void Put(const std::string& sub, const std::string& version, const std::string& mode)
    {
        // The file name is the same for every version, so each file needs a subfolder of its own.
        std::filesystem::create_directories(folder.File(sub));
        folder.Write(sub + "/GUIProfile.uip", ProfileText(version, mode));
    }
    std::vector<std::wstring> Modes() const
    {
        std::vector<std::wstring> names;
        for (const auto& mode : frame.GetProfile()->GetModes())
            names.push_back(mode->m_name);
        return names;
    }

    std::wstring program;
    testsupport::TempFolder folder;
};

TEST_F(VersionedProfiles, TheSameVersionWinsAndAnOlderOneIsOfferedByItsVersion)
{
    const struct {
        std::vector<std::vector<std::string>> files; // folder, version, mode
        std::vector<int> answers;                    // scripted answers to the question
        const wchar_t* asked;                        // the version in the question, "" none
        std::vector<std::wstring> modes;
    } cases[] = {
        {{{"a", "11.1.0.3", "Old"}, {"b", "11.2.0.517", "Same"}, {"c", "11.2.0.516", "Near"}}, {}, L"", {L"Same"}},
        {{{"a", "10.4.0.9", "Ten"}, {"b", "11.1.0.3", "Eleven"}, {"c", "12.0.0.0", "Newer"}}, {IDYES}, L"11.1.0.03",
         {L"Eleven"}},
        {{{"b", "11.1.0.3", "Eleven"}}, {IDNO}, L"11.1.0.03", {}},
        {{{"z", "0.0.0.0", "Zero"}}, {}, L"", {}},
        {{}, {}, L"", {}},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(folder.File("a"));
        for (const char* sub : {"a", "b", "c", "z"})
            std::filesystem::remove_all(folder.File(sub));
        for (const auto& f : c.files)
            Put(f[0], f[1], f[2]);
        // Without this the modes loaded by the previous case could pass for the result of this
        // one.
        frame.GetProfile()->DeleteModes();
        hvn::win::Prompter::ClearLog();
        hvn::win::Prompter::Script(c.answers);
        frame.LoadProfile();
        const auto log = hvn::win::Prompter::Log();
        // One logged prompt per scripted answer, so a case with no answers also proves that
        // nothing was asked.
        ASSERT_EQ(log.size(), c.answers.size()) << c.files.size();
        if (!log.empty()) {
            EXPECT_NE(log[0].text.find(c.asked), std::wstring::npos) << log[0].text;
            EXPECT_EQ(log[0].buttons, UINT(MB_YESNO));
        }
        EXPECT_EQ(Modes(), c.modes) << c.files.size();
    }
}

// The file matches the program's version, so it is the frame's refusal that rejects it. The user
// gets a plain message, and neither the file's mode nor the one added beforehand remains.
TEST_F(VersionedProfiles, AnUnusableProfileIsToldAndTheDefaultsTakeItsPlace)
{
    Put("a", "11.2.0.517", "Same");
    frame.usable = false;
    // Present before loading so that the empty mode list at the end shows it was discarded as
    // well.
    frame.GetProfile()->AddMode(new MGuiProfileMode(L"Before"));
    frame.LoadProfile();
    const auto log = hvn::win::Prompter::Log();
    ASSERT_EQ(log.size(), 1u);
    CString text;
    text.LoadString(MGuiManaged::kProfileUnusableText);
    EXPECT_EQ(CString(log[0].text.c_str()), text);
    EXPECT_EQ(log[0].buttons, UINT(MB_OK));
    EXPECT_TRUE(Modes().empty());
    EXPECT_EQ(registrar->filled, 1) << "rebuilt from the registrars";
}

// ------------------------------------------------------------------ dock states of the frame

class SizedBar : public CControlBar {
public:
    BOOL Create(CWnd* parent, UINT id, int width)
    {
        // The width tells the two bars apart, and the neighbour test relies on their edges.
        if (!CreateBar(nullptr, WS_VISIBLE | CBRS_TOP, CRect(0, 0, width, 24), parent, id))
            return FALSE;
        // In MFC a bar has to allow docking itself, in addition to the frame, before
        // DockControlBar is used on it.
        EnableDocking(CBRS_ALIGN_ANY);
        return TRUE;
    }
};

// Starts with bar 201 (100 wide) and bar 202 (60 wide) docked at the top, each in a row of its
// own. Main is made the current mode so that StoreDockState has a named record to write to.
class FrameDocking : public ManagedGui {
protected:
    void SetUp() override
    {
        ManagedGui::SetUp();
        // Sets up the frame's dock bars, which have to exist before the bars can be docked below.
        frame.EnableDocking(CBRS_ALIGN_ANY);
        ASSERT_TRUE(first.Create(&frame, 201, 100));
        ASSERT_TRUE(second.Create(&frame, 202, 60));
        frame.DockControlBar(&first, AFX_IDW_DOCKBAR_TOP);
        frame.DockControlBar(&second, AFX_IDW_DOCKBAR_TOP);
        frame.Init(false, false, true);
        SwitchMode(&frame, L"Main");
    }
    // Reads the live layout as ids per row, for example {{201}, {202}}; without a top dock bar the
    // result is empty.
    std::vector<std::vector<int>> TopRows() const
    {
        std::vector<std::vector<int>> rows;
        if (auto* top = dynamic_cast<CDockBar*>(frame.GetControlBar(AFX_IDW_DOCKBAR_TOP)))
            for (const auto& row : top->m_rows) {
                rows.emplace_back();
                for (CControlBar* bar : row)
                    rows.back().push_back(bar->GetDlgCtrlID());
            }
        return rows;
    }
    // Takes a fresh copy of the current layout that a test can alter and apply again.
    std::unique_ptr<MGuiProfileDockState> Captured() const
    {
        auto state = std::make_unique<MGuiProfileDockState>();
        frame.GetDockState(*state);
        return state;
    }

    SizedBar first, second;
};

TEST_F(FrameDocking, AStateNamingAMissingBarIsNeitherStoredNorApplied)
{
    frame.StoreDockState();
    MGuiProfileMode* main = frame.GetProfile()->FindMode(L"Main");
    ASSERT_NE(main, nullptr);
    ASSERT_NE(main->m_dockState, nullptr);
    const MGuiProfileDockState* stored = main->m_dockState.get();

    frame.denied.insert(202);
    frame.StoreDockState();
    // Compares addresses: the refused store must leave the earlier object in place, not swap in an
    // equal one.
    EXPECT_EQ(main->m_dockState.get(), stored) << "the old state stays";

    // A row that names a removed bar (hidden form included) fails the whole state.
    frame.denied.clear();
    for (DWORD missing : {DWORD(999), DWORD(999) | 0x10000u}) {
        auto state = Captured();
        // Zeros end the rows, so this asks for {202, missing} above {201}. That order differs from
        // the current one, so a partly applied state would show in TopRows.
        for (CControlBarInfo* info : state->m_arrBarInfo)
            if (info->m_nBarID == AFX_IDW_DOCKBAR_TOP)
                info->m_arrBarID = {0, 202, missing, 0, 201, 0};
        EXPECT_FALSE(frame.ApplyDockState(state.get()));
        EXPECT_EQ(TopRows(), (std::vector<std::vector<int>>{{201}, {202}}));
    }
    // Having no state to apply counts as success.
    EXPECT_TRUE(frame.ApplyDockState(nullptr));
}

// Unlike a missing bar inside a row, the unknown id 999 in a docking pair or a floating request is
// skipped and the state still succeeds.
TEST_F(FrameDocking, NeighboursShareARowAndFloatingRequestsAreCarriedOut)
{
    auto state = Captured();
    state->m_dockingPairs = {{201, 202}, {201, 999}};
    // The position -1, -1 means no coordinates: the request goes to the sink and bar 202 stays
    // docked.
    state->m_floatingPlacements = {{202, -1, -1, CBRS_ALIGN_TOP}, {999, 5, 5, CBRS_ALIGN_TOP}};
    ASSERT_TRUE(frame.ApplyDockState(state.get()));
    EXPECT_EQ(TopRows(), (std::vector<std::vector<int>>{{201, 202}}));
    CRect a, b;
    first.GetWindowRect(&a);
    second.GetWindowRect(&b);
    // The pair places the second bar directly to the right of the first, at the same height.
    EXPECT_EQ(b.left, a.right);
    EXPECT_EQ(b.top, a.top);
    ASSERT_EQ(sink.requests.size(), 1u);
    EXPECT_EQ(sink.requests[0].first, L"PlaceFloatingControlBarToDefaultPosition");
    EXPECT_EQ(sink.requests[0].second, &second);
    EXPECT_FALSE(second.IsFloating());
    // Both lists are used up by applying, so the same state would not repeat the requests.
    EXPECT_TRUE(state->m_dockingPairs.empty());
    EXPECT_TRUE(state->m_floatingPlacements.empty());

    state = Captured();
    // With real coordinates the bar does float, and the frame's top left corner lands at exactly
    // this point.
    state->m_floatingPlacements = {{201, 300, 200, CBRS_ALIGN_TOP}};
    ASSERT_TRUE(frame.ApplyDockState(state.get()));
    EXPECT_TRUE(first.IsFloating());
    ASSERT_EQ(frame.GetFloatingFrames().size(), 1u);
    CRect floating;
    frame.GetFloatingFrames()[0]->GetWindowRect(&floating);
    EXPECT_EQ(floating.TopLeft(), CPoint(300, 200));

    // Stored with its floating frame; empty floating frames are not kept.
    frame.StoreDockState();
    const MGuiProfileDockState* stored = frame.GetProfile()->FindMode(L"Main")->m_dockState.get();
    ASSERT_NE(stored, nullptr);
    int floatingFrames = 0;
    for (const CControlBarInfo* info : stored->m_arrBarInfo)
        if (info->m_nBarID == AFX_IDW_DOCKBAR_FLOAT) {
            ++floatingFrames;
            // A floating frame stores one row holding the single bar, between two zeros.
            EXPECT_EQ(info->m_arrBarID, (std::vector<DWORD>{0, 201, 0}));
        }
    EXPECT_EQ(floatingFrames, 1);
}

} // namespace
