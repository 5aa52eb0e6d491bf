#pragma once
// The smoothing tool: its parameters for the selected parts (whole parts, or their marked
// triangles) kept in "Smoothing" and handed to `OperationSmooth`, whose step (Smoothing.h)
// smooths them as one undo step. Modeless in the frame's smoothing slot; Cancel hides.
#include <cstdint>

#include "guicontrols/skin/CGradientTabCtrl.h"
// The operation shells hold meshes by value of their owners.
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/commands/OperationShells.h"
#include "ui/controlkit/controls/TransparentControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/CGradientTabDialog.h"
#include "ui/controlkit/dialogs/DialogWithLog.h"

class CDlgStlSmoothener;

// The strength slider and its per-cent text.
class CDlgStlSmoothenerTab : public CGradientTabDialog {
public:
    static constexpr UINT kTemplate = 5021, kSlider = 1373, kPercent = 5917, kPicture = 5274;
    explicit CDlgStlSmoothenerTab(CDlgStlSmoothener& owner) : CGradientTabDialog(kTemplate, nullptr), m_owner(owner) {}
    // The slider from / into the dialog's strength.
    void WriteStrength();
    void ReadStrength();

protected:
    BOOL OnInitDialog() override;
    void OnHScroll(UINT code, UINT position, CScrollBar* bar);
    void OnOK() override;
    void OnCancel() override;
    DECLARE_MESSAGE_MAP()

private:
    void ShowPercent(int position);
    CDlgStlSmoothener& m_owner;
    CTransparentSliderCtrl m_slider;
};

class CDlgStlSmoothener : public CDialogCorvan, public DialogWithLog {
public:
    static constexpr UINT kTemplate = 581, kTabs = 1451, kTabCaptions[2] = {34379, 34380};
    static constexpr UINT kAvoidInverted = 4674, kAngleLabel = 4675, kAngle = 1401, kSkipBadEdges = 1380,
                          kCurvature = 1397, kDropContainer = 5915;
    static constexpr UINT kNoMarkedTriangles = 34968;
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/Smoothing";

    explicit CDlgStlSmoothener(CWnd* parent = nullptr);
    ~CDlgStlSmoothener() override;
    BOOL Create(CWnd* parent);
    CDlgStlSmoothenerTab& GetPage() { return m_page; }

    int mode = 0; // the tab: 0 whole parts, 1 marked triangles
    float strength = 0.5f;
    int avoidInverted = 0;
    float angle = 30.0f;
    int skipBadEdges = 1;
    int curvature = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void WriteLog() override;
    void OnAvoidInvertedClicked();
    void OnTabChanged(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void EnableAngle();
    CGradientTabCtrl m_tabs;
    CDlgStlSmoothenerTab m_page;
};
