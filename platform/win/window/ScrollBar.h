#pragma once
// The standard scroll bars of a window (SB_HORZ, SB_VERT): range, page, position and
// enabled arrows kept per window, shown through the window's WS_HSCROLL and WS_VSCROLL
// style bits. The model takes no room from the client area for a shown bar. Calls with
// SB_CTL go to the scroll bar control itself by its messages.
#include "platform/win/Export.h"
#include "platform/win/Types.h"
#include "platform/win/window/Window.h"

#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3

#define SBM_SETSCROLLINFO 0x00E9
#define SBM_GETSCROLLINFO 0x00EA

#define SIF_RANGE 0x0001u
#define SIF_PAGE 0x0002u
#define SIF_POS 0x0004u
#define SIF_DISABLENOSCROLL 0x0008u
#define SIF_TRACKPOS 0x0010u
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)

#define ESB_ENABLE_BOTH 0x0000u
#define ESB_DISABLE_LTUP 0x0001u
#define ESB_DISABLE_RTDN 0x0002u
#define ESB_DISABLE_BOTH 0x0003u

struct SCROLLINFO {
    UINT cbSize;
    UINT fMask;
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
};
using LPSCROLLINFO = SCROLLINFO*;
using LPCSCROLLINFO = const SCROLLINFO*;

extern "C" {
// The position is kept within nMin ... nMax - (nPage - 1) and the page within the range,
// as on Windows; returns the position afterwards (0 on failure).
HVN_PLATFORM_API int SetScrollInfo(HWND window, int bar, LPCSCROLLINFO info, BOOL redraw);
HVN_PLATFORM_API BOOL GetScrollInfo(HWND window, int bar, LPSCROLLINFO info);
// Returns the position before.
HVN_PLATFORM_API int SetScrollPos(HWND window, int bar, int position, BOOL redraw);
HVN_PLATFORM_API int GetScrollPos(HWND window, int bar);
HVN_PLATFORM_API BOOL SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw);
HVN_PLATFORM_API BOOL GetScrollRange(HWND window, int bar, int* minimum, int* maximum);
// SB_BOTH shows or hides both bars.
HVN_PLATFORM_API BOOL ShowScrollBar(HWND window, int bar, BOOL show);
// ESB_ENABLE_BOTH enables, anything else disables (SB_BOTH: both bars).
HVN_PLATFORM_API BOOL EnableScrollBar(HWND window, UINT bar, UINT arrows);
}

namespace hvn::win {
// Whether the bar's arrows are enabled (tests read it back).
HVN_PLATFORM_API bool IsScrollBarEnabled(HWND window, int bar);
} // namespace hvn::win
