/*
 * Gives modes their default behaviour: cursor, suspension mark, redraw of the owner and detection
 * of the end of a wheel run. A wheel has no release of its own, so each turn restarts one shared
 * timer, and its expiry is handed to the application's manager as a left release. The bound
 * handlers at the end present whichever button was bound as a plain left drag.
 */
#include "ui/mouse/MouseMode.h"

#include "model/scene/database/DataSetView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "ui/mouse/MouseManager.h"

namespace {

// The window the wheel-end timer runs on, so that the manager ends the run where it began
// whichever view is active meanwhile.
HWND g_wheelTimerWindow = nullptr;

void ShowArrow()
{
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
}

} // namespace

MMOUSE::MMOUSE(CWnd* owner, int cursorId) : m_owner(owner)
{
    // A positive id is a resource of the application and 0 is the arrow; a negative one loads
    // nothing.
    if (cursorId > 0)
        m_cursor = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(cursorId));
    else if (cursorId == 0)
        m_cursor = ::LoadCursorW(nullptr, IDC_ARROW);
}

MMOUSE::~MMOUSE() = default;

MMOUSE* MMOUSE::ActivateSelf()
{
    return m_manager ? m_manager->ActivateMode(GetModeIndex()) : nullptr;
}

MMOUSE* MMOUSE::Leave()
{
    return m_manager ? m_manager->PopMode(true) : nullptr;
}

void MMOUSE::OnActivate(bool)
{
    ShowArrow();
}

void MMOUSE::OnMouseWheel(UINT, short, POINT)
{
    HWND window = m_owner ? m_owner->GetSafeHwnd() : nullptr;
    if (!window)
        return;
    // One handle tracks the one armed timer, so a timer on another window is killed before the
    // handle is overwritten.
    if (g_wheelTimerWindow && g_wheelTimerWindow != window)
        ::KillTimer(g_wheelTimerWindow, kWheelEndTimer);
    ::KillTimer(window, kWheelEndTimer);
    if (::SetTimer(window, kWheelEndTimer, kWheelEndDelayMs, &MMOUSE::OnWheelTimer))
        g_wheelTimerWindow = window;
}

void MMOUSE::OnWheelTimer(HWND window, UINT, UINT_PTR id, DWORD)
{
    if (id != kWheelEndTimer)
        return;
    // One-shot: killed before the release, which may arm it again.
    ::KillTimer(window, kWheelEndTimer);
    if (g_wheelTimerWindow == window)
        g_wheelTimerWindow = nullptr;
    POINT cursor{};
    ::GetCursorPos(&cursor);
    ::ScreenToClient(window, &cursor);
    if (MMouseManager* manager = MMouseManager::GetInstance())
        manager->OnLButtonUp(0, cursor);
}

bool MMOUSE::KillPendingWheelTimer(HWND* window)
{
    HWND armed = std::exchange(g_wheelTimerWindow, nullptr);
    if (window)
        *window = armed;
    // True only when a timer was really stopped. The handle is cleared either way, so a second
    // call answers false.
    return armed && ::KillTimer(armed, kWheelEndTimer);
}

void MMOUSE::UpdateCursor(UINT, const POINT*)
{
    if (m_cursor)
        ::SetCursor(m_cursor);
}

void MMOUSE::OnSuspend(MMOUSE* next)
{
    // A null next counts as a tool.
    m_suspendedByTool = !(next && IsCameraModeIndex(next->GetModeIndex()));
}

bool MMOUSE::IsCameraModeIndex(int index)
{
    return index == MouseModeIndex::Rotation || index == MouseModeIndex::Pan || index == MouseModeIndex::WheelZoom ||
           index == MouseModeIndex::ZoomWindow;
}

CorvanCore::DataSetView* MMOUSE::GetOwnerView() const
{
    return dynamic_cast<CorvanCore::DataSetView*>(m_owner);
}

void MMOUSE::InvalidateOwnerView()
{
    if (CorvanCore::DataSetView* view = GetOwnerView())
        view->RequestRedraw();
    if (m_owner && m_owner->GetSafeHwnd())
        m_owner->UpdateWindow();
}

namespace {

constexpr UINT kOtherButtons = MK_RBUTTON | MK_MBUTTON;

UINT AsLeftDrag(UINT flags)
{
    // MK_MBUTTON | MK_SHIFT (0x14) becomes MK_LBUTTON | MK_SHIFT (0x05); the modifier bits pass
    // unchanged.
    return (flags & ~kOtherButtons) | MK_LBUTTON;
}

} // namespace

void MLookCustomizeMouse::OnBoundButtonDown(UINT flags, POINT point)
{
    OnLButtonDown(AsLeftDrag(flags), point);
    SetLeftDown(true);
}

void MLookCustomizeMouse::OnBoundButtonUp(UINT flags, POINT point)
{
    OnLButtonUp(AsLeftDrag(flags), point);
    SetLeftDown(false);
}

void MLookCustomizeMouse::OnBoundWheel(UINT flags, short delta, POINT point)
{
    OnMouseWheel(flags, delta, point);
    // The mode counts as held between wheel turns, until OnBoundButtonUp lowers the flag at the
    // end of the run.
    SetLeftDown(true);
}
