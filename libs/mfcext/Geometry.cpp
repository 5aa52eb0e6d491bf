/*
 * Moves, sizes, searches and repaints windows through their handles. The move and size functions
 * read the current window rectangle, compute a target in screen coordinates and hand both to one
 * helper, which drops changes without effect and converts coordinates for child windows. The GDI+
 * overloads are thin wrappers over templates, so integer and floating-point variants share one
 * calculation. Invalidating and updating climb recursively from a transparent child until they
 * reach a window that is not one. No state is kept between calls.
 */
#include "mfcext/Geometry.h"

#include <algorithm>
#include <limits>

#include "platform/win/gdi/RasterDC.h"

namespace MFCA {

namespace {

// Callers speak `long`, which is wider than a window coordinate here: clamp rather than wrap.
LONG Coord(long v)
{
    return LONG(std::clamp<long>(v, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Moves the window to `target` (screen coordinates) unless it is already there.
void Place(CWnd& window, const RECT& old, RECT target, bool repaint)
{
    // An unchanged rectangle ends here, so no repaint happens either, even with `repaint` set.
    if (SameRect(old, target))
        return;
    // MoveWindow expects parent client coordinates for a child but screen coordinates for a
    // top-level window. The style is tested first because ::GetParent also returns the owner of a
    // popup, whose position must not shift the target.
    if (window.GetStyle() & WS_CHILD) {
        HWND parent = ::GetParent(window.m_hWnd);
        if (!parent)
            return;
        POINT a{target.left, target.top}, z{target.right, target.bottom};
        ::ScreenToClient(parent, &a);
        ::ScreenToClient(parent, &z);
        target = RECT{a.x, a.y, z.x, z.y};
    }
    window.MoveWindow(&target, repaint ? TRUE : FALSE);
}

POINT ClientOrigin(const CWnd& window)
{
    POINT origin{0, 0};
    ::ClientToScreen(window.m_hWnd, &origin);
    return origin;
}

// The parent is part of the condition, so code that got true here can use the handle from
// ::GetParent without a null test of its own.
bool IsTransparentChild(const CWnd& window)
{
    return (window.GetStyle() & WS_CHILD) && (window.GetExStyle() & WS_EX_TRANSPARENT) && ::GetParent(window.m_hWnd);
}
} // namespace

void MoveWindowTo(CWnd& window, long x, long y, bool repaint, bool clientOrigin)
{
    if (!window.m_hWnd)
        return;
    RECT old;
    window.GetWindowRect(&old);
    if (clientOrigin) {
        const POINT origin = ClientOrigin(window);
        // Takes off the distance between window corner and client corner: with the window at 100
        // and its client area at 108, a request for x = 50 moves the window to 42, which puts the
        // client area at 50.
        x -= origin.x - old.left;
        y -= origin.y - old.top;
    }
    Place(window, old, RECT{Coord(x), Coord(y), Coord(x + (old.right - old.left)), Coord(y + (old.bottom - old.top))}, repaint);
}

void MoveWindowBy(CWnd& window, long dx, long dy, bool repaint)
{
    if (!window.m_hWnd || (dx == 0 && dy == 0))
        return;
    RECT old;
    window.GetWindowRect(&old);
    Place(window, old, RECT{Coord(old.left + dx), Coord(old.top + dy), Coord(old.right + dx), Coord(old.bottom + dy)}, repaint);
}

void SizeWindowTo(CWnd& window, long cx, long cy, bool repaint, bool clientSize)
{
    if (!window.m_hWnd)
        return;
    RECT old, client;
    window.GetWindowRect(&old);
    if (clientSize) {
        window.GetClientRect(&client);
        // Adds the frame's share to the wanted client size: a window 216 wide with a client area
        // of 200 and cx = 300 becomes 316 wide.
        cx += (old.right - old.left) - (client.right - client.left);
        cy += (old.bottom - old.top) - (client.bottom - client.top);
    }
    Place(window, old, RECT{old.left, old.top, Coord(old.left + cx), Coord(old.top + cy)}, repaint);
}

void SizeWindowBy(CWnd& window, long dcx, long dcy, bool repaint)
{
    if (!window.m_hWnd || (dcx == 0 && dcy == 0))
        return;
    RECT old;
    window.GetWindowRect(&old);
    // The top-left corner stays put; positive deltas grow the window to the right and down,
    // negative ones shrink it.
    Place(window, old, RECT{old.left, old.top, Coord(old.right + dcx), Coord(old.bottom + dcy)}, repaint);
}

CWnd* ChildWindowFromPoint(const CWnd& window, POINT point, UINT flags, UINT depth)
{
    if (!window.m_hWnd)
        return nullptr;
    HWND current = window.m_hWnd;
    HWND found = nullptr;
    // Levels count from 0, so depth 0 stops at a direct child and depth 1 at a grandchild. Before
    // descending, the point is converted through screen coordinates into the client coordinates of
    // the child, which becomes the next window searched.
    for (UINT level = 0;; ++level) {
        HWND child = ::ChildWindowFromPointEx(current, point, flags);
        // The call answers null for a point outside the window and the window itself when no child
        // is hit. Either way the last child found, if there was one, is the result.
        if (!child || child == current)
            break;
        found = child;
        if (level == depth)
            break;
        ::ClientToScreen(current, &point);
        ::ScreenToClient(child, &point);
        current = child;
    }
    return found ? CWnd::FromHandle(found) : nullptr;
}

namespace {
template <class R>
void AsGdiplus(const RECT& r, R& out)
{
    using V = decltype(out.X);
    // GDI+ rectangles hold an extent instead of a far corner: left 10, right 110 becomes X 10,
    // Width 100.
    out = R{V(r.left), V(r.top), V(r.right - r.left), V(r.bottom - r.top)};
}
template <class R>
void WindowRectOf(const CWnd& window, R& rect)
{
    // Without a window the output keeps whatever the caller had in it.
    if (!window.m_hWnd)
        return;
    RECT r;
    window.GetWindowRect(&r);
    AsGdiplus(r, rect);
}
template <class R>
void ClientRectOf(const CWnd& window, R& rect)
{
    if (!window.m_hWnd)
        return;
    RECT r;
    window.GetClientRect(&r);
    AsGdiplus(r, rect);
}
} // namespace

void GetWindowRect(const CWnd& window, Gdiplus::Rect& rect) { WindowRectOf(window, rect); }
void GetWindowRect(const CWnd& window, Gdiplus::RectF& rect) { WindowRectOf(window, rect); }
void GetClientRect(const CWnd& window, Gdiplus::Rect& rect) { ClientRectOf(window, rect); }
void GetClientRect(const CWnd& window, Gdiplus::RectF& rect) { ClientRectOf(window, rect); }

namespace {
template <class T>
void Shift(const CWnd& window, T& value, int sign)
{
    if (!window.m_hWnd)
        return;
    const POINT origin = ClientOrigin(window);
    // Only the position moves, by plus or minus the client origin; this lets points and rectangles
    // share the template, and a rectangle keeps its size.
    value.X += sign * origin.x;
    value.Y += sign * origin.y;
}
} // namespace

void ScreenToClient(const CWnd& window, Gdiplus::Point& point) { Shift(window, point, -1); }
void ScreenToClient(const CWnd& window, Gdiplus::PointF& point) { Shift(window, point, -1); }
void ScreenToClient(const CWnd& window, Gdiplus::Rect& rect) { Shift(window, rect, -1); }
void ScreenToClient(const CWnd& window, Gdiplus::RectF& rect) { Shift(window, rect, -1); }
void ClientToScreen(const CWnd& window, Gdiplus::Point& point) { Shift(window, point, 1); }
void ClientToScreen(const CWnd& window, Gdiplus::PointF& point) { Shift(window, point, 1); }
void ClientToScreen(const CWnd& window, Gdiplus::Rect& rect) { Shift(window, rect, 1); }
void ClientToScreen(const CWnd& window, Gdiplus::RectF& rect) { Shift(window, rect, 1); }

void InvalidateWindow(CWnd& window, const RECT* rect)
{
    if (!window.m_hWnd)
        return;
    if (IsTransparentChild(window)) {
        HWND parentHandle = ::GetParent(window.m_hWnd);
        RECT area;
        if (rect) {
            POINT a{rect->left, rect->top}, z{rect->right, rect->bottom};
            ::ClientToScreen(window.m_hWnd, &a);
            ::ClientToScreen(window.m_hWnd, &z);
            area = RECT{a.x, a.y, z.x, z.y};
        } else {
            // No rectangle means the whole window including its frame, because the parent has to
            // repaint everything the child covers.
            window.GetWindowRect(&area);
        }
        POINT a{area.left, area.top}, z{area.right, area.bottom};
        ::ScreenToClient(parentHandle, &a);
        ::ScreenToClient(parentHandle, &z);
        RECT client;
        ::GetClientRect(parentHandle, &client);
        // Clipped to the parent's client area; if nothing remains, there is nothing to invalidate
        // and the climb stops.
        RECT cut{std::max(a.x, client.left), std::max(a.y, client.top), std::min(z.x, client.right),
                 std::min(z.y, client.bottom)};
        if (cut.left >= cut.right || cut.top >= cut.bottom)
            return;
        // Recursive, since the parent may itself be a transparent child; the rectangle is now in
        // its client coordinates.
        InvalidateWindow(*CWnd::FromHandle(parentHandle), &cut);
        return;
    }
    window.InvalidateRect(rect, TRUE);
}

void UpdateWindow(CWnd& window)
{
    if (!window.m_hWnd)
        return;
    if (IsTransparentChild(window)) {
        UpdateWindow(*CWnd::FromHandle(::GetParent(window.m_hWnd)));
        return;
    }
    ::UpdateWindow(window.m_hWnd);
}

} // namespace MFCA
