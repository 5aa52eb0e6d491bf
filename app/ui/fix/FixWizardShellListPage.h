#pragma once
// What the Noise-shells and Shells pages share: the shell list in the page's group with its
// select-all, invert and selected-only controls under it, a first row led by the page's
// marking button and further rows of two buttons, and the commands on the list's selection.
// Each page gives its own control ids.
#include <cstddef>
#include <memory>

#include "ui/fix/FixWizardRepairPage.h"
#include "ui/fix/ShellListControl.h"

class CDlgFixWizardShellListPage : public CDlgFixWizardRepairPage {
public:
    using CDlgFixWizardRepairPage::CDlgFixWizardRepairPage;

    void OnUnitChanged() override { m_shellList.RefreshShells(); }
    void Activate() override { UpdateData(FALSE); }
    void Deactivate() override { UpdateData(TRUE); }
    virtual void RefreshShellList();
    Corvan::Fix::ShellListControl& ShellList() { return m_shellList; }

protected:
    struct ShellControlIds {
        UINT group, selectAll, invert, onlySelected;
    };
    // The first button leads the first row; the others follow two to a row.
    bool CreateShellControls(const ShellControlIds& ids, const Corvan::Fix::PageButton* buttons, size_t count);
    void LayoutShellGroup();
    void DestroyShellControls();

    void OnRefreshList() { m_shellList.RefreshShells(); }
    void OnSelectAll() { m_shellList.SelectAllShells(); }
    void OnInvert() { m_shellList.InvertShellSelection(); }
    void OnOnlySelected();

    Corvan::Fix::ShellListControl m_shellList;
    CButton m_group, m_selectAll, m_invert, m_onlySelected;
    std::unique_ptr<MButtonBitmap[]> m_buttons;
    size_t m_buttonCount = 0;
};
