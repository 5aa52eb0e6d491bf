// The scroll bar control ("ScrollBar"): a bar control keeps
// its range, page and position and tells its parent what the user does with WM_HSCROLL or
// WM_VSCROLL (the bar in lParam). The scroll calls of windows (window/ScrollBar.h) reach it
// by its messages.
#include <algorithm>

#include "platform/win/controls/ControlPaint.h"
#include "platform/win/controls/ControlSupport.h"
#include "platform/win/window/Input.h"

using namespace hvn::win::detail;

namespace {

struct ScrollBarData : ControlBase {
    // A new bar runs from 0 to 100 with no page. During a drag only nTrackPos moves; nPos changes
    // when someone sets it with an SBM_ message, normally the parent in answer to the
    // notifications.
    SCROLLINFO info{sizeof(SCROLLINFO), 0, 0, 100, 0, 0, 0};
    int grab = -1;     // pixels into the thumb where a drag took it
    int pressed = -1;  // the part pressed (SB_LINEUP ...) until the button goes up
    bool focused = false;
};

bool Vertical(HWND hwnd)
{
    return (GetWindowLongW(hwnd, GWL_STYLE) & SBS_VERT) != 0;
}

ScrollState StateOf(const SCROLLINFO& info)
{
    // A page of 0, meaning none was set, is passed to the drawing and hit-testing helpers as 1.
    return ScrollState{info.nMin, info.nMax, std::max<int>(1, static_cast<int>(info.nPage)), info.nPos};
}

// The last position a thumb can take: a page short of the end when there is a page.
int LastPos(const SCROLLINFO& info)
{
    // A range of 0 to 100 with a page of 10 ends at 91, so the last page shows 91 to 100; without
    // a page it ends at 100. The max keeps the result from falling below nMin when the page is
    // larger than the range.
    return info.nPage ? std::max(info.nMin, info.nMax - static_cast<int>(info.nPage) + 1) : info.nMax;
}

// Applies what the mask names; the position stays in range.
void Apply(SCROLLINFO& info, const SCROLLINFO& in)
{
    // Range goes first, because the page is limited by the range and the position by both. An end
    // below the start is raised to it, which keeps nMin <= nMax for the clamps here and in
    // SBM_SETPOS.
    if (in.fMask & SIF_RANGE) {
        info.nMin = in.nMin;
        info.nMax = std::max(in.nMin, in.nMax);
    }
    if (in.fMask & SIF_PAGE)
        info.nPage = std::min<UINT>(in.nPage, static_cast<UINT>(info.nMax - info.nMin + 1));
    if (in.fMask & SIF_POS)
        info.nPos = in.nPos;
    // Runs whatever the mask names, since a new range or page alone can leave the old position
    // outside.
    info.nPos = std::clamp(info.nPos, info.nMin, LastPos(info));
}

void Tell(HWND hwnd, int code, int pos)
{
    // The message has only 16 bits for the position: 70000 arrives as 4464. A parent with a longer
    // range has to ask for SIF_TRACKPOS through SBM_GETSCROLLINFO, which gives the full value.
    if (HWND parent = GetParent(hwnd))
        SendMessageW(parent, Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)),
                     reinterpret_cast<LPARAM>(hwnd));
}

LRESULT ScrollBarProc(HWND hwnd, ScrollBarData& d, UINT message, WPARAM wParam, LPARAM lParam)
{
    RECT client;
    GetClientRect(hwnd, &client);
    // Decoded for every message but meaningful only in the mouse cases.
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case SBM_SETPOS: {
        const int old = d.info.nPos;
        d.info.nPos = std::clamp(static_cast<int>(wParam), d.info.nMin, LastPos(d.info));
        if (lParam)
            InvalidateRect(hwnd, nullptr, FALSE);
        return old;
    }
    case SBM_GETPOS:
        return d.info.nPos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        SCROLLINFO in{sizeof in, SIF_RANGE, static_cast<int>(wParam), static_cast<int>(lParam), 0, 0, 0};
        Apply(d.info, in);
        InvalidateRect(hwnd, nullptr, FALSE);
        return d.info.nPos;
    }
    case SBM_GETRANGE:
        if (wParam)
            *reinterpret_cast<int*>(wParam) = d.info.nMin;
        if (lParam)
            *reinterpret_cast<int*>(lParam) = d.info.nMax;
        return 0;
    case SBM_SETSCROLLINFO: {
        const auto* in = reinterpret_cast<const SCROLLINFO*>(lParam);
        if (!in)
            return d.info.nPos;
        Apply(d.info, *in);
        if (wParam)
            InvalidateRect(hwnd, nullptr, FALSE);
        return d.info.nPos;
    }
    case SBM_GETSCROLLINFO: {
        auto* out = reinterpret_cast<SCROLLINFO*>(lParam);
        if (!out)
            return FALSE;
        // The caller's mask selects the fields to fill; the others keep what the caller had in
        // them.
        const UINT mask = out->fMask;
        if (mask & SIF_RANGE) {
            out->nMin = d.info.nMin;
            out->nMax = d.info.nMax;
        }
        if (mask & SIF_PAGE)
            out->nPage = d.info.nPage;
        if (mask & SIF_POS)
            out->nPos = d.info.nPos;
        if (mask & SIF_TRACKPOS)
            out->nTrackPos = d.info.nTrackPos;
        return TRUE;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (GetWindowLongW(hwnd, GWL_STYLE) & WS_TABSTOP)
            SetFocus(hwnd);
        const ScrollState s = StateOf(d.info);
        const int hit = ScrollBarHit(client, Vertical(hwnd), s, pt);
        if (hit < 0)
            return 0;
        // The capture brings the button-up here even when the pointer has left the bar. It is
        // taken before grab or pressed is set, because WM_CAPTURECHANGED clears both.
        SetCapture(hwnd);
        if (hit == SB_THUMBTRACK) {
            const RECT thumb = ScrollBarThumb(client, Vertical(hwnd), s);
            // The offset into the thumb keeps it from jumping under the pointer: a thumb at 20
            // pressed at 26 gives 6. Any value from 0 up also marks the drag as running.
            d.grab = Vertical(hwnd) ? pt.y - thumb.top : pt.x - thumb.left;
            d.info.nTrackPos = d.info.nPos;
        } else {
            d.pressed = hit;
            Tell(hwnd, hit, 0);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (d.grab >= 0) {
            const int pos = std::clamp(ScrollBarTrack(client, Vertical(hwnd), StateOf(d.info), pt, d.grab),
                                       d.info.nMin, LastPos(d.info));
            // The parent hears of a drag only when the position differs from the last one told,
            // not at each mouse move.
            if (pos != d.info.nTrackPos) {
                d.info.nTrackPos = pos;
                Tell(hwnd, SB_THUMBTRACK, pos);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        // A drag ends with SB_THUMBPOSITION and then SB_ENDSCROLL. The second block runs for drags
        // too, although pressed is -1 then, because the capture is still held. If the capture was
        // lost earlier, grab is already -1 and no final position is sent.
        if (d.grab >= 0) {
            d.grab = -1;
            Tell(hwnd, SB_THUMBPOSITION, d.info.nTrackPos);
        }
        if (d.pressed >= 0 || GetCapture() == hwnd) {
            d.pressed = -1;
            if (GetCapture() == hwnd)
                ReleaseCapture();
            Tell(hwnd, SB_ENDSCROLL, 0);
        }
        return 0;
    case WM_CAPTURECHANGED:
        d.grab = -1;
        d.pressed = -1;
        return 0;
    case WM_KEYDOWN: {
        // The arrow keys of both directions share codes, as SB_LINEUP and SB_LINELEFT have the
        // same value; Tell picks the message from the bar's style.
        int code = -1;
        switch (wParam) {
        case VK_UP:
        case VK_LEFT: code = SB_LINEUP; break;
        case VK_DOWN:
        case VK_RIGHT: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: break;
        }
        if (code >= 0) {
            Tell(hwnd, code, 0);
            Tell(hwnd, SB_ENDSCROLL, 0);
        }
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        d.focused = message == WM_SETFOCUS;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (HWND parent = GetParent(hwnd))
            SendMessageW(parent, WM_CTLCOLORSCROLLBAR, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd));
        // A copy is painted with the thumb at the dragged position, so nPos itself stays as it was
        // until it is set.
        SCROLLINFO shown = d.info;
        if (d.grab >= 0)
            shown.nPos = d.info.nTrackPos;
        DrawScrollBar(dc, client, Vertical(hwnd), StateOf(shown), IsWindowEnabled(hwnd) != FALSE);
        if (d.focused)
            DrawFocus(dc, RECT{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1});
        EndPaint(hwnd, &ps);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK_ScrollBar(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return WithControlData<ScrollBarData>(hwnd, message, wParam, lParam, ScrollBarProc);
}

} // namespace

namespace hvn::win::detail {
void RegisterScrollBarControl()
{
    RegisterControlClass(WC_SCROLLBARW, CALLBACK_ScrollBar);
}
} // namespace hvn::win::detail
