#pragma once
// The docked parting-planes page: steps through the parting surfaces of the tooled part's
// field, shows which one is current and how many there are, chooses the current surface by
// number and its fill type, and what the view shows of surfaces and borders.
#include "guicontrols/buttons/MButtonBitmap.h"
#include "model/scene/core/Notifications.h"
#include "platform/mfc/AfxControls.h"
#include "tooling/design/pages/PartingPlanesState.h"
#include "ui/controlkit/controls/UnitControls.h"
#include "ui/controlkit/docking/CDockToolBox.h"

namespace ToolingDesign {

class CToolPageMouldPartingPlanes : public CDockToolPage, public MListener {
public:
    enum {
        IDD = 433,
        IDC_FIRST = 2938,
        IDC_PREVIOUS = 2939,
        IDC_NEXT = 1378,
        IDC_LAST = 2940,
        IDC_NUMBER = 3190,
        IDC_COUNT = 3191,
        IDC_FILL_TYPE = 3079,
        IDC_BORDER_DISPLAY = 3073,
        IDC_SURFACE_DISPLAY = 3071,
        IDC_START_HEIGHT = 2958,
        IDC_END_HEIGHT = 2959,
        IDC_RANGE_HEIGHT = 2960,
        IDC_DISPLAY_MENU = 3202,
        IDC_HEIGHTS_MENU = 3196,
        IDC_PLANES_MENU = 3204,
        IDC_PROPERTIES = 3203,
        IDC_SURFACE_PICK = 2941,
        // The parting-line point mode for the range's start, its end, or both in turn.
        IDC_LINE_START = 3193,
        IDC_LINE_END = 3192,
        IDC_LINE_BOTH = 3194,
        IDC_POINT_PICK = 3207,
        // The point pick shows the point it would take and puts nothing into the line.
        IDC_POINT_HOLD = 3639,
        // Cutting the current surface along the range's chord, joining it across a seam.
        IDC_SPLIT_MODE = 3198,
        IDC_SPLIT = 3199,
        IDC_JOIN_MODE = 3205,
        IDC_JOIN = 3206,
        // The range's start and end a point back or on; its shape.
        IDC_START_BACK = 3184,
        IDC_START_ON = 1385,
        IDC_END_BACK = 3185,
        IDC_END_ON = 1386,
        IDC_REVERSE = 3195,
        IDC_WHOLE_CONTOUR = 3197,
        IDC_SINGLE_POINT = 3200,
        IDC_PICK_TOLERANCE = 3640,
    };
    // The point mode's flag words of the three buttons, and in split mode, where the cut's
    // two ends lie on different contours, the same picks on any contour.
    static constexpr uint32_t kLineStartFlags = 25, kLineEndFlags = 41, kLineBothFlags = 21;
    static constexpr uint32_t kSplitStartFlags = 26, kSplitEndFlags = 42, kSplitBothFlags = 22;
    // The point mode of split mode (start and end in turn, on any contour) and join mode.
    static constexpr uint32_t kSplitModeFlags = 22, kJoinModeFlags = 84, kModeOffFlags = 256;
    // The questions and refusals of a split.
    static constexpr UINT kConfirmBridge = 561, kSplitNotJoined = 34294, kSplitOutside = 34295,
                          kSplitSameContour = 34287, kNoSeam = 34286;
    // The popup menus of the three menu buttons.
    static constexpr UINT kDisplayMenu = 475, kHeightsMenu = 488, kPlanesMenu = 486;
    // The question before the points of a longer range are detached.
    static constexpr UINT kDetachWholeRange = 3348;
    static constexpr UINT kNoAutomaticProjection = 34290, kGapPrompt = 36466, kNotAllLinked = 36467;
    // The offset cut's question and refusals: wider than 90 % of the plane, a distance that is
    // not positive, nothing left beyond the distance.
    static constexpr UINT kWiderThanPlane = 36591, kOffsetNotPositive = 34351, kOffsetLeftNothing = 34352;
    // What a projection that came to nothing says: no image of the start, none of the end,
    // images on another contour or out of order, a section that runs backwards.
    static constexpr UINT kNoStartImage = 34291, kNoEndImage = 34292, kImagesApart = 34293,
                          kSectionBackwards = 34350;
    static constexpr UINT kSheetCommand = 38294;
    static constexpr UINT kStatusWithWidth = 36592, kStatusWithoutWidth = 36593, kFillFailed = 34297,
                          kNoWidth = 36461, kFillNotHere = 34298, kMixedHeights = 34285,
                          kGridTooFine = 34353;
    // Where the range's start or end point lies, shown while its height edit has the focus.
    static constexpr UINT kStartPointStatus = 34288, kEndPointStatus = 34289;
    // What the height edits show for a surface whose sides are not joined.
    static constexpr const wchar_t* kNoHeights = L"#######";

    CToolPageMouldPartingPlanes();
    ~CToolPageMouldPartingPlanes() override;

    // The page that exists, or null.
    static CToolPageMouldPartingPlanes* Instance();

    // While a field is attached the page hears the document's notifier: a change elsewhere
    // shows anew, and a field whose part went away is let go unread.
    void AttachField(M2dField* field);
    void DetachField();
    void OnNotify(INotification* notification) override;
    PartingPlanesState& State() { return m_state; }
    // The current surface's number, width and gap in the status bar.
    void ShowSurfaceStatus();
    // The tooling module and the tooling quotation have it.
    bool IsToolpageOffered() const override;
    bool IsToolpageAvailable() const override { return Available(); }
    // The page's rule, also while it is not made yet: the tooling module in its parting
    // steps (1 and 2), or the tooling quotation.
    static bool Available();

    // What the parting-plane windows hand back: the height (internal units) of the
    // pending height entry, the direction of the pending pick, or neither (the fill-type
    // choice shows the surface's own again).
    void ApplyHorizontalHeight(int32_t height, bool spread);
    void ApplyProjection(double x, double y);
    void CancelPendingWindow();
    void RefreshCountText();
    // Whether a command of the page's menus can run now (false: greyed).
    bool IsCommandAvailable(UINT id) const;
    // The commands of the page's menus.
    void OnPageCommand(UINT id);
    // The controls shown anew from the state, and the views redrawn.
    void ShowState() { ShowValues(); }
    void RedrawViews() { Redraw(); }
    // The flag word line button `id` starts the point mode with.
    static uint32_t LineModeFlags(UINT id, bool splitMode);
    bool InSplitMode() const { return m_splitMode; }
    // How near a picked point must lie to the parting line to go into it, in millimetres.
    double PickToleranceMm() const;
    // The buttons' tips; each text is the string of the button's own identifier.
    CToolTipCtrl& ToolTips() { return m_tips; }
    // The button strips: 16-pixel cells, 20-pixel cells, 40 x 20 cells.
    static constexpr UINT kStrip16 = 193, kStrip20 = 455, kStrip40 = 456;
    // The picture button of a control, null for a control without one or before the page
    // is made.
    MButtonBitmap* PictureButton(int id);
    // The idle pass: the pictures of split and join mode follow the modes, the count the
    // list.
    void OnUpdateCmdUI() override;

protected:
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override;
    void OnStep(UINT id);
    void OnFillType();
    void OnSurfaceDisplay();
    void OnBorderDisplay();
    void OnMenuButton(UINT id);
    void OnProperties();
    void OnSurfacePick();
    void OnLineMode(UINT id);
    void OnPointPick();
    void OnPointHold();
    void OnSplitMode();
    void OnSplit();
    void OnJoinMode();
    void OnJoin();
    void OnRangeStep(UINT id);
    void OnRangeShape(UINT id);
    void OnEditFocus(UINT id);
    void OnEditChange(UINT id);
    void OnEditKillFocus(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    void ShowValues();
    void JoinDocument();
    void LeaveDocument();
    // The range's heights, "#######" for an unjoined surface, 34285 for mixed heights.
    void ShowHeights();
    void Redraw();
    // The fill types that open a window first: the direction window (3), the height
    // window (4) and the freeform dialog (7); false for the others.
    bool OpenFillWindow(int32_t type, bool range);
    void RunRangedFill(UINT id);
    // The direction window for the pick (Parting-planes state's pendingPick), the page
    // disabled until it closes.
    void OpenDirectionWindow(int32_t pick);
    // The views redrawn, then a message for a projection's refusal.
    void ReportEditResult(int32_t code);
    void RunOffsetCut(bool refill);
    void RunGap();
    void StartAutomaticProjection();
    // Split or join mode on or off; turning one on turns the other off. The range becomes
    // its start alone.
    void SetCutMode(bool split, bool on);

    CComboBox& Combo(int id);
    // The buttons' pictures for the modes the page is in.
    void ShowModePictures();
    // The typed height of edit `id` (start, end or range) applied; nothing when the text
    // is no number (a shown "several heights" or an unjoined surface's mark).
    void ApplyTypedHeight(int id);
    void ReadPickTolerance();
    MEditUnit& HeightEdit(int id) { return m_heightEdits[size_t(id - IDC_START_HEIGHT)]; }

    PartingPlanesState m_state;
    // The document's notifier heard while attached; the document may have been replaced since.
    MNotifier* m_notifier = nullptr;
    CComboBox m_fillType, m_borderDisplay, m_surfaceDisplay;
    CToolTipCtrl m_tips;
    static constexpr size_t kPictureButtons = 24;
    MButtonBitmap m_pictures[kPictureButtons];
    bool m_splitMode = false, m_joinMode = false;
    MEditUnit m_heightEdits[3] = {{true, false}, {true, false}, {true, false}};
    MEditUnit m_toleranceEdit{true, false};
    // The edit with the focus and whether it was typed in since: leaving it applies it.
    int m_focusedEdit = 0;
    bool m_editChanged = false, m_showing = false;
    bool m_pointHold = false;
    double m_pickTolerance = 1.0; // the user's length unit
};

} // namespace ToolingDesign
