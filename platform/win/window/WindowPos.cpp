// Window geometry: rectangles, the non-client frame, Z order, visibility and show states,
// SetWindowPos with its messages, deferred batches, placements and hit testing.
#include <algorithm>
#include <climits>
#include <map>

#include "platform/win/Errors.h"
#include "platform/win/window/Input.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/system/Threads.h"
#include "platform/win/window/DisplayBackend.h"
#include "platform/win/window/Window.h"
#include "platform/win/window/WindowSystem.h"

namespace hvn::win::detail {
// EndDeferWindowPos calls this with the system mutex held, once for a batch it refuses and once
// after it has applied one.
void LogBatchLocked(DeferredBatch batch);
} // namespace hvn::win::detail

using namespace hvn::win::detail;
using hvn::win::DeferredBatch;

namespace {

const HWND kDesktop = reinterpret_cast<HWND>(static_cast<uintptr_t>(0xFFF0));

// Saturates rather than wraps: 2147483657 becomes 2147483647.
LONG Clamp32(long long v)
{
    return static_cast<LONG>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// Adds in 64 bits, so x + cx cannot overflow before it is clamped. With x = 2147483647 and cx =
// 100, right stays at 2147483647 and the rectangle is empty.
RECT MakeRect(long long x, long long y, long long cx, long long cy)
{
    // Negative sizes count as zero, so right and bottom never lie before left and top.
    cx = std::max<long long>(cx, 0);
    cy = std::max<long long>(cy, 0);
    return RECT{Clamp32(x), Clamp32(y), Clamp32(x + cx), Clamp32(y + cy)};
}

// The frame around the client area a style gives: left/right thickness, top (caption
// included) and bottom thickness.
RECT FrameOf(DWORD style, DWORD exStyle, bool menu)
{
    // The first matching style decides the edge. WS_CAPTION includes the WS_DLGFRAME bit, so a
    // captioned window without WS_THICKFRAME gets the fixed frame thickness.
    int edge = 0;
    if (style & WS_THICKFRAME)
        edge = GetSystemMetrics(SM_CXSIZEFRAME);
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        edge = GetSystemMetrics(SM_CXFIXEDFRAME);
    else if (style & WS_BORDER)
        edge = GetSystemMetrics(SM_CXBORDER);
    // The two edge styles add to whatever thickness was chosen above and to each other.
    if (exStyle & WS_EX_CLIENTEDGE)
        edge += GetSystemMetrics(SM_CXEDGE);
    if (exStyle & WS_EX_STATICEDGE)
        edge += GetSystemMetrics(SM_CXBORDER);
    RECT f{edge, edge, edge, edge};
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared; testing
    // for non-zero would give a caption to a window with a plain border.
    if ((style & WS_CAPTION) == WS_CAPTION)
        f.top += GetSystemMetrics((exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
    if (menu)
        f.top += GetSystemMetrics(SM_CYMENU);
    return f;
}

// Takes the frame off a window rectangle and answers in the same coordinates as r, the reverse of
// what AdjustWindowRectEx does.
RECT ClientFromWindow(const RECT& r, DWORD style, DWORD exStyle, bool menu = false)
{
    // A minimised window has an empty client area at its top left corner.
    if (style & WS_MINIMIZE)
        return RECT{r.left, r.top, r.left, r.top};
    const RECT f = FrameOf(style, exStyle, menu);
    RECT c{r.left + f.left, r.top + f.top, r.right - f.right, r.bottom - f.bottom};
    // A window smaller than its frame gets an empty client area, not an inverted one: at left 0,
    // width 10 and edges of 8, left is 8 and right would be 2, so right is raised to 8.
    c.right = std::max(c.right, c.left);
    c.bottom = std::max(c.bottom, c.top);
    return c;
}

RECT PrimaryWorkArea()
{
    // The full primary screen is the starting value and remains the answer if the query does not
    // fill in work.
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

// The values a window sees in WM_GETMINMAXINFO before it changes them.
MINMAXINFO DefaultMinMax(DWORD style, DWORD exStyle)
{
    const RECT f = FrameOf(style, exStyle, false);
    const RECT work = PrimaryWorkArea();
    MINMAXINFO mmi{};
    // The maximised size exceeds the work area by the side thickness on each side, so the borders
    // fall outside it. With edges of 8 and a work area of 1920 by 1040 this gives 1936 by 1056,
    // placed at -8, -8. The side thickness is used vertically too because f.top also holds the
    // caption.
    mmi.ptMaxSize = POINT{work.right - work.left + f.left + f.right, work.bottom - work.top + f.left + f.right};
    mmi.ptMaxPosition = POINT{-f.left, -f.left};
    mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    return mmi;
}

// The user's resizable windows keep within their tracking sizes.
bool Tracks(const Window& w)
{
    return !(w.style & WS_CHILD) && (w.style & WS_THICKFRAME) && !w.messageOnly;
}

// Lets the window adjust the default limits, then forces cx and cy into them. It sends a message,
// so the system mutex must not be held by the caller: handlers may call functions here that lock
// it.
void ClampToTracking(HWND hwnd, DWORD style, DWORD exStyle, LONG& cx, LONG& cy)
{
    MINMAXINFO mmi = DefaultMinMax(style, exStyle);
    SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    // std::clamp needs its lower bound to be no greater than its upper one, and a handler can
    // write anything. If it leaves a minimum of 200 and a maximum of 100, the upper bound is
    // raised to 200 and the result is 200.
    cx = std::clamp(cx, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
    cy = std::clamp(cy, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
}

// Work-area coordinates of placements: top-level windows (not tool windows) measure from
// the work area's corner.
POINT WorkspaceOffset(const Window& w)
{
    if ((w.style & WS_CHILD) || (w.exStyle & WS_EX_TOOLWINDOW))
        return POINT{0, 0};
    const RECT work = PrimaryWorkArea();
    return POINT{work.left, work.top};
}

// The list that holds w's place in the Z order, front first. It is null for a message-only window
// and for a child whose parent cannot be found. The pointer leads into shared state, so use it
// only while the mutex is held.
std::vector<HWND>* SiblingsLocked(WindowSystem& sys, const Window& w)
{
    if (w.style & WS_CHILD) {
        auto p = FindLocked(sys, w.parent);
        return p ? &p->children : nullptr;
    }
    return w.messageOnly ? nullptr : &sys.topLevel;
}

// Moves w within its sibling list, where the first entry is the topmost window. A window without
// such a list is left alone, its topmost bit included.
void ReorderLocked(WindowSystem& sys, Window& w, HWND after)
{
    std::vector<HWND>* list = SiblingsLocked(sys, w);
    if (!list)
        return;
    // The topmost bit is settled first because the choice of position below reads it.
    if (after == HWND_TOPMOST)
        w.exStyle |= WS_EX_TOPMOST;
    else if (after == HWND_NOTOPMOST)
        w.exStyle &= ~WS_EX_TOPMOST;
    // The window is taken out before a position is sought, since erasing invalidates iterators. It
    // also means a window asked to go after itself is not found and lands at the front.
    list->erase(std::remove(list->begin(), list->end(), w.handle), list->end());
    auto isTopmost = [&](HWND h) {
        auto o = FindLocked(sys, h);
        return o && (o->exStyle & WS_EX_TOPMOST);
    };
    const bool topLevel = list == &sys.topLevel;
    auto at = list->begin();
    if (after == HWND_BOTTOM) {
        at = list->end();
    } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        // Plain windows go below the topmost ones at the head of the list: raising B in [T1, T2,
        // A, B], with T1 and T2 topmost, gives [T1, T2, B, A]. Topmost windows and children go to
        // the very front.
        if (topLevel && !(w.exStyle & WS_EX_TOPMOST))
            while (at != list->end() && isTopmost(*at))
                ++at;
    } else {
        // Placed directly beneath the named window, or at the front when that window is not in
        // this list.
        auto found = std::find(list->begin(), list->end(), after);
        at = found == list->end() ? list->begin() : std::next(found);
    }
    at = list->insert(at, w.handle);
    if (!topLevel)
        return;
    // The windows it owns (and theirs) stay above it, in their order: a window never rises
    // over its own dialogs.
    auto ownedByW = [&](HWND h) {
        // Follows the whole owner chain, so a message box owned by a dialog owned by w counts as
        // well.
        for (auto o = FindLocked(sys, h); o && o->owner;) {
            if (o->owner == w.handle)
                return true;
            o = FindLocked(sys, o->owner);
        }
        return false;
    };
    std::vector<HWND> owned;
    // Only windows below w need to move; those already above it stay where they are. erase returns
    // the next element, so the iterator advances only when nothing was removed.
    for (auto it = std::next(at); it != list->end();) {
        auto o = FindLocked(sys, *it);
        // A topmost window keeps the plain ones it owns out of the topmost band.
        const bool fits = !(w.exStyle & WS_EX_TOPMOST) || (o && (o->exStyle & WS_EX_TOPMOST));
        if (fits && ownedByW(*it)) {
            owned.push_back(*it);
            it = list->erase(it);
        } else {
            ++it;
        }
    }
    if (!owned.empty()) {
        // Inserting at w's place pushes w down behind the group: [W, A, D1, D2], with D1 and D2
        // owned by W, becomes [D1, D2, W, A].
        at = std::find(list->begin(), list->end(), w.handle);
        list->insert(at, owned.begin(), owned.end());
    }
}

// Positions wait here, in the order their windows were first named, until EndDeferWindowPos
// applies them.
struct Batch {
    std::vector<WINDOWPOS> positions;
    int requested = 0; // the count BeginDeferWindowPos was given
};

// Open batches by handle value. The map is allocated once and never freed, so no destructor runs
// on it at exit. The batch functions touch it only with the system mutex held.
std::map<uintptr_t, Batch>& Batches()
{
    static auto* batches = new std::map<uintptr_t, Batch>;
    return *batches;
}
// Handle values start above zero, so a batch handle is not mistaken for the null that reports
// failure; they run 0x1000, 0x1004, 0x1008.
uintptr_t g_nextBatch = 0x1000;
// A one-shot switch, set by FailNextDeferWindowPos and cleared by the next EndDeferWindowPos that
// finds its batch. Guarded by the system mutex.
bool g_failNextBatch = false;

// Below a hit top-level window: the deepest visible, enabled child under the point;
// disabled children leave the point to their parent.
HWND HitTestChildren(HWND parent, POINT pt, int& hit)
{
    // Each turn goes down one level. The child list is copied under the lock and the lock
    // released, because WM_NCHITTEST runs window code that may change the list or lock the mutex
    // itself.
    for (;;) {
        std::vector<HWND> children;
        {
            WindowSystem& sys = System();
            std::lock_guard<std::mutex> lock(sys.mutex);
            auto p = FindLocked(sys, parent);
            // The parent went away while its window code ran; its handle is still the answer.
            if (!p)
                return parent;
            children = p->children;
        }
        HWND next = nullptr;
        for (HWND c : children) {
            bool inside = false;
            bool sameThread = false;
            {
                WindowSystem& sys = System();
                std::lock_guard<std::mutex> lock(sys.mutex);
                auto w = FindLocked(sys, c);
                if (!w || !(w->style & WS_VISIBLE) || (w->style & WS_DISABLED))
                    continue;
                // The point is in screen coordinates while a child's own rectangle is relative to
                // its parent, so it is converted first.
                const RECT r = ScreenRectLocked(sys, *w);
                inside = PtInRect(&r, pt);
                sameThread = w->threadId == GetCurrentThreadId();
            }
            if (!inside)
                continue;
            // Only windows of the calling thread are asked. One of another thread counts as client
            // area, so hit testing does not wait for that thread to answer.
            const int code = sameThread ? static_cast<int>(SendMessageW(c, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)))
                                        : HTCLIENT;
            // A transparent child gives the point to the next sibling beneath it, and to the
            // parent if no sibling takes it.
            if (code == HTTRANSPARENT)
                continue;
            // Overwritten at each level, so the caller receives the code of the deepest window.
            // When no child takes the point, the parent's code stays.
            hit = code;
            next = c;
            break;
        }
        if (!next)
            return parent;
        parent = next;
    }
}

// One top-level window and its children under a point; `passed` when the point is not
// in it (or it lets the point through), so the windows below are asked.
HWND HitTestOne(HWND top, POINT pt, bool forInput, int& hit, bool& passed)
{
    bool inside = false, disabled = false, sameThread = false;
    {
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        auto w = FindLocked(sys, top);
        if (!w || !(w->style & WS_VISIBLE)) {
            passed = true;
            return nullptr;
        }
        // A top-level window's rectangle is already in screen coordinates.
        inside = PtInRect(&w->rect, pt);
        disabled = (w->style & WS_DISABLED) != 0;
        sameThread = w->threadId == GetCurrentThreadId();
    }
    // A disabled window under the point is skipped for WindowFromPoint but stops the search for
    // input, so a click does not fall through to the window behind it.
    passed = !inside || (disabled && !forInput);
    if (passed)
        return nullptr;
    // The disabled window answers for itself; neither it nor its children are sent WM_NCHITTEST.
    if (disabled) {
        hit = HTERROR;
        return top;
    }
    const int code = sameThread ? static_cast<int>(SendMessageW(top, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y))) : HTCLIENT;
    if (code == HTTRANSPARENT) {
        passed = true;
        return nullptr;
    }
    hit = code;
    return HitTestChildren(top, pt, hit);
}

} // namespace

namespace hvn::win::detail {

// Hit testing a point in screen coordinates. For input a disabled top-level window answers
// HTERROR; for WindowFromPoint it is passed over.
HWND HitTestScreen(POINT pt, bool forInput, int& hit)
{
    // Works on a copy of the Z order, since the windows asked below may reorder, create or destroy
    // others.
    std::vector<HWND> tops;
    {
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        tops = sys.topLevel;
    }
    // Front to back: the first window that does not pass the point on ends the search.
    for (HWND top : tops) {
        bool passed = false;
        if (HWND found = HitTestOne(top, pt, forInput, hit, passed); found || !passed)
            return found;
    }
    hit = HTNOWHERE;
    return nullptr;
}

// A top-level window the display reported the pointer in; a point outside it (the pointer
// held by a button) goes to whatever window is there.
HWND HitTestTop(HWND top, POINT pt, bool forInput, int& hit)
{
    bool passed = false;
    if (HWND found = HitTestOne(top, pt, forInput, hit, passed); found || !passed)
        return found;
    return HitTestScreen(pt, forInput, hit);
}

// The topmost visible top-level window under a point, by rectangles alone (any thread).
HWND TopLevelAt(POINT pt)
{
    // Sends no messages, so it cannot be held up by another thread's window. For the same reason a
    // window that would answer HTTRANSPARENT still counts here, as does a disabled one.
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    for (HWND top : sys.topLevel) {
        auto w = FindLocked(sys, top);
        if (w && (w->style & WS_VISIBLE) && PtInRect(&w->rect, pt))
            return top;
    }
    return nullptr;
}

// Turns creation arguments into a rectangle, replacing CW_USEDEFAULT. For an overlapped window on
// a work area of 1920 by 1040 at 0, 0 the defaults give position 32, 32 and size 1440 by 780;
// child and popup windows get zeros.
RECT InitialRect(DWORD style, int x, int y, int width, int height)
{
    const bool overlapped = !(style & (WS_CHILD | WS_POPUP));
    const RECT work = PrimaryWorkArea();
    long long left = x, top = y, cx = width, cy = height;
    // x alone decides for the position: when it is CW_USEDEFAULT, y is ignored.
    if (x == CW_USEDEFAULT) {
        left = overlapped ? work.left + 32 : 0;
        top = overlapped ? work.top + 32 : 0;
    }
    // Likewise width decides for both dimensions, whatever height holds.
    if (width == CW_USEDEFAULT) {
        cx = overlapped ? (work.right - work.left) * 3 / 4 : 0;
        cy = overlapped ? (work.bottom - work.top) * 3 / 4 : 0;
    }
    return MakeRect(left, top, cx, cy);
}

// Limits a rectangle to the window's tracking sizes, keeping its top left corner and moving right
// and bottom. Windows that do not track are unchanged. Sends WM_GETMINMAXINFO, so call it without
// the system mutex.
void ApplyMinMax(HWND hwnd, RECT& rect)
{
    auto w = Find(hwnd);
    if (!w || !Tracks(*w))
        return;
    LONG cx = rect.right - rect.left, cy = rect.bottom - rect.top;
    ClampToTracking(hwnd, w->style, w->exStyle, cx, cy);
    rect.right = rect.left + cx;
    rect.bottom = rect.top + cy;
}

// Rewrites the proposed window rectangle in place as the client rectangle, which SetWindowPos then
// reads back from rgrc[0]. With wParam zero, lParam points to a bare RECT instead.
LRESULT DefNcCalcSize(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    auto w = Find(hwnd);
    if (!w || !lParam)
        return 0;
    RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
    // A top-level window's menu bar lies between its caption and its client area.
    const bool menu = !(w->style & WS_CHILD) && GetMenu(hwnd);
    *r = ClientFromWindow(*r, w->style, w->exStyle, menu);
    return 0;
}

// The order of the tests decides where areas meet: client area first, then the edges, then the
// menu bar, and the caption for what remains above the client area.
LRESULT DefNcHitTest(HWND hwnd, LPARAM lParam)
{
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const int menuStrip = MenuBarHeight(hwnd);
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    auto w = FindLocked(sys, hwnd);
    if (!w)
        return HTNOWHERE;
    const RECT r = ScreenRectLocked(sys, *w);
    if (!PtInRect(&r, pt))
        return HTNOWHERE;
    // A minimised window has no client area or edges to tell apart, so all of it acts as caption.
    if (w->style & WS_MINIMIZE)
        return HTCAPTION;
    const RECT c = ScreenClientLocked(sys, *w);
    if (PtInRect(&c, pt))
        return HTCLIENT;
    // With the caption bits masked out, f.top is only the edge thickness. Otherwise the whole
    // caption of a resizable window would answer as its top border.
    const RECT f = FrameOf(w->style & ~WS_CAPTION, w->exStyle, false);
    const bool left = pt.x < r.left + f.left, right = pt.x >= r.right - f.right;
    const bool top = pt.y < r.top + f.top, bottom = pt.y >= r.bottom - f.bottom;
    // Top and bottom are tested before the sides and combined with them, which makes the corners:
    // a point in both the top and the left edge is HTTOPLEFT, not HTLEFT.
    if (w->style & WS_THICKFRAME) {
        if (top)
            return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
        if (bottom)
            return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
        if (left)
            return HTLEFT;
        if (right)
            return HTRIGHT;
    } else if (left || right || top || bottom) {
        return HTBORDER;
    }
    // The menu bar occupies the menuStrip rows directly above the client area, within its width.
    if (menuStrip && pt.y >= c.top - menuStrip && pt.y < c.top && pt.x >= c.left && pt.x < c.right)
        return HTMENU;
    if ((w->style & WS_CAPTION) == WS_CAPTION && pt.y < c.top)
        return HTCAPTION;
    return HTNOWHERE;
}

// Limits the size in the caller's WINDOWPOS, which SetWindowPos reads after the message. Minimised
// and maximised windows are exempt, since ShowWindow picks sizes for them that may lie outside the
// tracking limits.
void DefPosChanging(HWND hwnd, WINDOWPOS* pos)
{
    auto w = Find(hwnd);
    if (!w || !pos || (pos->flags & SWP_NOSIZE) || !Tracks(*w) || (w->style & (WS_MINIMIZE | WS_MAXIMIZE)))
        return;
    LONG cx = pos->cx, cy = pos->cy;
    ClampToTracking(hwnd, w->style, w->exStyle, cx, cy);
    pos->cx = cx;
    pos->cy = cy;
}

// Derives WM_MOVE and WM_SIZE from the flags SetWindowPos leaves in pos: each is sent unless its
// "no client" flag says nothing changed.
void DefPosChanged(HWND hwnd, const WINDOWPOS* pos)
{
    if (!pos)
        return;
    // Copied under the lock so that the messages can be sent after it is released.
    RECT client;
    DWORD style;
    {
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        auto w = FindLocked(sys, hwnd);
        if (!w)
            return;
        client = w->client;
        style = w->style;
    }
    if (!(pos->flags & SWP_NOCLIENTMOVE))
        SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(client.left, client.top));
    // The WM_MOVE handler may have destroyed the window, so it is checked again before WM_SIZE.
    if (!(pos->flags & SWP_NOCLIENTSIZE) && IsWindow(hwnd)) {
        const WPARAM type = (style & WS_MINIMIZE) ? SIZE_MINIMIZED : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
        SendMessageW(hwnd, WM_SIZE, type, MAKELPARAM(client.right - client.left, client.bottom - client.top));
    }
}

bool TrackMenuBarByKeys(HWND window, wchar_t letter); // MenuTracking.cpp

void DefSysCommand(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    // The low four bits of a system command are not part of its number: 0xF063 still means
    // SC_CLOSE, 0xF060.
    switch (wParam & 0xFFF0) {
    case SC_KEYMENU: TrackMenuBarByKeys(hwnd, static_cast<wchar_t>(lParam)); break;
    case SC_CLOSE: SendMessageW(hwnd, WM_CLOSE, 0, 0); break;
    case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
    case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
    case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
    default: break;
    }
}

} // namespace hvn::win::detail

extern "C" {

// Answers in screen coordinates for children too, although their stored rectangle is relative to
// the parent.
BOOL GetWindowRect(HWND hwnd, LPRECT rect)
{
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (hwnd == kDesktop) {
        *rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        return TRUE;
    }
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    auto w = FindOrFailLocked(sys, hwnd);
    if (!w)
        return FALSE;
    *rect = ScreenRectLocked(sys, *w);
    return TRUE;
}

// The client area measured from its own corner, so left and top are zero and right and bottom are
// its width and height.
BOOL GetClientRect(HWND hwnd, LPRECT rect)
{
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (hwnd == kDesktop)
        return GetWindowRect(hwnd, rect);
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    auto w = FindOrFailLocked(sys, hwnd);
    if (!w)
        return FALSE;
    *rect = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    return TRUE;
}

// Shifts all points by one offset, the difference of the two client origins. From a window whose
// client area starts at 100, 50 to the screen, each point gains 100 and 50. The offset is also
// returned, dx in the low word and dy in the high one.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    POINT a{0, 0}, b{0, 0};
    {
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        for (auto [h, origin] : {std::pair<HWND, POINT*>{from, &a}, {to, &b}}) {
            // Null and the desktop stand for the screen, whose origin is the 0, 0 already set.
            if (!h || h == kDesktop)
                continue;
            auto w = FindOrFailLocked(sys, h);
            // Both windows are looked up before any point is changed, so a failure leaves the
            // points as they were.
            if (!w)
                return 0;
            *origin = ClientOriginLocked(sys, *w);
        }
    }
    const LONG dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // Two equal origins also return 0, so the error code is cleared to let callers tell that from
    // a failure.
    SetLastError(0);
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point)
{
    // The handle is checked here because MapWindowPoints would take a null one as the screen and
    // quietly leave the point unchanged.
    if (!point || !IsWindow(hwnd))
        return FALSE;
    MapWindowPoints(hwnd, nullptr, point, 1);
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point)
{
    if (!point || !IsWindow(hwnd))
        return FALSE;
    MapWindowPoints(nullptr, hwnd, point, 1);
    return TRUE;
}

HWND WindowFromPoint(POINT screenPoint)
{
    int hit = HTNOWHERE;
    return HitTestScreen(screenPoint, false, hit);
}

// Looks at direct children only, by rectangle and without sending messages. The point is in the
// parent's client coordinates, as are the children's rectangles. Outside the client area the
// answer is null; inside it but over no accepted child, it is the parent.
HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags)
{
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    auto p = FindOrFailLocked(sys, parent);
    if (!p)
        return nullptr;
    const RECT client{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
    if (!PtInRect(&client, point))
        return nullptr;
    // The list runs front to back, so the upper of two overlapping children is found.
    for (HWND c : p->children) {
        auto w = FindLocked(sys, c);
        if (!w)
            continue;
        if ((flags & CWP_SKIPINVISIBLE) && !(w->style & WS_VISIBLE))
            continue;
        if ((flags & CWP_SKIPDISABLED) && (w->style & WS_DISABLED))
            continue;
        if ((flags & CWP_SKIPTRANSPARENT) && (w->exStyle & WS_EX_TRANSPARENT))
            continue;
        if (PtInRect(&w->rect, point))
            return c;
    }
    return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT point)
{
    return ChildWindowFromPointEx(parent, point, CWP_ALL);
}

// Grows a wanted client rectangle to the window rectangle around it. With edges of 8 and a caption
// of 23, {0, 0, 100, 100} becomes {-8, -31, 108, 108}.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle)
{
    if (!rect)
        return FALSE;
    const RECT f = FrameOf(style, exStyle, menu != FALSE);
    rect->left -= f.left;
    rect->top -= f.top;
    rect->right += f.right;
    rect->bottom += f.bottom;
    return TRUE;
}

// Runs in a fixed order: the window may alter the request, the client area is computed, the new
// state is stored in one locked step, then the display and the window are told, and activation
// comes last. The mutex is released around each message, so w->destroyed is checked again before
// work continues.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    auto w = Find(hwnd);
    if (!w || w->destroyed) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // These two flags are results worked out below, so whatever the caller passed is dropped.
    flags &= ~(SWP_NOCLIENTSIZE | SWP_NOCLIENTMOVE);
    {
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        // Showing a visible window or hiding a hidden one is no change. Dropping the flag keeps
        // the steps below from repainting or giving up input for nothing.
        const bool visible = (w->style & WS_VISIBLE) != 0;
        if (visible)
            flags &= ~SWP_SHOWWINDOW;
        else
            flags &= ~SWP_HIDEWINDOW;
    }
    WINDOWPOS pos{hwnd, insertAfter, x, y, cx, cy, flags};
    if (!(flags & SWP_NOSENDCHANGING)) {
        // The handler may edit pos, so from here on pos is read and not the original arguments.
        SendMessageW(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
        if (w->destroyed)
            return FALSE;
    }
    RECT oldRect, oldClient, newRect;
    DWORD style, exStyle;
    {
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        // Read only after the message, because its handler may itself have moved or restyled the
        // window.
        oldRect = w->rect;
        oldClient = w->client;
        style = w->style;
        exStyle = w->exStyle;
        const long long left = (pos.flags & SWP_NOMOVE) ? oldRect.left : pos.x;
        const long long top = (pos.flags & SWP_NOMOVE) ? oldRect.top : pos.y;
        const long long width = (pos.flags & SWP_NOSIZE) ? oldRect.right - oldRect.left : pos.cx;
        const long long height = (pos.flags & SWP_NOSIZE) ? oldRect.bottom - oldRect.top : pos.cy;
        newRect = MakeRect(left, top, width, height);
    }
    const bool sized = newRect.right - newRect.left != oldRect.right - oldRect.left ||
                       newRect.bottom - newRect.top != oldRect.bottom - oldRect.top;
    // When the window only moves, its client area shifts by the same distance and WM_NCCALCSIZE is
    // not needed.
    RECT newClient = oldClient;
    OffsetRect(&newClient, newRect.left - oldRect.left, newRect.top - oldRect.top);
    if (sized || (pos.flags & SWP_FRAMECHANGED)) {
        // Goes in as new window, old window and old client rectangle; the handler leaves the new
        // client rectangle in the first place.
        NCCALCSIZE_PARAMS params{{newRect, oldRect, oldClient}, &pos};
        SendMessageW(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
        if (w->destroyed)
            return FALSE;
        newClient = params.rgrc[0];
    }
    const bool clientSized = newClient.right - newClient.left != oldClient.right - oldClient.left ||
                             newClient.bottom - newClient.top != oldClient.bottom - oldClient.top;
    const bool clientMoved = newClient.left != oldClient.left || newClient.top != oldClient.top;
    const bool shown = (pos.flags & SWP_SHOWWINDOW) != 0, hidden = (pos.flags & SWP_HIDEWINDOW) != 0;
    {
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        w->rect = newRect;
        w->client = newClient;
        // The normal rectangle follows the window only while it is neither minimised nor
        // maximised. ShowWindow sets those style bits before it calls here, so a minimised or
        // maximised rectangle does not replace the place to restore to.
        if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE)))
            w->normal = newRect;
        if (!(pos.flags & SWP_NOZORDER))
            ReorderLocked(sys, *w, pos.hwndInsertAfter);
        if (shown)
            w->style |= WS_VISIBLE;
        if (hidden)
            w->style &= ~WS_VISIBLE;
        if (!(pos.flags & SWP_NOREDRAW)) {
            if (shown || clientSized || (pos.flags & SWP_FRAMECHANGED)) {
                w->frame = true;
                InvalidateLocked(sys, *w, nullptr, true, true);
            }
            // What the window uncovered in its parent is painted again.
            if ((hidden || sized || newRect.left != oldRect.left || newRect.top != oldRect.top) &&
                (style & WS_CHILD) && (style & WS_VISIBLE)) {
                // Uses the style read before the change, so a child being hidden now still counts
                // as having been visible. oldRect is relative to the parent, as this invalidation
                // needs.
                if (auto parent = FindLocked(sys, w->parent))
                    InvalidateLocked(sys, *parent, &oldRect, true, false);
            }
        }
    }
    if (clientSized)
        FollowClientSize(hwnd, newClient.right - newClient.left, newClient.bottom - newClient.top);
    if (hidden)
        LoseInputBeforeHide(hwnd, false);
    // Reports the final geometry, so a WM_WINDOWPOSCHANGED handler finds real values even where
    // SWP_NOMOVE or SWP_NOSIZE left the arguments meaningless.
    pos.x = newRect.left;
    pos.y = newRect.top;
    pos.cx = newRect.right - newRect.left;
    pos.cy = newRect.bottom - newRect.top;
    // DefPosChanged reads these two flags to leave out WM_SIZE and WM_MOVE.
    if (!clientSized)
        pos.flags |= SWP_NOCLIENTSIZE;
    if (!clientMoved)
        pos.flags |= SWP_NOCLIENTMOVE;
    if (DisplayBackend* display = Backend()) {
        if (!(style & WS_CHILD)) {
            const bool raise = !(pos.flags & SWP_NOZORDER) &&
                               (pos.hwndInsertAfter == HWND_TOP || pos.hwndInsertAfter == HWND_TOPMOST);
            display->Changed(hwnd, raise);
        } else if (shown || hidden || sized || newRect.left != oldRect.left || newRect.top != oldRect.top) {
            // A child's pixels are composed into its top-level's: both places show anew.
            HWND parent = GetParent(hwnd);
            DamageWindow(parent, &oldRect);
            DamageWindow(parent, &newRect);
        }
    }
    SendMessageW(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    // The new position was already applied, so a window destroyed by its own handler still counts
    // as success.
    if (w->destroyed)
        return TRUE;
    if (!(pos.flags & SWP_NOACTIVATE) && !(style & WS_CHILD) && !hidden && !(exStyle & WS_EX_NOACTIVATE))
        ActivateFromPosition(hwnd);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : static_cast<UINT>(SWP_NOREDRAW)));
}

// Keeps place and size. SWP_NOACTIVATE is not passed, so a top-level window may be activated as
// well as raised.
BOOL BringWindowToTop(HWND hwnd)
{
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

HDWP BeginDeferWindowPos(int count)
{
    if (count < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    const uintptr_t id = g_nextBatch;
    g_nextBatch += 4;
    Batch& b = Batches()[id];
    // The count is only a hint: at most 1024 entries are reserved up front, so a huge value costs
    // no memory, and the list grows past it if needed.
    b.positions.reserve(static_cast<size_t>(std::min(count, 1024)));
    b.requested = count;
    return reinterpret_cast<HDWP>(id);
}

// Only records the request; no window moves until EndDeferWindowPos. Returns the same handle, or
// null on failure.
HDWP DeferWindowPos(HDWP batch, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    auto it = Batches().find(reinterpret_cast<uintptr_t>(batch));
    if (it == Batches().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!FindLocked(sys, hwnd)) {
        Batches().erase(it); // a failed batch is gone
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // The entry is replaced where it stands, so the window keeps its original turn in the batch.
    for (WINDOWPOS& p : it->second.positions)
        if (p.hwnd == hwnd) { // the same window again: the later request wins
            p = WINDOWPOS{hwnd, insertAfter, x, y, cx, cy, flags};
            return batch;
        }
    it->second.positions.push_back(WINDOWPOS{hwnd, insertAfter, x, y, cx, cy, flags});
    return batch;
}

// Applies the recorded positions one by one through SetWindowPos, each with its own messages.
BOOL EndDeferWindowPos(HDWP batch)
{
    std::vector<WINDOWPOS> positions;
    int requested = 0;
    bool fail;
    {
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        auto it = Batches().find(reinterpret_cast<uintptr_t>(batch));
        if (it == Batches().end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // The batch leaves the map before anything is applied, so its handle is already invalid
        // when window code runs. The lock ends with this block because SetWindowPos takes it
        // itself.
        positions = std::move(it->second.positions);
        requested = it->second.requested;
        Batches().erase(it);
        fail = g_failNextBatch;
        g_failNextBatch = false;
        if (fail) {
            LogBatchLocked(DeferredBatch{positions, false, requested});
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
    }
    // A failure does not stop the rest: if the second of three windows has been destroyed, the
    // first and third still move and the result is FALSE.
    BOOL ok = TRUE;
    for (const WINDOWPOS& p : positions)
        if (!SetWindowPos(p.hwnd, p.hwndInsertAfter, p.x, p.y, p.cx, p.cy, p.flags))
            ok = FALSE;
    std::lock_guard<std::mutex> lock(System().mutex);
    LogBatchLocked(DeferredBatch{std::move(positions), true, requested});
    return ok;
}

BOOL IsWindowVisible(HWND hwnd)
{
    if (hwnd == kDesktop)
        return TRUE;
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    auto w = FindLocked(sys, hwnd);
    return w && VisibleLocked(sys, *w) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd)
{
    return (static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)) & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd)
{
    return (static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)) & WS_MAXIMIZE) ? TRUE : FALSE;
}

// Works out the new style bits and target rectangle for a command, stores the bits and leaves the
// rest to SetWindowPos. The result tells whether the window was visible before, not whether the
// call succeeded.
BOOL ShowWindow(HWND hwnd, int command)
{
    auto w = FindOrFail(hwnd);
    if (!w)
        return FALSE;
    DWORD style;
    RECT rect, normal, parentClient{0, 0, 0, 0};
    POINT minPos, maxPos;
    bool restoreToMax;
    {
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        style = w->style;
        rect = w->rect;
        normal = w->normal;
        minPos = w->minPosition;
        maxPos = w->maxPosition;
        restoreToMax = w->restoreToMaximized;
        if (auto p = FindLocked(sys, w->parent))
            parentClient = RECT{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
    }
    const bool wasVisible = (style & WS_VISIBLE) != 0;
    const bool child = (style & WS_CHILD) != 0;
    if (command == SW_HIDE) {
        if (!wasVisible)
            return FALSE;
        SendMessageW(hwnd, WM_SHOWWINDOW, FALSE, 0);
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    }
    DWORD newStyle = style;
    RECT target = rect;
    // Children are never activated from here; the commands below can only withdraw activation.
    bool activate = !child;
    bool deactivate = false;
    switch (command) {
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE: {
        newStyle = (style | WS_MINIMIZE) & ~WS_MAXIMIZE;
        const int cx = GetSystemMetrics(SM_CXMINIMIZED), cy = GetSystemMetrics(SM_CYMINIMIZED);
        // -1, -1 means no position was set. A top-level window is then parked off screen at
        // -32000, -32000, and a child at the bottom left of its parent: with a client height of
        // 400 and cy of 28, at y 372.
        POINT at = minPos;
        if (at.x == -1 && at.y == -1)
            at = child ? POINT{0, parentClient.bottom - cy} : POINT{-32000, -32000};
        target = MakeRect(at.x, at.y, cx, cy);
        // Only SW_SHOWMINIMIZED keeps the window active; the other minimising commands make it
        // give up input at the end.
        activate = activate && command == SW_SHOWMINIMIZED;
        deactivate = command != SW_SHOWMINIMIZED;
        // Minimising an already minimised window must not save its small rectangle as the normal
        // one. From maximised, the earlier normal rectangle is kept and the state remembered for
        // SW_RESTORE.
        if (!(style & WS_MINIMIZE)) {
            std::lock_guard<std::mutex> lock(System().mutex);
            if (!(style & WS_MAXIMIZE))
                w->normal = rect;
            w->restoreToMaximized = (style & WS_MAXIMIZE) != 0;
        }
        break;
    }
    case SW_SHOWMAXIMIZED: {
        newStyle = (style | WS_MAXIMIZE) & ~WS_MINIMIZE;
        RECT area = child ? parentClient : PrimaryWorkArea();
        const RECT f = FrameOf(style, w->exStyle, false);
        target = RECT{area.left - f.left, area.top - f.top, area.right + f.right, area.bottom + f.bottom};
        // A set maximised position moves the target without changing its size.
        if (!child && !(maxPos.x == -1 && maxPos.y == -1))
            OffsetRect(&target, maxPos.x - target.left, maxPos.y - target.top);
        // Only a window in its normal state has a rectangle worth saving here.
        if (!(style & (WS_MINIMIZE | WS_MAXIMIZE))) {
            std::lock_guard<std::mutex> lock(System().mutex);
            w->normal = rect;
        }
        break;
    }
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWNOACTIVATE:
    case SW_SHOWDEFAULT:
        if ((style & WS_MINIMIZE) && restoreToMax && command == SW_RESTORE) {
            // A window minimised from maximised comes back maximised; its normal place stays.
            {
                // The lock lasts only for this block, because the nested ShowWindow takes the
                // mutex again.
                std::lock_guard<std::mutex> lock(System().mutex);
                w->restoreToMaximized = false;
            }
            ShowWindow(hwnd, SW_SHOWMAXIMIZED);
            return wasVisible ? TRUE : FALSE;
        }
        // Leaving either state returns to the saved rectangle; a window already normal stays where
        // it is.
        if (style & (WS_MINIMIZE | WS_MAXIMIZE)) {
            newStyle = style & ~(WS_MINIMIZE | WS_MAXIMIZE);
            target = normal;
        }
        activate = activate && command != SW_SHOWNOACTIVATE;
        break;
    case SW_SHOWNA:
        activate = false;
        break;
    case SW_SHOW:
    default:
        break;
    }
    if (!wasVisible)
        SendMessageW(hwnd, WM_SHOWWINDOW, TRUE, 0);
    if (w->destroyed)
        return wasVisible;
    const bool changed = newStyle != style;
    if (changed) {
        std::lock_guard<std::mutex> lock(System().mutex);
        // Only the two state bits are replaced, on the current style, since the WM_SHOWWINDOW
        // handler may have changed others. This comes before SetWindowPos, whose frame computation
        // and normal rectangle depend on them.
        w->style = (w->style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | (newStyle & (WS_MINIMIZE | WS_MAXIMIZE));
    }
    // Commands that do not activate also leave the Z order alone.
    UINT flags = SWP_SHOWWINDOW | (activate ? 0u : static_cast<UINT>(SWP_NOACTIVATE | SWP_NOZORDER));
    // A state change recomputes the client area even if the size happens to be equal. Without one,
    // place and size are left untouched.
    if (changed)
        flags |= SWP_FRAMECHANGED;
    else
        flags |= SWP_NOMOVE | SWP_NOSIZE;
    SetWindowPos(hwnd, HWND_TOP, target.left, target.top, target.right - target.left, target.bottom - target.top,
                 flags);
    if (deactivate && !w->destroyed)
        LoseInputBeforeHide(hwnd, false);
    return wasVisible ? TRUE : FALSE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement)
{
    if (!placement || placement->length != sizeof(WINDOWPLACEMENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WindowSystem& sys = System();
    std::lock_guard<std::mutex> lock(sys.mutex);
    auto w = FindOrFailLocked(sys, hwnd);
    if (!w)
        return FALSE;
    const bool iconic = (w->style & WS_MINIMIZE) != 0, zoomed = (w->style & WS_MAXIMIZE) != 0;
    // Moves the normal rectangle into work-area coordinates: with a work area starting at y 40, a
    // window top of 100 is reported as 60.
    const POINT off = WorkspaceOffset(*w);
    placement->flags = iconic && w->restoreToMaximized ? WPF_RESTORETOMAXIMIZED : 0;
    placement->showCmd = iconic ? SW_SHOWMINIMIZED : zoomed ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    // While minimised, the actual position is reported; otherwise the stored one, where -1, -1
    // means none is set.
    placement->ptMinPosition = iconic ? POINT{w->rect.left, w->rect.top} : w->minPosition;
    placement->ptMaxPosition = w->maxPosition;
    RECT normal = iconic || zoomed ? w->normal : w->rect;
    OffsetRect(&normal, -off.x, -off.y);
    placement->rcNormalPosition = normal;
    return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement)
{
    if (!placement || placement->length != sizeof(WINDOWPLACEMENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto w = FindOrFail(hwnd);
    if (!w)
        return FALSE;
    RECT normal = placement->rcNormalPosition;
    bool plain;
    {
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        const POINT off = WorkspaceOffset(*w);
        OffsetRect(&normal, off.x, off.y);
        // Stored even if the window is minimised or maximised now; a later restore then goes to
        // this place.
        w->normal = normal;
        if (placement->flags & WPF_SETMINPOSITION)
            w->minPosition = placement->ptMinPosition;
        w->maxPosition = placement->ptMaxPosition;
        w->restoreToMaximized = (placement->flags & WPF_RESTORETOMAXIMIZED) != 0;
        plain = !(w->style & (WS_MINIMIZE | WS_MAXIMIZE));
    }
    // The window is moved before ShowWindow runs, because maximising or minimising from the normal
    // state saves the current rectangle as the normal one, which must already be the new one.
    if (plain)
        SetWindowPos(hwnd, nullptr, normal.left, normal.top, normal.right - normal.left, normal.bottom - normal.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(hwnd, static_cast<int>(placement->showCmd));
    return TRUE;
}

} // extern "C"

namespace hvn::win {

// Makes the next EndDeferWindowPos with a known handle return FALSE with ERROR_NOT_ENOUGH_MEMORY
// and move nothing. The batch is still used up, and a call with an unknown handle leaves the
// switch set.
void FailNextDeferWindowPos()
{
    std::lock_guard<std::mutex> lock(System().mutex);
    g_failNextBatch = true;
}

} // namespace hvn::win
