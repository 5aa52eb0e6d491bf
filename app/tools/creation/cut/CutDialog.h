#pragma once
// The cut and punch window (modeless, toggled by Tools.Cut): its own cut data and four
// pages, one per kind of cut line: a polyline, a circle (with a key notch), a straight line
// with teeth, and the section planes. A line page's Draw arms the drawing mode in the view
// (CutTool::StartCutDrawing); Run cuts the selected parts along the line or the planes
// (CutTool::RunCut). The active page's options go into the cut data on every change; the
// choices live in "Cut_and_Punch" and its page chapters.
#include <memory>

#include "guicontrols/skin/CGradientTabCtrl.h"
#include "ui/guiframework/FrameRelays.h"
#include "tools/creation/cut/CutProfiles.h"
#include "ui/controlkit/controls/TransparentControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/CGradientTabDialog.h"
#include "ui/controlkit/dialogs/DialogWithLog.h"
#include "ui/mouse/construct/CutData.h"
#include "mfcext/Static.h"
#include "ui/view/CutPreview.h"

class CDlgCutContainer;

// A page of the window: its commands, slider moves and enabling timer go to the window;
// Enter does not close it, Escape closes the window.
class CDlgCutPage : public CGradientTabDialog {
public:
    CDlgCutPage(UINT templateId, CDlgCutContainer& owner, int tab);
    int Tab() const { return m_tab; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override {}
    void OnCancel() override;

private:
    CDlgCutContainer& m_owner;
    int m_tab;
};

// The coordinate entry: a point typed in the user's unit; the axis the view looks along is
// fixed (its edit disabled).
class CDlgCutCoordinates : public CDialog {
public:
    static constexpr UINT kTemplate = 487, kEdits[3] = {1374, 1375, 1400}, kLabels[3] = {3238, 3239, 3258},
                          kUnits[3] = {3240, 3241, 3257};
    explicit CDlgCutCoordinates(CWnd* parent) : CDialog(kTemplate, parent) {}
    double value[3] = {0, 0, 0};
    int16_t fixedAxis = 0;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};

class CDlgCutContainer : public CDialogCorvan, public DialogWithLog, public IControlStatesRefresh {
public:
    static constexpr UINT kTemplate = 772, kTabs = 1019, kRun = 203;
    static constexpr UINT kPolylineTemplate = 769, kCircleTemplate = 770, kStraightTemplate = 771,
                          kSectionTemplate = 875;
    // The shared options.
    static constexpr UINT kZCut = 5855, kZLevel = 5835, kUnit = 5916, kCoordinates = 5816, kShowCoordinates = 5856,
                          kNegativeDirection = 5857, kOffsetInner = 5858, kStraightCut = 5859;
    // The collapsible group holding the shared options.
    static constexpr UINT kOptions = 5915;
    // Every line page.
    static constexpr UINT kPreview = 4548, kClearPreview = 4550, kPreviewTypes[2] = {6737, 6738},
                          kDirections[3] = {6609, 6610, 6611};
    // Polyline page.
    static constexpr UINT kPolylineDraw = 4545, kClose = 4546, kRemoveLast = 4547, kRemoveAll = 1381,
                          kPolylineRounding = 4551, kPolylineRadius = 4557, kPolylineClearanceOn = 4549,
                          kPolylineClearance = 4555;
    // Circle page.
    static constexpr UINT kCircleDraw = 4561, kRadius = 1400, kTolerance = 3084, kNotch = 4567, kNotchWidth = 1401,
                          kNotchHeight = 4571, kNotchAngle = 4574, kCircleClearanceOn = 4576, kCircleClearance = 4577;
    static constexpr UINT kCircleUnits[5] = {4564, 4566, 4569, 4572, 4578};
    // Straight page.
    static constexpr UINT kStraightDraw = 4588, kToothTypes[4] = {193, 195, 196, 5537}, kScale = 1013,
                          kOffsetRatio = 1014, kTeethRounding = 5187, kTeethRadius = 5188, kTeethClearanceOn = 1380,
                          kTeethClearance = 1381;
    // Height, base, top, interval, offset.
    static constexpr UINT kToothEdits[5] = {4591, 1375, 1376, 1377, 1378};
    // The saw teeth, square teeth and dovetails, each shown for its own type (bitmaps of the
    // same numbers, magenta showing the page through).
    static constexpr UINT kToothPictures[3] = {5755, 5756, 5757};
    // Section page.
    static constexpr UINT kTypeRadios[3] = {4945, 4944, 4946}, kFeature = 6653, kCutTypeCaption = 41203;
    static constexpr UINT kFeatureTexts[3] = {41362, 41363, 41364}, kLineTitle = 40611, kSectionTitle = 40612;
    // Radius, length, tolerance, spacing, front, side and total clearance, and their labels.
    static constexpr UINT kPinEdits[7] = {6619, 6620, 2412, 6621, 6628, 6636, 6641};
    static constexpr UINT kPinLabels[7] = {6630, 6631, 6632, 6633, 6638, 6639, 6640};
    // The pins' picture (the PNG resource 1409) beside their sizes.
    static constexpr UINT kPinsPicture = 6660, kPinsPng = 1409;
    // The notch's height, offset, side clearance and further length, their labels and units.
    static constexpr UINT kNotchEdits[4] = {3205, 1317, 4844, 4845};
    static constexpr UINT kNotchLabels[4] = {5919, 5920, 5922, 6643};
    static constexpr UINT kNotchUnits[4] = {3247, 1318, 1320, 1321};
    // The notch group's caption (which stands where the first cut type does once the page
    // opens) and its picture (the bitmap of the same number).
    static constexpr UINT kNotchCaption = 6655, kNotchPicture = 5918;
    static constexpr UINT kGapOn = 6608, kGap = 3204, kGapUnit = 3248, kGapFrom = 6613, kGapFromLabel = 6614;
    static constexpr UINT kGapFromTexts[3] = {41200, 41201, 41202};
    static constexpr UINT kPickContours = 4972, kClearPicks = 4206;
    static constexpr UINT kNotTopView = 33841;
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/Cut_and_Punch";
    static constexpr const wchar_t* kPolylineChapter = L"Dialog_Settings/Cut_and_Punch/Cut_and_Punch_Polyline";
    static constexpr const wchar_t* kCircleChapter = L"Dialog_Settings/Cut_and_Punch/Cut_and_Punch_Circle";
    static constexpr const wchar_t* kTeethChapter = L"Dialog_Settings/Cut_and_Punch/Cut_and_Punch_Teeth";
    static constexpr const wchar_t* kSectionChapter = L"Dialog_Settings/Cut_and_Punch/Cut_and_Punch_Section";

    explicit CDlgCutContainer(CWnd* parent = nullptr);
    ~CDlgCutContainer() override;
    BOOL Create(CWnd* parent);

    MCutData& GetCutData() { return m_data; }
    // What the views show of the line before the cut: a curtain or the traces on the parts.
    const CutPreview& Preview() const { return m_preview; }
    CDialog& Page(int tab) { return *m_pages[tab]; }
    CDialog& SectionPage() { return Page(3); }
    int CurrentTab() const { return m_tab; }
    // Shows the page and applies it; the cut data starts over.
    void SelectTab(int tab);
    // The active page's choices into the cut data, then the settings saved.
    void ApplyActivePage();
    void RefreshEnabling();
    // Reads the page and runs the cut; true when a step was kept.
    bool Run();
    // The active page's Draw.
    bool StartDrawing();
    // The coordinate entry's result (user unit) as the next point or the circle centre.
    void EnterCoordinates(double x, double y);
    // Called by the pages.
    void OnPageCommand(CDlgCutPage& page, UINT id, UINT code);
    void OnPageScroll(CDlgCutPage& page);
    void OnCancel() override;
    // A new view: the view class and what it enables.
    void RefreshControlStates() override { ApplyActivePage(); }
    // The drawn line's points gone (the view's clear-cutting-line command).
    void ClearCuttingLine();

    // The straight page's tooth lengths as the sliders or the edits give them.
    CutTool::ToothLengths ToothLengths() const;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void LoadSettings() override;
    void SaveSettings() override;
    void WriteLog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTabChanged(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void ReadControls();
    void WriteControls();
    void OnPageChanged();
    void ShowPreview();
    void ClearPreview();
    // The views' preview gone, the camera given back.
    void HidePreview();
    // The active line page's preview type: 0 the curtain, 1 the traces.
    int PreviewType() const;
    void CoordinateEntry();

    CGradientTabCtrl m_tabs;
    CTransparentImage m_notchPicture{CTransparentImage::kWhite};
    CBitmap m_notchBitmap;
    CTransparentImage m_toothPictures[3];
    CBitmap m_toothBitmaps[3];
    MFCA::StaticImage m_pinsPicture;
    CutPreview m_preview;
    std::unique_ptr<CDlgCutPage> m_pages[4];
    MCutData m_data;
    int m_tab = 0;
    // Only the polyline tab is offered (the printer's front end): the stored tab stays stored.
    bool m_polylineOnly = false;
    int m_storedTab = 0;
    bool m_writing = false;
    // Set once the pages hold their values: notices from their making are not edits.
    bool m_ready = false;
    // The views' cut-tool overlay is this window's.
    bool m_drawsOverlay = false;
    // Shared.
    bool m_zCut = false, m_showCoordinates = false, m_negativeDirection = true, m_offsetInner = false,
         m_straightCut = true;
    double m_zLevel = 0;
    // Polyline.
    bool m_polyRounding = false, m_polyClearanceOn = false;
    double m_polyRadius = 0, m_polyClearance = 0;
    int m_polyDirection = 0, m_polyPreview = 0;
    // Circle.
    double m_radius = 5, m_tolerance = 0.025, m_notchWidth = 2, m_notchHeight = 2, m_notchAngle = 0,
           m_circleClearance = 0.1;
    bool m_notch = true, m_circleClearanceOn = true;
    int m_circlePreview = 0;
    // Straight.
    int m_toothType = 0, m_scale = 100, m_offsetRatio = 0, m_teethDirection = 0, m_teethPreview = 0;
    CutTool::ToothLengths m_custom{30, 0, 60, 10, 30};
    bool m_teethRounding = false, m_teethClearanceOn = true;
    double m_teethRadius = 0, m_teethClearance = 0.1;
    // Section.
    int m_type = 0;
    int m_feature = 0;
    // The pins' sizes (user unit): radius, length, chord tolerance, spacing, and the front,
    // side and total clearances, kept in the section chapter.
    double m_pin[7] = {1.25, 4.0, 0.01, 15.0, 0.1, 0.1, 0.1};
    // The notch (user unit): height, offset, side clearance (kept) and the further length
    // of the groove (not kept).
    double m_notchSize[4] = {10.0, 1.0, 0.2, 0.0};
    bool m_gapOn = false;
    double m_gap = 0.2;
    int m_gapFrom = 0;
};
