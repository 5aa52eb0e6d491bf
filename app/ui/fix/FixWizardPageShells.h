#pragma once
// The Shells page: how many shells the part has, the list of them, and the hand operations
// on shells: select, invert, show the selected only, delete, move into a new part, one part
// per shell, mark in the view, unify.
#include "ui/fix/FixWizardRepairPage.h"
#include "ui/fix/ShellListControl.h"

class CDlgFixWizardPageShellsImpl : public CDlgFixWizardRepairPage {
public:
    static constexpr UINT kTemplate = 4951;
    static constexpr UINT kRefreshControl = 1010, kMarkShells = 1011, kSelectAll = 1012, kInvert = 1013,
                          kOnlySelected = 1014, kGroup = 1015, kDelete = 1016, kDivide = 1017, kMoveOn = 1018,
                          kUnify = 1019;
    // The main frame's "mark shells" command.
    static constexpr UINT kMarkShellCommand = 32911;

    explicit CDlgFixWizardPageShellsImpl(IFixWizard* wizard) : CDlgFixWizardRepairPage(wizard) {}
    ~CDlgFixWizardPageShellsImpl() override;

    UINT GetTemplateId() override { return kTemplate; }
    int GetKey() override { return Corvan::Fix::kPageShells; }
    unsigned GetTitleId() override { return 36420; }
    void GetItemTextIds(std::vector<unsigned>& ids) override { ids = {36498}; }
    unsigned GetDescriptionId() override { return 36481; }
    bool HasFixGroup() override { return true; }
    bool CreateControls() override;
    void Layout(bool apply) override;
    bool AddOwnDropContainers() override { return AddGroupContainer(kGroup, kManualGroupShells); }
    void Activate() override { UpdateData(FALSE); }
    void Deactivate() override { UpdateData(TRUE); }
    void Fix() override;
    void Update() override;
    void Refresh() override;
    void OnUnitChanged() override { m_shellList.RefreshShells(); }

    virtual void RefreshShellList();
    Corvan::Fix::ShellListControl& ShellList() { return m_shellList; }

protected:
    static constexpr int kManualGroupShells = 7;
    void OnDestroy();
    void OnRefreshList() { m_shellList.RefreshShells(); }
    void OnMarkShells();
    void OnSelectAll() { m_shellList.SelectAllShells(); }
    void OnInvert() { m_shellList.InvertShellSelection(); }
    void OnOnlySelected();
    void OnDelete();
    void OnDivide();
    void OnMoveOn();
    void OnUnify();
    DECLARE_MESSAGE_MAP()

private:
    Corvan::Fix::ShellListControl m_shellList;
    CButton m_group, m_selectAll, m_invert, m_onlySelected;
    MButtonBitmap m_buttons[5]; // mark, delete, move on, divide, unify
};

namespace Corvan::Fix {
CDlgFixWizardPage* CreateShellsPage(IFixWizard* wizard);
} // namespace Corvan::Fix
