#pragma once
// Tests that draw run inside a GDI+ session, as the program starts one.
#include <gtest/gtest.h>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/window/Window.h"

class GdiplusSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        Gdiplus::GdiplusStartupInput input;
        ASSERT_EQ(Gdiplus::GdiplusStartup(&token_, &input, nullptr), Gdiplus::Ok);
    }
    void TearDown() override { Gdiplus::GdiplusShutdown(token_); }

private:
    ULONG_PTR token_ = 0;
};

// The colour on screen at a client point of a window, after its pending paint.
inline COLORREF ScreenPixel(HWND window, int x, int y)
{
    ::UpdateWindow(window);
    HDC dc = ::GetDC(window);
    COLORREF c = ::GetPixel(dc, x, y);
    ::ReleaseDC(window, dc);
    return c;
}
