#pragma once
// Choosing parts of the main data set for the active platform: one row per part with a
// check box, checked when the part is selected; OK gives the checked parts in list order.
#include <vector>

#include "guicontrols/lists/MCtrlReport.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

namespace CorvanCore {
class DataSet;
class Part;
} // namespace CorvanCore

class CDlgAddPartToPlatform : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 1328, kList = 1342, kNameHeading = 34154;

    // The parts offered are those of the data set (the database's main one) when it opens.
    explicit CDlgAddPartToPlatform(const CorvanCore::DataSet* mainSet, CWnd* parent = nullptr);

    const std::vector<CorvanCore::Part*>& GetChosenParts() const { return m_chosen; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    const CorvanCore::DataSet* m_set;
    MCtrlReport m_list;
    std::vector<CorvanCore::Part*> m_offered;
    std::vector<CorvanCore::Part*> m_chosen;
};
