/*
 * Keeps range, page, position and enabled state of the two standard bars of each window in one map
 * behind one mutex. Range, position and info calls for SB_CTL go to the control as messages before
 * the lock is taken, so its procedure may call back here. Other calls reach the entry through
 * FindLocked, which creates it with defaults on first use, and changes of range, page or position
 * end in Clamp. Showing a bar changes the window's style bits and leaves the stored values alone.
 */
#include "platform/win/window/ScrollBar.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/win/Errors.h"

namespace {

// `track` is what SIF_TRACKPOS reads; SetScrollPos sets it to the clamped position.
struct Bar {
    int minimum = 0;
    int maximum = 100;
    UINT page = 0;
    int position = 0;
    int track = 0;
    bool enabled = true;
};

struct Bars {
    // Indexed by SB_HORZ (0) and SB_VERT (1).
    Bar bar[2];
};

struct Store {
    std::mutex lock;
    // Handles are never handed out twice, so a destroyed window's entry is only dead weight:
    // entries of destroyed windows go whenever the store has doubled since the last sweep.
    std::map<HWND, Bars> windows;
    size_t sweepAt = 64;
};

Store& State()
{
    static auto* store = new Store;
    return *store;
}

// The window's bar, or null (with the error set) for a bad window or bar.
Bar* FindLocked(HWND window, int bar)
{
    // IsWindow takes the window system's lock while the store's is held, so code holding the
    // system's lock must not call in here.
    if (!IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (bar != SB_HORZ && bar != SB_VERT) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Store& store = State();
    auto found = store.windows.find(window);
    if (found == store.windows.end()) {
        // Sweeps happen only before an insertion. With 64 entries of which 40 are live, the next
        // sweep waits for 80; with 10 live it stays at 64.
        if (store.windows.size() >= store.sweepAt) {
            std::erase_if(store.windows, [](const auto& entry) { return !IsWindow(entry.first); });
            store.sweepAt = std::max<size_t>(64, 2 * store.windows.size());
        }
        found = store.windows.emplace(window, Bars{}).first;
    }
    // Points into a map node, which stays put while others come and go, but a later sweep may
    // erase it: use it only under the lock.
    return &found->second.bar[bar];
}

void Clamp(Bar& b)
{
    // Computed in 64 bits, since a range from the lowest to the highest int has more values than
    // an int can count.
    const long long span = static_cast<long long>(b.maximum) - b.minimum + 1;
    b.page = static_cast<UINT>(std::clamp<long long>(b.page, 0, std::max<long long>(span, 0)));
    // With range 0 to 100 and page 20 the last position is 100 - 19 = 81, so 95 becomes 81. Pages
    // 0 and 1 both allow the full range up to 100.
    const long long top = static_cast<long long>(b.maximum) - std::max<long long>(static_cast<long long>(b.page) - 1, 0);
    b.position = static_cast<int>(std::clamp<long long>(b.position, b.minimum, std::max<long long>(top, b.minimum)));
}

BOOL SetStyleBit(HWND window, DWORD bit, bool on)
{
    // An unchanged style is not written, which spares the window the style-change messages that
    // SetWindowLongPtrW sends.
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    const DWORD wanted = on ? (style | bit) : (style & ~bit);
    if (wanted != style)
        SetWindowLongPtrW(window, GWL_STYLE, static_cast<LONG_PTR>(wanted));
    return TRUE;
}

} // namespace

extern "C" {

int SetScrollInfo(HWND window, int bar, LPCSCROLLINFO info, BOOL redraw)
{
    if (!info)
        return 0;
    if (bar == SB_CTL)
        return IsWindow(window) ? static_cast<int>(SendMessageW(window, SBM_SETSCROLLINFO, redraw,
                                                                reinterpret_cast<LPARAM>(info)))
                                : 0;
    std::lock_guard<std::mutex> guard(State().lock);
    Bar* b = FindLocked(window, bar);
    if (!b)
        return 0;
    if (info->fMask & SIF_RANGE) {
        b->minimum = info->nMin;
        // A maximum below the minimum is raised to it: 10 to 5 becomes the single value 10.
        b->maximum = std::max(info->nMin, info->nMax);
    }
    if (info->fMask & SIF_PAGE)
        b->page = info->nPage;
    if (info->fMask & SIF_POS)
        b->position = info->nPos;
    // Clamped once after all fields are in, so a new position is judged against the new range and
    // page and not against the old ones.
    Clamp(*b);
    return b->position;
}

BOOL GetScrollInfo(HWND window, int bar, LPSCROLLINFO info)
{
    if (!info)
        return FALSE;
    if (bar == SB_CTL)
        return IsWindow(window) ? static_cast<BOOL>(SendMessageW(window, SBM_GETSCROLLINFO, 0,
                                                                 reinterpret_cast<LPARAM>(info)))
                                : FALSE;
    std::lock_guard<std::mutex> guard(State().lock);
    const Bar* b = FindLocked(window, bar);
    if (!b)
        return FALSE;
    if (info->fMask & SIF_RANGE) {
        info->nMin = b->minimum;
        info->nMax = b->maximum;
    }
    if (info->fMask & SIF_PAGE)
        info->nPage = b->page;
    if (info->fMask & SIF_POS)
        info->nPos = b->position;
    if (info->fMask & SIF_TRACKPOS)
        info->nTrackPos = b->track;
    return TRUE;
}

int SetScrollPos(HWND window, int bar, int position, BOOL redraw)
{
    if (bar == SB_CTL) {
        // The position is preset to 0, which is what the caller gets when the control does not
        // fill it in.
        SCROLLINFO before{sizeof before, SIF_POS, 0, 0, 0, 0, 0};
        GetScrollInfo(window, bar, &before);
        SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, position, 0};
        SetScrollInfo(window, bar, &info, redraw);
        return before.nPos;
    }
    std::lock_guard<std::mutex> guard(State().lock);
    Bar* b = FindLocked(window, bar);
    if (!b)
        return 0;
    const int before = b->position;
    b->position = position;
    Clamp(*b);
    b->track = b->position;
    return before;
}

int GetScrollPos(HWND window, int bar)
{
    if (bar == SB_CTL) {
        SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, 0, 0};
        return GetScrollInfo(window, bar, &info) ? info.nPos : 0;
    }
    std::lock_guard<std::mutex> guard(State().lock);
    const Bar* b = FindLocked(window, bar);
    return b ? b->position : 0;
}

BOOL SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw)
{
    if (bar == SB_CTL) {
        SCROLLINFO info{sizeof info, SIF_RANGE, minimum, maximum, 0, 0, 0};
        SetScrollInfo(window, bar, &info, redraw);
        return IsWindow(window);
    }
    std::lock_guard<std::mutex> guard(State().lock);
    Bar* b = FindLocked(window, bar);
    if (!b)
        return FALSE;
    // A narrower range can pull the page and the position in with it through Clamp.
    b->minimum = minimum;
    b->maximum = std::max(minimum, maximum);
    Clamp(*b);
    return TRUE;
}

BOOL GetScrollRange(HWND window, int bar, int* minimum, int* maximum)
{
    if (bar == SB_CTL) {
        SCROLLINFO info{sizeof info, SIF_RANGE, 0, 0, 0, 0, 0};
        if (!GetScrollInfo(window, bar, &info))
            return FALSE;
        if (minimum)
            *minimum = info.nMin;
        if (maximum)
            *maximum = info.nMax;
        return TRUE;
    }
    std::lock_guard<std::mutex> guard(State().lock);
    const Bar* b = FindLocked(window, bar);
    if (!b)
        return FALSE;
    if (minimum)
        *minimum = b->minimum;
    if (maximum)
        *maximum = b->maximum;
    return TRUE;
}

BOOL ShowScrollBar(HWND window, int bar, BOOL show)
{
    if (!IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Done without the store's lock, because the style change sends messages and the window's
    // procedure may ask for its scroll data.
    if (bar == SB_HORZ || bar == SB_BOTH)
        SetStyleBit(window, WS_HSCROLL, show != FALSE);
    if (bar == SB_VERT || bar == SB_BOTH)
        SetStyleBit(window, WS_VSCROLL, show != FALSE);
    if (bar != SB_HORZ && bar != SB_VERT && bar != SB_BOTH) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

BOOL EnableScrollBar(HWND window, UINT bar, UINT arrows)
{
    std::lock_guard<std::mutex> guard(State().lock);
    // SB_BOTH walks indices 0 and 1; another value gives one turn, and FindLocked turns down what
    // is neither bar.
    const int first = bar == SB_BOTH ? SB_HORZ : static_cast<int>(bar);
    const int last = bar == SB_BOTH ? SB_VERT : static_cast<int>(bar);
    for (int i = first; i <= last; ++i) {
        Bar* b = FindLocked(window, i);
        if (!b)
            return FALSE;
        b->enabled = arrows == ESB_ENABLE_BOTH;
    }
    return TRUE;
}

} // extern "C"

namespace hvn::win {

bool IsScrollBarEnabled(HWND window, int bar)
{
    std::lock_guard<std::mutex> guard(State().lock);
    const Bar* b = FindLocked(window, bar);
    // A valid bar that was not used before gets its entry here and reads as enabled.
    return b && b->enabled;
}

} // namespace hvn::win
