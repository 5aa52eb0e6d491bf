/*
 * Replaces the mesh of one selected part with an envelope built around it on a grid of cells. The
 * command checks the selection, brings the mesh into memory, lets a modal dialog gather the
 * settings, then hands them to an undoable operation. Dialog and operation derive their wrap
 * request through the same conversion, so the memory estimate shown while editing and the one
 * checked before the run follow the same rules. Settings stay in the user's unit until that
 * conversion. The dialog recomputes its estimates on edits, and its thickness follows the least
 * thickness found there.
 */
#include "tools/advanced/parttools/ShrinkWrap.h"

#include <algorithm>
#include <cmath>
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
#include "kernel/mesh/storage/MStlOnDiskStore.h"
#include "kernel/modelling/wrap/MeshWrap.h"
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
#include "ui/preferences/elements/PreferenceLookup.h"

using namespace CorvanCore;

namespace {

// The largest length the edits accept, in millimetres whatever the user's unit is.
constexpr double kMostMm = 10000.0;

bool Inches()
{
    return MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH;
}

// Millimetres in one user unit.
double MmPerUserUnit()
{
    // Both figures count internal units, one per user unit and one per millimetre, so their
    // quotient is 1 when the user works in millimetres and 25.4 in inches. Multiply by it to go
    // from the user's unit to millimetres, divide to come back.
    return StdBase::MInternalUnits::GetUserUnits() / StdBase::MInternalUnits::Get();
}

using PartTools::SelectedParts;

// From the program's resource modules, as the dialog's own texts are.
std::wstring Text(uint32_t id)
{
    CString text;
    text.LoadString(id);
    return text.GetString();
}

// The request is returned even when `ok` comes back false, so callers must test `ok` before they
// use it.
MeshWrap::Request RequestOf(const ShrinkWrapToolParameters& p, bool& ok)
{
    MeshWrap::Request r;
    ok = ShrinkWrapTool::BuildRequest(p, r.cellSize, r.radius, r.thickness);
    r.organic = p.organicShape;
    return r;
}

} // namespace

namespace ShrinkWrapTool {

// Turns the dialog's lengths, in the user's unit, into the millimetre input shared by the figures
// shown and the request that is run. With an interval of 0.1 in inches, the sample interval
// becomes 2.54. Thickness counts as zero unless extra thickness is asked for, whatever value is
// passed along.
ShrinkWrapParameters EstimateInput(MStlBase* mesh, double sampleInterval, double gapFill, bool organic,
                                   bool addThickness, double thickness)
{
    const double mm = MmPerUserUnit();
    ShrinkWrapParameters p;
    p.m_mesh = mesh;
    // The dialog's interval is the cell itself, not a share of a cell budget.
    p.m_sizing_mode = 0;
    p.m_shape_kind = organic ? 2 : 1;
    p.m_gap_fill = gapFill * mm;
    p.m_sample_interval = sampleInterval * mm;
    p.m_thickness = addThickness ? thickness * mm : 0.0;
    // The least thickness is shown and asked about, never forced here.
    p.m_thickness_at_least_cell = false;
    return p;
}

// Derives the grid's cell, margin and extra thickness from the settings alone; no mesh is passed
// in. The outputs are written in every case, but they are fit for use only on true: cell and
// radius finite, the cell not below the least one, and the radius at least as large as the
// thickness.
bool BuildRequest(const ShrinkWrapToolParameters& p, double& cell, double& radius, double& thickness)
{
    const ShrinkWrapParameters input = EstimateInput(nullptr, p.sampleInterval, p.gapFill, p.organicShape,
                                                     p.addExtraThickness, p.thickness);
    ShrinkWrapWork work;
    DeriveShrinkWrapWork(input, work);
    cell = work.m_cell_size;
    radius = work.Margin(cell);
    thickness = std::max(0.0, work.ExtraThickness(cell));
    return std::isfinite(cell) && cell >= MeshWrap::kLeastCell && std::isfinite(radius) && radius >= thickness;
}

// Rounds the least thickness up to two decimals in the user's unit, so that the number offered
// does not fall short through rounding: 0.123 becomes 12.3, then 13, then 0.13. Going through text
// gives the same double that reading "0.13" gives, and two decimals survive the three or four that
// the thickness edit shows.
double MinimumThickness(const std::array<double, 4>& figures)
{
    const double user = figures[2] / MmPerUserUnit();
    const std::wstring text = hvn::win::FormatW(L"%.2f", std::ceil(user * 100.0) / 100.0);
    return std::wcstod(text.c_str(), nullptr);
}

// Swaps the precision inside a resource text, so "%.3f" with ".4g" becomes "%.4g". Only the first
// ".3f" is replaced, and a text without one comes back unchanged. The replacement must still be a
// floating-point conversion, as the callers pass a double for it.
std::wstring ReplaceFormat(std::wstring format, const wchar_t* with)
{
    const size_t at = format.find(L".3f");
    if (at != std::wstring::npos)
        format.replace(at, 3, with);
    return format;
}

void RunShrinkWrap(CWnd* parent)
{
    const std::vector<Part*> parts = SelectedParts();
    if (parts.size() != 1 || !parts.front()->GetStl())
        return;
    Part* part = parts.front();
    CleanupStaleStlOnDiskFiles(); // only the first call of a process does anything
    // The envelope is cut from the mesh as it lies in memory: one kept compact or on disk
    // is brought back first, or the user keeps it as it is and nothing runs.
    if (!DocumentHooks::GetPartMemoryStates().EnsurePartMemoryState(part, 0, true) || !part->GetStl())
        return;
    // The mesh is asked for again here because the step above may have brought it back from
    // another storage state; a pointer taken before that step should not be relied on.
    CDlgShrinkWrap dialog(part->GetStl(), parent);
    if (dialog.DoModal() != IDOK)
        return;
    auto operation = std::make_unique<OperationShrinkWrap>();
    ShrinkWrapToolParameters& p = operation->GetParameters();
    p = dialog.Parameters();
    p.flag = true;
    p.reserved = 0;
    // The part has to be in the undo scope before execution, since the operation finds its mesh
    // through that scope and not through the parameters.
    operation->AddToUndoScope(part);
    std::unique_ptr<IOperation> owned = std::move(operation);
    ExecuteOperation(owned);
}

void RegisterShrinkWrapCommand()
{
    DocumentHooks::ToolPageCommand& command = DocumentHooks::GetToolPageCommand(kCommand);
    command.run = [] { RunShrinkWrap(AfxGetMainWnd()); };
    // Evaluated afresh at each query, so the button follows the current selection and document;
    // when no verdict is given for the command it counts as disabled.
    command.enabled = [] { return IsDocumentCommandEnabled(kCommand, GatherCommandFacts()).value_or(false); };
}

} // namespace ShrinkWrapTool

// ---- the dialog ----

CDlgShrinkWrap::CDlgShrinkWrap(MStlBase* mesh, CWnd* parent)
    : CDialogCorvan(kTemplate, parent), DialogWithLog(this), m_mesh(mesh)
{
}

// A preference that is not found leaves the member at the value it already had. Lengths are stored
// as float and widened here, so 0.1 returns as about 0.1000000015, which the three or four
// decimals of the edits hide.
void CDlgShrinkWrap::LoadSettings()
{
    for (auto [tag, value] : {std::pair<const wchar_t*, double*>{L"sample_interval", &sampleInterval},
                              {L"gap_fill", &gapFill},
                              {L"thickness", &thickness}})
        if (auto* stored = ::PreferenceDual<float>(kChapter, tag))
            *value = double(stored->GetCurrent());
    organic = ::PreferenceValue<int32_t>(kChapter, L"organic_shape", organic) ? 1 : 0;
    addThickness = ::PreferenceValue<int32_t>(kChapter, L"add_extra_thickness", addThickness) ? 1 : 0;
}

void CDlgShrinkWrap::SaveSettings()
{
    for (auto [tag, value] : {std::pair<const wchar_t*, double>{L"sample_interval", sampleInterval},
                              {L"gap_fill", gapFill},
                              {L"thickness", thickness}})
        if (auto* stored = ::PreferenceDual<float>(kChapter, tag))
            stored->GetCurrent() = float(value);
    ::SetPreferenceValue<int32_t>(kChapter, L"organic_shape", organic ? 1 : 0);
    ::SetPreferenceValue<int32_t>(kChapter, L"add_extra_thickness", addThickness ? 1 : 0);
}

BOOL CDlgShrinkWrap::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    for (UINT section : {kSamplingSection, kThicknessSection})
        if (GetDlgItem(int(section)))
            AddDropContainer(nullptr, section, true, true, false);
    InitDropContainers();
    for (UINT id : {kSampleUnit, kGapUnit, kThicknessUnit})
        SetDlgItemText(int(id), MUserUnit::GetInstance().GetAbbreviation());
    // The order matters: the stored values are loaded before they are written to the controls, and
    // the estimates then work on them. That second step can raise a stored thickness to the
    // minimum or set it to zero, and enabling the controls depends on the loaded check box.
    LoadSettings();
    UpdateData(FALSE);
    UpdateTexts(false);
    EnableThickness();
    return TRUE;
}

void CDlgShrinkWrap::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    const double mm = MmPerUserUnit();
    // Both limits end up in the user's unit. The upper one starts in millimetres, so in inches it
    // is 10000 / 25.4, about 393.7; the lower one is divided by the internal units in one user
    // unit.
    const double most = kMostMm / mm, least = MeshWrap::kLeastCell / StdBase::MInternalUnits::GetUserUnits();
    const int decimals = Inches() ? 4 : 3;
    if (dx->m_bSaveAndValidate) {
        // Each range check directly follows the exchange of its own edit, because MFC puts the
        // focus back on the edit exchanged last when a check fails. A failure ends the exchange
        // and makes UpdateData return FALSE, which keeps OnOK from going on.
        DDX_Text(dx, int(kSampleInterval), sampleInterval);
        DDV_MinMaxDouble(dx, sampleInterval, least, most);
        DDX_Text(dx, int(kGapFill), gapFill);
        DDV_MinMaxDouble(dx, gapFill, 0.0, most);
        DDX_Text(dx, int(kThickness), thickness);
        DDV_MinMaxDouble(dx, thickness, 0.0, most);
    } else {
        // Setting an edit's text sends EN_CHANGE at once, within the call. The flag lets OnCommand
        // tell these writes from typing; without it each write would start another recomputation
        // and another write.
        m_writing = true;
        // Off while the user types in one of these two edits: rewriting would turn a half-typed
        // "0." into "0.000" under the caret.
        if (m_exchangeEdits) {
            SetDlgItemText(int(kSampleInterval), hvn::win::FormatW(L"%.*f", decimals, sampleInterval).c_str());
            SetDlgItemText(int(kGapFill), hvn::win::FormatW(L"%.*f", decimals, gapFill).c_str());
        }
        SetDlgItemText(int(kThickness), hvn::win::FormatW(L"%.*f", decimals, thickness).c_str());
        m_writing = false;
    }
    DDX_Check(dx, int(kOrganic), organic);
    DDX_Check(dx, int(kAddThickness), addThickness);
}

// The edits as they stand, each keeping its last number while it does not hold one.
void CDlgShrinkWrap::ReadEdits()
{
    for (auto [id, value] : {std::pair<UINT, double*>{kSampleInterval, &sampleInterval},
                             {kGapFill, &gapFill},
                             {kThickness, &thickness}}) {
        CString text;
        GetDlgItemText(int(id), text);
        bool ok = false;
        const double v = PartTools::ParseLength(text.GetString(), ok);
        if (ok)
            *value = v;
    }
    organic = IsDlgButtonChecked(int(kOrganic)) == BST_CHECKED ? 1 : 0;
    addThickness = IsDlgButtonChecked(int(kAddThickness)) == BST_CHECKED ? 1 : 0;
}

// Refreshes the figures, the minimum and the memory from the members, not from the controls, so
// ReadEdits or UpdateData(TRUE) must come first. Memory stays at 0 when the settings give no valid
// request.
void CDlgShrinkWrap::Recompute()
{
    const ShrinkWrapParameters input =
        ShrinkWrapTool::EstimateInput(m_mesh, sampleInterval, gapFill, organic != 0, addThickness != 0, thickness);
    figures = ComputeShrinkWrapFigures(input);
    minimumThickness = ShrinkWrapTool::MinimumThickness(figures);
    // The envelope's own grid only holds the cells near the part: its estimate, not a full box's.
    memoryMb = 0;
    bool ok = false;
    const MeshWrap::Request request = RequestOf(Parameters(), ok);
    if (ok && m_mesh)
        memoryMb = double(MeshWrap::EstimateMemory(*m_mesh, request)) / 1048576.0;
}

void CDlgShrinkWrap::UpdateTexts(bool force)
{
    Recompute();
    const double mm = MmPerUserUnit();
    const std::wstring unit = MUserUnit::GetInstance().GetAbbreviation();
    // The "g" form counts significant digits instead of decimals, so a small length keeps its
    // detail: 0.01234 shows as 0.0123, where ".3f" would give 0.012.
    const wchar_t* general = Inches() ? L".4g" : L".3g";
    SetDlgItemText(int(kFirstEstimate), hvn::win::FormatW(Text(ShrinkWrapTool::kMemoryText).c_str(), memoryMb).c_str());
    SetDlgItemText(int(kGapEstimate),
                   hvn::win::FormatW(ShrinkWrapTool::ReplaceFormat(Text(ShrinkWrapTool::kGapText), general).c_str(),
                                     figures[1] / mm, unit.c_str())
                       .c_str());
    SetDlgItemText(int(kMinimumText),
                   hvn::win::FormatW(ShrinkWrapTool::ReplaceFormat(Text(ShrinkWrapTool::kMinimumText), general).c_str(),
                                     minimumThickness, unit.c_str())
                       .c_str());
    // Without `force` the thickness is only ever raised to the minimum, so a larger value of the
    // user's stays. With it the thickness also drops to a smaller minimum. Unticking the box
    // discards the value: it becomes zero and is shown and saved as such.
    if (addThickness) {
        if (minimumThickness > thickness || force)
            thickness = minimumThickness;
    } else {
        thickness = 0;
    }
    UpdateData(FALSE);
}

void CDlgShrinkWrap::EnableThickness()
{
    for (UINT id : {kMinimumText, kThickness, kThicknessUnit})
        if (CWnd* control = GetDlgItem(int(id)))
            control->EnableWindow(addThickness ? TRUE : FALSE);
}

ShrinkWrapToolParameters CDlgShrinkWrap::Parameters() const
{
    ShrinkWrapToolParameters p;
    p.sampleInterval = sampleInterval;
    p.gapFill = gapFill;
    p.organicShape = organic != 0;
    p.addExtraThickness = addThickness != 0;
    // Forced to zero when the box is off, so the request does not depend on what the member still
    // holds.
    p.thickness = addThickness ? thickness : 0.0;
    p.logText = logText;
    return p;
}

BOOL CDlgShrinkWrap::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    // Rewriting an edit's text moves its caret, so the selection is read before the update and put
    // back afterwards.
    auto keepingCaret = [&](bool force) {
        DWORD start = 0, end = 0;
        CWnd* edit = GetDlgItem(int(id));
        if (edit)
            edit->SendMessage(EM_GETSEL, WPARAM(&start), LPARAM(&end));
        UpdateTexts(force);
        if (edit)
            edit->SendMessage(EM_SETSEL, start, end);
    };
    if (code == BN_CLICKED && id == kAddThickness) {
        ReadEdits();
        UpdateTexts(false);
        // The first call may change the thickness after its figures were computed; the second
        // computes them again with the thickness now in force.
        UpdateTexts(false);
        EnableThickness();
    } else if (code == BN_CLICKED && id == kOrganic) {
        ReadEdits();
        UpdateTexts(false);
    } else if (code == EN_CHANGE && !m_writing && (id == kSampleInterval || id == kGapFill)) {
        ReadEdits();
        m_exchangeEdits = false;
        // A new sample interval resets the thickness to the new minimum, even downwards; a new gap
        // fill can only raise it.
        keepingCaret(id == kSampleInterval);
        m_exchangeEdits = true;
    } else if (code == EN_CHANGE && !m_writing && id == kThickness && !addThickness) {
        ReadEdits();
        keepingCaret(false);
    } else if (code == EN_KILLFOCUS && (id == kSampleInterval || id == kGapFill || id == kThickness)) {
        // All three edits must hold a number before anything is rewritten. Otherwise the update
        // would replace the unfinished text in one of them with its last number.
        bool ok = true;
        for (UINT edit : {kSampleInterval, kGapFill, kThickness}) {
            CString text;
            GetDlgItemText(int(edit), text);
            bool one = false;
            PartTools::ParseLength(text.GetString(), one);
            ok = ok && one;
        }
        if (ok) {
            ReadEdits();
            UpdateTexts(false);
        }
    }
    return CDialogCorvan::OnCommand(wParam, lParam);
}

void CDlgShrinkWrap::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // Saved before the question below, so the values are kept even when the user answers No and
    // stays in the dialog.
    SaveSettings();
    // The exchange has just taken the edits' values into the members, so the minimum must be
    // computed again before the thickness is compared with it.
    Recompute();
    if (addThickness && std::fabs(thickness - minimumThickness) >= 1e-7 && thickness < minimumThickness &&
        figures[1] > 0.0001) {
        const std::wstring question = hvn::win::FormatW(
            ShrinkWrapTool::ReplaceFormat(Text(ShrinkWrapTool::kBelowMinimum), Inches() ? L".4f" : L".3f").c_str(),
            figures[1] / MmPerUserUnit(), MUserUnit::GetInstance().GetAbbreviation());
        if (AfxMessageBox(question.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    }
    // The log is built from the dialog's controls, so this has to happen while the window still
    // exists; the operation later receives the text with the parameters.
    logText = BuildLogText();
    EndDialog(IDOK);
}

void CDlgShrinkWrap::WriteLog()
{
    LogWriter& log = GetLogWriter(-1);
    log.LogLabeledValue(1, int(kSampleLabel), int(kSampleInterval));
    log.LogLabeledValue(1, int(kGapLabel), int(kGapFill));
    log.LogCheckBox(int(kOrganic));
    log.LogCheckBox(int(kAddThickness));
    log.LogLabeledValue(1, int(kAddThickness), int(kThickness));
}

// ---- the step ----

void OperationShrinkWrap::GetName(std::wstring& name)
{
    name = Text(ShrinkWrapTool::kCaption);
}

bool OperationShrinkWrap::_PreOperation()
{
    SetContractRequiresStdMode(m_contract, true);
    SetContractRequiresNoSupport(m_contract, true);
    return ValidateOperationContract(m_contract, CollectDataItemsOfUndoScope(m_undoScope));
}

bool OperationShrinkWrap::_DoOperation()
{
    const ShrinkWrapToolParameters& p = m_parameters;
    std::vector<Part*> selected, parts;
    CollectPartsOfUndoSet(selected, m_undoScope);
    ResolveSharedMeshesSecondMode(parts, selected);
    bool ok = false;
    const MeshWrap::Request request = RequestOf(p, ok);
    // Exactly one mesh must remain after shared meshes are resolved; with none or several the
    // operation fails without a message.
    if (!ok || parts.size() != 1 || !parts.front() || !parts.front()->GetStl())
        return false;
    MStlBase* mesh = parts.front()->GetStl();
    if (mesh->CountTriangles() == 0) {
        AfxMessageBox(ShrinkWrapTool::kEmptyPart, MB_OK | MB_ICONERROR);
        return false;
    }
    // The memory the grid takes is known before it is built: ask rather than run out.
    const double needed = double(MeshWrap::EstimateMemory(*mesh, request));
    const double available = PartTools::AvailableMemoryBytes();
    // An available figure of zero or less gives nothing to compare with, so the question is
    // skipped and the wrap is tried.
    if (available > 0 && needed > available) {
        const std::wstring text =
            hvn::win::FormatW(Text(ShrinkWrapTool::kTooLarge).c_str(), needed / 1048576.0);
        if (AfxMessageBox(text.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
    }
    std::wstring title;
    GetName(title);
    MProgressController progressWindow(title.c_str(), false, false, true, true, nullptr, false);
    LogUtilities::LogParameters(p.logText);
    // Opened before the wrap touches the mesh and alive until the function returns, so it spans
    // the whole change.
    HistoryUtilities::ScopedOperationEvent event(mesh, ShrinkWrapTool::kHistoryEvent);
    event.SetDescription(p.logText);
    MProgress progress(0, 1.0);
    progress.SetText(L"");
    double shown = 0;
    // The same mesh is source and target, so the envelope takes the place of the part's geometry.
    // The callback receives the total done so far while Increment wants a step: totals of 0.2 and
    // 0.5 add 0.2 and then 0.3. Returning false once the user cancels asks the wrap to stop.
    const MeshWrap::Result result = MeshWrap::Wrap(*mesh, request, *mesh, [&](double done) {
        progress.Increment(done - shown);
        shown = done;
        return !MProgress::GetAbortFlag();
    });
    // Too large a grid is reported here; any other unfinished result, such as a cancel, ends
    // without a message. Either way the updates and redraws below are skipped.
    if (result != MeshWrap::Result::Done) {
        if (result == MeshWrap::Result::TooLarge)
            AfxMessageBox(hvn::win::FormatW(Text(ShrinkWrapTool::kTooLarge).c_str(), needed / 1048576.0).c_str(),
                          MB_OK | MB_ICONERROR);
        return false;
    }
    mesh->Update(0x05);
    MarkMeshRevisionChanged(mesh);
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent()) {
        document->SetModifiedAndRefresh();
        document->UpdateAllViews(nullptr, 0, nullptr);
    }
    RedrawAllViews();
    return true;
}
