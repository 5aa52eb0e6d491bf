// The splitter on a real screen (a private Xvfb): its line is drawn between the panes, and a
// drag through XTest moves it and the weight behind it.
#include <gtest/gtest.h>

#include "dyndialog/layout/CWndGridLayoutSplitter.h"
#include "platform/tests/x11/XServer.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/window/Display.h"
#include "platform/win/window/Input.h"
// Last: Xlib's macros (Status, None, Bool) would rename the platform's own words.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "guicontrols/tests/x11/ScreenSupport.h"

// Lays out two static panes in a splitter, 400 by 300 on screen, and checks the pixels of the line
// between them before and after a drag. Input is faked on the observer's X connection and takes
// effect only as messages are pumped, so each stage waits for the splitter's own state to change
// before the next event is sent. Pixels prove the drawing, and the pane weights prove the layout
// behind it.
TEST(SplitterScreen, ALineDrawnBetweenThePanesMovesWithADrag)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    ASSERT_NE(x11_test::Observer(), nullptr);
    hvn::win::ResetInputState();
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, L"Message", L"", WS_POPUP, CRect(20, 20, 420, 320), nullptr, 0));
    CWndGridLayoutSplitter split;
    ASSERT_TRUE(split.Create(&host));
    auto left = split.AddColumn(split.GetRootPane(), 0), right = split.AddColumn(split.GetRootPane(), 0);
    CWnd a, b;
    ASSERT_TRUE(a.CreateEx(0, WC_STATICW, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 5, 5), &split, 1));
    ASSERT_TRUE(b.CreateEx(0, WC_STATICW, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 5, 5), &split, 2));
    split.SetPaneWindow(left, &a);
    split.SetPaneWindow(right, &b);
    split.RecalcLayout();
    host.ShowWindow(SW_SHOW);
    ASSERT_TRUE(x11_test::PumpUntil([&] { return screen_test::Shown(host.m_hWnd); }));

    // The middle of the line is button face, its shadowed frame darker.
    POINT line{200, 150}, frame{197, 150};
    ClientToScreen(split.m_hWnd, &line);
    ClientToScreen(split.m_hWnd, &frame);
    const unsigned long face = screen_test::Rgb(GetSysColor(COLOR_BTNFACE));
    const unsigned long shadow = screen_test::Rgb(GetSysColor(COLOR_BTNSHADOW));
    EXPECT_TRUE(x11_test::PumpUntil([&] { return x11_test::ScreenPixel(line.x, line.y) == face; }));
    EXPECT_EQ(x11_test::ScreenPixel(frame.x, frame.y), shadow);

    Display* d = x11_test::Observer();
    // The -1 leaves the pointer on its current screen. Xlib buffers these requests, so without the
    // flush the wait below could run out before the server has seen them.
    XTestFakeMotionEvent(d, -1, line.x, line.y, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XFlush(d);
    EXPECT_TRUE(x11_test::PumpUntil([&] { return split.IsDragging(); }));
    XTestFakeMotionEvent(d, -1, line.x - 100, line.y, CurrentTime);
    XFlush(d);
    // Waits until the tracker has taken the move; a release sent sooner could end the drag before
    // it had a new place.
    EXPECT_TRUE(x11_test::PumpUntil([&] { return !split.GetTracker().Last().IsRectEmpty(); }));
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XFlush(d);
    EXPECT_TRUE(x11_test::PumpUntil([&] { return !split.IsDragging(); }));
    // The line went from x 200 to 100 of 400, so the left pane keeps 100/400, or 25.
    EXPECT_EQ(left.Item()->m_weight, 25);
    EXPECT_EQ(right.Item()->m_weight, 75);
    POINT moved{100, 150};
    ClientToScreen(split.m_hWnd, &moved);
    EXPECT_TRUE(x11_test::PumpUntil([&] { return x11_test::ScreenPixel(moved.x, moved.y) == face; }))
        << "the line is drawn where it was dropped";
    host.DestroyWindow();
    hvn::win::PumpMessages();
}
