// The status bar on a real screen (a private Xvfb): pane images show unless their pane is
// disabled, the progress control fills its pane, and a double-click through XTest on a
// pane reaches the frame with the pane's id.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/mfc/CDocView.h"
#include "platform/tests/x11/XServer.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/window/Display.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "ui/mainframe/bars/MStatusBar.h"
#include "ui/mainframe/tests/StatusBarFrame.h"

// Last: Xlib's macros would rename the program's own names.
#include "ui/mainframe/tests/x11/ScreenSupport.h"

#include <X11/extensions/XTest.h>

namespace {

using status_bar_test::Frame;

// A list of one solid 10 x 10 image.
CImageList* SolidImage(COLORREF colour)
{
    // Each pixel is packed with red in the third byte and blue in the lowest, while a COLORREF
    // keeps red lowest: RGB(220, 0, 0) is 0x0000DC as a COLORREF and 0xDC0000 here.
    std::vector<uint32_t> bits(100, uint32_t(GetRValue(colour)) << 16 | uint32_t(GetGValue(colour)) << 8 |
                                        GetBValue(colour));
    CBitmap bitmap;
    EXPECT_TRUE(bitmap.CreateBitmap(10, 10, 1, 32, bits.data()));
    auto* list = new CImageList;
    EXPECT_TRUE(list->Create(10, 10, ILC_COLOR32 | ILC_MASK, 1, 0));
    // The mask colour is magenta, which neither test image uses, so the whole square stays opaque.
    // Index 0 confirms that it is the list's first image.
    EXPECT_EQ(list->Add(&bitmap, RGB(255, 0, 255)), 0);
    return list;
}

using screen_test::Mapped;
using screen_test::Pixel;

POINT OnScreen(const CWnd& wnd, POINT p)
{
    // The point is a copy, so the caller's client coordinates stay as they were.
    ClientToScreen(wnd.m_hWnd, &p);
    return p;
}

} // namespace

TEST(StatusBarScreen, ImagesShowOutsideDisabledPanesProgressFillsAndDoubleClickReportsThePane)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    ASSERT_NE(x11_test::Observer(), nullptr);
    hvn::win::ResetInputState();
    Frame frame;
    ASSERT_TRUE(frame.Create(nullptr, L"Status", WS_POPUP | WS_VISIBLE, CRect(80, 80, 520, 380)));
    MStatusBar bar;
    ASSERT_TRUE(bar.Create(&frame));
    ASSERT_TRUE(bar.SetupPanes());
    bar.SetPaneInfo(0, 31, SBPS_STRETCH, 60);
    bar.SetPaneInfo(1, 32, SBPS_NORMAL, 80);
    ASSERT_TRUE(bar.CreateProgressPane());
    bar.SetPaneInfo(2, 33, SBPS_NOBORDERS | MStatusBar::kControlPane, 90);
    const COLORREF red = RGB(220, 0, 0), blue = RGB(0, 0, 220), green = RGB(0, 180, 0);
    bar.GetPaneExtra(0)->m_imageList = SolidImage(red);
    bar.GetPaneExtra(1)->m_imageList = SolidImage(blue);
    // The image is in place before the pane is disabled, so a missing blue pixel comes from the
    // style and not from a missing image.
    bar.SetPaneInfo(1, 32, SBPS_DISABLED, 80);
    CProgressCtrl& progress = bar.GetPaneExtra(2)->m_progress;
    progress.SetBarColor(green);
    // 100 is the top of a progress control's default range, so the bar also covers the control's
    // centre, where the pixel is read.
    progress.SetPos(100);
    bar.Invalidate();
    ASSERT_TRUE(x11_test::PumpUntil([&] { return Mapped(frame.m_hWnd); }));

    CRect first, second, third;
    ASSERT_TRUE(bar.GetPaneInnerRect(0, first));
    ASSERT_TRUE(bar.GetPaneInnerRect(1, second));
    ASSERT_TRUE(bar.GetPaneInnerRect(2, third));
    // The 10 x 10 image has to cover this point, four pixels in from the pane's inner corner, for
    // the colour checks to hold.
    const POINT inFirst = OnScreen(bar, {first.left + 4, first.top + 4});
    const POINT inSecond = OnScreen(bar, {second.left + 4, second.top + 4});
    CRect control;
    progress.GetWindowRect(&control);
    const POINT inProgress = control.CenterPoint();
    EXPECT_TRUE(x11_test::PumpUntil([&] { return x11_test::ScreenPixel(inFirst.x, inFirst.y) == Pixel(red); }))
        << "the first pane's image";
    EXPECT_TRUE(x11_test::PumpUntil(
        [&] { return x11_test::ScreenPixel(inProgress.x, inProgress.y) == Pixel(green); }))
        << "the full progress bar in its pane";
    // A single read before anything is painted would prove nothing, so this check comes after the
    // waits for red and green.
    EXPECT_NE(x11_test::ScreenPixel(inSecond.x, inSecond.y), Pixel(blue)) << "a disabled pane shows no image";

    // Blue at the very same point now shows that the check above looked in the right place.
    bar.SetPaneInfo(1, 32, SBPS_NORMAL, 80);
    bar.Invalidate();
    EXPECT_TRUE(x11_test::PumpUntil([&] { return x11_test::ScreenPixel(inSecond.x, inSecond.y) == Pixel(blue); }))
        << "enabled again, the image shows";

    Display* d = x11_test::Observer();
    // Fake button events land where the pointer is, so it moves first; -1 stands for the screen
    // the pointer is on.
    XTestFakeMotionEvent(d, -1, inSecond.x, inSecond.y, CurrentTime);
    for (int i = 0; i < 2; ++i) {
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
    }
    // The requests may still sit in Xlib's buffer, and the wait below needs them at the server.
    XFlush(d);
    EXPECT_TRUE(x11_test::PumpUntil([&] { return !frame.doubleClicked.empty(); }));
    // Exactly one report, carrying the pane's id 32 and not its index 1.
    EXPECT_EQ(frame.doubleClicked, std::vector<WPARAM>{32});

    bar.DestroyWindow();
    frame.DestroyWindow();
    hvn::win::PumpMessages();
}
