/*
 * Shows the parts of a data set as a check list and gives back the ticked ones. OnInitDialog adds
 * rows and m_offered entries in step, so row i stands for m_offered[i], and OnOK depends on that
 * match to turn check marks into parts.
 */
#include "ui/machines/platforms/AddPartsDialog.h"

#include "model/scene/database/DataSet.h"
#include "model/scene/parts/Part.h"

CDlgAddPartToPlatform::CDlgAddPartToPlatform(const CorvanCore::DataSet* mainSet, CWnd* parent)
    : CDialogCorvan(kTemplate, parent), m_set(mainSet)
{
    m_chosen.reserve(5);
}

BOOL CDlgAddPartToPlatform::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    m_list.SubclassDlgItem(kList, this);
    m_list.INIT(nullptr);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    CString name;
    name.LoadString(kNameHeading);
    m_list.ADD_COLUMN(L"", 30, true, false, -1, -1, LVCFMT_LEFT)->SET_TYPE(MCtrlReportColumn::CHECK);
    m_list.ADD_COLUMN(name.GetString(), 200, false, LVCFMT_LEFT);
    m_offered.clear();
    if (m_set)
        for (CorvanCore::IDataItem* item : m_set->GetItems())
            if (auto* part = dynamic_cast<CorvanCore::Part*>(item)) {
                MCtrlReportRow* row = m_list.ADD_ROW(part, true);
                // Stopping before push_back keeps the rows and m_offered the same length.
                if (!row)
                    break;
                row->ADD_CELL(L"", part->IsSelected());
                row->ADD_CELL(part->GetName().c_str(), false)->ShowFlagImage(false);
                m_offered.push_back(part);
            }
    return TRUE;
}

void CDlgAddPartToPlatform::OnOK()
{
    // Filled on OK alone, so after Cancel a fresh dialog has chosen nothing.
    m_chosen.clear();
    for (size_t i = 0; i < m_offered.size(); ++i)
        if (const MCtrlReportCell* cell = m_list.GET_CELL(int(i), 0); cell && cell->GetFlag())
            m_chosen.push_back(m_offered[i]);
    EndDialog(IDOK);
}
