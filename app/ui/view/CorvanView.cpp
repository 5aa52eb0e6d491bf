/*
 * Runs the 3D view from construction to destruction, paints it and turns model changes into
 * redraws. Requests set pending flags under m_viewLock and invalidate the window; OnPaint then
 * asks for new back-end objects, validates an empty view, composes a frame or writes a plain text,
 * depending on what exists. The composer refers to the surface, so it is dropped before the
 * surface is replaced or destroyed. Once OnInitialUpdate has attached the listener, database and
 * document notifications update tabs, transparency and the picture. Work of the frame and
 * application goes through Hooks(), whose entries may be empty and are tested before they are
 * called.
 */
#include "ui/view/CorvanView.h"

#include <algorithm>

#include "document/CorvanDoc.h"
#include "document/commands/CommandReasons.h"
#include "document/FrontEndSlots.h"
#include "guicontrols/menus/MPopupMenu.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/ViewProperties.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "render/DisplaySurface.h"
#include "render/RenderFactory.h"
#include "ui/view/InformationBrowser.h"
#include "ui/view/PerformanceMeasurer.h"
#include "ui/view/SceneTabs.h"
#include "ui/view/TabCtrlView.h"

namespace {
constexpr UINT kNoPictureText = 15;
// The application tells that the database's unit changed.
constexpr int32_t kUnitChanged = 31;

// PaintFrame reads these again for every frame with a non-empty picture area, so a changed
// preference shows at the next paint without a notification of its own.
ViewRulers::Settings RulerSettings()
{
    constexpr wchar_t kRulers[] = L"Visualisation/Rulers";
    ViewRulers::Settings settings;
    settings.show = CorvanCore::GetPreference<bool>(kRulers, L"show", true);
    settings.bottom = CorvanCore::GetPreference<bool>(kRulers, L"bottom", true);
    settings.left = CorvanCore::GetPreference<bool>(kRulers, L"left", true);
    return settings;
}
} // namespace

// Lets the MFC document template create the view from its runtime class, which needs the
// constructor without arguments.
IMPLEMENT_DYNCREATE(CCorvanView, CView)

BEGIN_MESSAGE_MAP(CCorvanView, CView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_CONTEXTMENU()
ON_WM_SETCURSOR()
ON_WM_CHAR()
ON_WM_MOUSEMOVE()
ON_WM_CAPTURECHANGED()
ON_WM_KILLFOCUS()
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
ON_WM_MBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONUP()
ON_WM_MBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_MBUTTONDBLCLK()
ON_WM_RBUTTONDBLCLK()
ON_WM_TIMER()
ON_WM_MOUSEWHEEL()
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_COMMAND(32847, OnSelectCommand)
END_MESSAGE_MAP()

CorvanViewHooks& CCorvanView::Hooks()
{
    // One set shared by all views and made on first use, so it can be filled in before any view
    // exists, whatever the order in which other statics are initialised.
    static CorvanViewHooks hooks;
    return hooks;
}

// The scene tabs take the controller of the tab strip, so m_tabs must be constructed first.
// Members are initialised in the order of their declaration, not of this list: keep m_tabs
// declared above m_sceneTabs. They are then also destroyed in the right order, the scene tabs
// before the strip.
CCorvanView::CCorvanView()
    : m_tabs(std::make_unique<CTabCtrlView>()), m_sceneTabs(std::make_unique<SceneTabs>(m_tabs->GetController())),
      m_infoPage(std::make_unique<CWebBrowserCtrl>())
{
    RegisterCommandHandlers(_GetDefaultCmdMessageDispatcher(), _GetDefaultWndMessageDispatcher());
    if (CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance())
        mouse->RegisterViewModes(this);
    // The result is not needed here. The call has to follow RegisterViewModes because the camera
    // interaction is built over one of the modes registered there.
    Camera();
    m_passes = OwnPasses();
}

// Fills the dispatchers it is given: four tables of commands, then the window messages handled
// through the dispatcher instead of the MFC message map above. The handlers bound here receive
// both message parameters in their raw form.
void CCorvanView::RegisterCommandHandlers(MFCA::CmdMessageDispatcher& commands, MFCA::WndMessageDispatcher& messages)
{
    RegisterViewCommands(commands);
    RegisterToolCommands(commands);
    RegisterPictureCommands(commands);
    RegisterSupportCommands(commands, messages);
    using MFCA::Param::LParam;
    using MFCA::Param::WParam;
    MFCA::SetMessageHandler<WParam, LParam>(messages, WM_MOUSELEAVE, &CCorvanView::OnMouseLeaveMessage);
    MFCA::SetMessageHandler<WParam, LParam>(messages, WM_VIEW_ZOOM_WINDOW, &CCorvanView::OnZoomWindowMessage);
    MFCA::SetMessageHandler<WParam, LParam>(messages, WM_VIEW_ALIGNMENT, &CCorvanView::OnAlignmentMessage);
    MFCA::SetMessageHandler<WParam, LParam>(messages, WM_VIEW_RENDER_RETRY, &CCorvanView::OnRenderRetryMessage);
    MFCA::SetMessageHandler<WParam, LParam>(messages, WM_DISPLAYCHANGE, &CCorvanView::OnDisplayChangeMessage);
}

BOOL CCorvanView::PreCreateWindow(CREATESTRUCT& cs)
{
    // The tab strip and the information page are child windows inside the client area; without
    // WS_CLIPCHILDREN each painted frame would draw over them.
    cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    return CView::PreCreateWindow(cs);
}

// The measurer is made in OnCreate, and only when there is an application. Until then an
// interaction passes without being measured.
void CCorvanView::SetInteracting(bool on)
{
    if (!m_performanceMeasurer)
        return;
    if (on)
        m_performanceMeasurer->BeginInteraction();
    else
        m_performanceMeasurer->EndInteraction();
}

CCorvanView::~CCorvanView()
{
    // Windows removes a window's timers together with the window, so there is something to kill
    // only while the handle still exists.
    if (m_cameraTimerId && m_hWnd)
        KillTimer(m_cameraTimerId);
    // The manager outlives the view; the modes made for it hold it as their owner. The
    // camera interaction is built over one of them.
    m_cameraInteraction.reset();
    if (CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance())
        mouse->UnregisterViewModes(this);
    // The items' render data belong to this view's back-end.
    DiscardAllRenderingData();
    // The composer refers to the surface.
    m_composer.reset();
    m_surface.reset();
}

// Answering TRUE ends the MFC command routing, so a refused command is not offered to the document
// either. The reason goes to the frame's message line when the view has a frame.
BOOL CCorvanView::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    if (RefuseWhileStepRuns(code, extra, info, [this](const wchar_t* status) {
            if (CFrameWnd* frame = GetParentFrame())
                frame->SetMessageText(status);
        }))
        return TRUE;
    return Base::OnCmdMsg(id, code, extra, info);
}

// Takes out one entry at most: a blocker added twice must be removed twice, and one that was never
// added is ignored.
void CCorvanView::RemoveCommandBlocker(ICommandBlocker* blocker)
{
    const auto found = std::find(m_blockers.begin(), m_blockers.end(), blocker);
    if (found != m_blockers.end())
        m_blockers.erase(found);
}

// One objection is enough, even if the other blockers would let the command pass. With no blockers
// nothing is forbidden.
bool CCorvanView::IsCommandBlocked(UINT id) const
{
    return std::any_of(m_blockers.begin(), m_blockers.end(),
                       [id](const ICommandBlocker* blocker) { return blocker->IsBlocked(id); });
}

bool CCorvanView::IsRenderingEnabled() const
{
    std::lock_guard<std::mutex> lock(m_viewLock);
    return m_redrawEnabled;
}

// Null without an application, a database or an active data set, so callers have to test the
// result.
CorvanCore::DataSet* CCorvanView::GetDataSet()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    return database ? database->GetActiveDataSet() : nullptr;
}

// The main data set, or none, takes "background"; another data set takes the platform colour while
// a machine is active and the scene colour otherwise. The colour is looked up at each call, so a
// changed preference needs only a redraw.
COLORREF CCorvanView::GetBackgroundColour()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    CorvanCore::DataSet* active = database ? database->GetActiveDataSet() : nullptr;
    const wchar_t* name = L"background";
    MColor fallback(0.784f, 0.784f, 1, 1);
    if (active && active != database->GetMainDataSet()) {
        if (MachineLayer::GetActiveMachine(database)) {
            name = L"background_platforms";
            fallback = MColor(0.56f, 0.54f, 1, 1);
        } else {
            name = L"background_scenes";
            fallback = MColor(0.684f, 0.684f, 1, 1);
        }
    }
    const MColor c = CorvanCore::GetPreference<MColor>(L"Visualisation/Colors/Other", name, fallback);
    // Limits the component to 0..1, as anything outside would not fit a byte, and adds 0.5 to
    // round to nearest: 0.784 gives 199.92 + 0.5 = 200.42, so 200. The first fallback thus becomes
    // RGB(200, 200, 255).
    const auto byte = [](float v) { return BYTE(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return RGB(byte(c.red), byte(c.green), byte(c.blue));
}

// Does nothing before the window exists; the pending flags start out true, so the first paint
// still draws everything. FALSE asks for no background erase, which would flicker before the
// composed picture arrives.
void CCorvanView::InvalidateClient()
{
    if (m_hWnd)
        InvalidateRect(nullptr, FALSE);
}

// Many requests before a paint cost one invalidation, because a set flag means that the window was
// already invalidated or that the gate or a missing surface holds the drawing back. The mutex is
// not recursive: nothing called while it is held may make another request.
void CCorvanView::RequestRedraw()
{
    std::lock_guard<std::mutex> lock(m_viewLock);
    if (m_fullRedrawPending)
        return;
    // A full redraw always brings the overlays with it.
    m_fullRedrawPending = true;
    m_overlayRedrawPending = true;
    InvalidateClient();
}

// Leaves the full flag alone, so PaintFrame can ask for the overlay pass without the 3D pass. A
// full request that follows still gets through, since it tests its own flag.
void CCorvanView::RequestOverlayRedraw()
{
    std::lock_guard<std::mutex> lock(m_viewLock);
    if (m_overlayRedrawPending)
        return;
    m_overlayRedrawPending = true;
    InvalidateClient();
}

// Answers the state before the call, which lets callers nest: each keeps the answer and hands it
// back at its end. An inner caller that closes a closed gate gets false and restores false, and
// only the outer one opens it again.
bool CCorvanView::EnableRedraw(bool on)
{
    std::lock_guard<std::mutex> lock(m_viewLock);
    if (on == m_redrawEnabled)
        return on;
    // Paints that came while the gate was closed left the window valid and the flags set. Later
    // requests return early on those flags, so without this invalidation the waiting picture would
    // not be drawn.
    if (on && (m_fullRedrawPending || m_overlayRedrawPending))
        InvalidateClient();
    const bool previous = m_redrawEnabled;
    m_redrawEnabled = on;
    return previous;
}

// Needs the window to exist when a surface is given, as the composer is made with its client
// device context.
void CCorvanView::SetDisplaySurface(std::unique_ptr<IVDisplaySurface> surface)
{
    m_composer.reset();
    m_surface = std::move(surface);
    if (m_surface) {
        CClientDC dc(this);
        m_composer = std::make_unique<ViewComposer>(m_surface.get(), &dc);
        // The flags are set directly because RequestRedraw returns without invalidating when a
        // full redraw is already pending, which is the usual state after paints that had no
        // surface.
        std::lock_guard<std::mutex> lock(m_viewLock);
        m_fullRedrawPending = m_overlayRedrawPending = true;
        InvalidateClient();
    }
}

int CCorvanView::OnCreate(LPCREATESTRUCT cs)
{
    if (CView::OnCreate(cs) == -1)
        return -1;
    RECT client{};
    // A strip that cannot be created does not fail the view: it goes on without tabs, and the
    // sizing and painting code tests the strip's handle.
    GetClientRect(&client);
    // The strip hears its controller once it has a window.
    if (m_tabs->Create(RECT{0, 0, client.right, kTabStripHeight}, this))
        RebuildSceneTabs();
    if (CorvanCore::Application* application = CorvanCore::Application::Instance())
        m_performanceMeasurer = std::make_unique<PerformanceMeasurer>(*this, application->GetRenderSettings());
    return 0;
}

void CCorvanView::OnSize(UINT type, int cx, int cy)
{
    CView::OnSize(type, cx, cy);
    // The strip may have failed to be created and the page exists only from the first initial
    // update on, so both handles are tested. With a height of 600 the page gets 576; with 10 it
    // gets 0, not -14.
    if (m_tabs->m_hWnd)
        m_tabs->MoveWindow(0, 0, cx, kTabStripHeight);
    // The page fills what the strip leaves, not a strip's height beyond the view's bottom.
    if (m_infoPage->m_hWnd)
        m_infoPage->MoveWindow(0, kTabStripHeight, cx, std::max(cy - kTabStripHeight, 0));
    // A new size is a new chance for the back-end, so paints may ask for a retry again. It is
    // cleared before the update, which may find out anew.
    m_retryFailed = false;
    UpdateRenderSurface();
}

void CCorvanView::OnPaint()
{
    // A surface whose window size could not be set has no composer: that is no surface yet.
    if (!m_surface || !m_composer || IsRenderDeviceLost()) {
        // Nothing to draw on: ask once for the back-end objects again. The paint is taken
        // (a window left invalid would be painted over and over until they come); the new
        // surface invalidates the window, and the pending redraw draws on it.
        CPaintDC dc(this);
        // Looks into the queue without taking anything out, so that several paints in a row leave
        // one retry message there. The 1 posted with it is the handler's force argument.
        MSG waiting{};
        if (!m_retryFailed &&
            !::PeekMessageW(&waiting, m_hWnd, WM_VIEW_RENDER_RETRY, WM_VIEW_RENDER_RETRY, PM_NOREMOVE))
            PostMessage(WM_VIEW_RENDER_RETRY, 1, 0);
        // If the flag was clear, this invalidates the window once more; the paint that follows
        // finds it set and leaves the window valid, so the painting comes to rest until a surface
        // arrives.
        RequestRedraw();
        return;
    }
    // The base class only validates the window here, as the view's OnDraw is empty.
    if (!GetDataSet()) {
        CView::OnPaint();
        return;
    }
    CPaintDC dc(this);
    RECT client{};
    GetClientRect(&client);
    if (m_surface->IsUsable())
        PaintFrame(dc);
    else
        PaintUnusable(dc, client);
}

// Takes the pending requests, fits the camera's viewport into the room below the strip and inside
// the rulers, adds the temporary overlays and lets the composer paint. The requests are given back
// if the composer could not paint.
void CCorvanView::PaintFrame(CDC& dc)
{
    bool full, overlay, enabled;
    {
        std::lock_guard<std::mutex> lock(m_viewLock);
        full = m_fullRedrawPending;
        overlay = m_overlayRedrawPending;
        enabled = m_redrawEnabled;
        // Behind a closed gate the requests stay pending, so that opening it draws them.
        if (enabled)
            m_fullRedrawPending = m_overlayRedrawPending = false;
    }
    RECT client{};
    GetClientRect(&client);
    // A minimised window has an empty client area; the camera then keeps its last viewport. With
    // an 800 x 600 client and a visible strip, the area handed to the ruler layout starts at 24
    // and is 800 x 576.
    if (client.right > client.left && client.bottom > client.top) {
        RECT area = client;
        if (m_tabs->m_hWnd && (m_tabs->GetStyle() & WS_VISIBLE))
            area.top += kTabStripHeight;
        const int width = area.right - area.left, height = area.bottom - area.top;
        if (width > 0 && height > 0) {
            const ViewRulers::Rect viewport =
                ViewRulers::Layout(m_rulerState, RulerSettings(), {area.left, area.top, width, height});
            GetViewPoint().SetViewportRect(viewport.x, viewport.y, viewport.width, viewport.height);
        }
    }
    // A copy for this paint only. Wrapping the member itself would put another layer around the
    // overlay pass with every frame.
    ComposedPaint passes = m_passes;
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    // Fast frames draw no frame rates, no mouse-mode overlay and no annotations.
    const bool fast = application && application->GetRenderSettings().fastFrame;
    const bool rates = m_frameRateShown && m_performanceMeasurer && application && !fast;
    CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance();
    const bool modes = mouse && mouse->HasModes() && !fast;
    const bool density = m_densityColumns && !fast;
    // The lambda draws in layers: the view's own overlays, the mouse mode, the nesting density,
    // and the frame rates on top. When none of the extras is wanted, the own pass runs unwrapped.
    if (density || rates || modes)
        passes.overlay = [this, area = client, rates, mouse, modes, density](CDC* memory) {
            // Calls the member, not the local copy: that one now holds this lambda and would call
            // itself without end.
            if (m_passes.overlay)
                m_passes.overlay(memory);
            if (modes) {
                // The overlay pass draws on a device context, never on the 3D back-end.
                CorvanCore::FixedRenderingContext context;
                context.dc = memory;
                context.viewPoint = &GetViewPoint();
                mouse->DrawModes(&context);
            }
            if (density) {
                const auto& source = NestingDensitySource();
                PaintNestingDensity(memory->GetSafeHdc(), area, *m_densityColumns, source ? source() : std::nullopt);
            }
            if (rates)
                m_performanceMeasurer->DrawFrameRates(*memory);
        };
    // Only a drawn full frame tells the scene's rate: an overlay-only paint or one another
    // view held back would read as a fast scene.
    const bool timed = enabled && full && m_performanceMeasurer;
    if (timed)
        m_performanceMeasurer->Start();
    // A fast frame is followed by another or by the full one, seldom by an overlay-only paint
    // (which then draws the frame again): its overlays go on the frame itself, sparing a copy.
    m_composer->KeepCleanPicture(!fast);
    // Behind a closed gate both requests are false, so neither a new 3D picture nor new overlays
    // are asked for.
    const bool painted = PaintComposed(*m_composer, &dc, enabled && full, enabled && overlay, GetBackgroundColour(), passes);
    if (timed)
        m_performanceMeasurer->Stop(painted);
    if (!painted && enabled) {
        // A paint was under way: what this one took waits for the next, which is asked for
        // now, as this paint leaves the window valid and later requests see one pending.
        {
            // Merged and not assigned, since a request made after the flags were cleared above may
            // have set one of them again.
            std::lock_guard<std::mutex> lock(m_viewLock);
            m_fullRedrawPending = m_fullRedrawPending || full;
            m_overlayRedrawPending = m_overlayRedrawPending || overlay;
        }
        ViewComposer::RepaintWhenDrawn(m_hWnd);
    }
}

// The tabs are kept either by the source set on the controller or by m_sceneTabs. While there is a
// source, m_sceneTabs must be left alone, here as in the listener.
void CCorvanView::RebuildSceneTabs()
{
    if (m_tabs->GetController().HasSource()) {
        m_tabs->GetController().Refresh();
        return;
    }
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    m_sceneTabs->Rebuild(application ? application->GetDatabase() : nullptr);
}

void CCorvanView::ActivateNextScene()
{
    if (m_tabs->GetController().HasSource())
        m_tabs->GetController().ActivateNextTab();
    else
        m_sceneTabs->ActivateNext();
}

// The optional is the switch itself: each switching on starts with fresh columns, and asking for
// the present state changes nothing. The display belongs to the overlay pass, so the 3D picture
// need not be drawn again.
void CCorvanView::ShowNestingDensity(bool on)
{
    if (on == m_densityColumns.has_value())
        return;
    if (on)
        m_densityColumns.emplace();
    else
        m_densityColumns.reset();
    RequestOverlayRedraw();
}

// Stands in for a frame when the surface exists but cannot be used, and therefore draws with GDI
// alone.
void CCorvanView::PaintUnusable(CDC& dc, const RECT& client)
{
    const COLORREF background = GetBackgroundColour();
    dc.FillSolidRect(&client, background);
    CString text;
    text.LoadString(kNoPictureText);
    RECT measure = client;
    // DT_CALCRECT draws nothing and answers the height of the wrapped text. The band then ends 2
    // pixels above the middle: in a client 600 high, a text of 32 runs from 266 to 298.
    const int textHeight =
        ::DrawTextW(dc.GetSafeHdc(), text.GetString(), -1, &measure, DT_CALCRECT | DT_CENTER | DT_WORDBREAK);
    const int bottom = (client.bottom - client.top) / 2 - 2;
    RECT band{client.left, bottom - textHeight, client.right, bottom};
    // The brightness runs from 0 to 3, and below half of it the text is white. RGB(200, 200, 255)
    // gives 655 / 255, about 2.57, so black text.
    const double sum = (GetRValue(background) + GetGValue(background) + GetBValue(background)) / 255.0;
    const int previousMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF previousColour = dc.SetTextColor(sum < 1.5 ? RGB(255, 255, 255) : RGB(0, 0, 0));
    ::DrawTextW(dc.GetSafeHdc(), text.GetString(), -1, &band, DT_CENTER | DT_WORDBREAK);
    dc.SetTextColor(previousColour);
    dc.SetBkMode(previousMode);
}

namespace {

constexpr int32_t kTopView = 5;
// The switch that resets and fits the view after every load, not only for a single part;
// the main frame's load fitting reads the same one.
constexpr wchar_t kResetChapter[] = L"View/Mode";
constexpr wchar_t kResetElement[] = L"reset_view_after_load";
constexpr int32_t kIsoFrontLeftTop = 7;
constexpr UINT kPickAndPlaceCommand = 32848; // "Edit.PickAndPlace"

// The exact substrings of a mesh file opened as the document.
bool IsMeshPath(const CString& path)
{
    const std::wstring p(path.GetString());
    for (const wchar_t* extension : {L".stl", L".STL", L".cvx", L".CVX"})
        if (p.find(extension) != std::wstring::npos)
            return true;
    return false;
}

} // namespace

bool CCorvanView::Is2DViewMode()
{
    const CorvanCore::DataSet* set = GetDataSet();
    return set && CorvanCore::Is2DViewMode(*set);
}

// The mode is a property of the active data set. The early return matters beyond saving work:
// entering the mode a second time would overwrite the saved camera with the top view, and leaving
// could not bring the old one back.
void CCorvanView::Set2DViewMode(bool on)
{
    CorvanCore::DataSet* set = GetDataSet();
    if (!set || Is2DViewMode() == on)
        return;
    CorvanCore::SetBoolProperty(*set, CorvanCore::kTwoDViewMode, on);
    CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance();
    if (mouse && mouse->IsMeasurementModeActive())
        mouse->OnCancel();
    if (on) {
        // Must come before the standard view is set, which changes this same camera.
        m_savedViewPoint = set->GetViewPoint();
        set->GetViewPoint().SetStandardView(kTopView);
        if (Hooks().twoDModeChanged)
            Hooks().twoDModeChanged(true);
        RequestRedraw();
        if (Hooks().fitViewPointToDataSet)
            Hooks().fitViewPointToDataSet(set, true);
    } else {
        set->SetViewPoint(m_savedViewPoint);
        if (Hooks().twoDModeChanged)
            Hooks().twoDModeChanged(false);
    }
    RequestRedraw();
    // Asks the data set again after the property was written, so the binding follows the new
    // state: no rotation in 2D, rotation otherwise.
    if (mouse)
        mouse->SetRotationBindingEnabled(!Is2DViewMode());
}

// May run again for the same view when another document is loaded; the file association check, the
// browser window and the listener are each guarded so that they are set up once.
void CCorvanView::OnInitialUpdate()
{
    if (m_firstInitialUpdate) {
        if (Hooks().checkFileAssociations)
            Hooks().checkFileAssociations();
        m_firstInitialUpdate = false;
    }
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    CDocument* document = GetDocument();
    if (document && IsMeshPath(document->GetPathName())) {
        // The mesh is not the project: saving must not overwrite it.
        CString title;
        title.LoadString(kNewProjectTitle);
        // FALSE keeps this placeholder name out of the list of recent files.
        document->SetPathName(title.GetString(), FALSE);
        document->SetTitle(title.GetString());
    }
    CorvanCore::DataSet* set = GetDataSet();
    // With the preference off, a data set holding exactly one part is still turned to the iso view
    // and fitted. In 2D mode the direction stays and only the fitting happens.
    const bool fitAtStart = CorvanCore::GetPreference<bool>(kResetChapter, kResetElement, false);
    if (set && (fitAtStart || CorvanCore::DataSet::CountParts(set, false) == 1)) {
        if (!Is2DViewMode()) {
            set->GetViewPoint().SetStandardView(kIsoFrontLeftTop);
            RequestRedraw();
        }
        if (Hooks().fitViewPointToDataSet)
            Hooks().fitViewPointToDataSet(set, false);
        RequestRedraw();
    }
    if (Hooks().updateUserUnit)
        Hooks().updateUserUnit(set);
    SendDocumentNotification(DocCodePartConvertedToUnit);
    // The test is needed because the command is a toggle: sent while the select mode is on, it
    // would leave that mode.
    if (CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance();
        mouse && !mouse->IsModeActive(CorvanCore::MouseModes::Select))
        OnSelectCommand();
    // The selection above ended a pick and place that the front end's page keeps going.
    if (CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance();
        mouse && DocumentFrontEnd::RestartsPickAndPlace(mouse->IsModeActive(CorvanCore::MouseModes::PickAndPlace)))
        if (CWnd* frame = AfxGetMainWnd(); frame && frame->m_hWnd)
            frame->SendMessage(WM_COMMAND, WPARAM(kPickAndPlaceCommand), 0);
    // The base class calls OnUpdate with hint 0, which applies the transparency mode and asks for
    // a redraw but leaves the camera alone.
    CView::OnInitialUpdate();
    // Created without WS_VISIBLE and with an empty rectangle, so the page stays hidden until
    // something shows it, and OnSize gives it its bounds. Without an address from the hook it
    // loads the local page.
    if (!m_infoPage->m_hWnd && m_infoPage->Create(L"InformationPageBrowser", WS_CHILD, RECT{}, this, 0)) {
        const std::wstring url = Hooks().informationPageUrl ? Hooks().informationPageUrl() : std::wstring();
        m_infoPage->NavigateByDispatch(url.empty() ? LocalInformationPageUrl() : url);
        if (Hooks().startInformationPage)
            Hooks().startInformationPage(*m_infoPage);
    }
    if (set && Hooks().fitViewPointToDataSet)
        Hooks().fitViewPointToDataSet(set, false);
    // On the first run this comes last, so the document notification sent above does not reach the
    // view's own listener.
    AttachListener();
}

void CCorvanView::AttachListener()
{
    // Keeps later initial updates from adding the same listener again.
    if (m_listenerAttached)
        return;
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    if (database && database->GetNotificationProxy())
        database->GetNotificationProxy()->AddListener(&m_listener);
    if (auto* document = dynamic_cast<CCorvanDoc*>(GetDocument()))
        document->AddListener(&m_listener);
    m_listener.SetEnabled(true);
    m_listenerAttached = true;
}

namespace {

// The measurement tools' unit preference for a database unit code.
int32_t MeasurementUnitOf(int code)
{
    // Only codes 2 and 3 change places: database code 2 becomes preference 3, and 3 becomes 2.
    // Codes 1, 4 and 5 keep their number, and an unknown code gives 0.
    switch (code) {
    case 1: return 1;
    case 2: return 3;
    case 3: return 2;
    case 4: return 4;
    case 5: return 5;
    default: return 0;
    }
}

// Stops at the first cone found. Without a data set or without the hook that recognises cones the
// answer is false.
bool HoldsPerforatorCone(CorvanCore::DataSet* set)
{
    const auto& isCone = CCorvanView::Hooks().isPerforatorCone;
    if (!set || !isCone)
        return false;
    for (CorvanCore::IDataItem* item : CorvanCore::DataSetQuery<CorvanCore::IDataItem>(set))
        if (isCone(item))
            return true;
    return false;
}

} // namespace

// Each notification is handled by the first branch whose type fits, so a new kind must not be
// placed behind a branch that also matches it. Where a tab source exists, the controller has heard
// the notification first and the branches skip their own tab upkeep.
void CCorvanView::Listener::OnNotify(INotification* notification)
{
    namespace N = CorvanCore::Notifications;
    const CorvanViewHooks& hooks = Hooks();
    const auto allowRotation = [this] {
        if (CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance())
            mouse->SetRotationBindingEnabled(!view.Is2DViewMode());
    };
    // With the tool pages' tab source the controller follows the model itself.
    TabViewController& tabs = view.m_tabs->GetController();
    const bool sourced = tabs.HasSource();
    if (sourced)
        tabs.OnNotify(notification);
    if (dynamic_cast<N::DataSetActivated*>(notification)) {
        if (!sourced)
            view.m_sceneTabs->FollowActive();
        allowRotation();
    } else if (auto* gone = dynamic_cast<N::ObjectDeletedNotificationT<CorvanCore::DataSet>*>(notification)) {
        // The data set being deleted is handed along, so that Rebuild can tell it from those that
        // stay.
        CorvanCore::Application* application = CorvanCore::Application::Instance();
        if (!sourced)
            view.m_sceneTabs->Rebuild(application ? application->GetDatabase() : nullptr, gone->GetObject());
    } else if (dynamic_cast<N::NewObjectNotificationT<CorvanCore::DataSet>*>(notification)) {
        if (!sourced)
            view.RebuildSceneTabs();
    } else if (dynamic_cast<N::ClearingDatabase*>(notification)) {
        // The tabs would name data sets that are going; the summary after it lists them anew.
        if (!sourced)
            view.m_sceneTabs->Rebuild(nullptr);
    } else if (auto* changed = dynamic_cast<N::ChangeNotificationT<CorvanCore::DataSet>*>(notification)) {
        if (!sourced)
            view.m_sceneTabs->Renamed(changed->GetObject());
        if (hooks.slicePreviewTakeSettings)
            hooks.slicePreviewTakeSettings(changed->GetObject());
        view.RequestRedraw();
        view.SetFocus();
    } else if (auto* added = dynamic_cast<N::NewObjectNotificationT<CorvanCore::IDataItem>*>(notification)) {
        if (auto* part = dynamic_cast<CorvanCore::Part*>(added->GetObject()))
            view.ApplyTransparencyTo(*part);
        else if (hooks.isPerforatorCone && hooks.isPerforatorCone(added->GetObject()))
            view.RequestRedraw();
    } else if (auto* completed = dynamic_cast<N::OperationCompleted*>(notification)) {
        // A summary carries several change bits, so they are tested one by one: an operation that
        // added items and changed the selection gets both treatments.
        if (!sourced && (completed->GetChanges() & (N::DataSetAdded | N::DataSetRemoved)))
            view.RebuildSceneTabs();
        if (completed->GetChanges() & N::ItemAdded) {
            // The summary does not say which items came, so every part of the active data set
            // takes the transparency again. The redraw for it is asked only when the mode is on or
            // a cone is present.
            CorvanCore::DataSet* set = view.GetDataSet();
            if (set)
                for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(set))
                    view.ApplyTransparencyTo(*part);
            if (view.m_transparencyMode || HoldsPerforatorCone(set))
                view.RequestRedraw();
        }
        if (completed->GetChanges() & N::ActiveDataSetChanged)
            allowRotation();
        // Selected parts are drawn in the selection's colour: the whole frame changes.
        if (completed->GetChanges() & N::SelectionChanged)
            view.RequestRedraw();
    } else if (dynamic_cast<N::ChangeNotificationT<CorvanCore::ISelectable>*>(notification)) {
        view.RequestRedraw();
    } else if (auto* coded = dynamic_cast<N::Old::Notification*>(notification)) {
        // An undo puts back the database's list of data sets without announcing each.
        if (coded->GetCode() == DocCodeAfterUndo && !sourced)
            view.RebuildSceneTabs();
        // The measurement tools number the units differently, so the code is translated before it
        // is stored as their preference.
        if (coded->GetCode() == kUnitChanged && hooks.databaseUnitCode)
            if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
                preferences->SetValue(L"Measurements", L"unit", MeasurementUnitOf(hooks.databaseUnitCode()));
    }
}

// A plain update arrives with hint 0 and keeps the user's camera. Transparency is checked at each
// update because the parts or supports that called for it may have gone; the false lets that check
// ask the user first.
void CCorvanView::OnUpdate(CView*, LPARAM hint, CObject*)
{
    CorvanCore::DataSet* set = GetDataSet();
    if (hint > 0 && set && Hooks().fitViewPointToDataSet)
        Hooks().fitViewPointToDataSet(set, false);
    if (hint == 2 && set && !Is2DViewMode())
        set->GetViewPoint().SetStandardView(kIsoFrontLeftTop);
    ApplyTransparencyMode(false);
    RequestRedraw();
}
