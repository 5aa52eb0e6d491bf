// The document's own commands that act on the parts of the active data set directly or
// open one of the frame's tool windows, undo and redo per application mode, and the one
// UI-status handler that answers every command with a rule (CommandStatus.h).
#include <memory>
#include <string>
#include <vector>

#include "common/MUserUnit.h"
#include "common/strings/LoadResourceText.h"
#include "document/ClipboardManager.h"
#include "document/commands/CommandReasons.h"
#include "document/commands/CommandStatus.h"
#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "document/parts/PartHelpers.h"
#include "model/operations/commands/DocumentOperations.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/OperationUnitConversion.h"
#include "model/operations/commands/OperationVudezorIris.h"
#include "model/operations/parts/OperationUnloadPart.h"
#include "model/operations/parts/PartCollection.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CMenu.h"
#include "platform/win/Format.h"
#include "platform/win/window/Window.h"

namespace {

constexpr int32_t kAlignmentMode = 3;
constexpr int32_t kSelectAllKind = 34;

DocumentHooks::ICommandHost& Host()
{
    return DocumentHooks::GetCommandHost();
}

void ShowTool(DocumentHooks::ToolWindow window, const DocumentHooks::ToolWindowSettings& settings = {})
{
    Host().ShowToolWindow(window, settings);
}

// The tool-sheet manager's commands, sent synchronously.
void SendToToolSheet(UINT command)
{
    if (HWND window = Host().GetToolSheetWindow())
        SendMessageW(window, WM_COMMAND, WPARAM(command), 0);
}

bool IsInches()
{
    return MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH;
}

// The rule is asked before its reason is read: as arguments of one call the two would be
// evaluated in whichever order the compiler picks, and the reason read before it was set.
void UpdateDocumentCommandByRule(unsigned id, CCmdUI& ui)
{
    const wchar_t* reason = nullptr;
    if (const std::optional<bool> enabled = IsDocumentCommandEnabled(id, GatherCommandFacts(), &reason))
        EnableCommand(ui, *enabled, reason);
}

} // namespace

void CCorvanDoc::OnUpdateByRule(CCmdUI* ui) { UpdateDocumentCommandByRule(ui->m_nID, *ui); }

void CCorvanDoc::RunToolPageCommand(unsigned id)
{
    const DocumentHooks::ToolPageCommand& command = DocumentHooks::GetToolPageCommand(id);
    if (command.enabled && command.enabled() && command.run)
        command.run();
}

void CCorvanDoc::UpdateToolPageCommand(unsigned id, CCmdUI* ui)
{
    const DocumentHooks::ToolPageCommand& command = DocumentHooks::GetToolPageCommand(id);
    // A rule without its handler would offer a command that does nothing.
    if (!command.run || !command.enabled) {
        GreyCommand(*ui, CommandReason::Pending(L"the tool page of command " + std::to_wstring(id)));
        return;
    }
    if (command.enabled()) {
        ui->Enable(TRUE);
        return;
    }
    // A page that follows the document's rule greys for that rule's reason; the others do not
    // say why, so the person is told what such a command needs.
    const wchar_t* reason = nullptr;
    const std::optional<bool> ruled = IsDocumentCommandEnabled(id, GatherCommandFacts(), &reason);
    GreyCommand(*ui, ruled && !*ruled && reason && *reason ? reason : CommandReason::kNotForSelection);
}

namespace {

constexpr UINT kUndoNamedText = 47290, kRedoNamedText = 47291, kUndoText = 47292, kRedoText = 47293;

// A menu entry says which step it takes back or brings again ("Undo Fill holes"), its key
// kept after the tab; a button keeps its picture and takes the name as its tip elsewhere.
void NameUndoEntry(CCmdUI& ui, bool undo)
{
    if (!ui.m_pMenu)
        return;
    const CorvanCore::OperationManagerBase* manager = GetGlobalOperationManager();
    const std::wstring step = manager ? (undo ? manager->GetUndoStepName() : manager->GetRedoStepName()) : L"";
    std::wstring text = step.empty() ? LoadResourceText(undo ? kUndoText : kRedoText)
                                     : hvn::win::FormatW(LoadResourceText(undo ? kUndoNamedText : kRedoNamedText).c_str(),
                                                         step.c_str());
    CString current;
    ui.m_pMenu->GetMenuString(ui.m_nIndex, current, MF_BYPOSITION);
    const std::wstring shown = current.GetString();
    const std::size_t tab = shown.find(L'\t');
    if (tab != std::wstring::npos)
        text += shown.substr(tab);
    if (text != shown)
        ui.SetText(text.c_str());
}

} // namespace

void CCorvanDoc::OnUpdateUndo(CCmdUI* ui)
{
    UpdateDocumentCommandByRule(57643, *ui);
    NameUndoEntry(*ui, true);
}

void CCorvanDoc::OnUpdateRedo(CCmdUI* ui)
{
    UpdateDocumentCommandByRule(57644, *ui);
    NameUndoEntry(*ui, false);
}

void CCorvanDoc::OnToolsMirror()
{
    if (GetSelectedPartsOfActiveDataSet().empty())
        return;
    DocumentHooks::ToolWindowSettings settings;
    settings.mirrorOptionLocked = IsQuotationMode();
    ShowTool(DocumentHooks::ToolWindow::Mirror, settings);
}

void CCorvanDoc::OnEditSelectAll()
{
    CorvanCore::DataSet* set = GetActiveDataSet();
    auto selectAll = [set] {
        for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(set))
            part->SetSelected(true);
    };
    if (Host().GetApplicationMode() == kAlignmentMode) {
        selectAll();
    } else {
        // One undo step even when everything was selected already.
        CorvanCore::UndoableActionScope scope(kSelectAllKind);
        CorvanCore::OperationFake::LogExtendedInfo(L"Select All Parts via Menu");
        selectAll();
    }
    UpdateAllViews(nullptr, 0, nullptr);
}

void CCorvanDoc::OnEditShowAll()
{
    SendToToolSheet(38318);
}
void CCorvanDoc::OnEditSelectedInvert()
{
    SendToToolSheet(38315);
}
void CCorvanDoc::OnEditSelectedHide()
{
    SendToToolSheet(38316);
}

void CCorvanDoc::OnAdvancedTranslate()
{
    if (HasSelectedPartsForAdvancedTranslate())
        Host().RunAdvancedTranslate();
}

void CCorvanDoc::OnRestoreOriginalPosition()
{
    ShowTool(DocumentHooks::ToolWindow::OriginalPosition);
}

void CCorvanDoc::OnUnloadPart()
{
    std::unique_ptr<CorvanCore::IOperation> operation = std::make_unique<OperationUnloadPart>();
    ExecuteOperation(operation);
}

void CCorvanDoc::OnUnitsInchToMm()
{
    CorvanCore::ConvertSelectedPartsUnits(0);
}
void CCorvanDoc::OnUnitsMmToInch()
{
    CorvanCore::ConvertSelectedPartsUnits(1);
}

void CCorvanDoc::OnTriangleReduction()
{
    std::vector<CorvanCore::Part*> parts;
    if (!GetSelectedPartsOrShowError(parts))
        return;
    // Set at every call, over what the user entered last time.
    DocumentHooks::ToolWindowSettings settings;
    settings.reductionTolerance = IsInches() ? 0.004 : 0.1;
    settings.reductionAngle = 10.0;
    ShowTool(DocumentHooks::ToolWindow::TriangleReduction, settings);
}

void CCorvanDoc::OnOffset()
{
    std::vector<CorvanCore::Part*> parts;
    if (!GetSelectedPartsOrShowError(parts))
        return;
    DocumentHooks::ToolWindowSettings settings;
    for (CorvanCore::Part* part : parts)
        if (part->GetMarking() && part->GetMarking()->CountMarkedTriangles() > 0)
            settings.offsetMarkedTriangles = true;
    ShowTool(DocumentHooks::ToolWindow::Offset, settings);
}

bool CCorvanDoc::OnVudezorIrisEnter()
{
    std::unique_ptr<CorvanCore::IOperation> operation = std::make_unique<OperationVudezorIris>();
    return ExecuteOperation(operation);
}

void CCorvanDoc::OnSmoothing()
{
    std::vector<CorvanCore::Part*> parts;
    if (GetSelectedPartsOrShowError(parts))
        ShowTool(DocumentHooks::ToolWindow::Smoothing);
}

void CCorvanDoc::OnClipboardCut()
{
    ClipboardManager::Instance().Copy(true);
}
void CCorvanDoc::OnClipboardCopy()
{
    ClipboardManager::Instance().Copy(false);
}
void CCorvanDoc::OnClipboardPaste()
{
    ClipboardManager::Instance().Paste();
}

void CCorvanDoc::OnGroupParts()
{
    RunGroupingOperation(std::make_unique<Operations::OperationGroup>(), GetSelectedPartsOfActiveDataSet());
    UpdateAllViews(nullptr, 0, nullptr);
}

void CCorvanDoc::OnUngroupParts()
{
    RunGroupingOperation(std::make_unique<Operations::OperationUnGroup>(), GetSelectedPartsOfActiveDataSet());
    UpdateAllViews(nullptr, 0, nullptr);
}

// The parts leaving are the part list's selected rows; the undo step covers the parts
// selected in the view.
void CCorvanDoc::OnRemoveFromGroup()
{
    const DocumentHooks::PartListRowsQuery& rows = DocumentHooks::GetPartListSelectedRows();
    std::vector<CorvanCore::Part*> leaving;
    if (!rows || !rows(leaving))
        return;
    RemovePartsFromGroup(GetSelectedPartsOfActiveDataSet(), leaving);
    UpdateAllViews(nullptr, 0, nullptr);
}

void CCorvanDoc::OnEditUndo()
{
    OperationManager* manager = GetGlobalOperationManager();
    // The shortcut reaches here without the update handler's say: a held drag refuses here too.
    if (!manager || manager->GetUndoList().empty() || !manager->CanStepBack() || DocumentHooks::IsDragInProgress())
        return;
    const int32_t mode = Host().GetApplicationMode();
    if (mode == kAlignmentMode && Host().UndoAlignmentStep())
        return;
    if (const DocumentHooks::UndoStepGuard& guard = DocumentHooks::GetUndoStepGuard();
        (mode == 1 || mode == 2) && guard && !guard(false))
        return;
    manager->Undo();
    UpdateAllViews(nullptr, 0, nullptr);
    if (mode == 1 || mode == 2)
        Host().AfterUndoRedo(false, mode);
}

void CCorvanDoc::OnEditRedo()
{
    OperationManager* manager = GetGlobalOperationManager();
    const int32_t mode = Host().GetApplicationMode();
    if (!manager || manager->GetRedoList().empty() || !manager->CanStepForward() || mode == kAlignmentMode ||
        DocumentHooks::IsDragInProgress())
        return;
    if (const DocumentHooks::UndoStepGuard& guard = DocumentHooks::GetUndoStepGuard();
        (mode == 1 || mode == 2) && guard && !guard(true))
        return;
    manager->Redo();
    UpdateAllViews(nullptr, 0, nullptr);
    if (mode == 1 || mode == 2)
        Host().AfterUndoRedo(true, mode);
}

void CCorvanDoc::MarkPartsByAngle(CorvanCore::Part* part, double upAngle, double downAngle)
{
    std::vector<CorvanCore::Part*> parts;
    if (part) {
        for (CorvanCore::Part* other : CorvanCore::DataSetQuery<CorvanCore::Part>(GetActiveDataSet()))
            other->SetVisible(other == part);
        parts.push_back(part);
    } else {
        CorvanCore::CollectPartsOfDataSet(parts, GetActiveDataSet());
    }
    for (CorvanCore::Part* p : parts) {
        MarkTrianglesByAngle(p, upAngle, downAngle);
        PostDocumentNotification(20, this, p);
    }
    UpdateAllViews(nullptr, 0, nullptr);
}

void CCorvanDoc::ShowAllAndClearSelectedMarking()
{
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(GetActiveDataSet())) {
        part->SetVisible(true);
        if (part->IsSelected() && part->GetMarking()) {
            part->GetMarking()->UnmarkAll();
            PostDocumentNotification(20, this, part);
        }
    }
    UpdateAllViews(nullptr, 0, nullptr);
}
