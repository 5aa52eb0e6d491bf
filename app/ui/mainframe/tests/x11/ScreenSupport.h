#pragma once
// What the frame's screen tests share: a colour as the screen reads it back, whether a
// top-level window is mapped, and the main frame opened as the program opens it. Include it
// last: Xlib's macros would rename the program's own names.
#include "platform/tests/x11/XServer.h"
#include "platform/win/window/Display.h"
#include "ui/mainframe/MainFrame.h"

#include <X11/Xlib.h>

namespace screen_test {

inline unsigned long Pixel(COLORREF c)
{
    return (unsigned long)(GetRValue(c)) << 16 | (unsigned long)(GetGValue(c)) << 8 | GetBValue(c);
}

inline bool Mapped(HWND top)
{
    XWindowAttributes a{};
    const ::Window xid = ::Window(hvn::win::DisplayWindowOf(top));
    return xid && XGetWindowAttributes(x11_test::Observer(), xid, &a) && a.map_state == IsViewable;
}

// Made, shown and laid out; null when it is not on the screen (it deletes itself when its
// window goes).
inline CMainFrame* OpenMainFrame()
{
    auto* frame = new CMainFrame;
    if (!frame->Create(nullptr, L"", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100)))
        return nullptr;
    frame->ShowWindow(SW_SHOWNORMAL);
    frame->RecalcLayout();
    const HWND hwnd = frame->m_hWnd;
    if (!x11_test::PumpUntil([&] { return Mapped(hwnd); })) {
        frame->DestroyWindow();
        return nullptr;
    }
    return frame;
}

} // namespace screen_test
