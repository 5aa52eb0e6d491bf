/*
 * Asks how many parts to lay out on a grid and hands the answer to an OperationDuplicate.
 * RunDuplicateDialog measures the selected parts, puts the extents into the dialog and runs it
 * modally; the registered commands lead there. While a count is typed, OnCommand passes the change
 * to OnCountChanged, which reads the controls, lets NoteEdit and CompleteGrid work out the
 * remaining counts and writes the result back. OnOK turns the gaps into pitches and executes the
 * operation. The m_writing flag keeps the dialog's own writes from being taken for typing.
 */
#include "tools/creation/DuplicateDialog.h"

#include <cmath>
#include <cwchar>
#include <string>
#include <vector>

#include "common/MUserUnit.h"
#include "document/DocumentHooks.h"
#include "document/commands/CommandStatus.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartCollection.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "tools/creation/CreatePartShapes.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace {

// Indexed by axis like gaps, so the order has to stay X, Y, Z.
const wchar_t* const kGapKeys[3] = {L"spacing_value_x", L"spacing_value_y", L"spacing_value_z"};

CorvanCore::Database* TheDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

} // namespace

CDlgDuplicate::CDlgDuplicate(CWnd* parent) : CDialogCorvan(kTemplate, parent)
{
    for (double& gap : gaps)
        gap = 10000.0 / double(MUnit::GetIE());
}

void CDlgDuplicate::LoadSettings()
{
    grid.total = PreferenceValue<int32_t>(kChapter, L"number_of_copy", 2);
    grid.x = PreferenceValue<int32_t>(kChapter, L"number_of_copy_x", 2);
    grid.y = PreferenceValue<int32_t>(kChapter, L"number_of_copy_y", 1);
    grid.z = PreferenceValue<int32_t>(kChapter, L"number_of_copy_z", 1);
    keepGaps = PreferenceValue<bool>(kChapter, L"is_spacing_fixed", true) ? 1 : 0;
    // Without the tick the stored gaps are not read and the constructor's default stands.
    if (keepGaps)
        for (int axis = 0; axis < 3; ++axis)
            gaps[axis] = PreferenceValue<float>(kChapter, kGapKeys[axis], 1.0f);
    // A stored Z count other than 1 counts as chosen by the user, so a first edit of X or Y does
    // not set it back to 1.
    grid.zInUse = grid.z != 1;
    grid.history = 0;
}

void CDlgDuplicate::SaveSettings()
{
    SetPreferenceValue<int32_t>(kChapter, L"number_of_copy", grid.total);
    SetPreferenceValue<int32_t>(kChapter, L"number_of_copy_x", grid.x);
    SetPreferenceValue<int32_t>(kChapter, L"number_of_copy_y", grid.y);
    SetPreferenceValue<int32_t>(kChapter, L"number_of_copy_z", grid.z);
    SetPreferenceValue<bool>(kChapter, L"is_spacing_fixed", keepGaps != 0);
    if (keepGaps)
        for (int axis = 0; axis < 3; ++axis)
            SetPreferenceValue<float>(kChapter, kGapKeys[axis], float(gaps[axis]));
}

void CDlgDuplicate::DoDataExchange(CDataExchange* dx)
{
    const bool writing = !dx->m_bSaveAndValidate;
    // Filling an edit control can raise EN_CHANGE, which would lead back into OnCountChanged; with
    // the flag set that call returns at once.
    m_writing = m_writing || writing;
    int* counts[4] = {&grid.total, &grid.x, &grid.y, &grid.z};
    const UINT ids[4] = {kTotal, kCountX, kCountY, kCountZ};
    for (int k = 0; k < 4; ++k) {
        DDX_Text(dx, int(ids[k]), *counts[k]);
        DDV_MinMaxInt(dx, *counts[k], 1, DuplicateTool::kMaxCount);
    }
    DDX_Check(dx, int(kKeepGaps), keepGaps);
    for (int axis = 0; axis < 3; ++axis)
        DDX_Text(dx, int(kGaps[axis]), gaps[axis]);
    if (writing) {
        const CString unit = MUserUnit::GetInstance().GetName();
        for (UINT id : kGapUnits)
            SetDlgItemText(int(id), unit);
        m_writing = false;
    }
}

BOOL CDlgDuplicate::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    LoadSettings();
    CorvanCore::Database* db = TheDatabase();
    if (db && db->GetActiveDataSet() != db->GetMainDataSet()) {
        CString title;
        GetWindowText(title);
        const std::wstring platform = CreatePart::Text(kPlatformTitle);
        SetWindowText((std::wstring(static_cast<LPCWSTR>(title)) + L" (" + platform + L")").c_str());
    }
    // Shows what LoadSettings put into the members, after the base class has set the dialog up.
    UpdateData(FALSE);
    if (CWnd* total = GetDlgItem(int(kTotal))) {
        total->SetFocus();
        ::SendMessageW(total->m_hWnd, EM_SETSEL, 0, -1);
    }
    return FALSE; // the focus is set
}

void CDlgDuplicate::OnCountChanged(UINT id)
{
    if (m_writing)
        return;
    if (id == kCountZ)
        grid.zInUse = true;
    CString text;
    GetDlgItemText(int(id), text);
    int value = 0;
    wchar_t rest = 0;
    // The %lc catches a leftover character: "12" gives 1 and goes on, "12a" gives 2 and an empty
    // box gives EOF. Both of the latter stop here, before UpdateData could put up a message about
    // half-typed text.
    if (std::swscanf(static_cast<LPCWSTR>(text), L"%d%lc", &value, &rest) != 1)
        return;
    // A count outside 1 to kMaxCount, or a gap that does not parse, ends here with nothing derived
    // from it.
    if (!UpdateData(TRUE))
        return;
    DuplicateTool::NoteEdit(grid, id == kTotal   ? DuplicateTool::kTotal
                                  : id == kCountX ? DuplicateTool::kX
                                  : id == kCountY ? DuplicateTool::kY
                                                  : DuplicateTool::kZ);
    DuplicateTool::CompleteGrid(grid);
    UpdateData(FALSE);
}

BOOL CDlgDuplicate::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (HIWORD(wParam) == EN_CHANGE && (id == kTotal || id == kCountX || id == kCountY || id == kCountZ)) {
        OnCountChanged(id);
        return TRUE;
    }
    return CDialogCorvan::OnCommand(wParam, lParam);
}

void CDlgDuplicate::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    SaveSettings();
    // Internal units in one user unit. If that were 10000, a gap of 1.5 and an extent of 200000
    // would give a pitch of 15000 + 200000 = 215000.
    const double unitsPerUserUnit = double(MUnit::GetIE()) * MUserUnit::GetInstance().ConvertFromUIToMm(1.0);
    int32_t pitch[3] = {0, 0, 0};
    for (int axis = 0; axis < 3; ++axis) {
        // A gap and extent beyond the coordinates' range would wrap round: refused.
        const double value = std::round(gaps[axis] * unitsPerUserUnit) + double(extent[axis]);
        if (!std::isfinite(value) || std::fabs(value) > double(INT32_MAX)) {
            AfxMessageBox(DuplicateTool::kOutOfRange, MB_OK | MB_ICONWARNING);
            return;
        }
        pitch[axis] = int32_t(value);
    }
    // Filled by position: the total, the three counts, then the three pitches, in the order
    // OperationDuplicateParameters declares them.
    m_parameters = {grid.total, grid.x, grid.y, grid.z, pitch[0], pitch[1], pitch[2]};
    auto operation = std::make_unique<OperationDuplicate>();
    operation->GetParameters() = m_parameters;
    std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
    ExecuteOperation(owned);
    EndDialog(IDOK);
}

namespace DuplicateTool {

bool RunDuplicateDialog(CWnd* parent)
{
    CorvanCore::Database* db = TheDatabase();
    if (!db)
        return false;
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectSelectedPartsOfDataSet(parts, db->GetActiveDataSet());
    if (parts.empty())
        return false;
    const CorvanCore::IntegerBox box = CorvanCore::GetBoundingBoxOfParts(parts);
    CDlgDuplicate dialog(parent);
    for (int axis = 0; axis < 3; ++axis)
        dialog.extent[axis] =
            box.IsNonEmpty() ? int32_t(std::llabs(int64_t(box.v[2 * axis + 1]) - box.v[2 * axis])) : 0;
    // True tells that OK ended the dialog; the outcome of the step itself is not passed on.
    return dialog.DoModal() == IDOK;
}

void RegisterDuplicateCommands()
{
    for (UINT id : {32891u, 38571u}) {
        DocumentHooks::ToolPageCommand& command = DocumentHooks::GetToolPageCommand(id);
        command.run = [] { RunDuplicateDialog(AfxGetMainWnd()); };
        // The id is captured by value because the loop variable is gone by the time the function
        // is called. No answer counts as disabled.
        command.enabled = [id] { return IsDocumentCommandEnabled(id, GatherCommandFacts()).value_or(false); };
    }
}

} // namespace DuplicateTool
