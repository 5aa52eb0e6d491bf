#pragma once
// The Holes page: counts the holes, fills all of them planar, or, in its group, fills the
// borders marked with its tools by a chosen fill type (planar, ruled along a direction,
// freeform on a grid). Its settings are the holes section of the current fix profile; the
// grid size is shared with the Automatic page, and the page's log of its settings becomes
// the history text of a fill.
#include <memory>

#include "guicontrols/input/MEdit.h"
#include "ui/controlkit/controls/UnitControls.h"
#include "ui/controlkit/dialogs/DialogWithLog.h"
#include "ui/fix/FixWizardRepairPage.h"

class CDlgFixWizardPageHolesImpl : public CDlgFixWizardRepairPage, public DialogWithLog {
public:
    static constexpr UINT kTemplate = 4948;
    static constexpr UINT kGroup = 1400, kMarkNewTriangles = 1401, kLabelX = 1402, kLabelY = 1403, kLabelZ = 1404,
                          kEditX = 1405, kEditY = 1406, kEditZ = 1407, kDirectionButton = 1408, kTangent = 1409,
                          kGridLabel = 1410, kGridSize = 1411, kMarkHoles = 1413, kMarkBorders = 1414,
                          kFill = 1415, kPlanar = 1416, kRuled = 1417, kFreeform = 1418, kCustomDirection = 1419,
                          kDirectionX = 1420, kDirectionY = 1421, kDirectionZ = 1422, kPictures = 1423,
                          kBridge = 1426, kTreatAsOneHole = 1427;

    // A fill-type picture: the page's background shows through it.
    class CStaticEx : public CStatic {
    public:
        void SetImage(int index) { m_image = index; }
        int GetImage() const { return m_image; }
        CImageList m_images;

    protected:
        void OnPaint();
        DECLARE_MESSAGE_MAP()

    private:
        int m_image = 0;
    };

    explicit CDlgFixWizardPageHolesImpl(IFixWizard* wizard);
    ~CDlgFixWizardPageHolesImpl() override;

    UINT GetTemplateId() override { return kTemplate; }
    int GetKey() override { return Corvan::Fix::kPageHoles; }
    unsigned GetTitleId() override { return 36417; }
    void GetItemTextIds(std::vector<unsigned>& ids) override { ids = {36495}; }
    unsigned GetDescriptionId() override { return 36481; }
    bool HasFixGroup() override { return true; }
    void DoDataExchange(CDataExchange* dx) override;
    bool CreateControls() override;
    void Layout(bool apply) override;
    bool AddOwnDropContainers() override { return AddGroupContainer(kGroup, kManualGroupHoles); }
    void OnUnitChanged() override;
    void Activate() override;
    void Deactivate() override;
    void Fix() override;
    void Update() override;
    void Refresh() override;
    void SetGridSize(float size) override { m_gridSize = size; }

    void SendGridSizeToAutomaticPage();
    // Fills the flagged borders with the page's settings (button 1415).
    void FillWithSettings();

    float GetGridSize() const { return m_gridSize; }
    int GetFillType() const { return m_fillType; }
    // The widths of the labels, edits and last columns the fill type sets.
    const long* GetColumnWidths() const { return m_columnWidths; }

protected:
    static constexpr int kManualGroupHoles = 4;
    void WriteLog() override;
    void OnDestroy();
    void OnFillType(UINT id);
    void OnDirectionChoice(UINT id);
    void OnDirectionTyped(UINT id);
    void OnDirectionLeft(UINT id);
    void OnStoreChecks(UINT) { Deactivate(); }
    void OnDirectionButton();
    void OnMarkHoles();
    void OnMarkBorders();
    void OnBridge();
    DECLARE_MESSAGE_MAP()

private:
    void ShowFillType();
    std::vector<CWnd*> OwnControls();

    CButton m_group;
    CStaticEx m_pictures[3];
    CButton m_fillTypes[3];
    CButton m_markNewTriangles, m_treatAsOneHole;
    CButton m_directions[4];
    CStatic m_directionLabels[3];
    MEdit m_directionEdits[3];
    MButtonBitmap m_directionButton;
    CButton m_tangent;
    CStatic m_gridLabel;
    MEditUnit m_gridEdit;
    MStaticUnit m_gridUnit;
    MButtonBitmap m_bridge, m_markHoles, m_markBorders, m_fill;
    float m_direction[3] = {0, 0, 0};
    float m_gridSize = 0.0f;
    int m_fillType = 0;
    int m_directionChoice = 0;
    long m_columnWidths[3] = {30, 50, 75};
    bool m_showing = false;
};

namespace Corvan::Fix {
CDlgFixWizardPage* CreateHolesPage(IFixWizard* wizard);
} // namespace Corvan::Fix
