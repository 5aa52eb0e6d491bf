// Cursors, brush backgrounds and tracking-size limits.
#include <gtest/gtest.h>

#include "mfcext/tests/GdiplusSession.h"

#include "mfcext/Behaviours.h"
#include "mfcext/WndGdiPlus.h"
#include "platform/win/gdi/Gdi.h"

using namespace MFCA;

namespace {

class Window : public WndAdapter<CWnd> {};

class Behaviours : public GdiplusSession {
protected:
    void SetUp() override
    {
        GdiplusSession::SetUp();
        ASSERT_TRUE(window.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr));
        ::UpdateWindow(window.m_hWnd);
    }
    void TearDown() override
    {
        window.DestroyWindow();
        GdiplusSession::TearDown();
    }
    COLORREF Pixel(int x, int y) { return ScreenPixel(window.m_hWnd, x, y); }
    Window window;
};

} // namespace

TEST(Cursors, SystemFallbackAndNestedScopesRestoreInReverse)
{
    Cursor arrow(IDC_ARROW, nullptr);
    EXPECT_TRUE(static_cast<bool>(arrow)) << "no application resource: the system arrow";
    Cursor missing(L"/nonexistent/none.cur", Cursor::FROM_FILE);
    EXPECT_TRUE(!missing);

    ::SetCursor(arrow);
    {
        AutoCursor wait(IDC_WAIT, nullptr);
        HCURSOR waiting = ::GetCursor();
        EXPECT_NE(waiting, static_cast<HCURSOR>(arrow));
        {
            AutoCursor cross(IDC_CROSS, nullptr);
            EXPECT_NE(::GetCursor(), waiting);
        }
        EXPECT_EQ(::GetCursor(), waiting);
    }
    EXPECT_EQ(::GetCursor(), static_cast<HCURSOR>(arrow));
    {
        AutoCursor wait(IDC_WAIT, nullptr);
        ::SetCursor(nullptr); // someone else's choice stays
    }
    EXPECT_EQ(::GetCursor(), nullptr);
    {
        AutoCursor none(L"/nonexistent/none.cur", Cursor::FROM_FILE);
        EXPECT_EQ(::GetCursor(), nullptr) << "a cursor that did not load changes nothing";
    }
}

TEST_F(Behaviours, WindowCursorIsShownOverFrameAndClientAndCanBeReplacedOrRemoved)
{
    auto* first = new Cursor(IDC_CROSS, nullptr);
    WndCursor::SetCursor(window, first);
    EXPECT_EQ(WndCursor::GetCursor(window), first);
    auto* second = new Cursor(IDC_WAIT, nullptr);
    WndCursor::SetCursor(window, second); // deletes the first (ASan would see a leak otherwise)
    EXPECT_EQ(WndCursor::GetCursor(window), second);
    for (WORD hit : {HTCLIENT, HTCAPTION}) {
        ::SetCursor(nullptr);
        EXPECT_EQ(window.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(window.m_hWnd), MAKELPARAM(hit, WM_MOUSEMOVE)), TRUE);
        EXPECT_EQ(::GetCursor(), static_cast<HCURSOR>(*second)) << hit;
    }
    Cursor failed(L"/nonexistent/none.cur", Cursor::FROM_FILE);
    WndCursor::SetCursor(window, &failed); // removes; stays ours
    EXPECT_EQ(WndCursor::GetCursor(window), nullptr);
}

TEST_F(Behaviours, BrushFillsOnEraseOrUnderTheGdiPlusPaint)
{
    WndBackground::SetBrush(window, GdiPlusParamBrush(RGB(0, 0, 255)));
    ASSERT_NE(WndBackground::GetBrush(window), nullptr);
    HDC dc = ::GetDC(window.m_hWnd);
    EXPECT_EQ(window.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc)), 1);
    ::ReleaseDC(window.m_hWnd, dc);
    EXPECT_EQ(Pixel(30, 20), RGB(0, 0, 255));

    // On a GDI+ window the brush goes under the window's own drawing at each paint.
    SetMessageHandler<WM_GDIPLUS_PAINT, Param::Graphics>(window._GetDefaultWndMessageDispatcher(), +[](Gdiplus::Graphics& g) {
        Gdiplus::SolidBrush red(Gdiplus::Color(255, 255, 0, 0));
        g.FillRectangle(&red, 0.f, 0.f, 10.f, 10.f);
    });
    WndGdiPlus::BeCompatible(window, true);
    WndBackground::SetBrush(window, GdiPlusParamBrush(RGB(0, 255, 0)));
    ::UpdateWindow(window.m_hWnd);
    EXPECT_EQ(Pixel(5, 5), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(30, 20), RGB(0, 255, 0));

    WndBackground::SetBrush(window, GdiPlusParamBrush());
    EXPECT_EQ(WndBackground::GetBrush(window), nullptr);
}

TEST_F(Behaviours, TrackingSizeLimitsHoldAndLeaveTheRestAlone)
{
    MINMAXINFO limits{};
    limits.ptMinTrackSize = POINT{200, 100};
    limits.ptMaxTrackSize = POINT{800, 600};
    limits.ptMaxSize = POINT{1, 1};
    WndMinMaxInfo::SetInfo(window, &limits);
    MINMAXINFO asked{};
    asked.ptMaxSize = POINT{1024, 768};
    window.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&asked));
    EXPECT_EQ(asked.ptMinTrackSize.x, 200);
    EXPECT_EQ(asked.ptMinTrackSize.y, 100);
    EXPECT_EQ(asked.ptMaxTrackSize.x, 800);
    EXPECT_EQ(asked.ptMaxSize.x, 1024) << "the maximised size is the system's";

    // A window the user resizes cannot get smaller than the minimum.
    Window framed;
    ASSERT_TRUE(framed.CreateEx(0, nullptr, L"", WS_POPUP | WS_THICKFRAME, 0, 0, 400, 300, nullptr, nullptr));
    WndMinMaxInfo::SetInfo(framed, &limits);
    ::SetWindowPos(framed.m_hWnd, nullptr, 0, 0, 50, 50, SWP_NOMOVE | SWP_NOZORDER);
    CRect r;
    ::GetWindowRect(framed.m_hWnd, &r);
    EXPECT_EQ(r.Width(), 200);
    EXPECT_EQ(r.Height(), 100);
    framed.DestroyWindow();

    WndMinMaxInfo::SetInfo(window, nullptr);
    EXPECT_EQ(WndMinMaxInfo::GetInfo(window), nullptr);
}
