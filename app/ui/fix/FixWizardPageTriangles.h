#pragma once
// The Triangles page: the part's bad edges and intersecting triangles, a fix that unifies
// and filters sharp triangles, and the hand triangle tools: mark, create, mark by colour,
// unmark, delete marked, clear the marking, mark and colour intersections in the page's
// colour, clear the triangle colours, unify.
#include "ui/fix/FixWizardRepairPage.h"

class CDlgFixWizardPageTrianglesImpl : public CDlgFixWizardRepairPage {
public:
    static constexpr UINT kTemplate = 4950;
    static constexpr UINT kMarkTriangles = 2700, kCreateTriangles = 2701, kDeleteMarked = 2702, kClearMarking = 2703,
                          kUnify = 2704, kMarkIntersections = 2705, kColor = 2706, kClearColors = 2707,
                          kGroup = 2708, kMarkByColor = 2709, kUnmark = 2710;

    explicit CDlgFixWizardPageTrianglesImpl(IFixWizard* wizard) : CDlgFixWizardRepairPage(wizard) {}
    ~CDlgFixWizardPageTrianglesImpl() override;

    UINT GetTemplateId() override { return kTemplate; }
    int GetKey() override { return Corvan::Fix::kPageTriangles; }
    unsigned GetTitleId() override { return 36419; }
    void GetItemTextIds(std::vector<unsigned>& ids) override { ids = {36493, 36503}; }
    unsigned GetDescriptionId() override { return 36481; }
    bool HasFixGroup() override { return true; }
    bool CreateControls() override;
    void Layout(bool apply) override;
    bool AddOwnDropContainers() override { return AddGroupContainer(kGroup, kManualGroupTriangles); }
    void Activate() override;
    void Deactivate() override;
    void Fix() override;
    void Update() override;
    void Refresh() override;
    uint32_t GetColor() const { return m_color; }

protected:
    static constexpr int kManualGroupTriangles = 5;
    void OnDestroy();
    void OnClearMarking();
    void OnUnify();
    void OnMarkIntersections();
    void OnColor();
    DECLARE_MESSAGE_MAP()

private:
    // The colour intersecting triangles are painted in, kept in the profile.
    uint32_t m_color = 0;
    CButton m_group;
    MButtonColor m_colorButton;
    MButtonBitmap m_buttons[9];
};

namespace Corvan::Fix {
CDlgFixWizardPage* CreateTrianglesPage(IFixWizard* wizard);
} // namespace Corvan::Fix
