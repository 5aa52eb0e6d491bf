#pragma once
// What the library's screen tests share: whether a top-level window shows on the private
// server, and a colour as the server's pixels give it.
#include <X11/Xlib.h>

#include "platform/tests/x11/XServer.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/window/Display.h"

namespace screen_test {

inline bool Shown(HWND top)
{
    XWindowAttributes a{};
    const ::Window xid = ::Window(hvn::win::DisplayWindowOf(top));
    return xid && XGetWindowAttributes(x11_test::Observer(), xid, &a) && a.map_state == IsViewable;
}

// 0x00RRGGBB.
inline unsigned long Rgb(COLORREF c)
{
    return (unsigned long)(GetRValue(c)) << 16 | (unsigned long)(GetGValue(c)) << 8 | GetBValue(c);
}

} // namespace screen_test
