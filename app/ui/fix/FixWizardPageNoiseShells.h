#pragma once
// The Noise-shells page: counts the part's small loose shells, marks them in the shell list
// and deletes the selected shells; the list's selection can also be widened, inverted,
// shown alone or moved on into a part of its own.
#include "ui/fix/FixWizardRepairPage.h"
#include "ui/fix/ShellListControl.h"

class CDlgFixWizardPageNoiseImpl : public CDlgFixWizardRepairPage {
public:
    static constexpr UINT kTemplate = 4971;
    static constexpr UINT kRefreshControl = 1010, kDelete = 1011, kMoveOn = 1012, kGroup = 1013, kSelectAll = 1014,
                          kInvert = 1015, kOnlySelected = 1016, kMark = 1017;
    // Shown when the fix finds no noise shell to delete.
    static constexpr unsigned kNothingToDeleteText = 36551;

    explicit CDlgFixWizardPageNoiseImpl(IFixWizard* wizard) : CDlgFixWizardRepairPage(wizard) {}
    ~CDlgFixWizardPageNoiseImpl() override;

    UINT GetTemplateId() override { return kTemplate; }
    int GetKey() override { return Corvan::Fix::kPageNoiseShells; }
    unsigned GetTitleId() override { return 36505; }
    void GetItemTextIds(std::vector<unsigned>& ids) override { ids = {36507}; }
    unsigned GetDescriptionId() override { return 36481; }
    bool HasFixGroup() override { return true; }
    bool CreateControls() override;
    void Layout(bool apply) override;
    bool AddOwnDropContainers() override { return AddGroupContainer(kGroup, kManualGroupNoiseShells); }
    void Activate() override { UpdateData(FALSE); }
    void Deactivate() override { UpdateData(TRUE); }
    void Fix() override;
    void Update() override;
    void Refresh() override;
    void OnUnitChanged() override { m_shellList.RefreshShells(); }

    virtual void MarkAndDeleteNoiseShells();
    virtual void RefreshShellList();
    void MarkNoiseShells();
    Corvan::Fix::ShellListControl& ShellList() { return m_shellList; }

protected:
    static constexpr int kManualGroupNoiseShells = 3;
    void OnDestroy();
    void OnRefreshList() { m_shellList.RefreshShells(); }
    void OnDeleteShells();
    void OnMoveShellsOn();
    void OnSelectAll() { m_shellList.SelectAllShells(); }
    void OnInvert() { m_shellList.InvertShellSelection(); }
    void OnOnlySelected();
    DECLARE_MESSAGE_MAP()

private:
    Corvan::Fix::ShellListControl m_shellList;
    CButton m_group, m_selectAll, m_invert, m_onlySelected;
    MButtonBitmap m_buttons[3]; // mark, delete, move on
};

namespace Corvan::Fix {
// Null when the page could not be allocated (the wizard face is then deleted).
CDlgFixWizardPage* CreateNoiseShellsPage(IFixWizard* wizard);
} // namespace Corvan::Fix
