#pragma once
// The modeless volume support 2D edit window: the outlines of a volume support surface
// loaded into the volume mode of its 2D view (control 2950), edited there with the volume
// tools, checked, and written back into the surface as one undoable step on Apply. Its
// settings dialog holds the checks, the point display and the circle recognition options,
// which live in the support chapter of the preferences.
#include <memory>
#include <vector>

#include "platform/mfc/CDialog.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

class CItemView;
class CToolButtonBitmap;
class MSupport;

// The volume editor's settings: run modally, the values taken over on OK only.
class CDlgVolumeEdit2DParms : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 431;
    static constexpr UINT kAskForApply = 2995, kCheckIntersection = 1380, kShowPoints = 2996,
                          kShowPointsOperation = 2997, kCircleMinPoint = 1374, kCircleTolerance = 1375, kUnitName = 2998;
    explicit CDlgVolumeEdit2DParms(CWnd* parent = nullptr) : CDialogCorvan(kTemplate, parent) {}

    bool askForApply = true;
    bool checkIntersection = true;
    bool showPoints = false;
    bool showPointsOperation = true;
    int circleMinPoint = 6;
    float circleTolerance = 0.5f;
    CString unitName;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

class CDlgVolumeEdit2D : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 427;
    static constexpr UINT kView = 2950, kApply = 2608, kCheck = 2986, kSettings = 2994, kShowAll = 2610,
                          kAutoZoom = 2766, kAutoUnzoom = 1382, kSurfaceNumber = 2597, kSurfacesText = 2897,
                          kZoomWindow = 2600, kFit = 2601, kZoomIn = 2764, kZoomOut = 2765, kDeselect = 2989,
                          kDelete = 2990;
    // The tool buttons and the volume tool each selects.
    static constexpr UINT kToolButtons[8] = {2979, 2980, 2981, 2982, 2983, 2984, 2987, 2988};
    static constexpr int kToolKinds[8] = {0, 1, 2, 4, 5, 6, 7, 8};
    // The undo kind of a stored outline set.
    static constexpr int32_t kStoreKind = 108;
    // Messages: crossing outlines, outlines crossing the border, apply the changes?, the
    // check's three answers, outlines outside the surface.
    static constexpr UINT kCrossing = 35530, kCrossingBorder = 35531, kAskApply = 35532, kCheckCrossing = 35533,
                          kCheckBorder = 35534, kCheckPassed = 35535, kOutside = 37440;

    explicit CDlgVolumeEdit2D(CWnd* parent = nullptr);
    ~CDlgVolumeEdit2D() override;

    static CDlgVolumeEdit2D* Instance();

    // Re-reads the support; with `loadContours` the outlines come again from the surface,
    // with `zoom` the view fits as the options say.
    void Refresh(bool loadContours, bool zoom);
    void SetOrientation(bool fromAbove);
    void RefreshAfterRedo();
    MSupport* FindSupport();
    // A current surface of the volume class: only its outlines are edited and stored.
    bool IsVolumeSurface() const;
    // Whether the caller may go on: unapplied outline edits are applied, kept or the step
    // given up as the user answers.
    bool AskApply();
    // Before an undo or redo, which would reload the outlines: whether it may run. Yes applies
    // them as a step of its own and holds the undo back (it would take that step away again),
    // No lets the outlines go, Cancel keeps them.
    bool AskBeforeStep();
    // Support editing starts over: no surface, no outlines, number 0.
    void ResetEditor();
    // The checks, the containment, and the outlines stored in one step; false when refused.
    bool Apply();
    CItemView* GetView() const { return m_view; }
    const std::vector<std::unique_ptr<CToolButtonBitmap>>& GetToolButtons() const { return m_buttons; }

    bool autoZoom = false;
    bool autoUnzoom = false;
    bool showAll = false;
    bool askForApply = true;
    bool checkIntersection = true;
    bool showPoints = false;
    bool showPointsOperation = true;
    int circleMinPoint = 6;
    // In the user's unit.
    float circleTolerance = 0.5f;
    int surfaceNumber = 0;

    // The tolerance in support units: through millimetres, truncated.
    static int32_t ToleranceInSupportUnits(float userValue);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Key presses reach the frame's shortcuts first.
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnSize(UINT type, int cx, int cy);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void LayoutControls();
    void EnableEditing();
    void PassSettingsToView();
    void FocusView();
    bool RunBorderChecks(UINT crossingMessage, UINT borderMessage);
    void StoreOutlines();
    void RunSettings();
    void SaveSettings() override;

    MSupport* m_support = nullptr;
    CItemView* m_view = nullptr;
    bool m_fromAbove = true;
    CString m_surfacesText;
    std::vector<std::unique_ptr<CToolButtonBitmap>> m_buttons;
};

// The dialog made once for the frame, hidden until shown.
std::unique_ptr<CWnd> MakeVolumeEdit2DWindow(CWnd* parent);
