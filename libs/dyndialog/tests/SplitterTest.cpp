// The splitter window: weight moved by a drag, clamping at the panes' fixed sizes, capture
// and cancel, and the inverted band that leaves the picture as it found it.
#include <gtest/gtest.h>

#include "dyndialog/layout/CWndGridLayoutSplitter.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"

namespace {

class Splitter : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_host.CreateEx(0, L"Message", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
        ASSERT_TRUE(m_split.Create(&m_host));
    }
    void TearDown() override
    {
        m_split.DestroyWindow();
        m_host.DestroyWindow();
    }
    // Two columns of the root with fixed sizes; the line between them.
    void Columns(long a, long b)
    {
        m_left = m_split.AddColumn(m_split.GetRootPane(), a);
        m_right = m_split.AddColumn(m_split.GetRootPane(), b);
        m_split.RecalcLayout();
    }
    void Mouse(UINT message, int x, int y) { m_split.SendMessage(message, 0, MAKELPARAM(x, y)); }
    void Drag(int x0, int x1)
    {
        Mouse(WM_LBUTTONDOWN, x0, 50);
        Mouse(WM_MOUSEMOVE, x1, 50);
        Mouse(WM_LBUTTONUP, x1, 50);
    }
    float Weight(CWndGridLayoutSplitter::CPane p) { return p.Item()->m_weight; }
    bool Clipping() { return (m_split.GetStyle() & WS_CLIPCHILDREN) != 0; }

    CWnd m_host;
    CWndGridLayoutSplitter m_split;
    CWndGridLayoutSplitter::CPane m_left, m_right;
};

} // namespace

TEST_F(Splitter, CreatesOverTheParentAndPanesShareTheirParentEvenly)
{
    EXPECT_FALSE(CWndGridLayoutSplitter().Create(nullptr));
    EXPECT_EQ(m_split.GetDlgCtrlID(), 0xE900);
    CRect r;
    m_split.GetClientRect(&r);
    EXPECT_EQ(r, CRect(0, 0, 400, 300));
    auto root = m_split.GetRootPane();
    auto a = m_split.AddColumn(root, 0), b = m_split.AddColumn(root, 0), c = m_split.AddColumn(root, 0);
    EXPECT_EQ(Weight(a), 34);
    EXPECT_EQ(Weight(b), 33);
    EXPECT_EQ(Weight(c), 33);
    auto top = m_split.AddRow(b, 20); // the first row of a column holds everything
    EXPECT_EQ(Weight(top), 100);
    CWnd pane;
    ASSERT_TRUE(pane.CreateEx(0, WC_STATICW, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 5, 5), &m_split, 1));
    m_split.SetPaneWindow(a, &pane);
    EXPECT_EQ(m_split.GetPaneWindow(a), nullptr);
    m_split.RecalcLayout();
    CRect placed;
    pane.GetWindowRect(&placed);
    m_split.ScreenToClient(&placed);
    EXPECT_EQ(placed, CRect(3, 3, 133, 297)); // the pane's rectangle less the margin
    ASSERT_EQ(m_split.GetIntersections().size(), 2u);
    EXPECT_EQ(m_split.GetIntersections()[0].m_rect, CRect(133, 0, 139, 300));
    pane.DestroyWindow();
}

TEST_F(Splitter, DragsMoveWeightAndStopAtTheFixedSizes)
{
    struct Case {
        long sizeA, sizeB;
        int from, to;
        float weightA, weightB;
    };
    const Case cases[] = {
        {0, 0, 200, 100, 25, 75},   // a quarter of the way gives a quarter of the weight
        {0, 0, 200, 300, 75, 25},
        {0, 80, 160, 390, 100, 0},  // stops where the right pane keeps its 80 pixels
        {40, 0, 220, 5, 0, 100},    // and where the left keeps its 40
        {0, 0, 200, 200, 50, 50},   // released where pressed
        {0, 0, 50, 100, 50, 50},    // pressed off the line
    };
    for (const Case& c : cases) {
        m_split.GetLayout().Clear();
        Columns(c.sizeA, c.sizeB);
        Drag(c.from, c.to);
        EXPECT_EQ(Weight(m_left), c.weightA) << c.from << " to " << c.to;
        EXPECT_EQ(Weight(m_right), c.weightB) << c.from << " to " << c.to;
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_TRUE(Clipping());
    }
}

TEST_F(Splitter, APressCapturesAndOnlyALineDropsTheClipping)
{
    Columns(0, 0);
    Mouse(WM_LBUTTONDOWN, 50, 50);
    EXPECT_EQ(GetCapture(), m_split.GetSafeHwnd());
    EXPECT_TRUE(Clipping());
    EXPECT_FALSE(m_split.IsDragging());
    Mouse(WM_LBUTTONUP, 60, 50);
    EXPECT_EQ(GetCapture(), nullptr);

    Mouse(WM_LBUTTONDOWN, 201, 50);
    EXPECT_TRUE(m_split.IsDragging());
    EXPECT_FALSE(Clipping());
    Mouse(WM_MOUSEMOVE, 120, 50);
    EXPECT_EQ(m_split.GetTracker().Last(), CRect(120, 0, 126, 300));
    m_split.SendMessage(WM_CANCELMODE);
    EXPECT_FALSE(m_split.IsDragging());
    EXPECT_TRUE(Clipping());
    EXPECT_TRUE(m_split.GetTracker().Last().IsRectEmpty());
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(Weight(m_left), 50);
    EXPECT_EQ(Weight(m_right), 50);
}

TEST_F(Splitter, TheCursorFollowsTheLineUnderTheMouse)
{
    m_left = m_split.AddRow(m_split.GetRootPane(), 0);
    m_right = m_split.AddRow(m_split.GetRootPane(), 0);
    m_split.AddColumn(m_left, 0);
    m_split.AddColumn(m_left, 0);
    m_split.RecalcLayout();
    const struct {
        int x, y;
        LPCWSTR cursor;
    } cases[] = {{200, 150, IDC_SIZENS}, {200, 60, IDC_SIZEWE}, {50, 60, IDC_ARROW}, {200, 250, IDC_ARROW}};
    for (const auto& c : cases) {
        Mouse(WM_MOUSEMOVE, c.x, c.y);
        EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, c.cursor)) << c.x << "," << c.y;
    }
}

TEST_F(Splitter, TheBandInvertsAlternatePixelsAndItsRemovalRestoresThem)
{
    Columns(0, 0);
    HDC dc = GetDC(m_split.GetSafeHwnd());
    CDC wrap(dc);
    wrap.FillSolidRect(0, 0, 400, 300, RGB(10, 20, 30));
    Mouse(WM_LBUTTONDOWN, 200, 50);
    Mouse(WM_MOUSEMOVE, 100, 50);
    const COLORREF plain = RGB(10, 20, 30), inverted = RGB(245, 235, 225);
    // One of each two neighbours is inverted, the rest of the picture untouched.
    EXPECT_NE(GetPixel(dc, 100, 10), GetPixel(dc, 101, 10));
    for (int x = 100; x < 106; ++x) {
        const COLORREF c = GetPixel(dc, x, 10);
        EXPECT_TRUE(c == plain || c == inverted) << x;
        EXPECT_EQ(GetPixel(dc, x, 11), c == plain ? inverted : plain) << x;
    }
    EXPECT_EQ(GetPixel(dc, 99, 10), plain);
    EXPECT_EQ(GetPixel(dc, 106, 10), plain);
    Mouse(WM_MOUSEMOVE, 150, 50); // the old band goes as the new one comes
    EXPECT_EQ(GetPixel(dc, 100, 10), plain);
    EXPECT_EQ(GetPixel(dc, 101, 10), plain);
    m_split.SendMessage(WM_CANCELMODE);
    for (int x = 148; x < 158; ++x)
        EXPECT_EQ(GetPixel(dc, x, 10), plain) << x;
    ReleaseDC(m_split.GetSafeHwnd(), dc);
}
