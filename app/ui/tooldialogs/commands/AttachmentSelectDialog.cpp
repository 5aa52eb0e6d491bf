/*
 * Lets the user tick the parts to attach and set the options that go with them. The entry vector
 * is the master copy: the list is rebuilt from it, and ticks made in the list are written back by
 * row index, so rows and entries must stay in the same order. The caller adds parts before opening
 * the dialog and reads the chosen ones after OK.
 */
#include "ui/tooldialogs/commands/AttachmentSelectDialog.h"

#include "document/dialogs/SmallDialogs.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/parts/Part.h"
#include "ui/tooldialogs/DialogHelpers.h"

BEGIN_MESSAGE_MAP(CDlgAtchSelect, CDialogCorvan)
ON_BN_CLICKED(CDlgAtchSelect::kFirstOption, OnOptionClicked)
ON_BN_CLICKED(CDlgAtchSelect::kSecondOption, OnOptionClicked)
ON_BN_CLICKED(CDlgAtchSelect::kThirdOption, OnOptionClicked)
ON_BN_CLICKED(CDlgAtchSelect::kTextOption, OnOptionClicked)
ON_BN_CLICKED(CDlgAtchSelect::kCheckAll, OnCheckAll)
ON_BN_CLICKED(CDlgAtchSelect::kInvert, OnInvert)
ON_NOTIFY(LVN_ITEMCHANGED, CDlgAtchSelect::kList, OnItemChanged)
END_MESSAGE_MAP()

CDlgAtchSelect::CDlgAtchSelect(CWnd* parent) : CDialogCorvan(kTemplate, parent) {}

// Deletes per entry, so a part may be handed over as owned only once. The chosen list holds plain
// pointers, and owned parts in it are gone after this.
CDlgAtchSelect::~CDlgAtchSelect()
{
    for (Entry& entry : m_entries)
        if (entry.owned)
            delete entry.part;
}

void CDlgAtchSelect::AddPart(CorvanCore::Part* part, bool owned)
{
    if (part)
        m_entries.push_back({part->IsSelected(), part, owned});
}

// Appends to the entries already there and skips data items that are not parts.
void CDlgAtchSelect::FillFromDataSet(const CorvanCore::DataSet* set)
{
    if (!set)
        return;
    for (CorvanCore::IDataItem* item : set->GetItems())
        if (auto* part = dynamic_cast<CorvanCore::Part*>(item))
            AddPart(part);
}

BOOL CDlgAtchSelect::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    if (GetDlgItem(int(kDropContainer))) {
        AddDropContainer(nullptr, kDropContainer, true, true, false);
        InitDropContainers();
    }
    m_list.SubclassDlgItem(kList, this);
    m_list.INIT(nullptr);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    CString check, name;
    check.LoadString(kCheckCaption);
    name.LoadString(kNameCaption);
    m_list.ADD_COLUMN(check.GetString(), 50, true, false, -1, -1, LVCFMT_LEFT)->SET_TYPE(MCtrlReportColumn::CHECK);
    m_list.ADD_COLUMN(name.GetString(), 300, false, LVCFMT_LEFT);
    FillRows();
    EnableDialogControl(*this, kThirdOption, true);
    UpdateData(FALSE);
    UpdateControls();
    return TRUE;
}

void CDlgAtchSelect::FillRows()
{
    // Before the dialog has a window, only the entries change; OnInitDialog fills the list from
    // them later.
    if (!m_list.m_hWnd)
        return;
    // Adding rows raises item-changed notifications. Without this flag OnItemChanged would write
    // the state of half-built rows back into the entries.
    m_filling = true;
    m_list.DeleteAllItems();
    for (const Entry& entry : m_entries) {
        MCtrlReportRow* row = m_list.ADD_ROW(entry.part, true);
        if (!row)
            break;
        row->ADD_CELL(L"", entry.checked);
        row->ADD_CELL(entry.part->GetName().c_str(), false)->ShowFlagImage(false);
    }
    m_filling = false;
}

void CDlgAtchSelect::CheckAll()
{
    for (Entry& entry : m_entries)
        entry.checked = true;
    FillRows();
}

void CDlgAtchSelect::InvertAll()
{
    for (Entry& entry : m_entries)
        entry.checked = !entry.checked;
    FillRows();
}

void CDlgAtchSelect::UpdateControls()
{
    const bool second = option == 1;
    // Disabled boxes keep their ticks, so switching to another option and back restores the
    // earlier choice.
    for (UINT id : {kThirdOption, kArchive, kTextOption})
        EnableDialogControl(*this, id, second);
    EnableDialogControl(*this, kText, second && textOption != 0);
}

void CDlgAtchSelect::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    DDX_Radio(dx, int(kFirstOption), option);
    DDX_Check(dx, int(kArchive), archive);
    DDX_Check(dx, int(kTextOption), textOption);
    DDX_Check(dx, int(kThirdOption), thirdOption);
    DDX_Text(dx, int(kText), text);
}

void CDlgAtchSelect::OnOptionClicked()
{
    // The fields must take the new button states first, because UpdateControls reads the fields
    // and not the controls.
    UpdateData(TRUE);
    UpdateControls();
}

void CDlgAtchSelect::OnItemChanged(NMHDR* header, LRESULT* result)
{
    *result = 0;
    auto* nm = reinterpret_cast<NMLISTVIEW*>(header);
    if (m_filling || nm->iItem < 0 || size_t(nm->iItem) >= m_entries.size())
        return;
    if (const MCtrlReportCell* cell = m_list.GET_CELL(nm->iItem, 0))
        m_entries[size_t(nm->iItem)].checked = cell->GetFlag();
}

void CDlgAtchSelect::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // The archive box may still be ticked while another option has disabled it, so the option is
    // tested too.
    if (option == 1 && archive != 0) {
        CString caption;
        caption.LoadString(kEntryCaption);
        CString entered = enteredText;
        // A cancelled prompt and an empty text are treated alike: a message appears, the dialog
        // stays open and the former text is kept.
        if (!ShowTextEntryDialog(caption, entered) || entered.IsEmpty()) {
            AfxMessageBox(kNoText, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        enteredText = entered;
    }
    // Cleared and rebuilt in entry order from the ticks that OnItemChanged and the two buttons
    // have recorded.
    m_chosen.clear();
    for (const Entry& entry : m_entries)
        if (entry.checked)
            m_chosen.push_back(entry.part);
    EndDialog(IDOK);
}
