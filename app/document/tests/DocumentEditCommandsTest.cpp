// The document's own commands: their enabling rules, the missing-selection error, the
// tool windows they open, select all as an undo step and undo and redo per mode.
#include <optional>

#include "DocumentFixture.h"
#include "common/MUserUnit.h"
#include "document/commands/CommandReasons.h"
#include "document/commands/CommandStatus.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/items/Group.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CMenu.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/RecordingWindow.h"

using namespace doctest_support;

namespace {

// Stands in for the program's windows. Its answers come from public fields that a test sets
// beforehand, and the calls that matter are kept in order for the test to read afterwards. The
// three empty overrides are there because the interface needs them; no test looks at them.
class RecordingCommandHost : public DocumentHooks::ICommandHost {
public:
    int32_t GetApplicationMode() const override { return mode; }
    HWND__* GetToolSheetWindow() const override { return toolSheet; }
    bool IsToolWindowVisible(DocumentHooks::ToolWindow window) const override
    {
        // Only the Structures window can ever be reported visible; every other kind gets false
        // whatever the field holds.
        return window == DocumentHooks::ToolWindow::Structures && structuresVisible;
    }
    void ShowToolWindow(DocumentHooks::ToolWindow window, const DocumentHooks::ToolWindowSettings& s) override
    {
        shown.push_back({window, s});
    }
    bool UndoAlignmentStep() override
    {
        // The call is counted even when there is no alignment data, so a test can tell "not asked"
        // from "asked, but nothing to undo".
        ++alignmentUndos;
        return hasAlignmentData;
    }
    void AfterUndoRedo(bool redo, int32_t m) override { refreshed.push_back({redo, m}); }
    void RunAdvancedTranslate() override {}
    void RedrawAllViews() override {}
    void RefreshAllViewOverlays() override {}

    int32_t mode = 0;
    HWND toolSheet = nullptr;
    bool structuresVisible = false;
    bool hasAlignmentData = false;
    int alignmentUndos = 0;
    std::vector<std::pair<DocumentHooks::ToolWindow, DocumentHooks::ToolWindowSettings>> shown;
    std::vector<std::pair<bool, int32_t>> refreshed;
};

// Fixture that puts the recording host in place of the real one. The host is a member, so it
// exists before the constructor body registers its address, and the destructor body unregisters it
// before the member goes away. The base fixture is then torn down with no host installed.
class EditCommands : public DocumentTest {
protected:
    EditCommands() { DocumentHooks::InstallCommandHost(&commands); }
    ~EditCommands() override { DocumentHooks::InstallCommandHost(nullptr); }

    // Adds a part with an empty mesh to the active data set and returns it for later checks. The
    // tests never delete it. The selection is set only once the part is in the data set.
    CorvanCore::Part* AddPart(bool selected)
    {
        auto* part = new CorvanCore::Part(new MStlBase());
        Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), part, false);
        part->SetSelected(selected);
        return part;
    }
    // Runs the handler directly, without asking the update handler first. A command that would be
    // greyed therefore still reaches its handler, which has to check its conditions itself.
    BOOL Command(UINT id) { return document->OnCmdMsg(id, int(CN_COMMAND), nullptr, nullptr); }
    // Asks the update handler for the state of a command. The result has three values: a handler
    // that disables leaves 0 and gives false, one that enables leaves 1 and gives true, and if
    // none answers the 2 survives and gives nullopt. A check against false therefore also proves
    // that the command was answered.
    std::optional<bool> Enabled(UINT id)
    {
        CCmdUI ui;
        ui.m_nID = id;
        ui.m_bEnabled = 2; // neither answer
        document->OnCmdMsg(id, int(CN_UPDATE_COMMAND_UI), &ui, nullptr);
        return ui.m_bEnabled == 2 ? std::nullopt : std::optional<bool>(ui.m_bEnabled != 0);
    }

    RecordingCommandHost commands;
};

} // namespace

TEST(CommandRules, EachCommandFollowsItsRule)
{
    // One base state per row, changed by the row's setter; the command's answer.
    using Set = void (*)(CommandFacts&);
    // The setters capture nothing, so they convert to plain function pointers and fit into the
    // table below.
    const Set none = [](CommandFacts&) {};
    const Set onePart = [](CommandFacts& f) { f.activeParts = 1; };
    const Set oneSelected = [](CommandFacts& f) { f.activeParts = f.selectedParts = f.selectedItems = 1; };
    const Set twoSelected = [](CommandFacts& f) { f.activeParts = f.selectedParts = f.selectedItems = 2; };
    // The selected part lies in a data set other than the main one. selectedItems is not set here,
    // unlike in the two setters above.
    const Set onPlatform = [](CommandFacts& f) {
        f.activeParts = f.selectedParts = 1;
        f.activeIsMain = false;
    };
    const Set undoable = [](CommandFacts& f) { f.hasUndo = f.hasRedo = true; };
    const struct {
        unsigned id;
        Set base;
        // Running last, it can also take back what the base set: one row for 40595 starts from
        // onPlatform and turns activeIsMain on again, which alone makes the answer false.
        Set change; // applied after the base
        bool enabled;
    } rows[] = {
        {57642, none, none, false}, // Edit.SelectAll
        {57642, onePart, none, true},
        // Edit.ShowAll: the part list carries it out, so it greys while the list is not shown.
        {38500, onePart, none, false},
        {38500, onePart, [](CommandFacts& f) { f.partListShown = true; }, true},
        {38533, [](CommandFacts& f) { f.partListShown = true; }, none, false}, // no part to invert
        {32959, onePart, none, false}, // Tools.TriangleReduction
        {32959, oneSelected, none, true},
        // Without the window it only shows, greyed (it would do nothing).
        {32959, oneSelected, [](CommandFacts& f) { f.triangleReductionWindow = false; }, false},
        {32975, oneSelected, [](CommandFacts& f) { f.offsetWindow = false; }, false}, // Tools.Offset
        {32924, oneSelected, none, false}, // Tools.Shells.MergeParts
        {32924, twoSelected, none, true},
        {32852, twoSelected, none, true}, // Tools.Boolean
        {32852, twoSelected, [](CommandFacts& f) { f.advancedToolWindowVisible = true; }, false},
        {32834, onePart, none, true}, // Tools.ZCompensation
        {32834, onePart, [](CommandFacts& f) { f.structuresOrTetraShellVisible = true; }, false},
        {32879, [](CommandFacts& f) { f.selectedItems = 1; }, none, true}, // File.Part.Unload
        {38571, oneSelected, none, false}, // only off the main set
        {38571, onPlatform, none, true},
        {38572, onPlatform, [](CommandFacts& f) { f.structuresOrTetraShellVisible = true; }, false},
        {38806, oneSelected, none, false}, // main set is empty
        {38806, [](CommandFacts& f) { f.mainParts = 1; }, none, true},
        {33669, oneSelected, none, false}, // Tools.Mark.Connect
        {33669, oneSelected, [](CommandFacts& f) { f.selectedPartHasMarks = true; }, true},
        {38676, oneSelected, none, false}, // Tools.Mark.ColorSurfaces
        {38676, oneSelected, [](CommandFacts& f) { f.selectedPartHasMarks = true; }, true},
        {33724, onePart, none, false}, // needs a base plate
        {32897, none, none, true}, // Edit.Create
        {38253, onePart, [](CommandFacts& f) { f.activeHasMachine = true; }, true}, // VudezorIri.Enter
        {38480, none, [](CommandFacts& f) { f.selectedMeasurements = true; }, false},
        {38480, oneSelected, none, false}, // nothing marked
        {38480, oneSelected, [](CommandFacts& f) { f.selectedPartHasMarks = true; }, true},
        {38480, none, [](CommandFacts& f) { f.selectedMeasurements = f.defaultMouseModeActive = true; }, true},
        {57643, undoable, none, true}, // Edit.Undo
        {57643, undoable, [](CommandFacts& f) { f.applicationMode = 3; }, false},
        {57643, undoable, [](CommandFacts& f) { f.undoPreference = false; }, false},
        {57644, undoable, [](CommandFacts& f) { f.applicationMode = 3; }, true}, // Edit.Redo
        {57644, undoable, [](CommandFacts& f) { f.structuresOrTetraShellVisible = true; }, false},
        {57643, undoable, [](CommandFacts& f) { f.dragInProgress = true; }, false},
        {57644, undoable, [](CommandFacts& f) { f.dragInProgress = true; }, false},
        {57643, undoable, [](CommandFacts& f) { f.undoWaits = true; }, false},
        {57644, undoable, [](CommandFacts& f) { f.redoWaits = true; }, false},
        {57600, none, none, true}, // File.Project.New
        {57600, none, [](CommandFacts& f) { f.dragInProgress = true; }, false},
        {38254, none, [](CommandFacts& f) { f.dragInProgress = true; }, false}, // File.Project.Load
        {57637, [](CommandFacts& f) { f.canPaste = true; }, none, true}, // Edit.Paste
        {57637, [](CommandFacts& f) { f.canPaste = true; }, [](CommandFacts& f) { f.dragInProgress = true; }, false},
        {40595, onPlatform, [](CommandFacts& f) { f.canGroupSelection = true; }, true}, // grouping
        {40595, onPlatform, [](CommandFacts& f) { f.canGroupSelection = f.activeIsMain = true; }, false},
        {40596, onPlatform, [](CommandFacts& f) { f.selectionHasGroupedPart = true; }, true},
        {40597, onPlatform, [](CommandFacts& f) { f.partListRowGroupedAndSelected = true; }, false}, // page hidden
        {40597, onPlatform, [](CommandFacts& f) { f.partListShown = true; }, false},
        {40597, oneSelected, [](CommandFacts& f) { f.partListShown = f.partListRowGroupedAndSelected = true; }, true},
    };
    for (const auto& row : rows) {
        // Fresh facts for each row keep one row's changes from leaking into the next.
        CommandFacts facts; // the active data set is the main one
        row.base(facts);
        row.change(facts);
        // The comparison is between optionals, so a command without a rule gives nullopt and fails
        // even a row that expects false. The id is printed because the failing line is the same
        // for all rows.
        EXPECT_EQ(IsDocumentCommandEnabled(row.id, facts), std::optional<bool>(row.enabled)) << row.id;
    }
    // A command without a rule must not be answered with false, as that would grey commands that
    // are decided elsewhere.
    EXPECT_EQ(IsDocumentCommandEnabled(32953, CommandFacts()), std::nullopt); // left untouched
}

TEST_F(EditCommands, StatusComesFromTheModelAndTheHost)
{
    EXPECT_EQ(Enabled(57642), false); // no part
    EXPECT_EQ(Enabled(38500), false); // through the message map
    AddPart(false);
    EXPECT_EQ(Enabled(57642), true);
    EXPECT_EQ(Enabled(38500), false) << "no part list shown to carry it out";
    // Returning true is enough to count as a shown list; no rows are added, and showing all needs
    // none.
    DocumentHooks::GetPartListSelectedRows() = [](std::vector<CorvanCore::Part*>&) { return true; };
    EXPECT_EQ(Enabled(38500), true);
    // The hook is shared state that outlives the test, so it is emptied here. An empty hook means
    // that there is no part list.
    DocumentHooks::GetPartListSelectedRows() = nullptr;
    EXPECT_EQ(Enabled(32959), false); // nothing selected
    AddPart(true);
    EXPECT_EQ(Enabled(32959), true);
    EXPECT_EQ(Enabled(32944), true);
    EXPECT_EQ(Enabled(38571), false); // the active data set is the main one
    EXPECT_EQ(Enabled(38676), false); // its work is not built: greyed, not left enabled
}

TEST_F(EditCommands, MissingSelectionIsAnErrorBoxAndNoWindow)
{
    AddPart(false);
    for (UINT id : {32959u, 32975u, 33466u}) { // triangle reduction, offset, smoothing
        // The log is shared and keeps growing, so it is cleared for each command. The size of 1
        // below then means one box per command.
        hvn::win::Prompter::ClearLog();
        // The command counts as handled even though all it did was show the error.
        EXPECT_TRUE(Command(id));
        const auto log = hvn::win::Prompter::Log();
        ASSERT_EQ(log.size(), 1u) << id;
        EXPECT_EQ(log[0].icon, UINT(MB_ICONERROR));
        // The expected text is read from the string table, so the check holds whatever the wording
        // is.
        CString text;
        text.LoadString(37334);
        EXPECT_EQ(log[0].text, std::wstring(text.GetString()));
    }
    Command(32775); // the mirror opens nothing without a selection, and asks nothing
    // Covers all four commands: none of them asked the host for a window.
    EXPECT_TRUE(commands.shown.empty());
    // The log still holds the box from the last pass of the loop, so a size of 1 means that the
    // mirror added none.
    EXPECT_EQ(hvn::win::Prompter::Log().size(), 1u);
}

TEST_F(EditCommands, TriangleReductionOpensWithTheUnitsValues)
{
    AddPart(true);
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_INCH);
    Command(32959);
    // The unit belongs to a singleton. Switching to millimetres gives the second case and also
    // keeps inches from staying set for the tests that follow.
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
    Command(32959);
    ASSERT_EQ(commands.shown.size(), 2u);
    EXPECT_EQ(commands.shown[0].first, DocumentHooks::ToolWindow::TriangleReduction);
    // The inch value is a round default and not a conversion of the metric one: 0.004 inch is
    // 0.1016 mm, while millimetres start at 0.1. The angle does not depend on the unit and stays
    // 10 in both.
    EXPECT_DOUBLE_EQ(commands.shown[0].second.reductionTolerance, 0.004);
    EXPECT_DOUBLE_EQ(commands.shown[0].second.reductionAngle, 10.0);
    EXPECT_DOUBLE_EQ(commands.shown[1].second.reductionTolerance, 0.1);
    EXPECT_DOUBLE_EQ(commands.shown[1].second.reductionAngle, 10.0);
    EXPECT_TRUE(hvn::win::Prompter::Log().empty());
}

TEST_F(EditCommands, SelectAllIsOneUndoStepOutsideAlignment)
{
    CorvanCore::Part* a = AddPart(true);
    CorvanCore::Part* b = AddPart(false);
    // Steps are counted from here, so the check does not depend on what the list already holds.
    const size_t before = manager.GetUndoList().size();
    Command(57642);
    EXPECT_TRUE(a->IsSelected() && b->IsSelected());
    ASSERT_EQ(manager.GetUndoList().size(), before + 1);
    EXPECT_EQ(manager.GetUndoList().back()->GetOperation()->GetKind(), 34);
    Command(57643);
    // Undo brings back the earlier selection instead of clearing it: a was selected before the
    // command and stays so, while b was not.
    EXPECT_TRUE(a->IsSelected());
    EXPECT_FALSE(b->IsSelected());

    // Alignment mode: selected without a step; undo goes to the alignment data.
    commands.mode = 3;
    commands.hasAlignmentData = true;
    // The undo above left a redo step that would select b again, so b staying unselected shows
    // that the command did nothing.
    Command(57644); // no redo in alignment mode
    EXPECT_FALSE(b->IsSelected());
    b->SetSelected(false);
    const size_t steps = manager.GetUndoList().size();
    Command(57642);
    EXPECT_TRUE(b->IsSelected());
    // The selection changed but the list did not grow, so in this mode there is nothing in the
    // list that could take it back.
    EXPECT_EQ(manager.GetUndoList().size(), steps);
    AddPart(false);
    Command(32944); // a step to undo
    // Counted after the new step, so the undo list is known to have something that a wrongly
    // routed undo would remove.
    const size_t withStep = manager.GetUndoList().size();
    Command(57643);
    EXPECT_EQ(commands.alignmentUndos, 1);
    // The host was asked once and the list kept its step, so the undo went to one place only.
    EXPECT_EQ(manager.GetUndoList().size(), withStep);
}

// Edit > Undo and Redo name the step they act on, their keys kept after the tab.
TEST_F(EditCommands, UndoAndRedoNameTheirStep)
{
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 57643, L"&Undo\tCtrl+Z");
    menu.AppendMenu(MF_STRING, 57644, L"&Redo\tCtrl+Y");
    // Does what an opening menu does for one entry: it points the command UI at the entry by
    // position, runs the update handler and reads the text back. With m_pMenu set, the handler's
    // new text goes into the menu itself, so each call starts from the text that the previous one
    // left.
    const auto shown = [&](UINT index) {
        CCmdUI ui;
        ui.m_pMenu = &menu;
        ui.m_nIndex = index;
        ui.m_nIndexMax = 2;
        ui.m_nID = index == 0 ? 57643 : 57644;
        document->OnCmdMsg(ui.m_nID, int(CN_UPDATE_COMMAND_UI), &ui, nullptr);
        CString text;
        menu.GetMenuString(index, text, MF_BYPOSITION);
        return std::wstring(text.GetString());
    };
    // A step left from the setup would put its own name into the first label.
    manager.ClearUndoHistory();
    AddPart(false);
    EXPECT_EQ(shown(0), L"&Undo\tCtrl+Z");
    Command(57642); // select all: one step
    // The name goes between the word and the tab, so both the access key and the shortcut survive.
    EXPECT_EQ(shown(0), L"&Undo Select\tCtrl+Z");
    EXPECT_EQ(shown(1), L"&Redo\tCtrl+Y");
    Command(57643);
    // The step has moved to the redo list, so the undo label has to lose the name it was given two
    // checks earlier.
    EXPECT_EQ(shown(0), L"&Undo\tCtrl+Z");
    EXPECT_EQ(shown(1), L"&Redo Select\tCtrl+Y");
}

// In the support module a window holding unapplied edits may hold an undo or redo back.
TEST_F(EditCommands, TheUndoGuardHoldsStepsBackInTheSupportModule)
{
    CorvanCore::Part* a = AddPart(false);
    Command(57642);
    ASSERT_TRUE(a->IsSelected());
    std::vector<bool> asked;
    bool allow = false;
    // The guard notes which direction it was asked about and answers with the current value of
    // allow. It refers to locals of this test, so it has to be removed before they go out of
    // scope.
    DocumentHooks::GetUndoStepGuard() = [&](bool redo) {
        asked.push_back(redo);
        return allow;
    };
    // Mode 1 is the support module, the one in which the guard is asked.
    commands.mode = 1;
    Command(57643);
    EXPECT_TRUE(a->IsSelected()) << "held back";
    // A step held back must not refresh the views either, as nothing has changed.
    EXPECT_TRUE(commands.refreshed.empty());
    allow = true;
    Command(57643);
    EXPECT_FALSE(a->IsSelected());
    allow = false;
    Command(57644);
    EXPECT_FALSE(a->IsSelected()) << "redo held back";
    // Two undos, one refused and one allowed, then the refused redo: the guard is asked anew for
    // each attempt and its earlier answer is not kept.
    EXPECT_EQ(asked, (std::vector<bool>{false, false, true}));
    commands.mode = 0;
    // allow is still false, so this redo can only succeed because the guard is left out.
    Command(57644);
    EXPECT_TRUE(a->IsSelected()) << "other modules are not asked";
    EXPECT_EQ(asked.size(), 3u);
    DocumentHooks::GetUndoStepGuard() = nullptr;
}

// A drag whose button is still held keeps its step open: undo and redo, by menu or by the
// shortcut that skips the update handler, wait for its release in every module.
TEST_F(EditCommands, AHeldDragHoldsUndoAndRedoBack)
{
    CorvanCore::Part* a = AddPart(false);
    // Two steps are made and the second is undone, so both lists have an entry. Without that, the
    // commands below would change nothing even if they were let through.
    Command(57642);
    Command(32944); // a second step, undone so that redo has one
    Command(57643);
    ASSERT_TRUE(a->IsSelected());
    ASSERT_FALSE(manager.GetRedoList().empty());
    const size_t undos = manager.GetUndoList().size(), redos = manager.GetRedoList().size();
    bool held = true;
    // Reads held at each call, so the release further down needs no new hook.
    DocumentHooks::GetDragInProgress() = [&] { return held; };
    for (UINT id : {57643u, 57644u}) {
        ReasonRecordingCmdUI ui;
        ui.m_nID = id;
        document->OnCmdMsg(id, int(CN_UPDATE_COMMAND_UI), &ui, nullptr);
        EXPECT_FALSE(ui.m_bEnabled) << id;
        // The update handler also has to give a reason that mentions the held button, not just
        // grey the command.
        EXPECT_NE(ui.GetReason().find(L"held"), std::wstring::npos) << id;
    }
    // Mode 3 sends undo to the alignment data instead of the list, so that path is tried as well.
    // The data is reported as present so that the host would have something to undo.
    for (int32_t mode : {0, 1, 3}) {
        commands.mode = mode;
        commands.hasAlignmentData = true;
        Command(57643);
        Command(57644);
    }
    // The select-all step is the next one to undo, so a would lose its selection if any of the
    // three undos had run.
    EXPECT_TRUE(a->IsSelected());
    EXPECT_EQ(manager.GetUndoList().size(), undos);
    EXPECT_EQ(manager.GetRedoList().size(), redos);
    EXPECT_EQ(commands.alignmentUndos, 0);
    EXPECT_TRUE(commands.refreshed.empty());
    held = false;
    // hasAlignmentData is still true, but outside mode 3 undo works on the list again.
    commands.mode = 0;
    EXPECT_EQ(Enabled(57643), true);
    Command(57643);
    EXPECT_FALSE(a->IsSelected()) << "released: undo runs";
    DocumentHooks::GetDragInProgress() = nullptr;
}

// A new or loaded project would take away the very item the pointer still drags.
TEST_F(EditCommands, AHeldDragHoldsNewAndOpenBack)
{
    AddPart(false);
    bool held = true;
    DocumentHooks::GetDragInProgress() = [&] { return held; };
    for (UINT id : {57600u, 38254u}) {
        ReasonRecordingCmdUI ui;
        ui.m_nID = id;
        document->OnCmdMsg(id, int(CN_UPDATE_COMMAND_UI), &ui, nullptr);
        EXPECT_FALSE(ui.m_bEnabled) << id;
        EXPECT_NE(ui.GetReason().find(L"held"), std::wstring::npos) << id;
    }
    // The shortcuts reach the handlers without the update: the open dialog is never asked.
    hvn::win::Prompter::ScriptSteps({hvn::win::PromptStep{IDCANCEL, nullptr, L""}});
    // The command is reported as handled although it does nothing.
    EXPECT_TRUE(Command(38254));
    // The scripted answer is still waiting, which proves that no dialog was opened to use it.
    EXPECT_EQ(hvn::win::Prompter::StepsLeft(), 1u);
    EXPECT_TRUE(Command(57600));
    // The part added at the start is still there, so neither command replaced the project.
    EXPECT_EQ(CorvanCore::DataSet::CountParts(Db()->GetActiveDataSet(), false), 1u);
    // An unused answer would otherwise be given to the next prompt that any test raises.
    hvn::win::Prompter::ClearScript();
    held = false;
    EXPECT_EQ(Enabled(38254), true);
    EXPECT_EQ(Enabled(57600), true);
    DocumentHooks::GetDragInProgress() = nullptr;
}

TEST_F(EditCommands, ToolSheetCommandsReachItsWindowAtOnce)
{
    hvn::win::RecordingWindow sheet(WM_COMMAND, WM_COMMAND);
    commands.toolSheet = sheet.Handle();
    // The document holds no part here, so the update rules would grey some of these. Sent as
    // commands, they still reach the sheet.
    for (UINT id : {38500u, 38533u, 38532u})
        Command(id);
    std::vector<WPARAM> ids;
    for (const auto& m : sheet.Messages()) {
        ids.push_back(m.wParam);
        // A zero lParam marks a WM_COMMAND that does not come from a control.
        EXPECT_EQ(m.lParam, 0);
    }
    // The sheet has its own ids for these commands: 38500 arrives as 38318, 38533 as 38315 and
    // 38532 as 38316, one message each and in the order sent.
    EXPECT_EQ(ids, (std::vector<WPARAM>{38318, 38315, 38316}));
}

TEST_F(EditCommands, RemoveFromGroupTakesThePartListRowsOutAsOneUndoStep)
{
    using CorvanCore::Part;
    Part* a = AddPart(true);
    Part* b = AddPart(true);
    Part* c = AddPart(false);
    const auto group = CorvanCore::Group::Create({a, b, c}); // selecting a member selects the group
    Part* d = AddPart(false);
    Part* e = AddPart(false);
    // A second group that the command must leave alone; it also supplies the grouped but
    // unselected row.
    CorvanCore::Group::Create({d, e});
    Part* lone = AddPart(true);
    bool shown = true;
    std::vector<Part*> rows;
    // Plays the part list: it appends the selected rows and returns whether the page is shown. It
    // reads both locals at each call, so a case only has to change them.
    DocumentHooks::GetPartListSelectedRows() = [&](std::vector<Part*>& out) {
        if (shown)
            out.insert(out.end(), rows.begin(), rows.end());
        return shown;
    };
    // Greyed while the page is hidden or none of its selected rows is a grouped part that
    // is selected in the view.
    const struct {
        bool shown;
        std::vector<Part*> rows;
        bool enabled;
    } cases[] = {
        {false, {a, b}, false},
        {true, {}, false},
        {true, {d}, false},    // grouped, not selected
        {true, {lone}, false}, // selected, in no group
        {true, {a, b}, true},
    };
    for (const auto& k : cases) {
        shown = k.shown;
        rows = k.rows;
        EXPECT_EQ(Enabled(40597), k.enabled) << k.shown << " " << k.rows.size();
    }
    const size_t entries = manager.GetUndoList().size();
    // Works on the last case, which is still in force: the page is shown and its rows are a and b.
    // c is selected in the view but has no row.
    Command(40597);
    EXPECT_EQ(nullptr, a->GetGroup());
    EXPECT_EQ(nullptr, b->GetGroup());
    EXPECT_EQ(nullptr, c->GetGroup()) << "a group left with one member dissolves";
    EXPECT_EQ(d->GetGroup(), e->GetGroup());
    EXPECT_NE(nullptr, d->GetGroup());
    // The same two rows are still selected, but they are no longer in a group.
    EXPECT_EQ(Enabled(40597), false);
    // Three parts lost their group, yet it is one entry, so a single undo brings the whole group
    // back.
    ASSERT_EQ(entries + 1, manager.GetUndoList().size());
    ASSERT_TRUE(manager.Undo());
    ASSERT_NE(nullptr, a->GetGroup());
    // The vectors compare in order, so the members must return in their old sequence and c must be
    // among them.
    EXPECT_EQ((std::vector<Part*>{a, b, c}), a->GetGroup()->GetMembers());
    EXPECT_EQ(a->GetGroup(), c->GetGroup());

    // The hook refers to locals of this test and must not outlive them. Emptying it also gives the
    // last case, which has to answer like a hidden page.
    DocumentHooks::GetPartListSelectedRows() = nullptr;
    EXPECT_EQ(Enabled(40597), false) << "no part list page";
}
