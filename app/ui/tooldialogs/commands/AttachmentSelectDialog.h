#pragma once
// Choosing the parts whose files go with an e-mail: one checked row per part offered, the
// option group and its check boxes, and the text asked for when the archive option is on.
#include <vector>

#include "guicontrols/lists/MCtrlReport.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

namespace CorvanCore {
class DataSet;
class Part;
} // namespace CorvanCore

class CDlgAtchSelect : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 827;
    static constexpr UINT kList = 1340, kFirstOption = 38056, kSecondOption = 38055, kArchive = 4834,
                          kTextOption = 4959, kThirdOption = 38057, kText = 4960, kCheckAll = 4831, kInvert = 4832,
                          kDropContainer = 5915, kCheckCaption = 34153, kNameCaption = 34154, kEntryCaption = 36125,
                          kNoText = 36126;

    struct Entry {
        bool checked = false;
        CorvanCore::Part* part = nullptr;
        // An owned part is deleted with the dialog.
        bool owned = false;
    };

    explicit CDlgAtchSelect(CWnd* parent = nullptr);
    ~CDlgAtchSelect() override;

    // One entry per part of the data set, checked when the part is selected.
    void FillFromDataSet(const CorvanCore::DataSet* set);
    void AddPart(CorvanCore::Part* part, bool owned = false);
    const std::vector<Entry>& GetEntries() const { return m_entries; }
    // The checked parts after OK, in entry order.
    const std::vector<CorvanCore::Part*>& GetChosenParts() const { return m_chosen; }
    void CheckAll();
    void InvertAll();
    void UpdateControls();

    int option = 0;
    int archive = 0, textOption = 0, thirdOption = 0;
    CString text;
    // What the text-entry prompt gave on OK.
    CString enteredText;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnOptionClicked();
    void OnCheckAll() { CheckAll(); }
    void OnInvert() { InvertAll(); }
    void OnItemChanged(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void FillRows();

    std::vector<Entry> m_entries;
    std::vector<CorvanCore::Part*> m_chosen;
    MCtrlReport m_list;
    bool m_filling = false;
};
