// Direction rows with a flip button: the flip and what it tells, clicks and double clicks on
// the button through the page, normalising, the fields' width with and without the
// selection, and the flippable declarations.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TopicTestSupport.h"
#include "dyndialog/topics/MControlTrackWndFlipEditDim.h"
#include "dyndialog/topics/MTopicPage.h"
#include "platform/win/window/Input.h"

namespace {

using namespace MControls;
using Handle = IControlNotify::ControlHandle;
using Page = topictest::HearingPage<MTopicPage>;

// The using declarations in a struct make these members of the base public, so the tests can call
// them directly. The first one takes over the base's constructors.
template <class T, int N>
struct Flip : MControlTrackWndFlipEditDim<T, N> {
    using MControlTrackWndFlipEditDim<T, N>::MControlTrackWndFlipEditDim;
    using MControlTrackWndFlipEditDim<T, N>::_GetNumPixelsPerField;
    using MControlTrackWndFlipEditDim<T, N>::_FlipValues;
    using MControlTrackWndFlipEditDim<T, N>::_GetIndex;
};

// The page writes down what it is told in "heard", and the tests compare that list to see both how
// often and when a row reports a change.
class FlipEditTest : public topictest::PageTest<Page, 500, 300> {
protected:
    void TearDown() override
    {
        // A test may end with an edit box still open, so editing stops while the page and its rows
        // still exist.
        m_page._StopTracking();
        // The unit setting is static and outlives the page. Without this line the inches chosen by
        // one test would carry over into the next.
        MTopicPage::SetUsingMM(true);
        PageTest::TearDown();
    }
    // Builds a row, hands it to the page, fills its N fields and lays the page out so that its
    // rectangles are valid. The values must hold at least N entries, since they are indexed
    // without a check. Filling the fields this way reports no change.
    template <class T, int N>
    Flip<T, N>* Add(std::vector<T> values, bool normalised = false)
    {
        auto* row = new Flip<T, N>(&m_page, normalised);
        m_page._AddControl(row, L"flip");
        for (int i = 0; i < N; ++i)
            row->SetValue(values[size_t(i)], i);
        Layout();
        return row;
    }
    template <class Row>
    static std::vector<double> Values(const Row* row, int n)
    {
        // Everything is turned into double, so integer and real rows can be compared with the same
        // kind of list.
        std::vector<double> out;
        for (int i = 0; i < n; ++i)
            out.push_back(double(row->GetValue(i)));
        return out;
    }
    // The message goes to the page and not to the row, so the page's own hit testing and dispatch
    // are part of what is tested. The point is in the page's client coordinates.
    void Click(UINT message, CPoint at) { m_page.SendMessage(message, MK_LBUTTON, MAKELPARAM(at.x, at.y)); }
};

} // namespace

TEST_F(FlipEditTest, FlippingNegatesAndTellsOnce)
{
    struct Case {
        std::vector<double> before, after;
    } cases[] = {{{1.5, 0, -2}, {-1.5, 0, 2}}, {{0, 0, 0}, {0, 0, 0}}};
    for (const Case& c : cases) {
        auto* row = Add<double, 3>(c.before);
        // The list is shared by both passes, as each adds another row to the same page. Clearing
        // it leaves just what the flip reports.
        m_page.heard.clear();
        row->_FlipValues();
        EXPECT_EQ(Values(row, 3), c.after);
        // The comparison above cannot see this, because -0.0 == 0.0 is true; the sign bit can.
        // Field 1 is zero in both cases.
        EXPECT_FALSE(std::signbit(row->GetValue(1))) << "a zero stays +0";
        EXPECT_EQ(m_page.heard, std::vector<std::string>{"changed"}) << "told even when nothing changed";
    }
}

TEST_F(FlipEditTest, ClicksOnTheButtonThroughThePage)
{
    auto* row = Add<double, 3>({1, 2, 3});
    const CRect button = row->GetFlipButtonRect();
    // The point is halfway across the button and two pixels below its top edge.
    const CPoint on(button.left + button.Width() / 2, button.top + 2);
    // A click selects the row and flips it at once; the double click's second press flips again.
    Click(WM_LBUTTONDOWN, on);
    EXPECT_EQ(Values(row, 3), (std::vector<double>{-1, -2, -3}));
    EXPECT_EQ(MControlTrackWnd::GetTrackWnd(), nullptr) << "no box opens over the button";
    Click(WM_LBUTTONUP, on);
    // Windows sends a double click as down, up, double click, with no second down message. A row
    // that acted on WM_LBUTTONDOWN alone would miss every other press of fast clicking.
    Click(WM_LBUTTONDBLCLK, on);
    EXPECT_EQ(Values(row, 3), (std::vector<double>{1, 2, 3}));
    // Two presses give two reports; releasing the button adds none.
    EXPECT_EQ(m_page.heard, (std::vector<std::string>{"changed", "changed"}));

    row->SetReadOnly(true);
    Click(WM_LBUTTONDBLCLK, on);
    EXPECT_EQ(Values(row, 3), (std::vector<double>{1, 2, 3})) << "read-only";
    row->SetReadOnly(false);

    // A click on a field opens it; the changed flag then tells at every end of editing.
    const CRect cell = Cell(row);
    // Five pixels in from the left edge lies in field 0, far from the button at the right end.
    Click(WM_LBUTTONDOWN, CPoint(cell.left + 5, cell.top + 2));
    CWnd* box = MControlTrackWnd::GetTrackWnd();
    ASSERT_NE(box, nullptr);
    // Text typed into the box reaches the row when editing stops, which is why the value is read
    // after _StopTracking.
    box->SetWindowText(L"4");
    m_page.heard.clear();
    m_page._StopTracking();
    EXPECT_EQ(row->GetValue(0), 4);
    EXPECT_EQ(m_page.heard, std::vector<std::string>{"changed"});
    // The field is opened and closed again with nothing typed. The list is not cleared in between,
    // so a size of 2 means one report from each end of editing.
    ASSERT_TRUE(m_page._StartTracking(row, WM_LBUTTONDOWN, CPoint(cell.left + 1, cell.top), false));
    m_page._StopTracking();
    EXPECT_EQ(m_page.heard.size(), 2u) << "again, without a further change";
}

TEST_F(FlipEditTest, TheButtonTakesRoomOnlyWhileSelected)
{
    auto* row = Add<double, 3>({1, 2, 3});
    // This row is here to give Tab a place to go after the last field.
    auto* after = m_page.AddReal(L"after").Get();
    Layout();
    const CRect cell = Cell(row);
    const int lead = m_page.GetLeadingSpace();
    // Integer division drops the remainder. A cell 230 wide and 20 high with a lead of 20 gives
    // (230 - 20) / 3 = 70 pixels per field.
    EXPECT_EQ(row->_GetNumPixelsPerField(), (cell.Width() - lead) / 3);
    m_page._SelectControl(row);
    // The square button, as wide as the cell is high, is taken off before the division: in the
    // same example (230 - 20 - 20) / 3 = 63.
    EXPECT_EQ(row->_GetNumPixelsPerField(), (cell.Width() - lead - cell.Height()) / 3);

    // Drawn unselected, the button stands over the end of the last field.
    m_page._SelectControl(nullptr);
    topictest::Picture picture(500, 300);
    MDrawInfo info{};
    row->Draw(picture.DC(), info);
    const CRect button = row->GetFlipButtonRect();
    // One pixel in from the corner is the button's face; the corner itself, checked next, belongs
    // to the outline.
    EXPECT_EQ(picture.At(button.left + 1, button.top + 1), RGB(192, 192, 192));
    EXPECT_EQ(picture.At(button.left, button.top), RGB(0, 0, 0)) << "outlined in the text colour";

    // Tab walks the fields and leaves at the ends.
    ASSERT_TRUE(m_page._StartTracking(row, WM_LBUTTONDOWN, CPoint(cell.left, cell.top), false));
    // Three Tabs are needed for three fields: from 0 to 1, from 1 to 2, and then out of the row to
    // the next one. The call returns true for the last step as well.
    EXPECT_TRUE(row->TraverseControl(VK_TAB, false, false));
    EXPECT_EQ(row->_GetIndex(), 1);
    EXPECT_TRUE(row->TraverseControl(VK_TAB, false, false));
    EXPECT_TRUE(row->TraverseControl(VK_TAB, false, false));
    EXPECT_TRUE(m_page.IsActive(after));
}

TEST_F(FlipEditTest, NormalisingOnSelection)
{
    struct Case {
        // Integer rows keep only the whole part of each normalised component. {3, 4, 0} has length
        // 5 and becomes 0.6 and 0.8, both cut to 0, so just directions along an axis survive: -7 /
        // 7 = -1 and 10 / 10 = 1.
        std::vector<LONG> before, after;
    } integers[] = {{{3, 4, 0}, {0, 0, 0}}, {{0, -7, 0}, {0, -1, 0}}, {{10, 0, 0}, {1, 0, 0}}};
    for (const Case& c : integers) {
        auto* row = Add<LONG, 3>(c.before, true);
        row->OnSelect(true);
        EXPECT_EQ(Values(row, 3), std::vector<double>(c.after.begin(), c.after.end()));
    }
    auto* real = Add<double, 2>({3, 4}, true);
    // Losing the selection normalises as well as gaining it. The length is 5 again, and a real row
    // keeps 3 / 5 and 4 / 5.
    real->OnSelect(false);
    EXPECT_EQ(Values(real, 2), (std::vector<double>{0.6, 0.8}));
}

TEST_F(FlipEditTest, FlippableDeclarations)
{
    const Handle direction = m_page.AddFlippableReal3D(L"d", true);
    m_page.SetFlippableReal3D(direction, 0, 0, 2);
    double x = 0, y = 0, z = 0;
    ASSERT_TRUE(m_page.GetFlippableReal3D(direction, x, y, z));
    EXPECT_EQ(z, 2);
    const Handle plane = m_page.AddFlippableReal2D(L"p", false);
    m_page.SetFlippableReal2D(plane, 1, -1);
    ASSERT_TRUE(m_page.GetFlippableReal2D(plane, x, y));
    EXPECT_EQ(y, -1);

    // The setting is changed before the millimetre rows are added, so they are built and filled
    // while inches are in use.
    MTopicPage::SetUsingMM(false);
    const Handle offset = m_page.AddFlippableRealMM3D(L"o");
    m_page.SetFlippableRealMM3D(offset, 25.4, 0, -50.8);
    // The cast checks which class the declaration created and gives access to the value as the row
    // holds it, before it is converted back.
    auto* row = dynamic_cast<MControlTrackWndFlipEditDimMM<double, 3>*>(offset.Get());
    ASSERT_NE(row, nullptr);
    // Callers pass and receive millimetres while the row holds inches: -50.8 / 25.4 = -2. Reading
    // through the page turns it back into -50.8.
    EXPECT_NEAR(row->GetValue(2), -2, 1e-12);
    EXPECT_EQ(std::wstring(row->GetUnitsString()), L"in");
    ASSERT_TRUE(m_page.GetFlippableRealMM3D(offset, x, y, z));
    EXPECT_NEAR(z, -50.8, 1e-12);
    const Handle shift = m_page.AddFlippableRealMM2D(L"s");
    m_page.SetFlippableRealMM2D(shift, 2.54, 0);
    ASSERT_TRUE(m_page.GetFlippableRealMM2D(shift, x, y));
    EXPECT_NEAR(x, 2.54, 1e-12);
    // Setting and reading values from the program reports nothing, across all four kinds of row.
    EXPECT_TRUE(m_page.heard.empty());
}
