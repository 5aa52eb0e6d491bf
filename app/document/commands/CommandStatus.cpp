/*
 * Decides whether a document command is enabled and, when it is not, which fact greys it.
 * GatherCommandFacts takes one snapshot of the hooks, the clipboard, the operation manager, the
 * preferences and the active data set. IsDocumentCommandEnabled then finds the command's rule in
 * kRules and lets FailedFact test that snapshot. The rules read nothing but the snapshot, so a new
 * rule over a new fact needs both a field in CommandFacts and a line that fills it. Within a rule
 * the order of the tests matters, because the first failed fact is the one reported.
 */
#include "document/commands/CommandStatus.h"

#include <vector>

#include "document/ClipboardManager.h"
#include "document/commands/CommandReasons.h"
#include "document/DocumentHooks.h"
#include "measure/Measurements.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"

namespace {

// The kinds of test a command can ask for. Each value needs its case in FailedFact; without one
// the command falls through to the end of the switch and stays grey.
enum class Rule {
    ActiveHasPart,
    PartListAction, // a part, and the part list page that carries the action out
    PartSelected,
    TriangleReductionWindow, // a part selected, and the window to show
    OffsetWindow,
    TwoPartsSelected,
    OnePartSelected,
    Boolean,
    ZCompensation,
    ItemSelected,
    DuplicateOnPlatform,
    MainHasPart,
    MarkedSelection,
    BasePlate,
    Always,
    Machine,
    DeleteTrianglesOrMeasurements,
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    Group,
    Ungroup,
    RemoveFromGroup,
    NotWhileDragging,
};

// Ties one command identifier to its rule; several identifiers may share a rule, as 57642 and 828
// share ActiveHasPart.
struct RuleEntry {
    unsigned int id;
    Rule rule;
};

// Searched from the top, and the first entry with the identifier wins, so an identifier belongs
// here once. A command absent from the table gets no verdict at all, which differs from being
// greyed.
const RuleEntry kRules[] = {
    // Edit.ShowAll, Edit.SelectedInvert, Edit.SelectedHide (the part list's actions), Edit.SelectAll,
    // Tools.Shells.ToParts, Tools.Extrude, Tools.AutoColor, Tools.SmallPartFilter, 33522,
    // File.Email.Part
    {38500, Rule::PartListAction},
    {38533, Rule::PartListAction},
    {38532, Rule::PartListAction},
    {57642, Rule::ActiveHasPart},
    {32923, Rule::ActiveHasPart},
    {32893, Rule::ActiveHasPart},
    {33560, Rule::ActiveHasPart},
    {33753, Rule::ActiveHasPart},
    {33522, Rule::ActiveHasPart},
    {828, Rule::ActiveHasPart},
    // Tools.Mirror, Tools.WallThicknessAnalysis, Tools.TriangleReduction, Tools.Offset,
    // Tools.Smoothing, Tools.DoubleSurfaceDetection, Tools.RemoveDoubleTriangles,
    // Tools.FilterSharpTriangles, Tools.SurfaceToSolid, Tools.Shells.NoiseSelection,
    // Tools.RestoreOriginalPosition, Tools.Duplicate, the two unit conversions,
    // Tools.AdvancedTranslate
    {32775, Rule::PartSelected},
    {38694, Rule::PartSelected},
    {32959, Rule::TriangleReductionWindow},
    {32975, Rule::OffsetWindow},
    {33466, Rule::PartSelected},
    {33524, Rule::PartSelected},
    {33558, Rule::PartSelected},
    {33659, Rule::PartSelected},
    {38672, Rule::PartSelected},
    {38482, Rule::PartSelected},
    {41511, Rule::PartSelected},
    {32891, Rule::PartSelected},
    {32945, Rule::PartSelected},
    {32944, Rule::PartSelected},
    {38449, Rule::PartSelected},
    {32924, Rule::TwoPartsSelected}, // Tools.Shells.MergeParts
    {38754, Rule::OnePartSelected},  // Tools.ShrinkWrap
    {32852, Rule::Boolean},
    {32834, Rule::ZCompensation},
    {32879, Rule::ItemSelected}, // File.Part.Unload
    {38571, Rule::DuplicateOnPlatform},
    {38572, Rule::DuplicateOnPlatform},
    {38806, Rule::MainHasPart}, // Fluxmere.AspectRatioAnalysis
    {33669, Rule::MarkedSelection}, // Tools.Mark.Connect
    {38676, Rule::MarkedSelection}, // Tools.Mark.ColorSurfaces
    {33724, Rule::BasePlate},
    {32897, Rule::Always},
    {33671, Rule::Always}, // Edit.Create, Edit.CreateFromBitmap
    {38253, Rule::Machine}, // VudezorIri.Enter
    {38480, Rule::DeleteTrianglesOrMeasurements},
    {57643, Rule::Undo},
    {57644, Rule::Redo},
    {57635, Rule::Cut},
    {57634, Rule::Copy},
    {57637, Rule::Paste},
    {40595, Rule::Group},
    {40596, Rule::Ungroup},
    {40597, Rule::RemoveFromGroup},
    {57600, Rule::NotWhileDragging}, // File.Project.New
    {38254, Rule::NotWhileDragging}, // File.Project.Load
};

// The fact that fails the rule, or null when the command is enabled.
const wchar_t* FailedFact(Rule rule, const CommandFacts& f)
{
    using namespace CommandReason;
    // Turns a test into the return value of the switch: null when the fact holds, otherwise the
    // reason. The reasons are string literals, so the pointer stays valid after this function
    // returns.
    const auto need = [](bool holds, const wchar_t* reason) -> const wchar_t* { return holds ? nullptr : reason; };
    const wchar_t* kFewerThanTwo = L"fewer than two parts selected";
    const wchar_t* kNotOnPlatform = L"no platform active";
    // Undo and redo wait for the release: the step they would act on is still open. A new or
    // loaded project would throw away the item the pointer still holds, and a paste would open
    // its import step inside the drag's.
    const wchar_t* kDragInProgress = kDragHeld;
    // Same wording as CommandReason::kOperationRunning; changing only one of the two would give
    // one fact two names.
    const wchar_t* kStepRunning = L"an operation is still running";
    const wchar_t* kNoPartList = L"the part list is not shown";
    switch (rule) {
    case Rule::ActiveHasPart:
        return need(f.activeParts > 0, kNoPart);
    // The missing part is named before the hidden list: with no parts and no list shown the reason
    // is "no part", and with three parts and no list it is "the part list is not shown".
    case Rule::PartListAction:
        return f.activeParts == 0 ? kNoPart : need(f.partListShown, kNoPartList);
    case Rule::PartSelected:
        return need(f.selectedParts > 0, kNoPartSelected);
    // The selection is tested first, so a frame that cannot make the window still reports "no part
    // selected" for an empty selection. Only with a part selected does the pending window become
    // the reason.
    case Rule::TriangleReductionWindow:
        return f.selectedParts == 0 ? kNoPartSelected
                                    : need(f.triangleReductionWindow, L"pending: window TriangleReduction");
    case Rule::OffsetWindow:
        return f.selectedParts == 0 ? kNoPartSelected : need(f.offsetWindow, L"pending: window Offset");
    case Rule::TwoPartsSelected:
        return need(f.selectedParts >= 2, kFewerThanTwo);
    // Zero and several selected parts get different reasons: 0 gives "no part selected", 3 gives
    // "more than one part selected", and only 1 enables.
    case Rule::OnePartSelected:
        return f.selectedParts == 0 ? kNoPartSelected : need(f.selectedParts == 1, L"more than one part selected");
    case Rule::Boolean:
        return f.selectedParts < 2 ? kFewerThanTwo : need(!f.advancedToolWindowVisible, kAnotherTool);
    case Rule::ZCompensation:
        return f.activeParts == 0 ? kNoPart : need(!f.structuresOrTetraShellVisible, kAnotherTool);
    case Rule::ItemSelected:
        return need(f.selectedItems > 0, L"nothing selected");
    // Needs a platform, that is an active data set other than the main one, before the selection
    // is looked at.
    case Rule::DuplicateOnPlatform:
        if (f.activeIsMain)
            return kNotOnPlatform;
        return f.selectedParts == 0 ? kNoPartSelected : need(!f.structuresOrTetraShellVisible, kAnotherTool);
    case Rule::MainHasPart:
        return need(f.mainParts > 0, kNoPart);
    case Rule::MarkedSelection:
        return need(f.selectedPartHasMarks, L"no marked triangles in the selection");
    case Rule::BasePlate:
        return f.activeParts == 0 ? kNoPart : need(f.activeHasBasePlate, L"no base plate");
    case Rule::Always:
        return nullptr;
    case Rule::Machine:
        return need(f.activeHasMachine, kNoMachine);
    // Two independent ways to be enabled. Selected measurements count only in the default mouse
    // mode and need no selected part; in another mode the same measurements are ignored and the
    // part tests decide.
    case Rule::DeleteTrianglesOrMeasurements:
        // A selected part without marked triangles leaves the command nothing to delete.
        if (f.defaultMouseModeActive && f.selectedMeasurements)
            return nullptr;
        return f.selectedParts == 0 ? kNoPartSelected
                                    : need(f.selectedPartHasMarks, L"nothing marked or measured to delete");
    // An empty undo list is reported before anything else, so the drag, the running step and the
    // preference are named only when there is something to undo. The application mode and the tool
    // windows come last.
    case Rule::Undo:
        if (!f.hasUndo)
            return L"nothing to undo";
        if (f.dragInProgress)
            return kDragInProgress;
        if (f.undoWaits)
            return kStepRunning;
        if (!f.undoPreference)
            return L"undo switched off";
        return f.applicationMode == 3 ? kNotInModule : need(!f.structuresOrTetraShellVisible, kAnotherTool);
    // Follows the order of the undo rule with the redo facts, but does not look at the application
    // mode.
    case Rule::Redo:
        if (!f.hasRedo)
            return L"nothing to redo";
        if (f.dragInProgress)
            return kDragInProgress;
        if (f.redoWaits)
            return kStepRunning;
        return !f.undoPreference ? L"undo switched off" : need(!f.structuresOrTetraShellVisible, kAnotherTool);
    case Rule::Cut:
        return need(f.canCut, L"nothing to cut");
    case Rule::Copy:
        return need(f.canCopy, L"nothing to copy");
    case Rule::Paste:
        // An empty clipboard outranks the drag: the drag is named only when a paste would
        // otherwise be possible.
        return !f.canPaste ? L"nothing to paste" : need(!f.dragInProgress, kDragInProgress);
    case Rule::Group:
        return f.activeIsMain ? kNotOnPlatform : need(f.canGroupSelection, L"nothing to group");
    case Rule::Ungroup:
        return f.activeIsMain ? kNotOnPlatform : need(f.selectionHasGroupedPart, L"no grouped part selected");
    case Rule::RemoveFromGroup:
        // Without the page its selected rows are not known, so the hidden list is named rather
        // than a missing grouped part.
        if (!f.partListShown)
            return kNoPartList;
        return need(f.partListRowGroupedAndSelected, L"no grouped part selected in the part list");
    case Rule::NotWhileDragging:
        return f.dragInProgress ? kDragInProgress : nullptr;
    }
    // Reached only by a value that has no case above. The text is not null, so such a command is
    // greyed rather than enabled.
    return L"unknown rule";
}

} // namespace

// The result has three states: no value for a command without a rule, false for greyed, true for
// enabled. Testing the optional itself therefore tells only whether a rule exists. Without a rule
// `reason` is left as the caller set it, so it should be read only when a value came back.
std::optional<bool> IsDocumentCommandEnabled(unsigned int id, const CommandFacts& facts, const wchar_t** reason)
{
    for (const RuleEntry& e : kRules)
        if (e.id == id) {
            const wchar_t* failed = FailedFact(e.rule, facts);
            if (reason)
                *reason = failed;
            return failed == nullptr;
        }
    return std::nullopt;
}

// Fills the snapshot in stages and returns early when the model is missing. Whatever has not been
// reached keeps its default from CommandFacts: without a database there are no parts, no selection
// and the main data set counts as active, while the clipboard, undo and drag facts are already
// real.
CommandFacts GatherCommandFacts()
{
    using namespace CorvanCore;
    CommandFacts f;
    DocumentHooks::ICommandHost& host = DocumentHooks::GetCommandHost();
    f.applicationMode = host.GetApplicationMode();
    f.structuresOrTetraShellVisible = host.IsToolWindowVisible(DocumentHooks::ToolWindow::Structures) ||
                                      host.IsToolWindowVisible(DocumentHooks::ToolWindow::TetraShell);
    f.advancedToolWindowVisible = host.IsToolWindowVisible(DocumentHooks::ToolWindow::AdvancedMeshTools);
    f.triangleReductionWindow = host.CanShowToolWindow(DocumentHooks::ToolWindow::TriangleReduction);
    f.offsetWindow = host.CanShowToolWindow(DocumentHooks::ToolWindow::Offset);
    const ClipboardManager& clipboard = ClipboardManager::Instance();
    f.canCut = clipboard.CanCut();
    f.canCopy = clipboard.CanCopy();
    f.canPaste = clipboard.CanPaste();
    f.defaultMouseModeActive = DocumentHooks::GetApplicationHost().GetTopMouseMode() == 11;
    // Without a manager both lists count as empty, so undo and redo grey with "nothing to undo"
    // and "nothing to redo".
    if (OperationManager* manager = GetGlobalOperationManager()) {
        f.hasUndo = !manager->GetUndoList().empty();
        f.hasRedo = !manager->GetRedoList().empty();
        // Stored negated: the flag is set when the manager cannot step now, even though the list
        // may hold steps.
        f.undoWaits = !manager->CanStepBack();
        f.redoWaits = !manager->CanStepForward();
    }
    f.undoPreference = GetPreference<bool>(L"General/Undo_Recovery", L"enable_undo", true);
    f.dragInProgress = DocumentHooks::IsDragInProgress();
    // The part list hook may be unset; then the list counts as not shown and the commands that
    // need it grey.
    if (const DocumentHooks::PartListRowsQuery& rows = DocumentHooks::GetPartListSelectedRows()) {
        std::vector<Part*> parts;
        f.partListShown = rows(parts);
        // A row counts only when its part is in a group and is itself selected in the model; a
        // highlighted row alone is not enough.
        for (Part* p : parts)
            if (p && p->GetGroup() && p->IsSelected())
                f.partListRowGroupedAndSelected = true;
    }

    Application* app = Application::Instance();
    Database* db = app ? app->GetDatabase() : nullptr;
    if (!db)
        return f;
    DataSet* active = db->GetActiveDataSet();
    f.activeIsMain = active == db->GetMainDataSet();
    // Counted before the test for an active data set, so MainHasPart gets its number even when
    // none is active.
    f.mainParts = DataSet::CountParts(db->GetMainDataSet(), false);
    f.activeHasMachine = MachineLayer::HasMachine(active);
    if (!active)
        return f;
    std::vector<Part*> selected;
    for (IDataItem* item : active->GetItems()) {
        auto* part = dynamic_cast<Part*>(item);
        auto* selectable = dynamic_cast<ISelectable*>(item);
        // Adds 0 or 1 for an item of any kind, before items that are not parts are skipped. With
        // two parts, one of them selected, and one other selected item, selectedItems is 2,
        // activeParts 2 and selectedParts 1.
        f.selectedItems += selectable && selectable->IsSelected();
        if (!part)
            continue;
        ++f.activeParts;
        if (part->IsSelected())
            selected.push_back(part);
    }
    f.selectedParts = uint32_t(selected.size());
    f.selectedMeasurements = Measure::AreMeasurementsShown(db) && Measure::HasDeletableSelection(*active);
    for (Part* p : selected) {
        // A part may have no marking object, so that is checked before its triangles are counted.
        // One marked part in the selection is enough to set the flag.
        if (p->GetMarking() && p->GetMarking()->CountMarkedTriangles() > 0)
            f.selectedPartHasMarks = true;
        if (p->GetGroup())
            f.selectionHasGroupedPart = true;
    }
    // Grouping must change something. If the first selected part is in no group, the answer is yes
    // at once. Otherwise the loop looks for a part whose group differs: groups A, A, B give yes at
    // the third part, while A, A gives no because both already share one group. A single selected
    // part leaves the flag false.
    if (selected.size() >= 2) {
        const auto& firstGroup = selected.front()->GetGroup();
        f.canGroupSelection = !firstGroup;
        for (size_t i = 1; i < selected.size() && !f.canGroupSelection; ++i)
            f.canGroupSelection = selected[i]->GetGroup() != firstGroup;
    }
    return f;
}
