// The main frame's handler binding: what is bound under which id, how the invokers refuse
// another target, the update rules as tables, the handlers' calls into the services that
// own the work, and the frame's private messages.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/mfc/CWinApp.h"
#include "platform/win/files/Registry.h"
#include "platform/win/shell/HtmlHelp.h"
#include "platform/win/shell/Shell.h"
#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "platform/win/system/Process.h"
#include "platform/win/window/Window.h"
#include "ui/mainframe/bars/MStatusBar.h"
#include "ui/mainframe/bars/MStatusInfo.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/services/RenderTestLauncher.h"
#include "ui/mainframe/handlers/FrameBinding.h"
#include "ui/mainframe/tests/FrameTestSupport.h"
#include "ui/mainframe/tests/TestFrameHost.h"
#include "ui/mainframe/toolwindows/FrameToolWindows.h"
#include "ui/mainframe/toolwindows/LocateLumacraftDialog.h"
#include "platform/win/window/Prompter.h"
#include "ui/view/CorvanView.h"
#include "ui/controlkit/dialogs/XMessageBox.h"
#include "ui/tooldialogs/supports/NoSupportZonesDialog.h"
#include "ui/tooldialogs/QuestionDialogs.h"
#include "platform/tests/TempFolder.h"

namespace {

using namespace FrameHandling;
using namespace frametest;

// Gives each test its own application, host double, recording services and frame. This frame has
// no window of its own: ids go straight into OnCmdMsg, and what the handlers did is read back from
// the doubles. Facts, answers and recorded calls therefore start fresh in every test.
class FrameHandlers : public ::testing::Test {
protected:
    FrameHandlers()
    {
        // The members are already built when this body runs, so both installed addresses point at
        // live objects. The frame member was built before either install, so its constructor ran
        // without these doubles.
        MainFrameHooks::InstallFrameHost(&host);
        InstallFrameServices(&services);
    }
    ~FrameHandlers() override
    {
        // The hooks keep plain pointers to members of this fixture, so they are taken out before
        // those members die. The frame member is destroyed after this body, with neither double
        // installed any more.
        InstallFrameServices(nullptr);
        MainFrameHooks::InstallFrameHost(nullptr);
    }

    // What an update handler left behind: whether the item can be picked and its tick, 0 for none
    // and 1 for ticked. The two are independent, so a row such as {false, 1} means greyed but
    // ticked.
    struct State {
        bool enabled;
        int check;
        bool operator==(const State& o) const { return enabled == o.enabled && check == o.check; }
    };
    State Update(unsigned id)
    {
        CCmdUI ui;
        ui.m_nID = id;
        // Starting greyed means that an enabled result must come from the handler. A rule that
        // leaves the item alone reads as disabled.
        ui.m_bEnabled = FALSE;
        // The result says that some binding took the id. Without this check an unbound id would
        // look like a rule that greys its item.
        EXPECT_TRUE(frame.OnCmdMsg(id, int(CN_UPDATE_COMMAND_UI), &ui, nullptr)) << id;
        return {ui.m_bEnabled != FALSE, ui.m_nCheck};
    }
    // Checks that the id was taken, not that anything happened: a handler that declines its work
    // still counts as having handled the command. The effect is read from TakeCalls or from the
    // doubles.
    void Command(unsigned id) { EXPECT_TRUE(frame.OnCmdMsg(id, int(CN_COMMAND), nullptr, nullptr)) << id; }
    // Hands out the recorded calls and leaves the list empty, so each comparison covers what
    // happened since the previous take. A test that doesn't care about earlier calls takes them
    // once and drops the result.
    std::vector<Call> TakeCalls() { return std::exchange(services.calls, {}); }

    HelpApp app;
    Host host;
    RecordingServices services;
    // Declared last, so it is built last and destroyed first, while the application, host and
    // services it may work with still exist.
    CMainFrame frame;
};

// ---- the binding table ----------------------------------------------------------------------------

const std::vector<uint32_t> kCommands = {
    32812, 32783, 32781, 32782, 32911, 32784, 33440, 873,   38502, 32920, 33011, 164,   32910, 33232, 32912, 32913, 33533,
    38135, 38458, 32915, 32916, 32917, 32918, 32919, 38137, 38136, 38138, 38139, 38461, 38465, 38466, 38467,
    38585, 38738, 32856, 32854, 33534, 161,   5173,  33692, 32889, 32896, 38760, 32837, 33527, 33508, 32770,
    33621, 38824, 41501, 38588, 38720, 33744, 38735, 33516, 38582, 33441, 33468, 33536, 33680, 33146, 33153, 33236, 33182, 33255, 38697, 38698, 38700, 38701, 38702,
    38703, 38704, 33597, 32960, 32961, 32973, 38248, 33629, 33609, 33610, 33535, 177,   176,   38752, 38775, 38722,
    38723, 38724, 38725, 38726, 38748, 38749, 38750, 33796, 33800, 33799, 33634, 38819, 38820, 32900, 32844,
    32829, 38214, 57609, 57606, 33875, 38814, 38805, 38811, 38812, 38813, 38804, 38810, 33009, 33008, 33006, 33021, 33012,
    33025, 33010, 32408, 178,   181,   183,   184,   185,   180,   182,   179,   188,   189,   150,   151,
    38321, 38769, 38768, 133,   33679, 33736, 33541, 33545, 33544, 33722, 38765, 33154, 33156, 33165, 33234,
    33242, 33199, 33248, 33793, 33249, 33291, 33292, 33293, 33294, 33403, 33519, 33704, 33745, 33706, 33748,
    33705, 33747, 33718, 33701, 33719, 38078, 38079, 38072, 38081, 38073, 38074, 38075, 38076, 38077, 38740,
    38741, 32899, 4324, 33693, 33688, 33699, 33696, 38080, 38243, 38209, 41513, 41512, 41503, 38990, 38991};
// An id may stand in this table and in the command table, as 873 does, because the two kinds are
// compared separately. Some have an update rule without a command, for example 33003 and 33700,
// and 32812 is a command without an update rule. The order has no meaning, since sorted copies are
// compared.
const std::vector<uint32_t> kUpdates = {
    873,   33534, 161,   5173,  33692, 32889, 32896, 38760, 32837, 33527, 33508, 32770, 33621, 38824, 41501,
    38588, 38720, 33744, 38735, 33516, 38582, 33441, 38697, 38698, 38700, 38701, 38702, 38703, 38704, 38243,
    38209, 33597, 32973, 38248, 33629, 33608, 33609, 33610, 177,   176,   38752, 38775, 38722, 38723, 38724, 38725, 38726,
    38748, 38749, 38750, 33796, 33800, 33799, 33634, 38819, 38820, 32900, 32844, 32829, 38214, 38843, 57607,
    57609, 57606, 32800, 33875, 38805, 38811, 38812, 38813, 38804, 38810, 33009, 33008, 33006, 33021, 33012, 178,   181,
    183,   184,   185,   180,   182,   179,   188,   189,   33003, 33736, 33541, 33545, 33544, 33722, 38765,
    33464, 33536, 33146, 33156, 33153, 33236, 33234, 33182, 33242, 33199, 33248, 33793, 33249, 33255, 33403,
    33389, 33699, 33688, 33693, 33696, 33680, 33700, 33519, 33704, 33745, 33706, 33748, 33705, 33747, 33719,
    38078, 38079, 38073, 38074, 38075, 38076, 38077, 32899, 41513, 41512, 41503, 33679, 33718, 4324, 38072,
    38990, 38991};
// Window messages bound through the second dispatcher. Ids of this kind are compared apart from
// commands and updates, so a number here can't clash with one there.
const std::vector<uint32_t> kMessages = {126,  32810, 32811, 32847, 32848, 869,  2524, 2024,
                                         2025, 2026,  2027,  1425,  1438,  1267, 1779, 1780, 563,
                                         287,  529,   530}; // the menu loop: WM_MENUSELECT, WM_ENTER/EXITMENULOOP

// Needs no fixture: the static DescribeCommandHandlers registers into two local dispatchers and
// lists what it bound, so neither a frame object nor services take part.
TEST(FrameBinding, EveryIdIsBoundOnceUnderItsKind)
{
    MFCA::CmdMessageDispatcher commands;
    MFCA::WndMessageDispatcher messages;
    std::vector<Binding> bound;
    CMainFrame::DescribeCommandHandlers(commands, messages, &bound);

    // Pairs each kind with a pointer to its table, so the loop reads the tables in place and
    // copies them just for sorting.
    const std::pair<BindingKind, const std::vector<uint32_t>*> kinds[] = {
        {BindingKind::Command, &kCommands}, {BindingKind::Update, &kUpdates}, {BindingKind::Message, &kMessages}};
    for (const auto& [kind, expected] : kinds) {
        SCOPED_TRACE(int(kind));
        std::vector<uint32_t> ids;
        for (const Binding& b : bound)
            if (b.kind == kind)
                ids.push_back(b.id);
        // Sorting puts equal ids side by side, which is what adjacent_find looks for. It also
        // makes the final comparison independent of the order in which the handlers are
        // registered.
        std::vector<uint32_t> sorted = ids, wanted = *expected;
        std::sort(sorted.begin(), sorted.end());
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "an id bound twice";
        // The expected table gets the same check. An id listed twice here and bound twice in the
        // frame would otherwise compare equal.
        EXPECT_EQ(std::adjacent_find(wanted.begin(), wanted.end()), wanted.end());
        EXPECT_EQ(sorted, wanted);
    }
    // The sizes are pinned as well, so a new binding needs both its id in the table and a raised
    // count here.
    EXPECT_EQ(kCommands.size(), 193u);
    EXPECT_EQ(kUpdates.size(), 141u);
    EXPECT_EQ(kMessages.size(), 20u);
}

// The dispatch abandons the command as failed (the box names the bad cast) and greys its status.
TEST(FrameBinding, AHandlerOnAnotherTargetFailsAsBadCast)
{
    MFCA::CmdMessageDispatcher commands;
    MFCA::WndMessageDispatcher messages;
    CMainFrame::RegisterCommandHandlers(commands, messages);
    // A plain command target that isn't a CMainFrame, so the invoker's cast of the target fails
    // before the handler can run.
    CCmdTarget other;
    CCmdUI ui;
    // Preset to enabled, so the FALSE expected later can come from nothing but the failed update.
    ui.m_bEnabled = TRUE;
    // The prompt log is shared by the whole process. Clearing it lets the count of one below speak
    // for this test alone.
    hvn::win::Prompter::ClearLog();
    // CN_COMMAND is 0, so the first round carries no CCmdUI and the second passes the one under
    // test.
    for (int code : {int(CN_COMMAND), int(CN_UPDATE_COMMAND_UI)}) {
        MFCA::CmdMessage message(other, 873, code, code == 0 ? nullptr : &ui, nullptr);
        MFCA::CmdMessageCall call(message, nullptr, nullptr);
        // A failed handler still counts as a dispatched message: the exception stops inside the
        // command dispatcher and the caller sees TRUE.
        EXPECT_TRUE(commands.DispatchMessage(call)) << code;
    }
    EXPECT_FALSE(ui.m_bEnabled);
    const std::vector<hvn::win::Prompt> asked = hvn::win::Prompter::Log();
    // Two dispatches failed but one box was shown. The command reports its failure to the user,
    // while the update fails silently and greys its item, as it may run again and again while
    // menus are open.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].text.find(L"bad cast"), std::wstring::npos) << asked[0].text;
    CWnd window;
    MFCA::WndMessage message(window, 1438, 0, 0, nullptr);
    MFCA::WndMessageCall call(message, nullptr, nullptr);
    // Unlike the command dispatcher, the one for window messages lets the exception through to its
    // caller.
    EXPECT_THROW(messages.DispatchMessage(call), std::bad_cast);
}

// ---- update rules ---------------------------------------------------------------------------------

TEST_F(FrameHandlers, VendorStepsNeedAKyvernMachineAndTickTheCurrentStep)
{
    // A step is enabled when the vendor is Kyvern, in any letter case, and parts are present. It
    // is ticked when its own number equals the current one: 38722 stands for step 7, so current 7
    // ticks it, and leaves 38723, which is step 3, unticked.
    struct Case {
        const wchar_t* vendor;
        int64_t parts;
        int32_t current;
        unsigned id;
        State state;
    };
    // The rows with no parts and with "Kyverns" both have current step 2, which is 38724's own,
    // yet expect no tick: a greyed step isn't ticked either. "Kyverns" also shows that the whole
    // name must match, not its beginning.
    const Case cases[] = {
        {L"Kyvern", 2, 0, 38724, {true, 0}},   {L"kyvern", 1, 2, 38724, {true, 1}}, {L"KYVERN", 1, 7, 38722, {true, 1}},
        {L"KYVERN", 1, 7, 38723, {true, 0}},   {L"Kyvern", 0, 2, 38724, {false, 0}}, {L"Kyverns", 1, 2, 38724, {false, 0}},
        {L"", 1, 6, 38750, {false, 0}},        {L"kyvern", 1, 6, 38750, {true, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.vendor << " " << c.current);
        services.vendor = c.vendor;
        services.facts[Fact::PartsPresent] = c.parts;
        host.vendorModule.current = c.current;
        EXPECT_EQ(Update(c.id), c.state);
    }
    // The step numbers don't follow the order of the ids, so the mapping is spelled out pair by
    // pair. The commands run with the last row's facts, a Kyvern machine with one part.
    const std::pair<unsigned, int32_t> steps[] = {{38722, 7}, {38723, 3}, {38724, 2}, {38725, 8},
                                                  {38726, 9}, {38748, 4}, {38749, 5}, {38750, 6}};
    for (const auto& [id, step] : steps)
        Command(id);
    EXPECT_EQ(host.vendorModule.started, (std::vector<int32_t>{7, 3, 2, 8, 9, 4, 5, 6}));
}

TEST_F(FrameHandlers, ToolingRulesFollowTheStage)
{
    struct Case {
        unsigned id;
        int64_t stage;
        State state;
    };
    // The tick marks the stage a tool belongs to, and availability is a rule of its own. Tool
    // 33236 at stage 2 is ticked and still usable, while 33699 at stage 4 is ticked but greyed.
    const Case cases[] = {
        {33236, 2, {true, 1}}, {33236, 4, {true, 0}}, {33236, 3, {false, 0}}, {33234, 3, {true, 1}},
        {33182, 4, {true, 0}}, {33182, 5, {true, 1}}, {33182, 6, {false, 0}}, {33255, 4, {true, 0}},
        {33255, 8, {true, 1}}, {33255, 2, {false, 0}}, {33699, 4, {false, 1}}, {33699, 1, {true, 0}},
        {33688, 2, {false, 1}}, {33688, 4, {true, 0}}, {33153, 4, {true, 1}}, {33153, 1, {true, 0}},
        {33403, 8, {true, 0}}, {33389, 3, {false, 0}}, {33249, 4, {true, 0}}, {33249, 3, {false, 0}},
        {33199, 4, {false, 0}}, {33700, 1, {false, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " at stage " << c.stage);
        services.facts[Fact::ToolingStage] = c.stage;
        EXPECT_EQ(Update(c.id), c.state);
    }
    // Stage 3, 4 or 6 with a selection; the frame's own tooling state opens the export.
    services.facts[Fact::ToolingStage] = 6;
    // The stage alone isn't enough for 33693. With stage 6 and nothing selected it stays greyed,
    // and one selected part enables it.
    EXPECT_EQ(Update(33693), (State{false, 0}));
    services.facts[Fact::SelectedParts] = 1;
    EXPECT_EQ(Update(33693), (State{true, 0}));
    // Two facts can open 33249. The table has it enabled by tooling stage 4, and here the stage
    // stays at 6 while the frame's own state 8 enables it.
    services.facts[Fact::FrameToolingState] = 8;
    EXPECT_EQ(Update(33249), (State{true, 0}));
}

TEST_F(FrameHandlers, SupportTypesAreDisabledOnSurfacesOfTypes15And16)
{
    // Type -1 disables the commands too. Type 17 is enabled, so the rule picks out 15 and 16
    // themselves rather than everything from 15 upwards.
    const std::pair<int64_t, bool> cases[] = {{-1, false}, {15, false}, {16, false}, {0, true}, {3, true}, {17, true}};
    for (const auto& [type, enabled] : cases) {
        services.facts[Fact::FirstPartSupportType] = type;
        for (unsigned id : {178u, 179u, 180u, 181u, 182u, 183u, 184u, 185u, 188u, 189u})
            EXPECT_EQ(Update(id).enabled, enabled) << id << " type " << type;
    }
    services.facts[Fact::FirstPartSupportType] = 3;
    // Even where the type is enabled, command 178 makes no call that the recording services would
    // see.
    Command(178);
    EXPECT_TRUE(TakeCalls().empty());
}

// Selecting all of a support surface and deselecting need the support module and the first
// part's current surface.
TEST_F(FrameHandlers, SupportSelectionNeedsTheModuleAndASurface)
{
    // Both conditions must hold: mode 1 and a surface number of 0 or more. Surface 0 is a real
    // surface, so it enables, while -1 means there is none. Surface 2 in mode 0 shows that the
    // surface alone doesn't do it.
    const struct {
        int32_t mode;
        int64_t surface;
        bool enabled;
    } cases[] = {{0, 2, false}, {1, -1, false}, {1, 0, true}, {1, 2, true}};
    for (const auto& c : cases) {
        host.mode = c.mode;
        services.facts[Fact::FirstPartSupportSurfaces] = c.surface;
        for (unsigned id : {33008u, 33009u})
            EXPECT_EQ(Update(id).enabled, c.enabled) << id << " mode " << c.mode << " surface " << c.surface;
    }
    host.mode = 0;
}

TEST_F(FrameHandlers, TheTwoDWindowTickFollowsItsOwnerAndStaysWhenNoWindowFits)
{
    // The fact has three answers: 1 sets the tick, 0 clears it and -1 leaves it as it was. The two
    // rows with -1 start from different ticks to show that the old value survives.
    const struct {
        int64_t shown;
        int before, after;
    } cases[] = {{1, 0, 1}, {0, 1, 0}, {-1, 1, 1}, {-1, 0, 0}};
    for (const auto& c : cases) {
        services.facts[Fact::SupportPageForSurfaceVisible] = c.shown;
        // Built by hand rather than through Update, because the tick has to be set before the
        // handler runs.
        CCmdUI ui;
        ui.m_nID = 33003;
        ui.m_bEnabled = FALSE;
        ui.m_nCheck = c.before;
        ASSERT_TRUE(frame.OnCmdMsg(33003, int(CN_UPDATE_COMMAND_UI), &ui, nullptr));
        // The item is enabled in all the rows, also when no window fits and the tick is left
        // alone.
        EXPECT_TRUE(ui.m_bEnabled);
        EXPECT_EQ(ui.m_nCheck, c.after) << c.shown << " from " << c.before;
    }
}

TEST_F(FrameHandlers, ExclusiveToolDialogsHoldBackTheTools)
{
    // One row gives the visible windows and the selection, then the expected state of three tools.
    // The bottom plane wants at least one selected part, the tetra shell exactly one, and the
    // perforator doesn't depend on the selection.
    struct Case {
        std::set<Window> visible;
        int64_t selected;
        State bottomPlane, perforator, tetraShell;
    };
    // Not every window holds back every tool. ExclusiveTool4 leaves the bottom plane usable, and
    // the visible perforator greys itself and the tetra shell but not the bottom plane. A visible
    // bottom plane is ticked and holds back none of the three.
    const Case cases[] = {
        {{}, 1, {true, 0}, {true, 0}, {true, 0}},
        {{}, 2, {true, 0}, {true, 0}, {false, 0}},
        {{}, 0, {false, 0}, {true, 0}, {false, 0}},
        {{Window::TetraShell}, 1, {false, 0}, {false, 0}, {false, 1}},
        {{Window::ExclusiveTool3}, 1, {false, 0}, {false, 0}, {false, 0}},
        {{Window::ExclusiveTool4}, 1, {true, 0}, {false, 0}, {false, 0}},
        {{Window::Perforator}, 1, {true, 0}, {false, 1}, {false, 0}},
        {{Window::BottomPlane}, 1, {true, 1}, {true, 0}, {true, 0}},
    };
    // Parts are present throughout, so a greyed tool in these rows is due to the windows or the
    // selection.
    services.facts[Fact::PartsPresent] = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.visible.size() << " " << c.selected);
        services.visible = c.visible;
        services.facts[Fact::SelectedParts] = c.selected;
        EXPECT_EQ(Update(32889), c.bottomPlane);
        EXPECT_EQ(Update(38760), c.perforator);
        EXPECT_EQ(Update(32770), c.tetraShell);
    }
    // While one is visible the perforator does not even ask for the contract.
    services.visible = {Window::TetraShell};
    // Drops whatever has been recorded so far, so the empty list below belongs to the one command
    // after it.
    TakeCalls();
    Command(38760);
    EXPECT_TRUE(TakeCalls().empty());
    // Made once; an existing one, even hidden, is left as it is.
    services.visible.clear();
    Command(38760);
    // The first command made the perforator visible. Clearing that set while listing the window
    // under existing describes a dialog that is there but hidden.
    services.visible.clear();
    services.existing = {Window::Perforator};
    Command(38760);
    // The contract is asked for on both commands, but the show call appears once, because the
    // second command finds the window existing and leaves it hidden.
    const Call contract{"contract", int64_t(Contract::StandardMode)};
    EXPECT_EQ(TakeCalls(), (std::vector<Call>{contract, Shown(Window::Perforator, true), contract}));
}

// These tools need a module controller that isn't busy. Some also need a selection: with nothing
// selected 38588 is greyed, while 38720 stays enabled.
TEST_F(FrameHandlers, ModuleAndSelectionRules)
{
    struct Case {
        unsigned id;
        bool controller, busy;
        int64_t selected;
        bool enabled;
    };
    const Case cases[] = {
        {38588, true, false, 1, true},  {38588, true, false, 0, false}, {38588, true, true, 1, false},
        {38588, false, false, 1, false}, {38720, true, false, 0, true},  {38720, true, true, 0, false},
        {32900, true, false, 1, true},  {32900, true, false, 0, false}, {38697, true, false, 1, true},
        {38243, true, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        host.withController = c.controller;
        host.controller.busy = c.busy;
        services.facts[Fact::SelectedParts] = c.selected;
        EXPECT_EQ(Update(c.id).enabled, c.enabled);
    }
    host.withController = true;
    host.controller.busy = false;
    // Nothing is selected here, since the last row left the count at 0, yet 38588 still reaches
    // the controller. The selection is checked by the update rule and not again by the command.
    Command(38588);
    Command(38720);
    EXPECT_EQ(host.controller.runs, (std::vector<int32_t>{1, 2}));
}

TEST_F(FrameHandlers, ToolPageSlotCommandsRunWhatLowerModulesHandIn)
{
    // The check of all parts, the lightweight parameters, the density switch (with a check).
    for (uint32_t id : {41513u, 41512u, 41503u}) {
        SCOPED_TRACE(id);
        // A reference to a slot shared by the whole process, not a copy. What is assigned below is
        // what the frame's handlers will call.
        DocumentHooks::ToolPageCommand& slot = DocumentHooks::GetToolPageCommand(id);
        const DocumentHooks::ToolPageCommand saved = slot;
        // With an empty slot the update rule greys the item and the command does nothing, so the
        // frame works before any module has filled the slot.
        slot = {};
        EXPECT_FALSE(Update(id).enabled) << "nothing handed in";
        Command(id);
        int runs = 0;
        bool parts = false, on = false;
        // The callbacks capture the locals by reference, so changing parts and on further down
        // alters the answers without filling the slot again.
        slot.run = [&] { ++runs; };
        slot.enabled = [&] { return parts; };
        if (id == 41503u)
            slot.checked = [&] { return on; };
        EXPECT_FALSE(Update(id).enabled);
        parts = true;
        on = true;
        EXPECT_TRUE(Update(id).enabled);
        // Just 41503 gets a checked callback. The other two have none, which reads as no tick even
        // though on is true.
        EXPECT_EQ(Update(id).check, id == 41503u ? 1 : 0);
        Command(id);
        // One run in total: the command sent while the slot was empty added nothing.
        EXPECT_EQ(runs, 1);
        // The slot must be put back before the next round, because its callbacks refer to locals
        // of this one. The loop uses no ASSERT, which would return early and skip this line.
        slot = saved;
    }
}

// ---- handlers and the services ---------------------------------------------------------------------

TEST_F(FrameHandlers, MarkingNeedsASelectionAndWaitsForTheInteractionLock)
{
    CCorvanView view;
    // The handlers find the interaction lock on the active view, so the frame needs one here.
    frame.SetActiveView(&view, FALSE);
    // Writes into the services' own call list, so message boxes and mouse mode changes are
    // compared as one sequence in the order they happened.
    RecordingMouseManager mice(services.calls);
    // The calls expected once parts are selected. Order counts: 33533 sets its submode before
    // activating the mode, while the others that have a submode activate first.
    struct Case {
        unsigned id;
        std::vector<Call> selected;
    };
    const Case cases[] = {
        {164, {Activated(1)}},
        {38135, {Activated(7)}},
        {38458, {Activated(8)}},
        {32910, {Activated(0), SubMode(0, 0)}},
        {33232, {Activated(3), SubMode(3, 5)}},
        {32912, {Activated(4), SubMode(4, 9)}},
        {32913, {Activated(5), SubMode(5, 7)}},
        {33533, {SubMode(0, 13), Activated(0), AlternativeCursor(0)}},
        {32911, {Activated(2), SubMode(2, 3)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        services.facts[Fact::SelectedParts] = 0;
        Command(c.id);
        // Without a selection the box is the single call, so the current mouse mode isn't touched
        // when the command is refused.
        EXPECT_EQ(TakeCalls(), std::vector<Call>{Box(37334, MB_ICONERROR)});
        services.facts[Fact::SelectedParts] = 2;
        Command(c.id);
        EXPECT_EQ(TakeCalls(), c.selected);
    }
    // Locked: the drawn markings do nothing and show no box, with or without a selection.
    view.SetInteractionLock(true);
    // The selection no longer matters once the lock is on. With none selected these three would
    // otherwise show box 37334, so the lock is looked at before the selection.
    for (int64_t selected : {0, 2}) {
        services.facts[Fact::SelectedParts] = selected;
        for (unsigned id : {164u, 38135u, 38458u})
            Command(id);
        EXPECT_TRUE(TakeCalls().empty());
    }
    // The lock stops just the three drawn markings. 32910 still activates its mode and sets its
    // submode, which are the two calls counted here; two parts are still selected from the loop
    // above.
    Command(32910);
    EXPECT_EQ(TakeCalls().size(), 2u);
    // The view is a local and the frame outlives it, so the frame's pointer is dropped before the
    // view goes.
    frame.SetActiveView(nullptr, FALSE);
}

TEST_F(FrameHandlers, RenderTestOpensAndClosesTheLaunchersDialog)
{
    std::vector<CWnd*> parents;
    // The factory is a shared function the launcher calls to make its dialog. This one notes the
    // parent it was given and returns a bare window for the launcher to keep and close.
    RenderTestFactory() = [&](const RenderTestDialogDescription& description) {
        parents.push_back(description.parent);
        return ::CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    };
    // Each command switches between open and closed, so the factory is called on the first and
    // third: three commands, two recorded parents.
    Command(38502);
    Command(38502);
    Command(38502);
    EXPECT_EQ(parents, (std::vector<CWnd*>{&frame, &frame})) << "made, closed, made again";
    EXPECT_TRUE(TakeCalls().empty()) << "no frame-owned window of its own";
    // Closes the window made by the third command, so none is left when the test ends.
    Command(38502);
    // The factory's lambda refers to the local list of parents, so it is taken out before that
    // list goes.
    RenderTestFactory() = nullptr;
}

TEST_F(FrameHandlers, LogWindowTogglesAndTicksWhileShown)
{
    EXPECT_EQ(Update(873), (State{true, 0}));
    Command(873);
    EXPECT_EQ(TakeCalls(), std::vector<Call>{Shown(Window::LogWindow, true)});
    // The tick follows the window's visibility in the services, not a flag toggled by the command,
    // so it would also clear if the window were closed some other way.
    EXPECT_EQ(Update(873), (State{true, 1}));
    Command(873);
    EXPECT_EQ(TakeCalls(), std::vector<Call>{Shown(Window::LogWindow, false)});
    EXPECT_EQ(Update(873), (State{true, 0}));
}

TEST_F(FrameHandlers, ToolsAskForTheContractAndTheSelection)
{
    // Without a selection: 37334, and the dialog stays shut.
    Command(32889);
    EXPECT_EQ(TakeCalls(), std::vector<Call>{Box(37334, MB_ICONERROR)});
    Command(33527);
    // The same text as for 32889 but with a warning icon: each tool chooses how severe the missing
    // selection is.
    EXPECT_EQ(TakeCalls(), std::vector<Call>{Box(37334, MB_ICONWARNING)});
    services.facts[Fact::SelectedParts] = 1;
    services.contractPasses = false;
    Command(32889);
    // The selection is checked before the contract. The refusals above recorded no contract call,
    // and here, with a part selected, the refused contract is the last thing that happens.
    EXPECT_EQ(TakeCalls(), (std::vector<Call>{{"contract", int64_t(Contract::NoAssembly)}}));
    services.contractPasses = true;
    Command(32889);
    // The second command closes the window, and the contract is asked for again even then.
    Command(32889);
    EXPECT_EQ(TakeCalls(), (std::vector<Call>{{"contract", int64_t(Contract::NoAssembly)}, Shown(Window::BottomPlane, true),
                                              {"contract", int64_t(Contract::NoAssembly)}, Shown(Window::BottomPlane, false)}));
}

TEST_F(FrameHandlers, TheCutWindowTogglesOnlyWithASelection)
{
    Command(32896);
    EXPECT_EQ(TakeCalls(), std::vector<Call>{Box(37334, MB_ICONERROR)});
    // The refusal comes before the window is made, so no hidden one is left behind.
    EXPECT_FALSE(services.WindowExists(Window::Cut));
    services.facts[Fact::SelectedParts] = 1;
    Command(32896);
    Command(32896);
    // Unlike the bottom plane, this window asks for no contract when it opens or closes.
    EXPECT_EQ(TakeCalls(), (std::vector<Call>{Shown(Window::Cut, true), Shown(Window::Cut, false)}));
}

TEST_F(FrameHandlers, TheTriangleAngleDialogOpensOnlyForASelectedPartOnAMachine)
{
    // Greyed means the command does nothing too; an open dialog is left as it is.
    struct Case {
        // The parts, the selection and the machine are all needed for the dialog. The row with 2
        // parts and no machine fails on the machine alone, and the row with 0 selected on the
        // selection alone.
        int64_t parts, selected;
        bool machine, open;
        State state;
        bool shows;
    };
    const Case cases[] = {
        {2, 1, true, false, {true, 0}, true},   {2, 0, true, false, {false, 0}, false},
        {0, 0, true, false, {false, 0}, false}, {2, 1, false, false, {false, 0}, false},
        {2, 1, true, true, {true, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.parts << " " << c.selected << " " << c.machine << " " << c.open);
        services.facts[Fact::PartsPresent] = c.parts;
        services.facts[Fact::SelectedParts] = c.selected;
        services.facts[Fact::ActiveMachine] = c.machine;
        // A row that opened the dialog leaves it listed as visible, so both sets are emptied
        // before the next row describes its own situation.
        services.visible.clear();
        services.existing.clear();
        if (c.open) {
            services.visible.insert(Window::TriangleAngle);
            services.existing.insert(Window::TriangleAngle);
        }
        EXPECT_EQ(Update(41501), c.state);
        // Drops whatever the update may have recorded, so the comparison below sees the command
        // alone.
        TakeCalls();
        Command(41501);
        EXPECT_EQ(TakeCalls(), c.shows ? std::vector<Call>{Shown(Window::TriangleAngle, true)} : std::vector<Call>{});
    }
}

TEST_F(FrameHandlers, ToolWindowsOpenOnceOrAnewAsTheirCommandsSay)
{
    const Call contract{"contract", int64_t(Contract::StandardMode)};
    // Label tags: the old window goes first, so two commands leave one window.
    Command(32837);
    Command(32837);
    // The destroy request goes out even on the first command, when there is no old window yet, and
    // it comes before the contract. A refused contract would therefore still have closed the old
    // window.
    EXPECT_EQ(TakeCalls(), (std::vector<Call>{{"destroy", int64_t(Window::LabelTags)}, contract,
                                              Shown(Window::LabelTags, true), {"destroy", int64_t(Window::LabelTags)},
                                              contract, Shown(Window::LabelTags, true)}));
    EXPECT_EQ(services.visible, std::set<Window>{Window::LabelTags});

    // A second preview while one exists does nothing.
    services.existing.insert(Window::VendorPreview);
    // The preview is listed as existing but not as visible, so it is existence that stops a second
    // one. Not even the contract is asked for.
    Command(38752);
    EXPECT_TRUE(TakeCalls().empty());

    // The user coordinate system is off as soon as a machine is active.
    for (const bool machine : {false, true}) {
        services.facts[Fact::ActiveMachine] = machine;
        EXPECT_EQ(Update(33516).enabled, !machine);
    }
}

TEST_F(FrameHandlers, TheSlicingToolTakesOnePartAndSparesItsDataWhenAsked)
{
    // Exactly one part must be selected, so 0 and 2 both end in box 35469. A part without slice
    // data starts at once. With slice data question 35592 comes first: Yes keeps the data and
    // starts nothing, No starts the tool.
    const struct {
        int64_t selected, sliceData;
        int answer;
        std::vector<Call> calls;
    } cases[] = {
        {0, 0, IDNO, {Box(35469, MB_ICONINFORMATION)}},
        {2, 1, IDNO, {Box(35469, MB_ICONINFORMATION)}},
        {1, 0, IDYES, {Ran(Action::StartSlicingTool)}},
        {1, 1, IDYES, {Box(35592, MB_YESNO | MB_ICONQUESTION)}},
        {1, 1, IDNO, {Box(35592, MB_YESNO | MB_ICONQUESTION), Ran(Action::StartSlicingTool)}},
    };
    for (const auto& c : cases) {
        services.facts[Fact::SelectedParts] = c.selected;
        services.facts[Fact::SelectedPartSliceData] = c.sliceData;
        services.answers[35592] = c.answer;
        // Called directly rather than through a command id, so no update rule stands before these
        // checks.
        frame.StartSlicePreviewTool();
        EXPECT_EQ(TakeCalls(), c.calls) << c.selected << " " << c.sliceData << " " << c.answer;
    }
}

TEST_F(FrameHandlers, QuestionsDecideWhatRuns)
{
    // Each row gives the box the command must raise first, the answer fed to it and the calls that
    // may follow. 33154 runs nothing further even after Yes.
    struct Case {
        unsigned id;
        UINT box;
        int answer;
        std::vector<Call> after;
    };
    const Case cases[] = {
        {38073, 33989, IDNO, {}},
        {38073, 33989, IDYES, {Ran(Action::QuotationUnlink)}},
        {33165, 548, IDYES, {Ran(Action::ToolingProcessList)}},
        {33154, 3349, IDYES, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        services.answers[c.box] = c.answer;
        Command(c.id);
        std::vector<Call> calls = TakeCalls();
        // Guards the front and begin + 1 below, which need at least one recorded call.
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front().what, "box");
        EXPECT_EQ(calls.front().id, int64_t(c.box));
        EXPECT_EQ(std::vector<Call>(calls.begin() + 1, calls.end()), c.after);
    }
    // Fixture data: Cancel stays, No and Yes go back to mode 0 with code 4.
    services.facts[Fact::ActiveHasFixtureData] = 1;
    // The three answers run one after another on the same host, so its list ends with two entries:
    // Cancel adds none, No and Yes add a 4 each.
    for (int answer : {IDCANCEL, IDNO, IDYES}) {
        services.answers[38109] = answer;
        Command(33535);
    }
    EXPECT_EQ(host.returns, (std::vector<int32_t>{4, 4}));
}

// Its volume removal wizard works on the selected part; the wizard's end leaves the module.
TEST_F(FrameHandlers, TheDivazozOdireModuleIsEnteredWithASelectedPartAndLeftByItsWizard)
{
    host.module = 0;
    services.facts[Fact::SelectedParts] = 0;
    EXPECT_EQ(Update(33609), (State{false, 0}));
    services.facts[Fact::SelectedParts] = 1;
    EXPECT_EQ(Update(33609), (State{true, 0}));
    Command(33610);
    EXPECT_TRUE(host.returns.empty()) << "outside the module there is nothing to leave";
    Command(33609);
    // The host double records each switch as a pair. Entering from outside the module gives 0 and
    // 5.
    EXPECT_EQ(host.switches, (std::vector<std::pair<int32_t, int32_t>>{{0, 5}}));
    // The tick comes from the module the host reports, so it shows that the switch took effect and
    // not just that it was asked for.
    EXPECT_EQ(Update(33609), (State{true, 1}));
    Command(33609);
    EXPECT_EQ(host.switches.size(), 1u) << "entered once";
    Command(33610);
    EXPECT_EQ(host.returns, (std::vector<int32_t>{5}));
}

TEST_F(FrameHandlers, TheRepairServiceOpensOnlyWebAddresses)
{
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"https://repair.example.com/upload", true}, {L"HTTP://repair.example.com", true}, {L"http://", false},
        {L"file:///etc/passwd", false}, {L"/usr/bin/xterm", false}, {L"javascript:alert(1)", false}, {L"", false},
    };
    for (const auto& [address, opened] : cases) {
        services.address = address;
        services.opened.clear();
        Command(133);
        EXPECT_EQ(services.opened.size(), opened ? 1u : 0u) << address;
    }
}

// A started program that goes on running.
struct Running final : hvn::win::IProcess {
    DWORD Id() const override { return 7; }
    // Says the program is still running and leaves the out parameter untouched, so a caller
    // mustn't use that value after a false.
    bool Ended(DWORD&) override { return false; }
    bool Wait(DWORD) override { return false; }
    bool Terminate(UINT) override { return true; }
};

// The launcher double hears what would start.
class RecordingLauncher final : public hvn::win::ILauncher {
public:
    // Puts itself in place of the current launcher and keeps the old one, which the destructor
    // puts back. Launcher doubles that overlap must therefore go in the reverse order of their
    // making.
    RecordingLauncher() { m_previous = hvn::win::SetLauncherForTesting(this); }
    ~RecordingLauncher() override { hvn::win::SetLauncherForTesting(m_previous); }
    bool Launch(const hvn::win::LaunchRequest& request, std::shared_ptr<hvn::win::IProcess>& process,
                DWORD& error) override
    {
        // Recorded before the outcome is decided, so a refused start also counts in requests. An
        // empty list means that the caller never got as far as the launcher.
        requests.push_back(request);
        if (starts) {
            process = std::make_shared<Running>();
            return true;
        }
        error = ERROR_FILE_NOT_FOUND;
        return false;
    }
    std::vector<hvn::win::LaunchRequest> requests;
    // Starts are refused unless a test switches this on, so the tests that leave it alone follow
    // the path of a failed start.
    bool starts = false;

private:
    hvn::win::ILauncher* m_previous = nullptr;
};

// An empty program file in a folder of its own, gone with the object.
struct ProgramFile {
    // If the folder can't be made, both folder and path stay empty. The file has no content, which
    // is enough as long as the launcher double starts nothing for real.
    explicit ProgramFile(const std::string& name)
    {
        std::string patternText = testsupport::TempPattern("frameprogram");
        // mkdtemp writes the final folder name over the pattern in place. It needs a writable
        // buffer, and patternText must live until the name has been copied.
        char* pattern = patternText.data();
        if (!mkdtemp(pattern))
            return;
        folder = pattern;
        path = folder + "/" + name;
        if (FILE* f = fopen(path.c_str(), "w")) {
            fclose(f);
            // The execute permission makes the file count as a program. The locate dialog's test
            // takes it away again to get a file that may not be started.
            chmod(path.c_str(), 0700);
        }
    }
    ~ProgramFile()
    {
        // With an error code remove_all reports failures instead of throwing, which a destructor
        // mustn't do. A file already gone is no problem either.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string folder, path;
};

// Returns void because ASSERT_EQ leaves the function with a plain return. A failed key therefore
// ends this helper but not the test that called it.
void SetString(HKEY root, const wchar_t* keyName, const wchar_t* value, const std::string& text)
{
    // Widens byte by byte, which is right for plain ASCII paths like those used here. The length
    // stored below includes the closing zero, so a text of 3 characters is written as 8 bytes.
    const std::wstring wide(text.begin(), text.end());
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, keyName, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    // The store counts two bytes a character.
    RegSetValueExW(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()), DWORD((wide.size() + 1) * 2));
    RegCloseKey(key);
}

TEST_F(FrameHandlers, ThePrintersProgramGetsThePartAsOneArgument)
{
    // Comes before the first SetString, so the keys are written to a registry that belongs to this
    // test.
    PrivateRegistry registry;
    RecordingLauncher launcher;
    ProgramFile program("Vantrel.exe");
    const wchar_t* keyName = L"SOFTWARE\\Quillane, Inc.\\General";
    // The registry holds the folder. The handler adds the program's file name itself, which the
    // comparison with program.path confirms.
    SetString(HKEY_LOCAL_MACHINE, keyName, L"Install Directory", program.folder);

    services.facts[Fact::PartsPresent] = 2;
    EXPECT_TRUE(Update(33634).enabled);
    services.facts[Fact::SelectedParts] = 2;
    services.answers[35479] = IDYES;
    // A name with spaces, a semicolon and a tilde. It has to reach the program as a single
    // argument, so the command line can't be built by joining text for a shell.
    services.savedPart = L"/tmp/a part; rm -rf ~.stl";
    Command(33634);
    ASSERT_EQ(launcher.requests.size(), 1u);
    EXPECT_EQ(launcher.requests[0].program, program.path);
    // Two arguments: the first place belongs to the program by the usual convention and the part's
    // path is the second. Had the name been split at its spaces, there would be more.
    ASSERT_EQ(launcher.requests[0].arguments.size(), 2u);
    EXPECT_EQ(launcher.requests[0].arguments[1], "/tmp/a part; rm -rf ~.stl");
    const std::vector<Call> calls = TakeCalls();
    // Two selected parts make the handler ask first and merge on Yes. The final box comes last
    // because the launcher refuses the start.
    EXPECT_EQ(calls[0], Box(35479, MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(calls[1], Ran(Action::MergeSelectedParts));
    // The start failed: 35480.
    EXPECT_EQ(calls.back(), Box(35480, MB_ICONERROR));

    RegDeleteKeyW(HKEY_LOCAL_MACHINE, keyName);
    // Parts are still present, so it is the missing registry entry alone that greys the command
    // now.
    EXPECT_FALSE(Update(33634).enabled);
}

TEST_F(FrameHandlers, TheVendorsProgramOpensFromItsKnownLocation)
{
    PrivateRegistry registry;
    RecordingLauncher launcher;
    // Unknown, and still unknown after asking: 35487.
    Command(33800);
    EXPECT_EQ(TakeCalls(), (std::vector<Call>{Box(35487, MB_ICONERROR)}));
    EXPECT_TRUE(launcher.requests.empty());

    ProgramFile program("Lumacraft");
    // This value sits under the current user and holds the full path of the program file, unlike
    // the maker's entry, which names a folder under the local machine.
    SetString(HKEY_CURRENT_USER, L"SOFTWARE\\BrightlayHarrowgroveDataInterchange", L"LumacraftLocation", program.path);
    // Known: started without asking; the launcher refuses it here, so 35488.
    Command(33800);
    ASSERT_EQ(launcher.requests.size(), 1u);
    EXPECT_EQ(launcher.requests[0].program, program.path);
    // The program's own path is the single argument: nothing is handed over to it.
    EXPECT_EQ(launcher.requests[0].arguments, std::vector<std::string>{program.path});
    EXPECT_EQ(TakeCalls(), std::vector<Call>{Box(35488, MB_ICONERROR)});
}

// The maker's program installed in a registry of the test's own, its starts recorded.
struct InstalledMakerProgram {
    InstalledMakerProgram()
    {
        SetString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quillane, Inc.\\General", L"Install Directory", program.folder);
    }
    // Built first and destroyed last. Since all three members exist before the constructor's body
    // runs, the install directory is written to this registry and names a folder that is already
    // there.
    PrivateRegistry registry;
    RecordingLauncher launcher;
    ProgramFile program{"Vantrel.exe"};
};

TEST_F(FrameHandlers, TheHandOverSavesFirstAndStartsNothingWhenTheSaveDidNotHappen)
{
    InstalledMakerProgram maker;
    RecordingLauncher& launcher = maker.launcher;
    services.savedPart = L"/parts/bracket.stl";

    // Nothing selected: nothing asked, nothing saved.
    Command(33634);
    EXPECT_TRUE(TakeCalls().empty());

    // One part: no merge question; a save that does not happen puts the part's state back.
    services.facts[Fact::SelectedParts] = 1;
    services.partSaves = false;
    services.facts[Fact::SelectedPartDiffers] = 0;
    Command(33634);
    // The part is marked as differing before the save, and when the save doesn't happen the old
    // value 0 is put back. With one part selected no merge question comes first.
    EXPECT_EQ(TakeCalls(), (std::vector<Call>{{"differs", 1}, Ran(Action::SaveSelectedPart), {"differs", 0}}));
    EXPECT_TRUE(launcher.requests.empty());

    // Several parts, the merge refused: nothing happens.
    services.facts[Fact::SelectedParts] = 2;
    services.answers[35479] = IDNO;
    Command(33634);
    // The refusal stops the handler before merging and saving, so the question is its single call.
    EXPECT_EQ(TakeCalls(), std::vector<Call>{Box(35479, MB_YESNO | MB_ICONQUESTION)});
}

// A slice preview window as the frame sees it.
struct Preview : CWnd, FrameTools::ISlicePreviewWindow {
    FrameTools::SlicePosition GetSlicePosition() const override { return position; }
    // Counts the writes along with taking the position, so a test can tell a step that wrote an
    // unchanged position from one that did nothing.
    void SetSlicePosition(const FrameTools::SlicePosition& p) override { position = p, ++refreshed; }
    // Writes the height even when it answers false, so a caller has to go by the result and not by
    // the number.
    bool GetCurrentHeight(double& h) const override
    {
        h = height;
        return hasHeight;
    }
    FrameTools::SlicePreviewDisplay GetDisplay() const override { return display; }
    FrameTools::SlicePosition position;
    int refreshed = 0;
    double height = 0;
    bool hasHeight = false;
    FrameTools::SlicePreviewDisplay display;
};

TEST_F(FrameHandlers, SliceStepsMoveAVisiblePreviewOnly)
{
    auto owned = std::make_unique<Preview>();
    // The frame takes ownership further down. This plain pointer stays usable until the slot is
    // cleared at the end.
    Preview* preview = owned.get();
    ASSERT_TRUE(preview->CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    frame.SetToolWindow(FrameToolWindow::SlicePreview, std::move(owned));
    preview->position = {true, 4, 5, 0, 1, 1};
    Command(177);
    // The preview exists and has a position, but a hidden one isn't written to at all.
    EXPECT_EQ(preview->refreshed, 0) << "hidden";
    preview->ShowWindow(SW_SHOW);
    for (unsigned id : {177u, 177u, 177u})
        Command(id);
    // Three steps up stop at layer 5, so the position is held within a limit instead of running
    // past it.
    EXPECT_EQ(preview->position.layer, 5);
    Command(176);
    EXPECT_EQ(preview->position.layer, 4);
    // Three steps up and one down make four writes. A step that has reached the limit still writes
    // its position and refreshes the preview.
    EXPECT_EQ(preview->refreshed, 4);
    frame.SetToolWindow(FrameToolWindow::SlicePreview, nullptr);
}

TEST_F(FrameHandlers, HeldSlicesKeepThePreviewClosed)
{
    services.facts[Fact::PartsPresent] = 1;
    services.facts[Fact::SliceManagerHoldsSlices] = 1;
    Command(32973);
    // The contract is asked for before the held slices are looked at. When slices are held, box
    // 38894 takes the place of the preview action.
    EXPECT_EQ(TakeCalls(), (std::vector<Call>{{"contract", int64_t(Contract::StandardMode)}, {"box", 38894, MB_OK, 34053}}));
    services.facts[Fact::SliceManagerHoldsSlices] = 0;
    Command(38248);
    // The other command runs the same preview once no slices are held, here with argument 1.
    EXPECT_EQ(TakeCalls(), (std::vector<Call>{{"contract", int64_t(Contract::StandardMode)}, Ran(Action::SlicePreview, 1)}));
}

TEST_F(FrameHandlers, TheLocateDialogRecordsTheProgramOnlyOnOk)
{
    EnglishResources english;
    PrivateRegistry registry;
    RecordingLauncher launcher;
    // Cancelled: nothing recorded, so nothing starts: 35487.
    std::wstring preset = L"?";
    hvn::win::PromptStep cancel;
    // Runs while the dialog is up and acts on it as a user would, by messages to its window. The
    // dialog's own call returns after that.
    cancel.action = [&](HWND d) {
        wchar_t text[64] = {};
        GetDlgItemTextW(d, CDLgLocateLumacraft::IDC_PATH, text, 64);
        preset = text;
        SendMessageW(d, WM_COMMAND, IDCANCEL, 0);
    };
    // Steps have to be queued before the command, because the dialog opens and closes within that
    // one call.
    hvn::win::Prompter::ScriptSteps({cancel});
    Command(33800);
    EXPECT_EQ(preset, L"");
    EXPECT_EQ(TakeCalls(), std::vector<Call>{Box(35487, MB_ICONERROR)});
    EXPECT_EQ(CDLgLocateLumacraft::RecordedLocation(), L"");

    // OK records the path chosen through the browse button; one that names no program
    // file is never started: 35488.
    ProgramFile data("notes.txt");
    chmod(data.path.c_str(), 0600);
    // Three paths that can't be started for different reasons: a file without execute permission,
    // a folder, and a name with no file behind it. The dialog records all of them; the refusal
    // comes when the program is to be started.
    for (const std::string& path : {data.path, data.folder, data.folder + "/xdg-open"}) {
        hvn::win::PromptStep ok;
        // Pressing browse opens the file chooser inside this step, and the chooser takes the next
        // step in the queue. That is why ok is queued before chosen although chosen ends first.
        ok.action = [&](HWND d) {
            SendMessageW(d, WM_COMMAND, MAKEWPARAM(CDLgLocateLumacraft::IDC_BROWSE, BN_CLICKED), 0);
            SendMessageW(d, WM_COMMAND, IDOK, 0);
        };
        hvn::win::PromptStep chosen;
        chosen.answer = IDOK;
        chosen.text = std::wstring(path.begin(), path.end());
        hvn::win::Prompter::ScriptSteps({ok, chosen});
        Command(33796);
        EXPECT_EQ(CDLgLocateLumacraft::RecordedLocation(), std::wstring(path.begin(), path.end()));
        Command(33800);
        EXPECT_EQ(TakeCalls(), std::vector<Call>{Box(35488, MB_ICONERROR)}) << path;
    }
    // Box 35488 appeared each time, yet nothing reached the launcher. The file is checked before a
    // start is tried, so the same text covers a bad file and a refused start.
    EXPECT_TRUE(launcher.requests.empty());
    // A step left over would mean that one of the expected dialogs didn't open.
    EXPECT_EQ(hvn::win::Prompter::StepsLeft(), 0u);
}

TEST_F(FrameHandlers, TheLocatorShowsLongPathsAbbreviatedAndCancelKeepsTheRecord)
{
    EnglishResources english;
    PrivateRegistry registry;
    // 5 characters, 55 and 10 make 70, and the longer path has 15, 60 and 14, which makes 89. The
    // two are meant to lie on either side of the length that is shown in full.
    const std::wstring seventy = L"/opt/" + std::wstring(55, L'b') + L"/lumacraft";
    const std::wstring longer = L"/opt/brightlay/" + std::wstring(60, L'l') + L"/bin/lumacraft";
    ASSERT_EQ(seventy.size(), 70u);
    for (const std::wstring& path : {seventy, longer}) {
        std::wstring shown;
        hvn::win::PromptStep ok;
        ok.action = [&](HWND d) {
            SendMessageW(d, WM_COMMAND, MAKEWPARAM(CDLgLocateLumacraft::IDC_BROWSE, BN_CLICKED), 0);
            // Larger than both paths, so a shortened text must come from the dialog and not from
            // this buffer.
            wchar_t text[300] = {};
            GetDlgItemTextW(d, CDLgLocateLumacraft::IDC_PATH, text, 300);
            shown = text;
            // The field may hold a shortened path, so it can't be edited: typed changes would have
            // no full path behind them.
            EXPECT_TRUE(GetWindowLongW(GetDlgItem(d, CDLgLocateLumacraft::IDC_PATH), GWL_STYLE) & ES_READONLY);
            SendMessageW(d, WM_COMMAND, IDOK, 0);
        };
        hvn::win::PromptStep chosen;
        chosen.answer = IDOK;
        chosen.text = path;
        hvn::win::Prompter::ScriptSteps({ok, chosen});
        Command(33796);
        // The full path is recorded even when the field shows an abbreviation, so OK must take the
        // path from somewhere other than the field's text.
        EXPECT_EQ(CDLgLocateLumacraft::RecordedLocation(), path);
        if (path.size() <= CDLgLocateLumacraft::kShownLength) {
            EXPECT_EQ(shown, path);
        } else {
            EXPECT_LE(shown.size(), CDLgLocateLumacraft::kShownLength);
            EXPECT_NE(shown.find(L"..."), std::wstring::npos) << shown;
            // The last 14 characters are exactly "/bin/lumacraft". The shortening takes its cut
            // from further forward and keeps the end, where the program's name stands.
            EXPECT_EQ(shown.substr(shown.size() - 14), L"/bin/lumacraft");
        }
    }
    // A browse then Cancel leaves the record as it was.
    hvn::win::PromptStep cancel;
    cancel.action = [&](HWND d) {
        SendMessageW(d, WM_COMMAND, MAKEWPARAM(CDLgLocateLumacraft::IDC_BROWSE, BN_CLICKED), 0);
        SendMessageW(d, WM_COMMAND, IDCANCEL, 0);
    };
    hvn::win::PromptStep other;
    other.answer = IDOK;
    other.text = L"/usr/bin/other";
    hvn::win::Prompter::ScriptSteps({cancel, other});
    Command(33796);
    // The loop's last round recorded the longer path. Browsing to another program changes the open
    // dialog, and the record follows on OK alone.
    EXPECT_EQ(CDLgLocateLumacraft::RecordedLocation(), longer);
    EXPECT_EQ(hvn::win::Prompter::StepsLeft(), 0u);
}

// ---- the frame's messages --------------------------------------------------------------------------

class FrameMessages : public FrameHandlers {
protected:
    FrameMessages()
    {
        // Created with new and not deleted here, since an MFC frame window deletes itself once its
        // window is destroyed. The base fixture has already installed host and services, so the
        // window is created with the doubles in place.
        window = new CMainFrame;
        EXPECT_TRUE(window->Create(nullptr, L"Corvan", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 640, 480)));
    }
    // Runs before the base destructor, so the window closes while host and services are still
    // installed.
    ~FrameMessages() override { window->DestroyWindow(); }
    // The frame's own bar has three panes; fewer are set on it for the tests that need them.
    void AddBar(int panes)
    {
        // Three panes or more leave the frame's own bar as it is. The array below holds two
        // entries, so 2 is the most that can be set here.
        if (panes < 3) {
            const UINT ids[] = {0, 0};
            ASSERT_TRUE(Bar().SetIndicators(ids, panes));
        }
    }
    MStatusBar& Bar() { return *window->GetStatusBar(); }
    // Goes through the window itself, so routing is covered as well. The tests that call OnCmdMsg
    // skip that part.
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) { return window->SendMessage(message, wParam, lParam); }
    CProgressCtrl& Progress() { return Bar().GetPaneExtra(MStatusBar::kProgressPane)->m_progress; }

    CMainFrame* window = nullptr;
};

TEST_F(FrameMessages, StatusTextsShowWhenTheRecordAsksForIt)
{
    AddBar(3);
    // One record shared by the whole process. A sender fills it in and passes its address, and the
    // frame compares that address with this one before reading.
    MStatusInfo* record = MStatusInfo::GetInstance();
    ASSERT_NE(record, nullptr);
    record->m_text = L"Reading";
    record->m_kind = 2;
    EXPECT_EQ(Send(WM_STATUS_INFO, 0, reinterpret_cast<LPARAM>(record)), 0);
    // Kind 2 is taken without showing the text. Kind 1 further down shows it in pane 0 and adds it
    // to the history.
    EXPECT_EQ(Bar().GetPaneText(0), CString(L""));
    record->m_kind = 1;
    EXPECT_EQ(Send(WM_STATUS_INFO, 0, reinterpret_cast<LPARAM>(record)), 0);
    EXPECT_EQ(Bar().GetPaneText(0), CString(L"Reading"));
    EXPECT_EQ(window->GetStatusHistory().back(), CString(L"Reading"));
    // Another record's address is not read.
    MStatusInfo* stranger = reinterpret_cast<MStatusInfo*>(reinterpret_cast<char*>(record) + 8);
    EXPECT_EQ(Send(WM_STATUS_INFO, 0, reinterpret_cast<LPARAM>(stranger)), 0);
    EXPECT_EQ(Bar().GetPaneText(0), CString(L"Reading"));
}

TEST_F(FrameMessages, ProgressShowsMovesTellsAndHides)
{
    AddBar(3);
    // The four messages in the order of one job: 2024 shows the bar, 2025 moves it to the position
    // in wParam, 2027 puts its text in pane 0 and 2026 hides the bar again.
    Send(2024, 0, 0);
    EXPECT_TRUE(Progress().IsWindowVisible());
    Send(2025, 42, 0);
    EXPECT_EQ(Progress().GetPos(), 42);
    const wchar_t text[] = L"Slicing layer 7";
    Send(2027, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(Bar().GetPaneText(0), CString(text));
    Send(2026, 0, 0);
    EXPECT_FALSE(Progress().IsWindowVisible());
}

TEST_F(FrameMessages, ProgressIsIgnoredWithFewerThanThreePanes)
{
    for (UINT message : {2024u, 2025u, 2026u})
        EXPECT_EQ(Send(message, 10, 0), 0);
    // The first round ran on the frame's own three panes, and from here there are two. The
    // messages still return 0, so a sender can't tell from the result that nothing was shown.
    AddBar(2);
    const wchar_t text[] = L"lost";
    for (UINT message : {2024u, 2025u, 2026u})
        EXPECT_EQ(Send(message, 10, 0), 0);
    EXPECT_EQ(Send(2027, 0, reinterpret_cast<LPARAM>(text)), 0);
    // Pane 0 exists even now, but the text is dropped along with the progress it belongs to.
    EXPECT_EQ(Bar().GetPaneText(0), CString(L""));
}

TEST_F(FrameMessages, HelpRequestsWithoutContextTakeTheTrackedCommand)
{
    // A context passed in is used as it is, such as 0x30123. Otherwise a menu being tracked gives
    // the command under the cursor plus 0x10000, and without a menu the tracked command counts,
    // plus 0x20000. With the menu open and nothing under the cursor the result is 0, although
    // 32910 is tracked: the two sources don't stand in for each other.
    struct Case {
        LPARAM context;
        bool menu;
        int64_t underCursor;
        UINT tracked;
        LRESULT result;
        DWORD_PTR asked; // 0: no help
    };
    const Case cases[] = {
        {0, true, 38243, 5, 1, 38243 + 0x10000}, {0, false, 38243, 32910, 1, 32910 + 0x20000},
        {0x30123, false, 0, 32910, 1, 0x30123},  {0, true, 0, 32910, 0, 0},
        {0, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.menu << " " << c.tracked);
        // Help requests pile up in the application double, so each row starts from an empty list.
        app.help.clear();
        services.facts[Fact::MenuTracking] = c.menu;
        services.facts[Fact::MenuCommandUnderCursor] = c.underCursor;
        window->SetTrackedCommand(c.tracked);
        EXPECT_EQ(Send(869, 0, c.context), c.result);
        if (c.asked) {
            ASSERT_EQ(app.help.size(), 1u);
            EXPECT_EQ(app.help[0].first, c.asked);
            EXPECT_EQ(app.help[0].second, UINT(HELP_CONTEXT));
        } else {
            EXPECT_TRUE(app.help.empty());
        }
    }
}

// The cut-and-punch window and the horizontal parting-planes dialog, as the messages reach them.
class ToolDialog : public CWnd, public IControlStatesRefresh, public IControlEditing {
public:
    // Both interfaces are on one double, so the same class can stand in either slot. Which method
    // was called shows which message arrived.
    void RefreshControlStates() override { ++refreshed; }
    void ClearEditingFlag() override { editing = false; }
    int refreshed = 0;
    // Starts as true, so that a cleared flag is visible.
    bool editing = true;
};

TEST_F(FrameMessages, ModulesAndToolsPassTheirMessagesOn)
{
    EXPECT_EQ(Send(1267, 0, 0), 0) << "no cut window yet";
    auto cut = std::make_unique<ToolDialog>();
    ToolDialog* cutWindow = cut.get();
    ASSERT_TRUE(cut->CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 10, 10), window, 0));
    window->SetToolWindow(FrameToolWindow::Cut, std::move(cut));
    auto planes = std::make_unique<ToolDialog>();
    ToolDialog* planesDialog = planes.get();
    // This dialog is handed over without a window of its own. Message 1438 reaches it all the
    // same, because it goes to the object in the slot.
    window->SetToolWindow(FrameToolWindow::PartingPlanesHorizontal, std::move(planes));
    EXPECT_EQ(Send(1267, 0, 0), 0);
    EXPECT_EQ(cutWindow->refreshed, 1);
    EXPECT_EQ(Send(1438, 3, 0), 0);
    EXPECT_FALSE(planesDialog->editing);
    // Clearing the slots ends both doubles, so cutWindow and planesDialog mustn't be used after
    // this.
    window->SetToolWindow(FrameToolWindow::Cut, nullptr);
    window->SetToolWindow(FrameToolWindow::PartingPlanesHorizontal, nullptr);

    services.existing.insert(Window::VendorPreview);
    EXPECT_EQ(Send(1779, 0, 0), 0);
    EXPECT_EQ(Send(1780, 0, 0), 0);
    services.facts[Fact::QuotationProject] = 1;
    EXPECT_EQ(Send(1425, 77, 0), 0);
    for (UINT message : {32810u, 32811u})
        EXPECT_EQ(Send(message, 0, 0), 0);
    // 1779 runs its action before the preview is destroyed, so the action can still find it.
    // Messages 32810 and 32811 end in the same action, which is why that one appears twice.
    EXPECT_EQ(TakeCalls(),
              (std::vector<Call>{Ran(Action::VendorPreviewFinished),
                                 {"destroy", int64_t(Window::VendorPreview)},
                                 Ran(Action::VendorPreviewSettings),
                                 Ran(Action::RelinkQuotation),
                                 Ran(Action::ActivateToolPageMouseMode),
                                 Ran(Action::ActivateToolPageMouseMode)}));
}

// Looks for a posted close request and takes it out of the queue. The frame therefore doesn't
// really close, and the next call reports new requests alone.
bool CloseWaits(HWND window)
{
    MSG message{};
    return PeekMessageW(&message, window, WM_CLOSE, WM_CLOSE, PM_REMOVE) != FALSE;
}

TEST_F(FrameMessages, AStartedHandOverClosesTheProgramAskingOnlyForEarlierChanges)
{
    InstalledMakerProgram maker;
    RecordingLauncher& launcher = maker.launcher;
    const ProgramFile& program = maker.program;
    services.savedPart = L"/parts/my bracket.stl";
    services.facts[Fact::SelectedParts] = 1;
    CDocument document;
    CView view;
    // Set by hand because no document template is used here. The frame finds its document through
    // the active view.
    view.m_pDocument = &document;
    window->SetActiveView(&view, FALSE);

    // A failed start: the program stays, the document as it was.
    document.SetModifiedFlag(TRUE);
    // Sent to the created window rather than through Command, which would use the fixture's other
    // frame, the one without a window.
    window->OnCmdMsg(33634, int(CN_COMMAND), nullptr, nullptr);
    EXPECT_FALSE(CloseWaits(window->m_hWnd));
    EXPECT_TRUE(document.IsModified());
    EXPECT_EQ(TakeCalls().back(), Box(35480, MB_ICONERROR));

    launcher.starts = true;
    for (const bool modifiedBefore : {true, false}) {
        // With true the question about saving has to survive. With false the save below sets the
        // flag, and the hand-over has to clear it again, or the closing program would ask about a
        // change it made itself.
        document.SetModifiedFlag(modifiedBefore);
        // The save marks the document changed, as saving a part into the project does.
        services.onRun = [&](Action action) {
            if (action == Action::SaveSelectedPart)
                document.SetModifiedFlag(TRUE);
        };
        window->OnCmdMsg(33634, int(CN_COMMAND), nullptr, nullptr);
        // The failed start above already counted as request 1, so the rounds bring the total to 2
        // and then 3.
        ASSERT_EQ(launcher.requests.size(), modifiedBefore ? 2u : 3u);
        EXPECT_EQ(launcher.requests.back().arguments, (std::vector<std::string>{program.path, "/parts/my bracket.stl"}));
        EXPECT_EQ(launcher.requests.back().show, SW_HIDE);
        EXPECT_TRUE(CloseWaits(window->m_hWnd));
        // Earlier changes keep their save question for the ordinary close.
        EXPECT_EQ(document.IsModified() != FALSE, modifiedBefore);
    }
    // The callback refers to the local document, so it is taken out before the document goes.
    services.onRun = nullptr;
    window->SetActiveView(nullptr, FALSE);
}

TEST_F(FrameMessages, ClosingToolWindowsGoesInItsOrderAndSkipsWhatIsNotThere)
{
    const Window process[] = {Window::RefineSmooth,     Window::PaintPart,           Window::LabelDialog,
                              Window::InteractiveTranslate, Window::InteractiveRotate, Window::OrientationTool,
                              Window::FoamCreator,      Window::NoSupportZones,      Window::LabelPlanning,
                              Window::TriangleAngle,    Window::OriginalPosition,    Window::TrappedVolumes};
    // With no window listed, the editors' action still runs, since it doesn't depend on any
    // window. Nothing else is asked to close.
    window->CloseToolWindows();
    EXPECT_EQ(TakeCalls(), std::vector<Call>{Ran(Action::CloseToolPageEditors)}) << "nothing else exists";

    for (Window w : process)
        services.existing.insert(w);
    // Makes a visible window and hands it to one of the frame's own slots. The returned pointer is
    // good for as long as the frame keeps the window there.
    auto ownWindow = [&](FrameToolWindow slot) {
        auto owned = std::make_unique<CWnd>();
        CWnd* made = owned.get();
        EXPECT_TRUE(made->CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 10, 10), window, 0));
        window->SetToolWindow(slot, std::move(owned));
        return made;
    };
    CWnd* ucs = ownWindow(FrameToolWindow::UserCoordinateSystem);
    CWnd* slices = ownWindow(FrameToolWindow::SlicePreview);
    window->CloseToolWindows();
    // Windows end in different ways: some are destroyed, some asked to close, and the label dialog
    // is sent IDCANCEL as if the user had cancelled it. A new window needs its place in the
    // sequence and the right one of these.
    auto destroyed = [](Window w) { return Call{"destroy", int64_t(w)}; };
    auto closed = [](Window w) { return Call{"close", int64_t(w)}; };
    EXPECT_EQ(TakeCalls(), (std::vector<Call>{destroyed(Window::RefineSmooth), destroyed(Window::PaintPart),
                                              {"send", int64_t(Window::LabelDialog), IDCANCEL},
                                              Ran(Action::CloseToolPageEditors),
                                              closed(Window::InteractiveTranslate), closed(Window::InteractiveRotate),
                                              destroyed(Window::OrientationTool), closed(Window::FoamCreator),
                                              destroyed(Window::NoSupportZones), destroyed(Window::LabelPlanning),
                                              destroyed(Window::TriangleAngle), destroyed(Window::OriginalPosition),
                                              destroyed(Window::TrappedVolumes)}));
    // The frame's own windows don't appear among the recorded calls, so they are checked directly.
    // They are hidden and not destroyed, which is why these pointers still work.
    EXPECT_FALSE(ucs->IsWindowVisible());
    EXPECT_FALSE(slices->IsWindowVisible());
}

TEST_F(FrameMessages, TheViewsClipAtTheShownPreviewsHeightWhileItHidesTheFront)
{
    float plane[4] = {9, 9, 9, 9};
    // COUNT is one past the last section plane, and that index stands for the preview's plane.
    const int previewPlane = CorvanCore::SectionData::COUNT;
    EXPECT_FALSE(CorvanCore::GetClipPlane(previewPlane, plane)) << "no preview";
    auto owned = std::make_unique<Preview>();
    Preview* preview = owned.get();
    ASSERT_TRUE(preview->CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 10, 10), window, 0));
    window->SetToolWindow(FrameToolWindow::SlicePreview, std::move(owned));
    preview->height = 12.5;
    preview->hasHeight = true;
    EXPECT_FALSE(CorvanCore::GetClipPlane(previewPlane, plane)) << "hidden";
    preview->ShowWindow(SW_SHOW);
    // Four things must come together: a preview exists, it is visible, its front is hidden and it
    // has a current height. The checks add them one at a time and then take the height away.
    EXPECT_FALSE(CorvanCore::GetClipPlane(previewPlane, plane)) << "the front shows";
    preview->display.hideFront = true;
    ASSERT_TRUE(CorvanCore::GetClipPlane(previewPlane, plane));
    // Normal (0, 0, 1) with offset -12.5 describes the plane z = 12.5, since z - 12.5 is 0 there.
    // The height enters with its sign turned.
    EXPECT_EQ((std::vector<float>(plane, plane + 4)), (std::vector<float>{0, 0, 1, -12.5f}));
    preview->hasHeight = false;
    EXPECT_FALSE(CorvanCore::GetClipPlane(previewPlane, plane)) << "no section shown";
    window->SetToolWindow(FrameToolWindow::SlicePreview, nullptr);
}

TEST_F(FrameMessages, FilesDroppedOnTheFrameJoinTheDocumentsScene)
{
    // Neither this nor the manager is named again; they have to exist while the file is loaded.
    // Built before the document, they also outlive it.
    CorvanCore::Application application;
    OperationManager manager;
    CCorvanDoc document;
    document.OnNewDocument();
    CView view;
    view.m_pDocument = &document;
    window->SetActiveView(&view, FALSE);
    ProgramFile stl("plate.stl");
    {
        // The inner scope closes the stream, so the whole text is on disk before the file is
        // dropped.
        std::ofstream out(stl.path);
        out << "solid plate\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 40 0 0\nvertex 0 40 0\n"
               "endloop\nendfacet\nendsolid plate\n";
    }
    DragAcceptFiles(window->m_hWnd, TRUE);
    ASSERT_TRUE(hvn::win::DropFiles(window->m_hWnd, {std::wstring(stl.path.begin(), stl.path.end())}, POINT{5, 5}));
    // The drop waits in the message queue, so the part joins the scene once the queue has been
    // worked off.
    hvn::win::PumpMessages();
    EXPECT_EQ(CorvanCore::Database::CountActiveParts(false), 1);
    window->SetActiveView(nullptr, FALSE);
}

TEST_F(FrameMessages, CommandsReachTheFrameThroughItsWindow)
{
    // WM_COMMAND routes through the frame's dispatcher like a menu pick.
    Send(WM_COMMAND, 873, 0);
    EXPECT_EQ(TakeCalls(), std::vector<Call>{Shown(Window::LogWindow, true)});
    // The quotation's second command goes the first one's way.
    Send(WM_COMMAND, 33745, 0);
    EXPECT_EQ(TakeCalls(), std::vector<Call>{Shown(Window::Quotation, true)});
}

class ZoneMemory : public DocumentHooks::IPartMemoryStates {
public:
    bool EnsureActivePartsInMemory(bool, int32_t, bool) override { return loads; }
    bool EnsurePartsInMemory(const std::vector<CorvanCore::Part*>&, bool) override { return loads; }
    bool EnsurePartMemoryState(CorvanCore::Part*, int32_t, bool) override { return loads; }
    // All three requests answer from this one switch. It starts as refusing, so a test has to
    // allow loading explicitly.
    bool loads = false;
};

TEST_F(FrameHandlers, NoSupportZonesNeedPartsInMemoryAndOpenTheirDialogOnce)
{
    RecordingPreferences preferences;
    ZoneMemory memory;
    DocumentHooks::InstallPartMemoryStates(&memory);
    const std::wstring shown = L"Visualisation/Colors/Support/show_no_support_zones";
    // A preference that was never written counts as hidden, so the first checks work before any
    // command has stored a value.
    auto zonesShown = [&] {
        auto it = preferences.values.find(shown);
        return it != preferences.values.end() && std::get<bool>(it->second);
    };
    EXPECT_EQ(Update(38819), (State{false, 0})) << "empty data set";
    EXPECT_EQ(Update(38820), (State{false, 0}));
    services.facts[Fact::PartsPresent] = 2;

    // The parts cannot be loaded: the zones stay hidden, no dialog.
    Command(38820);
    Command(38819);
    EXPECT_FALSE(zonesShown());
    // Each refused command still refreshes the views once, without changing the preference or
    // opening the dialog.
    EXPECT_EQ(TakeCalls(), (std::vector<Call>{Ran(Action::RefreshViews), Ran(Action::RefreshViews)}));

    memory.loads = true;
    Command(38820);
    EXPECT_TRUE(zonesShown());
    EXPECT_EQ(Update(38820), (State{true, 1}));
    Command(38820);
    EXPECT_FALSE(zonesShown());
    // Drops the calls of the two toggles, so the next comparison holds the dialog's opening alone.
    TakeCalls();

    // The frame tells no note of its own: the dialog's opening does.
    hvn::win::Prompter::Script({IDOK});
    Command(38819);
    // The queued answer is still there, so the frame itself asked nothing. Clearing the script
    // afterwards keeps the answer from reaching a later prompt.
    EXPECT_EQ(hvn::win::Prompter::StepsLeft(), 1u);
    hvn::win::Prompter::ClearScript();
    EXPECT_TRUE(zonesShown());
    // Opening the dialog switches the zones on first, refreshes the views and then shows the
    // window.
    EXPECT_EQ(TakeCalls(), (std::vector<Call>{Ran(Action::RefreshViews), Shown(Window::NoSupportZones, true)}));
    EXPECT_EQ(Update(38819), (State{true, 1}));
    Command(38819);
    EXPECT_TRUE(TakeCalls().empty()) << "visible: nothing";
    // The hook points at a local, so it is taken out before that object goes.
    DocumentHooks::InstallPartMemoryStates(nullptr);
}

// Without services of its own the frame reaches the dialog itself: the dialog's warning once,
// ticked while shown, destroyed with the tool windows.
TEST_F(FrameHandlers, TheNoSupportZonesCommandOpensTheDialogWithItsWarning)
{
    // Takes out the recording services, so the command works on the real dialog, and its state is
    // read from the dialog's own instance.
    InstallFrameServices(nullptr);
    RecordingPreferences preferences;
    ZoneMemory memory;
    memory.loads = true;
    DocumentHooks::InstallPartMemoryStates(&memory);
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
    // The application needs a main window here, since this test's frame has none that a dialog
    // could belong to.
    app.m_pMainWnd = &main;
    const std::wstring chapter = L"Dialog_Settings/NoSupportZones", element = L"show_warning_message";
    // Switches the warning on again. The test does so before each opening, so a missing warning
    // can't be put down to the stored preference.
    auto warn = [&] { preferences.SetValue(chapter, element, true); };
    // Queues one answer to the warning: it ticks the box if asked to and then presses OK. The flag
    // is captured by value, because the step runs after this lambda has returned.
    auto warned = [&](bool tick) {
        hvn::win::Prompter::ScriptSteps({{0,
                                          [tick](HWND d) {
                                              if (tick)
                                                  ::CheckDlgButton(d, int(CDlgMessageBoxWithCheckbox::kCheck), BST_CHECKED);
                                              ::SendMessageW(d, WM_COMMAND, IDOK, 0);
                                          },
                                          {}}});
    };

    warn();
    warned(true);
    Command(38819);
    EXPECT_EQ(hvn::win::Prompter::StepsLeft(), 0u);
    CDlgNoSupportZones* dialog = CDlgNoSupportZones::GetInstance();
    ASSERT_TRUE(dialog && dialog->m_hWnd);
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_FALSE(std::get<bool>(preferences.values[chapter + L"/" + element])) << "the ticked box ends the warning";
    EXPECT_EQ(Update(38819).check, 1);

    // The first warning's tick has switched the preference off. Turning it back on means the
    // unused step below shows that the visible dialog alone prevents a second warning.
    warn();
    warned(false);
    Command(38819);
    EXPECT_EQ(hvn::win::Prompter::StepsLeft(), 1u) << "shown: no second warning";
    hvn::win::Prompter::ClearScript();

    // Ends the real dialog, so the pointer taken above is no longer valid and the instance is
    // asked for again.
    frame.CloseToolWindows();
    EXPECT_EQ(CDlgNoSupportZones::GetInstance(), nullptr);
    EXPECT_EQ(Update(38819).check, 0);
    // Cleared before the window is destroyed, so the application doesn't keep a pointer to a local
    // that is about to go.
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
    DocumentHooks::InstallPartMemoryStates(nullptr);
}

} // namespace
