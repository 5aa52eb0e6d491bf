#pragma once
// What the frame's screen tests share: a colour as the screen reads it back, how many pixels
// of a rectangle show a colour, whether a top-level window is mapped, and the main frame opened as the program opens it. Include it
// last: Xlib's macros would rename the program's own names.
#include "platform/tests/x11/XServer.h"
#include "platform/win/window/Display.h"
#include "ui/mainframe/MainFrame.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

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

// How many pixels of a screen rectangle read back as the colour, each channel within the
// tolerance (smoothed text is lighter at its edges).
inline int CountPixels(const RECT& r, COLORREF c, int tolerance = 0)
{
    Display* d = x11_test::Observer();
    if (!d || r.right <= r.left || r.bottom <= r.top)
        return 0;
    XImage* image = XGetImage(d, DefaultRootWindow(d), r.left, r.top, unsigned(r.right - r.left),
                              unsigned(r.bottom - r.top), AllPlanes, ZPixmap);
    if (!image)
        return 0;
    const unsigned long want = Pixel(c);
    const auto near = [&](unsigned long pixel) {
        for (int shift : {0, 8, 16}) {
            const int a = int((pixel >> shift) & 0xFF), b = int((want >> shift) & 0xFF);
            if (a - b > tolerance || b - a > tolerance)
                return false;
        }
        return true;
    };
    int count = 0;
    for (int y = 0; y < r.bottom - r.top; ++y)
        for (int x = 0; x < r.right - r.left; ++x)
            if (near(XGetPixel(image, x, y)))
                ++count;
    XDestroyImage(image);
    return count;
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
