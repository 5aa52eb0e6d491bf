#include "ui/guiframework/FitRectToScreen.h"

#include "platform/win/system/SystemFacts.h"

namespace {

// A left or top edge beyond the bounds moves to them, keeping the other edge; otherwise a
// right or bottom edge beyond them shifts the rectangle back, keeping its size.
void ClampInto(RECT& r, const RECT& bounds)
{
    if (r.left < bounds.left) {
        r.left = bounds.left;
    } else if (r.right > bounds.right) {
        r.left -= r.right - bounds.right;
        r.right = bounds.right;
    }
    if (r.top < bounds.top) {
        r.top = bounds.top;
    } else if (r.bottom > bounds.bottom) {
        r.top -= r.bottom - bounds.bottom;
        r.bottom = bounds.bottom;
    }
}

} // namespace

RECT FitRectToScreen(const RECT& rect)
{
    RECT r = rect;
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const RECT screen{x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    ClampInto(r, screen);
    // A rectangle left where it was stays there while it shows on a monitor; one that had to
    // be moved lands in a work area, never under a task bar.
    const bool moved = r.left != rect.left || r.top != rect.top || r.right != rect.right || r.bottom != rect.bottom;
    if (!moved && MonitorFromRect(&r, MONITOR_DEFAULTTONULL))
        return r;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &info))
        ClampInto(r, info.rcWork);
    return r;
}
