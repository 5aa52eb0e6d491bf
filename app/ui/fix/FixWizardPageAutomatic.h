#pragma once
// The Automatic page: the whole automatic repair in one step, either the standard one
// (every step, the stitching distance estimated from the mesh) or a custom one from the
// page's group of steps and values. The stitching tolerance, its iterations and the grid
// size are shared with the Bad-edges and Holes pages.
#include "guicontrols/input/MEdit.h"
#include "ui/controlkit/dialogs/DialogWithLog.h"
#include "ui/fix/FixWizardRepairPage.h"

class CDlgFixWizardPageAutomaticImpl : public CDlgFixWizardRepairPage, public DialogWithLog {
public:
    static constexpr UINT kTemplate = 4967;
    static constexpr UINT kGroup = 1300, kNormals = 1301, kStitch = 1302, kToleranceLabel = 1303, kTolerance = 1304,
                          kIterationsLabel = 1305, kIterations = 1306, kHoles = 1307, kPlanar = 1308,
                          kFreeform = 1309, kUnify = 1310, kSharpTriangles = 1311, kCustomFix = 1312,
                          kGridSize = 1313, kGridLabel = 1314, kConditional = 1315, kGridUnit = 1316;
    static constexpr UINT kCheckSteps = 38188, kUncheckSteps = 38189;

    explicit CDlgFixWizardPageAutomaticImpl(IFixWizard* wizard);
    ~CDlgFixWizardPageAutomaticImpl() override;

    UINT GetTemplateId() override { return kTemplate; }
    int GetKey() override { return Corvan::Fix::kPageAutomatic; }
    unsigned GetTitleId() override { return 36447; }
    unsigned GetDescriptionId() override { return 36481; }
    bool HasFixGroup() override { return true; }
    void DoDataExchange(CDataExchange* dx) override;
    bool CreateControls() override;
    void Layout(bool apply) override;
    bool AddOwnDropContainers() override { return AddGroupContainer(kGroup, kManualGroupCombinedFix); }
    void OnUnitChanged() override;
    void Activate() override;
    void Deactivate() override;
    void Fix() override;
    void Refresh() override;
    void SetGridSize(float size) override { m_gridSize = size; }
    void SetStitchTolerance(float tolerance) override { m_tolerance = tolerance; }
    void SetStitchIterations(int iterations) override { m_iterations = iterations; }

    // The custom fix (button 1312).
    void RunCustomFix();
    // The shared values to the Holes and Bad-edges pages (on every change of 1304, 1306, 1313).
    void PushSharedValues();

    float GetTolerance() const { return m_tolerance; }
    int GetIterations() const { return m_iterations; }
    float GetGridSize() const { return m_gridSize; }

protected:
    static constexpr int kManualGroupCombinedFix = 0;
    void WriteLog() override;
    void OnDestroy();
    void OnCheckSteps() { SetSteps(true); }
    void OnUncheckSteps() { SetSteps(false); }
    DECLARE_MESSAGE_MAP()

private:
    void SetSteps(bool on);
    void ShowUnitNames();

    CButton m_group;
    CButton m_steps[5];
    CStatic m_toleranceLabel, m_toleranceUnit, m_iterationsLabel, m_gridLabel, m_gridUnit;
    MEdit m_toleranceEdit, m_iterationsEdit, m_gridEdit;
    CButton m_planar, m_freeform, m_conditional;
    MButtonBitmap m_customFix;
    float m_tolerance = 0.2f;
    int m_iterations = 5;
    float m_gridSize = 0.0f;
    int m_fillType = 0;
    int m_conditionalHoles = 0;
};

namespace Corvan::Fix {
CDlgFixWizardPage* CreateAutomaticPage(IFixWizard* wizard);
} // namespace Corvan::Fix
