#pragma once
// The Shells page: how many shells the part has, the list of them, and the hand operations
// on shells: select, invert, show the selected only, delete, move into a new part, one part
// per shell, mark in the view, unify.
#include "ui/fix/FixWizardShellListPage.h"

class CDlgFixWizardPageShellsImpl : public CDlgFixWizardShellListPage {
public:
    static constexpr UINT kTemplate = 4951;
    static constexpr UINT kRefreshControl = 1010, kMarkShells = 1011, kSelectAll = 1012, kInvert = 1013,
                          kOnlySelected = 1014, kGroup = 1015, kDelete = 1016, kDivide = 1017, kMoveOn = 1018,
                          kUnify = 1019;
    // The main frame's "mark shells" command.
    static constexpr UINT kMarkShellCommand = 32911;

    explicit CDlgFixWizardPageShellsImpl(IFixWizard* wizard) : CDlgFixWizardShellListPage(wizard) {}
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
    void Fix() override;
    void Update() override;
    void Refresh() override;

protected:
    static constexpr int kManualGroupShells = 7;
    void OnDestroy();
    void OnMarkShells();
    void OnDelete();
    void OnDivide();
    void OnMoveOn();
    void OnUnify();
    DECLARE_MESSAGE_MAP()
};

namespace Corvan::Fix {
CDlgFixWizardPage* CreateShellsPage(IFixWizard* wizard);
} // namespace Corvan::Fix
