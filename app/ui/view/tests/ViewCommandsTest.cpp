// The view's commands bound by id: standard views, zooming and fitting, the navigation and
// select modes with their ticks, the display switches, the marking tools' update rules under
// transparency and marks, the ids handed to the tools that own them, and a command reaching
// another target failing with "bad cast".
#include <algorithm>
#include <fstream>
#include <optional>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "ViewTestSupport.h"
#include "base/logging/ILogWnd.h"
#include "common/strings/LoadResourceText.h"
#include "document/DocumentHooks.h"
#include "document/StatusMessages.h"
#include "base/logging/MLogManager.h"
#include "kernel/mesh/core/MStlBase.h"
#include "mfcext/CmdDispatch.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/window/Input.h"
#include "platform/win/modules/Module.h"
#include "model/scene/database/AlignData.h"
#include "model/operations/manager/OperationManager.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/SectionData.h"
#include "model/scene/items/Material.h"
#include "model/scene/items/MachineLayer.h"
#include "document/CorvanDoc.h"
#include "model/scene/parts/Part.h"
#include "fixtures/items/MFBasePlate.h"
#include "fixtures/items/MFBeam.h"
#include "platform/win/window/Prompter.h"
#include "model/scene/parts/StlMarking.h"
#include "ui/view/CorvanView.h"
#include "ui/view/SceneTabs.h"
#include "ui/view/TabCtrlView.h"
#include "ui/preferences/CPreferencesRP.h"
#include "kernel/mesh/core/MStlPrimitiveCreator.h"
#include "support/MSupport.h"
#include "support/PlaneProfile.h"
#include "support/SupportPlane.h"
#include "support/SupportServices.h"

namespace {

// Records what the view asks of the mouse modes on top of the plain mode stack. The sub-kind is
// one value for the whole stack, whichever mode index it is set for.
struct ModeLog : viewtest::ModeStack {
    std::set<int> disabled;
    int subKind = -1;
    std::vector<int> resets;
    void ResetMode(int index) override { resets.push_back(index); }
    void SetModeSubKind(int, int kind) override { subKind = kind; }
    int polylineLimit = 0;
    void SetPolylinePointLimit(int points) override { polylineLimit = points; }
    // With no mode active the answer is -1, so a sub-kind left from an earlier mode cannot tick a
    // command.
    int GetActiveModeSubKind() const override { return stack.empty() ? -1 : subKind; }
    bool IsModeDisabled(int index) const override { return disabled.count(index) != 0; }
};

class ViewCommands : public ::testing::Test {
protected:
    // Declared before the rig, so it is built first and destroyed last: the mode stack is there
    // for the whole life of the view.
    ModeLog mouse;
    viewtest::ViewRig rig;
    std::vector<bool> fits;

    void SetUp() override
    {
        // Stands in for the fit and only logs its flag, so the camera stays where a test has put
        // it.
        CCorvanView::Hooks().fitViewPointToDataSet = [this](CorvanCore::DataSet*, bool flag) { fits.push_back(flag); };
        // The first paint takes the construction's pending redraw.
        rig.Paint();
        rig.Validate();
    }
    // The hooks are shared by all views and hold lambdas that refer to this fixture and to locals
    // of the test. A fresh set drops every one of them before the next test.
    void TearDown() override { CCorvanView::Hooks() = CorvanViewHooks{}; }

    // Asked from the view each time, since some commands switch it to another scene.
    CorvanCore::DataSet* Set() { return rig.view->GetDataSet(); }
    // The part goes into the database's active data set, which is the view's own as long as the
    // test has not activated another one.
    CorvanCore::Part* AddPart(bool selected)
    {
        CorvanCore::Database* db = rig.app.GetDatabase();
        CorvanCore::Part* part = viewtest::AddTrianglePart(*db, db->GetActiveDataSet());
        part->SetSelected(selected);
        return part;
    }
    static MStlTriangle* FirstTriangle(CorvanCore::Part* part)
    {
        // Every surface is visited, but only the first triangle found is kept. It stays null for a
        // mesh without triangles, hence the assertions in the callers.
        MStlTriangle* first = nullptr;
        part->GetStl()->GetSurfaceList().VisitSurfaces([&](MStlSurface* s) {
            if (!first)
                first = s->GetTriangles().GetHead();
        });
        return first;
    }

    // What an update handler made of a command. A check of -1 means that the handler never set the
    // tick, as opposed to 0 for setting it off.
    struct State {
        bool enabled;
        int check;
        bool operator==(const State& o) const { return enabled == o.enabled && check == o.check; }
    };
    // Asks the view for a command's state, starting from enabled and a check of -1. A handler that
    // touches nothing therefore gives {true, -1}. The command must also be handled, even when the
    // answer is greyed.
    State Update(UINT id)
    {
        CCmdUI ui;
        ui.m_nID = id;
        ui.m_bEnabled = TRUE;
        ui.m_nCheck = -1;
        EXPECT_TRUE(rig.view->OnCmdMsg(id, int(CN_UPDATE_COMMAND_UI), &ui, nullptr)) << id;
        return {ui.m_bEnabled != FALSE, ui.m_nCheck};
    }
    // Runs the command without asking its update rule first, so a greyed command runs as well.
    // Several tests use this to show that a handler has a guard of its own.
    void Command(UINT id) { EXPECT_TRUE(rig.view->OnCmdMsg(id, int(CN_COMMAND), nullptr, nullptr)) << id; }
    // The program's module as the view's hooks switch it, every switch logged.
    int module = 0;
    // Besides logging, the switch changes what applicationMode answers, so the update rules see
    // the new module at once. The vector is held by reference and has to outlive the last command.
    void TrackModuleSwitches(std::vector<int>& switches)
    {
        CCorvanView::Hooks().applicationMode = [this] { return module; };
        CCorvanView::Hooks().switchModule = [this, &switches](int next) {
            switches.push_back(next);
            module = next;
        };
    }
};

TEST_F(ViewCommands, StandardViewsSetTheirCodeAndRedraw)
{
    // Two ids lead to view 7, 32792 and 32801; the other codes occur once.
    const std::pair<UINT, int> cases[] = {{32786, 2},  {32787, 1},  {32788, 3},  {32789, 4},  {32790, 5},
                                          {32791, 6},  {32792, 7},  {32801, 7},  {32802, 8},  {32803, 10},
                                          {32804, 9},  {32805, 11}, {32806, 12}, {32807, 14}, {32808, 13}};
    for (const auto& [id, code] : cases) {
        // Starts from a view other than the expected one: 5, or 1 when 5 is expected, as for
        // 32790. Otherwise a command that did nothing would pass. The paint then takes the redraw,
        // so the one seen later is the command's.
        Set()->GetViewPoint().SetStandardView(code == 5 ? 1 : 5);
        rig.Paint();
        Command(id);
        EXPECT_EQ(Set()->GetViewPoint().GetStandardView(), code) << id;
        EXPECT_TRUE(rig.Invalidated()) << id;
    }
    // The iso views are not offered in 2D; the axis views are.
    rig.view->Set2DViewMode(true);
    EXPECT_FALSE(Update(32801).enabled);
    EXPECT_FALSE(Update(32792).enabled);
    rig.view->Set2DViewMode(false);
    EXPECT_TRUE(Update(32808).enabled);
}

TEST_F(ViewCommands, ZoomAndFitNeedParts)
{
    for (UINT id : {32813u, 32823u, 32824u, 33384u})
        EXPECT_FALSE(Update(id).enabled) << id;
    AddPart(false);
    for (UINT id : {32813u, 32823u, 32824u, 33384u})
        EXPECT_TRUE(Update(id).enabled) << id;
    rig.view->Set2DViewMode(true);
    EXPECT_FALSE(Update(33384).enabled); // no previous camera in 2D
    rig.view->Set2DViewMode(false);

    // Adding the part may already have caused a fit, so the log is emptied to count only the
    // command's.
    fits.clear();
    CCorvanView::Hooks().supportGenerationMode = [] { return true; };
    Command(32813);
    EXPECT_EQ(fits, std::vector<bool>{true});

    // In by 0.8 and out by 1.25 about the window's centre: the window comes back.
    CorvanCore::ViewPoint& camera = Set()->GetViewPoint();
    camera.SetViewWindow(-100, -100, 100, 100);
    double before[6], in[6], back[6];
    // Read back instead of taken as 200 wide, since only the ratio matters. From 200 the first
    // step gives 160, and 160 times 1.25 is 200 again.
    camera.GetViewWindow(before);
    Command(32823);
    camera.GetViewWindow(in);
    EXPECT_NEAR(in[1] - in[0], 0.8 * (before[1] - before[0]), 1e-9);
    Command(32824);
    camera.GetViewWindow(back);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(back[i], before[i], 1e-9) << i;
}

TEST_F(ViewCommands, NavigationModesToggleAndTickUnlessDisabled)
{
    for (UINT id : {32810u, 32811u}) {
        const int mode = id == 32810 ? CorvanCore::MouseModes::Rotation : CorvanCore::MouseModes::Pan;
        Command(id);
        EXPECT_EQ(mouse.stack, std::vector<int>{mode}) << id;
        EXPECT_EQ(Update(id), (State{true, 1})) << id;
        // The same command is a switch: with its mode on top of the stack it takes the mode off
        // instead of pushing it a second time.
        Command(id); // on again leaves it
        EXPECT_TRUE(mouse.stack.empty()) << id;
        EXPECT_EQ(Update(id), (State{true, 0})) << id;
    }
    // Disabling one mode greys its own command only.
    mouse.disabled.insert(CorvanCore::MouseModes::Rotation);
    EXPECT_FALSE(Update(32810).enabled);
    EXPECT_TRUE(Update(32811).enabled);
    // The mode is put on the stack directly, so the tick has to come from the active mode and not
    // from a command that ran before.
    mouse.stack = {CorvanCore::MouseModes::ZoomWindow};
    EXPECT_EQ(Update(32812).check, 1);
}

TEST_F(ViewCommands, LeavingAModeAlsoLeavesTheMarkingAndToolingModesBelow)
{
    // Leaving Pan also pops 47, 10 and 30 beneath it. It stops at Select, so the user is back in
    // the mode that was on before the tools.
    mouse.stack = {CorvanCore::MouseModes::Select, 30, 10, 47, CorvanCore::MouseModes::Pan};
    Command(32811);
    EXPECT_EQ(mouse.stack, std::vector<int>{CorvanCore::MouseModes::Select});
}

TEST_F(ViewCommands, SelectIsBoundInTheMessageMapAndResetsTheMode)
{
    EXPECT_FALSE(Update(32847).enabled);
    AddPart(false);
    EXPECT_EQ(Update(32847), (State{true, 0}));
    // Sent as a window message and not through OnCmdMsg, so the whole route through the window's
    // command handling is tested.
    rig.view->SendMessage(WM_COMMAND, 32847, 0);
    EXPECT_EQ(mouse.stack, std::vector<int>{CorvanCore::MouseModes::Select});
    EXPECT_EQ(mouse.resets, std::vector<int>{CorvanCore::MouseModes::Select});
    EXPECT_EQ(Update(32847), (State{true, 1}));
    rig.view->SendMessage(WM_COMMAND, 32847, 0);
    EXPECT_TRUE(mouse.stack.empty());
}

TEST_F(ViewCommands, DisplaySwitchesToggleAndTick)
{
    // The rig keeps its pictures free of rulers; here they start as the preferences have them.
    rig.preferences.values.erase({L"Visualisation/Rulers", L"show"});
    // Each switch is painted first, so the redraw found afterwards belongs to its command. The
    // tick must follow the changed preference.
    for (UINT id : {33337u, 33338u, 38826u}) {
        EXPECT_EQ(Update(id), (State{true, 1})) << id; // shown by default
        rig.Paint();
        Command(id);
        EXPECT_EQ(Update(id), (State{true, 0})) << id;
        EXPECT_TRUE(rig.Invalidated()) << id;
    }
    // Unlike the three switches above, the frame rate is off until its command turns it on.
    EXPECT_FALSE(rig.view->IsFrameRateShown());
    Command(38477);
    EXPECT_TRUE(rig.view->IsFrameRateShown());
}

// Against the real preference root, which keeps only declared elements: each switch flips
// its element there and the view's readers follow it.
TEST_F(ViewCommands, DisplaySwitchesFlipTheRootsElementsAndTheReadersFollow)
{
    // Nothing hands this root to the view. Once it is constructed the commands have to find it in
    // place of the rig's preferences.
    CPreferencesRP root;
    struct Case {
        UINT id;
        const wchar_t* chapter;
        const wchar_t* name;
    } cases[] = {
        {33337, L"Visualisation/General", L"show_coordinate_system"},
        {33338, L"Visualisation/General", L"show_orientation_indicator"},
        {38826, L"Visualisation/Rulers", L"show"},
        {38727, L"General/Other", L"part_scene_visible"},
    };
    for (const Case& c : cases) {
        // Reads the element anew on each call. Comparing the whole optional tells an element that
        // holds false from one that holds no value.
        const auto value = [&root, &c] { return root.FindValue(c.chapter, c.name); };
        ASSERT_EQ(value(), std::optional<CorvanCore::PreferenceValue>(true)) << c.id;
        Command(c.id);
        EXPECT_EQ(value(), std::optional<CorvanCore::PreferenceValue>(false)) << c.id;
        EXPECT_EQ(Update(c.id), (State{true, 0})) << c.id;
        if (c.id == 38727)
            EXPECT_TRUE(rig.view->GetTabStrip()->GetController().GetTabs().empty()) << "the parts scene's tab goes";
        // The second run sets the element back to true, so it also shows that the switch works in
        // both directions.
        Command(c.id);
        EXPECT_EQ(value(), std::optional<CorvanCore::PreferenceValue>(true)) << c.id;
    }

    // The reset switch turns even an empty scene to the iso view at the initial update.
    ASSERT_TRUE(root.SetValue(L"View/Mode", L"reset_view_after_load", true));
    Set()->GetViewPoint().SetStandardView(2);
    rig.view->OnInitialUpdate();
    EXPECT_EQ(Set()->GetViewPoint().GetStandardView(), 7);
}

TEST_F(ViewCommands, TransparencyNeedsAPartAndDisablesTheDrawnMarkings)
{
    // There is no part yet, so the handler itself has to refuse; a greyed menu item would not stop
    // this call.
    Command(33512);
    EXPECT_FALSE(rig.view->GetTransparencyMode()) << "nothing to see through";
    AddPart(false);
    EXPECT_TRUE(Update(164).enabled);
    Command(33512);
    EXPECT_TRUE(rig.view->GetTransparencyMode());
    EXPECT_EQ(Update(33512).check, 1);
    // These tools were open to use before, as 164 shows above, and are closed by transparency
    // alone. The three in the next loop stay enabled.
    for (UINT id : {164u, 38135u, 38458u, 33660u})
        EXPECT_FALSE(Update(id).enabled) << id;
    for (UINT id : {32910u, 32911u, 32915u})
        EXPECT_TRUE(Update(id).enabled) << id;
    Command(33512);
    EXPECT_FALSE(rig.view->GetTransparencyMode());
}

TEST_F(ViewCommands, MarkingToolsTickByModeAndSubKind)
{
    AddPart(false);
    struct Case {
        UINT id;
        int mode, subKind;
    };
    // Some rows share a mode and a sub-kind, such as 32910 and 145: two ids for the same tool,
    // ticked together. Others share only the mode, such as 32910 and 33533 with sub-kinds 0 and
    // 13, so the mode alone cannot decide the tick.
    const Case cases[] = {{32910, 0, 0}, {33533, 0, 13}, {32911, 2, 3}, {33232, 3, 5}, {32912, 4, 9}, {32913, 5, 7},
                          {145, 0, 0},   {33663, 0, 13}, {146, 2, 3},   {33661, 3, 5}, {33662, 4, 9}};
    for (const Case& c : cases) {
        mouse.stack = {c.mode};
        mouse.subKind = c.subKind;
        EXPECT_EQ(Update(c.id), (State{true, 1})) << c.id;
        // The same mode with a neighbouring sub-kind: the command stays enabled and loses only its
        // tick.
        mouse.subKind = c.subKind + 1;
        EXPECT_EQ(Update(c.id), (State{true, 0})) << c.id << " another sub-kind";
    }
}

TEST_F(ViewCommands, MarkOperationsNeedMarksOnASelectedPart)
{
    CorvanCore::Part* part = AddPart(false);
    const UINT ids[] = {38136, 38137, 38138, 38139, 32916, 32917, 32920};
    for (UINT id : ids)
        EXPECT_FALSE(Update(id).enabled) << id;
    MStlTriangle* first = FirstTriangle(part);
    ASSERT_NE(first, nullptr);
    // The mark comes before the selection, so the checks show that neither a selection nor a mark
    // is left out: first nothing, then a mark on an unselected part, then both.
    part->GetMarking()->Mark(first);
    EXPECT_FALSE(Update(38136).enabled) << "the marked part is not selected";
    part->SetSelected(true);
    for (UINT id : ids)
        EXPECT_TRUE(Update(id).enabled) << id;
}

TEST_F(ViewCommands, ToolsOwnTheirDelegatedCommands)
{
    EXPECT_FALSE(Update(38822).enabled) << "no owner yet";
    std::vector<UINT> run;
    // With an owner set, each id reaches it once and in the order of the calls.
    CCorvanView::Hooks().delegatedCommand = [&](UINT id) { run.push_back(id); };
    // The owner writes the tick straight into the CCmdUI it is given, so the view must not set its
    // own state over it.
    CCorvanView::Hooks().delegatedUpdate = [](CCmdUI& ui) { ui.SetCheck(ui.m_nID == 38823 ? 1 : 0); };
    for (UINT id : {33631u, 32991u, 32992u, 38822u, 38823u})
        Command(id);
    EXPECT_EQ(run, (std::vector<UINT>{33631, 32991, 32992, 38822, 38823}));
    EXPECT_EQ(Update(38823).check, 1);
    // Ids only made known: handled, state left as it was.
    EXPECT_EQ(Update(38827), (State{true, -1}));
    for (UINT id : {32820u, 32833u, 33000u})
        Command(id);
}

// Sends each kind of alignment record and checks its three effects apart: which modes are left,
// whether the marks go and whether the view redraws. No two of these follow from each other.
TEST_F(ViewCommands, AlignmentStepsRefreshOrMoveToTheAlignMode)
{
    CorvanCore::Part* part = AddPart(true);
    MStlTriangle* first = FirstTriangle(part);
    ASSERT_NE(first, nullptr);
    constexpr int kAlign = CorvanCore::MouseModes::Align, kOther = 33;
    struct Case {
        int32_t kind;
        bool flag;
        std::vector<int> modesAfter;
        bool unmarked, redrawn;
    };
    // Kinds 0, 1 and 8 unmark and redraw but keep the mode. 2 and 5 change to Align, except that 2
    // with its flag set does nothing. 3 and 6 leave the mode and redraw, 9 also unmarks, and 4 and
    // 7 change nothing.
    const Case cases[] = {
        {0, false, {kOther}, true, true},         {1, false, {kOther}, true, true},
        {8, false, {kOther}, true, true},         {2, true, {kOther}, false, false},
        {2, false, {kAlign}, false, false},       {5, false, {kAlign}, false, false},
        {3, false, {}, false, true},              {6, false, {}, false, true},
        {9, false, {}, true, true},               {4, false, {kOther}, false, false},
        {7, false, {kOther}, false, false},
    };
    for (const Case& c : cases) {
        // Marks, mode and pending redraw are set up again for each case, because the case before
        // may have cleared any of them.
        part->GetMarking()->Mark(first);
        mouse.stack = {kOther};
        rig.Paint();
        CorvanCore::MAlignData data;
        data.kind = c.kind;
        data.flag = c.flag;
        // The record travels as a pointer in WPARAM. It may live on the stack, because SendMessage
        // does not return before the view is done with it.
        EXPECT_EQ(rig.view->SendMessage(WM_VIEW_ALIGNMENT, WPARAM(&data), 0), 0) << c.kind;
        EXPECT_EQ(mouse.stack, c.modesAfter) << c.kind;
        EXPECT_EQ(part->GetMarking()->CountMarkedTriangles() == 0, c.unmarked) << c.kind;
        EXPECT_EQ(rig.Invalidated(), c.redrawn) << c.kind;
    }
    // A null record is accepted and answered like the others.
    EXPECT_EQ(rig.view->SendMessage(WM_VIEW_ALIGNMENT, 0, 0), 0) << "no record";
}

TEST_F(ViewCommands, ContextMenusForToolingProjectsAndTheCutMode)
{
    HMODULE english = LoadLibraryW(L"Corvan_English.dll");
    ASSERT_NE(english, nullptr);
    // The resource handle holds for the whole process. It is kept here and put back at the end, so
    // later tests load from the module they expect.
    HINSTANCE before = AfxGetResourceHandle();
    AfxSetResourceHandle(english);
    int tooling = 0, dockBars = 2;
    CCorvanView::Hooks().toolingProjectState = [&] { return tooling; };
    CCorvanView::Hooks().frameDockBarCount = [&] { return dockBars; };
    // One right click: the tooling project's state, whether the cut mode is on, the number of the
    // frame's dock bars, and how many items the menu must have.
    struct Case {
        int tooling;
        bool cutMode;
        int dockBars;
        int itemsShown; // 0: no menu
    };
    // Tooling states 1 and 2 bring their menu of five whatever the dock bars are, and the second
    // case shows that it goes before the cut mode. The cut menu of three needs exactly the two
    // dock bars tried here; with three there is none.
    const Case cases[] = {{1, false, 2, 5}, {2, true, 5, 5}, {3, false, 2, 0},
                          {0, true, 2, 3},  {0, true, 3, 0},  {0, false, 0, 0}};
    for (const Case& c : cases) {
        tooling = c.tooling;
        dockBars = c.dockBars;
        mouse.stack.clear();
        if (c.cutMode)
            mouse.stack.push_back(CorvanCore::MouseModes::Cut);
        // The list of shown menus is shared, so it is emptied to count those of this click alone.
        hvn::win::ClearTrackedMenus();
        ::SetFocus(nullptr);
        rig.view->SendMessage(WM_CONTEXTMENU, WPARAM(rig.view->m_hWnd), MAKELPARAM(30, 40));
        const auto tracked = hvn::win::TrackedMenus();
        // The view must take the focus on a right click even when no menu follows, so this stands
        // before the early continue.
        EXPECT_EQ(::GetFocus(), rig.view->m_hWnd) << c.tooling;
        if (!c.itemsShown) {
            EXPECT_TRUE(tracked.empty()) << c.tooling << c.cutMode << c.dockBars;
            continue;
        }
        ASSERT_EQ(tracked.size(), 1u) << c.tooling;
        EXPECT_EQ(::GetMenuItemCount(tracked[0].menu), c.itemsShown) << c.tooling;
        EXPECT_EQ(tracked[0].at.x, 30);
        EXPECT_EQ(tracked[0].at.y, 40);
    }
    // The tooling menu's commands go to the tool sheet's current page.
    struct Page : CWnd {
        // Counts only the requests for an item's state; commands pass through uncounted.
        // Everything still goes on to the base class.
        int asked = 0;
        BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override
        {
            asked += code == int(CN_UPDATE_COMMAND_UI);
            return CWnd::OnCmdMsg(id, code, extra, info);
        }
    } page;
    ASSERT_TRUE(page.CreateEx(0, L"STATIC", L"page", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0));
    CCorvanView::Hooks().currentToolSheetPage = [&page] { return &page; };
    tooling = 1;
    hvn::win::ClearTrackedMenus();
    rig.view->SendMessage(WM_CONTEXTMENU, WPARAM(rig.view->m_hWnd), MAKELPARAM(30, 40));
    ASSERT_EQ(hvn::win::TrackedMenus().size(), 1u);
    EXPECT_GT(page.asked, 0) << "the page keeps the menu's items up to date";
    page.DestroyWindow();
    hvn::win::ClearTrackedMenus();
    AfxSetResourceHandle(before);
}

// The dispatch abandons such a command as failed (the box names the bad cast) and greys its status.
TEST(ViewCommandBinding, ACommandOnAnotherTargetFailsAsBadCast)
{
    // Dispatchers of its own, filled by the view's static registration. No view exists here, and
    // the target of the messages is a plain CCmdTarget.
    MFCA::CmdMessageDispatcher commands;
    MFCA::WndMessageDispatcher messages;
    CCorvanView::RegisterCommandHandlers(commands, messages);
    CCmdTarget other;
    const std::pair<UINT, int> cases[] = {{32786, int(CN_COMMAND)}, {32813, int(CN_COMMAND)},
                                          {32813, int(CN_UPDATE_COMMAND_UI)}, {33631, int(CN_COMMAND)},
                                          {32910, int(CN_UPDATE_COMMAND_UI)}};
    for (const auto& [id, code] : cases) {
        SCOPED_TRACE(id);
        CCmdUI ui;
        // Starts enabled, so the greying after a failed update can be seen.
        ui.m_bEnabled = TRUE;
        hvn::win::Prompter::ClearLog();
        // A command carries no extra data, while an update carries the CCmdUI to fill. CN_COMMAND
        // is 0, which is what the choice tests.
        MFCA::CmdMessage message(other, id, code, code == 0 ? nullptr : &ui, nullptr);
        MFCA::CmdMessageCall call(message, nullptr, nullptr);
        // A failed call still counts as handled, so the message is not passed on to further
        // targets.
        EXPECT_TRUE(commands.DispatchMessage(call));
        const std::vector<hvn::win::Prompt> asked = hvn::win::Prompter::Log();
        // Only a command tells the user. Update requests come again and again, at idle time and
        // when a menu opens, so a box for each would block the program; they are greyed silently.
        if (code == int(CN_COMMAND)) {
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_NE(asked[0].text.find(L"bad cast"), std::wstring::npos) << asked[0].text;
        } else {
            EXPECT_TRUE(asked.empty());
            EXPECT_FALSE(ui.m_bEnabled);
        }
    }
}

} // namespace

TEST_F(ViewCommands, PerpendicularViewPicksWithTheSectionModeAndToggles)
{
    EXPECT_FALSE(Update(32799).enabled);
    AddPart(false);
    EXPECT_EQ(Update(32799), (State{true, 0}));
    int handed = 0;
    // Counts how often the view hands the picking over. One run of the command must push the mode,
    // choose sub-kind 4, reset the mode and call this once.
    CCorvanView::Hooks().startPerpendicularView = [&handed] { ++handed; };
    Command(32799);
    EXPECT_EQ(mouse.stack, std::vector<int>{CorvanCore::MouseModes::Section});
    EXPECT_EQ(mouse.subKind, 4);
    EXPECT_EQ(mouse.resets, std::vector<int>{CorvanCore::MouseModes::Section});
    EXPECT_EQ(handed, 1);
    EXPECT_EQ(Update(32799), (State{true, 1}));
    Command(32799);
    EXPECT_TRUE(mouse.stack.empty());
    // The part is still there, so it is the 2D view alone that greys the command now.
    rig.view->Set2DViewMode(true);
    EXPECT_FALSE(Update(32799).enabled);
}

TEST_F(ViewCommands, PlatformFitTakesTheMachinesBoxAndKeepsTheAnglesIn2D)
{
    int mode = 0;
    CCorvanView::Hooks().applicationMode = [&mode] { return mode; };
    EXPECT_FALSE(Update(32932).enabled) << "no machine";
    MachineLayer::SetMachine(Set(), new MachineLayer::MachineRP);
    EXPECT_TRUE(Update(32932).enabled);
    // The machine is still set in these two application modes, so the mode by itself must grey the
    // command.
    for (int refused : {2, 6}) {
        mode = refused;
        EXPECT_FALSE(Update(32932).enabled) << refused;
    }
    mode = 0;

    std::vector<CorvanCore::IntegerBox> boxes;
    // Keeps the box instead of fitting, so a change of the camera's angles can come only from the
    // command itself.
    CCorvanView::Hooks().fitViewPointToBox = [&boxes](CorvanCore::DataSet*, const CorvanCore::IntegerBox& box) {
        boxes.push_back(box);
    };
    CorvanCore::ViewPoint& camera = Set()->GetViewPoint();
    // Angles away from any fixed view, so both outcomes can be told apart: in 3D the command turns
    // to view 7, in 2D it must leave 10, 20, 30 exactly as they are.
    camera.SetAngles(10, 20, 30);
    Command(32932);
    EXPECT_EQ(camera.GetStandardView(), 7);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].IsNonEmpty());

    rig.view->Set2DViewMode(true);
    camera.SetAngles(10, 20, 30);
    Command(32932);
    double a[3];
    camera.GetAngles(a[0], a[1], a[2]);
    EXPECT_EQ(std::vector<double>(a, a + 3), (std::vector<double>{10, 20, 30}));
    // The second box shows that in 2D the platform is still fitted; only the turn is left out.
    EXPECT_EQ(boxes.size(), 2u);
}

// The status texts the commands show.
struct StatusLines : DocumentHooks::IStatusMessages {
    // Installs itself for as long as it lives. Both ways of setting a text go into one list, so
    // the tests check the order of the texts and not the call that showed them.
    StatusLines() { DocumentHooks::InstallStatusMessages(this); }
    ~StatusLines() override { DocumentHooks::InstallStatusMessages(nullptr); }
    void BeginStatusMessage(const std::wstring& text) override { lines.push_back(text); }
    void SetStatusMessage(const std::wstring& text) override { lines.push_back(text); }
    void PostIdleStatusMessage() override { lines.push_back(L"idle"); }
    std::vector<std::wstring> lines;
};

TEST_F(ViewCommands, PickAndPlaceKeepsTheModeAndTheApplicationsFlagTogether)
{
    EXPECT_FALSE(Update(32848).enabled);
    AddPart(false);
    CorvanCore::Application& app = rig.app;
    // Tells the view that slices are stored, which must lead to exactly one prompt when the mode
    // is entered.
    CCorvanView::Hooks().hasStoredSlices = [](CorvanCore::DataSet*) { return true; };
    hvn::win::Prompter::ClearLog();
    StatusLines status;
    ResourceTextTable texts;
    texts.Set(41480, L"what pick and place does");
    texts.Set(kIdleStatusText, L"idle");
    // The wrapper keeps a pointer to this local table, so it is set back to null further down
    // while the table still exists.
    SetMResStringWrapper(&texts);
    Command(32848);
    // The mode says what it does while it lasts; its end gives the idle text back.
    EXPECT_EQ(status.lines, std::vector<std::wstring>{L"what pick and place does"});
    EXPECT_TRUE(app.IsPickAndPlace());
    EXPECT_EQ(mouse.stack, std::vector<int>{CorvanCore::MouseModes::PickAndPlace});
    // Select is reset as well, before the mode that is entered, though it never comes onto the
    // stack here.
    EXPECT_EQ(mouse.resets, (std::vector<int>{CorvanCore::MouseModes::Select, CorvanCore::MouseModes::PickAndPlace}));
    EXPECT_EQ(hvn::win::Prompter::Log().size(), 1u) << "stored slices are told about";
    EXPECT_TRUE(rig.Invalidated());
    EXPECT_EQ(Update(32848), (State{true, 1}));
    Command(32848);
    EXPECT_FALSE(app.IsPickAndPlace());
    EXPECT_TRUE(mouse.stack.empty());
    EXPECT_EQ(status.lines, (std::vector<std::wstring>{L"what pick and place does", L"idle"}));
    SetMResStringWrapper(nullptr);

    // The update rule mends either side that ended alone.
    app.SetPickAndPlace(true);
    EXPECT_EQ(Update(32848), (State{true, 0}));
    EXPECT_FALSE(app.IsPickAndPlace());
    // Now the mode is there without the flag, and the same update sets the flag. Both repairs
    // happen without any command being run.
    mouse.stack = {CorvanCore::MouseModes::PickAndPlace};
    EXPECT_EQ(Update(32848), (State{true, 1}));
    EXPECT_TRUE(app.IsPickAndPlace());
    // In tooling design the tick follows the frame's tooling window.
    CCorvanView::Hooks().applicationMode = [] { return 2; };
    // The mode is still on the stack, so a tick taken from it would be 1. The hidden window must
    // win.
    CCorvanView::Hooks().toolingWindowVisible = [] { return false; };
    EXPECT_EQ(Update(32848).check, 0);
}

TEST_F(ViewCommands, FixturePlacingNeedsTheFixtureDesignAndItsItems)
{
    bool fixture = false;
    CCorvanView::Hooks().fixtureDesignMode = [&fixture] { return fixture; };
    CorvanCore::Database* db = rig.app.GetDatabase();
    // The base plate is there from the start, so the first greyed state comes from the design mode
    // alone. The beam never comes, which keeps the second command greyed throughout.
    db->MoveItemToDataSet(Set(), new Holdrex::MFBasePlate, false);
    for (UINT id : {33757u, 5175u})
        EXPECT_EQ(Update(id), (State{false, 0})) << id;
    fixture = true;
    EXPECT_EQ(Update(33757), (State{true, 0}));
    EXPECT_EQ(Update(5175), (State{false, 0})) << "no beam";
    rig.app.SetPickAndPlace(true);
    mouse.stack = {CorvanCore::MouseModes::PickAndPlace};
    // Placing on a plate ends pick and place on both sides, the flag and the mode, before its own
    // mode is pushed.
    Command(33757);
    EXPECT_FALSE(rig.app.IsPickAndPlace());
    EXPECT_EQ(mouse.stack, std::vector<int>{CorvanCore::MouseModes::PlaceOnBasePlates});
    EXPECT_EQ(Update(33757).check, 1);
    // Run although greyed, as there is no beam. Its mode goes on top of the plate mode, which is
    // not left.
    Command(5175);
    EXPECT_EQ(mouse.stack, (std::vector<int>{CorvanCore::MouseModes::PlaceOnBasePlates, CorvanCore::MouseModes::PlaceOnBeams}));
}

TEST_F(ViewCommands, ScenesCoordinateSystemsPartDimensionsAndPlatform)
{
    CorvanCore::Database* db = rig.app.GetDatabase();
    CorvanCore::DataSet* main = db->GetMainDataSet();
    auto* platform = new CorvanCore::DataSet();
    db->AddDataSet(platform);
    // The data set was added to the database directly, so the tabs are built anew to include it
    // before the scenes are stepped through.
    rig.view->RebuildSceneTabs();
    const TabViewController& tabs = rig.view->GetTabStrip()->GetController();
    // The next scene after the last is the first.
    Command(38673);
    EXPECT_EQ(Set(), platform);
    Command(38673);
    EXPECT_EQ(Set(), main);
    // The parts scene goes while it is the active one: the next scene takes over.
    Command(38727);
    EXPECT_EQ(Set(), platform);
    EXPECT_EQ(tabs.GetTabs().size(), 1u);
    EXPECT_EQ(Update(38727), (State{true, 0}));
    // Showing the parts scene again brings back its tab but does not activate it: the view stays
    // on the platform.
    Command(38727);
    EXPECT_EQ(Set(), platform);
    EXPECT_EQ(tabs.GetTabs().size(), 2u);
    EXPECT_EQ(tabs.GetActiveKey(), rig.view->GetSceneTabs().KeyOf(platform));
    db->ActivateDataSet(main);

    std::vector<std::pair<std::wstring, bool>> shown;
    // The systems are given as a name and a function that switches them. The view has no access to
    // more than these, so the log of calls is the whole effect.
    CCorvanView::Hooks().coordinateSystems = [&shown](CorvanCore::DataSet*) {
        std::vector<ViewCoordinateSystem> systems;
        for (const wchar_t* name : {L"a", L"b"})
            systems.push_back({name, [&shown, name](bool on) { shown.emplace_back(name, on); }});
        return systems;
    };
    struct LogLines : ILogWnd {
        LONG GetShow() const override { return 0; }
        DWORD AddLog(const MLogPlugIn&, LONG, const wchar_t* text) override
        {
            lines.emplace_back(text);
            return 0;
        }
        std::vector<std::wstring> lines;
    } log;
    // The manager passes log lines on to the window opened here. Both are locals, and the window
    // is closed again before the block's objects go.
    MLogManager logManager;
    ASSERT_TRUE(logManager.OpenLogWnd(&log));
    MLogManager::GetPlugIn().SetLevel(MLogPlugIn::OUTPUT_WND, 15);
    // The coordinate systems start as shown, so the first run turns them all off and the second
    // turns them on again, in the order the hook listed them.
    Command(33337);
    Command(33337);
    EXPECT_EQ(shown, (std::vector<std::pair<std::wstring, bool>>{{L"a", false}, {L"b", false}, {L"a", true}, {L"b", true}}));
    // Each system's step tells its new state in the log.
    const auto logged = [&log](const std::wstring& text) {
        // Searches for the text within a line, since a log line may carry more than the message.
        return std::any_of(log.lines.begin(), log.lines.end(),
                           [&text](const std::wstring& line) { return line.find(text) != std::wstring::npos; });
    };
    EXPECT_TRUE(logged(L"CoordinateSystem a visibility set to: false"));
    EXPECT_TRUE(logged(L"CoordinateSystem b visibility set to: true"));
    logManager.CloseLogWnd();

    EXPECT_EQ(Update(33607), (State{false, 0}));
    AddPart(false);
    Command(33607);
    EXPECT_TRUE(rig.app.GetRenderSettings().partDimensions);
    EXPECT_EQ(Update(33607), (State{true, 1}));

    EXPECT_EQ(Update(32887), (State{false, 0})) << "no machine";
    // The pointer is kept to read the machine's visibility at the end, past the tick of the
    // command.
    auto* machine = new MachineLayer::MachineRP;
    MachineLayer::SetMachine(Set(), machine);
    EXPECT_EQ(Update(32887), (State{true, 1}));
    Command(32887);
    EXPECT_EQ(Update(32887), (State{true, 0}));
    // Out of reach in tooling design, a hidden platform comes back.
    CCorvanView::Hooks().applicationMode = [] { return 2; };
    // No command runs between the hidden state above and this check. The update request itself
    // makes the machine visible again, then reports the command as greyed and ticked.
    EXPECT_EQ(Update(32887), (State{false, 1}));
    EXPECT_TRUE(machine->IsVisible());
}

TEST_F(ViewCommands, TransparencyReachesEveryPartOnlyWithParts)
{
    // Without parts the request is dropped, so the mode cannot be on with nothing to show it.
    rig.view->SetTransparencyMode(true, true);
    EXPECT_FALSE(rig.view->GetTransparencyMode());
    CorvanCore::Part* part = AddPart(false);
    rig.view->SetTransparencyMode(true, true);
    CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(*part);
    EXPECT_TRUE(material->IsTransparent());
    // Half transparent is where a part starts when no value has been set before.
    EXPECT_FLOAT_EQ(material->GetTransparency(), 0.5f);
    rig.Paint();
    rig.view->SetTransparency(0.25f);
    EXPECT_FLOAT_EQ(material->GetTransparency(), 0.25f);
    EXPECT_TRUE(rig.Invalidated());
    // No paint comes between this check and the one before it, so it relies on Invalidated()
    // taking the pending redraw as it reports it.
    rig.view->SetTransparency(0.25f);
    EXPECT_FALSE(rig.Invalidated()) << "the same value changes nothing";
    EXPECT_TRUE(rig.view->IsTransparent());
    rig.view->ClearTransparency();
    EXPECT_FALSE(rig.view->IsTransparent());
}

TEST_F(ViewCommands, LookingAtTheSectionPlaneTurnsTheCameraOntoItsNormal)
{
    struct Case {
        MMPoint3d<double> normal;
        double angles[3];
    };
    // The normal that already points at the viewer needs no turn, and its opposite half a turn
    // about the first axis. The cases run on one camera without a reset, so the angles must be set
    // outright and not added to the last ones.
    const Case cases[] = {
        {{0, 0, 1}, {0, 0, 0}},
        {{0, 0, -1}, {180, 0, 0}},
        {{0, 1, 0}, {90, 180, 0}},
        {{1, 0, 0}, {90, 180, 90}},
    };
    CorvanCore::SectionData* sections = CorvanCore::GetOrCreateSectionData(*Set());
    ASSERT_NE(sections, nullptr);
    // Only the active section's plane counts, so the normals below are written to the same index.
    sections->ActiveSection = 2;
    for (const Case& c : cases) {
        sections->sections[2].NormalVector = c.normal;
        rig.view->LookAtSectionPlane();
        double a[3];
        Set()->GetViewPoint().GetAngles(a[0], a[1], a[2]);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(a[i], c.angles[i], 1e-4) << c.normal.x << c.normal.y << c.normal.z << " angle " << i;
    }
}

TEST_F(ViewCommands, MarkingParametersInRadiansWithThePolylineLimitClamped)
{
    std::vector<ViewMarkingParameters> handed;
    CCorvanView::Hooks().applyMarkingParameters = [&handed](const ViewMarkingParameters& p) { handed.push_back(p); };
    rig.preferences.SetValue(L"Marking", L"angle", 30.0);
    Command(32914);
    ASSERT_EQ(handed.size(), 1u);
    // The preference holds degrees and the hook gets radians: 30 times pi / 180 is
    // 0.5235987755982988.
    EXPECT_DOUBLE_EQ(handed[0].angleTolerance, 0.5235987755982988);
    EXPECT_EQ(mouse.polylineLimit, 0) << "no polyline marking active";

    mouse.stack = {CorvanCore::MouseModes::MarkPolyline};
    // The limit is kept within 2 and 255: 1 is raised to 2, 300 lowered to 255, and 40 passes
    // unchanged.
    const std::pair<int32_t, int> limits[] = {{1, 2}, {300, 255}, {40, 40}};
    for (const auto& [stored, given] : limits) {
        rig.preferences.SetValue(L"Marking", L"polyline_points", stored);
        Command(32914);
        EXPECT_EQ(mouse.polylineLimit, given) << stored;
        // The clamped number is also written back, so the preference never stays at a value the
        // tool does not use.
        EXPECT_EQ(rig.preferences.Get<int32_t>(L"Marking", L"polyline_points", 0), given) << stored;
    }
}

TEST_F(ViewCommands, DeleteTakesSelectedMeasurementsBeforeMarks)
{
    CCorvanDoc document;
    // The view is joined to a local document, so it has to be removed again before the document is
    // destroyed at the end of the test.
    document.AddView(rig.view);
    CorvanCore::Part* part = AddPart(true);
    MStlTriangle* first = FirstTriangle(part);
    ASSERT_NE(first, nullptr);
    part->GetMarking()->Mark(first);
    bool measurements = true;
    int asked = 0;
    // The answer says whether there were measurements to delete. True ends the command, so the
    // marks are not touched; false lets it go on to the marked triangles.
    CCorvanView::Hooks().deleteSelectedMeasurements = [&](CorvanCore::DataSet*) {
        ++asked;
        return measurements;
    };
    Command(32809);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(part->GetMarking()->CountMarkedTriangles(), 1u) << "the marks stay";
    // Without selected measurements the document's delete of marked triangles runs.
    measurements = false;
    Command(32809);
    EXPECT_EQ(asked, 2);
    document.RemoveView(rig.view);
}

TEST_F(ViewCommands, ToolStartersAndTheirUpdateRules)
{
    CorvanViewHooks& hooks = CCorvanView::Hooks();
    std::vector<UINT> delegated;
    hooks.delegatedCommand = [&delegated](UINT id) { delegated.push_back(id); };
    bool results = false, modeless = false, propagation = false;
    hooks.collisionResultsShown = [&results] { return results; };
    hooks.modelessToolDialogOpen = [&modeless] { return modeless; };
    hooks.propagationDialogShown = [&propagation] { return propagation; };

    // Everything here needs a part, so all are greyed in the empty scene. The parts are then added
    // one by one, first unselected and then selected, to separate the rules.
    for (UINT id : {32895u, 38842u, 38821u, 32776u, 38093u, 33636u})
        EXPECT_FALSE(Update(id).enabled) << id;
    AddPart(false);
    EXPECT_FALSE(Update(32895).enabled) << "two parts collide";
    EXPECT_TRUE(Update(38842).enabled);
    EXPECT_FALSE(Update(32776).enabled) << "no part selected";
    AddPart(true);
    for (UINT id : {32895u, 38842u, 38821u, 32776u, 38093u, 38092u, 33636u})
        EXPECT_TRUE(Update(id).enabled) << id;
    // Two parts are there, so the shown results alone grey the two commands.
    results = true;
    EXPECT_FALSE(Update(32895).enabled);
    EXPECT_FALSE(Update(38842).enabled);
    modeless = propagation = true;
    // Greyed because a modeless dialog is open, yet ticked because the dialog shown is its own:
    // the two answers come from different hooks.
    EXPECT_EQ(Update(38821), (State{false, 1}));
    // The greyed state does not stop this call, so the handler has to ask for the open dialog
    // itself.
    Command(38821);
    EXPECT_TRUE(delegated.empty()) << "another modeless dialog is open";
    modeless = false;
    Command(38821);
    // The quotation spreadsheets, greyed until the document holds a quotation.
    {
        CCorvanDoc quoting;
        quoting.AddView(rig.view);
        for (UINT id : {33801u, 33802u})
            EXPECT_FALSE(Update(id).enabled) << id;
        // The data alone makes the difference; the document was joined to the view before and the
        // commands were still greyed.
        quoting.CreateQuotationData();
        for (UINT id : {33801u, 33802u})
            EXPECT_TRUE(Update(id).enabled) << id;
        quoting.ReleaseQuotationData();
        quoting.RemoveView(rig.view);
    }

    rig.Paint();
    for (UINT id : {32895u, 33563u, 32776u, 33636u, 33010u})
        Command(id);
    // The first entry is from the earlier run of 38821; the other five follow in the order they
    // were sent.
    EXPECT_EQ(delegated, (std::vector<UINT>{38821, 32895, 33563, 32776, 33636, 33010}));
    EXPECT_TRUE(rig.Invalidated());

    // Help.Manual goes to the shell's manual, not to another tool; without the hook it does
    // nothing.
    Command(38828);
    int manuals = 0;
    hooks.openManual = [&manuals] { ++manuals; };
    Command(38828);
    EXPECT_EQ(manuals, 1);
    // Neither run of the manual, with or without its hook, reached the delegated tools.
    EXPECT_EQ(delegated.size(), 6u);

    std::vector<int> pages;
    hooks.showMeasurementPage = [&pages](int kind) { pages.push_back(kind); };
    Command(38092);
    // The page asked for and the mode entered belong together: the one command must do both.
    EXPECT_EQ(pages, std::vector<int>{7});
    EXPECT_EQ(mouse.stack, std::vector<int>{CorvanCore::MouseModes::Distance});

    std::pair<std::wstring, UINT> opened;
    hooks.openDocument = [&opened](const std::wstring& path, UINT name) { opened = {path, name}; };
    Command(38827);
    // Only the end of the path is compared, since the folder of the program differs from machine
    // to machine.
    EXPECT_TRUE(opened.first.ends_with(L"/help/Corvan_whatsnew.pdf")) << opened.first;
    EXPECT_EQ(opened.second, 1464u);
}

TEST_F(ViewCommands, TheQuotationSpreadsheetTakesTheStandardTemplateOrAChosenOne)
{
    testsupport::TempFolder templates{"templates-"};
    // Points the templates' folder at an empty temporary one, so the test decides whether the
    // standard template exists.
    rig.preferences.SetValue(L"General/Working_Folders", L"doc_gen_folder", hvn::win::Utf8ToWide(templates.Path()));
    CorvanViewHooks& hooks = CCorvanView::Hooks();
    CCorvanDoc document;
    document.AddView(rig.view);
    std::vector<std::wstring> made;
    std::optional<ViewReportFailure> failure;
    hooks.spreadsheetAvailable = [] { return true; };
    // Records the path and gives back whatever failure holds at that moment; empty means that the
    // spreadsheet was made. The cases below change the variable without setting the hook again.
    hooks.makeQuotationSpreadsheet = [&](const std::wstring& path) {
        made.push_back(path);
        return failure;
    };
    // Counts the file dialogs only, because message boxes are kept in the same log.
    auto asked = [] {
        size_t n = 0;
        for (const auto& p : hvn::win::Prompter::Log())
            n += p.kind == L"FileOpen";
        return n;
    };
    hvn::win::Prompter::ClearLog();

    // Without a quotation neither spreadsheet does anything.
    Command(33801);
    // Run although greyed. The handlers check for a quotation themselves and do not even open the
    // file dialog.
    Command(33802);
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(asked(), 0u);
    document.CreateQuotationData();
    // No standard template: the file dialog asks, and Cancel ends the command.
    hvn::win::Prompter::Script({IDCANCEL});
    Command(33801);
    EXPECT_EQ(asked(), 1u);
    EXPECT_TRUE(made.empty());
    // The temporary stream is closed at the end of this statement, so the file is on disk when the
    // command looks for it.
    std::ofstream(templates.File("start_here.xlt")) << "x";
    Command(33801);
    // Still the one dialog from before: a standard template is taken without asking.
    EXPECT_EQ(asked(), 1u);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(made[0].ends_with(L"\\start_here.xlt")) << hvn::win::WideToUtf8(made[0]);

    // The failure's text: message and detail joined, or whichever is there.
    const struct {
        const wchar_t* message;
        const wchar_t* detail;
        const wchar_t* text;
    } cases[] = {{L"a", L"b", L"a. b"}, {L"a", L"", L"a"}, {L"", L"b", L"b"}};
    for (const auto& c : cases) {
        failure = ViewReportFailure{c.message, c.detail};
        hvn::win::Prompter::ClearLog();
        // The standard template is found again, so no file dialog comes and the failure's message
        // is the only prompt in the log.
        Command(33801);
        const std::vector<hvn::win::Prompt> log = hvn::win::Prompter::Log();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].text, c.text);
    }
    // Without the spreadsheet program the report says so.
    hooks.spreadsheetAvailable = [] { return false; };
    hvn::win::Prompter::ClearLog();
    Command(33801);
    // The failure still holds the text of the last case, but a single prompt must come, and it
    // carries the information icon.
    ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u);
    EXPECT_EQ(hvn::win::Prompter::Log()[0].icon, UINT(MB_ICONINFORMATION));
    hvn::win::Prompter::ClearScript();
    document.ReleaseQuotationData();
    document.RemoveView(rig.view);
}

// Runs the detection on a part and its virtual copy, which share one mesh. The mesh must be worked
// on once, giving one undo step, while the marks, kept per part, must appear on both.
TEST_F(ViewCommands, UndercutDetectionWorksOnceOnAMeshAndMarksEveryCopy)
{
    OperationManager manager;
    CorvanCore::Database* db = rig.app.GetDatabase();
    auto* platform = new CorvanCore::DataSet();
    db->AddDataSet(platform);
    db->ActivateDataSet(platform);
    auto* first = new CorvanCore::Part(viewtest::CubeMesh(1000));
    db->MoveItemToDataSet(platform, first, false);
    CorvanCore::Part* second = first->CreateVirtualCopy();
    db->MoveItemToDataSet(platform, second, false);
    first->SetSelected(true);
    second->SetSelected(true);
    // The premise of the test: both parts point to the very same mesh.
    ASSERT_EQ(first->GetStl(), second->GetStl());
    ASSERT_TRUE(Update(33408).enabled);

    // Cancelled: nothing happens.
    Command(33408);
    CCorvanView::Hooks().undercutDialog = [] { return std::optional(ViewUndercutChoice{5.0f, false}); };
    Command(33408);
    ASSERT_EQ(manager.GetUndoList().size(), 1u);
    // The choice's second value decides what is recorded: with false the step is of kind 70, with
    // true, where the triangles are coloured, of kind 300.
    EXPECT_EQ(manager.GetUndoList().back()->GetOperation()->GetKind(), 70);
    // The bottom faces go down, the top ones up: four marked triangles on each copy.
    EXPECT_EQ(first->GetMarking()->CountMarkedTriangles(), 4u);
    EXPECT_EQ(second->GetMarking()->CountMarkedTriangles(), 4u);

    CCorvanView::Hooks().undercutDialog = [] { return std::optional(ViewUndercutChoice{5.0f, true}); };
    rig.preferences.SetValue(L"Visualisation/Colors/Tooling", L"undercut_detector_top", MColor(0, 1, 1, 1));
    Command(33408);
    ASSERT_EQ(manager.GetUndoList().size(), 2u);
    EXPECT_EQ(manager.GetUndoList().back()->GetOperation()->GetKind(), 300);
    // The top takes the preferences' colour of the up group.
    MStlTriangle* top = nullptr;
    // Finds the first triangle whose normal points up. The four sides and the bottom have a z of 0
    // or below and fall through.
    first->GetStl()->GetSurfaceList().VisitSurfaces([&](MStlSurface* surface) {
        for (MStlTriangle* t = surface->GetTriangles().GetHead(); t; t = t->Next())
            if (!top && t->normal[2] > 0.5f)
                top = t;
    });
    ASSERT_NE(top, nullptr);
    // The mask drops the highest byte, which is no part of the colour. Red 0, green 1 and blue 1
    // give 0xFFFF00 with red in the low byte.
    EXPECT_EQ(GetTriangleColor(*first->GetStl(), top) & 0xFFFFFFu, 0xFFFF00u) << "cyan, red in the low byte";
}

TEST_F(ViewCommands, ThePartingLineMarksTheFirstSelectedPartsDraftGroups)
{
    CorvanCore::Database* db = rig.app.GetDatabase();
    auto* part = new CorvanCore::Part(viewtest::CubeMesh(1000));
    db->MoveItemToDataSet(db->GetActiveDataSet(), part, false);
    int asked = 0;
    CCorvanView::Hooks().partingLineDialog = [&asked] {
        ++asked;
        return std::optional(ViewPartingLineChoice{5.0f, 30.0f});
    };
    // No part to work on: the message, nothing marked.
    hvn::win::Prompter::ClearLog();
    // The dialog comes before the search for a part: it is asked in this run as well, which is why
    // the count below is 2 and not 1.
    Command(38211);
    ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u);
    EXPECT_EQ(hvn::win::Prompter::Log()[0].icon, UINT(MB_ICONINFORMATION));
    part->SetSelected(true);
    Command(38211);
    EXPECT_EQ(asked, 2);
    // As for any box, two triangles on top and two below; the upright sides are not marked.
    EXPECT_EQ(part->GetMarking()->CountMarkedTriangles(), 4u);
    // Still the message of the first run, so the second one ended without telling anything.
    EXPECT_EQ(hvn::win::Prompter::Log().size(), 1u);
}

TEST_F(ViewCommands, TheSectionAndCutResetAndTheCuttingLine)
{
    int cutResets = 0;
    bool preview = false;
    CCorvanView::Hooks().resetCutTool = [&cutResets] { ++cutResets; };
    CCorvanView::Hooks().cutPreviewShown = [&preview] { return preview; };
    Command(33346);
    // One command makes three resets, in this order and with the first index twice. It also calls
    // the cut tool's own reset once.
    EXPECT_EQ(mouse.resets, (std::vector<int>{30, 30, 26}));
    EXPECT_EQ(cutResets, 1);
    EXPECT_TRUE(Update(32942).enabled);
    // Nothing but the preview changes, so it alone greys the command.
    preview = true;
    EXPECT_FALSE(Update(32942).enabled);
}

TEST_F(ViewCommands, RandomColoursReachEveryPartOfTheDataSet)
{
    CorvanCore::Part* parts[] = {AddPart(false), AddPart(false)};
    rig.Paint();
    rig.view->RandomisePartColours();
    EXPECT_TRUE(rig.Invalidated());
    for (CorvanCore::Part* part : parts) {
        // The colours are random, so neither a certain value nor a difference between the parts
        // can be expected. Three equal channels would be a grey, and that is the one thing ruled
        // out.
        const MColor colour = CorvanCore::GetOrCreatePartMaterial(*part)->GetColor();
        EXPECT_FALSE(colour.red == colour.green && colour.green == colour.blue) << "a saturated colour";
    }
}

// Selecting supports acts on the support module's structures: elsewhere it is greyed, in the
// module enabled and handed to its tools. Stepping and deleting supports are greyed while no
// support editing answers their update; a range and regenerating have no owner yet.
TEST_F(ViewCommands, SupportEditingCommandsOnlyInTheSupportModule)
{
    std::vector<UINT> delegated;
    CCorvanView::Hooks().delegatedCommand = [&](UINT id) { delegated.push_back(id); };
    const std::vector<UINT> ids{33008, 33009, 33010, 33025, 33115};
    // The support module comes last on purpose: its hook stays in place after the loop, so the
    // commands below run in mode 1.
    for (int mode : {0, 2, 1}) {
        CCorvanView::Hooks().applicationMode = [mode] { return mode; };
        for (UINT id : {33008u, 33009u})
            EXPECT_EQ(Update(id).enabled, mode == 1) << id << " in mode " << mode;
        // Greyed in every mode, including the support module, since no delegated update is set to
        // answer for them.
        for (UINT id : {32991u, 32992u, 33010u, 33025u, 33115u})
            EXPECT_FALSE(Update(id).enabled) << id << " in mode " << mode;
    }
    // All five reach the tools, also the three that are greyed, because a command is passed on
    // without asking its update rule.
    for (UINT id : ids)
        Command(id);
    EXPECT_EQ(delegated, ids);
    CCorvanView::Hooks().delegatedCommand = nullptr;
    // Show all supports is ticked by the preference the support drawing reads.
    for (bool all : {true, false}) {
        // The preference is written directly and no command runs, so the tick has to be read from
        // it each time.
        rig.preferences.SetValue(L"Module_Settings/Support", L"ShowViewAllSupports", all);
        EXPECT_EQ(Update(33011).check, all ? 1 : 0);
    }
}

TEST_F(ViewCommands, TreeSupportToolsOnlyInSupportGenerationAndChosenAgainTurnOff)
{
    // Logs the calls in order, and keeps the tool kind so that the update rule can read back what
    // the command has set.
    struct Editor : IViewTreeSupportEditor {
        int kind = 0;
        std::vector<std::string> calls;
        int GetToolKind() const override { return kind; }
        void SetToolKind(int k) override
        {
            kind = k;
            calls.push_back("kind " + std::to_string(k));
        }
        void StopInteraction() override { calls.push_back("stop"); }
        void Start() override { calls.push_back("start"); }
        void StartNodeSlide() override { calls.push_back("slide"); }
        void StartNodeSlideAlternative() override { calls.push_back("alternative"); }
        void StartNodeSlideManager() override { calls.push_back("manager"); }
    } editor;
    int mode = 1;
    CCorvanView::Hooks().applicationMode = [&mode] { return mode; };
    EXPECT_EQ(Update(934), (State{false, 0})) << "no editor";
    mode = 0;
    CCorvanView::Hooks().treeSupportEditor = [&editor] { return &editor; };
    // The editor is there, but the application is not in support generation. The handler must not
    // call it at all.
    Command(934);
    EXPECT_TRUE(editor.calls.empty());
    EXPECT_EQ(Update(934), (State{false, 0}));
    mode = 1;
    const struct {
        UINT id;
        const char* start; // null: the tool starts nothing more
    } cases[] = {{932, nullptr}, {933, "start"},       {934, "slide"},  {935, "alternative"},
                 {936, "slide"}, {937, "alternative"}, {938, "manager"}};
    for (const auto& c : cases) {
        editor.calls.clear();
        Command(c.id);
        // The running interaction is stopped before the kind changes, and the new tool starts
        // last. The kind follows from the id: 932 gives 1 and 938 gives 7. 934 and 936 start the
        // same way and differ only by their kinds, 3 and 5.
        std::vector<std::string> expected{"stop", "kind " + std::to_string(c.id - 931)};
        if (c.start)
            expected.push_back(c.start);
        EXPECT_EQ(editor.calls, expected) << c.id;
        EXPECT_EQ(Update(c.id), (State{true, 1})) << c.id;
    }
    // The last tool chosen in the loop was 938, so 934 has lost its tick but stays enabled.
    EXPECT_EQ(Update(934), (State{true, 0}));
    editor.calls.clear();
    // Chosen while active, the tool is stopped and the kind goes back to 0, with no start after
    // it.
    Command(938);
    EXPECT_EQ(editor.calls, (std::vector<std::string>{"stop", "kind 0"}));
}

TEST_F(ViewCommands, LeavingSupportGenerationLeavesThePlacingFirst)
{
    rig.app.SetSupportMode(true);
    // Placing lies on top of Select. Leaving the module has to pop it and keep what was there
    // before.
    mouse.stack = {CorvanCore::MouseModes::Select, CorvanCore::MouseModes::PlaceSupports};
    Command(33023);
    EXPECT_FALSE(rig.app.IsSupportMode());
    EXPECT_EQ(mouse.stack, std::vector<int>{CorvanCore::MouseModes::Select});

    // The support page's wish for placing is followed only while the flag says placing.
    rig.view->SyncSupportPlacing(true);
    EXPECT_EQ(mouse.stack, std::vector<int>{CorvanCore::MouseModes::Select});
    rig.app.SetSupportPlacing(true);
    rig.view->SyncSupportPlacing(true);
    EXPECT_EQ(mouse.stack.back(), CorvanCore::MouseModes::PlaceSupports);
    // Ends both sides together, the application's flag and the mode; either one alone would leave
    // the two at odds.
    rig.view->EndSupportPlacing();
    EXPECT_FALSE(rig.app.IsSupportPlacing());
    EXPECT_EQ(mouse.stack, std::vector<int>{CorvanCore::MouseModes::Select});
}

TEST_F(ViewCommands, ManualSupportEditingIsTheSupportModuleEnteredAndLeft)
{
    std::vector<int> switches;
    TrackModuleSwitches(switches);
    EXPECT_FALSE(Update(38252).enabled) << "no part";
    // Part and machine are added one after the other, so each greyed state has a single reason.
    AddPart(true);
    EXPECT_FALSE(Update(38252).enabled) << "no machine";
    MachineLayer::SetMachine(Set(), new MachineLayer::MachineRP);
    EXPECT_FALSE(Update(33023).enabled) << "nothing to leave in the main module";
    ASSERT_TRUE(Update(38252).enabled);
    // The switch runs through the hook, which also changes the module that the rules read. That is
    // why this command is greyed and the one for leaving enabled right after it.
    Command(38252);
    EXPECT_EQ(switches, std::vector<int>{1});
    EXPECT_FALSE(Update(38252).enabled) << "in the module already";
    ASSERT_TRUE(Update(33023).enabled);
    // A placing mode still active must not survive the module: the same command that switches back
    // to 0 empties the stack.
    mouse.stack = {CorvanCore::MouseModes::PlaceSupports};
    Command(33023);
    EXPECT_EQ(switches, (std::vector<int>{1, 0}));
    EXPECT_TRUE(mouse.stack.empty());
}

TEST_F(ViewCommands, GeneratingSupportsEntersTheModuleAndSupportsOnlyTheSelectedPartsThatHang)
{
    std::vector<int> switches;
    TrackModuleSwitches(switches);
    // 10 mm boxes from 15 to 25 mm, above the platform, and under the chosen one a slab
    // on the platform (4 mm) up to 10 mm that its walls stand on.
    const auto addBox = [&](bool selected, double x, double z, double width, double height) {
        // Takes the centre, not the bottom: z 20 with height 10 spans 15 to 25, and z 7 with
        // height 6 spans 4 to 10. The width serves both horizontal directions.
        auto* mesh = new MStlBase();
        const double centre[3] = {x, 0.0, z};
        CreateBoxPrimitive(mesh, centre, MStlPrimitiveBoxOptions(), width, width, height);
        mesh->RecalculateNormals(true);
        auto* part = new CorvanCore::Part(mesh);
        rig.app.GetDatabase()->MoveItemToDataSet(Set(), part, false);
        part->SetSelected(selected);
        return part;
    };
    CorvanCore::Part* chosen = addBox(true, 0.0, 20.0, 10.0, 10.0);
    // Hangs just as the chosen box does but is not selected, so it shows that the selection
    // decides and not the overhang alone.
    CorvanCore::Part* other = addBox(false, 40.0, 20.0, 10.0, 10.0);
    CorvanCore::Part* slab = addBox(false, 0.0, 7.0, 20.0, 6.0);
    for (UINT id : {32990u, 33092u})
        EXPECT_FALSE(Update(id).enabled) << id << ": no machine";
    MachineLayer::SetMachine(Set(), new MachineLayer::MachineRP);
    // Both commands run on the same scene without a reset. The second one finds the support of the
    // first, must not add another surface, and reports it with one prompt.
    for (UINT id : {32990u, 33092u}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(Update(id).enabled);
        hvn::win::Prompter::ClearLog();
        Command(id);
        EXPECT_EQ(switches.front(), 1);
        const MSupport* support = SupportGeneration::GetPartSupport(chosen);
        ASSERT_NE(support, nullptr);
        EXPECT_EQ(support->SurfaceCount(), 1u) << "the box's bottom, once";
        EXPECT_EQ(SupportGeneration::GetPartSupport(other), nullptr);
        EXPECT_EQ(SupportGeneration::GetPartSupport(slab), nullptr);
        // Starts far above any height, so the first span replaces it. Each span has a lower end on
        // either side, and both count for the minimum.
        float lowest = 1e30f;
        for (const auto& p : support->Surface(0)->planes)
            for (const ProfileSpan* span : p->profile.Spans())
                lowest = std::min({lowest, span->lower1, span->lower2});
        // The heights are in units of 10000 to the millimetre. The slab's top at 10 mm is 100000,
        // so the walls must end there or less than 1 mm inside it, and not run down to the
        // platform.
        EXPECT_GT(lowest, 9 * 10000.0f) << "not through the slab";
        EXPECT_LE(lowest, 10 * 10000.0f);
        // The second run finds the bottom supported already and says so.
        EXPECT_EQ(hvn::win::Prompter::Log().size(), id == 32990u ? 0u : 1u);
    }
    EXPECT_EQ(switches, std::vector<int>{1}) << "entered once";
}

TEST_F(ViewCommands, TheMouldCommandObjectsSettingsChangeOnlyWhenDifferent)
{
    // Keeps two settings and logs each call, so the test can check which setting changed as well
    // as the order of the steps around it.
    struct Object : IViewToolingCommandObject {
        int settings[2] = {0, 0};
        std::vector<std::string> log;
        int GetSetting(int which) const override { return settings[which]; }
        void SetSetting(int which, int value) override
        {
            settings[which] = value;
            log.push_back("set" + std::to_string(which) + "=" + std::to_string(value));
        }
        bool GetFlag() const override { return true; }
        void Refresh() override { log.push_back("refresh"); }
        void UpdateControls() override { log.push_back("controls"); }
        void SetPartingBorderDisplay(bool on) override { log.push_back(on ? "borders on" : "borders off"); }
        HWND GetWindow() const override { return nullptr; }
    } object;
    int state = 0;
    CCorvanView::Hooks().toolingCommandObject = [&object] { return &object; };
    CCorvanView::Hooks().toolingProjectState = [&state] { return state; };
    // The value asked for is already set, so not even a refresh may follow.
    Command(33162);
    EXPECT_TRUE(object.log.empty()) << "already 0";
    Command(33160);
    Command(33157);
    Command(33159);
    // The first three entries belong to 33160, which refreshes before it sets. The next four are
    // from 33157 and the last four from 33159; both set first, switch the borders and refresh
    // afterwards.
    EXPECT_EQ(object.log, (std::vector<std::string>{"refresh", "set0=2", "controls", "set1=2", "borders on", "refresh",
                                                    "controls", "set1=0", "borders off", "refresh", "controls"}));
    EXPECT_EQ(Update(33160), (State{true, 1}));
    EXPECT_EQ(Update(33167), (State{true, 1}));
    state = 4;
    // The project's state greys the command but leaves its tick, because the setting itself has
    // not changed.
    EXPECT_EQ(Update(33160), (State{false, 1}));
}

TEST_F(ViewCommands, TheDraftMarkingMessageEntersAndLeavesItsMode)
{
    int begun = 0, ended = 0;
    CCorvanView::Hooks().beginDraftMarking = [&begun] { ++begun; };
    CCorvanView::Hooks().endDraftMarking = [&ended] { ++ended; };
    // Two different requests enter the mode. The second finds it active and does not push it
    // again, but the begin hook runs for both.
    for (WPARAM request : {WPARAM(2), WPARAM(3)})
        EXPECT_EQ(rig.view->SendMessage(WM_VIEW_DRAFT_MARKING, request, 0), 0);
    EXPECT_EQ(mouse.stack, std::vector<int>{CorvanCore::MouseModes::DraftMarking}) << "entered once";
    EXPECT_EQ(begun, 2);
    // An unknown request changes neither the count nor the mode, which the request 0 below then
    // still finds to leave.
    rig.view->SendMessage(WM_VIEW_DRAFT_MARKING, 7, 0);
    EXPECT_EQ(begun, 2) << "not a request";
    rig.view->SendMessage(WM_VIEW_DRAFT_MARKING, 0, 0);
    EXPECT_TRUE(mouse.stack.empty());
    EXPECT_EQ(ended, 1);
}
