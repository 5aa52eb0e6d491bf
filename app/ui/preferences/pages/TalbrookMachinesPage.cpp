/*
 * Edits the list of connector machines on a private copy. _UpdateControls copies the chapter's
 * machines into rows, the fields show one row through an edit buffer, and _UpdateValues rebuilds
 * the chapter's list from the rows. Moving to another row or adding one first takes the fields
 * into the current row, and stays there when they do not pass the checks. One index serves both
 * the rows and the list box, so the two must keep the same order.
 */
#include "ui/preferences/pages/TalbrookMachinesPage.h"

#include <algorithm>
#include <string>

#include "platform/mfc/CWinApp.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/chapters/TalbrookChapter.h"

namespace {

// Large enough for any machine; a negative or absurd size is a typing slip.
constexpr double kLargestSize = 100000.0;

// Null while the preferences do not exist, so callers test the result before they use it.
CPreferencesRPTalbrook* Chapter()
{
    return CPreferencesRP::GetInstance() ? TalbrookChapter() : nullptr;
}

bool Blank(const CString& text)
{
    const std::wstring s = text.GetString();
    return s.find_first_not_of(L" \t") == std::wstring::npos;
}

} // namespace

BEGIN_MESSAGE_MAP(CPreferencesPageRPTalbrookMachines, CPreferencesPageRP)
ON_LBN_SELCHANGE(CPreferencesPageRPTalbrookMachines::kList, OnSelectionChanged)
ON_BN_CLICKED(CPreferencesPageRPTalbrookMachines::kAdd, OnAdd)
ON_BN_CLICKED(CPreferencesPageRPTalbrookMachines::kRemove, OnRemove)
ON_EN_CHANGE(CPreferencesPageRPTalbrookMachines::kName, OnNameChanged)
END_MESSAGE_MAP()

BOOL CPreferencesPageRPTalbrookMachines::OnInitDialog()
{
    const BOOL result = CPreferencesPageRP::OnInitDialog();
    FillList();
    ShowRow(m_current);
    return result;
}

void CPreferencesPageRPTalbrookMachines::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, kList, m_list);
    // With no machine selected the fields are empty and greyed: nothing to take from them.
    if (dx->m_bSaveAndValidate && m_current < 0)
        return;
    // Reads into m_edit, not into the row: when a check fails, the fields before it may already
    // have changed m_edit, but the row keeps its old values until StoreCurrent copies the buffer.
    DDX_Text(dx, kName, m_edit.name);
    if (dx->m_bSaveAndValidate && Blank(m_edit.name)) {
        // Exports pick a connector machine by its name: a nameless one could never be chosen.
        dx->PrepareEditCtrl(kName);
        AfxMessageBox(kNameMissing, MB_OK | MB_ICONWARNING);
        dx->Fail();
    }
    DDX_Text(dx, kSizeX, m_edit.sizeX);
    DDV_MinMaxDouble(dx, m_edit.sizeX, 0.0, kLargestSize);
    DDX_Text(dx, kSizeY, m_edit.sizeY);
    DDV_MinMaxDouble(dx, m_edit.sizeY, 0.0, kLargestSize);
    DDX_Text(dx, kSizeZ, m_edit.sizeZ);
    DDV_MinMaxDouble(dx, m_edit.sizeZ, 0.0, kLargestSize);
    DDX_Text(dx, kNetworkId, m_edit.networkId);
    DDX_Text(dx, kFolderJobs, m_edit.folderJobs);
    DDX_Text(dx, kFolderProfiles, m_edit.folderProfiles);
}

// Drops the private copy and whatever was typed but not stored, then reads the chapter again.
bool CPreferencesPageRPTalbrookMachines::_UpdateControls()
{
    m_rows.clear();
    if (CPreferencesRPTalbrook* chapter = Chapter())
        for (CPreferenceItem* item : chapter->machines->GetItems()) {
            const auto* m = static_cast<const CPreferencesRPTalbrook::Machine*>(item);
            Row row;
            row.name = m->name->GetValue().c_str();
            row.sizeX = m->sizeX->GetValue();
            row.sizeY = m->sizeY->GetValue();
            row.sizeZ = m->sizeZ->GetValue();
            row.networkId = m->networkId->GetValue().c_str();
            row.folderJobs = m->folderJobs->GetValue().c_str();
            row.folderProfiles = m->folderProfiles->GetValue().c_str();
            m_rows.push_back(row);
        }
    // Keeps the selection where it was when the row still exists. With three machines a former
    // index 4 becomes 2 and -1 becomes 0; without machines it is -1, and the fields are emptied.
    m_current = m_rows.empty() ? -1 : std::clamp(m_current, 0, static_cast<int>(m_rows.size()) - 1);
    m_edit = m_current < 0 ? Row() : m_rows[m_current];
    if (m_list.GetSafeHwnd()) {
        FillList();
        ShowRow(m_current);
    }
    return true;
}

bool CPreferencesPageRPTalbrookMachines::_UpdateValues()
{
    // Takes the buffer unchecked, so the fields must have passed an exchange before this runs.
    if (m_current >= 0)
        m_rows[m_current] = m_edit;
    CPreferencesRPTalbrook* chapter = Chapter();
    if (!chapter)
        return false;
    // The list is rebuilt as a whole, which saves tracking what was added, removed or renamed. The
    // chapter is tested before this point, so a missing one costs nothing.
    chapter->machines->Clear();
    for (const Row& row : m_rows) {
        CPreferencesRPTalbrook::Machine* m = chapter->AddMachine();
        m->name->SetValue(row.name.GetString());
        m->sizeX->SetValue(row.sizeX);
        m->sizeY->SetValue(row.sizeY);
        m->sizeZ->SetValue(row.sizeZ);
        m->networkId->SetValue(row.networkId.GetString());
        m->folderJobs->SetValue(row.folderJobs.GetString());
        m->folderProfiles->SetValue(row.folderProfiles.GetString());
    }
    return true;
}

void CPreferencesPageRPTalbrookMachines::ResetToDefaults()
{
    // The page is the connector's only place in the dialog, so its reset is the chapter's.
    if (CPreferencesRPTalbrook* chapter = Chapter())
        chapter->ResetToDefaults();
    // With no current row the clamp in _UpdateControls picks the first machine, if there is one.
    m_current = -1;
    _UpdateControls();
}

// Without a selected row there is nothing to store, and that counts as success, so the first
// machine can be added to an empty list.
bool CPreferencesPageRPTalbrookMachines::StoreCurrent()
{
    if (m_current < 0)
        return true;
    if (!UpdateData(TRUE))
        return false;
    m_rows[m_current] = m_edit;
    return true;
}

// Clears the selection along with the entries, so callers follow it with ShowRow. The list box
// must not sort: entry i has to be row i.
void CPreferencesPageRPTalbrookMachines::FillList()
{
    if (!m_list.GetSafeHwnd())
        return;
    m_list.ResetContent();
    for (const Row& row : m_rows)
        m_list.AddString(row.name);
}

// Overwrites m_edit without saving it, so callers store or discard the old row first. Index -1
// stands for no machine: empty fields, no selection in the list, and the fields and the remove
// button greyed.
void CPreferencesPageRPTalbrookMachines::ShowRow(int index)
{
    m_current = index;
    m_edit = index < 0 ? Row() : m_rows[index];
    UpdateData(FALSE);
    m_list.SetCurSel(index);
    for (UINT id : {kName, kSizeX, kSizeY, kSizeZ, kNetworkId, kFolderJobs, kFolderProfiles, kRemove})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(index >= 0);
}

void CPreferencesPageRPTalbrookMachines::OnSelectionChanged()
{
    const int selected = m_list.GetCurSel();
    if (selected == m_current || selected < 0)
        return;
    // The list box has already moved its selection when this runs, so a refusal has to put it
    // back. Setting it from code sends no new selection message.
    if (!StoreCurrent()) {
        m_list.SetCurSel(m_current);
        return;
    }
    ShowRow(selected);
}

void CPreferencesPageRPTalbrookMachines::OnAdd()
{
    if (!StoreCurrent())
        return;
    Row row;
    if (!row.name.LoadString(kNewMachineName))
        row.name = L"Machine";
    m_rows.push_back(row);
    m_list.AddString(row.name);
    ShowRow(static_cast<int>(m_rows.size()) - 1);
    if (CWnd* name = GetDlgItem(kName)) {
        name->SetFocus();
        name->SendMessage(EM_SETSEL, 0, -1);
    }
}

void CPreferencesPageRPTalbrookMachines::OnRemove()
{
    if (m_current < 0)
        return;
    // What the removed machine's fields hold does not matter any more: no check.
    m_rows.erase(m_rows.begin() + m_current);
    m_list.DeleteString(static_cast<UINT>(m_current));
    // The index stays, so the next machine moves into view; after the last one it steps back.
    // Removing index 2 of three leaves two rows and shows min(2, 1) = 1.
    ShowRow(m_rows.empty() ? -1 : std::min(m_current, static_cast<int>(m_rows.size()) - 1));
}

void CPreferencesPageRPTalbrookMachines::OnNameChanged()
{
    // The list follows the name as it is typed.
    if (m_current < 0 || m_current >= m_list.GetCount())
        return;
    CString name;
    GetDlgItemText(kName, name);
    // A list box cannot rename an entry, so it is replaced in place, and the selection lost with
    // it is set again. Only the list changes here: the row gets the name from StoreCurrent or
    // _UpdateValues.
    m_list.DeleteString(static_cast<UINT>(m_current));
    m_list.InsertString(m_current, name);
    m_list.SetCurSel(m_current);
}
