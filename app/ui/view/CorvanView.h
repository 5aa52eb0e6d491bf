#pragma once
// The 3D view: the one view of the document template. It keeps the redraw requests under a
// lock and draws at the next paint through its composer, with the tab strip above the
// picture; it hands the mouse and the keys to the mouse manager, holding the capture while a
// button is down, and spins the camera on a 20 ms timer after a released rotation. Its
// command blockers forbid commands while a tool page covers it.
#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "mfcext/Extras.h"
#include "platform/win/LogFont.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSetView.h"
#include "platform/mfc/CDocView.h"
#include "document/ViewRulers.h"
#include "ui/preferences/overlays/NestingDensityOverlay.h"
#include "ui/view/ICommandBlocker.h"
#include "ui/view/ViewComposer.h"

class CTabCtrlView;
class CWebBrowserCtrl;
class SceneTabs;
class MPopupMenu;
class IVDisplaySurface;
class IVRender;
class CCorvanView;
struct ViewFrameLayers;

// The view asks its back-end objects to be made again.
constexpr UINT WM_VIEW_RENDER_RETRY = WM_USER + 729;
// The main frame's "View.Zoom.Window": the view enters the zoom-window mode.
constexpr UINT WM_VIEW_ZOOM_WINDOW = 32812;
// The tooling asks the view to enter or leave the draft marking.
constexpr UINT WM_VIEW_DRAFT_MARKING = WM_USER + 410;
// The alignment tools tell the view about their step.
constexpr UINT WM_VIEW_ALIGNMENT = WM_USER + 401;

namespace CorvanCore {
struct IntegerBox;
class IRenderingContext;
class Part;
} // namespace CorvanCore

// A coordinate system as the view's display switch sees it.
struct ViewCoordinateSystem {
    std::wstring name;
    std::function<void(bool visible)> setVisible;
};

// What the marking tools take: tolerances in radians and internal units.
struct ViewMarkingParameters {
    double angleTolerance = 0;
    double distanceTolerance = 0;
    bool firstSwitch = true;
    bool secondSwitch = true;
};

// The tooling module's object behind the mould commands: two three-valued settings (0, 1, 2)
// and a flag, its controls and its window.
class IViewToolingCommandObject {
public:
    virtual ~IViewToolingCommandObject() = default;
    virtual int GetSetting(int which) const = 0;
    virtual void SetSetting(int which, int value) = 0;
    virtual bool GetFlag() const = 0;
    virtual void Refresh() = 0;
    // The stored values go to its controls.
    virtual void UpdateControls() = 0;
    virtual void SetPartingBorderDisplay(bool on) = 0;
    virtual HWND GetWindow() const = 0;
};

// A report's failure: its message and its detail, shown joined by ". " when both are there.
struct ViewReportFailure {
    std::wstring message;
    std::wstring detail;
    std::wstring Text() const
    {
        return message.empty() || detail.empty() ? message + detail : message + L". " + detail;
    }
};

// What the undercut detector's dialog gives: the draft angle and whether the regions are
// coloured (else marked).
struct ViewUndercutChoice {
    float angle = 0;
    bool colours = false;
};

// What the parting-line dialog gives: the draft angle and how far side regions grow, in
// degrees.
struct ViewPartingLineChoice {
    float angle = 0;
    float sideRegionAngle = 0;
};

// A picture file to write and the background it is drawn on.
struct ViewImageChoice {
    std::wstring path;
    COLORREF background = RGB(255, 255, 255);
};

// The tree-support editor of the support generation: its tool kind (0 none, 1 to 7), its
// current interaction and the starts of its tools.
class IViewTreeSupportEditor {
public:
    virtual ~IViewTreeSupportEditor() = default;
    virtual int GetToolKind() const = 0;
    virtual void SetToolKind(int kind) = 0;
    virtual void StopInteraction() = 0;
    virtual void Start() = 0;
    virtual void StartNodeSlide() = 0;
    virtual void StartNodeSlideAlternative() = 0;
    virtual void StartNodeSlideManager() = 0;
};

// What the view asks of the frame and the application above it; they fill it in.
struct CorvanViewHooks {
    // The application's check of its file associations (it may ask the user).
    std::function<void()> checkFileAssociations;
    // The address of the information page (the start page installed with the program when
    // empty).
    std::function<std::wstring()> informationPageUrl;
    // Called once the browser window exists and shows the page above: may send it to
    // another address later (the information server's page, once known).
    std::function<void(CWebBrowserCtrl&)> startInformationPage;
    // Fits the data set's camera to its items; `itemBox` takes the items' boxes only.
    std::function<void(CorvanCore::DataSet*, bool itemBox)> fitViewPointToDataSet;
    // The frame is told that the 2D view mode of the active data set changed.
    std::function<void(bool on)> twoDModeChanged;
    // Whether the active data set's supports are shown see-through, and turning that off.
    std::function<bool(CorvanCore::DataSet*)> supportTransparency;
    std::function<void(CorvanCore::DataSet*)> clearSupportTransparency;
    // The tooling quotation's wall-thickness page takes the new back-end type.
    std::function<void(int type)> backEndChanged;
    // The application modes the view's commands ask about.
    std::function<bool()> supportGenerationMode;
    std::function<bool()> fixtureDesignMode;
    // The application mode: 0 normal, 1 support generation, 2 tooling, 3 alignment, 6 tooling
    // quotation.
    std::function<int()> applicationMode;
    // The application switches from the module it is in to the given one (0 main, 1 support).
    std::function<void(int module)> switchModule;
    // The section mode takes the handler that turns the camera perpendicular onto the
    // triangle the user picks.
    std::function<void()> startPerpendicularView;
    // Fits the data set's camera to a box (internal units).
    std::function<void(CorvanCore::DataSet*, const CorvanCore::IntegerBox&)> fitViewPointToBox;
    // Whether the data set's slice manager holds stored slices.
    std::function<bool(CorvanCore::DataSet*)> hasStoredSlices;
    // Whether the main frame's tooling window shows.
    std::function<bool()> toolingWindowVisible;
    // The main frame's marking options take the marking parameters.
    std::function<void(const ViewMarkingParameters&)> applyMarkingParameters;
    // Deletes the data set's selected measurements; false when none is selected.
    std::function<bool(CorvanCore::DataSet*)> deleteSelectedMeasurements;
    // The cut tool: whether its preview shows, and its whole reset (state, cutting line,
    // preview, the frame's cut window).
    std::function<bool()> cutPreviewShown;
    std::function<void()> resetCutTool;
    // The tool sheet shows the measurement page for a distance kind (0 point to point, 7
    // thickness).
    std::function<void(int kind)> showMeasurementPage;
    // Whether a modeless tool dialog is open, the collision result windows show and the
    // propagation dialog shows.
    std::function<bool()> modelessToolDialogOpen;
    std::function<bool()> collisionResultsShown;
    std::function<bool()> propagationDialogShown;
    // The shell opens a document; `nameId` names it in the error message.
    std::function<void(const std::wstring& path, UINT nameId)> openDocument;
    // The shell opens the program's manual (Help.Manual); without it the command does nothing.
    std::function<void()> openManual;
    // The support module: its two-state display setting, and the refresh of its parameter
    // page.
    std::function<bool()> supportDisplaySetting;
    std::function<void(bool on)> setSupportDisplaySetting;
    std::function<void()> refreshSupportParameterPage;
    // After supports were made for parts: the support module's surface list shows them.
    std::function<void()> refreshSupportSurfaceList;
    // The process's tree-support editor (null without one).
    std::function<IViewTreeSupportEditor*()> treeSupportEditor;
    // The tooling module's command object of the view (null without one).
    std::function<IViewToolingCommandObject*()> toolingCommandObject;
    // The document's tooling data enters or ends the draft marking.
    std::function<void()> beginDraftMarking;
    std::function<void()> endDraftMarking;
    // The slice-preview page takes the slicing settings of the data set's machine (a default
    // machine's without one).
    std::function<void(CorvanCore::DataSet*)> slicePreviewTakeSettings;
    // Whether an item is a perforator cone (they change the picture when they come or go).
    std::function<bool(CorvanCore::IDataItem*)> isPerforatorCone;
    // The database's unit code, which the measurement tools follow.
    std::function<int()> databaseUnitCode;
    // The coordinate systems of the data set's coordinate-system manager (made when absent).
    std::function<std::vector<ViewCoordinateSystem>(CorvanCore::DataSet*)> coordinateSystems;
    // Commands bound on the view whose work belongs to other tools (the fix pages' command,
    // stepping through supports, the interactive part moves): the command and its update.
    std::function<void(UINT id)> delegatedCommand;
    std::function<void(CCmdUI&)> delegatedUpdate;
    // The state of the document's tooling project (0 without one); in states 1 and 2 the
    // view's context menu is the tooling one.
    std::function<int()> toolingProjectState;
    // The tool sheet's current page, which takes the commands of the tooling context menu
    // (null: none; the main window then does).
    std::function<CWnd*()> currentToolSheetPage;
    // How many docking bars the main frame holds.
    std::function<int()> frameDockBarCount;
    // The support surface list page selects an entry (0: none, else a surface's index plus 1).
    std::function<void(int32_t entry)> selectSupportSurfaceEntry;
    // The state the first part's support surface reports (1: ready; taken as ready without
    // the hook).
    std::function<int()> firstPartSupportState;
    // The distance page's three snapping switches (all on while the page does not exist).
    std::function<std::optional<std::array<bool, 3>>()> distanceSnapping;
    // Brings the user unit in line with the data set (its machine's or the preferences').
    std::function<void(CorvanCore::DataSet*)> updateUserUnit;
    // The undercut detector's dialog (nothing when cancelled), and the tooling's part of the
    // document in the tooling mode.
    std::function<std::optional<ViewUndercutChoice>()> undercutDialog;
    // The parting-line dialog (nothing when cancelled).
    std::function<std::optional<ViewPartingLineChoice>()> partingLineDialog;
    std::function<CorvanCore::Part*()> toolingPart;
    // The spreadsheet program of the reports: whether it is there, and the tooling-quotation
    // spreadsheet made from a template (the failure it recorded, nothing when it worked).
    std::function<bool()> spreadsheetAvailable;
    std::function<std::optional<ViewReportFailure>(const std::wstring& templatePath)> makeQuotationSpreadsheet;
    // The tooling comparison workbook from a template, over a folder of quotation files the
    // report asks for (nothing when it worked or the user cancelled).
    std::function<std::optional<ViewReportFailure>(const std::wstring& templatePath)> makeToolingComparison;
    // The image dialog of "View.ExportToJpeg": the file and the background chosen, nothing
    // when cancelled.
    std::function<std::optional<ViewImageChoice>()> askJpegExport;
    // The print dialog of the view, on the software back-end, with the print font it may
    // change.
    std::function<void(CCorvanView&, LOGFONTW& font)> runPrintDialog;
    // Told whenever every item's cached render data are dropped (the renderers beside the
    // scene drop theirs with them).
    std::vector<std::function<void()>> renderingDataDiscarded;
};

// Sent through the document's notifier when transparency moved the view to or from the
// software back-end.
struct TransparencyModeChanged : INotification {};

class CCorvanView : public MFCA::CmdTargetAdapter<MFCA::WndAdapter<CView>>, public CorvanCore::DataSetView {
    DECLARE_DYNCREATE(CCorvanView)
    using Base = MFCA::CmdTargetAdapter<MFCA::WndAdapter<CView>>;

public:
    static constexpr int kTabStripHeight = 24;
    static constexpr UINT kSpinTimerMs = 20;
    // How often a refused spin timer is asked for again before the spin ends.
    static constexpr int kSpinTimerRetries = 3;
    // The new-project name a mesh file opened as the document gets.
    static constexpr UINT kNewProjectTitle = 138;
    // The context menus: the view's (in a tooling project, and on empty space in the select
    // mode), and the cut mode's.
    static constexpr UINT kContextMenu = 474;
    static constexpr UINT kCutContextMenu = 665;

    static CorvanViewHooks& Hooks();
    // The view's window messages on its window dispatcher; its commands come with the
    // command tables of the tools that own them.
    static void RegisterCommandHandlers(MFCA::CmdMessageDispatcher& commands, MFCA::WndMessageDispatcher& messages);
    // Leaves the active mouse mode, and the marking or tooling modes it uncovers.
    static void LeaveMode();

    CCorvanView();
    ~CCorvanView() override;

    // The view's own menu (zoom to fit, rotate, pan, select) at a client point, its commands
    // going to the main window: a right click on empty space in the select mode.
    void ShowViewMenu(CPoint client);

    void OnDraw(CDC*) override {}
    // The view's own commands wait while an operation's step runs, as the frame's do: its
    // context menus and other windows send them to it, past the frame's gate.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;

    // The view does not own its blockers; each takes itself out again.
    void AddCommandBlocker(ICommandBlocker* blocker) { m_blockers.push_back(blocker); }
    void RemoveCommandBlocker(ICommandBlocker* blocker);
    bool IsCommandBlocked(UINT id) const;
    const std::vector<ICommandBlocker*>& GetCommandBlockers() const { return m_blockers; }
    // Set while an interaction owns the mouse; the frame's drawn markings wait for it.
    bool IsInteractionLocked() const { return m_interactionLock; }
    void SetInteractionLock(bool on) { m_interactionLock = on; }
    // The redraw gate under its older name: off while a long call runs.
    bool IsRenderingEnabled() const;
    void SetRenderingEnabled(bool on) { EnableRedraw(on); }

    CorvanCore::DataSet* GetDataSet() override;
    void RequestRedraw() override;
    void RequestOverlayRedraw() override;
    bool EnableRedraw(bool on) override;
    void Set2DViewMode(bool on) override;
    bool Is2DViewMode() override;

    void OnInitialUpdate() override;
    // A hint above 0 fits the camera; hint 2 also turns it to the iso view (not in 2D).
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
    bool IsSpinning() const { return m_cameraTimerId != 0; }
    bool IsListenerAttached() const { return m_listenerAttached; }
    // The background of the active data set: the parts scene's, a platform's or a scene's.
    COLORREF GetBackgroundColour();

    // Makes the back-end, the surface and the composer fit the preferred type and the
    // window's size: the preferred back-end, else the one before, else software; the
    // preference then names the one that runs.
    void UpdateRenderSurface();
    // Answers the type in use before; the same type without `force` changes nothing.
    int SwitchRenderBackEnd(int type, bool force);
    // To the software back-end while parts or supports are see-through (asking first unless
    // `noConfirmation`), back to the type before when they no longer are.
    void ApplyTransparencyMode(bool noConfirmation);
    // Nothing is see-through while no data set holds a part. The parts of every data set take
    // the mode and the transparency; the window marking cannot see through them and ends.
    void SetTransparencyMode(bool on, bool noConfirmation = false);
    bool GetTransparencyMode() const { return m_transparencyMode; }
    // The transparency the parts take while the mode is on (the transparency slider's value).
    void SetTransparency(float value);
    float GetTransparency() const { return m_transparency; }
    // The mode, or the see-through supports of the data set.
    bool IsTransparent();
    void ClearTransparency();
    // Turns the camera perpendicular onto the data set's current section plane.
    void LookAtSectionPlane();
    // Whether some selected part of the data set has marked triangles.
    bool HasMarkedTriangles();
    // Every part of the data set takes a new random colour.
    void RandomisePartColours();
    // The support placing: ended (the application's flag cleared), or kept in line with the
    // support page.
    void EndSupportPlacing();
    void SyncSupportPlacing(bool pageWantsPlacing);
    // Ends picking and placing parts (the frame calls it too) when the application's flag
    // says it runs, leaving its modes.
    void EndPickAndPlace();
    // Every part of every data set takes the preferences' smooth-shading switch into its
    // material and makes its render data again.
    void ApplyMaterialPreference();
    // The support surface list shows the current surface of the one selected part's support
    // (support generation mode only).
    void RefreshSupportSurfaceList();
    // The support mode ends outside the support generation mode, and inside it while the
    // first part's support surface is not ready.
    void CheckSupportMode();
    // The render benchmark: 100 full frames of a rotation drag, then one result appended to
    // the render-test results.
    void RunRenderTest();
    bool GetSupportToggle() const { return m_supportToggle; }
    bool IsFrameRateShown() const { return m_frameRateShown; }
    class PerformanceMeasurer;
    // Made with the window; null before.
    PerformanceMeasurer* GetPerformanceMeasurer() const { return m_performanceMeasurer.get(); }
    // A camera drag starts or ends: slow full frames make it run in fast frames.
    void SetInteracting(bool on) override;
    // Every item rebuilds the render data it cached for the old back-end at its next drawing.
    static void DiscardAllRenderingData();
    static int GetTypeBeforeTransparency();
    // Command 33514: the software back-end's light mode for supports.
    void OnSupportToggle();

    // The surface this window draws on and a new composer over it; null takes both away.
    // Until the back-end switching makes them, the owner hands them over here. A new
    // surface invalidates the window for a full frame.
    void SetDisplaySurface(std::unique_ptr<IVDisplaySurface> surface);
    IVDisplaySurface* GetDisplaySurface() const { return m_surface.get(); }
    ViewComposer* GetComposer() const { return m_composer.get(); }
    // Other passes for a paint than the view's own frame drawing (off-screen tools, tests).
    void SetPasses(ComposedPaint passes) { m_passes = std::move(passes); }
    ComposedPaint OwnPasses();
    // The layers the neighbouring tools add to every view's frames.
    static ViewFrameLayers& FrameLayers();
    // The 3D pass: camera, section planes, lights, the items, then (unless in fast frames)
    // the further layers, and the orientation indicator.
    void Draw3DPass(CorvanCore::IRenderingContext& context);
    // The overlay pass; off screen it leaves out the rulers, the mouse mode and the status
    // text.
    void DrawOverlayPass(CorvanCore::IRenderingContext& context, bool offScreen);
    // The scene box (items, further boxes, 2.5 per cent margins) gives the depth range;
    // the first set-up also centres the camera on it and takes the standard view.
    void SetupCamera(CorvanCore::DataSet& set, IVRender* renderer);
    CorvanCore::IntegerBox SceneBox(CorvanCore::DataSet& set);
    void ApplySectionPlanes(CorvanCore::IRenderingContext& context);
    void DrawRenderableItems(CorvanCore::IRenderingContext& context);
    // The rulers shown at the last paint, which left the 3D viewport room for them.
    const ViewRulers::State& GetRulerState() const { return m_rulerState; }
    // The active data set seen from another camera into another surface and context (the
    // printing of the view); the data set's camera is given back on every way out. Without
    // a background colour the main scene's is used.
    void DrawViewPointInto(const CorvanCore::ViewPoint& viewPoint, IVDisplaySurface* surface, CDC* dc,
                           std::optional<COLORREF> background = std::nullopt);
    // The rulers around the viewport, on the overlay pass's device context.
    void DrawRulers(CorvanCore::IRenderingContext& context);
    // The document's label outline at its real size over the view, while there is one.
    void DrawLabelPreview(CorvanCore::IRenderingContext& context);
    CTabCtrlView* GetTabStrip() const { return m_tabs.get(); }
    // One tab per scene: made again from the database, or moved on to the next scene.
    void RebuildSceneTabs();
    void ActivateNextScene();
    SceneTabs& GetSceneTabs() { return *m_sceneTabs; }
    // The information page's browser, a window from the first initial update on.
    CWebBrowserCtrl* GetInformationBrowser() const { return m_infoPage.get(); }
    // The nesting-density display: its columns exist exactly while it is on.
    void ShowNestingDensity(bool on);
    bool IsNestingDensityShown() const { return m_densityColumns.has_value(); }

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnSize(UINT type, int cx, int cy);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnLButtonDown(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnMButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnMButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonDblClk(UINT flags, CPoint point);
    void OnMButtonDblClk(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    // The capture taken by another window, or the focus lost, while the left button is held:
    // the release will never come here, so the press ends now as a release would end it.
    void OnCaptureChanged(CWnd* next);
    void OnKillFocus(CWnd* next);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnKeyUp(UINT key, UINT repeat, UINT flags);
    void OnChar(UINT ch, UINT repeat, UINT flags);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void OnTimer(UINT_PTR id);
    void OnContextMenu(CWnd* wnd, CPoint point);
    // "Edit.Select": the select mode on, or left when it is on.
    void OnSelectCommand();
    void EndLostLeftPress();
    void SendLostRelease();
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    DECLARE_MESSAGE_MAP()

    // Dispatcher-bound messages.
    LRESULT OnMouseLeaveMessage(WPARAM, LPARAM);
    LRESULT OnZoomWindowMessage(WPARAM, LPARAM);
    // The alignment tools' step (`wParam`: the data set's `MAlignData`).
    LRESULT OnAlignmentMessage(WPARAM data, LPARAM);
    LRESULT OnRenderRetryMessage(WPARAM force, LPARAM);
    LRESULT OnDisplayChangeMessage(WPARAM, LPARAM);

private:
    class MouseDispatch;
    friend struct ViewCommandAccess;
    // The view's own commands (ViewCommands.cpp).
    static void RegisterViewCommands(MFCA::CmdMessageDispatcher& commands);
    // Those of the tools, the marking, measuring, reports and help (ViewToolCommands.cpp).
    static void RegisterToolCommands(MFCA::CmdMessageDispatcher& commands);
    // Those of the picture export, the clipboard copy and printing (ViewPictureExport.cpp).
    static void RegisterPictureCommands(MFCA::CmdMessageDispatcher& commands);
    // Those of the support and tooling modes (ViewSupportCommands.cpp).
    static void RegisterSupportCommands(MFCA::CmdMessageDispatcher& commands, MFCA::WndMessageDispatcher& messages);
    // The tooling's draft marking: request 0 ends it, 1 to 4 enter it.
    LRESULT OnDraftMarkingMessage(WPARAM request, LPARAM);
    CorvanCore::ICameraInteraction* Camera();
    bool NavigationBlocked() const;
    // Whether the press goes on to the manager: it captures the mouse, and false when a
    // customised shortcut took the press.
    using BoundHandler = bool (CorvanCore::IMouseManager::*)(uint32_t, POINT);
    bool BeginPress(BoundHandler bound, UINT flags, CPoint point);
    using DoubleClickHandler = void (CorvanCore::IMouseManager::*)(uint32_t, POINT);
    void ForwardDoubleClick(BoundHandler bound, UINT flags, CPoint point, DoubleClickHandler handler);
    void StartSpinTimer();
    void StopSpinTimer();
    void StepSectionPlane(int direction);
    bool IsTransparencyWanted();
    void TurnTransparencyOff();
    void AfterBackEndChange();
    void RebuildComposer();
    void SendDocumentNotification(int32_t code);
    void NotifyTransparencyModeChanged();
    void ApplyTransparencyToParts();
    void ApplyTransparencyTo(CorvanCore::Part& part);

    // The view hears the database (through its proxy) and the document.
    struct Listener : MListener {
        CCorvanView& view;
        explicit Listener(CCorvanView& v) : view(v) {}
        void OnNotify(INotification* notification) override;
    };
    void AttachListener();

    void InvalidateClient();
    void PaintFrame(CDC& dc);
    void PaintUnusable(CDC& dc, const RECT& client);

    Listener m_listener{*this};
    // Loaded on first use.
    std::unique_ptr<MPopupMenu> m_contextMenu;
    std::unique_ptr<MPopupMenu> m_cutContextMenu;
    bool m_listenerAttached = false;
    std::vector<ICommandBlocker*> m_blockers;
    std::unique_ptr<CTabCtrlView> m_tabs;
    std::unique_ptr<SceneTabs> m_sceneTabs;
    std::unique_ptr<CWebBrowserCtrl> m_infoPage;
    std::unique_ptr<IVDisplaySurface> m_surface;
    std::unique_ptr<ViewComposer> m_composer;
    ComposedPaint m_passes;
    UINT_PTR m_cameraTimerId = 0;
    bool m_mouseTracking = false;
    CPoint m_rightButtonDown{-1, -1};
    // A left press the modes were told of and whose release has not come yet.
    bool m_leftPressHeld = false;
    // The release of a lost press went to the modes already: the late real one is swallowed.
    bool m_lostReleaseSent = false;
    // Lost while a press or move was being handled: delivered once that handler returns, so
    // that no mode hears its release inside its own press or move.
    bool m_lostReleasePending = false;
    int m_mouseDispatchDepth = 0;
    std::unique_ptr<PerformanceMeasurer> m_performanceMeasurer;
    std::unique_ptr<CorvanCore::ICameraInteraction> m_cameraInteraction;
    bool m_firstInitialUpdate = true;
    bool m_transparencyMode = false;
    bool m_supportToggle = false;
    float m_transparency = 0.5f;
    // A retry that still left nothing to draw on: paints ask no more until the window's size or
    // the display changes, or the retry message and the paint it forces would feed each other.
    bool m_retryFailed = false;
    bool m_frameRateShown = false;
    CorvanCore::ViewPoint m_savedViewPoint;
    std::optional<NestingDensityColumns> m_densityColumns;
    ViewRulers::State m_rulerState;
    // Guards the gate and the pending flags; the paint copies and clears the flags under it
    // and draws outside it, so a request made while drawing waits for the next paint.
    mutable std::mutex m_viewLock;
    bool m_redrawEnabled = true;
    bool m_interactionLock = false;
    bool m_fullRedrawPending = true;
    bool m_overlayRedrawPending = true;
};
