// Entering and leaving the alignment tool, the fixture module and the tooling quotation, the
// alignment tool's notification and the quotation's snapshots: the calls into the services
// in their order and the module switches.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/tests/TempFolder.h"
#include "document/CorvanDoc.h"
#include "document/tooling/ToolingFiles.h"
#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "base/files/MTag.h"
#include "common/files/MFileName.h"
#include "document/dialogs/SmallDialogs.h"
#include "platform/win/window/Input.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/win/window/Prompter.h"
#include <unistd.h>
#include "model/operations/undo/Operation.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/Application.h"
#include "platform/mfc/CDocView.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/handlers/FrameBinding.h"
#include "ui/mainframe/tests/FrameTestSupport.h"
#include "ui/mainframe/tooling/MouldToolingDesign.h"
#include "ui/mainframe/tooling/ToolingPageHelpers.h"

namespace {

using namespace FrameHandling;
using namespace frametest;
using Switches = std::vector<std::pair<int32_t, int32_t>>;

// A view window that keeps the alignment messages it is sent.
class AlignmentView : public CView {
public:
    // The wParam is kept before the message goes on to CView, so recording changes nothing in how
    // the view handles it. Messages other than 1425 pass through unrecorded.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == 1425)
            received.push_back(int64_t(wParam));
        return CView::WindowProc(message, wParam, lParam);
    }
    // The wParam values in order of arrival. StartAlignment empties the list, so each table row
    // compares just its own messages.
    std::vector<int64_t> received;
};

// Builds a real frame window around a recording host and recording services. A test runs a
// command, then compares the recorded calls, the host's module switches and, for the alignment,
// the messages the view received.
class ModuleCommands : public ::testing::Test {
protected:
    ModuleCommands()
    {
        // The host and the services are in place before the frame is constructed and created, so
        // whatever the frame asks of them while it starts up finds the recorders.
        MainFrameHooks::InstallFrameHost(&host);
        InstallFrameServices(&services);
        window = new CMainFrame;
        EXPECT_TRUE(window->Create(nullptr, L"Corvan", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 480)));
        // Views and frames delete themselves with their windows.
        view = new AlignmentView;
        EXPECT_TRUE(view->CreateEx(0, L"STATIC", L"", WS_CHILD, CRect(0, 0, 10, 10), window, 0));
        // The view is made a child of the frame and then its active view. The later fixtures rely
        // on this when they hang a document on the view and expect the frame's commands to find
        // it.
        window->SetActiveView(view, FALSE);
    }
    ~ModuleCommands() override
    {
        // The active view is cleared before the windows go, so the frame holds no pointer to a
        // view that deletes itself with its window. The services and the host are taken out last,
        // because destroying the frame may still call them, and before the members they point to
        // are destroyed.
        window->SetActiveView(nullptr, FALSE);
        window->DestroyWindow();
        InstallFrameServices(nullptr);
        MainFrameHooks::InstallFrameHost(nullptr);
    }
    // Hands the id straight to the frame's command routing and expects it to report the command
    // handled. A command that decides to do nothing must therefore still be handled; an id without
    // a handler fails here with its number.
    void Command(unsigned id) { EXPECT_TRUE(window->OnCmdMsg(id, int(CN_COMMAND), nullptr, nullptr)) << id; }
    // In module 3, nothing recorded yet, with or without the alignment window.
    void StartAlignment(bool windowMade)
    {
        host.module = 3;
        host.switches.clear();
        view->received.clear();
        services.existing.clear();
        if (windowMade)
            services.existing.insert(Window::Alignment);
    }
    // Returns the recorded calls and leaves the list empty, so two successive checks never see the
    // same call twice. A call left over from an earlier step shows up in the next comparison.
    std::vector<Call> TakeCalls() { return std::exchange(services.calls, {}); }

    HelpApp app;
    Host host;
    RecordingServices services;
    // Neither pointer is deleted by the fixture. Destroying the frame window takes the child view
    // with it, and both objects free themselves then.
    CMainFrame* window = nullptr;
    AlignmentView* view = nullptr;
};

TEST_F(ModuleCommands, EnteringTheAlignmentSwitchesToModule3OnlyWithoutAQuotation)
{
    // The four flags are whether the contract check passes, whether a quotation is open, whether
    // the alignment window already exists, and whether the coordinate system aligns. They feed the
    // services before the command runs; calls and switches are what must come out.
    struct Case {
        const char* what;
        int64_t selected;
        bool contract, quotation, windowMade, systemAligns;
        std::vector<Call> calls;
        Switches switches;
    };
    const Call contract{"contract", int64_t(Contract::StandardMode)};
    const Call show = Shown(Window::Alignment, true);
    // The rows show the order of the checks: without a selection the contract is not even asked
    // for, and a refused contract stops before a window is made. The window is made with 1 outside
    // a quotation and with 0 inside one. Resetting the view interaction and switching from 0 to 3
    // are both left out during a quotation.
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
    // All rows share one frame and one set of services, so module, switches, windows and facts are
    // set afresh for each row. Otherwise a window kept by one row would change the path of the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.module = 0;
        host.switches.clear();
        services.visible.clear();
        services.existing.clear();
        services.facts[Fact::SelectedItems] = c.selected;
        services.facts[Fact::QuotationProject] = c.quotation;
        services.facts[Fact::CoordinateSystemAligns] = c.systemAligns;
        services.contractPasses = c.contract;
        if (c.windowMade)
            services.existing.insert(Window::Alignment);
        Command(33441);
        EXPECT_EQ(TakeCalls(), c.calls);
        EXPECT_EQ(host.switches, c.switches);
    }
}

TEST_F(ModuleCommands, TheAlignmentIsOneUndoableActionThatNamesItsPart)
{
    // Neither object is handed to the frame. That the command's step turns up in this manager's
    // list shows the frame finds the manager by itself.
    CorvanCore::Application application;
    OperationManager manager;
    LogLines log;
    services.facts[Fact::SelectedItems] = 1;
    services.alignedPart = L"bracket";
    size_t stepsWhileShown = 0, linesWhileShown = 0;
    // Entering the alignment ends with RefreshViewOverlays, so this hook takes its readings while
    // the command is still running. Counting the undo steps and log lines there tells what was
    // done inside the action from what might be added once it has ended.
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
    // The search stops at the number of lines counted in the hook. A line naming the part that was
    // logged after the window appeared would not count.
    bool named = false;
    for (size_t i = 0; i < linesWhileShown; ++i)
        named = named || log.lines[i].find(L"Part to be transformed: bracket") != std::wstring::npos;
    EXPECT_TRUE(named);
}

TEST_F(ModuleCommands, LeavingTheAlignmentAsksAndAlwaysEndsInModule0)
{
    // The answer is what the question box returns, and view lists the wParam values the view must
    // receive with message 1425.
    struct Case {
        bool data, windowMade;
        int answer;
        std::vector<Call> calls;
        std::vector<int64_t> view;
    };
    // Without alignment data nothing is asked and an existing window is left as it is. With data
    // the question comes first, and its answer becomes the argument of EndAlignment: 0 for Cancel,
    // 1 for OK. Cancel therefore does not keep the user in the tool. With OK and a window, the
    // window is sent IDOK while it still exists, then destroyed, and the data goes last.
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
        StartAlignment(c.windowMade);
        services.facts[Fact::AlignmentData] = c.data;
        services.answers[3378] = c.answer;
        Command(33468);
        EXPECT_EQ(TakeCalls(), c.calls);
        EXPECT_EQ(view->received, c.view);
        // The same switch from 3 to 0 is expected after each row, including the one without data
        // and the one answered with Cancel.
        EXPECT_EQ(host.switches, (Switches{{3, 0}}));
    }
}

TEST_F(ModuleCommands, TheAlignmentNotificationClosesAFinishedOrLostAlignment)
{
    // The state is what the services report for the alignment, and data says whether there is an
    // alignment at all. The view column holds the forwarded wParam values.
    struct Case {
        const char* what;
        bool quotation, windowMade, data;
        int64_t state;
        std::vector<Call> calls;
        std::vector<int64_t> view;
        Switches switches;
    };
    const Call destroy{"destroy", int64_t(Window::Alignment)};
    // The view gets the 5 in the rows that have alignment data, even with no alignment window.
    // Without data the window is destroyed and the view hears nothing. State 4 passes the message
    // on to the window, while state 9 closes it and removes the data. In a quotation the relinking
    // comes before the window is destroyed, and the module is not switched.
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
        StartAlignment(c.windowMade);
        services.facts[Fact::QuotationProject] = c.quotation;
        services.facts[Fact::AlignmentData] = c.data;
        services.facts[Fact::AlignmentState] = c.state;
        // The message goes to the frame, which must answer 0 whatever it decides. Its wParam of 5
        // is the value looked for again in the view and in the call to the alignment window.
        EXPECT_EQ(window->SendMessage(1425, 5, 0), 0);
        EXPECT_EQ(TakeCalls(), c.calls);
        EXPECT_EQ(view->received, c.view);
        EXPECT_EQ(host.switches, c.switches);
    }
}

TEST_F(ModuleCommands, TheFixtureModuleIsEnteredAndLeftWithItsQuestion)
{
    // Entering asks nothing: the fixture data are prepared and the view interaction reset before
    // the views are updated, and the host sees one switch from 0 to 4.
    Command(33536);
    EXPECT_EQ(TakeCalls(), (std::vector<Call>{Ran(Action::PrepareFixtureData), Ran(Action::ResetViewInteraction),
                                              Ran(Action::UpdateAllViews)}));
    EXPECT_EQ(host.switches, (Switches{{0, 4}}));

    // Leaving is read from host.returns instead of host.switches: it holds the module that was
    // left, here 4, or nothing when the user stays.
    struct Case {
        bool fixtures;
        int answer;
        std::vector<Call> calls;
        std::vector<int32_t> returns;
    };
    const Call box = Box(38109, MB_YESNOCANCEL | MB_ICONQUESTION);
    const Call views = Ran(Action::UpdateAllViews), fit = Ran(Action::ZoomToFit);
    // Cancel stops right after the question. No leaves the fixtures in place and goes on, while
    // Yes removes them and refreshes the selected parts before the views are updated. Without
    // fixtures the prepared Cancel has no effect, because the question is not asked.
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
        services.answers[38109] = c.answer;
        Command(33535);
        EXPECT_EQ(TakeCalls(), c.calls);
        EXPECT_EQ(host.returns, c.returns);
    }
}

// A tool that moves the quoted part tells the frame: the analysis window reads its page
// again, and the pricing window only where it is open.
TEST_F(ModuleCommands, TheQuotationsWindowsReadAgainWhenTheQuotedPartChanges)
{
    ASSERT_NE(GetToolingFrame(), nullptr);
    // Calls recorded since the fixture was built are thrown away, so the next comparison holds
    // just what RefreshQuotationPages does.
    TakeCalls();
    GetToolingFrame()->RefreshQuotationPages();
    EXPECT_EQ(TakeCalls(), std::vector<Call>{Ran(Action::RefreshAnalysisPage)});
    services.existing.insert(Window::QuotationPricing);
    GetToolingFrame()->RefreshQuotationPages();
    EXPECT_EQ(TakeCalls(), (std::vector<Call>{Ran(Action::RefreshAnalysisPage), Ran(Action::RefreshPricingPage)}));
}

TEST_F(ModuleCommands, EnteringTheQuotationChecksThePartBeforeAnythingChanges)
{
    // The first three numbers are the facts about the parts: how many are selected, how many there
    // are, and how many mesh errors the selected one has. refuse makes the host turn down the
    // module switch.
    struct Case {
        const char* what;
        int64_t selected, present, meshErrors;
        int answer;
        bool refuse;
        std::vector<Call> calls;
        Switches switches;
    };
    const Call clear = Ran(Action::ClearUndoWithoutRecovery);
    const Call errors = Box(35591, MB_YESNO | MB_ICONQUESTION);
    // What follows a successful entry, the same for both ways in. It is appended by entered, so
    // the rows spell out just the calls that differ.
    const std::vector<Call> after = {Ran(Action::ResetViewInteraction), Ran(Action::ShowMouldedPartWhenNoneShown),
                                     Ran(Action::UpdateAllViews)};
    auto entered = [&](std::vector<Call> first) {
        first.insert(first.end(), after.begin(), after.end());
        return first;
    };
    // An empty data set may start a quotation, with argument 0 for NewQuotation; one selected part
    // gives 1. Parts with none or two selected get a message and nothing more. With 4 mesh errors
    // Yes stops for the repair and No goes on. The refused row shows the order: the undo history
    // is cleared and the switch attempted before NewQuotation, which then does not run.
    const Case cases[] = {
        {"empty data set", 0, 0, 0, 0, false, entered({clear, Ran(Action::NewQuotation, 0)}), {{0, 6}}},
        {"parts, none selected", 0, 3, 0, 0, false, {Box(36297, MB_ICONINFORMATION)}, {}},
        {"two selected", 2, 3, 0, 0, false, {Box(35482, MB_ICONINFORMATION)}, {}},
        {"mesh errors, repair first", 1, 1, 4, IDYES, false, {errors}, {}},
        {"mesh errors, go on", 1, 1, 4, IDNO, false, entered({errors, clear, Ran(Action::NewQuotation, 1)}), {{0, 6}}},
        {"refused switch", 1, 1, 0, 0, true, {clear}, {{0, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.module = 0;
        host.switches.clear();
        // The attempt is recorded even when it is turned down, so the refused row still expects
        // the pair 0 and 6 in the switches.
        host.refuseSwitch = c.refuse;
        services.facts[Fact::SelectedParts] = c.selected;
        services.facts[Fact::PartsPresent] = c.present;
        services.facts[Fact::SelectedPartMeshErrors] = c.meshErrors;
        services.answers[35591] = c.answer;
        Command(33680);
        EXPECT_EQ(TakeCalls(), c.calls);
        EXPECT_EQ(host.switches, c.switches);
    }
}

// Snapshots edit a record of the active document's quotation.
class Snapshots : public ModuleCommands {
protected:
    // The frame reaches the document through its active view, so giving the view this document is
    // enough for the commands to work on it.
    Snapshots()
    {
        view->m_pDocument = &document;
        quotation = document.CreateQuotationData();
    }
    // This runs before the document member is destroyed and before the base destructor takes the
    // window down. Without it the view would go through its window's destruction with a pointer to
    // a dead document.
    ~Snapshots() override { view->m_pDocument = nullptr; }

    // Stands in for the snapshot dialog and the picture writer. It keeps what it was offered as
    // joined strings, so the name and the description, or the path and the option, are compared
    // together.
    struct EditingServices : RecordingServices {
        SnapshotEdit EditSnapshot(MPricoraSnapshot& snapshot) override
        {
            edited.push_back(snapshot.name + L"|" + snapshot.description);
            // The 2 travels with the answer to SaveViewPicture, which is why the recorded picture
            // paths end in it.
            return {accept, 2};
        }
        // Nothing is written to disk: the call reports success, which is what later sets
        // pictureSaved on the record.
        bool SaveViewPicture(const std::wstring& path, int32_t option) override
        {
            pictures.push_back(path + L"|" + std::to_wstring(option));
            return true;
        }
        std::wstring GetWorkingFolder() const override { return L"/work/folder"; }
        std::wstring GetAnalysisPageTitle() const override { return L"Draft"; }
        std::vector<std::wstring> edited, pictures;
        bool accept = true;
    };

    CorvanCore::Application application;
    CCorvanDoc document;
    MPricoraData* quotation = nullptr;
};

// The name follows the number of stored snapshots: none gives snap, one gives snap0, two give
// snap1. The third command is declined, so nothing is stored and the fourth is offered snap1
// again. That makes four names offered but three pictures and three records.
TEST_F(Snapshots, TheyAreNamedInTurnAndPicturedBesideTheQuotationFile)
{
    EditingServices editing;
    InstallFrameServices(&editing);
    editing.existing.insert(Window::Quotation);
    Command(33718);
    // From here on the quotation has a file, and pictures go into its folder. The first one was
    // taken without a file name and went to the working folder.
    quotation->fileName = L"/quotes/bracket.mte";
    Command(33718);
    editing.accept = false;
    Command(33718);
    editing.accept = true;
    // The list is refreshed just for the last snapshot, because the snapshots window did not exist
    // for the ones before. This is the single recorded call expected below.
    editing.existing.insert(Window::QuotationSnapshots);
    Command(33718);
    EXPECT_EQ(editing.edited,
              (std::vector<std::wstring>{L"snap|Draft", L"snap0|Draft", L"snap1|Draft", L"snap1|Draft"}));
    EXPECT_EQ(editing.pictures, (std::vector<std::wstring>{L"/work/folder/snap.jpg|2", L"/quotes/snap0.jpg|2",
                                                            L"/quotes/snap1.jpg|2"}));
    ASSERT_EQ(quotation->snapshots.size(), 3u);
    EXPECT_TRUE(quotation->snapshots.back().pictureSaved);
    EXPECT_TRUE(quotation->modified);
    EXPECT_EQ(editing.calls, std::vector<Call>{Ran(Action::RefreshSnapshotList)});
    // The local services end with this test, but the frame lives until the fixture's destructor.
    // The fixture's own services are put back so the frame is not left with a dangling pointer.
    InstallFrameServices(&services);
}

// The quotation's own commands grey without the quotation, and the snapshot and the Excel
// template until something does their work; leaving stays open in the quotation module.
TEST_F(Snapshots, TheQuotationsCommandsGreyWithoutTheQuotationOrTheirWork)
{
    // Asks the frame to update one command and returns either the word enabled or the reason it
    // gave for greying it. Both outcomes then compare as plain text against the table.
    auto reason = [&](unsigned id) {
        ReasonRecordingCmdUI ui;
        ui.m_nID = id;
        EXPECT_TRUE(window->OnCmdMsg(id, int(CN_UPDATE_COMMAND_UI), &ui, nullptr)) << id;
        return ui.m_bEnabled ? std::wstring(L"enabled") : ui.GetReason();
    };
    // The slots are reached by reference through a free function and outlive this test. They are
    // therefore emptied again at the end.
    FrameHandling::ServiceSlots& slots = FrameHandling::GetServiceSlots();
    // The row without filled slots has to come first, because slots once filled stay filled for
    // the rows after it. Leaving follows the module as well: without a quotation it is grey in
    // module 0 but open in module 6. A missing quotation takes precedence over missing work as the
    // reason shown.
    const struct {
        const char* what;
        bool quotation, slotsFilled;
        int32_t module;
        const wchar_t *leave, *rates, *snapshot, *excel, *technology;
    } cases[] = {
        {"quotation, nothing filled", true, false, 0, L"enabled", L"enabled", L"pending: the quotation snapshot dialog",
         L"pending: the quotation's Excel template step", L"enabled"},
        {"quotation, filled", true, true, 0, L"enabled", L"enabled", L"enabled", L"enabled", L"enabled"},
        {"none", false, true, 0, L"no quotation", L"no quotation", L"no quotation", L"no quotation", L"no quotation"},
        {"none, in the module", false, true, 6, L"enabled", L"no quotation", L"no quotation", L"no quotation",
         L"no quotation"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.module = c.module;
        // The quotation data are created or released only when the document is not already in the
        // wanted state, so the second row keeps the quotation of the first.
        if (c.quotation && !document.GetQuotationData())
            document.CreateQuotationData();
        if (!c.quotation)
            document.ReleaseQuotationData();
        if (c.slotsFilled && !slots.editSnapshot) {
            // The functions are placeholders that do no work. The commands are only asked for
            // their state here, and that a slot is filled is what enables them.
            slots.editSnapshot = [](MPricoraSnapshot&) { return FrameHandling::SnapshotEdit{}; };
            slots.runExcelTemplate = [] { return false; };
        }
        EXPECT_EQ(reason(33679), c.leave);
        EXPECT_EQ(reason(4324), c.rates);
        EXPECT_EQ(reason(33718), c.snapshot);
        EXPECT_EQ(reason(38072), c.excel);
        // The fact is set after the first four commands were asked. In the third row it is
        // therefore still 1 from the row before, yet those commands are grey, which shows they go
        // by the document's own data.
        services.facts[Fact::QuotationProject] = c.quotation ? 1 : 0;
        EXPECT_EQ(reason(38078), c.technology);
        EXPECT_EQ(reason(38079), c.technology);
    }
    // Other tests in the same process would otherwise find these two commands enabled by slots
    // that this one filled.
    slots.editSnapshot = nullptr;
    slots.runExcelTemplate = nullptr;
    host.module = 0;
}

// Every call of the steps into the tooling, by name, in order.
struct RecordingDesign : ToolingPages::IMouldToolingDesign {
    // The results flag stands for the field's results: ComputeOutputs sets it and
    // ClearFieldResults drops it. The frame reads it here to decide whether results have to be
    // made anew or a question is needed before they are lost.
    bool FieldHasResults() const override { return results; }
    void ClearFieldResults() override { Note("clear results"), results = false; }
    void FinishPlaneEditing() override { Note("finish planes"); }
    void ComputeOutputs() override
    {
        // The flag is set before the optional step is recorded, so the step's scope opens and
        // closes with the results already present.
        Note("outputs"), results = true;
        // The results recorded as a step of their own, as the tooling's cavities are.
        if (outputsStep)
            CorvanCore::UndoableActionScope step(outputsStep);
    }
    // While a quotation is watched through busy and its loading flag is set, the refresh is noted
    // under another name. This lets a test see that the frame raised the flag around this very
    // call.
    void RefreshResults(bool) override { Note(busy && busy->loading ? "refresh busy" : "refresh"); }
    void ResetDraftValue() override { Note("reset draft"); }
    void MarkPartingEdit() override { Note("mark"); }
    void ShowReferencePart() override { Note("reference"); }
    void ShowPartingLine() override { Note("line"); }
    void CancelProjectionDialog() override { Note("cancel projection"); }
    void KeepEditWindowLink() override { Note("link"); }
    void BuildProjectionViews() override { Note("views"); }
    void ShowEditWindow(bool show) override { Note(show ? "show 2D" : "hide 2D"); }
    bool PrepareDraft() override
    {
        Note("prepare draft");
        return draftTaken;
    }
    bool EndDraft() override
    {
        Note("end draft");
        return true;
    }
    void ShowPage(ToolingPages::ToolingPage page, bool show) override
    {
        // The page's enum value is the index, so the names have to stay in the enum's order:
        // planes, features, draft.
        const char* names[] = {"planes", "features", "draft"};
        Note(std::string(show ? "show " : "hide ") + names[int(page)]);
    }
    // The incoming withOtherParts is kept before the values are overwritten with the prepared
    // set-up. A part named refused is declined whatever setupAccepted says, which lets one part in
    // a series be turned down while the others pass.
    bool RunSetupDialog(CorvanCore::Part& part, ToolingPages::MouldSetup& values) override
    {
        // The name is narrowed character by character, which is enough for the plain ASCII names
        // used here. A part without a name leaves the trailing space seen in the expected strings.
        Note("setup dialog " + std::string(part.GetName().begin(), part.GetName().end()));
        setupWithOthers.push_back(values.withOtherParts);
        values = setup;
        return setupAccepted && part.GetName() != L"refused";
    }
    bool EditCurrentSetup(ToolingPages::MouldSetup& values) override
    {
        Note("edit setup");
        values = setup;
        return setupAccepted;
    }
    void RebuildField(int32_t resolution, double) override { Note("rebuild " + std::to_string(resolution)); }
    void HandOverData(int32_t data) override { Note("data " + std::to_string(data)); }
    bool EditOffsets(double (&mm)[2]) override
    {
        // The values are noted in whole millimetres before they are replaced. The new ones are
        // written even when the edit is then declined, so a frame that used them without looking
        // at the return value would be caught.
        Note("offsets " + std::to_string(int(mm[0])) + " " + std::to_string(int(mm[1])));
        mm[0] = 1.25, mm[1] = 2.5;
        return setupAccepted;
    }
    bool RunPreviewSettings() override
    {
        Note("preview settings");
        return setupAccepted;
    }
    bool DraftAwaitsResults() const override { return true; }
    void HideResultParts(int count) override { Note("hide results " + std::to_string(count)); }
    bool RunPreprocessorDialog(ToolingPages::PreprocessorChoices& choices) override
    {
        Note("preprocessor dialog");
        // Of these four the second is the kind, which is noted as 2. The 0.5 becomes a length in
        // internal units, and the 30 is an angle in degrees that reaches RunPreprocessor as its
        // sine.
        choices = {1, 2, 0.5, 30};
        return setupAccepted;
    }
    void RunPreprocessor(CorvanCore::Part&, const ToolingPages::PreprocessorChoices& c, int32_t length,
                         double sine) override
    {
        // Looks at the undo list in the middle of the run: a count of 1 here means the frame had
        // already opened its action. The sine is noted in hundredths, so 30 degrees give 50.
        const OperationManager* manager = GetGlobalOperationManager();
        Note("preprocess " + std::to_string(c.kind) + " " + std::to_string(length) + " " +
             std::to_string(int(std::lround(sine * 100))) + (manager ? " in action " : " ") +
             std::to_string(manager ? manager->GetUndoList().size() : 0));
    }
    ToolingPages::IToolingField* BuildField(int32_t resolution, double) override
    {
        Note("field " + std::to_string(resolution));
        // The field is a member of this recorder, so the caller gets a pointer it does not own,
        // and every build hands out the same object.
        return &field;
    }
    void SearchPartingLine(const ToolingPages::MouldSetup&) override
    {
        // The call is noted before it throws, so the expected list of a failed search still ends
        // with it.
        Note("search");
        if (searchFails)
            throw std::bad_alloc();
    }
    bool searchFails = false;
    double ReportedVolume() const override { return reported; }
    void BuildPlanes(int32_t, double) override { Note("planes built"); }
    void UpdateCurrentPlane() override { Note("current plane"); }
    void ShowParts(const std::array<bool, 5>& shown) override
    {
        std::string parts = "parts ";
        for (bool on : shown)
            parts += on ? '1' : '0';
        Note(parts);
    }
    void ResetPartingPlanesPage() override { Note("reset planes"); }
    void ClearFeatures() override { Note("clear features"); }
    void Note(std::string what) { calls.push_back(std::move(what)); }
    std::vector<std::string> TakeCalls() { return std::exchange(calls, {}); }

    struct Field : ToolingPages::IToolingField {
        void SetMinimumGap(int32_t value) override { gap = value; }
        // The value -1 marks that no gap has been set; a test puts it back before each run so an
        // old gap cannot pass for a new one.
        int32_t gap = -1;
    } field;
    // Kept apart from the calls into the frame services, so the order is checked within each list
    // but not between the two.
    std::vector<std::string> calls;
    bool results = false, draftTaken = true, setupAccepted = true;
    // Whether each set-up dialog was asked for with other parts at once.
    std::vector<bool> setupWithOthers;
    // With 0, ComputeOutputs records no step. Any other value is the kind of the step it records.
    int32_t outputsStep = 0;
    ToolingPages::MouldSetup setup;
    double reported = 0;
    const MPricoraData* busy = nullptr; // refreshes while it is busy say so
};

class MouldTooling : public ModuleCommands {
protected:
    MouldTooling()
    {
        view->m_pDocument = &document;
        // The design is installed after the base class has built the frame and is removed before
        // the design member is destroyed. The document is detached from the view in the same
        // destructor, ahead of the window's own destruction in the base.
        ToolingPages::InstallMouldToolingDesign(&design);
    }
    ~MouldTooling() override
    {
        ToolingPages::InstallMouldToolingDesign(nullptr);
        view->m_pDocument = nullptr;
    }
    // Reads the tooling mode from the document, not from the recorder, so it shows the state the
    // frame really left behind.
    int32_t State() { return document.GetToolingGlobal()->GetMode(); }
    struct Rule {
        bool enabled;
        int check;
        bool operator==(const Rule& o) const { return enabled == o.enabled && check == o.check; }
    };
    // Runs the frame's update handler for one command and returns whether it is enabled and
    // whether it is checked. The frame has to handle the update, otherwise the defaults of the
    // command object would pass for a rule.
    Rule Update(unsigned id)
    {
        CCmdUI ui;
        ui.m_nID = id;
        EXPECT_TRUE(window->OnCmdMsg(id, int(CN_UPDATE_COMMAND_UI), &ui, nullptr)) << id;
        return {ui.m_bEnabled != FALSE, ui.m_nCheck};
    }

    CorvanCore::Application application;
    OperationManager manager;
    CCorvanDoc document;
    RecordingDesign design;
};

TEST_F(MouldTooling, TheStepsMoveThroughTheirStatesWithTheirRules)
{
    using Strings = std::vector<std::string>;
    // The rules of 33234, 33236, 33153, 33182 and 33255 in a state.
    const std::map<int32_t, std::vector<Rule>> rules = {
        {1, {{false, 0}, {false, 0}, {true, 0}, {false, 0}, {false, 0}}},
        {2, {{false, 0}, {true, 1}, {true, 0}, {false, 0}, {false, 0}}},
        {4, {{true, 0}, {true, 0}, {true, 1}, {true, 0}, {true, 0}}},
        {5, {{false, 0}, {false, 0}, {true, 0}, {true, 1}, {false, 0}}},
        {8, {{false, 0}, {false, 0}, {true, 0}, {false, 0}, {true, 1}}},
    };
    struct Step {
        unsigned id;
        int32_t state;
        Strings calls;
    };
    // Each step starts from the state the one before it left, so the order of the rows matters.
    // State 4 is the hub: planes, features and draft are entered from it, and 33153 leads back to
    // it. The steps that come from the line or the planes compute outputs, since no results exist
    // then; the ones from the features and the draft only close their page, reset the draft value
    // and refresh.
    const Step steps[] = {
        {33153, 4, {"finish planes", "outputs", "refresh", "cancel projection", "link", "hide planes", "reset draft", "refresh"}},
        {33236, 2, {"clear results", "reset draft", "mark", "reference", "refresh", "line", "show planes"}},
        // The planes' editing cleared the results: ending it makes them anew.
        {33153, 4, {"finish planes", "outputs", "refresh", "cancel projection", "hide planes", "reset draft", "refresh"}},
        {33182, 5, {"reset draft", "refresh", "views", "show 2D", "show features"}},
        {33153, 4, {"hide 2D", "hide features", "reset draft", "refresh"}},
        {33255, 8, {"prepare draft", "show draft", "refresh"}},
        {33153, 4, {"hide draft", "end draft", "reset draft", "refresh"}},
    };
    // The starting state is the found parting line, with no results yet. That is why the first
    // step has to compute them.
    document.GetToolingGlobal()->SetMode(1);
    auto checkRules = [&] {
        // The ids stand in the same order as the columns of the rules table, because the index i
        // picks both. The first check runs before any step and covers state 1.
        const unsigned ids[] = {33234, 33236, 33153, 33182, 33255};
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(Update(ids[i]), rules.at(State())[i]) << ids[i] << " in state " << State();
    };
    checkRules();
    // Going from results back to the planes asks question 3345 first, and Yes lets the second step
    // clear them.
    services.answers[3345] = IDYES;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.id);
        Command(step.id);
        EXPECT_EQ(State(), step.state);
        EXPECT_EQ(design.TakeCalls(), step.calls);
        checkRules();
    }
}

// Ending the found line or the edited planes forgets the steps recorded on the planes but
// keeps the one the results were made in; ending another step forgets everything. Without
// tooling work, or while the set-up is open, there is no step to end.
TEST_F(MouldTooling, EndingTheLineKeepsOnlyTheResultsOwnUndoStep)
{
    // Every computation of the outputs now records a step of kind 61, which can be told from the
    // earlier step of kind 52.
    design.outputsStep = 61;
    // From states 1 and 2 the results are computed and their step stays as the only one. From 5
    // and 8 the history ends up empty.
    const struct {
        int32_t state;
        size_t steps; // left in the history
    } cases[] = {{1, 1}, {2, 1}, {5, 0}, {8, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        // Each row starts with exactly one step in the history, of kind 52. If the count
        // afterwards is 1, the kind shows whether it is the old step or the results' own.
        manager.ClearUndoHistory();
        {
            CorvanCore::UndoableActionScope earlier(52);
        }
        // Without results, ending the line or the planes has to compute them, which is what
        // creates the step that is kept.
        design.results = false;
        document.GetToolingGlobal()->SetMode(c.state);
        Command(33153);
        EXPECT_EQ(State(), 4);
        ASSERT_EQ(manager.GetUndoList().size(), c.steps);
        if (c.steps)
            EXPECT_EQ(manager.GetUndoList().back()->GetOperation()->GetKind(), 61);
        design.TakeCalls();
    }
    // The command is merely asked for its state here, not run: in states 3 and 6 it is grey and
    // unchecked.
    for (const int32_t state : {3, 6}) {
        document.GetToolingGlobal()->SetMode(state);
        EXPECT_EQ(Update(33153), (Rule{false, 0})) << state;
    }
}

TEST_F(MouldTooling, StepsThatDoNotApplyChangeNothing)
{
    {
        // This step is the witness: a command that wrongly clears or adds to the history changes
        // the count of 1 checked in each row.
        CorvanCore::UndoableActionScope earlier(52);
    }
    ASSERT_EQ(manager.GetUndoList().size(), 1u);
    struct Case {
        const char* what;
        int32_t state;
        unsigned id;
        bool quotation;
        int answer;
    };
    // The third row is stopped by the answer No. The others are stopped by the state alone, so
    // their Yes must have no effect.
    const Case cases[] = {
        {"end in the resting state", 4, 33153, false, IDYES},
        {"planes while planes are edited", 2, 33236, false, IDYES},
        {"planes refused over results", 4, 33236, false, IDNO},
        {"feature edit while open", 5, 33182, false, IDYES},
        {"draft outside the resting state", 5, 33255, false, IDYES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        design.results = true;
        document.GetToolingGlobal()->SetMode(c.state);
        services.answers[3345] = c.answer;
        Command(c.id);
        EXPECT_EQ(State(), c.state);
        EXPECT_EQ(manager.GetUndoList().size(), 1u);
        EXPECT_EQ(design.TakeCalls(), std::vector<std::string>{});
    }
    // In a quotation the planes question is not asked and the step stops after the results
    // are cleared.
    services.facts[Fact::QuotationProject] = 1;
    // The answer to the planes question is still the last row's Yes, so what differs here is the
    // quotation and not the reply. The results are cleared, yet the state stays 4 and no planes
    // page is shown.
    document.GetToolingGlobal()->SetMode(4);
    Command(33236);
    EXPECT_EQ(design.TakeCalls(), std::vector<std::string>{"clear results"});
    EXPECT_EQ(State(), 4);
    // A draft the page does not take keeps the resting state.
    design.draftTaken = false;
    // PrepareDraft returns false here, and the frame must not move on to state 8 after that.
    Command(33255);
    EXPECT_EQ(State(), 4);
}

TEST_F(MouldTooling, ASavedToolingFileLoadsBackToItsStepThroughTheFramesSteps)
{
    auto* mesh = new MStlBase();
    const int32_t a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {0, 10, 0};
    // One triangle is enough of a mesh for the part to be stored in the file and read back.
    mesh->AddTriangle(a, b, c);
    auto* part = new CorvanCore::Part(mesh);
    part->SetName(L"insert");
    CorvanCore::Database* db = application.GetDatabase();
    db->MoveItemToDataSet(db->GetActiveDataSet(), part, false);
    MToolingGlobal* tooling = document.GetToolingGlobal();
    tooling->SetMainPart(part);
    // The feature edit is the step written to the file. Loading has to reach it again through the
    // resting state.
    tooling->SetMode(5);

    const testsupport::TempFolder temp("tooling-");
    const std::filesystem::path path = temp.File("tooling.mtl");
    hvn::win::PromptStep save;
    save.answer = IDOK;
    save.text = path.wstring();
    // The save command asks for a file through a dialog; the script answers it with OK and this
    // path. LoadToolingFile gets its path as an argument and needs no script.
    hvn::win::Prompter::ScriptSteps({save});
    Command(33249);
    EXPECT_EQ(TakeCalls(), std::vector<Call>{}) << "no failure reported";

    // State 3 is neither the saved step nor the resting one, so any change made by the failed load
    // would show. A missing file returns false and switches no module.
    tooling->SetMode(3);
    EXPECT_FALSE(window->LoadToolingFile(path.wstring() + L".missing"));
    EXPECT_EQ(State(), 3);
    EXPECT_TRUE(host.switches.empty());

    design.TakeCalls();
    ASSERT_TRUE(window->LoadToolingFile(path.wstring()));
    EXPECT_EQ(State(), 5);
    EXPECT_EQ(host.switches, (Switches{{0, 2}}));
    // The first five calls bring the pages to rest, as ending a step does. The last three are
    // those of entering the feature edit from state 4.
    EXPECT_EQ(design.TakeCalls(), (std::vector<std::string>{"link", "hide draft", "hide planes", "reset draft", "refresh",
                                                             "views", "show 2D", "show features"}));
    ASSERT_NE(tooling->GetMainPart(), nullptr);
    EXPECT_EQ(tooling->GetMainPart()->GetName(), L"insert");

    // During a quotation the stored feature edit restores the results, and the quotation
    // takes the loaded part.
    MPricoraData* quotation = document.CreateQuotationData();
    // The same file is loaded once more, now inside a quotation. The stored step 5 ends in state
    // 4, no module is switched, and the database is cleared before the analysis window is made
    // with argument 0.
    services.facts[Fact::QuotationProject] = 1;
    host.switches.clear();
    tooling->SetMode(3);
    ASSERT_TRUE(window->LoadToolingFile(path.wstring()));
    EXPECT_EQ(State(), 4);
    EXPECT_TRUE(host.switches.empty());
    EXPECT_EQ(TakeCalls(), (std::vector<Call>{Ran(Action::ClearDatabase), Ran(Action::MakeAnalysisWindow, 0)}));
    EXPECT_EQ(quotation->workflowStep, 8);
    EXPECT_FALSE(quotation->loading);
    // The part was replaced by the load, so both pointers have to be compared as they are now; the
    // part built at the start must not be used here.
    EXPECT_EQ(quotation->currentPart, tooling->GetMainPart());
}

TEST_F(MouldTooling, LeavingAsksFirstAndAHandedOverToolingClosesTheFrame)
{
    struct Case {
        bool handOver;
        int answer;
        std::vector<std::string> calls;
        int32_t state;
        Switches switches;
    };
    // No leaves everything as it is. Yes puts the draft page away, resets the planes and clears
    // the features, ending in state 6 with a switch from 2 to 0. A tooling that is handed over is
    // not asked about and keeps state 4, since the frame itself is going to close.
    const Case cases[] = {
        {false, IDNO, {}, 4, {}},
        {false, IDYES, {"hide draft", "reset planes", "clear features"}, 6, {{2, 0}}},
        {true, IDYES, {}, 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.handOver << " " << c.answer);
        document.GetToolingGlobal()->SetMode(4);
        host.switches.clear();
        document.GetToolingGlobal()->handOver = c.handOver;
        services.answers[3349] = c.answer;
        Command(33154);
        EXPECT_EQ(design.TakeCalls(), c.calls);
        EXPECT_EQ(State(), c.state);
        EXPECT_EQ(host.switches, c.switches);
        const std::vector<Call> asked = c.handOver ? std::vector<Call>{} : std::vector<Call>{Box(3349, MB_YESNO | MB_ICONQUESTION)};
        EXPECT_EQ(TakeCalls(), asked);
    }
    // The close was posted, not sent: the frame is still there to take it.
    MSG message{};
    // PM_REMOVE also takes the message out of the queue, so the posted close is not carried out
    // later while the fixture is being taken down.
    EXPECT_TRUE(PeekMessageW(&message, window->m_hWnd, WM_CLOSE, WM_CLOSE, PM_REMOVE));
}

TEST_F(ModuleCommands, TheQuotationWindowsSecondCommandsActAsTheFirst)
{
    // Each pair is the second command and the first one it must match. The first id also decides
    // which window is made visible.
    const std::pair<unsigned, unsigned> pairs[] = {{33745, 33704}, {33748, 33706}, {33747, 33705}};
    for (const auto& [second, first] : pairs) {
        SCOPED_TRACE(second);
        // Both starting points are needed: a command may show a hidden window or hide a visible
        // one, and the pair has to agree in both cases.
        for (bool shown : {false, true}) {
            services.visible.clear();
            const Window w = first == 33704 ? Window::Quotation : first == 33706 ? Window::QuotationSnapshots
                                                                                 : Window::QuotationPricing;
            if (shown)
                services.visible.insert(w);
            // WM_COMMAND is used instead of Command, whose check would demand a positive answer.
            // The comparison is just whether both ids lead to the same calls, which may be none
            // when the command is not available.
            window->SendMessage(WM_COMMAND, first, 0);
            const std::vector<Call> byFirst = TakeCalls();
            // The first command may have changed what is visible. The set is rebuilt before the
            // second command, and again before the update, so all three start from the same
            // situation.
            services.visible.clear();
            if (shown)
                services.visible.insert(w);
            window->SendMessage(WM_COMMAND, second, 0);
            EXPECT_EQ(TakeCalls(), byFirst);
            services.visible.clear();
            if (shown)
                services.visible.insert(w);
            CCmdUI ui;
            ui.m_nID = second;
            ASSERT_TRUE(window->OnCmdMsg(second, int(CN_UPDATE_COMMAND_UI), &ui, nullptr));
            // Without a quotation the snapshots and pricing windows cannot be made: their
            // commands can only hide one still shown.
            EXPECT_EQ(ui.m_bEnabled != FALSE, first == 33704 || shown);
            // The check mark follows the window's visibility alone, also for a command that is
            // grey.
            EXPECT_EQ(ui.m_nCheck, shown ? 1 : 0);
        }
    }
}

TEST_F(MouldTooling, TheSetupEntersTheModuleAtTheFoundPartingLine)
{
    // A closed cube of 1000 internal units cubed.
    auto* mesh = new MStlBase();
    // Eight corners of a cube with side 10, joined by twelve triangles. Its surface is 6 times 10
    // times 10, that is 600, the figure the undercut percentages below are based on.
    const int32_t corner[8][3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0},
                                  {0, 0, 10}, {10, 0, 10}, {10, 10, 10}, {0, 10, 10}};
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& f : faces)
        mesh->AddTriangle(corner[f[0]], corner[f[1]], corner[f[2]]);
    auto* part = new CorvanCore::Part(mesh);
    CorvanCore::Database* db = application.GetDatabase();
    db->MoveItemToDataSet(db->GetActiveDataSet(), part, false);
    part->SetSelected(true);
    services.facts[Fact::SelectedParts] = 1;
    // The field's undercut area is measured against the part's surface.
    ASSERT_NEAR(mesh->GetProperties().GetMeshSurfaceArea(UnitInternal), 600.0, 1e-6);
    const int32_t units = int32_t(StdBase::MInternalUnits::Get());
    using Strings = std::vector<std::string>;
    // The part has no name, so the first entry ends in a space. The resolution of 2 millimetres
    // reaches the field in internal units, and the parting line is shown before the planes are
    // built.
    const Strings entered = {"setup dialog ", "field " + std::to_string(2 * units), "search", "hide draft", "line",
                             "planes built", "show planes"};
    struct Case {
        const char* what;
        bool a, b, c;
        double reported;
        Strings calls;
        std::vector<Call> boxes;
        int32_t state;
    };
    const Call contract{"contract", int64_t(Contract::StandardMode)};
    const Call large = Box(35451, MB_ICONINFORMATION);
    const Call ran[] = {Ran(Action::ResetViewInteraction), Ran(Action::UpdateAllViews)};
    const Call progress[] = {Ran(Action::ProgressBegin, 35450), Ran(Action::ProgressEnd)};
    // Side C alone is no side to search, so the first row stops with a message in state 6. An area
    // of 0.6 is 0.1 percent of 600 and passes silently; 0.61 is about 0.1017 percent and brings
    // the message. With side C chosen too, even 500 brings none.
    const Case cases[] = {
        {"no search side", false, false, true, 0, {"setup dialog "}, {contract, Box(35449, MB_ICONINFORMATION)}, 6},
        {"small area", true, false, false, 0.6, entered, {contract, progress[0], progress[1], ran[0], ran[1]}, 1},
        {"large area", false, true, false, 0.61, entered,
         {contract, progress[0], progress[1], large, ran[0], ran[1]}, 1},
        {"large area, side C", true, true, true, 500, entered,
         {contract, progress[0], progress[1], ran[0], ran[1]}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        document.GetToolingGlobal()->SetMode(6);
        host.module = 0;
        design.setup = {};
        design.setup.searchA = c.a;
        design.setup.searchB = c.b;
        design.setup.searchC = c.c;
        design.setup.resolution = 2;
        // Reset for each row, so that the gap checked below must have been set by this run.
        design.field.gap = -1;
        design.reported = c.reported;
        Command(33146);
        EXPECT_EQ(design.TakeCalls(), c.calls);
        EXPECT_EQ(TakeCalls(), c.boxes);
        EXPECT_EQ(State(), c.state);
        // This holds for the refused row as well: the part has become the main part before the
        // search sides are looked at.
        EXPECT_EQ(document.GetToolingGlobal()->GetMainPart(), part);
        if (c.state == 1)
            EXPECT_EQ(design.field.gap, units / 10) << "no gap set: a tenth of a millimetre";
    }
    // The list is collected over all four rows and holds one value, because the large-area message
    // appears once: 61 divided by 600.
    EXPECT_EQ(services.values, std::vector<double>{0.61 * 100.0 / 600.0}) << "the area as a percentage";

    // A preferred gap is in the user's unit.
    frametest::RecordingPreferences preferences;
    preferences.values[L"Module_Settings/Tooling/minimum_gap"] = CorvanCore::PreferenceValue(0.5);
    // The conversion factor belongs to a shared instance. Its old value is kept here and restored
    // after the loop, so later tests measure in the same unit as before.
    StdBase::MInternalUnits& scale = StdBase::MInternalUnits::GetInstance();
    const double factor = scale.GetConversionFactor();
    // With a factor of 1 the preferred 0.5 means half a millimetre. With 25.4 it means half an
    // inch, or 12.7 millimetres, and the gap in internal units grows accordingly.
    for (double unit : {1.0, 25.4}) {
        scale.SetConversionFactor(unit);
        document.GetToolingGlobal()->SetMode(6);
        design.setup.searchA = true;
        Command(33146);
        EXPECT_EQ(design.field.gap, int32_t(std::lround(0.5 * unit * units))) << unit;
    }
    scale.SetConversionFactor(factor);
    design.TakeCalls();
    TakeCalls();

    // A search that fails (out of memory on a large part) ends its progress and goes no
    // further; the command's dispatch tells the user.
    document.GetToolingGlobal()->SetMode(6);
    // The design throws from inside the search. ProgressEnd must still be recorded, and neither
    // the line nor the planes page may follow.
    design.searchFails = true;
    Command(33146);
    design.searchFails = false;
    EXPECT_EQ(design.TakeCalls(), (Strings{"setup dialog ", "field " + std::to_string(2 * units), "search"}));
    EXPECT_EQ(TakeCalls(), (std::vector<Call>{contract, progress[0], progress[1]}));
    EXPECT_EQ(State(), 6);
}

// Leaving the quotation: the question first, then everything of the quotation goes.
class LeavingTheQuotation : public MouldTooling {
protected:
    // Starts in the middle of a quotation: module 6, quotation data with one pictured snapshot,
    // and the services reporting the project. No entry command runs, so there are no calls from
    // one to discard.
    LeavingTheQuotation()
    {
        host.module = 6;
        quotation = document.CreateQuotationData();
        quotation->snapshots.push_back({.name = L"snap", .pictureSaved = true});
        quotation->analysisDisplay = 2;
        services.facts[Fact::QuotationProject] = 1;
    }
    MPricoraData* quotation = nullptr;
};

TEST_F(LeavingTheQuotation, ASavedOrDiscardedQuotationGoesAndUndoComesBack)
{
    // left says whether the quotation is gone afterwards, and design lists the calls to the
    // tooling pages on the way out.
    struct Case {
        const char* what;
        bool modified;
        int answer;
        int32_t toolingState;
        bool left;
        std::vector<std::string> design;
    };
    const std::vector<std::string> pages = {"hide planes", "hide draft"};
    // Cancel and a failed save both end before any page is touched. With the tooling open the
    // planes and feature data are reset as well; with the tooling in state 6 just the two pages
    // are hidden. An unchanged quotation is left without the question, so its prepared Cancel does
    // not matter.
    const Case cases[] = {
        {"cancelled", true, IDCANCEL, 4, false, {}},
        {"the save fails", true, IDYES, 4, false, {}},
        {"discarded, tooling open", true, IDNO, 4, true,
         {"hide planes", "hide draft", "hide 2D", "reset planes", "clear features"}},
        {"unchanged, no tooling", false, IDCANCEL, 6, true, pages},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!document.GetQuotationData()) {
            // A row that left has released the data, so the pointer kept from the constructor is
            // dead. It is renewed here before it is written through again.
            quotation = document.CreateQuotationData();
            quotation->snapshots.push_back({.name = L"snap", .pictureSaved = true});
        }
        host.module = 6;
        host.switches.clear();
        quotation->modified = c.modified;
        document.SetModifiedFlag(TRUE);
        document.GetToolingGlobal()->SetMode(c.toolingState);
        // Undo starts switched off, as the check for a kept quotation confirms below. Being on
        // after leaving is then the work of the command.
        manager.EnableUndo(false);
        services.answers[129] = c.answer;
        services.existing = {Window::Quotation, Window::Alignment};
        // The failing save is the document's own: its dialog is cancelled.
        hvn::win::Prompter::ScriptSteps({});
        // The empty script just above leaves the document's save dialog without an answer, so a
        // Yes to the question still ends in a save that did not happen.
        Command(33679);
        const std::vector<Call> calls = TakeCalls();
        EXPECT_EQ(design.TakeCalls(), c.design);
        // After a cancel or a failed save the question is the only call. The very same quotation
        // object remains, no module is switched and undo stays off.
        if (!c.left) {
            EXPECT_EQ(calls, std::vector<Call>{Box(129, MB_YESNOCANCEL | MB_ICONQUESTION)});
            EXPECT_EQ(document.GetQuotationData(), quotation);
            EXPECT_TRUE(host.switches.empty());
            EXPECT_FALSE(manager.IsUndoEnabled());
            continue;
        }
        // The windows go first, then the alignment data, and the views are updated and fitted
        // last. The question is put in front of this list for a modified quotation.
        std::vector<Call> expected = {{"destroy", int64_t(Window::Quotation)}, {"destroy", int64_t(Window::Alignment)},
                                      Ran(Action::RemoveAlignmentData), Ran(Action::UpdateAllViews),
                                      Ran(Action::ZoomToFit)};
        if (c.modified)
            expected.insert(expected.begin(), Box(129, MB_YESNOCANCEL | MB_ICONQUESTION));
        EXPECT_EQ(calls, expected);
        EXPECT_EQ(document.GetQuotationData(), nullptr);
        EXPECT_EQ(State(), 6);
        EXPECT_EQ(host.switches, (Switches{{6, 0}}));
        EXPECT_TRUE(manager.IsUndoEnabled()) << "undo as the preferences set it";
        // The document was marked as modified before the command, so a clear mark here shows that
        // discarding took it away.
        if (c.modified)
            EXPECT_FALSE(document.IsModified());
    }
}

// Discarding the quotation drops only its own changes: project changes from before it began
// keep their mark, so the next close still asks to save them.
TEST_F(LeavingTheQuotation, DiscardingKeepsTheProjectsEarlierChangesMarked)
{
    services.answers[129] = IDNO;
    // The value is the document's modified mark before the quotation begins, and the mark must
    // have the same value again once the quotation has been discarded.
    for (bool before : {true, false}) {
        SCOPED_TRACE(before);
        if (!document.GetQuotationData())
            quotation = document.CreateQuotationData();
        host.module = 0;
        // No parts and none selected is the empty data set, which may enter the quotation without
        // a question about the selection or the mesh.
        services.facts[Fact::SelectedParts] = 0;
        services.facts[Fact::PartsPresent] = 0;
        // The mark has to be set before the entry command, as that is the last moment at which it
        // still speaks for the project alone. Setting it to TRUE after entering then stands for
        // the quotation's own changes.
        document.SetModifiedFlag(before);
        Command(33680);
        ASSERT_EQ(host.module, 6);
        quotation->modified = true;
        document.SetModifiedFlag(TRUE);
        Command(33679);
        EXPECT_EQ(document.GetQuotationData(), nullptr);
        EXPECT_EQ(bool(document.IsModified()), before);
    }
    TakeCalls();
}

// The close still asks to save the project after this, and a Cancel there must keep the
// program running: leaving on the way out queues no quit of its own.
TEST_F(LeavingTheQuotation, QuittingNeverSwitchesBackAndLeavesTheEndingToTheClose)
{
    MSG message{};
    // Takes out any quit message already waiting in the queue. One left over from elsewhere would
    // make the last check fail for no reason of this call.
    while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    window->LeaveQuotationMode(true);
    // The quotation data are gone, yet the host stays in module 6: with the argument true the
    // frame gives up the quotation without going back to another module.
    EXPECT_TRUE(host.switches.empty());
    EXPECT_EQ(host.module, 6);
    EXPECT_EQ(document.GetQuotationData(), nullptr);
    EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(LeavingTheQuotation, TheCurrencyDialogEditsACopy)
{
    struct CurrencyServices : RecordingServices {
        // Adds an entry and selects it before answering, even when the answer is no. Through the
        // references in edit these changes reach the caller's lists, so cancelling works only if
        // the caller passed a copy.
        bool EditCurrencies(CurrencyEdit edit) override
        {
            edit.currencies.resize(edit.currencies.size() + 1);
            edit.selected = int32_t(edit.currencies.size()) - 1;
            return accept;
        }
        bool accept = false;
    } currencies;
    InstallFrameServices(&currencies);
    // The code is given in small letters and read back in capitals at the end, so the conversion
    // is covered along the way.
    quotation->currencies = {MCurrency(L"usd", L"Dollar")};
    Command(4324);
    // The dialog had grown the list to two entries. One entry here means the edited copy was
    // thrown away together with its selection.
    ASSERT_EQ(quotation->currencies.size(), 1u) << "cancelled";
    EXPECT_EQ(quotation->selectedCurrency, 0);
    currencies.accept = true;
    Command(4324);
    ASSERT_EQ(quotation->currencies.size(), 2u);
    EXPECT_EQ(quotation->selectedCurrency, 1);
    EXPECT_EQ(quotation->currencies[0].Code(), L"USD");
    EXPECT_EQ(quotation->currencies[1].rate, 1.0f) << "a new currency is the default one";
    // The currency services are local to this test, so the frame gets the fixture's services back
    // before they go out of scope.
    InstallFrameServices(&services);
}

TEST_F(LeavingTheQuotation, ThePartingLineAnalysisHidesThePlanesPageAndGivesItBack)
{
    // These five flags say which parts the planes page shows. On page 6 just the first is shown,
    // noted as 10000, and on leaving the stored flags return as 11010.
    document.GetToolingGlobal()->displayFlags = {true, true, false, true, false};
    services.visible = {Window::ToolingPage};
    window->OnAnalysisPageEnter(6);
    EXPECT_EQ(design.TakeCalls(), (std::vector<std::string>{"hide planes", "parts 10000"}));
    EXPECT_EQ(TakeCalls(), std::vector<Call>{Ran(Action::ViewPartingLine, 1)});
    // The design recorder does not touch the services' list of visible windows, so the hiding is
    // repeated here by hand. The frame must bring the page back from what it remembered, not from
    // what is visible now.
    services.visible.clear();
    window->OnAnalysisPageLeave(6);
    EXPECT_EQ(design.TakeCalls(), (std::vector<std::string>{"show planes", "parts 11010"}));
    EXPECT_EQ(TakeCalls(), (std::vector<Call>{Ran(Action::RefreshViews), Ran(Action::ViewPartingLine, 0),
                                              Ran(Action::ZoomToFit)}));
    // The other pages only put the bottom-plane and coordinate-system windows away.
    services.visible = {Window::UserCoordinateSystem};
    window->OnAnalysisPageEnter(0);
    EXPECT_EQ(TakeCalls(), std::vector<Call>{Shown(Window::UserCoordinateSystem, false)});
    // The coordinate-system window put away on entering is not shown again: leaving page 0 just
    // refreshes and fits the views.
    window->OnAnalysisPageLeave(0);
    EXPECT_EQ(design.TakeCalls(), std::vector<std::string>{});
    EXPECT_EQ(TakeCalls(), (std::vector<Call>{Ran(Action::RefreshViews), Ran(Action::ZoomToFit)}));
}

// An accepted alignment has the frame forget the planes page's state it saved for the
// parting-line analysis: leaving the page then gives nothing back.
TEST_F(LeavingTheQuotation, AForgottenToolSheetStateGivesNothingBack)
{
    services.visible = {Window::ToolingPage};
    window->OnAnalysisPageEnter(6);
    EXPECT_EQ(design.TakeCalls(), (std::vector<std::string>{"hide planes", "parts 10000"}));
    ASSERT_NE(GetToolingFrame(), nullptr);
    GetToolingFrame()->ForgetQuotationToolSheets();
    services.visible.clear();
    window->OnAnalysisPageLeave(6);
    // Other calls to the design may still follow on leaving, so the check is limited to the planes
    // page not being shown again.
    const std::vector<std::string> calls = design.TakeCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "show planes"), 0);
}

TEST_F(MouldTooling, TheSetupOfTheCurrentPartKeepsItsChoicesAndRestsOnTheResults)
{
    const int32_t units = int32_t(StdBase::MInternalUnits::Get());
    using Strings = std::vector<std::string>;
    // results and accepted steer the design, and newField asks for a rebuilt field. after is the
    // state expected once the command has finished.
    struct Case {
        const char* what;
        int32_t state;
        bool results, accepted, newField, quotation;
        int answer;
        Strings calls;
        int32_t after;
    };
    const std::string rebuild = "rebuild " + std::to_string(3 * units);
    // An open set-up does nothing, and No to question 3350 keeps the results without opening the
    // dialog. Without results there is no question, and a cancelled dialog ends the command. A new
    // field is rebuilt before the data are handed over. In a quotation the results exist but the
    // prepared No is never used, and state 1 moves on to 4.
    const Case cases[] = {
        {"setup open", 3, false, true, false, false, IDYES, {}, 3},
        {"results kept", 4, true, true, false, false, IDNO, {}, 4},
        {"cancelled", 4, false, false, false, false, IDYES, {"edit setup"}, 4},
        {"new field", 4, true, true, true, false, IDYES, {"edit setup", rebuild, "data 7", "refresh"}, 4},
        // A quotation does not ask, and waits while the results follow.
        {"in a quotation", 1, true, true, false, true, IDNO, {"edit setup", "data 7", "refresh busy"}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MToolingGlobal* tooling = document.GetToolingGlobal();
        tooling->SetMode(c.state);
        // Set-up and display flags are cleared for each row, so a value found afterwards was
        // stored by this run.
        tooling->setup = {};
        tooling->displayFlags = {};
        design.results = c.results;
        design.setupAccepted = c.accepted;
        design.setup = {};
        design.setup.newField = c.newField;
        design.setup.resolution = 3;
        design.setup.data = 7;
        design.setup.further = design.setup.lengthOn = design.setup.last = true;
        design.setup.length = 1.26;
        services.answers[3350] = c.answer;
        if (c.quotation) {
            services.facts[Fact::QuotationProject] = 1;
            design.busy = document.CreateQuotationData();
        }
        // The quotation has its own command for the same set-up; both act on the main state kept
        // in the document.
        Command(c.quotation ? 33693 : 33234);
        EXPECT_EQ(design.TakeCalls(), c.calls);
        EXPECT_EQ(State(), c.after);
        // The dialog has been accepted and acted on when something follows its own entry in the
        // list. The second row shows why accepted alone is not enough: there the dialog never
        // opened, so nothing may be stored.
        const bool stored = c.accepted && c.calls.size() > 1;
        EXPECT_EQ(tooling->setup.length, stored ? int32_t(std::lround(1.26 * units)) : 0);
        EXPECT_EQ(tooling->setup.further && tooling->setup.last && tooling->displayFlags[4], stored);
        if (c.quotation) {
            EXPECT_TRUE(design.busy->modified);
            // The refresh saw the flag raised, as its busy note shows, and it has to be down again
            // when the command returns.
            EXPECT_FALSE(design.busy->loading);
        }
    }
}

TEST_F(MouldTooling, TheQuotationsStepsWorkOnTheSameStateWithoutSwitchingModules)
{
    MPricoraData* quotation = document.CreateQuotationData();
    services.facts[Fact::QuotationProject] = 1;
    design.busy = quotation;
    // The planes are edited over results that are there: only a found line makes them.
    design.results = true;
    using Strings = std::vector<std::string>;
    struct Step {
        unsigned id;
        int32_t from, to;
        Strings calls;
        bool modifies;
    };
    // Going to the planes asks nothing and keeps the results, unlike the module's own command
    // 33236. From state 2 the outputs are not computed because results are there, but from state 1
    // they are computed regardless. Repeating a step in its own state does nothing, and the
    // preview settings refresh the display without marking the quotation as modified.
    const Step steps[] = {
        {33688, 4, 2, {"reset draft", "refresh", "reference", "refresh busy", "line", "show planes"}, true},
        {33688, 2, 2, {}, false},
        {33699, 2, 4, {"finish planes", "refresh busy", "reset draft", "refresh", "hide results 3"}, true},
        {33699, 1, 4, {"finish planes", "outputs", "refresh busy", "reset draft", "refresh", "hide results 3"}, true},
        {33699, 4, 4, {}, false},
        {33696, 8, 8, {"preview settings", "refresh", "hide results 4"}, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.id << " from " << step.from);
        document.GetToolingGlobal()->SetMode(step.from);
        // The mark is cleared for each row, so it tells whether this one step changed the
        // quotation.
        quotation->modified = false;
        Command(step.id);
        EXPECT_EQ(design.TakeCalls(), step.calls);
        EXPECT_EQ(State(), step.to);
        EXPECT_EQ(quotation->modified, step.modifies);
    }
    EXPECT_TRUE(host.switches.empty());
}

TEST_F(MouldTooling, TheQuotationSetsUpEachSelectedPartInTurn)
{
    CorvanCore::Database* db = application.GetDatabase();
    // Each part goes into the active data set and is selected, in the order of the calls. That
    // order is the one in which the set-up dialogs are expected.
    auto add = [&](const wchar_t* name) {
        auto* part = new CorvanCore::Part(new MStlBase());
        part->SetName(name);
        db->MoveItemToDataSet(db->GetActiveDataSet(), part, false);
        part->SetSelected(true);
        return part;
    };
    add(L"refused");
    CorvanCore::Part* second = add(L"second");
    CorvanCore::Part* third = add(L"third");
    document.CreateQuotationData();
    services.facts[Fact::QuotationProject] = 1;
    design.setup.searchA = true;
    // The third part's errors are not taken: the parts after it are not set up.
    services.meshErrors[third] = 2;
    // The mesh errors are looked at before a part's dialog opens. No at this question ends the
    // series, so just two dialogs are recorded for three parts.
    services.answers[35448] = IDNO;
    Command(33693);
    const std::vector<std::string> calls = design.TakeCalls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "setup dialog refused");
    EXPECT_EQ(calls[1], "setup dialog second");
    EXPECT_EQ(design.setupWithOthers, std::vector<bool>(2, true)) << "no moulded part offered for several parts";
    EXPECT_EQ(calls.back(), "show planes");
    // The first part was declined in its dialog and the third never got one, so the second remains
    // the main part and its planes page is the one shown.
    EXPECT_EQ(document.GetToolingGlobal()->GetMainPart(), second);
    EXPECT_EQ(State(), 1);
    EXPECT_TRUE(host.switches.empty());
    EXPECT_TRUE(document.GetQuotationData()->modified);
    const std::vector<Call> boxes = TakeCalls();
    EXPECT_EQ(boxes.back(), Box(35448, MB_YESNO | MB_ICONQUESTION));
}

TEST_F(MouldTooling, OffsetsAreEditedInMillimetresAndTheThirdIsCleared)
{
    const int32_t units = int32_t(StdBase::MInternalUnits::Get());
    MToolingGlobal* tooling = document.GetToolingGlobal();
    // The third offset is given a value so that its clearing can be seen: declining keeps the 9,
    // accepting sets it to 0.
    tooling->offsets = {2 * units, 3 * units, 9};
    design.setupAccepted = false;
    Command(33199);
    // The stored internal units reach the dialog divided back into millimetres, as 2 and 3. The
    // dialog wrote other values before it was declined, and the offsets below must not have taken
    // them.
    EXPECT_EQ(design.TakeCalls(), std::vector<std::string>{"offsets 2 3"});
    EXPECT_EQ(tooling->offsets, (std::array<int32_t, 3>{2 * units, 3 * units, 9}));
    design.setupAccepted = true;
    Command(33199);
    // The dialog starts from 2 and 3 again, which confirms the declined values were dropped. The
    // accepted 1.25 and 2.5 are rounded to whole internal units before the refresh.
    EXPECT_EQ(design.TakeCalls(), (std::vector<std::string>{"offsets 2 3", "refresh"}));
    EXPECT_EQ(tooling->offsets,
              (std::array<int32_t, 3>{int32_t(std::lround(1.25 * units)), int32_t(std::lround(2.5 * units)), 0}));
}

TEST_F(MouldTooling, ThePreprocessorRunsInsideOneUndoableAction)
{
    auto* part = new CorvanCore::Part(new MStlBase());
    CorvanCore::Database* db = application.GetDatabase();
    db->MoveItemToDataSet(db->GetActiveDataSet(), part, false);
    // Without a selected part the command is still handled, but it opens no dialog and starts no
    // action.
    Command(33519);
    EXPECT_EQ(design.TakeCalls(), std::vector<std::string>{}) << "no selected part";
    part->SetSelected(true);
    // Cleared here so that the modified mark checked at the end can only come from the run.
    document.SetModifiedFlag(FALSE);
    Command(33519);
    // The dialog's 0.5 millimetres in internal units, rounded in the same way as the frame is
    // expected to do it.
    const int32_t length = int32_t(std::lround(0.5 * StdBase::MInternalUnits::Get()));
    EXPECT_EQ(design.TakeCalls(), (std::vector<std::string>{"preprocessor dialog",
                                                             "preprocess 2 " + std::to_string(length) + " 50 in action 1"}));
    ASSERT_EQ(manager.GetUndoList().size(), 1u);
    EXPECT_EQ(manager.GetUndoList().back()->GetOperation()->GetKind(), 52);
    EXPECT_TRUE(document.IsModified());
    EXPECT_EQ(TakeCalls(), (std::vector<Call>{{"contract", int64_t(Contract::StandardMode)}, Ran(Action::UpdateAllViews)}));
}

// The fixture module's files go through its own reader and writers; the frame asks for the
// file or folder and says what failed.
TEST_F(ModuleCommands, TheFixtureFilesReportWhatFailed)
{
    struct FixtureServices : RecordingServices {
        bool ReadFixtureFile(MFileTagged& file) override
        {
            // Compares the current cursor with the wait cursor at the moment of reading. The frame
            // has to set it before this call for the second 1 in the recorded entry.
            const bool waiting = GetCursor() == LoadCursorW(nullptr, IDC_WAIT);
            calls.push_back({"read", file.IS_OPEN_READ() ? 1 : 0, waiting ? 1 : 0});
            return reads;
        }
        // Keeps the folder before it reports success or failure, so the choice made in the picker
        // can be checked for both outcomes.
        bool ExportFixtureStls(const std::wstring& folder) override
        {
            folders.push_back(folder);
            return exports;
        }
        DialogRun ExportFixturesCompressed() override
        {
            calls.push_back({"compressed"});
            return compressed;
        }
        std::wstring GetWorkingFolder() const override { return working; }
        bool reads = false, exports = false;
        DialogRun compressed;
        std::vector<std::wstring> folders;
        std::wstring working;
    } fixtures;
    InstallFrameServices(&fixtures);
    const testsupport::TempFolder temp("fixtures-");
    const std::filesystem::path folder = temp.Path();
    const std::wstring file = (folder / L"layout.hjx").wstring();
    {
        // A tagged file with no content of its own is enough: the reading is replaced, and the
        // file just has to exist and open.
        MFileTagged written;
        ASSERT_TRUE(written.OPEN_WRITE(MFileName(file.c_str())));
        written.CLOSE();
    }
    auto pick = [](const std::wstring& path) {
        hvn::win::PromptStep step;
        step.answer = IDOK;
        step.text = path;
        hvn::win::Prompter::ScriptSteps({step});
    };
    struct Load {
        std::wstring path;
        bool reads;
        std::vector<Call> calls;
    };
    // A path that cannot be opened never reaches the reader and brings no message through these
    // services. A reader that fails leads to the error box, and one that succeeds to fitting and
    // updating the views.
    const Load loads[] = {
        {file + L".missing", true, {}},
        {file, false, {{"read", 1, 1}, Box(35465, MB_ICONERROR)}},
        {file, true, {{"read", 1, 1}, Ran(Action::ZoomToFit), Ran(Action::UpdateAllViews)}},
    };
    for (const Load& l : loads) {
        SCOPED_TRACE(testing::Message() << l.reads);
        fixtures.reads = l.reads;
        pick(l.path);
        Command(33545);
        EXPECT_EQ(std::exchange(fixtures.calls, {}), l.calls);
    }

    // The folder picker starts in the working folder and hands on the chosen one.
    EnglishResources english;
    fixtures.working = folder.wstring();
    for (bool exports : {false, true}) {
        fixtures.exports = exports;
        hvn::win::PromptStep ok;
        // Runs while the folder dialog is open: the path is typed into its field, then OK is
        // pressed. This drives the real dialog instead of replacing its answer.
        ok.action = [&](HWND d) {
            SetDlgItemTextW(d, CDlgDirectory::IDC_PATH, folder.wstring().c_str());
            SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        };
        hvn::win::Prompter::ScriptSteps({ok});
        Command(33544);
        EXPECT_EQ(std::exchange(fixtures.calls, {}),
                  exports ? std::vector<Call>{} : std::vector<Call>{Box(35467, MB_ICONERROR)});
    }
    EXPECT_EQ(fixtures.folders, (std::vector<std::wstring>{folder.wstring(), folder.wstring()}));

    // The error box appears only for the pair true and false. With the first flag false there is
    // nothing to report, and with both true the export has succeeded.
    const std::pair<DialogRun, std::vector<Call>> compressed[] = {
        {{false, false}, {{"compressed"}}},
        {{true, false}, {{"compressed"}, Box(35468, MB_ICONERROR)}},
        {{true, true}, {{"compressed"}}},
    };
    for (unsigned id : {33722u, 38765u})
        for (const auto& [run, calls] : compressed) {
            fixtures.compressed = run;
            Command(id);
            EXPECT_EQ(std::exchange(fixtures.calls, {}), calls) << id;
        }
    // The frame must not keep the local services beyond this point, so the fixture's are installed
    // again.
    InstallFrameServices(&services);
}

TEST_F(ModuleCommands, AllAnalysesFirstMakeTheAnalysisWindowHidden)
{
    // The quotation window does not exist yet, so the analysis window is made first, with argument
    // 0, and the analyses run after it. Once the window is in the list of existing ones, the
    // second run skips that step.
    Command(38077);
    EXPECT_EQ(TakeCalls(), (std::vector<Call>{Ran(Action::MakeAnalysisWindow, 0), Ran(Action::QuotationAllAnalyses)}));
    services.existing.insert(Window::Quotation);
    Command(38077);
    EXPECT_EQ(TakeCalls(), std::vector<Call>{Ran(Action::QuotationAllAnalyses)});
    // Unlinking refreshes the pricing page when there is one.
    services.answers[33989] = IDYES;
    // Yes to the question lets the unlinking go ahead. The pricing page is refreshed after it, so
    // it reads the prices as they are without the link.
    services.existing.insert(Window::QuotationPricing);
    Command(38073);
    EXPECT_EQ(TakeCalls(), (std::vector<Call>{Box(33989, MB_YESNO | MB_ICONQUESTION), Ran(Action::QuotationUnlink),
                                              Ran(Action::RefreshPricingPage)}));
    // So does a template step that reports success.
    struct TemplateServices : RecordingServices {
        // Reports its result without recording a call, so the lists below show just what the frame
        // does in response: nothing after a failure, and a refresh of the pricing page after a
        // success.
        bool RunExcelTemplate() override { return succeeds; }
        bool succeeds = false;
    } templates;
    templates.existing.insert(Window::QuotationPricing);
    InstallFrameServices(&templates);
    Command(38072);
    EXPECT_EQ(templates.calls, std::vector<Call>{});
    templates.succeeds = true;
    Command(38072);
    EXPECT_EQ(templates.calls, std::vector<Call>{Ran(Action::RefreshPricingPage)});
    InstallFrameServices(&services);
}

TEST_F(ModuleCommands, ThePartingPlanePageCommandsWaitForTheirPage)
{
    // Each frame command is paired with the id that the planes page knows it by, and the frame
    // passes that id on as the argument of ToolingPageCommand.
    const std::pair<unsigned, int64_t> commands[] = {{33291, 3184}, {33292, 1385}, {33293, 1386}, {33294, 3185}};
    for (const auto& [id, pageCommand] : commands) {
        // The hidden case comes first for each id: the command is handled but nothing reaches the
        // page. The same command is then repeated with the page visible.
        services.visible.clear();
        Command(id);
        EXPECT_EQ(TakeCalls(), std::vector<Call>{}) << id << " with the page hidden";
        services.visible.insert(Window::ToolingPage);
        Command(id);
        EXPECT_EQ(TakeCalls(), std::vector<Call>{Ran(Action::ToolingPageCommand, pageCommand)}) << id;
    }
}

TEST(FrameServicesDefaults, AMessageWithAValueShowsItInTheText)
{
    EnglishResources english;
    // The base class is used directly here, without a frame or a recorder, so this checks its own
    // message box and the text it builds.
    IFrameServices defaults;
    // The log is shared by all prompts of the process. Emptying it first makes the count of one
    // below refer to this message alone.
    hvn::win::Prompter::ClearLog();
    hvn::win::Prompter::Script({IDOK});
    EXPECT_EQ(defaults.MessageBoxWithValue(35451, 1.5, MB_ICONINFORMATION), IDOK);
    const std::vector<hvn::win::Prompt> asked = hvn::win::Prompter::Log();
    ASSERT_EQ(asked.size(), 1u);
    // The value 1.5 appears in the text with two decimals and a percent sign. The English
    // resources are loaded so that the number is formatted into a known text.
    EXPECT_NE(asked[0].text.find(L"1.50%"), std::wstring::npos) << std::string(asked[0].text.begin(), asked[0].text.end());
}

} // namespace
