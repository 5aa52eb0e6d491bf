#pragma once
// The Noise-shells page: counts the part's small loose shells, marks them in the shell list
// and deletes the selected shells; the list's selection can also be widened, inverted,
// shown alone or moved on into a part of its own.
#include "ui/fix/FixWizardShellListPage.h"

class CDlgFixWizardPageNoiseImpl : public CDlgFixWizardShellListPage {
public:
    static constexpr UINT kTemplate = 4971;
    static constexpr UINT kRefreshControl = 1010, kDelete = 1011, kMoveOn = 1012, kGroup = 1013, kSelectAll = 1014,
                          kInvert = 1015, kOnlySelected = 1016, kMark = 1017;
    // Shown when the fix finds no noise shell to delete.
    static constexpr unsigned kNothingToDeleteText = 36551;

    explicit CDlgFixWizardPageNoiseImpl(IFixWizard* wizard) : CDlgFixWizardShellListPage(wizard) {}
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
    void Fix() override;
    void Update() override;
    void Refresh() override;

    virtual void MarkAndDeleteNoiseShells();
    void MarkNoiseShells();

protected:
    static constexpr int kManualGroupNoiseShells = 3;
    void OnDestroy();
    void OnDeleteShells();
    void OnMoveShellsOn();
    DECLARE_MESSAGE_MAP()
};

namespace Corvan::Fix {
// Null when the page could not be allocated (the wizard face is then deleted).
CDlgFixWizardPage* CreateNoiseShellsPage(IFixWizard* wizard);
} // namespace Corvan::Fix
