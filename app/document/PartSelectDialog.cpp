#include "document/dialogs/PartSelectDialog.h"

BEGIN_MESSAGE_MAP(CDlgPartSelect, CDialog)
ON_NOTIFY(LVN_ITEMCHANGED, CDlgPartSelect::IDC_PART_LIST, OnItemChanged)
END_MESSAGE_MAP()

CDlgPartSelect::CDlgPartSelect(bool autoConfirm, CWnd* parent) : CDialog(IDD, parent), m_autoConfirm(autoConfirm) {}

BOOL CDlgPartSelect::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_list.SubclassDlgItem(IDC_PART_LIST, this);
    m_list.INIT(nullptr);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    m_list.ADD_COLUMN(L"Part Name", 70, true, false, -1, -1, LVCFMT_LEFT)
        ->SET_TYPE(MCtrlReportColumn::CHECK);
    m_list.ADD_COLUMN(L"Supports", 70, true, false, -1, -1, LVCFMT_LEFT)
        ->SET_TYPE(MCtrlReportColumn::CHECK);

    m_scanned = !m_path.empty() && m_information.Scan(m_path);
    m_choices.Fill(m_information, m_scanned);
    FillList();

    if (m_width > 0 && m_height > 0)
        SetWindowPos(nullptr, 0, 0, m_width, m_height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_autoConfirm)
        PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return TRUE;
}

void CDlgPartSelect::FillList()
{
    m_filling = true;
    CheckDlgButton(IDC_LEGACY_SCENES, m_choices.legacyScenes ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_PLATFORMS, m_choices.platforms ? BST_CHECKED : BST_UNCHECKED);
    // An option the file does not offer stays out of reach.
    if (CWnd* box = GetDlgItem(IDC_LEGACY_SCENES))
        box->EnableWindow(m_choices.legacyScenes);
    if (CWnd* box = GetDlgItem(IDC_PLATFORMS))
        box->EnableWindow(m_choices.platforms);
    m_list.EnableWindow(m_scanned);
    const auto& entries = m_information.GetHandler().entries;
    for (const PartSelectChoices::Row& choice : m_choices.rows) {
        // The row's data is the entry's position in the scan.
        MCtrlReportRow* row = m_list.ADD_ROW(reinterpret_cast<void*>(static_cast<intptr_t>(choice.entry)), true);
        if (!row)
            break;
        row->ADD_CELL(entries[size_t(choice.entry)].label.c_str(), choice.part);
        MCtrlReportCell* supports = choice.hasSupports ? row->ADD_CELL(choice.supports) : row->ADD_CELL(L"", false);
        // A part without supports has no box to click.
        supports->EnableEdit(choice.hasSupports);
        supports->ShowFlagImage(choice.hasSupports);
    }
    CheckDlgButton(IDC_FIXTURES, m_choices.fixtures ? BST_CHECKED : BST_UNCHECKED);
    if (CWnd* box = GetDlgItem(IDC_FIXTURES))
        box->EnableWindow(m_scanned && m_choices.fixturesEnabled);
    m_filling = false;
}

void CDlgPartSelect::ShowChecks(size_t row)
{
    const PartSelectChoices::Row& choice = m_choices.rows[row];
    m_list.SetCell(int(row), COLUMN_PART, choice.part);
    if (choice.hasSupports)
        m_list.SetCell(int(row), COLUMN_SUPPORTS, choice.supports);
}

void CDlgPartSelect::OnItemChanged(NMHDR* header, LRESULT* result)
{
    *result = 0;
    auto* nm = reinterpret_cast<NMLISTVIEW*>(header);
    if (m_filling || !(nm->uChanged & LVIF_IMAGE) || nm->iItem < 0 || size_t(nm->iItem) >= m_choices.rows.size())
        return;
    const MCtrlReportCell* cell = m_list.GET_CELL(nm->iItem, nm->iSubItem);
    if (!cell)
        return;
    m_filling = true; // our own check changes are not answered again
    if (nm->iSubItem == COLUMN_PART)
        m_choices.SetPart(size_t(nm->iItem), cell->GetFlag());
    else if (nm->iSubItem == COLUMN_SUPPORTS)
        m_choices.SetSupports(size_t(nm->iItem), cell->GetFlag());
    ShowChecks(size_t(nm->iItem));
    m_filling = false;
}

void CDlgPartSelect::ReadChecks()
{
    for (size_t i = 0; i < m_choices.rows.size(); ++i) {
        PartSelectChoices::Row& choice = m_choices.rows[i];
        if (const MCtrlReportCell* part = m_list.GET_CELL(int(i), COLUMN_PART))
            choice.part = part->GetFlag();
        const MCtrlReportCell* supports = m_list.GET_CELL(int(i), COLUMN_SUPPORTS);
        choice.supports = choice.hasSupports && supports && supports->GetFlag();
    }
    m_choices.fixtures = IsDlgButtonChecked(IDC_FIXTURES) == BST_CHECKED;
    m_choices.legacyScenes = IsDlgButtonChecked(IDC_LEGACY_SCENES) == BST_CHECKED;
    m_choices.platforms = IsDlgButtonChecked(IDC_PLATFORMS) == BST_CHECKED;
}

void CDlgPartSelect::OnOK()
{
    ReadChecks();
    if (m_selection)
        m_choices.ApplyTo(*m_selection, m_information);
    CRect outer;
    GetWindowRect(&outer);
    m_width = outer.Width();
    m_height = outer.Height();
    CDialog::OnOK();
}
