// Entering and leaving the alignment tool and the fixture module, and the alignment tool's
// notification: the calls into the services in their order and the module switches.
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "model/operations/manager/OperationManager.h"
#include "model/operations/undo/Operation.h"
#include "model/scene/core/Application.h"
#include "platform/mfc/CDocView.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/handlers/FrameBinding.h"
#include "ui/mainframe/tests/FrameTestSupport.h"

namespace {

using namespace FrameHandling;
using namespace frametest;
using Switches = std::vector<std::pair<int32_t, int32_t>>;

// A view window that keeps the alignment messages it is sent.
class AlignmentView : public CView {
public:
    // Only the wParam of message 1425 is kept, in order of arrival. The message still goes on to
    // CView, so recording it does not change how the window answers.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == 1425)
            received.push_back(int64_t(wParam));
        return CView::WindowProc(message, wParam, lParam);
    }
    std::vector<int64_t> received;
};

// Drives a real frame window whose host and services are recording doubles. A test sets the
// answers in `services` and `host`, sends a command or message to the window, and then compares
// the recorded calls and module switches with a table.
class ModuleCommands : public ::testing::Test {
protected:
    // Host and services go in before the frame is constructed, so anything the frame asks for
    // while it is being made already reaches the doubles.
    ModuleCommands()
    {
        MainFrameHooks::InstallFrameHost(&host);
        InstallFrameServices(&services);
        window = new CMainFrame;
        EXPECT_TRUE(window->Create(nullptr, L"Corvan", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 480)));
        // Views and frames delete themselves with their windows.
        view = new AlignmentView;
        EXPECT_TRUE(view->CreateEx(0, L"STATIC", L"", WS_CHILD, CRect(0, 0, 10, 10), window, 0));
        window->SetActiveView(view, FALSE);
    }
    // Takes things down in the reverse order. The frame lets go of the view before DestroyWindow
    // ends both windows, and the two doubles are uninstalled last but still inside this body,
    // because they are members and die right after it.
    ~ModuleCommands() override
    {
        window->SetActiveView(nullptr, FALSE);
        window->DestroyWindow();
        InstallFrameServices(nullptr);
        MainFrameHooks::InstallFrameHost(nullptr);
    }
    // Calls OnCmdMsg directly instead of posting, so the handler has finished when this returns. A
    // false result means that nothing took the command, and the failure then prints its id.
    void Command(unsigned id) { EXPECT_TRUE(window->OnCmdMsg(id, int(CN_COMMAND), nullptr, nullptr)) << id; }
    // Hands out the recorded calls and leaves the list empty, so the next comparison sees only
    // what came after this one.
    std::vector<Call> TakeCalls() { return std::exchange(services.calls, {}); }

    HelpApp app;
    Host host;
    RecordingServices services;
    CMainFrame* window = nullptr;
    AlignmentView* view = nullptr;
};

// Entering outside a quotation switches the module from 0 to 3 and resets the view interaction.
// During a quotation neither happens, and a new window is made with argument 0 instead of 1. A
// window that exists already is not made again.
TEST_F(ModuleCommands, EnteringTheAlignmentSwitchesToModule3OnlyWithoutAQuotation)
{
    struct Case {
        const char* what;
        int64_t selected;
        bool contract, quotation, windowMade, systemAligns;
        std::vector<Call> calls;
        Switches switches;
    };
    // Expected in each row with a selection, also in the refused one, where it is the last call.
    // With nothing selected the error box 37334 comes instead, so the selection is tested before
    // the contract.
    const Call contract{"contract", int64_t(Contract::StandardMode)};
    const Call show = Shown(Window::Alignment, true);
    const Case cases[] = {
        {"nothing selected", 0, true, false, false, false, {Box(37334, MB_ICONERROR)}, {}},
        {"refused contract", 2, false, false, false, false, {contract}, {}},
        {"plain",
         1, true, false, false, false,
         {contract, Ran(Action::MakeAlignmentWindow, 1), Ran(Action::PrepareAlignmentData), show,
          Ran(Action::ResetViewInteraction), Ran(Action::RefreshViewOverlays)},
         {{0, 3}}},
        {"during a quotation, window kept, system aligns",
         1, true, true, true, true,
         {contract, Ran(Action::AlignmentWindowAlignsSystem), Ran(Action::PrepareAlignmentData), show,
          Ran(Action::RefreshViewOverlays)},
         {}},
        {"during a quotation, new window", 1, true, true, false, false,
         {contract, Ran(Action::MakeAlignmentWindow, 0), Ran(Action::PrepareAlignmentData), show,
          Ran(Action::RefreshViewOverlays)},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The starting module is the first number of a recorded switch: from 0, entering gives {0,
        // 3}. Switches and windows of the previous row are cleared as well, since all rows share
        // one fixture.
        host.module = 0;
        host.switches.clear();
        services.visible.clear();
        services.existing.clear();
        services.facts[Fact::SelectedItems] = c.selected;
        services.facts[Fact::QuotationProject] = c.quotation;
        services.facts[Fact::CoordinateSystemAligns] = c.systemAligns;
        services.contractPasses = c.contract;
        // Decides between the two ways in: with the window listed as existing, no
        // MakeAlignmentWindow call is expected.
        if (c.windowMade)
            services.existing.insert(Window::Alignment);
        Command(33441);
        EXPECT_EQ(TakeCalls(), c.calls);
        EXPECT_EQ(host.switches, c.switches);
    }
}

// Entering must leave exactly one undo step of kind 124, and that step must be on the undo list
// before the last action of the entry runs.
TEST_F(ModuleCommands, TheAlignmentIsOneUndoableActionThatNamesItsPart)
{
    CorvanCore::Application application;
    OperationManager manager;
    LogLines log;
    services.facts[Fact::SelectedItems] = 1;
    services.alignedPart = L"bracket";
    size_t stepsWhileShown = 0, linesWhileShown = 0;
    // Takes both counts from inside the run of RefreshViewOverlays, the last call of the entry.
    // Counts taken after the command could not tell whether the step and the log lines came before
    // or after the window was shown.
    services.onRun = [&](Action action) {
        if (action == Action::RefreshViewOverlays) {
            stepsWhileShown = manager.GetUndoList().size();
            linesWhileShown = log.lines.size();
        }
    };
    Command(33441);
    ASSERT_EQ(manager.GetUndoList().size(), 1u);
    EXPECT_EQ(manager.GetUndoList().back()->GetOperation()->GetKind(), 124);
    EXPECT_EQ(stepsWhileShown, 1u) << "the window is shown inside the action";
    bool named = false;
    // Searches just the lines logged up to the overlay refresh. A part name logged later would not
    // count.
    for (size_t i = 0; i < linesWhileShown; ++i)
        named = named || log.lines[i].find(L"Part to be transformed: bracket") != std::wstring::npos;
    EXPECT_TRUE(named);
}

// The question 3378 comes only when there is alignment data. Its answer does not stop the leaving:
// Cancel gives EndAlignment 0, OK gives EndAlignment 1, and both rows end with the switch from 3
// to 0.
TEST_F(ModuleCommands, LeavingTheAlignmentAsksAndAlwaysEndsInModule0)
{
    struct Case {
        bool data, windowMade;
        int answer;
        std::vector<Call> calls;
        std::vector<int64_t> view;
    };
    // The first row has a window but no data, and expects no call at all. In the last row the
    // order matters: the window is sent IDOK before it is destroyed, and the data goes after the
    // window. The view is sent 1425 with wParam 0 whenever there was data.
    const Case cases[] = {
        {false, true, IDOK, {}, {}},
        {true, false, IDCANCEL, {Box(3378, MB_OKCANCEL | MB_ICONQUESTION), Ran(Action::EndAlignment, 0)}, {0}},
        {true, true, IDOK,
         {Box(3378, MB_OKCANCEL | MB_ICONQUESTION), Ran(Action::EndAlignment, 1),
          {"send", int64_t(Window::Alignment), IDOK}, {"destroy", int64_t(Window::Alignment)},
          Ran(Action::RemoveAlignmentData)},
         {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.data << c.windowMade << c.answer);
        host.module = 3;
        host.switches.clear();
        view->received.clear();
        services.existing.clear();
        if (c.windowMade)
            services.existing.insert(Window::Alignment);
        services.facts[Fact::AlignmentData] = c.data;
        // Answers are stored by message id, so this one is used only if box 3378 is really shown.
        services.answers[3378] = c.answer;
        Command(33468);
        EXPECT_EQ(TakeCalls(), c.calls);
        EXPECT_EQ(view->received, c.view);
        EXPECT_EQ(host.switches, (Switches{{3, 0}}));
    }
}

// What the frame does with message 1425 depends on the window, the data and the state. State 9
// with window and data closes the alignment, state 4 passes the message on to the window, and
// missing data closes the window without telling the view.
TEST_F(ModuleCommands, TheAlignmentNotificationClosesAFinishedOrLostAlignment)
{
    struct Case {
        const char* what;
        bool quotation, windowMade, data;
        int64_t state;
        std::vector<Call> calls;
        std::vector<int64_t> view;
        Switches switches;
    };
    const Call destroy{"destroy", int64_t(Window::Alignment)};
    // The wParam 5 sent below comes back in the view's list and in the forwarded message. In a
    // quotation RelinkQuotation comes before the window is destroyed, and the module stays at 3,
    // hence the empty switch lists. Without a window even state 9 closes nothing.
    const Case cases[] = {
        {"no window", false, false, true, 9, {}, {5}, {}},
        {"window without data", false, true, false, 0, {destroy}, {}, {{3, 0}}},
        {"finished", false, true, true, 9, {destroy, Ran(Action::RemoveAlignmentData)}, {5}, {{3, 0}}},
        {"running", false, true, true, 4, {{"message", int64_t(Window::Alignment), 1425, 5}}, {5}, {}},
        {"finished in a quotation", true, true, true, 9,
         {Ran(Action::RelinkQuotation), destroy, Ran(Action::RemoveAlignmentData)}, {5}, {}},
        {"lost in a quotation", true, true, false, 0, {Ran(Action::RelinkQuotation), destroy}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.module = 3;
        host.switches.clear();
        view->received.clear();
        services.existing.clear();
        if (c.windowMade)
            services.existing.insert(Window::Alignment);
        services.facts[Fact::QuotationProject] = c.quotation;
        services.facts[Fact::AlignmentData] = c.data;
        services.facts[Fact::AlignmentState] = c.state;
        // SendMessage returns only after the frame has handled the message, so the calls can be
        // compared at once.
        EXPECT_EQ(window->SendMessage(1425, 5, 0), 0);
        EXPECT_EQ(TakeCalls(), c.calls);
        EXPECT_EQ(view->received, c.view);
        EXPECT_EQ(host.switches, c.switches);
    }
}

// Entering records a switch from 0 to 4; leaving is recorded in `returns` as the module that was
// left, 4.
TEST_F(ModuleCommands, TheFixtureModuleIsEnteredAndLeftWithItsQuestion)
{
    Command(33536);
    EXPECT_EQ(TakeCalls(), (std::vector<Call>{Ran(Action::PrepareFixtureData), Ran(Action::ResetViewInteraction),
                                              Ran(Action::UpdateAllViews)}));
    EXPECT_EQ(host.switches, (Switches{{0, 4}}));

    struct Case {
        bool fixtures;
        int answer;
        std::vector<Call> calls;
        std::vector<int32_t> returns;
    };
    const Call box = Box(38109, MB_YESNOCANCEL | MB_ICONQUESTION);
    const Call views = Ran(Action::UpdateAllViews), fit = Ran(Action::ZoomToFit);
    // Cancel keeps the module: no view update and no return. No leaves with the fixtures in place,
    // while Yes removes them and refreshes the selected parts before the views are updated.
    // Without fixtures the question is skipped.
    const Case cases[] = {
        {true, IDCANCEL, {box}, {}},
        {true, IDNO, {box, views, fit}, {4}},
        {true, IDYES, {box, Ran(Action::RemoveAllFixtures), Ran(Action::RefreshSelectedParts), views, fit}, {4}},
        {false, IDCANCEL, {views, fit}, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fixtures << " " << c.answer);
        host.returns.clear();
        services.facts[Fact::ActiveHasFixtureData] = c.fixtures;
        // Set for the row without fixtures too. Its IDCANCEL would keep the module if the box were
        // shown, so the expected return of 4 also proves that nobody was asked.
        services.answers[38109] = c.answer;
        Command(33535);
        EXPECT_EQ(TakeCalls(), c.calls);
        EXPECT_EQ(host.returns, c.returns);
    }
}

} // namespace
