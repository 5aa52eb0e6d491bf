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

namespace {

// Grip dots (their dark middle pixel) in the band of `thickness` pixels along the top
// (vertical) or the left of the window's client area, as the screen shows it.
int GripDotsOnScreen(CWnd& window, bool vertical, int thickness)
{
    CRect r;
    window.GetClientRect(&r);
    window.ClientToScreen(&r);
    const unsigned long middle = 0x8D887A; // 141, 136, 122
    int dots = 0;
    const int length = vertical ? r.Width() : r.Height();
    for (int along = 0; along < length; ++along)
        for (int across = 0; across < thickness; ++across)
            if (x11_test::ScreenPixel(vertical ? r.left + along : r.left + across,
                                      vertical ? r.top + across : r.top + along) == middle)
                ++dots;
    return dots;
}

} // namespace

TEST(TearOffScreen, ATornOffBarDockedOnAnySideDrawsItsGripperAndFloatingNone)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    hvn::win::ResetInputState();
    guiframeworktest::TearOffScene scene;
    ASSERT_TRUE(scene.Make(CRect(40, 40, 840, 640)));
    ASSERT_TRUE(x11_test::PumpUntil([&] { return screen_test::Shown(scene.frame.m_hWnd); }));
    CToolbarExDockContainer* bar = scene.tabbed->SeparateTab(L"One", 10000);
    ASSERT_NE(bar, nullptr);
    scene.frame.ShowControlBar(bar, TRUE, FALSE);
    CWnd& inner = *bar->GetTabbedToolbar();
    const struct {
        UINT side;
        bool vertical;
    } sides[] = {{AFX_IDW_DOCKBAR_LEFT, true}, {AFX_IDW_DOCKBAR_BOTTOM, false}, {AFX_IDW_DOCKBAR_RIGHT, true}};
    for (const auto& s : sides) {
        // From floating, as a drag brings it there.
        scene.frame.FloatControlBar(bar, scene.InClient(300, 300), CBRS_ALIGN_TOP);
        scene.frame.DockControlBar(bar, s.side, nullptr);
        scene.frame.RecalcLayout();
        ASSERT_FALSE(bar->IsFloating()) << s.side;
        EXPECT_EQ(bar->IsVertical(), s.vertical) << s.side;
        CRect client;
        inner.GetClientRect(&client);
        const int length = s.vertical ? client.Width() : client.Height();
        ASSERT_GT(length, 4) << s.side;
        EXPECT_TRUE(x11_test::PumpUntil([&] { return GripDotsOnScreen(inner, s.vertical, 9) == (length - 1) / 4; }))
            << s.side << ": " << GripDotsOnScreen(inner, s.vertical, 9) << " of " << (length - 1) / 4;
    }
    scene.frame.FloatControlBar(bar, scene.InClient(300, 300), CBRS_ALIGN_TOP);
    scene.frame.RecalcLayout();
    ASSERT_TRUE(bar->IsFloating());
    EXPECT_TRUE(x11_test::PumpUntil([&] { return screen_test::Shown(bar->GetDockingFrame()->m_hWnd); }));
    EXPECT_TRUE(x11_test::PumpUntil([&] { return GripDotsOnScreen(inner, false, 9) == 0; })) << "floating: no gripper";
    // Its frame's caption names it, on the server too.
    Display* d = x11_test::Observer();
    const ::Window xid = ::Window(hvn::win::DisplayWindowOf(bar->GetDockingFrame()->m_hWnd));
    const Atom name = XInternAtom(d, "_NET_WM_NAME", False);
    EXPECT_TRUE(x11_test::PumpUntil([&] {
        Atom type;
        int format;
        unsigned long count = 0, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, xid, name, 0, 64, False, AnyPropertyType, &type, &format, &count, &after, &data) !=
                Success || !data)
            return false;
        const bool named = std::string(reinterpret_cast<char*>(data), count) == "One";
        XFree(data);
        return named;
    }));
}
