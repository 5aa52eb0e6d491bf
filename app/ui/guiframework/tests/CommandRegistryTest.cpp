/*
 * Exercises the command registry and the controller around it: how commands get, keep and give
 * back global ids, how a global id finds its way back to its registrar's local id, and how keys,
 * texts and toolbar images attach to a command. Most tests make a Built, add registrars, call
 * Build and then look at the records that the registry finds by name or id. Routing is judged by
 * what the recording target and the recording main window have logged. Toolbars, bitmaps, strings
 * and key tables come from resources that a test registers on a module of its own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "guicontrols/menus/MImageList.h"
#include "guicontrols/tests/GuiTestSupport.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/modules/Module.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/RecordingWindow.h"
#include "ui/guiframework/MCommandInfoManager.h"
#include "ui/guiframework/tests/GuiFrameworkTestSupport.h"

namespace {

using guiframeworktest::ControllerScope;
using guiframeworktest::RecordingTarget;
using guiframeworktest::TestRegistrar;

// The controller built over a main window with the given registrars (owned by it).
class Built {
public:
    // The members are constructed before this body runs, so the main window's handle already
    // exists when the controller is given it.
    Built() { scope.Controller().Init(CWnd::FromHandle(main.Handle()), nullptr, nullptr); }
    MGuiController& Controller() { return scope.Controller(); }
    MCommandInfoManager& Registry() { return *Controller().GetRegistry(); }
    // Returns its argument, so that a test can create a registrar in the call and keep the pointer
    // for later lookups.
    TestRegistrar* Add(TestRegistrar* registrar)
    {
        Controller().AddRegistrar(registrar);
        return registrar;
    }

    // Declared before the window and so destroyed after it.
    ControllerScope scope;
    hvn::win::RecordingWindow main{hvn::win::RecordingWindow::Options{}, WM_COMMAND, WM_COMMAND};
};

// A global id belongs to the pair of registrar and local id: both registrars use 300 and get 10000
// and 10002.
TEST(CommandRegistry, RegistrarsGetGlobalIdsOfTheirOwnThatNeverReturn)
{
    Built gui;
    RecordingTarget target;
    TestRegistrar* first = gui.Add(new TestRegistrar(&target, {{300, L"File.Open"}, {301, L"File.Save"}}));
    TestRegistrar* second = gui.Add(new TestRegistrar(&target, {{300, L"Tools.Mark"}}));
    EXPECT_FALSE(gui.Controller().AddRegistrar(first)) << "listed once";
    gui.Controller().Build();
    // The second Build must neither add commands nor renumber them; the ids and the count below
    // are those of a single one.
    gui.Controller().Build();

    MCommandInfoManager& registry = gui.Registry();
    const int32_t a = registry.FindCommandId(300, first), b = registry.FindCommandId(300, second);
    EXPECT_EQ(a, 10000);
    EXPECT_EQ(registry.FindCommandId(301, first), 10001);
    EXPECT_EQ(b, 10002);
    EXPECT_EQ(gui.Controller().GetCommandId(L"Tools.Mark"), b);
    EXPECT_EQ(gui.Controller().GetLocalCommandId(L"Tools.Mark"), 300);
    // Filled beforehand to show that ToLocalCommand writes the name in both outcomes: the
    // registrar's for a known id, an empty one for 77, which is not registered and comes back
    // unchanged.
    std::wstring registrarName = L"stale";
    second->SetName(L"Second");
    EXPECT_EQ(gui.Controller().ToLocalCommand(b, registrarName), 300);
    EXPECT_EQ(registrarName, L"Second");
    EXPECT_EQ(gui.Controller().ToLocalCommand(77, registrarName), 77);
    EXPECT_EQ(registrarName, L"");

    // The separator once, under 0, though Build ran twice; three commands and it.
    EXPECT_EQ(registry.GetCommands().size(), 4u);
    ASSERT_NE(registry.FindCommand(0), nullptr);
    EXPECT_EQ(registry.FindCommand(0)->name, L"Gui.Separator");
    EXPECT_TRUE(registry.FindCommand(0)->hidden);
    EXPECT_TRUE(gui.Controller().IsCommandAvailable(L"Gui.Separator", 0));

    // A repeated pair is refused by the registry while the registrar's own tables follow.
    first->RegisterCommand(300, L"File.Open.Again", false, false, false);
    EXPECT_EQ(registry.FindCommand(uint32_t(a))->name, L"File.Open");
    EXPECT_EQ(first->GetCommandName(300), L"File.Open.Again");
    EXPECT_EQ(first->GetNameTable().at(L"File.Open.Again"), 300u);
    EXPECT_EQ(registry.GetCommands().size(), 4u);

    registry.Clear();
    EXPECT_EQ(registry.FindCommandId(300, first), -1);
    // Registered without a name this time, so there is no name by which to claim the old id back.
    // 10000 to 10002 were handed out, which makes 10003 the next.
    EXPECT_NE(registry.RegisterCommand(first, 300), nullptr);
    EXPECT_EQ(registry.FindCommandId(300, first), 10003) << "the ids go on after Clear";
}

// As every new frame and every rebuild does: the registrar goes, a new one registers the same
// commands; the registry is also cleared at times. Ids must neither climb nor move.
TEST(CommandRegistry, CommandsRegisteredAgainKeepTheirIds)
{
    Built gui;
    RecordingTarget target;
    const std::vector<TestRegistrar::Command> commands{{300, L"File.Open"}, {301, L"File.Save"}};
    TestRegistrar* frame = gui.Add(new TestRegistrar(&target, commands));
    // Two commands of one name held at once get an id each; the two ids stay the name's.
    gui.Add(new TestRegistrar(&target, {{300, L"File.Open"}}));
    gui.Controller().Build();
    const int32_t open = gui.Controller().GetCommandId(L"File.Open");
    const int32_t save = gui.Controller().GetCommandId(L"File.Save");
    // The ids held now, in ascending order. Two equal lists mean that no id was added, lost or
    // exchanged for another.
    const auto ids = [&gui] {
        std::vector<uint32_t> held;
        for (const auto& [id, info] : gui.Registry().GetCommands())
            held.push_back(id);
        return held;
    };
    const std::vector<uint32_t> first = ids();

    for (int round = 0; round < 500; ++round) {
        SCOPED_TRACE(round);
        // The registrar has to leave the controller before it is deleted; from then on it belongs
        // to the test.
        gui.Controller().RemoveRegistrar(frame, nullptr);
        delete frame;
        // In odd rounds the registry is emptied as well, which also takes the separator and the
        // commands of the registrar that stays. Build has to enter them again under their old ids.
        if (round % 2)
            gui.Registry().Clear();
        // The same names under other local ids still keep their ids.
        frame = gui.Add(new TestRegistrar(&target, {{uint32_t(400 + round), L"File.Save"}, {301, L"File.Open"}}));
        // The new registrar lists File.Save first and File.Open second, the reverse of the first
        // one, so ids handed out by order instead of by name would change places here.
        gui.Controller().Build();
        ASSERT_EQ(ids(), first);
        ASSERT_EQ(gui.Controller().GetCommandId(L"File.Open"), open);
        ASSERT_EQ(gui.Controller().GetCommandId(L"File.Save"), save);
    }

    // A name never seen takes a fresh id, none that a name was given before.
    MCommandInfo* added = gui.Registry().RegisterCommand(frame, 302, L"File.Close");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->name, L"File.Close");
    // The list is ascending, so its last entry is the highest id in use. After 500 rebuilds the
    // next number is still the one right behind it.
    EXPECT_EQ(added->globalId, first.back() + 1);
}

// Once every id below the frame's own was handed out, freed ids come back; with none free,
// nothing is entered.
TEST(CommandRegistry, RegistrarIdsStayBelowTheFramesOwn)
{
    // A registry without a controller holds no separator and no other commands, so the whole range
    // of ids is at the test's disposal.
    MCommandInfoManager registry;
    TestRegistrar kept, filler, late;
    // The first to register, it gets kFirstCommandId, the id that the second half of the test
    // frees and hands round.
    ASSERT_NE(registry.RegisterCommand(&kept, 1, L"Keep.Me"), nullptr);
    const int32_t range = int32_t(MCommandInfoManager::kCommandIdLimit - MCommandInfoManager::kFirstCommandId);
    // Keep.Me already holds one id, so the local ids 1 to range - 1 use up exactly the rest. The
    // last of them gets kCommandIdLimit - 1; the limit itself is not handed out.
    for (int32_t local = 1; local < range; ++local)
        ASSERT_NE(registry.RegisterCommand(&filler, local), nullptr) << local;
    EXPECT_EQ(registry.GetCommands().rbegin()->first, MCommandInfoManager::kCommandIdLimit - 1);

    const size_t full = registry.GetCommands().size();
    // Refused with a name and without one. The refusal must leave no trace: the count stays, and
    // neither the pair nor the name can be found afterwards.
    for (const wchar_t* name : {L"", L"Late.Command"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(registry.RegisterCommand(&late, 7, name), nullptr);
        EXPECT_EQ(registry.GetCommands().size(), full);
        EXPECT_EQ(registry.FindCommandId(7, &late), -1);
        EXPECT_EQ(registry.FindCommandByName(L"Late.Command"), nullptr);
    }

    // Freed: its name's id first goes back to that name; then a newcomer may take it.
    registry.RemoveCommandsOf(&kept);
    ASSERT_NE(registry.RegisterCommand(&kept, 1, L"Keep.Me"), nullptr);
    EXPECT_EQ(registry.FindCommandId(1, &kept), int32_t(MCommandInfoManager::kFirstCommandId));
    // Keep.Me's id is now the only free one. It is remembered for that name, but with no fresh id
    // left a newcomer gets it all the same.
    registry.RemoveCommandsOf(&kept);
    ASSERT_NE(registry.RegisterCommand(&late, 7, L"Late.Command"), nullptr);
    EXPECT_EQ(registry.FindCommandId(7, &late), int32_t(MCommandInfoManager::kFirstCommandId));
    EXPECT_EQ(registry.RegisterCommand(&kept, 1, L"Keep.Me"), nullptr) << "its id is held by another";
    registry.RemoveCommandsOf(&late);
    // Late.Command is gone, so the id is free and returns to the name it was first given to.
    ASSERT_NE(registry.RegisterCommand(&kept, 1, L"Keep.Me"), nullptr);
    EXPECT_EQ(registry.FindCommandId(1, &kept), int32_t(MCommandInfoManager::kFirstCommandId));
}

TEST(CommandRegistry, CommandsComeBackToTheirRegistrarUnderTheLocalId)
{
    Built gui;
    RecordingTarget target;
    // Three kinds of local id: an ordinary one, 0, and -1, which stands for "no command" in the
    // checks further down.
    TestRegistrar* registrar =
        gui.Add(new TestRegistrar(&target, {{57643, L"Edit.Undo"}, {0, L"Edit.Zero"}, {uint32_t(-1), L"Edit.None"}}));
    gui.Controller().Build();
    MCommandInfoManager& registry = gui.Registry();
    const UINT undo = UINT(registry.FindCommandId(57643, registrar));
    const UINT zero = UINT(registry.FindCommandId(0, registrar));
    // The registrar's table holds it as uint32_t(-1); the same bits are looked up here as the int
    // -1.
    const UINT none = UINT(registry.FindCommandId(-1, registrar));

    CCmdUI ui;
    // Code 0 is MFC's CN_COMMAND, which executes the command; -1 is CN_UPDATE_COMMAND_UI, which
    // asks for its state and passes a CCmdUI along.
    EXPECT_TRUE(gui.Controller().OnCmdMsg(undo, 0, nullptr, nullptr));
    EXPECT_TRUE(gui.Controller().OnCmdMsg(undo, -1, &ui, nullptr));
    // Local id 0 is routed like any other. Only the global id 0 is the separator.
    EXPECT_TRUE(gui.Controller().OnCmdMsg(zero, 0, nullptr, nullptr));
    // The target sees the local ids, in the order of the calls, and the code unchanged.
    ASSERT_EQ(target.routed.size(), 3u);
    EXPECT_EQ(target.routed[0].id, 57643u);
    EXPECT_EQ(target.routed[0].code, 0);
    EXPECT_EQ(target.routed[1].id, 57643u);
    EXPECT_EQ(target.routed[1].code, -1);
    EXPECT_EQ(target.routed[2].id, 0u);

    // Local id -1: never executed, never available, no texts.
    std::wstring text = L"kept";
    EXPECT_FALSE(gui.Controller().OnCmdMsg(none, 0, nullptr, nullptr));
    EXPECT_FALSE(gui.Controller().IsCommandAvailable(L"Edit.None", 0));
    EXPECT_FALSE(gui.Controller().GetStatusPrompt(none, text));
    EXPECT_FALSE(gui.Controller().GetTooltip(none, text));
    // Still three: the calls for the local id -1 did not reach the target.
    EXPECT_EQ(target.routed.size(), 3u);
    EXPECT_FALSE(gui.Controller().OnCmdMsg(99999, 0, nullptr, nullptr)) << "not registered";
    // The target's answer is handed back through the registrar and the controller, so FALSE here
    // must come out as "not handled".
    target.answer = FALSE;
    EXPECT_FALSE(gui.Controller().OnCmdMsg(undo, 0, nullptr, nullptr)) << "the target did not handle it";

    // Availability: the registrar's own check, and never for a command flagged unavailable.
    EXPECT_TRUE(gui.Controller().IsCommandAvailable(L"Edit.Undo", 0));
    registrar->refused = L"Edit.Undo";
    EXPECT_FALSE(gui.Controller().IsCommandAvailable(L"Edit.Undo", 0));
    registrar->RegisterCommand(38619, L"Options", true, false, true);
    EXPECT_FALSE(registrar->IsCommandAvailable(L"Options", 0));

    // The drop-down of a toolbar button reaches ShowDropDown with its local id and rectangle.
    NMTOOLBARW notification{};
    // A toolbar button carries the global id as its item. The registrar must be called with the
    // local one, 57643, and with the rectangle passed beside the notification.
    notification.hdr.code = TBN_DROPDOWN;
    notification.iItem = int(undo);
    RECT button{10, 20, 40, 44};
    // Starts at 5 so that the 0 written by the handler can be told from a result left alone.
    LRESULT result = 5;
    EXPECT_TRUE(gui.Controller().RouteMessage(int(TBN_DROPDOWN), &notification.hdr, &result, &button));
    EXPECT_EQ(result, 0);
    ASSERT_EQ(registrar->dropDowns.size(), 1u);
    EXPECT_EQ(registrar->dropDowns[0].id, 57643u);
    EXPECT_EQ(registrar->dropDowns[0].left, 10);
    EXPECT_EQ(registrar->dropDowns[0].top, 20);
    EXPECT_EQ(registrar->dropDowns[0].right, 40);
    EXPECT_EQ(registrar->dropDowns[0].bottom, 44);
    // Global ids of registrars start at 10000, so 4 belongs to no command and the notification is
    // left to others.
    notification.iItem = 4;
    EXPECT_FALSE(gui.Controller().RouteMessage(int(TBN_DROPDOWN), &notification.hdr, &result, &button));

    // Removing a registrar takes its commands; it stays alive for its owner.
    EXPECT_TRUE(gui.Controller().RemoveRegistrar(registrar, nullptr));
    EXPECT_EQ(registry.FindCommandByName(L"Edit.Undo"), nullptr);
    EXPECT_TRUE(gui.Controller().GetRegistrars().empty());
    // No longer in the controller's list, so the test has to delete it.
    delete registrar;
}

// Knows one toolbar, "Main", whose state is a plain flag. Another name reads as hidden and cannot
// be shown, so a command that passes on the wrong name leaves the flag as it was.
class ToolbarHost : public IGuiToolbarHost {
public:
    bool IsToolbarVisible(const std::wstring& name) const override { return name == L"Main" && visible; }
    void ShowToolbar(const std::wstring& name, bool show) override
    {
        if (name == L"Main")
            visible = show;
    }
    bool visible = true;
};

TEST(CommandRegistry, ToolbarCommandsOfTheInternalRegistrarToggleAndCheck)
{
    ControllerScope scope;
    ToolbarHost host;
    MGuiRegistrarInternal internal(&host);
    // Enters the command into the controller's registry at once, with no AddRegistrar or Build.
    // The last part of the name, "Main", is what the host is asked for.
    internal.RegisterToolbarCommand(5001, L"Gui.Toolbars.Main");
    EXPECT_TRUE(scope.Controller().GetRegistry()->FindCommandByName(L"Gui.Toolbars.Main")->hidden);
    // The steps build on one another, starting from a visible toolbar: execute hides it, the state
    // request then reports 0, execute shows it again, the next request reports 1, and code 1 is
    // not handled. A check of -1 means that the CCmdUI was not touched.
    const struct {
        int code;
        bool handled;
        bool visibleAfter;
        int check;
    } steps[] = {{0, true, false, -1}, {-1, true, false, 0}, {0, true, true, -1}, {-1, true, true, 1}, {1, false, true, -1}};
    for (const auto& s : steps) {
        CCmdUI ui;
        ui.m_nCheck = -1;
        EXPECT_EQ(internal.RouteCommand(5001, s.code, &ui, nullptr), s.handled) << s.code;
        EXPECT_EQ(host.visible, s.visibleAfter) << s.code;
        EXPECT_EQ(ui.m_nCheck, s.check) << s.code;
    }
}

TEST(CommandRegistry, KeysAreOnePerCombinationAndTranslateIntoTheGlobalCommand)
{
    Built gui;
    TestRegistrar* registrar = gui.Add(new TestRegistrar(nullptr, {{40, L"File.Save"}, {41, L"File.Open"}}));
    gui.Controller().Build();
    MCommandInfoManager& registry = gui.Registry();
    MCommandInfo& save = *registry.FindCommandByName(L"File.Save");
    MCommandInfo& open = *registry.FindCommandByName(L"File.Open");

    // The flags are in the order of the table below: Shift, Ctrl, Alt, extended, virtual key. This
    // one is Ctrl+S.
    EXPECT_TRUE(registry.AddAccelerator(save, 'S', false, true, false, false, true));
    // Two keys are the same if key, Shift, Ctrl and Alt agree. The first case is Ctrl+S once more
    // and is refused although it is for another command; Ctrl+Shift+S, Alt+S and plain S are still
    // free.
    const struct {
        bool shift, ctrl, alt, extended, virtualKey;
        bool added;
    } cases[] = {
        {false, true, false, true, false, false}, // only the virtual and extended flags differ
        {true, true, false, false, true, true},
        {false, false, true, false, true, true},
        {false, false, false, false, true, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(registry.AddAccelerator(open, 'S', c.shift, c.ctrl, c.alt, c.extended, c.virtualKey), c.added);
    ASSERT_EQ(open.keys.size(), 3u);
    EXPECT_EQ(open.keys[0].modifiers, FVIRTKEY | FSHIFT | FCONTROL);
    EXPECT_EQ(open.keys[1].modifiers, FVIRTKEY | FALT);
    EXPECT_EQ(registry.FindCommandByKey('S', false, true, false), &save);
    // Nobody has S with all three modifiers; a partial match does not count.
    EXPECT_EQ(registry.FindCommandByKey('S', true, true, true), nullptr);

    // Tables of a module keep their flags and mark the keys extended; ids the registrar does
    // not have miss.
    guitest::ResourceModule module;
    // Four words an entry: flags, key, command id, padding; 0x80 marks the last entry. Ctrl+O goes
    // to the local id 41, File.Open. F2 names 99, which this registrar does not have.
    const uint16_t table[] = {FVIRTKEY | FCONTROL, 'O', 41, 0, 0x80 | FVIRTKEY, VK_F2, 99, 0};
    hvn::win::RegisterResource(module.Handle(), RT_ACCELERATOR, MAKEINTRESOURCEW(900), table, sizeof table);
    registrar->RegisterAcceleratorTable(module.Handle(), 900);
    registrar->RegisterAcceleratorTable(module.Handle(), 901); // none: nothing
    // The three keys added by hand and Ctrl+O from the table; the entry for 99 added none.
    ASSERT_EQ(open.keys.size(), 4u);
    EXPECT_EQ(open.keys[3].extended, 1);
    EXPECT_EQ(open.keys[3].modifiers, FVIRTKEY | FCONTROL);

    // Key-downs (256 and 260; the latter with Alt down) become the global command, never in
    // an edit control.
    hvn::win::ResetInputState();
    // F2 is still free, because the table's entry for it was passed over.
    EXPECT_TRUE(registry.AddAccelerator(save, VK_F2, false, false, false, false, true));
    HWND editControl = CreateWindowExW(0, L"Edit", L"", WS_CHILD, 0, 0, 10, 10, gui.main.Handle(), nullptr,
                                       nullptr, nullptr);
    ASSERT_NE(editControl, nullptr);
    // F2 belongs to File.Save and Alt+S to File.Open. Bit 29 of the context is set while Alt is
    // down, as it is in a real WM_SYSKEYDOWN. A key-up, a key that nobody has and a press inside
    // the edit control must give no command.
    const struct {
        HWND window;
        UINT message;
        WPARAM key;
        uint32_t command; // 0: none
        LPARAM context = 0;
    } presses[] = {
        {gui.main.Handle(), WM_KEYDOWN, VK_F2, save.globalId},
        {gui.main.Handle(), WM_SYSKEYDOWN, 'S', open.globalId, LPARAM(1) << 29},
        {gui.main.Handle(), WM_KEYUP, VK_F2, 0},
        {gui.main.Handle(), WM_KEYDOWN, 'Q', 0},
        {editControl, WM_KEYDOWN, VK_F2, 0},
    };
    for (const auto& p : presses) {
        // Empties the window's log, so that the count below covers this press alone.
        gui.main.Take();
        MSG msg{p.window, p.message, p.key, p.context, 0, {0, 0}};
        EXPECT_EQ(gui.Controller().PreTranslateMessage(CWnd::FromHandle(gui.main.Handle()), &msg), p.command != 0)
            << p.message << " " << p.key;
        const auto commands = gui.main.Take();
        ASSERT_EQ(commands.size(), p.command ? 1u : 0u);
        if (p.command) {
            // The low word is the global id and the high word 1, the mark by which WM_COMMAND
            // tells an accelerator from a menu item. The id therefore has to fit into 16 bits.
            EXPECT_EQ(commands[0].wParam, MAKEWPARAM(p.command, 1));
        }
    }
    DestroyWindow(editControl);
}

TEST(CommandRegistry, KeysReadAsTheirNamesJoinedByPlus)
{
    // Ctrl is written before Shift and before Alt. The extended flag chooses between two keys with
    // one code: VK_INSERT is "Ins" with it and "Num 0" of the number pad without it. VK_F1 + 4 is
    // F5.
    const struct {
        uint16_t key;
        bool shift, ctrl, alt, extended;
        const wchar_t* text;
    } cases[] = {
        {'S', true, true, false, false, L"Ctrl+Shift+S"},
        {VK_TAB, false, false, true, true, L"Alt+TAB"},
        {VK_BACK, false, false, false, true, L"Backspace"},
        {VK_INSERT, false, false, false, true, L"Ins"},
        {VK_INSERT, false, false, false, false, L"Num 0"},
        {VK_F1 + 4, false, true, true, false, L"Ctrl+Alt+F5"},
        {VK_SPACE, false, false, false, true, L"Space"}, // no extended name: the plain one
    };
    for (const auto& c : cases)
        EXPECT_EQ(MCommandInfoManager::FormatKey(c.key, c.shift, c.ctrl, c.alt, c.extended), c.text) << c.key;
    MCommandInfo info;
    info.keys.push_back(MCommandKey{0, FVIRTKEY | FSHIFT, 'A'});
    EXPECT_EQ(MCommandInfoManager::GetKeyText(info, 0), L"Shift+A");
    // An index past the last key gives an empty text.
    EXPECT_EQ(MCommandInfoManager::GetKeyText(info, 1), L"");
}

TEST(CommandRegistry, PromptsAndTooltipsComeFromTheLocalIdsString)
{
    guitest::ResourceModule module;
    // The part before the line break is the status prompt, the part behind it the tooltip. 700 has
    // both, 701 only a prompt. The prompt of 702 has 5 + 90 = 95 characters, more than a tooltip
    // buffer takes, and one of them lies outside ASCII.
    static const std::wstring texts[] = {
        L"Saves the project\nSave", L"Opens a project",
        L"Caf\u00e9 " + std::wstring(90, L'x') + L"\nTip"};
    // The entries point into `texts`, so those strings must stay as they are while the table is in
    // use.
    static const hvn::win::StringTableEntry table[] = {{700, texts[0].c_str(), UINT(texts[0].size())},
                                                       {701, texts[1].c_str(), UINT(texts[1].size())},
                                                       {702, texts[2].c_str(), UINT(texts[2].size())}};
    hvn::win::RegisterStringTable(module.Handle(), table, 3);

    Built gui;
    TestRegistrar* registrar = gui.Add(new TestRegistrar(nullptr, {{700, L"A"}, {701, L"B"}, {702, L"C"}, {703, L"D"}}));
    gui.Controller().Build();
    MCommandInfoManager& registry = gui.Registry();
    const auto id = [&](uint32_t local) { return uint32_t(registry.FindCommandId(int32_t(local), registrar)); };
    // The two calls differ when there is nothing to say: GetStatusPrompt answers true for a known
    // command even if it has no string, GetTooltip only if there is a tip. Text that cannot be
    // filled keeps what it held.
    const struct {
        uint32_t local;
        bool prompt;
        const wchar_t* promptText;
        bool tip;
        const wchar_t* tipText;
    } cases[] = {
        {700, true, L"Saves the project", true, L"Save"},
        {701, true, L"Opens a project", false, L"kept"},
        {703, true, L"kept", false, L"kept"}, // no string at all
    };
    for (const auto& c : cases) {
        std::wstring prompt = L"kept", tip = L"kept";
        EXPECT_EQ(gui.Controller().GetStatusPrompt(id(c.local), prompt), c.prompt) << c.local;
        EXPECT_EQ(prompt, c.promptText);
        EXPECT_EQ(gui.Controller().GetTooltip(id(c.local), tip), c.tip) << c.local;
        EXPECT_EQ(tip, c.tipText);
    }
    EXPECT_EQ(MCommandInfoManager::GetCommandTooltip(*registry.FindCommand(id(700))), L"Save");
    std::wstring text = L"x";
    EXPECT_TRUE(gui.Controller().GetStatusPrompt(0, text)) << "the separator: nothing to say, handled";
    EXPECT_EQ(text, L"x");
    // No command has this id, unlike the separator above, so the request is not handled.
    EXPECT_FALSE(gui.Controller().GetStatusPrompt(4711, text));

    // Tooltip requests: identifiers that are windows are not the controller's.
    NMTTDISPINFOW wide{};
    wide.hdr.code = TTN_NEEDTEXTW;
    // The tool's id is the global command id, from which the controller finds the string.
    wide.hdr.idFrom = id(700);
    EXPECT_TRUE(gui.Controller().IsCommandTooltipRequest(&wide.hdr));
    wide.uFlags = TTF_IDISHWND;
    EXPECT_FALSE(gui.Controller().IsCommandTooltipRequest(&wide.hdr));
    text.clear();
    EXPECT_TRUE(gui.Controller().GetTooltipText(&wide.hdr, false, text));
    EXPECT_EQ(text, L"Save");
    wide.hdr.idFrom = id(701);
    // With the flag false the command's own string counts, and 701 has no tip. With true the text
    // passed in is the source, and its part behind the line break comes back.
    text = L"Given prompt\nGiven";
    EXPECT_FALSE(gui.Controller().GetTooltipText(&wide.hdr, false, text));
    EXPECT_TRUE(gui.Controller().GetTooltipText(&wide.hdr, true, text));
    EXPECT_EQ(text, L"Given");
    // The separator is answered with an empty tip, which replaces the text passed in;
    // GetStatusPrompt above left it alone.
    wide.hdr.idFrom = 0;
    EXPECT_TRUE(gui.Controller().GetTooltipText(&wide.hdr, false, text));
    EXPECT_EQ(text, L"");

    // Both buffers take 79 units and the end; the ANSI one in Windows-1252.
    std::wstring prompt;
    gui.Controller().GetStatusPrompt(id(702), prompt);
    gui.Controller().SetTooltipText(&wide.hdr, prompt);
    // szText has 80 units, so the first 79 of the 95 characters fit in front of the closing zero.
    EXPECT_EQ(std::wstring(wide.szText), prompt.substr(0, 79));
    NMTTDISPINFOA ansi{};
    ansi.hdr.code = TTN_NEEDTEXTA;
    gui.Controller().SetTooltipText(&ansi.hdr, prompt);
    // Counted in bytes: the accented letter takes one, so 79 characters fill 79 bytes and the last
    // is still an 'x'.
    ASSERT_EQ(std::strlen(ansi.szText), 79u);
    EXPECT_EQ(uint8_t(ansi.szText[3]), 0xE9u) << "one byte in the ANSI code page";
    EXPECT_EQ(ansi.szText[78], 'x');
    hvn::win::UnregisterStringTable(module.Handle());
}

// The middle pixel of an image drawn over white.
COLORREF DrawnImage(const IImageList& list, long index)
{
    const long width = list.GetItemWidth(), height = list.GetItemHeight();
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(int(width), int(height), 1, 32, nullptr);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    const RECT all{0, 0, int(width), int(height)};
    // A cell that is empty or fully transparent leaves this white, which the caller takes as "no
    // image".
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    list.Draw(*CDC::FromHandle(dc), index, CPoint(0, 0), false, false);
    const COLORREF pixel = GetPixel(dc, int(width / 2), int(height / 2));
    // The bitmap must leave the device context before it is deleted; GDI does not delete one that
    // is still selected.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixel;
}

TEST(CommandRegistry, EveryKindTakesTheCellsOfTheToolbarsBitmapWhateverWidthItsStripsHave)
{
    guitest::ResourceModule module;
    const HMODULE m = module.Handle();
    // Bitmaps of 2, 3 and 1 cells; ONE's strips are wider, TWO's large one narrower and its
    // small one missing.
    const uint16_t one[] = {1, 16, 16, 2, 50, 51};
    const uint16_t two[] = {1, 16, 16, 3, 52, 53, 54};
    const uint16_t three[] = {1, 16, 16, 1, 55};
    hvn::win::RegisterResource(m, RT_TOOLBAR, L"TOOLBAR::ONE", one, sizeof one);
    hvn::win::RegisterResource(m, RT_TOOLBAR, L"TOOLBAR::TWO", two, sizeof two);
    hvn::win::RegisterResource(m, RT_TOOLBAR, L"TOOLBAR::THREE", three, sizeof three);
    std::vector<std::vector<uint8_t>> bitmaps;
    for (const auto& [name, cells] : {std::pair{L"TOOLBAR::ONE", 2}, {L"TOOLBAR::TWO", 3}, {L"TOOLBAR::THREE", 1}}) {
        // Growing the outer vector moves the inner ones, and a move keeps their buffers, so the
        // addresses registered for earlier bars stay valid.
        bitmaps.push_back(guitest::BitmapResource(16 * cells, 16, std::vector<COLORREF>(size_t(16 * cells * 16), 0)));
        hvn::win::RegisterResource(m, RT_BITMAP, name, bitmaps.back().data(), bitmaps.back().size());
    }
    guitest::PngResources strips(m);
    // In cells: ONE has 96 / 24 = 4 large and 64 / 16 = 4 small for its 2 commands, TWO has 24 /
    // 24 = 1 large for its 3, and THREE has one of each, as needed.
    ASSERT_TRUE(strips.Add(L"TOOLBAR_LARGE::ONE", 96, 24, 0xFF00FF00u));
    ASSERT_TRUE(strips.Add(L"TOOLBAR_SMALL::ONE", 64, 16, 0xFF00FF00u));
    ASSERT_TRUE(strips.Add(L"TOOLBAR_LARGE::TWO", 24, 24, 0xFF0000FFu));
    ASSERT_TRUE(strips.Add(L"TOOLBAR_LARGE::THREE", 24, 24, 0xFFFF0000u));
    ASSERT_TRUE(strips.Add(L"TOOLBAR_SMALL::THREE", 16, 16, 0xFFFF0000u));

    Built gui;
    TestRegistrar* registrar = gui.Add(
        new TestRegistrar(nullptr, {{50, L"A"}, {51, L"B"}, {52, L"C"}, {53, L"D"}, {54, L"E"}, {55, L"F"}}));
    gui.Controller().Build();
    for (const wchar_t* bar : {L"TOOLBAR::ONE", L"TOOLBAR::TWO", L"TOOLBAR::THREE"})
        registrar->RegisterToolbar(m, bar);
    MCommandInfoManager& registry = gui.Registry();
    // 2 + 3 + 1 = 6 cells in each kind, whatever the strips hold. That keeps one imageIndex valid
    // for a command in every kind.
    for (int kind : {0, 2, 3})
        EXPECT_EQ(registry.GetImageList(kind)->GetItemCount(), 6) << kind;
    const COLORREF none = RGB(255, 255, 255);
    // Kind 3 takes the large strips, kind 2 the small ones. C gets the single cell of TWO's large
    // strip and D, behind it, stays empty; C is empty in kind 2, where TWO has no strip. F at
    // index 5 is red in both, so neither ONE's surplus cells nor TWO's lacking ones have shifted
    // it.
    const struct {
        int kind;
        const wchar_t* command;
        COLORREF colour;
    } cases[] = {
        {3, L"B", RGB(0, 255, 0)}, {3, L"C", RGB(0, 0, 255)}, {3, L"D", none}, {3, L"F", RGB(255, 0, 0)},
        {2, L"B", RGB(0, 255, 0)}, {2, L"C", none},           {2, L"F", RGB(255, 0, 0)},
    };
    for (const auto& c : cases) {
        const MCommandInfo* info = registry.FindCommandByName(c.command);
        ASSERT_NE(info, nullptr);
        // Blending leaves a unit of rounding.
        const COLORREF drawn = DrawnImage(*registry.GetImageList(c.kind), info->imageIndex);
        // Takes red, green and blue out of the COLORREF one after the other.
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int((drawn >> shift) & 0xFF), int((c.colour >> shift) & 0xFF), 2)
                << "kind " << c.kind << " " << std::string(c.command, c.command + 1);
    }
}

TEST(CommandRegistry, ToolbarImagesFollowOneAnotherInEveryKindAndMenusFillOnlyEmptyCaptions)
{
    guitest::ResourceModule module;
    const HMODULE m = module.Handle();
    // Two bars: 2 images then 3, a separator between.
    const uint16_t first[] = {1, 16, 16, 3, 50, 0, 51};
    // Local id 53 has no command in this test, but its cell still counts.
    const uint16_t second[] = {1, 16, 16, 3, 52, 53, 54};
    const std::vector<uint8_t> firstBitmap = guitest::BitmapResource(32, 16, std::vector<COLORREF>(32 * 16, RGB(255, 0, 255)));
    const std::vector<uint8_t> secondBitmap = guitest::BitmapResource(48, 16, std::vector<COLORREF>(48 * 16, RGB(0, 0, 255)));
    hvn::win::RegisterResource(m, RT_TOOLBAR, L"TOOLBAR::ONE", first, sizeof first);
    hvn::win::RegisterResource(m, RT_TOOLBAR, L"TOOLBAR::TWO", second, sizeof second);
    hvn::win::RegisterResource(m, RT_BITMAP, L"TOOLBAR::ONE", firstBitmap.data(), firstBitmap.size());
    hvn::win::RegisterResource(m, RT_BITMAP, L"TOOLBAR::TWO", secondBitmap.data(), secondBitmap.size());
    guitest::PngResources strips(m);
    ASSERT_TRUE(strips.Add(L"TOOLBAR_LARGE::ONE", 48, 24, 0xFF00FF00u));
    ASSERT_TRUE(strips.Add(L"TOOLBAR_SMALL::ONE", 32, 16, 0xFF00FF00u));
    ASSERT_TRUE(strips.Add(L"TOOLBAR_LARGE::TWO", 72, 24, 0xFF0000FFu));
    ASSERT_TRUE(strips.Add(L"TOOLBAR_SMALL::TWO", 48, 16, 0xFF0000FFu));

    Built gui;
    TestRegistrar* registrar =
        gui.Add(new TestRegistrar(nullptr, {{50, L"A"}, {51, L"B"}, {52, L"C"}, {54, L"E"}, {60, L"Menu.Only"}}));
    gui.Controller().Build();
    registrar->RegisterToolbar(m, L"TOOLBAR::ONE");
    registrar->RegisterToolbar(m, L"TOOLBAR::TWO");
    MCommandInfoManager& registry = gui.Registry();
    // The separator in the first bar takes no cell, so A and B are 0 and 1. The second bar goes on
    // at 2; the cell of local id 53 takes 3, which leaves 4 for E.
    const struct {
        const wchar_t* name;
        int image;
    } images[] = {{L"A", 0}, {L"B", 1}, {L"C", 2}, {L"E", 4}};
    for (const auto& c : images)
        EXPECT_EQ(registry.FindCommandByName(c.name)->imageIndex, c.image) << c.name;
    // No toolbar shows this command, and -1 stands for "no image".
    EXPECT_EQ(registry.FindCommandByName(L"Menu.Only")->imageIndex, -1);
    // 2 + 3 = 5 images in each kind. A kind that does not exist, 7, still gives a list with cells
    // 16 wide instead of null.
    const struct {
        int kind;
        long count, width;
    } kinds[] = {{0, 5, 16}, {1, 5, 16}, {2, 5, 16}, {3, 5, 24}, {7, 5, 16}};
    for (const auto& k : kinds) {
        IImageList* list = registry.GetImageList(k.kind);
        ASSERT_NE(list, nullptr) << k.kind;
        EXPECT_EQ(list->GetItemCount(), k.count) << k.kind;
        EXPECT_EQ(list->GetItemWidth(), k.width) << k.kind;
    }
    EXPECT_EQ(registry.GetImageSize(L"large_png").cy, 24);

    // Menu texts become captions only where none is set, cut to 511 characters.
    registry.FindCommandByName(L"B")->caption = L"Kept";
    HMENU menu = CreateMenu();
    HMENU popup = CreatePopupMenu();
    const std::wstring longText(600, L'x');
    AppendMenuW(popup, MF_STRING, 50, L"&Open...");
    AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(popup, MF_STRING, 51, L"Replaced?");
    AppendMenuW(popup, MF_STRING, 60, longText.c_str());
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), L"File");
    // The commands sit in the popup while the outer menu is passed, so the import has to go down
    // into submenus. The items carry local ids, which is why it needs the registrar.
    registry.ImportMenuCaptions(menu, registrar);
    // Destroys the popup as well, since it is a submenu of this one.
    DestroyMenu(menu);
    EXPECT_EQ(registry.FindCommandByName(L"A")->caption, L"&Open...");
    // With false the three dots at the end are cut off and the ampersand stays; the controller's
    // call below gives the caption in full.
    EXPECT_EQ(MCommandInfoManager::GetCommandCaption(*registry.FindCommandByName(L"A"), false), L"&Open");
    EXPECT_EQ(gui.Controller().GetCommandCaption(L"A"), L"&Open...");
    EXPECT_EQ(registry.FindCommandByName(L"B")->caption, L"Kept");
    EXPECT_EQ(registry.FindCommandByName(L"Menu.Only")->caption, std::wstring(511, L'x'));
    // An unknown name gives an empty caption.
    EXPECT_EQ(gui.Controller().GetCommandCaption(L"Nobody"), L"");
}

} // namespace
