// The quantity histogram: amounts and shares of the range, axis ticks, the bar window's
// layout and scroll bar, the markers dragged with the mouse, and the range requests.
#include <gtest/gtest.h>

#include <vector>

#include "TopicTestSupport.h"
#include "dyndialog/topics/MControlQuantityHistogram.h"
#include "dyndialog/topics/WindowClasses.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"

namespace {

using namespace MControls;
using Counts = std::vector<unsigned long>;

// Counts the notes sent while a marker is still moving, next to the base's told, which the drag
// tests read as the count of finished changes. Keeping the two apart lets a test prove that a drag
// reports each move but only one final change.
class HistogramPage : public topictest::CountingPage {
public:
    int changing = 0;
    void OnControlValueChanging(ControlHandle) override { ++changing; }
};

class HistogramTest : public topictest::PageTest<HistogramPage, 480, 380> {
protected:
    // Each call adds another row to the same page, so a test that loops over cases piles rows up.
    // The layout is recalculated at once because GetRectControl and drawing need the row's
    // rectangle.
    MControlQuantityHistogram* Add(const Counts& counts)
    {
        auto* histogram = m_page.Add<MControlQuantityHistogram>(counts);
        m_page.InvalidateLayout();
        m_page._RecalcLayout();
        return histogram;
    }
    // The bar window at a client size of its own.
    static CWndQuantityHistogram& Sized(MControlQuantityHistogram* h, int width, int height)
    {
        CWndQuantityHistogram& w = h->GetWindow();
        // The window is sized directly, past the page's layout, and FALSE skips the repaint.
        // UpdateLayout then works out bar width, offsets and scroll bar for that size.
        w.MoveWindow(0, 0, width, height, FALSE);
        w.UpdateLayout();
        return w;
    }
    // SendMessage returns only after the window has handled the message, so the expectations can
    // follow directly. The coordinates are the bar window's own client pixels.
    void Mouse(CWndQuantityHistogram& w, UINT message, int x, int y = 10) { w.SendMessage(message, 0, MAKELPARAM(x, y)); }
};

} // namespace

TEST_F(HistogramTest, AmountsAndShares)
{
    // The parts are the bars before start, those from start up to but not including end, and those
    // from end on. Eight ones cut at 3 and 5 give 3, 2 and 3, or 37.5, 25 and 37.5 percent; the
    // first rounds to 38 and the last is what remains, 100 - 38 - 25 = 37. With a total of 0 the
    // shares are fixed at 33, 33 and 34.
    struct Case {
        Counts counts;
        unsigned start, end;
        int64_t amounts[3];
        int percents[3];
    } cases[] = {
        {{5, 0, 5}, 1, 2, {5, 0, 5}, {50, 0, 50}},
        {{0, 0, 0}, 1, 2, {0, 0, 0}, {33, 33, 34}},
        {{1, 1, 1}, 0, 3, {0, 3, 0}, {0, 100, 0}},
        // Shares that round up together still add up to 100 within 0..100.
        {{1, 1, 1, 1, 1, 1, 1, 1}, 3, 5, {3, 2, 3}, {38, 25, 37}},
        // Sums past 32 bits.
        {{4000000000ul, 4000000000ul, 4000000000ul}, 0, 3, {0, 12000000000ll, 0}, {0, 100, 0}},
    };
    for (const Case& c : cases) {
        auto* h = Add(c.counts);
        h->SetSelection(c.start, c.end);
        for (int part = 0; part < 3; ++part) {
            EXPECT_EQ(h->GetAmount(part), c.amounts[part]) << c.counts.size() << " part " << part;
            EXPECT_EQ(h->GetPercent(part), c.percents[part]) << c.counts.size() << " part " << part;
        }
    }
}

TEST_F(HistogramTest, LegendBoxes)
{
    // The legend boxes in the ramps' lightened last colours.
    auto* h = Add({5, 0, 5});
    // The unsigned suffixes choose the overload that takes bar indexes; the one taking doubles
    // reads fractions of the bar count.
    h->SetSelection(1u, 2u);
    topictest::Picture picture(480, 380);
    MDrawInfo info;
    info.colorBack = RGB(255, 255, 255);
    h->Draw(picture.DC(), info);
    CRect cell;
    m_page.GetRectControl(h, cell);
    long top = 0, bottom = 0;
    h->GetTopBottom(top, bottom);
    int found[3] = {0, 0, 0};
    const COLORREF boxes[3] = {RGB(255, 229, 229), RGB(229, 255, 229), RGB(242, 242, 242)};
    // Only the lowest 40 pixel lines of the row are searched, and one pixel of the exact colour is
    // enough, so the test does not fix where in that band a box stands.
    for (int y = int(bottom) - 40; y < int(bottom); ++y)
        for (int x = cell.left; x < cell.right; ++x)
            for (int i = 0; i < 3; ++i)
                found[i] += picture.At(x, y) == boxes[i];
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(found[i], 0) << "legend box " << i;
}

TEST_F(HistogramTest, AxisTicks)
{
    // 5 is halfway through 0..10, so each channel is halfway between the two colours: 200 gives
    // 100, 100 gives 50 and 50 gives 25.
    EXPECT_EQ(RampColor({RGB(0, 0, 0), RGB(200, 100, 50)}, 5, 0, 10), RGB(100, 50, 25));
    // Steps come out as 2, 5 or 10 times a power of ten. A raw step of 5 or 50 is kept, while 1, 2
    // and 10 move on to the next one up.
    struct Step {
        uint64_t raw, step;
    } steps[] = {{1, 2}, {2, 5}, {5, 5}, {7, 10}, {9, 10}, {10, 20}, {50, 50}, {51, 100}};
    for (const Step& s : steps)
        EXPECT_EQ(HistogramTickStep(s.raw), s.step) << s.raw;

    auto* h = Add({47, 3, 12});
    CWndQuantityHistogram& w = Sized(h, 90, 100);
    // A scroll bar would take height from the bars and shift every y expected below.
    ASSERT_FALSE(w.m_scrollBarShown);
    w.m_tickSpacing = 20;
    // The spacing is written straight into the window, so the ticks are marked stale by hand
    // before they are asked for again.
    w.m_ticksValid = false;
    w.UpdateTicks();
    std::vector<int> ys;
    std::vector<uint32_t> values;
    for (const auto& tick : w.m_ticks) {
        ys.push_back(tick.y);
        values.push_back(tick.value);
    }
    // At 100 pixels for the largest count, 47, a spacing of 20 pixels is worth 9.4, which leads to
    // a step of 10. Ten units are 21.28 pixels, so the ticks go up from 100 to 78.7, 57.4, 36.2
    // and 14.9, each rounded; 50 would lie above the tallest bar.
    EXPECT_EQ(values, (std::vector<uint32_t>{0, 10, 20, 30, 40}));
    EXPECT_EQ(ys, (std::vector<int>{100, 79, 57, 36, 15}));

    auto* zero = Add({0, 0, 0});
    CWndQuantityHistogram& z = Sized(zero, 90, 100);
    z.m_ticksValid = false;
    z.UpdateTicks();
    EXPECT_TRUE(z.m_ticks.empty()) << "an all-zero histogram has no ticks";
}

TEST_F(HistogramTest, ManyBarsScrollAndPaintTheirScrollBar)
{
    auto* h = Add(Counts(300, 4));
    CWndQuantityHistogram& w = Sized(h, 200, 60);
    // 200 pixels for 300 bars is less than one each, yet a bar stays 3 wide. The total of 900 then
    // overflows the window by 700, the largest offset, and the scroll bar takes 5 of the 60 pixels
    // of height.
    EXPECT_EQ(w.m_barWidth, 3);
    EXPECT_EQ(w.m_totalWidth, 900);
    EXPECT_TRUE(w.m_scrollBarShown);
    EXPECT_EQ(w.m_barHeight, 55);
    EXPECT_EQ(w.m_maxOffset, 700);

    auto* empty = Add({});
    // Starting from 9 shows that GetSelection really writes both values, even with no bars.
    unsigned a = 9, b = 9;
    empty->GetSelection(a, b);
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 0u);
    topictest::Picture picture(480, 380);
    empty->Draw(picture.DC(), MDrawInfo{}); // nothing divides by zero

    // UpdateWindow paints immediately, without a message loop, so host, page and bar window are
    // all drawn before the picture is taken.
    m_host.UpdateWindow();
    m_page.UpdateWindow();
    w.ShowWindow(SW_SHOW);
    w.UpdateWindow();
    HBITMAP shot = hvn::win::CaptureWindowPicture(m_host.m_hWnd);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, shot);
    CRect placed;
    // The picture is of the host, while thumb and track are in the bar window's coordinates; its
    // place in the host is added to each pixel looked up.
    w.GetWindowRect(&placed);
    m_host.ScreenToClient(&placed);
    ASSERT_TRUE(w.m_scrollBarShown);
    const CRect thumb(w.m_thumb);
    const int trackY = placed.top + int(w.m_track.top + w.m_track.bottom) / 2;
    EXPECT_EQ(GetPixel(dc, placed.left + thumb.right + 5, trackY), RGB(212, 212, 212)) << "the track";
    EXPECT_EQ(GetPixel(dc, placed.left + thumb.left + 3, trackY), RGB(191, 191, 191)) << "the thumb";
    EXPECT_EQ(GetPixel(dc, placed.left + thumb.left, placed.top + thumb.top), RGB(247, 247, 247)) << "its corner";
    EXPECT_EQ(GetPixel(dc, placed.left + thumb.left + 1, placed.top + thumb.top), RGB(233, 233, 233)) << "its light edge";
    // The bitmap must be out of the DC before it is deleted, since GDI does not delete one that is
    // still selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(shot);
}

TEST_F(HistogramTest, MarkersFollowTheMouseWithinTheirLimits)
{
    auto* h = Add(Counts(10, 5));
    h->SetSelection(2u, 5u);
    m_page.Select(IControlNotify::ControlHandle(h));
    // Drawing the row lays the bar window into it.
    topictest::Picture picture(480, 380);
    h->Draw(picture.DC(), MDrawInfo{});
    CWndQuantityHistogram& w = h->GetWindow();
    ASSERT_TRUE(w.IsWindowVisible());
    const int bw = w.m_barWidth;
    // The presses below land one pixel beside a marker, so the bars must be wide enough to keep
    // neighbouring boundaries clearly apart.
    ASSERT_GE(bw, 10);
    m_page.told = 0;

    Mouse(w, WM_LBUTTONDOWN, 5 * bw + 1);
    EXPECT_EQ(::GetCapture(), w.m_hWnd) << "a press on the end marker drags it";
    // A marker stands on a boundary between bars, at index times bar width. Halfway into bar 7
    // still gives boundary 7.
    Mouse(w, WM_MOUSEMOVE, 7 * bw + bw / 2);
    EXPECT_EQ(h->GetSelectionMax(), 7u);
    Mouse(w, WM_MOUSEMOVE, 20 * bw);
    EXPECT_EQ(h->GetSelectionMax(), 10u) << "the end stops past the last bar";
    Mouse(w, WM_LBUTTONUP, 20 * bw);
    // Each of the two moves shifted the end marker; the press and the release add nothing to this
    // count.
    EXPECT_EQ(m_page.changing, 2);
    EXPECT_EQ(m_page.told, 1) << "one change when the drag ends";

    Mouse(w, WM_LBUTTONDOWN, 2 * bw - 1);
    Mouse(w, WM_MOUSEMOVE, 4 * bw);
    EXPECT_EQ(h->GetSelectionMin(), 4u);
    // The end marker is at 10 since the first drag, so the start may come to 10 as well and leave
    // the middle part empty.
    Mouse(w, WM_MOUSEMOVE, 30 * bw);
    EXPECT_EQ(h->GetSelectionMin(), 10u) << "the start stops at the end marker";
    Mouse(w, WM_LBUTTONUP, 30 * bw);
    EXPECT_EQ(m_page.told, 2);

    // Both at 0: the end marker is taken, so the range opens to the right.
    h->SetSelection(0u, 0u);
    Mouse(w, WM_LBUTTONDOWN, 0);
    Mouse(w, WM_MOUSEMOVE, 2 * bw);
    EXPECT_EQ(h->GetSelectionMin(), 0u);
    EXPECT_EQ(h->GetSelectionMax(), 2u);
    ::ReleaseCapture();
    // No button-up message is sent here: Windows tells the window that its capture has gone, and
    // that alone has to finish the drag and report it.
    EXPECT_EQ(m_page.told, 3) << "losing the capture ends the drag";

    // Read-only rows keep their markers.
    h->SetReadOnly(true);
    // The window is enabled again so that the read-only state itself, not a disabled window, is
    // what must ignore the drag.
    h->GetWindow().EnableWindow(TRUE);
    Mouse(w, WM_LBUTTONDOWN, 2 * bw);
    Mouse(w, WM_MOUSEMOVE, 6 * bw);
    Mouse(w, WM_LBUTTONUP, 6 * bw);
    EXPECT_EQ(h->GetSelectionMax(), 2u);
}

TEST_F(HistogramTest, RangeRequests)
{
    auto* h = Add(Counts(10, 1));
    unsigned a = 0, b = 0;
    // The range a new row starts with, rounded down: 10/3 gives 3 and 20/3 gives 6.
    h->GetSelection(a, b);
    EXPECT_EQ(a, 3u) << "a third";
    EXPECT_EQ(b, 6u) << "two thirds";
    // Fractions are turned into bar indexes and rounded down: 0.25 of 10 bars is 2.5, so the start
    // is 2. Reading back as fractions therefore gives 0.2, not 0.25.
    h->SetSelection(0.25, 0.5);
    EXPECT_EQ(h->GetSelectionMin(), 2u);
    EXPECT_EQ(h->GetSelectionMax(), 5u);
    // A start beyond the end, or an index beyond the 10 bars, drops the whole request; nothing is
    // clamped and 2..5 stays.
    struct Ignored {
        unsigned start, end;
    } ignored[] = {{2, 1}, {0, 11}, {11, 11}};
    for (const Ignored& r : ignored) {
        h->SetSelection(r.start, r.end);
        EXPECT_EQ(h->GetSelectionMin(), 2u) << r.start << "-" << r.end;
        EXPECT_EQ(h->GetSelectionMax(), 5u) << r.start << "-" << r.end;
    }
    h->SetSelection(0.6, 0.5);
    h->SetSelection(-0.1, 0.5);
    EXPECT_EQ(h->GetSelectionMin(), 2u);
    double fa = 0, fb = 0;
    h->GetSelection(fa, fb);
    EXPECT_DOUBLE_EQ(fa, 0.2);
    EXPECT_DOUBLE_EQ(fb, 0.5);
    EXPECT_EQ(m_page.told + m_page.changing, 0) << "requests are not the user's";

    // The range 2..5 is kept across new quantities as far as it fits. With four entries the end
    // becomes 3, the last index, although SetSelection accepts the count itself as an end.
    h->SetQuantities({1, 2, 3, 4});
    EXPECT_EQ(h->GetSelectionMin(), 2u);
    EXPECT_EQ(h->GetSelectionMax(), 3u) << "an end past the entries comes back to the last";
    h->SetQuantities({1});
    EXPECT_LE(h->GetSelectionMin(), h->GetSelectionMax()) << "the range stays ordered";
    h->SetQuantities({});
    EXPECT_EQ(h->GetSelectionMax(), 0u);
    // The old entry shows that GetQuantities replaces the vector's contents instead of adding to
    // them.
    Counts back{9};
    h->GetQuantities(back);
    EXPECT_TRUE(back.empty());

    // With CS_OWNDC the window keeps one DC for its whole life. Without a class brush Windows does
    // not erase the background, so the window's own painting has to cover it.
    WNDCLASSW info{};
    EXPECT_TRUE(GetClassInfoW(TopicsModule(), CWndQuantityHistogram::kClassName, &info));
    EXPECT_EQ(info.style, UINT(CS_OWNDC));
    EXPECT_EQ(info.hbrBackground, nullptr);
}
