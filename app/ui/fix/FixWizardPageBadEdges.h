#pragma once
// The Bad-edges page: counts the near bad edges, stitches them with a distance the runner
// estimates from the mesh, or, in its group, with the distance and iterations the user
// enters. The two values are the stitching tolerances of the current fix profile, shown on
// the Automatic page as well.
#include "guicontrols/input/MEdit.h"
#include "ui/fix/FixWizardRepairPage.h"

class CDlgFixWizardPageBadEdgesImpl : public CDlgFixWizardRepairPage {
public:
    static constexpr UINT kTemplate = 4947;
    static constexpr UINT kGroup = 1212, kDistanceLabel = 1217, kDistance = 1213, kIterationsLabel = 1218,
                          kIterations = 1214, kStitchButton = 1216;

    explicit CDlgFixWizardPageBadEdgesImpl(IFixWizard* wizard);
    ~CDlgFixWizardPageBadEdgesImpl() override;

    UINT GetTemplateId() override { return kTemplate; }
    int GetKey() override { return Corvan::Fix::kPageBadEdges; }
    unsigned GetTitleId() override { return 36415; }
    void GetItemTextIds(std::vector<unsigned>& ids) override { ids = {36501}; }
    unsigned GetDescriptionId() override { return 36481; }
    bool HasFixGroup() override { return true; }
    void DoDataExchange(CDataExchange* dx) override;
    bool CreateControls() override;
    void Layout(bool apply) override;
    bool AddOwnDropContainers() override { return AddGroupContainer(kGroup, kManualGroupStitching); }
    void OnUnitChanged() override;
    void Activate() override;
    void Deactivate() override;
    void Fix() override;
    void Update() override;
    void Refresh() override;
    void SetStitchIterations(int iterations) override { m_iterations = iterations; }
    void SetStitchToleranceOfPage(float distance) override { m_distance = distance; }

    // The manual stitch (button 1216).
    virtual void StitchWithEnteredDistance();
    virtual void SendStitchParametersToAutomaticPage();

    float GetDistance() const { return m_distance; }
    int GetIterations() const { return m_iterations; }

protected:
    static constexpr int kManualGroupStitching = 2;
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    CButton m_stitchGroup;
    CStatic m_distanceLabel;
    MEdit m_distanceEdit;
    CStatic m_unitLabel;
    CStatic m_iterationsLabel;
    MEdit m_iterationsEdit;
    MButtonBitmap m_stitchButton;
    float m_distance = 0.0f;
    int m_iterations = 1;
};

namespace Corvan::Fix {
CDlgFixWizardPage* CreateBadEdgesPage(IFixWizard* wizard);
} // namespace Corvan::Fix
