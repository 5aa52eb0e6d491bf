// The view's input: mouse buttons, moves, the wheel and keys go to the mouse manager in client
// pixels; a press holds the capture until its release, or until another window takes the
// capture or the focus, which ends it as its release would; a rotation released with Tab held (or
// with the spin preference on) keeps turning on a 20 ms timer until the next press.
#include <algorithm>
#include <utility>

#include "model/scene/core/IPreferences.h"
#include "model/scene/database/AlignData.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "model/scene/database/SectionData.h"
#include "guicontrols/menus/MPopupMenu.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/system/Clock.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "ui/view/CorvanView.h"
#include "ui/view/PerformanceMeasurer.h"

namespace {

constexpr UINT kViewRotate = 32810;
constexpr UINT kViewPan = 32811;
constexpr UINT kViewZoomWindow = 32812;
constexpr UINT_PTR kSpinTimer = 1;

CorvanCore::IMouseManager* Mouse()
{
    return CorvanCore::IMouseManager::GetInstance();
}

POINT AsPoint(CPoint p)
{
    return POINT{p.x, p.y};
}

bool SpinOnRelease()
{
    return CorvanCore::GetPreference<bool>(L"Visualisation/General", L"enable_autospin", false);
}

void ArrowCursor()
{
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
}

} // namespace

CorvanCore::ICameraInteraction* CCorvanView::Camera()
{
    // The manager may come after the view: the interaction is made on first use.
    if (!m_cameraInteraction)
        if (CorvanCore::IMouseManager* mouse = Mouse())
            m_cameraInteraction = mouse->CreateCameraInteraction();
    return m_cameraInteraction.get();
}

bool CCorvanView::NavigationBlocked() const
{
    return IsCommandBlocked(kViewRotate) && IsCommandBlocked(kViewPan);
}

bool CCorvanView::BeginPress(BoundHandler bound, UINT flags, CPoint point)
{
    SetCapture();
    CorvanCore::IMouseManager* mouse = Mouse();
    return !(mouse && (mouse->*bound)(flags, AsPoint(point)));
}

// Counts the view's mouse handlers on the stack; the outermost one to return delivers a
// release that was lost meanwhile.
class CCorvanView::MouseDispatch {
public:
    explicit MouseDispatch(CCorvanView& view) : m_view(view) { ++m_view.m_mouseDispatchDepth; }
    ~MouseDispatch()
    {
        if (--m_view.m_mouseDispatchDepth == 0 && m_view.m_lostReleasePending)
            m_view.SendLostRelease();
    }
    MouseDispatch(const MouseDispatch&) = delete;
    MouseDispatch& operator=(const MouseDispatch&) = delete;

private:
    CCorvanView& m_view;
};

void CCorvanView::OnLButtonDown(UINT flags, CPoint point)
{
    MouseDispatch dispatch(*this);
    if (!NavigationBlocked()) {
        m_leftPressHeld = true;
        m_lostReleaseSent = false;
        if (BeginPress(&CorvanCore::IMouseManager::BoundLButtonDown, flags, point)) {
            StopSpinTimer();
            if (CorvanCore::IMouseManager* mouse = Mouse())
                mouse->OnLButtonDown(flags, AsPoint(point));
        }
    }
    Default();
}

void CCorvanView::OnRButtonDown(UINT flags, CPoint point)
{
    if (!NavigationBlocked() && BeginPress(&CorvanCore::IMouseManager::BoundRButtonDown, flags, point)) {
        m_rightButtonDown = point;
        StopSpinTimer();
        if (CorvanCore::IMouseManager* mouse = Mouse())
            mouse->OnRButtonDown(flags, AsPoint(point));
    }
    Default();
}

void CCorvanView::OnMButtonDown(UINT flags, CPoint point)
{
    if (!NavigationBlocked() && BeginPress(&CorvanCore::IMouseManager::BoundMButtonDown, flags, point))
        if (CorvanCore::IMouseManager* mouse = Mouse())
            mouse->OnMButtonDown(flags, AsPoint(point));
    Default();
}

void CCorvanView::OnLButtonUp(UINT flags, CPoint point)
{
    // Cleared first: the capture this gives up is no lost press.
    m_leftPressHeld = false;
    ::ReleaseCapture();
    StopSpinTimer();
    if (std::exchange(m_lostReleaseSent, false) || m_lostReleasePending)
        return;
    if (CorvanCore::IMouseManager* mouse = Mouse())
        mouse->OnLButtonUp(flags, AsPoint(point));
}

void CCorvanView::OnCaptureChanged(CWnd* next)
{
    CView::OnCaptureChanged(next);
    if (::GetCapture() != m_hWnd)
        EndLostLeftPress();
}

void CCorvanView::OnKillFocus(CWnd* next)
{
    CView::OnKillFocus(next);
    // A page of the same window may take the keyboard during a press; another window (a
    // question, a dialog, another program) takes the release with it.
    HWND to = next ? next->GetSafeHwnd() : nullptr;
    if (!to || ::GetAncestor(to, GA_ROOT) != ::GetAncestor(m_hWnd, GA_ROOT))
        EndLostLeftPress();
}

void CCorvanView::EndLostLeftPress()
{
    if (!m_leftPressHeld)
        return;
    m_leftPressHeld = false;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    m_lostReleasePending = true;
    if (m_mouseDispatchDepth == 0)
        SendLostRelease();
}

void CCorvanView::SendLostRelease()
{
    m_lostReleasePending = false;
    m_lostReleaseSent = true;
    StopSpinTimer();
    POINT at{0, 0};
    ::GetCursorPos(&at);
    ::ScreenToClient(m_hWnd, &at);
    UINT flags = 0;
    if (::GetKeyState(VK_SHIFT) < 0)
        flags |= MK_SHIFT;
    if (::GetKeyState(VK_CONTROL) < 0)
        flags |= MK_CONTROL;
    if (CorvanCore::IMouseManager* mouse = Mouse())
        mouse->OnLButtonUp(flags, at);
}

void CCorvanView::OnMButtonUp(UINT flags, CPoint point)
{
    ::ReleaseCapture();
    if (CorvanCore::IMouseManager* mouse = Mouse())
        mouse->OnMButtonUp(flags, AsPoint(point));
    if (CorvanCore::ICameraInteraction* camera = Camera(); camera && camera->GetState() != camera->Idle)
        camera->End();
    ArrowCursor();
}

void CCorvanView::OnRButtonUp(UINT flags, CPoint point)
{
    CorvanCore::IMouseManager* mouse = Mouse();
    bool moved = false;
    if (mouse) {
        mouse->OnRButtonUp(flags, AsPoint(point));
        moved = mouse->PointerMovedSincePress();
        if (point == m_rightButtonDown && mouse->IsModeActive(CorvanCore::MouseModes::Support))
            mouse->OnActiveModeRightClick(flags, AsPoint(point));
    }
    CorvanCore::ICameraInteraction* camera = Camera();
    if (m_cameraTimerId) {
        StopSpinTimer();
    } else if (camera && camera->GetState() != camera->Idle) {
        const bool tabHeld = (::GetKeyState(VK_TAB) & 0x8000) != 0;
        if (camera->GetState() == camera->Rotating && (tabHeld || SpinOnRelease())) {
            camera->StartSpin(::timeGetTime(), AsPoint(point));
            StartSpinTimer();
        }
        camera->End();
        ArrowCursor();
    } else if (!moved && !(mouse && mouse->IsModeActive(CorvanCore::MouseModes::Select))) {
        // The default handling turns a click that did not move into WM_CONTEXTMENU. The
        // select mode has shown its own menu on the release.
        Default();
    }
    ::ReleaseCapture();
}

void CCorvanView::ForwardDoubleClick(BoundHandler bound, UINT flags, CPoint point, DoubleClickHandler handler)
{
    CorvanCore::IMouseManager* mouse = Mouse();
    if (mouse && !(mouse->*bound)(flags, AsPoint(point)))
        (mouse->*handler)(flags, AsPoint(point));
    Default();
}

void CCorvanView::OnLButtonDblClk(UINT flags, CPoint point)
{
    ForwardDoubleClick(&CorvanCore::IMouseManager::BoundLButtonDblClk, flags, point, &CorvanCore::IMouseManager::OnLButtonDblClk);
}

void CCorvanView::OnRButtonDblClk(UINT flags, CPoint point)
{
    ForwardDoubleClick(&CorvanCore::IMouseManager::BoundRButtonDblClk, flags, point, &CorvanCore::IMouseManager::OnRButtonDblClk);
}

void CCorvanView::OnMButtonDblClk(UINT flags, CPoint point)
{
    ForwardDoubleClick(&CorvanCore::IMouseManager::BoundMButtonDblClk, flags, point, &CorvanCore::IMouseManager::OnMButtonDblClk);
}

void CCorvanView::OnMouseMove(UINT flags, CPoint point)
{
    if (!m_mouseTracking) {
        TRACKMOUSEEVENT request{};
        request.cbSize = sizeof request;
        request.dwFlags = TME_LEAVE;
        request.hwndTrack = m_hWnd;
        m_mouseTracking = ::TrackMouseEvent(&request) != FALSE;
    }
    ::ClipCursor(nullptr);
    MouseDispatch dispatch(*this);
    if (CorvanCore::IMouseManager* mouse = Mouse())
        mouse->OnMouseMove(flags, AsPoint(point));
}

LRESULT CCorvanView::OnMouseLeaveMessage(WPARAM, LPARAM)
{
    if (CorvanCore::IMouseManager* mouse = Mouse())
        mouse->OnMouseLeave();
    m_mouseTracking = false;
    return 0;
}

BOOL CCorvanView::OnMouseWheel(UINT flags, short delta, CPoint)
{
    if (IsCommandBlocked(kViewZoomWindow))
        return BOOL(Default());
    // The message's point is on the screen; the modes work in client pixels. The wheel
    // reaches the modes only through the user's bindings.
    POINT cursor{};
    ::GetCursorPos(&cursor);
    ::ScreenToClient(m_hWnd, &cursor);
    if (CorvanCore::IMouseManager* mouse = Mouse())
        mouse->BoundMouseWheel(flags, delta, cursor);
    return BOOL(Default());
}

void CCorvanView::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    Default();
    if (key == VK_RIGHT)
        StepSectionPlane(1);
    else if (key == VK_LEFT)
        StepSectionPlane(-1);
    if (CorvanCore::IMouseManager* mouse = Mouse())
        mouse->OnKeyDown(key, repeat, flags);
}

void CCorvanView::OnKeyUp(UINT key, UINT repeat, UINT flags)
{
    Default();
    if (CorvanCore::IMouseManager* mouse = Mouse())
        mouse->OnKeyUp(key, repeat, flags);
}

void CCorvanView::StepSectionPlane(int direction)
{
    CorvanCore::DataSet* set = GetDataSet();
    CorvanCore::SectionData* data = set ? CorvanCore::GetOrCreateSectionData(*set) : nullptr;
    if (!data || data->ActiveSection < 0 || data->ActiveSection >= CorvanCore::SectionData::COUNT)
        return;
    CorvanCore::SectionParameters& section = data->sections[data->ActiveSection];
    // In 64 bits: a step near the ends of the 32-bit range must not wrap into it.
    const int64_t next = int64_t(section.Position) + int64_t(direction) * int64_t(section.Step);
    if (next < section.SliderMin || next > section.SliderMax)
        return;
    section.Position = int32_t(next);
    RequestRedraw();
}

void CCorvanView::OnChar(UINT ch, UINT repeat, UINT flags)
{
    Default();
    (void)repeat;
    (void)flags;
    if (ch == VK_SPACE) {
        // A fresh full frame at once, every item's render data made again.
        DiscardAllRenderingData();
        RequestRedraw();
        UpdateWindow();
        if (m_performanceMeasurer) {
            CClientDC dc(this);
            m_performanceMeasurer->DrawFullFrameRate(dc);
        }
    } else if (ch == VK_ESCAPE) {
        if (CorvanCore::IMouseManager* mouse = Mouse())
            mouse->OnCancel();
        RequestRedraw();
    }
}

BOOL CCorvanView::OnSetCursor(CWnd*, UINT, UINT)
{
    CorvanCore::IMouseManager* mouse = Mouse();
    // The physical right button: the left one when the buttons are swapped.
    const int rightButton = ::GetSystemMetrics(SM_SWAPBUTTON) ? VK_LBUTTON : VK_RBUTTON;
    const bool rightDown = (::GetAsyncKeyState(rightButton) & 0x8000) != 0;
    if (!(mouse && mouse->HasModes()) && !rightDown)
        ArrowCursor();
    return TRUE;
}

namespace {

bool LoadedMenu(std::unique_ptr<MPopupMenu>& menu, UINT id, CWnd* owner)
{
    if (menu)
        return true;
    auto made = std::make_unique<MPopupMenu>();
    if (!made->CREATE(AfxGetResourceHandle(), id, owner))
        return false;
    menu = std::move(made);
    return true;
}

} // namespace

void CCorvanView::ShowViewMenu(CPoint client)
{
    if (!LoadedMenu(m_contextMenu, kContextMenu, this))
        return;
    ClientToScreen(&client);
    CWnd* main = AfxGetMainWnd();
    m_contextMenu->TrackPopupMenu(0, TPM_LEFTBUTTON, client.x, client.y, main ? main : this);
    SetFocus();
}

void CCorvanView::OnContextMenu(CWnd*, CPoint point)
{
    const auto loaded = [this](std::unique_ptr<MPopupMenu>& menu, UINT id) { return LoadedMenu(menu, id, this); };
    const int tooling = Hooks().toolingProjectState ? Hooks().toolingProjectState() : 0;
    CorvanCore::IMouseManager* mouse = Mouse();
    if (tooling == 1 || tooling == 2) {
        if (loaded(m_contextMenu, kContextMenu)) {
            if (mouse)
                mouse->CancelActiveAction();
            CWnd* owner = Hooks().currentToolSheetPage ? Hooks().currentToolSheetPage() : nullptr;
            if (!owner)
                owner = AfxGetMainWnd();
            m_contextMenu->TrackPopupMenu(0, TPM_LEFTBUTTON, point.x, point.y, owner ? owner : this);
        }
    } else if (mouse && mouse->IsModeActive(CorvanCore::MouseModes::Cut) &&
               (!Hooks().frameDockBarCount || Hooks().frameDockBarCount() <= 2)) {
        if (loaded(m_cutContextMenu, kCutContextMenu))
            m_cutContextMenu->TrackPopupMenu(0, TPM_LEFTBUTTON, point.x, point.y, this);
    }
    SetFocus();
}

LRESULT CCorvanView::OnZoomWindowMessage(WPARAM, LPARAM)
{
    if (CorvanCore::IMouseManager* mouse = Mouse())
        mouse->ActivateMode(CorvanCore::MouseModes::ZoomWindow);
    return 0;
}

LRESULT CCorvanView::OnAlignmentMessage(WPARAM data, LPARAM)
{
    const auto* align = reinterpret_cast<const CorvanCore::MAlignData*>(data);
    if (!align)
        return 0;
    CorvanCore::IMouseManager* mouse = Mouse();
    const auto leaveMode = [mouse] {
        if (mouse && mouse->HasModes())
            mouse->PopMode(true);
    };
    const auto refresh = [this] {
        // The marks of the step before would be taken for the next step's picks.
        for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(GetDataSet()))
            if (CorvanCore::StlMarking* marking = part->GetMarking())
                marking->UnmarkAll();
        RequestRedraw();
    };
    switch (align->kind) {
    case 0:
    case 1:
    case 8:
        refresh();
        break;
    case 2:
    case 5:
        if (align->kind == 2 && align->flag)
            break;
        leaveMode();
        if (mouse)
            mouse->ActivateMode(CorvanCore::MouseModes::Align);
        break;
    case 3:
    case 6:
        leaveMode();
        RequestRedraw();
        break;
    case 9:
        leaveMode();
        refresh();
        break;
    default:
        break;
    }
    return 0;
}

void CCorvanView::StartSpinTimer()
{
    // A refused timer is asked for again a few times; after that the spin ends instead of
    // leaving the camera turning without steps.
    for (int attempt = 0; attempt <= kSpinTimerRetries && !m_cameraTimerId; ++attempt)
        m_cameraTimerId = SetTimer(kSpinTimer, kSpinTimerMs, nullptr);
}

void CCorvanView::StopSpinTimer()
{
    if (!m_cameraTimerId)
        return;
    KillTimer(m_cameraTimerId);
    m_cameraTimerId = 0;
}

void CCorvanView::OnTimer(UINT_PTR id)
{
    Default();
    if (!m_cameraTimerId || id != m_cameraTimerId)
        return;
    if (CorvanCore::ICameraInteraction* camera = Camera())
        camera->Step(::timeGetTime());
    RequestRedraw();
    UpdateWindow();
    // The view may have stopped the spin while it painted.
    if (!m_cameraTimerId)
        return;
    StopSpinTimer();
    StartSpinTimer();
}
