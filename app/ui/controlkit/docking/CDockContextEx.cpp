/*
 * Moves, resizes and docks or floats a control bar in answer to the user's gestures. TrackLoop
 * serves both moving and resizing: it holds the mouse capture, takes messages off the queue itself
 * and returns once the button is released or the gesture is cancelled, with m_resizing telling the
 * two apart. A resize only alters m_rectResize while the mouse moves; EndResize then hands the
 * result to the bar and its frame. ToggleDocking works without the loop and swaps the bar between
 * its remembered docked and floating places.
 */
#include "ui/controlkit/docking/CDockContextEx.h"

#include <utility>

#include "platform/mfc/CDocView.h"
#include "platform/win/window/Input.h"
#include "ui/controlkit/docking/CDialogBarEx.h"
#include "ui/controlkit/docking/CDockBarEx.h"

namespace controlkit {

namespace {

// A corner grabbed stretches two edges; an edge one.
std::pair<int, int> EdgesOf(int hit)
{
    // The vertical edge comes first; a second value of 0 means a single edge. An unknown hit gives
    // two zeros, which Stretch ignores.
    switch (hit) {
    case HTTOPLEFT:
        return {HTTOP, HTLEFT};
    case HTTOPRIGHT:
        return {HTTOP, HTRIGHT};
    case HTBOTTOMLEFT:
        return {HTBOTTOM, HTLEFT};
    case HTBOTTOMRIGHT:
    case HTGROWBOX:
        return {HTBOTTOM, HTRIGHT};
    case HTLEFT:
    case HTRIGHT:
    case HTTOP:
    case HTBOTTOM:
        return {hit, 0};
    default:
        return {0, 0};
    }
}

CPoint ScreenPoint(const MSG& msg)
{
    // The casts keep the sign, as a captured mouse can be left of or above the client area: a low
    // word of 65531 is -5.
    POINT at{static_cast<SHORT>(LOWORD(msg.lParam)), static_cast<SHORT>(HIWORD(msg.lParam))};
    ::ClientToScreen(msg.hwnd, &at);
    return at;
}

} // namespace

// The alignment bits are kept for ToggleDocking, which puts them back before each change.
CDockContextEx::CDockContextEx(CControlBar* bar)
    : CDockContext(bar), m_saved_alignment(bar ? bar->m_dwStyle & CBRS_ALIGN_ANY : 0)
{
}

void CDockContextEx::StartDrag(CPoint point)
{
    m_resizing = false;
    CDockContext::StartDrag(point);
}

void CDockContextEx::StartResize(int hit, CPoint point)
{
    if (!m_pBar || !m_pBar->IsFloating() || !m_pBar->m_pDockSite)
        return;
    CFrameWnd* frame = m_pBar->GetDockingFrame();
    if (!frame)
        return;
    InitLoop();
    m_resizing = true;
    m_hit = hit;
    frame->GetWindowRect(&m_rectResize);
    CRect bar;
    m_pBar->GetWindowRect(&bar);
    // These are four border widths, not a rectangle on the screen: a frame starting at 100 around
    // a bar starting at 104 gives a left of 4.
    m_rectFrameBorders = CRect(bar.left - m_rectResize.left, bar.top - m_rectResize.top,
                               m_rectResize.right - bar.right, m_rectResize.bottom - bar.bottom);
    m_ptLast = point;
    const auto [first, second] = EdgesOf(hit);
    Stretch(first, point);
    if (second)
        Stretch(second, point);
    TrackLoop();
}

void CDockContextEx::Stretch(int edge, CPoint point)
{
    const int dx = point.x - m_ptLast.x, dy = point.y - m_ptLast.y;
    switch (edge) {
    case HTLEFT:
        m_rectResize.left += dx;
        break;
    case HTRIGHT:
        m_rectResize.right += dx;
        break;
    case HTTOP:
        m_rectResize.top += dy;
        break;
    case HTBOTTOM:
        m_rectResize.bottom += dy;
        break;
    default:
        break;
    }
}

void CDockContextEx::EndResize()
{
    m_resizing = false;
    CancelDrag();
    if (!m_pBar)
        return;
    // The bar answers the sizes it takes for the new width and height.
    const int width = m_rectResize.Width() - m_rectFrameBorders.left - m_rectFrameBorders.right;
    // A frame 200 high with borders of 24 and 4 leaves the bar 172.
    const int height = m_rectResize.Height() - m_rectFrameBorders.top - m_rectFrameBorders.bottom;
    m_pBar->CalcDynamicLayout(width, LM_HORZ | LM_COMMIT);
    // LM_LENGTHY makes the length passed count as a height; without it this would be taken as
    // another width.
    m_pBar->CalcDynamicLayout(height, LM_HORZ | LM_LENGTHY | LM_COMMIT);
    if (CFrameWnd* frame = m_pBar->GetDockingFrame()) {
        // Only the corner is placed, which matters when the left or top edge was dragged;
        // SWP_NOSIZE makes the zero sizes ignored.
        frame->SetWindowPos(nullptr, m_rectResize.left, m_rectResize.top, 0, 0,
                            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        frame->RecalcLayout();
    }
}

BOOL CDockContextEx::TrackLoop()
{
    const HWND bar = m_pBar ? m_pBar->GetSafeHwnd() : nullptr;
    // The loop won't take the capture from another window; both flags are cleared so that no
    // gesture seems to be under way.
    if (!bar || (::GetCapture() && ::GetCapture() != bar)) {
        m_bDragging = m_resizing = false;
        return FALSE;
    }
    ::SetCapture(bar);
    auto cancel = [this]() {
        m_resizing = false;
        CancelLoop();
        return FALSE;
    };
    for (;;) {
        MSG msg;
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // This loop has swallowed WM_QUIT, so it is posted again with its exit code for the
            // outer message loop to end too.
            if (got == 0)
                ::PostQuitMessage(static_cast<int>(msg.wParam));
            return cancel();
        }
        switch (msg.message) {
        case WM_KEYDOWN:
            if (msg.wParam == VK_ESCAPE)
                return cancel();
            if (m_bDragging && !m_resizing)
                OnKey(UINT(msg.wParam), true);
            break;
        case WM_KEYUP:
            if (m_bDragging && !m_resizing)
                OnKey(UINT(msg.wParam), false);
            break;
        case WM_MOUSEMOVE: {
            const CPoint at = ScreenPoint(msg);
            if (m_resizing) {
                const auto [first, second] = EdgesOf(m_hit);
                Stretch(first, at);
                if (second)
                    Stretch(second, at);
                // Updated only after both edges have moved, since Stretch measures from it. From
                // (100,100) to (110,105) a bottom right corner adds 5 to the bottom, then 10 to
                // the right; updating in between would leave the right edge still.
                m_ptLast = at;
            } else if (m_bDragging) {
                Move(at);
            }
            break;
        }
        case WM_LBUTTONUP:
            if (m_resizing) {
                // The release may come at a point no mouse move reported, so the last distance is
                // added before the size is committed.
                const CPoint at = ScreenPoint(msg);
                const auto [first, second] = EdgesOf(m_hit);
                Stretch(first, at);
                if (second)
                    Stretch(second, at);
                m_ptLast = at;
                EndResize();
            } else {
                Move(ScreenPoint(msg));
                EndDrag();
            }
            return TRUE;
        case WM_RBUTTONDOWN:
            return cancel();
        // Other messages still reach their windows, so painting and timers go on during the
        // gesture.
        default:
            ::DispatchMessageW(&msg);
            break;
        }
        // A dispatched message may have cost the bar its capture; without it the button release
        // could go elsewhere and the loop would not see it.
        if (::GetCapture() != bar)
            return cancel();
    }
}

void CDockContextEx::EndDrag()
{
    // Read before the base class ends the drag, as that may change whether the bar floats.
    const bool floatedBefore = m_pBar && m_pBar->IsFloating();
    CDockContext::EndDrag();
    auto* bar = dynamic_cast<CDialogBarEx*>(m_pBar);
    if (!bar)
        return;
    const bool floatsNow = bar->IsFloating() != FALSE;
    if (!CDockBarEx::GetUseScrollbar()) {
        // A bar that floats now or did before is unfolded; one docked both before and after only
        // has its state refreshed.
        if (floatsNow || (floatedBefore && !floatsNow))
            bar->SetMinimized(false);
        else
            bar->OnChangeMinMaxState();
    }
    // The bar has left its dock, so the main frame lays out again to use the space.
    if (floatsNow && !floatedBefore && m_pDockSite)
        m_pDockSite->RecalcLayout();
}

void CDockContextEx::ToggleDocking()
{
    if (m_pBar && !m_pDockSite)
        m_pDockSite = m_pBar->m_pDockSite;
    if (!m_pBar || !m_pDockSite)
        return;
    auto* bar = dynamic_cast<CDialogBarEx*>(m_pBar);
    if (bar)
        bar->m_dwStyle = (bar->m_dwStyle & ~DWORD(CBRS_ALIGN_ANY)) | m_saved_alignment;
    if (m_pBar->IsFloating()) {
        // A bar that may dock on no side stays floating.
        if (m_pBar->m_dwDockStyle & CBRS_ALIGN_ANY) {
            UINT side = m_uMRUDockID ? m_uMRUDockID : m_pBar->m_uMRUDockID;
            CRect rect = m_rectMRUDockPos;
            CControlBar* dockBar = side ? m_pDockSite->GetControlBar(side) : nullptr;
            if (dockBar && !rect.IsRectEmpty())
                dockBar->ClientToScreen(&rect);
            // Without a remembered side that still has a dock bar, 0 is passed; without a usable
            // rectangle, null leaves the place to the frame.
            m_pDockSite->DockControlBar(m_pBar, dockBar ? side : 0, dockBar && !rect.IsRectEmpty() ? &rect : nullptr);
            m_pDockSite->RecalcLayout();
        }
    } else {
        CRect now;
        m_pBar->GetWindowRect(&now);
        if (CDockBar* dockBar = m_pBar->GetDockBar()) {
            // Side and place are noted before the bar floats, in the dock bar's client
            // coordinates, so they still hold after the main frame has moved.
            m_uMRUDockID = UINT(dockBar->GetDlgCtrlID());
            m_rectMRUDockPos = now;
            dockBar->ScreenToClient(&m_rectMRUDockPos);
        }
        CPoint at = m_ptMRUFloatPos;
        // With neither coordinate above zero there is no position to return to, and the bar floats
        // where it was docked. (0,0) is replaced, while (-200,50) is kept.
        if (at.x <= 0 && at.y <= 0)
            at = now.TopLeft();
        const DWORD style = m_dwMRUFloatStyle ? m_dwMRUFloatStyle : DWORD(CBRS_ALIGN_TOP);
        m_pDockSite->FloatControlBar(m_pBar, at, style);
    }
    if (bar && !CDockBarEx::GetUseScrollbar()) {
        bar->SetMinimized(false);
        bar->OnChangeMinMaxState();
    }
}

} // namespace controlkit
