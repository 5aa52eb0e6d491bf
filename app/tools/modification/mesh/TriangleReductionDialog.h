#pragma once
// The triangle reduction tool: tolerance, angle, iterations and the texture option for the
// selected parts, whole or only their marked triangles, kept in "Triangle_Reduction" and
// handed to `OperationTrangleReduction`. Modeless in the frame's reduction slot; OK applies
// and hides, Apply (1321, also Enter in the page) applies and stays, Cancel saves and hides.
#include <cstdint>

#include "guicontrols/skin/CGradientTabCtrl.h"
#include "ui/controlkit/controls/TransparentControls.h"
#include "ui/controlkit/controls/UnitControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/CGradientTabDialog.h"
#include "ui/controlkit/dialogs/DialogWithLog.h"

struct OperationTriangleReductionParameters;
class CDlgTriangleReductionBaseImpl;

// The parameter page: the four values, the unit and the mode's picture.
class CDlgTriangleReductionTab : public CGradientTabDialog, public DialogWithLog {
public:
    static constexpr UINT kTemplate = 1186;
    static constexpr UINT kDetail = 2412, kUnit = 2411, kAngle = 2414, kIterations = 5835, kKeepTextures = 6353;
    static constexpr UINT kDetailLabel = 5231, kAngleLabel = 5535, kIterationsLabel = 5915;
    static constexpr UINT kWholePicture = 5274, kMarkedPicture = 5275;

    explicit CDlgTriangleReductionTab(CDlgTriangleReductionBaseImpl& owner);
    // The picture of the owner's mode.
    void ShowModePicture();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    void WriteLog() override;

private:
    CDlgTriangleReductionBaseImpl& m_owner;
    MStaticUnit m_unit{L"{unit}"};
    CTransparentImage m_wholePicture{RGB(255, 0, 255)}, m_markedPicture{RGB(255, 0, 255)};
};

// The values, the settings and the run, whatever frames the page.
class CDlgTriangleReductionBaseImpl : public CDialogCorvan, public DialogWithLog {
public:
    static constexpr UINT kApply = 1321;
    static constexpr UINT kNoMarkedTriangles = 333;
    static constexpr UINT kPageTemplate = CDlgTriangleReductionTab::kTemplate;
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/Triangle_Reduction";

    CDlgTriangleReductionBaseImpl(UINT templateId, CWnd* parent);
    ~CDlgTriangleReductionBaseImpl() override;

    bool IsWholePart() const { return mode == 0; }
    void SetAngle(double value);
    double GetAngle() const { return angle; }
    // In the user unit.
    void SetDetail(double value);
    double GetDetail() const { return detail; }
    int GetIterations() const { return iterations; }
    bool GetKeepTexturesIntact() const { return keepTextures != 0; }
    // Reads both windows, checks the values and the marks and hands the operation to the
    // manager; false when nothing was run.
    virtual bool Apply();
    CDlgTriangleReductionTab& GetPage() { return m_page; }
    // Framed for marking work, the reduction is always on the marked triangles.
    void BeginMarkingWork()
    {
        mode = 1;
        m_page.ShowModePicture();
    }

    // The block `Apply` runs with, from the values as they stand.
    OperationTriangleReductionParameters BuildParameters();

    int mode = 0; // 0 whole parts, 1 marked triangles
    double detail = 0.1;
    double angle = 10.0;
    int iterations = 5;
    int keepTextures = 1;

protected:
    void LoadSettings() override;
    void SaveSettings() override;
    // The page's lines.
    void WriteLog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnApply();
    // Virtual so that a frame around the tool can add to it.
    virtual void OnShowWindow(BOOL show, UINT status);
    // Both windows' values into the members; false (after the range message) when one is
    // out of range.
    bool ReadValues();
    DECLARE_MESSAGE_MAP()

    CDlgTriangleReductionTab m_page;
};

// The standard window: the two modes as tabs above the page, whose caption heads the log.
class CDlgTriangleReduction : public CDlgTriangleReductionBaseImpl {
public:
    static constexpr UINT kTemplate = 321, kTabs = 1451, kTabCaptions[2] = {34379, 34380};

    explicit CDlgTriangleReduction(CWnd* parent = nullptr);
    BOOL Create(CWnd* parent);

protected:
    BOOL OnInitDialog() override;
    void WriteLog() override;
    void OnTabChanged(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    CGradientTabCtrl m_tabs;
};
