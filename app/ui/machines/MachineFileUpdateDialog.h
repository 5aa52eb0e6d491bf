#pragma once
// The machine file update dialog: two folders, the class kept or chosen, applied by Apply
// or OK.
#include "ui/machines/MachineFileUpdate.h"
#include "ui/controlkit/dialogs/CDialogXPStyle.h"

namespace machines_ui {

class CDlgUpdateMMCF : public CDialogXPStyle {
public:
    enum {
        IDD = 1366,
        IDC_KEEP_CLASS = 5855,
        IDC_CLASS_GENERAL = 5875,
        IDC_CLASS_CONCEPT = 5876,
        IDC_CLASS_KYVERN = 5877,
        IDC_SOURCE = 5835,
        IDC_DESTINATION = 5836,
        IDC_BROWSE_SOURCE = 6028,
        IDC_BROWSE_DESTINATION = 3427,
        IDC_APPLY = 1026,
    };
    explicit CDlgUpdateMMCF(CWnd* parent = nullptr);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnApply();
    void OnKeepClass();
    void OnBrowseSource();
    void OnBrowseDestination();
    DECLARE_MESSAGE_MAP()

private:
    MachineFileUpdate Read() const;
    void Browse(int editId);
};

} // namespace machines_ui
