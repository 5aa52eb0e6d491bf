#pragma once
// The Normals page: counts the triangles whose normals point the wrong way, fixes them with
// the fix runner's normal fixing, and offers two marking tools and two hand inversions (the
// marked triangles, the whole part). The normal-fixing settings are not shown here.
#include "ui/fix/FixWizardRepairPage.h"

class CDlgFixWizardPageNormalsImpl : public CDlgFixWizardRepairPage {
public:
    static constexpr UINT kTemplate = 966;
    static constexpr UINT kGroup = 1214, kMarkTriangles = 1210, kInvertMarked = 1211, kMarkShells = 1212,
                          kInvertPart = 1213;

    explicit CDlgFixWizardPageNormalsImpl(IFixWizard* wizard) : CDlgFixWizardRepairPage(wizard) {}
    ~CDlgFixWizardPageNormalsImpl() override;

    UINT GetTemplateId() override { return kTemplate; }
    int GetKey() override { return Corvan::Fix::kPageNormals; }
    unsigned GetTitleId() override { return 36416; }
    void GetItemTextIds(std::vector<unsigned>& ids) override { ids = {36496}; }
    unsigned GetDescriptionId() override { return 36481; }
    bool HasFixGroup() override { return true; }
    bool CreateControls() override;
    void Layout(bool apply) override;
    bool AddOwnDropContainers() override { return AddGroupContainer(kGroup, kManualGroupNormals); }
    // The page shows no values of the profile.
    void Activate() override { UpdateData(FALSE); }
    void Deactivate() override { UpdateData(TRUE); }
    void Fix() override;
    void Update() override;
    void Refresh() override;

protected:
    static constexpr int kManualGroupNormals = 1;
    void OnDestroy();
    void OnMarkTriangles();
    void OnInvertMarked();
    void OnMarkShells();
    void OnInvertPart();
    DECLARE_MESSAGE_MAP()

private:
    CButton m_group;
    MButtonBitmap m_buttons[4];
};

namespace Corvan::Fix {
// Null when the page could not be allocated (the wizard face is then deleted).
CDlgFixWizardPage* CreateNormalsPage(IFixWizard* wizard);
} // namespace Corvan::Fix
