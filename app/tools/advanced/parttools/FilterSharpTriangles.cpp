/*
 * Takes a sharp-triangle filter from a registered command through a dialog to an undoable step on
 * the selected parts. RunFilterSharpTriangles gathers the selection, shows the dialog and copies
 * its values into the operation's parameters; the operation then hands each part's mesh to a
 * replaceable filter function, by default FilterMesh. Lengths are user units in the dialog but
 * whole internal units in the profile and the parameters, and ToInternal makes that conversion.
 * The dialog saves to the profile on OK, before the step starts, so the values stay stored even
 * when the step fails.
 */
#include "tools/advanced/parttools/FilterSharpTriangles.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "common/progress/MProgress.h"
#include "common/strings/LoadResourceText.h"
#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "document/commands/CommandStatus.h"
#include "dyndialog/progress/MProgressController.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "kernel/repair/sharp/MStlOperatorSmallTrianglesFilter.h"
#include "model/operations/commands/MarkingOperations.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartCollection.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/operations/undo/LogUtilities.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/core/OperationContract.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/PartUtilities.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/Format.h"
#include "tools/advanced/parttools/PartToolText.h"

using namespace CorvanCore;

namespace {

int32_t ToInternal(double userLength)
{
    const double v = std::round(userLength * StdBase::MInternalUnits::GetUserUnits());
    // Written as a negated comparison so that NaN gives 0 as well, like zero and negative lengths.
    if (!(v > 0))
        return 0;
    // Clamped before the cast, because converting a double beyond the int32_t range is undefined.
    // The dialog accepts lengths up to the largest double, so this case can be reached.
    return v >= double(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max() : int32_t(v);
}

using PartTools::SelectedParts;

} // namespace

// ---- the dialog ----

CDlgFilterSharpTriangles::CDlgFilterSharpTriangles(bool offerMethod, CWnd* parent)
    : CDialogCorvan(kTemplate, parent), DialogWithLog(this), m_offerMethod(offerMethod)
{
}

// A profile given through SetProfile wins over the current fix profile. The result can be null, so
// both callers test it.
MStlBaseOperatorFixerProfile* CDlgFilterSharpTriangles::Profile() const
{
    return m_profile ? m_profile : DocumentHooks::GetFixUtilities().GetCurrentFixProfile();
}

// Without a profile the member defaults stay in force. The method is checked afterwards in either
// case, because it becomes a radio button index.
void CDlgFilterSharpTriangles::LoadSettings()
{
    if (MStlBaseOperatorFixerProfile* profile = Profile()) {
        const FixProfileSharpTriangles& s = profile->sharpTriangles;
        angle = double(s.tolerances.angle);
        tolerance = double(s.tolerances.distance) / StdBase::MInternalUnits::GetUserUnits();
        method = s.mode;
    }
    if (method < 0 || method > 2)
        method = 0;
    // Without the choice every run repairs, whatever was stored.
    if (!m_offerMethod)
        method = 0;
}

// The inverse of LoadSettings. The tolerance is rounded to whole internal units and the angle
// narrowed to float, so a reloaded value can differ slightly from the typed one.
void CDlgFilterSharpTriangles::SaveSettings()
{
    if (MStlBaseOperatorFixerProfile* profile = Profile()) {
        FixProfileSharpTriangles& s = profile->sharpTriangles;
        s.tolerances.angle = float(angle);
        s.tolerances.distance = ToInternal(tolerance);
        s.mode = method;
    }
}

BOOL CDlgFilterSharpTriangles::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    SetDlgItemText(int(kUnit), MUserUnit::GetInstance().GetAbbreviation());
    // The settings must be loaded before UpdateData(FALSE) below, which copies the members into
    // the controls.
    LoadSettings();
    if (!m_offerMethod)
        for (UINT id : kMethodControls)
            if (CWnd* control = GetDlgItem(int(id)))
                control->ShowWindow(SW_HIDE);
    UpdateData(FALSE);
    return TRUE;
}

// Reading goes through DDX and range checks, while writing formats the numbers itself to fix the
// decimals: 0.02 shows as 0.0200 in inches and as 0.020 in other units.
void CDlgFilterSharpTriangles::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    const bool inch = MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH;
    if (dx->m_bSaveAndValidate) {
        DDX_Text(dx, int(kTolerance), tolerance);
        DDV_MinMaxDouble(dx, tolerance, 0.0, std::numeric_limits<double>::max());
        DDX_Text(dx, int(kAngle), angle);
        DDV_MinMaxDouble(dx, angle, 0.0, 180.0);
    } else {
        SetDlgItemText(int(kTolerance), hvn::win::FormatW(L"%.*f", inch ? 4 : 3, tolerance).c_str());
        SetDlgItemText(int(kAngle), hvn::win::FormatW(L"%.4f", angle).c_str());
    }
    // Runs in both directions. With no button of the group checked, reading yields -1, which OnOK
    // turns into 0.
    DDX_Radio(dx, int(kFirstMethod), method);
}

// A value that fails to parse or lies out of range keeps the dialog open, with nothing saved.
void CDlgFilterSharpTriangles::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (!m_offerMethod || method < 0 || method > 2)
        method = 0;
    SaveSettings();
    // Built before EndDialog, since WriteLog refers to the dialog's controls by their ids.
    logText = BuildLogText();
    EndDialog(IDOK);
}

void CDlgFilterSharpTriangles::WriteLog()
{
    LogWriter& log = GetLogWriter(-1);
    log.LogLabeledValue(1, int(kToleranceLabel), int(kTolerance));
    log.LogLabeledValue(2, int(kAngleLabel), int(kAngle));
    if (m_offerMethod)
        log.LogTextPair(int(kMethodLabel), int(kFirstMethod));
}

// ---- the step ----

void OperationFilterSharpTriangles::GetName(std::wstring& name)
{
    name = LoadResourceText(kName);
}

// A method other than 1 or 2 repairs, so an unexpected value neither deletes nor marks triangles.
bool OperationFilterSharpTriangles::FilterMesh(MStlBase& mesh, const OperationFilterSharpTrianglesParameters& p)
{
    MStlOperatorSmallTrianglesFilter filter;
    filter.SetOperand(MStlOperand(&mesh, MStlOperand::KIND_MESH));
    filter.distance = double(p.tolerance);
    filter.angle = p.angle;
    filter.maximumMove = 100000.0;
    filter.mode = p.method == 1   ? MStlOperatorSmallTrianglesFilter::MODE_DELETE
                  : p.method == 2 ? MStlOperatorSmallTrianglesFilter::MODE_MARK
                                  : MStlOperatorSmallTrianglesFilter::MODE_REPAIR;
    return filter.Run();
}

// The two requirements must be set on the contract before it is validated against the data items
// of the undo scope.
bool OperationFilterSharpTriangles::_PreOperation()
{
    SetContractRequiresStdMode(m_contract, true);
    SetContractRequiresNoSupport(m_contract, true);
    return ValidateOperationContract(m_contract, CollectDataItemsOfUndoScope(m_undoScope));
}

// Works on the parts of the undo scope, not on the current selection. A cancel returns false at
// once and passes over the document refresh at the end, whereas a failed filter still lets the
// remaining parts run.
bool OperationFilterSharpTriangles::_DoOperation()
{
    const OperationFilterSharpTrianglesParameters& p = m_parameters;
    std::wstring title;
    GetName(title);
    MProgressController progressWindow(title.c_str(), false, false, true, true, nullptr, false);
    std::vector<CorvanCore::Part*> selected, parts;
    CollectPartsOfUndoSet(selected, m_undoScope);
    LogUtilities::LogParameters(p.logText);
    // Copies sharing a mesh with parts outside the selection keep theirs.
    ResolveSharedMeshesSecondMode(parts, selected);
    MProgress progress(0, double(parts.size()));
    progress.SetText(L"");
    bool ok = true;
    for (CorvanCore::Part* part : parts) {
        MStlBase* mesh = part ? part->GetStl() : nullptr;
        if (!mesh)
            continue;
        if (MProgress::GetAbortFlag())
            return false;
        // Opened before the filter touches the mesh, and in scope until the end of this pass of
        // the loop, so it spans the whole change to this part.
        CorvanCore::HistoryUtilities::ScopedOperationEvent event(mesh, kHistoryEvent);
        event.SetDescription(p.logText);
        // The filter call stands first on purpose: with ok in front, the short circuit would skip
        // every part after the first failure.
        ok = m_filter(*mesh, p) && ok;
        // Marking changes the marks held in the mesh, so the part's own marking has to be brought
        // in line with it.
        if (p.method == 2)
            CorvanCore::Part::SyncMarkingFromMesh(part);
        mesh->Update(0x05);
        MarkMeshRevisionChanged(mesh);
        progress.Increment();
        if (MProgress::GetAbortFlag())
            return false;
    }
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent()) {
        document->SetModifiedAndRefresh();
        document->UpdateAllViews(nullptr, 0, nullptr);
    }
    RedrawAllViews();
    return ok;
}

namespace FilterSharpTool {

// Does nothing beyond a message when no part is selected, and nothing at all when the dialog is
// cancelled.
void RunFilterSharpTriangles(CWnd* parent)
{
    const std::vector<CorvanCore::Part*> parts = SelectedParts();
    if (parts.empty()) {
        AfxMessageBox(kNoSelection, MB_OK | MB_ICONERROR);
        return;
    }
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    // A document with quotation data gets the dialog without the choice of method, which fixes the
    // run to repair. Having no document counts as having no such data.
    CDlgFilterSharpTriangles dialog(!(document && document->HasQuotationData()), parent);
    if (dialog.DoModal() != IDOK)
        return;
    auto operation = std::make_unique<OperationFilterSharpTriangles>();
    OperationFilterSharpTrianglesParameters& p = operation->GetParameters();
    // The same conversion as in SaveSettings, so the step runs with exactly the tolerance that was
    // stored.
    p.tolerance = ToInternal(dialog.tolerance);
    p.angle = dialog.angle;
    p.method = dialog.method == 1 || dialog.method == 2 ? dialog.method : 0;
    p.logText = dialog.logText;
    for (CorvanCore::Part* part : parts)
        operation->AddToUndoScope(part);
    std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
    ExecuteOperation(owned);
}

void RegisterFilterSharpTrianglesCommand()
{
    DocumentHooks::ToolPageCommand& command = DocumentHooks::GetToolPageCommand(kCommand);
    command.run = [] { RunFilterSharpTriangles(AfxGetMainWnd()); };
    // Without a definite answer for the command it stays disabled.
    command.enabled = [] { return IsDocumentCommandEnabled(kCommand, GatherCommandFacts()).value_or(false); };
}

} // namespace FilterSharpTool
