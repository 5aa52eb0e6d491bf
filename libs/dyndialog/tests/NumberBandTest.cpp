// The number band: the strip laid out around the anchor with its arrows, the arrows, clicks
// on numbers, the wheel, the keys, typed values and the band set through the page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TopicTestSupport.h"
#include "dyndialog/topics/MControlTrackWndNumberBand.h"
#include "dyndialog/topics/MTopicPage.h"
#include "platform/win/window/Input.h"

namespace {

using namespace MControls;
using Handle = IControlNotify::ControlHandle;
using Page = topictest::HearingPage<MTopicPage>;

// BoxOf turns a laid-out box into a rectangle that a test can click or scan for pixels. Boxes come
// from the layout done while drawing, so Paint must run first; a number that is not on the strip
// gives an empty CRect.
struct TestBand : MControlTrackWndNumberBand {
    using MControlTrackWndNumberBand::MControlTrackWndNumberBand;
    CRect BoxOf(LONG number) const
    {
        // A box holds only its left and right edges; the height comes from the row, less one pixel
        // at the bottom.
        long top = 0, bottom = 0;
        GetTopBottom(top, bottom);
        for (const Box& box : _GetBoxes())
            if (box.number == number)
                return CRect(box.left, int(top), box.right, int(bottom - 1));
        return CRect();
    }
};

class NumberBandTest : public topictest::PageTest<Page, 600, 300> {
protected:
    void TearDown() override
    {
        // The last click test leaves its typing box open, so tracking is ended while the page and
        // its rows still exist.
        m_page._StopTracking();
        PageTest::TearDown();
    }
    TestBand* Band(LONG from, LONG to, LONG value)
    {
        auto* band = new TestBand(&m_page, from, to);
        // The page is handed the row by raw pointer and no test deletes it; the pointer returned
        // is only for looking at it.
        const Handle h = m_page._AddControl(band, L"band");
        m_page.SetIntegerBand(h, from, to, value);
        Layout();
        // Empties the log after the set-up, so that a test finds in it only what its own input
        // caused.
        m_page.heard.clear();
        return band;
    }
    // Paints the row (which lays the strip out) and answers the numbers laid out.
    std::vector<LONG> Paint(MControlTrackWndNumberBand* band)
    {
        MDrawInfo info{};
        // Pure black on white is what lets a test tell the value from the faded numbers by
        // comparing pixels with RGB(0, 0, 0).
        info.colorText = RGB(0, 0, 0);
        info.colorBack = RGB(255, 255, 255);
        band->Draw(m_picture.DC(), info);
        return band->GetDisplayedNumbers();
    }
    static CPoint Middle(const CRect& r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
    topictest::Picture m_picture{600, 300};
};

} // namespace

TEST_F(NumberBandTest, TheStripCentresTheValueBetweenFourArrows)
{
    auto* band = Band(1, 100, 50);
    std::vector<LONG> numbers = Paint(band);
    // The checks below need a number on each side of 50 and a box for 51, which a strip of one or
    // two numbers could not give.
    ASSERT_GT(numbers.size(), 3u);
    for (int arrow = 0; arrow < 4; ++arrow)
        EXPECT_GT(band->GetArrowRect(arrow).Width(), 0) << arrow;
    for (size_t i = 1; i < numbers.size(); ++i)
        EXPECT_EQ(numbers[i], numbers[i - 1] + 1) << "consecutive";
    EXPECT_LT(numbers.front(), 50);
    EXPECT_GT(numbers.back(), 50);
    const CRect fifty = band->BoxOf(50);
    // The middle of the whole row, from the first arrow's left edge to the last arrow's right
    // edge; halving whole pixels may cost one, hence the tolerance.
    const int middle = (band->GetArrowRect(0).left + band->GetArrowRect(3).right) / 2;
    EXPECT_LE(std::abs(Middle(fifty).x - middle), 1) << "centred";
    // Full colour for the value, faded for the rest.
    const CRect other = band->BoxOf(51);
    EXPECT_GT(m_picture.Inked(fifty), 0);
    // Counts exact black only: a faded digit still leaves ink, but none of its pixels may reach
    // the full text colour.
    int black = 0, fadedBlack = 0;
    for (int y = fifty.top; y < fifty.bottom; ++y)
        for (int x = fifty.left; x < fifty.right; ++x)
            black += m_picture.At(x, y) == RGB(0, 0, 0);
    for (int y = other.top; y < other.bottom; ++y)
        for (int x = other.left; x < other.right; ++x)
            fadedBlack += m_picture.At(x, y) == RGB(0, 0, 0);
    EXPECT_GT(black, 0);
    EXPECT_EQ(fadedBlack, 0);

    // The next arrow steps and re-centres; the last arrow puts 100 against it.
    band->OnLButtonDown(0, Middle(band->GetArrowRect(2)));
    EXPECT_EQ(band->GetValue(), 51);
    // An arrow moves the anchor along with the value, unlike a click on a number further down,
    // which leaves the anchor alone.
    EXPECT_EQ(band->GetAnchor(), 51);
    EXPECT_EQ(m_page.heard, std::vector<std::string>{"changed"});
    Paint(band);
    band->OnLButtonDown(0, Middle(band->GetArrowRect(3)));
    EXPECT_EQ(band->GetValue(), 100);
    numbers = Paint(band);
    EXPECT_EQ(numbers.back(), 100);
    const CRect hundred = band->BoxOf(100);
    const CRect next = band->GetArrowRect(2);
    EXPECT_LE(hundred.right, next.left);
    // A gap narrower than the box of 100 leaves no room for another number of that width.
    EXPECT_LT(next.left - hundred.right, hundred.Width()) << "right before the next arrow";
    // Centred numbers would start near 100 less half their count. With 9 numbers packed against
    // the arrow the first is 92, below 100 - 4 = 96.
    EXPECT_LT(numbers.front(), 100 - LONG(numbers.size()) / 2) << "more numbers on the left";
    EXPECT_EQ(band->GetDisplayedTextBoxes().front().left, band->GetArrowRect(1).right);
}

TEST_F(NumberBandTest, AShortBandIsPackedFromThePreviousArrow)
{
    // The three numbers fit at once, so the strip starts right at the previous arrow instead of
    // centring on 2.
    auto* band = Band(1, 3, 2);
    EXPECT_EQ(Paint(band), (std::vector<LONG>{1, 2, 3}));
    EXPECT_EQ(band->GetDisplayedTextBoxes().front().left, band->GetArrowRect(1).right);
}

TEST_F(NumberBandTest, ClicksWheelAndKeys)
{
    auto* band = Band(1, 100, 50);
    const std::vector<LONG> before = Paint(band);
    // A faded number under the mouse becomes the value where it stands.
    const CPoint at = Middle(band->BoxOf(53));
    // The point lies half the page's leading space to the right of the middle of 53 and must still
    // hit that number. The move comes before the press, as with a real mouse.
    band->OnMouseMove(0, CPoint(at.x + m_page.GetLeadingSpace() / 2, at.y));
    band->OnLButtonDown(0, CPoint(at.x + m_page.GetLeadingSpace() / 2, at.y));
    EXPECT_EQ(band->GetValue(), 53);
    EXPECT_EQ(m_page.heard, std::vector<std::string>{"changed"});
    EXPECT_EQ(Paint(band), before) << "the strip did not move";
    EXPECT_EQ(band->GetAnchor(), 50);

    // The wheel scrolls the strip, not the value.
    band->OnMouseWheel(0, -120, CPoint());
    // A wheel turn of -120 is one notch towards the user and takes the anchor from 50 to 49.
    EXPECT_EQ(band->GetAnchor(), 49);
    EXPECT_EQ(band->GetValue(), 53);
    const std::vector<LONG> shifted = Paint(band);
    EXPECT_EQ(shifted.front(), before.front() - 1);

    // Typed values outside the band change nothing.
    m_page.heard.clear();
    // 500 lies above the upper limit of 100; both the finished and the still changing value must
    // be dropped without a word to the page.
    band->OnValueChanged(500);
    band->OnValueChanging(500);
    EXPECT_EQ(band->GetValue(), 53);
    EXPECT_TRUE(m_page.heard.empty());

    // The keys step; at a limit they change nothing.
    EXPECT_TRUE(band->TraverseControl(VK_LEFT, false, false));
    EXPECT_EQ(band->GetValue(), 52);
    // Band empties the shared log, so the step to 52 just made does not count in the check for
    // silence below. The value 1 is already the lower limit, yet the key still counts as handled.
    auto* low = Band(1, 10, 1);
    EXPECT_TRUE(low->TraverseControl(VK_LEFT, true, false));
    EXPECT_EQ(low->GetValue(), 1);
    EXPECT_TRUE(m_page.heard.empty());

    // A click on the value opens the box; elsewhere not.
    Paint(band);
    // The left key has made 52 the value, so 51 is now a faded neighbour that must refuse the box
    // and 52 the one that opens it.
    m_page._SelectControl(band);
    EXPECT_FALSE(band->StartTracking(WM_LBUTTONDOWN, Middle(band->BoxOf(51))));
    EXPECT_EQ(MControlTrackWnd::GetTrackWnd(), nullptr);
    ASSERT_TRUE(m_page._StartTracking(band, WM_LBUTTONDOWN, Middle(band->BoxOf(52)), false));
    EXPECT_NE(MControlTrackWnd::GetTrackWnd(), nullptr);
}

TEST_F(NumberBandTest, TheBandThroughThePage)
{
    const Handle h = m_page.AddIntegerBand(L"b");
    // Started at -1 so that the zeros checked below can only have been written by the call.
    LONG from = -1, to = -1;
    ASSERT_TRUE(m_page.GetIntegerBand(h, from, to));
    EXPECT_EQ(from, 0) << "an unset band is 0 to 0";
    EXPECT_EQ(to, 0);
    m_page.SetInteger(h, 5);
    EXPECT_EQ(m_page.GetInteger(h), 0) << "outside the band: ignored";
    m_page.SetIntegerBand(h, 0, 10);
    m_page.SetInteger(h, 5);
    // The new band leaves the stored 5 outside, and it is raised to the nearer limit, 10.
    m_page.SetIntegerBand(h, 10, 20);
    EXPECT_EQ(m_page.GetInteger(h), 10);
    // A value given together with the band is cut to the limit, 25 to 20, where SetInteger alone
    // ignores a value outside.
    m_page.SetIntegerBand(h, 10, 20, 25);
    EXPECT_EQ(m_page.GetInteger(h), 20);
    ASSERT_TRUE(m_page.GetIntegerBand(h, from, to));
    EXPECT_EQ(from, 10);
    EXPECT_EQ(to, 20);
    EXPECT_TRUE(m_page.heard.empty()) << "nobody told";
    // A row of real numbers has no integer band, so the question is answered with false.
    EXPECT_FALSE(m_page.GetIntegerBand(m_page.AddReal(L"r"), from, to));
}
