#pragma once
// The docked fix tool pages of the main frame's tool sheets. Each edits a few fields of the
// current fix profile, runs repairs on the parts to fix with a history record, starts the
// marking modes of its pressed buttons or switches a display preference. The page made
// current last (by activation or by a mode button) is the group's active page: the frame
// reads the marking task from it.
#include <cstdint>
#include <functional>
#include <string>

#include "guicontrols/buttons/MButtonColor.h"
#include "kernel/geometry/MMPoint.h"
#include "guicontrols/input/MEdit.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "ui/controlkit/controls/UnitControls.h"
#include "ui/controlkit/dialogs/DialogWithLog.h"
#include "ui/controlkit/docking/GroupedDockPage.h"

// What every fix tool page offers the frame besides its dock page.
class CToolPageFixBase {
public:
    enum class Kind { Automatic, Basic, Hole, Triangle, Shells, Overlaps, Point };
    virtual ~CToolPageFixBase() = default;
    // The controls again from the current fix profile and the display preferences.
    virtual void UpdateFromProfile() = 0;

    virtual Kind GetFixKind() const = 0;
    // The pressed mode button by position (1 to 3; on the point page 1 is 4128 and 2 is
    // 4129, which wins when both are ticked); 0 when none is.
    virtual int32_t GetPressedModeButton() const { return 0; }
    virtual void SetModeButton(int32_t /*position*/, bool /*pressed*/) {}
};

namespace Corvan::Fix {
// The fix page made current last; null before any was.
CFixGroupedDockPropertyPage* GetCurrentFixPage();
CToolPageFixBase* GetCurrentFixToolPage();
// A direction picked along a line becomes the current profile's ruled-fill direction,
// normalised (a direction too short to normalise is kept as it is).
void SetFixHolesDirection(const MMPoint3d<double>& direction);
} // namespace Corvan::Fix

// What the pages share: the width, being made current, the mode buttons.
class CFixToolPage : public CFixGroupedDockPropertyPage, public CToolPageFixBase {
public:
    static constexpr int kDockWidth = 220;
    CFixToolPage(const wchar_t* sheetName, UINT templateId);

    int32_t GetPressedModeButton() const override;
    void SetModeButton(int32_t position, bool pressed) override;

protected:
    // The page's mode buttons in position order; 0 ends the list.
    virtual const UINT* ModeButtons() const { return nullptr; }
    void MakeCurrent() { SetActivePage(this); }
    // Presses the button, releases the page's other mode buttons.
    void PressOnly(UINT id);
    // The mode-button procedure: with `memoryCheck` the parts must be in memory first
    // (else nothing changes); then `id` is pressed alone, the page becomes current,
    // `beforeStart` runs and the marking tool of the page's task starts.
    void RunModeButton(UINT id, bool memoryCheck, const std::function<void()>& beforeStart = {});
    void MakeButtonsPushLike();
    // Takes the controls; false (nothing to go on) when the exchange failed.
    bool Take() { return UpdateData(TRUE) != FALSE; }
    void Show() { UpdateData(FALSE); }
    void EnableItem(UINT id, bool enable);
    void ShowItem(UINT id, bool show);
};

class CToolPageFixAutomatic : public CFixToolPage {
public:
    static constexpr const wchar_t* kSheetName = L"View.Toolsheet.Fix.Auto";
    static constexpr UINT kTemplate = 264;
    static constexpr UINT kStandard = 1308, kCustom = 1309, kResult = 1312, kNormals = 1297, kStitch = 1300,
                          kHoles = 1379, kUnify = 1356, kSharp = 1384, kNoiseShells = 5207, kPlanar = 1064,
                          kFreeform = 3404, kConditional = 5208, kGridSize = 4524, kGridLabel = 4530,
                          kGridUnit = 1301;
    static constexpr UINT kResultFormat = 35337;

    CToolPageFixAutomatic();
    Kind GetFixKind() const override { return Kind::Automatic; }
    void UpdateFromProfile() override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnUpdateCmdUI() override;

    double GetGridSize() const { return m_gridSize; }

    void OnStandardRun();
    void OnCustomRun();
    void OnStepBox();
    void OnFillType();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

private:
    void UpdateEnabling();
    void WriteSettings(MStlBaseOperatorFixerProfile& profile) const;

    int m_normals = 1, m_stitch = 0, m_holes = 0, m_unify = 0, m_sharp = 0, m_noiseShells = 0;
    int m_fillType = 0, m_conditional = 1;
    MEditUnit m_gridEdit{true, true};
    MStaticUnit m_gridUnit{L"{unit}"};
    double m_gridSize = 0.0;
};

class CToolPageFixNormal : public CFixToolPage {
public:
    static constexpr const wchar_t* kSheetName = L"View.Toolsheet.Fix.Basic";
    static constexpr UINT kTemplate = 265;
    static constexpr UINT kMarkTriangles = 127, kMarkShells = 128, kFixNormals = 1301, kEstimatedStitch = 1378,
                          kStitch = 1300, kEstimate = 5815, kInvertNormals = 1313, kInvertMarked = 1281,
                          kIterations = 3471, kDistance = 1298, kUnit = 1299, kResult = 1312;

    CToolPageFixNormal();
    Kind GetFixKind() const override { return Kind::Basic; }
    void UpdateFromProfile() override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnUpdateCmdUI() override;

    float GetTolerance() const { return m_tolerance; }
    int32_t GetIterations() const { return m_iterations; }

    void OnFixNormals();
    void OnEstimatedStitch();
    void OnStitch();
    void OnEstimate();
    void OnInvertNormals();
    void OnInvertMarked();
    void OnMarkTriangles();
    void OnMarkShells();
    void OnIterationsChanged();
    void OnDistanceChanged();

protected:
    const UINT* ModeButtons() const override;
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

private:
    MStaticUnit m_unit{L"{unit}"};
    float m_tolerance = 0.0f;
    int32_t m_iterations = 5;
};

class CToolPageFixHole : public CFixToolPage, public DialogWithLog {
public:
    static constexpr const wchar_t* kSheetName = L"View.Toolsheet.Fix.Hole";
    static constexpr UINT kTemplate = 694;
    static constexpr UINT kPlanarAll = 1308, kMarkEdges = 131, kMarkBorders = 169, kBridge = 6568, kPlanar = 1063,
                          kRuled = 2944, kFreeform = 3404, kTangent = 4162, kCustomDirection = 3492,
                          kDirectionX = 3074, kDirectionY = 3075, kDirectionZ = 3076, kMarkNew = 4168,
                          kOneHole = 7020, kGridSize = 3084, kGridUnit = 4157, kGridLabel = 4161, kEditX = 1000,
                          kEditY = 1001, kEditZ = 1002, kPickLine = 1349, kFillMarked = 1350;

    CToolPageFixHole();
    Kind GetFixKind() const override { return Kind::Hole; }
    void UpdateFromProfile() override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnUpdateCmdUI() override;
    void WriteLog() override;

    int GetFillType() const { return m_fillType; }
    int GetDirectionPreset() const { return m_directionPreset; }
    float GetGridSize() const { return m_gridSize; }

    void OnPlanarAll();
    void OnMarkEdges();
    void OnMarkBorders();
    void OnBridge();
    void OnFillTypeChosen();
    void OnPresetChosen();
    void OnDirectionX();
    void OnDirectionY();
    void OnDirectionZ();
    void OnDirectionFocus();
    void OnDirectionLeft();
    void OnGridLeft();
    void OnOptionBox();
    void OnPickLine();
    void OnFillMarked();

protected:
    const UINT* ModeButtons() const override;
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

private:
    void WriteSettings();
    void WriteSettingsFromControls();
    void UpdateVisibility();
    void SetDirection(float x, float y, float z);
    void ModeButton(UINT id);

    MEdit m_editX{MEdit::eDecimal | MEdit::eSigned}, m_editY{MEdit::eDecimal | MEdit::eSigned},
        m_editZ{MEdit::eDecimal | MEdit::eSigned};
    MEditUnit m_gridEdit{true, true};
    MStaticUnit m_gridUnit{L"{unit}"};
    int m_fillType = 0, m_tangent = 0, m_directionPreset = 1, m_markNew = 1, m_oneHole = 0;
    float m_gridSize = 3.0f;
    float m_direction[3] = {1.0f, 0.0f, 0.0f};
};

class CToolPageFixTriangle : public CFixToolPage {
public:
    static constexpr const wchar_t* kSheetName = L"View.Toolsheet.Fix.Triangle";
    static constexpr UINT kTemplate = 266;
    static constexpr UINT kRepair = 1308, kDelete = 1279, kMove = 1310, kCopy = 1314, kUnmark = 3765, kUnify = 1356,
                          kMark = 129, kCreate = 130, kIntersecting = 5272, kColour = 5709, kColourBox = 5708;
    static constexpr const wchar_t* kPreferenceChapter = L"View/FixTriangle";
    static constexpr const wchar_t* kPreference = L"m_color_triangle_enebled";

    CToolPageFixTriangle();
    Kind GetFixKind() const override { return Kind::Triangle; }
    void UpdateFromProfile() override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnUpdateCmdUI() override;

    MButtonColor& GetColourButton() { return m_colour; }

    void OnRepair();
    void OnDelete();
    void OnMove();
    void OnCopy();
    void OnUnmark();
    void OnUnify();
    void OnMark();
    void OnCreate();
    void OnIntersecting();
    void OnColourChosen();
    void OnColourBox();

protected:
    const UINT* ModeButtons() const override;
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

private:
    int m_colourTriangles = 0;
    MButtonColor m_colour;
};

class CToolPageFixOverlap : public CFixToolPage {
public:
    static constexpr const wchar_t* kSheetName = L"View.Toolsheet.Fix.Overlaps";
    static constexpr UINT kTemplate = 270;
    static constexpr UINT kRepair = 1308, kParameters = 5706, kDetect = 3767, kSharp = 3766, kColour = 5707,
                          kColourBox = 2944;
    static constexpr const wchar_t* kPreferenceChapter = L"View/FixOverlap";
    static constexpr const wchar_t* kPreference = L"m_color_overlap_enebled";

    CToolPageFixOverlap();
    Kind GetFixKind() const override { return Kind::Overlaps; }
    void UpdateFromProfile() override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnUpdateCmdUI() override;

    MButtonColor& GetColourButton() { return m_colour; }

    void OnRepair();
    void OnParameters();
    void OnDetect();
    void OnSharp();
    void OnColourChosen();
    void OnColourBox();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

private:
    bool SharpTriangleRun();

    int m_colourOverlaps = 0;
    MButtonColor m_colour;
};

class CToolPageFixShell : public CFixToolPage {
public:
    static constexpr const wchar_t* kSheetName = L"View.Toolsheet.Fix.Shells";
    static constexpr UINT kTemplate = 267;
    static constexpr UINT kRepair = 1308, kUnify = 1356, kDivide = 3226, kFlagNoise = 5816, kDeleteFlagged = 5815;
    static constexpr UINT kFlaggingText = 1551;

    CToolPageFixShell();
    Kind GetFixKind() const override { return Kind::Shells; }
    void UpdateFromProfile() override {}
    BOOL OnInitDialog() override;

    void OnRepair();
    void OnUnify();
    void OnDivide();
    void OnFlagNoise();
    void OnDeleteFlagged();

protected:
    DECLARE_MESSAGE_MAP()
};

class CToolPageFixPoint : public CFixToolPage {
public:
    static constexpr const wchar_t* kSheetName = L"View.Toolsheet.Fix.Point";
    static constexpr UINT kTemplate = 687;
    static constexpr UINT kEditX = 1000, kEditY = 1001, kEditZ = 1002, kUnitX = 3816, kUnitY = 3817, kUnitZ = 3818,
                          kShowFree = 4122, kRemoveUser = 4209, kAdd = 4124, kRemove = 4125, kRemoveMode = 4128,
                          kAddMode = 4129;
    static constexpr const wchar_t* kPreferenceChapter = L"Visualisation/General";
    static constexpr const wchar_t* kPreference = L"show_free_points";

    CToolPageFixPoint();
    Kind GetFixKind() const override { return Kind::Point; }
    void UpdateFromProfile() override;
    BOOL OnInitDialog() override;

    const double* GetPoint() const { return m_point; }

    void OnAddPoint();
    void OnRemoveFree();
    void OnShowFree();
    void OnAddMode();
    void OnRemoveMode();

protected:
    const UINT* ModeButtons() const override;
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

private:
    // The box's state into the preference, redrawing when it changed.
    void StoreShowFree();
    void ModeBox();

    MEditUnit m_edits[3]{{true, true}, {true, true}, {true, true}};
    MStaticUnit m_units[3]{MStaticUnit(L"{unit}"), MStaticUnit(L"{unit}"), MStaticUnit(L"{unit}")};
    double m_point[3] = {0, 0, 0};
    int m_showFree = 0, m_removeUser = 1;
};
