// Drag detection under injected input, and halftone drag frames that leave the picture as
// it was once erased.
#include <functional>

#include <gtest/gtest.h>

#include "platform/mfc/CDockContext.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/RecordingWindow.h"
#include "platform/win/window/Window.h"

namespace {

using hvn::win::RecordingWindow;

std::unique_ptr<RecordingWindow> Popup(RECT rect)
{
    RecordingWindow::Options o;
    o.style = WS_POPUP | WS_VISIBLE;
    o.rect = rect;
    return std::make_unique<RecordingWindow>(o);
}

} // namespace

TEST(DragDetect, AMovePastTheDragDistanceIsADragAReleaseOrEscapeIsNot)
{
    // The drag starts at 20, 20: a move of 5 pixels across counts as a drag, one of 3 each way
    // does not.
    struct Case {
        const char* what;
        std::function<void()> input;
        BOOL dragged;
    } cases[] = {
        {"past the distance", [] { hvn::win::InjectMouseMove(25, 20); }, TRUE},
        {"within, then released",
         [] {
             hvn::win::InjectMouseMove(23, 23);
             hvn::win::InjectMouseButton(VK_LBUTTON, false, 23, 23);
         },
         FALSE},
        {"Escape", [] { hvn::win::InjectKeyPress(VK_ESCAPE); }, FALSE},
    };
    for (const Case& c : cases) {
        hvn::win::ResetInputState();
        auto w = Popup(RECT{0, 0, 100, 100});
        hvn::win::InjectMouseMove(20, 20);
        hvn::win::PumpMessages();
        // The input is queued before the call, because DragDetect waits in its own loop until a
        // move, a release or Escape decides.
        c.input();
        EXPECT_EQ(DragDetect(w->Handle(), POINT{20, 20}), c.dragged) << c.what;
        // The capture must be given back whatever the outcome.
        EXPECT_EQ(GetCapture(), nullptr) << c.what;
        hvn::win::InjectMouseButton(VK_LBUTTON, false, 0, 0);
        hvn::win::PumpMessages();
    }
}

TEST(DragFrame, AHalftoneFrameInvertsEveryOtherPixelOfItsEdgeAndErasesItself)
{
    auto w = Popup(RECT{0, 0, 120, 120});
    CWnd* wnd = CWnd::FromHandle(w->Handle());
    const HDC dc = GetDC(w->Handle());
    const RECT all{0, 0, 120, 120};
    // Drawing inverts pixels, so on a white ground an inverted pixel is black and an erased one
    // white again.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    {
        CDragFrame frame(wnd);
        frame.Draw(CRect(10, 10, 60, 60), CSize(3, 3));
        int black = 0;
        // Two neighbours on the 3-pixel left edge: the halftone inverts just one of them.
        for (int x = 10; x < 12; ++x)
            black += GetPixel(dc, x, 30) == RGB(0, 0, 0) ? 1 : 0;
        EXPECT_EQ(black, 1) << "on the edge, every other pixel";
        EXPECT_EQ(GetPixel(dc, 30, 30), RGB(255, 255, 255)) << "inside";
        frame.Draw(CRect(20, 20, 70, 70), CSize(3, 3));
        // The bitwise and gives white only if both pixels are white, so one check covers both.
        EXPECT_EQ(GetPixel(dc, 10, 30) & GetPixel(dc, 11, 30), RGB(255, 255, 255)) << "the last one erased";
        // As thick as half of it, the rectangle is inverted whole, each pixel once.
        frame.Draw(CRect(80, 80, 84, 84), CSize(2, 2));
        // If the edges of this 4 x 4 rectangle were inverted separately and overlapped, pixels
        // could flip twice and vanish; neighbours that still differ show the pattern intact.
        EXPECT_NE(GetPixel(dc, 81, 81), GetPixel(dc, 82, 81));
    }
    // The frame object is gone by now and has erased its last rectangle. A step of 3 samples both
    // halves of the halftone, as x + y is even at some points and odd at others.
    for (int x = 0; x < 120; x += 3)
        for (int y = 0; y < 120; y += 3)
            ASSERT_EQ(GetPixel(dc, x, y), RGB(255, 255, 255)) << x << "," << y << ": left by the frame";
    ReleaseDC(w->Handle(), dc);
}
