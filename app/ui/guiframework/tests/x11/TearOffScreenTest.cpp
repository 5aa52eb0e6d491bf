// Tearing a tab off on a real screen (a private Xvfb): a drag through XTest draws the
// halftone frame on the frame window, the release makes a floating bar that shows, and a
// drag of that bar's caption back onto the strip returns the toolbar.
#include <gtest/gtest.h>

#include "platform/win/window/Input.h"
#include "ui/guiframework/tests/TornOffToolbarTest.h"
// Last: Xlib's macros (Status, None, Bool) would rename the platform's own words.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "guicontrols/tests/x11/ScreenSupport.h"

namespace {

void Motion(Display* d, CPoint at)
{
    XTestFakeMotionEvent(d, -1, at.x, at.y, CurrentTime);
}

void Button(Display* d, bool down)
{
    XTestFakeButtonEvent(d, 1, down ? True : False, CurrentTime);
}

} // namespace

TEST(TearOffScreen, ATabDraggedOffShowsItsFrameFloatsAndDropsBackOnTheStrip)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    Display* d = x11_test::Observer();
    ASSERT_NE(d, nullptr);
    hvn::win::ResetInputState();
    guiframeworktest::TearOffScene scene;
    ASSERT_TRUE(scene.Make(CRect(40, 40, 840, 640)));
    ASSERT_TRUE(x11_test::PumpUntil([&] { return screen_test::Shown(scene.frame.m_hWnd); }));
    const CPoint from = scene.TabCentre(L"One"), out = scene.InClient(300, 400);
    const CPoint edge(out.x - 10, out.y + 20);
    // The frame's own picture there, before anything is drawn on it.
    const HDC dc = GetDC(scene.frame.m_hWnd);
    CPoint local = edge;
    scene.frame.ScreenToClient(&local);
    const unsigned long drawn = screen_test::Rgb(GetPixel(dc, local.x, local.y));
    ReleaseDC(scene.frame.m_hWnd, dc);
    EXPECT_TRUE(x11_test::PumpUntil([&] { return x11_test::ScreenPixel(edge.x, edge.y) == drawn; }));
    const unsigned long before = x11_test::ScreenPixel(edge.x, edge.y);
    const unsigned long beforeBelow = x11_test::ScreenPixel(edge.x, edge.y + 1);

    Motion(d, from);
    Button(d, true);
    Motion(d, CPoint(from.x + 8, from.y));
    Motion(d, out);
    XFlush(d);
    ASSERT_TRUE(x11_test::PumpUntil([&] { return !scene.tabbed->GetDragFrame().Last().IsRectEmpty(); }));
    // Halftone: of two neighbours on the frame's edge one is inverted on the screen.
    EXPECT_TRUE(x11_test::PumpUntil([&] {
        return (x11_test::ScreenPixel(edge.x, edge.y) ^ before) == 0xFFFFFF ||
               (x11_test::ScreenPixel(edge.x, edge.y + 1) ^ beforeBelow) == 0xFFFFFF;
    }));
    Button(d, false);
    XFlush(d);
    ASSERT_TRUE(x11_test::PumpUntil([&] { return scene.tabbed->FindSeparatedBar(L"One") != nullptr; }));
    CToolbarExDockContainer* bar = scene.tabbed->FindSeparatedBar(L"One");
    CFrameWnd* floating = bar->GetDockingFrame();
    ASSERT_NE(floating, static_cast<CFrameWnd*>(&scene.frame));
    EXPECT_TRUE(x11_test::PumpUntil([&] { return screen_test::Shown(floating->m_hWnd); }));
    EXPECT_TRUE(x11_test::PumpUntil([&] {
        return x11_test::ScreenPixel(edge.x, edge.y) == before && x11_test::ScreenPixel(edge.x, edge.y + 1) == beforeBelow;
    })) << "the frame erased";

    // The bar dragged onto the strip: the toolbar is a tab again.
    const CPoint caption = guiframeworktest::GripOf(*bar), strip = scene.TabCentre(L"Two");
    Motion(d, caption);
    Button(d, true);
    Motion(d, CPoint(caption.x + 20, caption.y + 20));
    Motion(d, strip);
    Button(d, false);
    XFlush(d);
    EXPECT_TRUE(x11_test::PumpUntil([&] { return scene.tabbed->GetSeparatedBars().empty(); }));
    EXPECT_TRUE(scene.tabbed->HasTab(L"One"));
    EXPECT_EQ(scene.Current(), L"One");
}
