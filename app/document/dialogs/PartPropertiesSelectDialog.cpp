/*
 * Builds a report list whose rows carry their Part pointer, by which the later handlers find the
 * part again. In selection mode a changed check cell sets the part's selection, and a selection
 * change reported by the model rewrites the check cells. That report depends on OnKickIdle sending
 * the summary of finished operations while the dialog is open. An edited value is spread over the
 * chosen rows and reaches the derived dialog through ApplyValueText, by index into ListedParts.
 * OnDestroy undoes the listener registration and the greyed frame input.
 */
#include "document/dialogs/PartPropertiesSelectDialog.h"

#include <algorithm>
#include <set>

#include "document/DocumentHooks.h"
#include "document/dialogs/SmallDialogs.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/Group.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/CommCtrl.h"

namespace {

// Null when there is no application object; callers test the result before use.
CorvanCore::Database* ActiveDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgPartPropertiesSelect, CDialogCorvan)
ON_WM_DESTROY()
ON_NOTIFY(LVN_ITEMCHANGED, CDlgPartPropertiesSelect::IDC_REPORT, OnItemChanged)
ON_NOTIFY(LVN_ENDLABELEDITW, CDlgPartPropertiesSelect::IDC_REPORT, OnEndLabelEdit)
ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
END_MESSAGE_MAP()

CDlgPartPropertiesSelect::CDlgPartPropertiesSelect(int mode, CWnd* parent)
    : CDialogCorvan(IDD, parent), m_mode(mode)
{
}

CDlgPartPropertiesSelect::~CDlgPartPropertiesSelect()
{
    // A window still open goes before its controls' objects do.
    if (m_hWnd)
        DestroyWindow();
}

// The base shows empty value cells and ignores chosen values; a derived dialog overrides both to
// give the column a meaning.
CString CDlgPartPropertiesSelect::GetValueText(int) { return CString(); }
void CDlgPartPropertiesSelect::ApplyValueText(int, const CString&) {}

// The index given to GetValueText and ApplyValueText is a place in this list, which is built anew
// at each call. With parts A, B and C of which B and C are selected, B has index 1 in selection
// mode and 0 otherwise.
std::vector<CorvanCore::Part*> CDlgPartPropertiesSelect::ListedParts() const
{
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::Database* database = ActiveDatabase();
    if (!database)
        return parts;
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(database->GetActiveDataSet()))
        if (m_mode == 0 || part->IsSelected())
            parts.push_back(part);
    return parts;
}

BOOL CDlgPartPropertiesSelect::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    AddPlainDropContainer(*this, IDC_CONTAINER);
    // The list must be attached to its control before any column or row is added.
    m_report.SubclassDlgItem(IDC_REPORT, this);
    m_combo.SubclassDlgItem(IDC_COMBO, this);
    if (IsSelectionMode()) {
        if (!m_images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 0))
            return FALSE;
        m_report.INIT(&m_images);
        // This column comes first and exists only in selection mode; it moves the name to column 1
        // and the value to column 2, as ValueColumn expects.
        m_report.ADD_COLUMN(L"", 25, true, 0, 1, LVCFMT_LEFT);
        DocumentHooks::GetCommandHost().EnableFrameInput(false);
        // Remembers that the frame was greyed, so that StopSelectionMode enables it only if this
        // dialog disabled it.
        m_frameInputGreyed = true;
        SetEnabled(true);
        if (CorvanCore::Database* database = ActiveDatabase())
            database->GetNotificationProxy()->AddListener(this);
        if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd)
            main->SendMessage(kViewSelectionMode, 0, 0);
    } else {
        m_report.INIT(nullptr);
    }
    m_report.EnableMultipleSelection(true);
    // Called before the titles, widths and choices are used below, so a derived dialog can still
    // set them here.
    PrepareColumns();
    m_report.ADD_COLUMN(m_firstText, m_firstWidth, false, LVCFMT_LEFT);
    if (MCtrlReportColumn* value = m_report.ADD_COLUMN(m_secondText, m_secondWidth, true, LVCFMT_LEFT)) {
        value->SET_TYPE(MCtrlReportColumn::DROPDOWN);
        value->SetStringList(&m_choices);
    }
    const std::vector<CorvanCore::Part*> parts = ListedParts();
    for (size_t i = 0; i < parts.size(); ++i) {
        CorvanCore::Part* part = parts[i];
        MCtrlReportRow* row = m_report.ADD_ROW(part, true);
        if (!row)
            continue;
        // Counts parts, not rows, so the index stays right even if a row could not be added.
        const int item = int(i);
        // Cells are added in column order, so the check cell has to precede the name and the
        // value.
        if (IsSelectionMode())
            row->ADD_CELL(part->IsSelected() ? L" " : L"", part->IsSelected());
        row->ADD_CELL(part->GetName().c_str(), false);
        row->ADD_CELL(GetValueText(item), false);
    }
    m_rowCount = int(parts.size());
    if (m_rowCount > 0)
        m_report.SelectSingleItem(0);
    BindToByID(IDC_REPORT, EGripType::eGripBottomRight, this, EGripType::eGripBottomRight, EBindType::eBindStretch);
    BindToByID(IDC_CONTAINER, EGripType::eGripTopRight, this, EGripType::eGripTopRight, EBindType::eBindMove);
    for (UINT id : {UINT(IDOK), UINT(IDCANCEL), UINT(IDC_SIZE_GRIP)})
        BindToByID(id, EGripType::eGripBottomRight, this, EGripType::eGripBottomRight, EBindType::eBindMove);
    Bind();
    // Fits each column to its content and title, replacing the widths given above; the last column
    // also fills the remaining width of the list.
    for (int column = 0; column < m_report.GetColumnCount(); ++column)
        m_report.SetColumnWidth(column, LVSCW_AUTOSIZE_USEHEADER);
    return TRUE;
}

// A checked cell shows one blank, an unchecked one nothing.
void CDlgPartPropertiesSelect::ShowCheck(int row, bool checked)
{
    m_report.SetCell(row, 0, checked);
    m_report.SetCell(row, 0, checked ? L" " : L"");
}

void CDlgPartPropertiesSelect::OnItemChanged(NMHDR* header, LRESULT* result)
{
    const NMLISTVIEW& change = *reinterpret_cast<const NMLISTVIEW*>(header);
    // The derived dialog hears of every change, in both modes, before the filter below.
    OnReportItemChanged(change);
    *result = 0;
    // A negative item stands for no single row, and columns other than the first hold no check.
    if (!IsSelectionMode() || change.iSubItem != 0 || change.iItem < 0)
        return;
    MCtrlReportRow* row = m_report.GET_ROW(change.iItem);
    const MCtrlReportCell* cell = m_report.GET_CELL(change.iItem, 0);
    auto* part = row ? static_cast<CorvanCore::Part*>(row->GET_DATA()) : nullptr;
    // Mere highlighting of a row also arrives here; it leaves flag and selection equal and ends at
    // this test.
    if (!part || !cell || cell->GetFlag() == part->IsSelected())
        return;
    // The part is set before the cell is rewritten: should ShowCheck cause another notification,
    // the test above finds both equal and the handling does not repeat.
    part->SetSelected(cell->GetFlag());
    ShowCheck(change.iItem, cell->GetFlag());
    DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
    m_report.RedrawItems(change.iItem, change.iItem);
}

void CDlgPartPropertiesSelect::OnEndLabelEdit(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const auto& info = *reinterpret_cast<const NMLVDISPINFOW*>(header);
    const int edited = info.item.iItem;
    // The text pointer is null when the user cancelled the edit.
    if (!info.item.pszText || !m_report.GET_CELL(edited, info.item.iSubItem))
        return;
    const CString text = info.item.pszText;

    // The selection when the edited row is part of it, else that row alone; then every row
    // whose part shares a group with one of them, each once and in list order.
    std::vector<int> targets;
    // With rows 1 and 3 selected, an edit in row 3 goes to both, while an edit in row 5 goes to
    // row 5 alone.
    if (m_report.GetItemState(edited, LVIS_SELECTED) & LVIS_SELECTED)
        m_report.GetSelectedIndices(targets);
    else
        targets.push_back(edited);
    // Groups are compared by address; a part without a group brings in no further rows.
    std::set<const CorvanCore::Group*> groups;
    for (int item : targets)
        if (const MCtrlReportRow* row = m_report.GET_ROW(item))
            if (auto* part = static_cast<CorvanCore::Part*>(row->GET_DATA()); part && part->GetGroup())
                groups.insert(part->GetGroup().get());
    std::set<int> rows(targets.begin(), targets.end());
    // If row 0 is the only target and shares a group with row 4, the set grows from {0} to {0, 4}.
    if (!groups.empty())
        for (int item = 0; item < m_report.GetItemCount(); ++item)
            if (const MCtrlReportRow* row = m_report.GET_ROW(item))
                if (auto* part = static_cast<CorvanCore::Part*>(row->GET_DATA());
                    part && part->GetGroup() && groups.count(part->GetGroup().get()))
                    rows.insert(item);

    // Taken once before the loop, so that applying a value to one part cannot shift the indexes
    // used for the next.
    const std::vector<CorvanCore::Part*> listed = ListedParts();
    for (int item : rows) {
        MCtrlReportRow* row = m_report.GET_ROW(item);
        if (!row)
            continue;
        m_report.SetCell(item, ValueColumn(), text);
        // Looked up by pointer, because a row number need not equal the part's index. A part no
        // longer listed gets the new text in its cell, but no value is applied.
        const auto found = std::find(listed.begin(), listed.end(), static_cast<CorvanCore::Part*>(row->GET_DATA()));
        if (found != listed.end())
            ApplyValueText(int(found - listed.begin()), text);
        m_report.RedrawItems(item, item);
    }
}

void CDlgPartPropertiesSelect::OnNotify(INotification* notification)
{
    // Other kinds of notification give null here and are ignored. The window test keeps the
    // refresh away from a list that has no control.
    const auto* completed = dynamic_cast<CorvanCore::Notifications::OperationCompleted*>(notification);
    if (completed && (completed->GetChanges() & kSelectionChanged) && m_report.m_hWnd)
        RefreshChecks();
}

// Writes to column 0, which is the check column only in selection mode; the dialog registers as a
// listener only in that mode.
void CDlgPartPropertiesSelect::RefreshChecks()
{
    for (int item = 0; item < m_report.GetItemCount(); ++item)
        if (const MCtrlReportRow* row = m_report.GET_ROW(item))
            if (auto* part = static_cast<CorvanCore::Part*>(row->GET_DATA())) {
                ShowCheck(item, part->IsSelected());
                m_report.RedrawItems(item, item);
            }
}

// The application's idle step does not run while the dialog's loop does: the summary of
// the operations done meanwhile goes out here.
LRESULT CDlgPartPropertiesSelect::OnKickIdle(WPARAM, LPARAM)
{
    // Sending the summary is what brings selections made in the view to OnNotify while the dialog
    // is open.
    if (CorvanCore::Database* database = ActiveDatabase())
        CorvanCore::SendOperationCompleted(*database->GetNotificationProxy());
    return 0;
}

void CDlgPartPropertiesSelect::StopSelectionMode()
{
    if (CorvanCore::Database* database = ActiveDatabase())
        database->GetNotificationProxy()->RemoveListener(this);
    if (m_frameInputGreyed) {
        m_frameInputGreyed = false;
        DocumentHooks::GetCommandHost().EnableFrameInput(true);
    }
}

void CDlgPartPropertiesSelect::OnDestroy()
{
    // Done on window destruction, so closing by any button, or by the destructor, gives the frame
    // its input back.
    if (IsSelectionMode())
        StopSelectionMode();
    CDialogCorvan::OnDestroy();
}
