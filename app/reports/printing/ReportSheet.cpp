/*
 * Runs a tabbed dialog that edits the print labels and the values that go with them. Label edits
 * collect in the label page's model, read when the sheet is constructed, and reach the shared
 * label collection only when the pages are applied. The information page keeps typed values in its
 * list control and rebuilds its rows from that collection. Applying must therefore write the
 * labels before the information page pairs its rows with them. In both pages a row's index is the
 * index of its label, so neither list may be sorted.
 */
#include "reports/printing/ReportSheet.h"

#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "document/parts/PartColumns.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Window.h"
#include "ui/tooldialogs/DialogHelpers.h"

namespace {

std::wstring LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text.GetString();
}

CorvanCore::DataSet* ActiveDataSet()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    return database ? database->GetActiveDataSet() : nullptr;
}

} // namespace

// ---------------------------------------------------------------- label page

BEGIN_MESSAGE_MAP(CLabelPage, CDialog)
ON_BN_CLICKED(CLabelPage::kNewLabel, OnNewLabel)
ON_BN_CLICKED(CLabelPage::kDelete, OnDelete)
ON_BN_CLICKED(CLabelPage::kRename, OnRename)
ON_BN_CLICKED(CLabelPage::kUp, OnMoveUp)
ON_BN_CLICKED(CLabelPage::kDown, OnMoveDown)
ON_CBN_SELCHANGE(CLabelPage::kType, OnTypeChosen)
ON_NOTIFY(LVN_ITEMCHANGED, CLabelPage::kList, OnListChanged)
END_MESSAGE_MAP()

CLabelPage::CLabelPage() : CDialog(kTemplate, nullptr), m_model(PrintLabels::Read()) {}

CLabelPage::~CLabelPage() = default;

// Fill comes last because it ends in UpdateStates, which sets the combo only if it is attached by
// then. The combo entries are added in type order, since OnTypeChosen takes the chosen index as
// the type number.
BOOL CLabelPage::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_list.SubclassDlgItem(kList, this);
    m_list.INIT(nullptr);
    m_list.MakeSortable(false);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_list.ADD_COLUMN(LoadText(kNameHeading).c_str(), 100, true, LVCFMT_LEFT);
    m_list.ADD_COLUMN(LoadText(kTypeHeading).c_str(), 100, false, LVCFMT_LEFT);
    if (GetDlgItem(int(kType))) {
        m_type.SubclassDlgItem(kType, this);
        for (int type = 0; type < PrintLabels::kOfferedTypes; ++type)
            m_type.AddString(PrintLabels::TypeText(type).c_str());
    }
    Fill();
    return TRUE;
}

// Rebuilds the list from the model, selection included. m_filling stops OnListChanged from reading
// the half-built list back: with row 3 selected in the model, a notice arriving after row 3 is
// added but before its state is set would deselect it there.
void CLabelPage::Fill()
{
    m_filling = true;
    m_list.DeleteAllItems();
    const std::vector<PrintLabelList::Row>& rows = m_model.Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        MCtrlReportRow* row = m_list.ADD_ROW(nullptr, true);
        if (!row)
            break;
        row->ADD_CELL(rows[i].name.c_str(), false)->ShowFlagImage(false);
        row->ADD_CELL(rows[i].typeText.c_str(), false)->EnableEdit(false);
        m_list.SetItemState(int(i), rows[i].selected ? LVIS_SELECTED : 0, LVIS_SELECTED);
    }
    m_filling = false;
    UpdateStates();
}

void CLabelPage::UpdateStates()
{
    EnableDialogControl(*this, kDelete, m_model.CanDelete());
    EnableDialogControl(*this, kRename, m_model.CanRename());
    EnableDialogControl(*this, kUp, m_model.CanMoveUp());
    EnableDialogControl(*this, kDown, m_model.CanMoveDown());
    EnableDialogControl(*this, kType, m_model.CanChooseType());
    EnableDialogControl(*this, kTypeCaption, m_model.CanChooseType());
    // A common type of -1, as for rows of types 1 and 7 selected together, clears the combo.
    // Setting it from code sends no CBN_SELCHANGE, so OnTypeChosen is not called.
    if (m_type.m_hWnd)
        m_type.SetCurSel(m_model.CommonType());
}

void CLabelPage::OnListChanged(NMHDR* header, LRESULT* result)
{
    *result = 0;
    if (m_filling)
        return;
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
    if ((change->uChanged & LVIF_TEXT) && change->iItem >= 0 && change->iSubItem == 0) {
        const size_t row = size_t(change->iItem);
        const MCtrlReportCell* cell = m_list.GET_CELL(change->iItem, 0);
        const std::wstring typed = cell ? std::wstring(cell->GetText().C_STR()) : std::wstring();
        if (m_model.RenameRow(row, typed) == PrintLabelList::Rename::Duplicate) {
            // The old name goes back into the cell before the message appears. Should that raise
            // another text notice, the row is renamed to the name it already has, which counts as
            // unchanged and ends there.
            m_list.SetCell(change->iItem, 0, m_model.Rows()[row].name.c_str());
            CString format, text;
            format.LoadString(kDuplicateName);
            text.Format(format.GetString(), typed.c_str());
            AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        }
    }
    // One click can change several rows, and a notice may carry row -1 for all of them, so the
    // whole selection is copied rather than the one row named in the notice.
    for (int i = 0; i < m_list.GetItemCount(); ++i)
        m_model.Select(size_t(i), (m_list.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED) != 0);
    UpdateStates();
}

void CLabelPage::OnNewLabel()
{
    const size_t row = m_model.NewLabel();
    Fill();
    m_list.SetFocus();
    m_list.EditLabel(int(row), 0, true);
}

void CLabelPage::OnDelete()
{
    m_model.DeleteSelected();
    Fill();
}

// Only opens the editor, on the first selected row; the new name arrives later as a text notice in
// OnListChanged, where duplicates are refused.
void CLabelPage::OnRename()
{
    for (size_t i = 0; i < m_model.Rows().size(); ++i)
        if (m_model.Rows()[i].selected) {
            m_list.SetFocus();
            m_list.EditLabel(int(i), 0, true);
            return;
        }
}

void CLabelPage::Move(int step)
{
    if (m_model.MoveSelected(step))
        Fill();
}

void CLabelPage::OnTypeChosen()
{
    const int type = m_type.m_hWnd ? m_type.GetCurSel() : -1;
    if (type < 0)
        return;
    m_model.SetTypeOfSelected(type);
    Fill();
}

void CLabelPage::Apply()
{
    PrintLabels::Write(m_model.ToLabels());
}

// ---------------------------------------------------------------- information page

BEGIN_MESSAGE_MAP(CInfoPage, CDialog)
ON_NOTIFY(LVN_ITEMCHANGED, CInfoPage::kList, OnListChanged)
END_MESSAGE_MAP()

CInfoPage::CInfoPage() : CDialog(kTemplate, nullptr) {}

CInfoPage::~CInfoPage() = default;

CorvanCore::Part* CInfoPage::ShownPart()
{
    CorvanCore::DataSet* set = ActiveDataSet();
    if (!set)
        return nullptr;
    std::vector<CorvanCore::Part*> selected;
    CorvanCore::CollectSelectedPartsOfDataSet(selected, set);
    for (CorvanCore::Part* part : selected)
        if (part->IsVisible())
            return part;
    // A selection with no visible part gives null instead of falling through to unselected parts,
    // so the computed values are then asked for without a part.
    if (!selected.empty())
        return nullptr;
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(set))
        if (part->IsVisible())
            return part;
    return nullptr;
}

BOOL CInfoPage::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_list.SubclassDlgItem(kList, this);
    m_list.INIT(nullptr);
    m_list.MakeSortable(false);
    m_list.ADD_COLUMN(L"Label", 80, false, LVCFMT_LEFT);
    m_list.ADD_COLUMN(L"Value", 250, true, LVCFMT_LEFT);
    Fill();
    return TRUE;
}

void CInfoPage::Fill()
{
    if (!m_list.m_hWnd)
        return;
    m_filling = true;
    // Typed values are saved under the row text before the rows go, so they follow a label that
    // moves to another row. A label renamed since then finds no typed text under its new name and
    // takes the document's value, if there is one.
    std::map<std::wstring, std::wstring> typed;
    for (int i = 0; i < m_list.GetItemCount(); ++i) {
        const MCtrlReportCell* label = m_list.GET_CELL(i, 0);
        const MCtrlReportCell* value = m_list.GET_CELL(i, 1);
        if (label && value && size_t(i) < m_rowTypes.size() && m_rowTypes[size_t(i)] == 0)
            typed[label->GetText().C_STR()] = value->GetText().C_STR();
    }
    m_list.DeleteAllItems();
    m_rowTypes.clear();
    CorvanCore::Part* part = ShownPart();
    const CCorvanDoc* document = CCorvanDoc::GetCurrent();
    const std::vector<PrintLabels::Label> labels = PrintLabels::Read();
    // The values come from the label columns, which follow the collection.
    PrintLabels::Publish();
    for (size_t i = 0; i < labels.size(); ++i) {
        const std::wstring rowText = labels[i].name + L":";
        std::wstring value;
        const bool user = labels[i].type == 0;
        if (user) {
            CString stored;
            // A typed entry wins even when it is empty, so a value the user cleared does not come
            // back from the document.
            if (auto found = typed.find(rowText); found != typed.end())
                value = found->second;
            else if (document && document->GetUserInformation().Lookup(CString(labels[i].name.c_str()), stored))
                value = stored.GetString();
        } else {
            value = GetPartColumnText(part, int(i), document).GetString();
        }
        MCtrlReportRow* row = m_list.ADD_ROW(nullptr, user);
        if (!row)
            break;
        row->ADD_CELL(rowText.c_str(), false)->EnableEdit(false);
        MCtrlReportCell* cell = row->ADD_CELL(value.c_str(), false);
        cell->EnableEdit(user);
        if (!user)
            cell->SetForegroundColor(kComputedColour);
        // Added only once the row exists, so entry i of m_rowTypes describes list row i even if
        // adding rows stops early.
        m_rowTypes.push_back(labels[i].type);
    }
    m_filling = false;
}

void CInfoPage::OnListChanged(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
    if (!m_filling && (change->uChanged & LVIF_TEXT))
        m_modified = true;
}

void CInfoPage::Apply(CCorvanDoc* document)
{
    Fill();
    if (!document)
        return;
    const std::vector<PrintLabels::Label> labels = PrintLabels::Read();
    std::vector<std::wstring> userNames;
    for (const PrintLabels::Label& label : labels)
        if (label.type == 0)
            userNames.push_back(label.name);
    // n counts user-defined rows only. With row types 1, 0, 5, 0 the values of rows 1 and 3 go to
    // userNames[0] and userNames[1]. The names come from the labels because the row text has a
    // colon added.
    size_t n = 0;
    for (int i = 0; i < m_list.GetItemCount() && size_t(i) < m_rowTypes.size(); ++i) {
        if (m_rowTypes[size_t(i)] != 0)
            continue;
        if (n >= userNames.size())
            break;
        const MCtrlReportCell* value = m_list.GET_CELL(i, 1);
        document->SetUserInformation(CString(userNames[n++].c_str()),
                                     value ? CString(value->GetText().C_STR()) : CString());
    }
    m_modified = false;
}

// ---------------------------------------------------------------- sheet

BEGIN_MESSAGE_MAP(CReportSheet, CDialog)
ON_BN_CLICKED(CReportSheet::kApply, OnApplyNow)
ON_NOTIFY(TCN_SELCHANGE, CReportSheet::kTabs, OnTabChanged)
END_MESSAGE_MAP()

CReportSheet::CReportSheet(CWnd* parent) : CDialog(kTemplate, parent) {}

CReportSheet::~CReportSheet() = default;

// Maps a tab index to its page: tab 0 is the information page if there is one, otherwise the label
// page. An index outside the tabs gives null, which ShowPage relies on for its starting value of
// -1.
CDialog* CReportSheet::Page(int index)
{
    if (m_hasInfo)
        return index == 0 ? static_cast<CDialog*>(&m_info) : index == 1 ? &m_labels : nullptr;
    return index == 0 ? &m_labels : nullptr;
}

BOOL CReportSheet::OnInitDialog()
{
    CDialog::OnInitDialog();
    const std::wstring caption = LoadText(kCaption);
    if (!caption.empty())
        SetWindowText(caption.c_str());
    CorvanCore::DataSet* set = ActiveDataSet();
    // Decided once, before any tab is made, because Page and GetPageCount number the tabs by it;
    // parts added later do not bring the page in.
    m_hasInfo = set && CorvanCore::DataSet::CountParts(set, false) > 0;
    if (!GetDlgItem(int(kTabs)))
        return TRUE;
    m_tabs.SubclassDlgItem(kTabs, this);
    int tab = 0;
    if (m_hasInfo)
        EmbedTabPage(*this, m_tabs, m_info, CInfoPage::kTemplate, tab++);
    EmbedTabPage(*this, m_tabs, m_labels, CLabelPage::kTemplate, tab);
    // The pages take the clicks over the tab control's page area.
    ::SetWindowPos(m_tabs.m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    for (int i = 0; i < GetPageCount(); ++i)
        Page(i)->ShowWindow(SW_HIDE);
    ShowPage(0);
    return TRUE;
}

void CReportSheet::ShowPage(int index)
{
    CDialog* next = Page(index);
    if (!next || index == m_active)
        return;
    if (CDialog* current = Page(m_active))
        current->ShowWindow(SW_HIDE);
    // Set before the tab control is touched: a selection notice for this index would then find it
    // already active and return.
    m_active = index;
    // The information page shows the labels as the label page has them now.
    if (next == &m_info)
        m_info.Fill();
    next->ShowWindow(SW_SHOW);
    if (m_tabs.m_hWnd && m_tabs.GetCurSel() != index)
        m_tabs.SetCurSel(index);
}

void CReportSheet::OnTabChanged(NMHDR*, LRESULT* result)
{
    *result = 0;
    if (m_tabs.m_hWnd)
        ShowPage(m_tabs.GetCurSel());
}

void CReportSheet::ApplyPages()
{
    m_labels.Apply();
    if (m_hasInfo)
        m_info.Apply(CCorvanDoc::GetCurrent());
}

void CReportSheet::OnApplyNow()
{
    ApplyPages();
}

void CReportSheet::OnOK()
{
    // Applied while the pages still have their windows, since the information page reads its
    // values out of the list control. Cancel has no such step.
    ApplyPages();
    CDialog::OnOK();
}

INT_PTR RunPrintLabelSheet(CWnd* parent)
{
    CReportSheet sheet(parent);
    return sheet.DoModal();
}

void InstallPrintLabels()
{
    PrintLabels::MakeDefaults();
    // The main window is looked up when the command runs, not here at start-up.
    DocumentHooks::GetToolPageCommand(32800) = {[] { RunPrintLabelSheet(AfxGetMainWnd()); }, [] { return true; }, {}};
}
