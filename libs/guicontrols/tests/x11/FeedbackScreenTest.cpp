// The painted progress bar and the graph on a real screen (a private Xvfb): what they paint
// headless shows, a new position without anything else asking, the graph's data once it has some.
#include <gtest/gtest.h>

#include "ScreenSupport.h"
#include "guicontrols/printing/MCtrlGraph.h"
#include "guicontrols/printing/WCtrlProgress.h"
#include "platform/tests/x11/XServer.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/window/Input.h"

namespace {

// A top-level window on the screen for the controls of one test.
class FeedbackScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, L"Feedback", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                      CRect(40, 40, 340, 280), nullptr, 0));
    }
    void TearDown() override
    {
        m_parent.DestroyWindow();
        hvn::win::PumpMessages();
    }
    bool Shown() { return x11_test::PumpUntil([&] { return screen_test::Shown(m_parent.m_hWnd); }); }
    // Whether the pixel of the control's client point comes to have the colour.
    static bool Becomes(const CWnd& control, int x, int y, COLORREF colour)
    {
        POINT p{x, y};
        ClientToScreen(control.m_hWnd, &p);
        return x11_test::PumpUntil([&] { return x11_test::ScreenPixel(p.x, p.y) == screen_test::Rgb(colour); });
    }

    CWnd m_parent;
};

// Draws its data as a blue plot area.
class BlueGraph : public MCtrlGraph {
protected:
    void _DrawBackGround(CDC* dc) override { dc->FillSolidRect(&m_plot, RGB(0, 128, 255)); }
};

} // namespace

TEST_F(FeedbackScreen, ProgressBarFollowsItsPosition)
{
    WCtrlProgress bar;
    ASSERT_TRUE(bar.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 30), &m_parent, 4));
    bar.SetMode(0, false);
    bar.SetPos(50);
    ASSERT_TRUE(Shown());
    EXPECT_TRUE(Becomes(bar, 90, 10, RGB(255, 0, 0))) << "the bar";
    EXPECT_TRUE(Becomes(bar, 140, 10, GetSysColor(COLOR_BTNFACE))) << "the rest";
    bar.SetPos(75);
    EXPECT_TRUE(Becomes(bar, 140, 10, RGB(255, 0, 0))) << "three quarters";
    bar.DestroyWindow();
}

TEST_F(FeedbackScreen, GraphShowsItsPlotOnceItHasData)
{
    BlueGraph graph;
    ASSERT_TRUE(graph.Create(CRect(0, 0, 240, 180), &m_parent, 5));
    graph.SetAxisXRange(0, 10);
    graph.SetAxisYRange(0, 10);
    ASSERT_TRUE(Shown());
    graph.SetDataPresent(true);
    graph.Invalidate(FALSE);
    EXPECT_TRUE(Becomes(graph, 150, 60, RGB(0, 128, 255))) << "the plot area as the derived graph draws it";
    graph.DestroyWindow();
}
