// The painted progress bar and the graph on a real screen (a private Xvfb): what they paint
// headless shows, and a new position shows without anything else asking.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include "guicontrols/printing/MCtrlGraph.h"
#include "guicontrols/printing/WCtrlProgress.h"
#include "platform/tests/x11/XServer.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/window/Display.h"
#include "platform/win/window/Input.h"

namespace {

bool ShownOnScreen(HWND top)
{
    XWindowAttributes a{};
    const ::Window xid = ::Window(hvn::win::DisplayWindowOf(top));
    return xid && XGetWindowAttributes(x11_test::Observer(), xid, &a) && a.map_state == IsViewable;
}

unsigned long ScreenColour(COLORREF c)
{
    return (unsigned long)(GetRValue(c)) << 16 | (unsigned long)(GetGValue(c)) << 8 | GetBValue(c);
}

POINT OnScreen(HWND window, int x, int y)
{
    POINT p{x, y};
    ClientToScreen(window, &p);
    return p;
}

} // namespace

TEST(FeedbackScreen, ProgressBarFollowsItsPosition)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"Progress", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(40, 40, 340, 140),
                                nullptr, 0));
    WCtrlProgress bar;
    ASSERT_TRUE(bar.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 30), &parent, 4));
    bar.SetMode(0, false);
    bar.SetPos(50);
    ASSERT_TRUE(x11_test::PumpUntil([&] { return ShownOnScreen(parent.m_hWnd); }));
    const unsigned long red = ScreenColour(RGB(255, 0, 0)), face = ScreenColour(GetSysColor(COLOR_BTNFACE));
    const POINT inside = OnScreen(bar.m_hWnd, 90, 10), beyond = OnScreen(bar.m_hWnd, 140, 10);
    EXPECT_TRUE(x11_test::PumpUntil([&] { return x11_test::ScreenPixel(inside.x, inside.y) == red; })) << "the bar";
    EXPECT_EQ(x11_test::ScreenPixel(beyond.x, beyond.y), face);
    bar.SetPos(75);
    EXPECT_TRUE(x11_test::PumpUntil([&] { return x11_test::ScreenPixel(beyond.x, beyond.y) == red; }))
        << "three quarters";
    bar.DestroyWindow();
    parent.DestroyWindow();
    hvn::win::PumpMessages();
}

TEST(FeedbackScreen, GraphShowsItsPlotArea)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"Graph", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(60, 60, 360, 300),
                                nullptr, 0));
    MCtrlGraph graph;
    ASSERT_TRUE(graph.Create(CRect(0, 0, 240, 180), &parent, 5));
    graph.SetAxisXRange(0, 10);
    graph.SetAxisYRange(0, 10);
    ASSERT_TRUE(x11_test::PumpUntil([&] { return ShownOnScreen(parent.m_hWnd); }));
    const POINT middle = OnScreen(graph.m_hWnd, 150, 60);
    graph.SetDataPresent(true);
    graph.Invalidate(FALSE);
    EXPECT_TRUE(x11_test::PumpUntil([&] { return x11_test::ScreenPixel(middle.x, middle.y) == 0; })) << "the plot area";
    graph.DestroyWindow();
    parent.DestroyWindow();
    hvn::win::PumpMessages();
}
