// The painted progress bar (bar width, text inverted over the bar, gradient bands, repaints
// only on a changed width) and the rate-limited user-activity check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "guicontrols/printing/CUserActivityDetector.h"
#include "guicontrols/printing/WCtrlProgress.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/system/Clock.h"

namespace {

// The tests compare pixels with these exact values, so they must stay in the order of the three
// system colour indices handed to m_colours.
constexpr COLORREF kBarHighlight = RGB(0, 0, 128), kBarHighlightText = RGB(255, 255, 255), kBarFace = RGB(192, 192, 192);

// The parent is visible because the tests read the bar's pixels back from its window DC, and a
// child of a hidden window has nothing visible to paint or read.
class ProgressTest : public ::testing::Test {
protected:
    ProgressTest()
        : m_colours({COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT, COLOR_BTNFACE}, {kBarHighlight, kBarHighlightText, kBarFace})
    {
    }
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, L"", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 400, 100), nullptr, 0));
    }
    void TearDown() override
    {
        // Pumping after the destruction empties this thread's queue, so that no leftover message
        // reaches the next test.
        m_parent.DestroyWindow();
        guitest::PumpMessages();
    }
    // The child has no border style, so its client area is exactly `width` by 20 and the pixel
    // columns in the tests are plain shares of `width`.
    void Make(WCtrlProgress& bar, int width, const wchar_t* text = L"text")
    {
        ASSERT_TRUE(bar.Create(nullptr, text, WS_CHILD | WS_VISIBLE, CRect(0, 0, width, 20), &m_parent, 5));
        guitest::PumpMessages();
    }

    guitest::SystemColours m_colours;
    CWnd m_parent;
};

// The bar colour has blue at 128, above the limit of 64, so the bar itself never counts as dark
// ink.
bool IsDarkInk(COLORREF c)
{
    return GetRValue(c) < 64 && GetGValue(c) < 64 && GetBValue(c) < 64;
}

// The face colour is 192 in each channel, below the limit of 224, so the empty part of the bar
// does not count as light ink.
bool IsLightInk(COLORREF c)
{
    return GetRValue(c) > 224 && GetGValue(c) > 224 && GetBValue(c) > 224;
}

} // namespace

TEST_F(ProgressTest, HalfwayTheBarIsHalfTheWidthWithTheTextInvertedOverIt)
{
    WCtrlProgress bar;
    Make(bar, 200);
    // SetPos returns the position it replaces. At 50 of 100 the bar takes 200 * 50 / 100 = 100
    // pixels, so column 99 is its last and column 100 the first of the rest.
    EXPECT_EQ(bar.SetPos(50), 0);
    const HDC dc = GetDC(bar.m_hWnd);
    EXPECT_EQ(GetPixel(dc, 1, 1), kBarHighlight) << "the bar";
    EXPECT_EQ(GetPixel(dc, 99, 1), kBarHighlight);
    EXPECT_EQ(GetPixel(dc, 100, 1), kBarFace) << "the rest";
    EXPECT_EQ(GetPixel(dc, 198, 18), kBarFace);
    // The text is highlight-text white; where it crosses the bar it shows inverted (dark).
    int darkInBar = 0, lightInBar = 0, darkInRest = 0, lightInRest = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 200; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            int& dark = x < 100 ? darkInBar : darkInRest;
            int& light = x < 100 ? lightInBar : lightInRest;
            dark += IsDarkInk(c) ? 1 : 0;
            light += IsLightInk(c) ? 1 : 0;
        }
    ReleaseDC(bar.m_hWnd, dc);
    EXPECT_GT(darkInBar, 0) << "inverted ink over the bar";
    EXPECT_EQ(lightInBar, 0);
    EXPECT_GT(lightInRest, 0) << "plain ink beside it";
    EXPECT_EQ(darkInRest, 0);

    // The same text drawn by hand over the same bar gives the same picture.
    guitest::Raster expected(200, 20);
    expected.DC().FillSolidRect(0, 0, 100, 20, kBarHighlight);
    expected.DC().FillSolidRect(100, 0, 100, 20, kBarFace);
    const RECT left{0, 0, 100, 20};
    // The bar is inverted before and after the text is drawn. (0, 0, 128) becomes (255, 255, 127)
    // and then itself again, while the white ink drawn in between ends as black. Beyond column 99
    // nothing is inverted and the ink stays white.
    InvertRect(expected.Hdc(), &left);
    SetTextColor(expected.Hdc(), kBarHighlightText);
    SetBkMode(expected.Hdc(), TRANSPARENT);
    RECT all{0, 0, 200, 20};
    // Make gave the window the text "text"; the painted caption adds the percentage, so the pixel
    // comparison also fixes that wording.
    DrawTextW(expected.Hdc(), L"text : 50%", -1, &all, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    InvertRect(expected.Hdc(), &left);
    const HDC again = GetDC(bar.m_hWnd);
    int differing = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 200; ++x)
            differing += GetPixel(again, x, y) != expected.At(x, y) ? 1 : 0;
    ReleaseDC(bar.m_hWnd, again);
    EXPECT_EQ(differing, 0);
    bar.DestroyWindow();
}

TEST_F(ProgressTest, RepaintsOnlyWhenTheBarWidthChanges)
{
    WCtrlProgress bar;
    Make(bar, 200);
    // Mode 0 leaves out the system colour bit, which is why red is expected for the bar below.
    bar.SetMode(0, false);
    bar.SetRange(0, 1000);
    bar.SetPos(500);
    const HDC dc = GetDC(bar.m_hWnd);
    // The marker is put straight on the window, to the right of both bar widths used here, so it
    // stays until the control paints over it.
    SetPixel(dc, 190, 10, RGB(1, 2, 3));
    EXPECT_EQ(bar.SetPos(501), 500) << "100.2 pixels are still 100";
    EXPECT_EQ(GetPixel(dc, 190, 10), RGB(1, 2, 3)) << "no repaint";
    // There is no message pump between this call and the pixel read, so the painting has to happen
    // inside SetPos.
    bar.SetPos(600);
    EXPECT_EQ(GetPixel(dc, 190, 10), kBarFace) << "120 pixels: painted at once";
    EXPECT_EQ(GetPixel(dc, 119, 10), RGB(255, 0, 0)) << "bar colour 1 without the system colour bit";
    ReleaseDC(bar.m_hWnd, dc);
    bar.DestroyWindow();
    EXPECT_EQ(bar.SetPos(700), 600) << "without a window the position is only stored";
    EXPECT_EQ(bar.GetPos(), 700);
}

TEST_F(ProgressTest, RangeStepAndPositionArithmetic)
{
    WCtrlProgress bar;
    // Bounds given in the wrong order are exchanged.
    bar.SetRange(100, 0);
    EXPECT_EQ(bar.GetLower(), 0);
    EXPECT_EQ(bar.GetUpper(), 100);
    bar.SetPos(30);
    EXPECT_EQ(bar.StepIt(0), 30) << "no steps: the position";
    EXPECT_EQ(bar.GetPos(), 30);
    // With the initial step of 10, two steps lead from 30 to 50. After the step becomes -5, three
    // steps lead from 50 to 35.
    EXPECT_EQ(bar.StepIt(2), 30) << "the previous position";
    EXPECT_EQ(bar.GetPos(), 50);
    EXPECT_EQ(bar.SetStep(-5), 10);
    bar.StepIt(3);
    EXPECT_EQ(bar.GetPos(), 35);
    // SetMode returns the mode it replaces, here the one a new bar starts with.
    EXPECT_EQ(bar.SetMode(0x1, false), 0xF0002u);
}

TEST_F(ProgressTest, GradientShowsTheFixedBandsUnderTheBar)
{
    WCtrlProgress bar;
    Make(bar, 255);
    bar.SetMode(WCtrlProgress::kGradient, false);
    bar.SetPos(50);
    const HDC dc = GetDC(bar.m_hWnd);
    // Red to blue: 255 bands of one pixel, band i (255 - i, 0, i); half of 255 is 127.
    for (int x : {0, 1, 64, 100, 126})
        EXPECT_EQ(GetPixel(dc, x, 5), RGB(255 - x, 0, x)) << x;
    // A band's colour depends on its place in the whole control and not on the bar's length: x =
    // 64 is (191, 0, 64) at any position that reaches it.
    EXPECT_EQ(GetPixel(dc, 127, 5), kBarFace);
    EXPECT_EQ(GetPixel(dc, 254, 5), kBarFace);

    // Equal colours make no bands: the bar is filled with colour 1.
    bar.SetBarColors(RGB(0, 160, 0), RGB(0, 160, 0));
    // The bar shrinks from 127 to 255 * 20 / 100 = 51 pixels, so the columns from 51 on have to be
    // given back to the face colour.
    bar.SetPos(20);
    EXPECT_EQ(GetPixel(dc, 0, 5), RGB(0, 160, 0));
    EXPECT_EQ(GetPixel(dc, 50, 5), RGB(0, 160, 0));
    EXPECT_EQ(GetPixel(dc, 51, 5), kBarFace);
    ReleaseDC(bar.m_hWnd, dc);
    bar.DestroyWindow();
}

TEST_F(ProgressTest, AnEmptyRangePaintsNothing)
{
    WCtrlProgress bar;
    Make(bar, 100);
    // The span is zero, so no share of it can be computed and painting has to stop before the
    // division.
    bar.SetRange(5, 5);
    const HDC dc = GetDC(bar.m_hWnd);
    SetPixel(dc, 10, 10, RGB(1, 2, 3));
    // The mode is handed back unchanged, so a repaint is all this call could bring about, and the
    // marker shows that nothing was drawn.
    bar.SetMode(bar.GetMode(), true);
    EXPECT_EQ(GetPixel(dc, 10, 10), RGB(1, 2, 3));
    ReleaseDC(bar.m_hWnd, dc);
    bar.DestroyWindow();
}

TEST(UserActivity, PollLooksAtMostOncePerIntervalAndLeavesTheInput)
{
    hvn::win::VirtualClockScope clock;
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, L"", WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0));
    guitest::PumpMessages();
    struct Case {
        UINT message;
        bool withMoves, found;
    };
    const std::vector<Case> cases = {
        {WM_LBUTTONDOWN, false, true}, {WM_RBUTTONDBLCLK, false, true}, {WM_KEYDOWN, false, true},
        {WM_NCLBUTTONDOWN, false, true}, {WM_MOUSEMOVE, false, false}, {WM_USER, false, false},
        {WM_MOUSEMOVE, true, true},    {WM_KEYUP, true, true},          {WM_USER, true, false},
    };
    uint64_t now = 10000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Cases lie 1000 ms apart, ten times the interval, so the rate limit cannot hide a case's
        // input.
        hvn::win::SetVirtualClock(now += 1000);
        PostMessageW(window.m_hWnd, c.message, 0, 0);
        const CUserActivityDetector detector(100, c.withMoves);
        EXPECT_EQ(detector.Poll(), c.found);
        MSG msg;
        // Taking the message out also clears the queue for the next case; a button press left
        // behind would be found there too.
        EXPECT_TRUE(PeekMessageW(&msg, nullptr, c.message, c.message, PM_REMOVE)) << "left in the queue";
    }

    // This is 16 ms before 2^32. The next time set is 16 ms after it, where a 32-bit tick count
    // has started again from a small value, so the elapsed time must be taken modulo 2^32.
    hvn::win::SetVirtualClock(0xFFFFFFF0ull);
    const CUserActivityDetector detector(100, false);
    PostMessageW(window.m_hWnd, WM_LBUTTONDOWN, 0, 0);
    EXPECT_TRUE(detector.Poll());
    EXPECT_FALSE(detector.Poll()) << "within the interval, input or not";
    hvn::win::SetVirtualClock(0x100000010ull);
    EXPECT_FALSE(detector.Poll()) << "32 ms later across the wrap of the tick count";
    // 32 + 80 = 112 ms have now passed since the last look, more than the interval of 100. The
    // button press is still queued because Poll does not remove it.
    hvn::win::AdvanceVirtualClock(80);
    EXPECT_TRUE(detector.Poll());
    guitest::PumpMessages();
    window.DestroyWindow();
}
