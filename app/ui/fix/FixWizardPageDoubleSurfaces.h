#pragma once
// The Double-surfaces page: counts the triangles of double surfaces, removes them with the
// fix runner's sharp-triangle filter, unifies the part and clears the noise left behind;
// its tools mark, colour, unmark, clear and delete triangles, and its parameter dialog
// edits the tolerances of the count and the filter.
#include "ui/fix/FixWizardRepairPage.h"

class CDlgFixWizardPageDoubleSurfacesImpl : public CDlgFixWizardRepairPage {
public:
    static constexpr UINT kTemplate = 4949;
    static constexpr UINT kRemove = 1700, kColorOverlaps = 1701, kColor = 1702, kClearColors = 1703,
                          kMarkByColor = 1704, kUnmark = 1705, kDeleteMarked = 1706, kParameters = 1707,
                          kGroup = 1708, kMarkTriangles = 1709, kCreateTriangles = 1710;

    explicit CDlgFixWizardPageDoubleSurfacesImpl(IFixWizard* wizard) : CDlgFixWizardRepairPage(wizard) {}
    ~CDlgFixWizardPageDoubleSurfacesImpl() override;

    UINT GetTemplateId() override { return kTemplate; }
    int GetKey() override { return Corvan::Fix::kPageDoubleSurfaces; }
    unsigned GetTitleId() override { return 36418; }
    void GetItemTextIds(std::vector<unsigned>& ids) override { ids = {36494}; }
    unsigned GetDescriptionId() override { return 36481; }
    bool HasFixGroup() override { return true; }
    bool CreateControls() override;
    void Layout(bool apply) override;
    bool AddOwnDropContainers() override { return AddGroupContainer(kGroup, kManualGroupOverlaps); }
    void Activate() override;
    void Deactivate() override;
    void Fix() override;
    void Update() override;
    void Refresh() override;
    uint32_t GetColor() const { return m_color; }

protected:
    static constexpr int kManualGroupOverlaps = 6;
    void OnDestroy();
    void OnRemove();
    void OnColorOverlaps();
    void OnColor();
    void OnParameters();
    DECLARE_MESSAGE_MAP()

private:
    // The colour overlapping triangles are shown in, kept in the profile.
    uint32_t m_color = 0;
    CButton m_group;
    CButton m_parametersButton;
    MButtonColor m_colorButton;
    MButtonBitmap m_buttons[8];
};

namespace Corvan::Fix {
// Null when the page could not be allocated (the wizard face is then deleted).
CDlgFixWizardPage* CreateDoubleSurfacesPage(IFixWizard* wizard);
} // namespace Corvan::Fix
