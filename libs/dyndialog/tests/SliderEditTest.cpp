// Ranged rows: the slider mapping, typed values clamped on commit, the wheel, fixed
// increments on the arrows, ranges, the strip's labels and place, the dragging flag and the
// order of what the page is told; and the ranged declarations of the page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TopicTestSupport.h"
#include "dyndialog/topics/MControlTrackWndEditSlider.h"
#include "dyndialog/topics/MTopicPage.h"
#include "platform/win/window/Input.h"

namespace {

using namespace MControls;
using Handle = IControlNotify::ControlHandle;

// Records what the page is told in order, because several tests depend on "changed" coming before
// "changing". The using lines open the page's tracking, layout and selection calls to the tests.
class Page : public MTopicPage {
public:
    std::vector<std::string> heard;
    void OnControlValueChanging(ControlHandle) override { heard.push_back("changing"); }
    // When set, the page ends editing from inside the change notification, while the control that
    // sent it is still running.
    bool stopOnChange = false;
    void OnControlValueChanged(ControlHandle) override
    {
        heard.push_back("changed");
        if (stopOnChange)
            _StopTracking();
    }
    using MTopicPage::_AddControl;
    using MTopicPage::_RecalcLayout;
    using MTopicPage::_SelectControl;
    using MTopicPage::_StartTracking;
    using MTopicPage::_StopTracking;
};

using RealSlider = MControlTrackWndEditSlider<double, 1>;
using IntegerSlider = MControlTrackWndEditSlider<LONG, 1>;

template <int Width>
class SliderTestOf : public topictest::PageTest<Page, Width, 300> {
protected:
    // Editing is ended while the page still exists. The millimetre setting is static, so a test
    // that switches it off would otherwise affect the tests after it.
    void TearDown() override
    {
        m_page._StopTracking();
        MTopicPage::SetUsingMM(true);
        topictest::PageTest<Page, Width, 300>::TearDown();
    }
    // Adds a one-value slider to the page and lays it out, so that its cell can be asked for at
    // once. The control is created with new and handed to the page; tests only borrow the pointer.
    // The last argument decides whether a strip appears during editing.
    template <class Slider>
    Slider* Add(double value, double min, double max, bool show = false)
    {
        auto* s = new Slider(&m_page, show);
        m_page._AddControl(s, L"s");
        s->SetMinMax(min, max, 0);
        s->SetValue(value, 0);
        this->Layout();
        return s;
    }
    // Opens the field for editing, as a click does; what the page heard is forgotten.
    void Open(IControl* control)
    {
        const CRect cell = this->Cell(control);
        // A failed ASSERT leaves only this helper, not the calling test, so callers check the box
        // or the strip before they use it.
        ASSERT_TRUE(m_page._StartTracking(control, WM_LBUTTONDOWN, CPoint(cell.left, cell.top), false));
        m_page.heard.clear();
    }
    using topictest::PageTest<Page, Width, 300>::m_page;
};
using SliderTest = SliderTestOf<600>;
using NarrowSliderTest = SliderTestOf<150>;

} // namespace

TEST_F(SliderTest, DraggingMapsPositionsToValues)
{
    // A real slider over 0..10 lands on whole numbers, 3.7 giving 3, while one over 0..1 keeps
    // 0.37. With an increment of 0.1 the value goes to the nearest step: 0.03 to 0 and 0.97 to 1.
    struct Case {
        double min, max;
        double increment; // 0: none
        double position, value;
    } cases[] = {
        {0, 10, 0, 0.37, 3}, {0, 1, 0, 0.37, 0.37}, {0, 1, 0.1, 0.03, 0}, {0, 1, 0.1, 0.97, 1}, {0, 1, 0.1, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        // Starting a quarter of the way along makes every case a real change, as none of the
        // expected values is 2.5 or 0.25.
        auto* s = Add<RealSlider>(c.min + (c.max - c.min) / 4, c.min, c.max);
        if (c.increment > 0)
            s->SetHasFixedIncrements(true, c.increment);
        s->OnSliderPosChanged(c.position);
        EXPECT_DOUBLE_EQ(s->GetValue(0), c.value) << c.max << " at " << c.position;
    }
    auto* whole = Add<IntegerSlider>(5, -10, 10);
    m_page.heard.clear();
    // Halfway along -10..10 is 0, a result that must not be mistaken for "no value".
    whole->OnSliderPosChanged(0.5);
    EXPECT_EQ(whole->GetValue(0), 0) << "zero is an ordinary value";
    EXPECT_EQ(m_page.heard, (std::vector<std::string>{"changed", "changing"}));
    EXPECT_TRUE(whole->IsInDraggingMode());
    whole->OnSliderPosChanged(0.5);
    EXPECT_EQ(m_page.heard.size(), 2u) << "no change, nothing told";
    // Releasing the button ends the dragging mode and tells "changed" once more, though the value
    // is the same as before.
    whole->OnSliderReleaseButton();
    EXPECT_FALSE(whole->IsInDraggingMode());
    EXPECT_EQ(m_page.heard.back(), "changed");
}

TEST_F(SliderTest, TypedValuesAreClampedWhenCommitted)
{
    struct Case {
        LONG start, typed, committed;
    } cases[] = {{5, 25, 10}, {5, -20, -10}, {5, 0, 0}, {-10, 0, 0}, {5, INT_MAX, -10}, {5, INT_MIN, -10}};
    for (const Case& c : cases) {
        auto* s = Add<IntegerSlider>(c.start, -10, 10);
        m_page.heard.clear();
        s->OnValueChanged(c.typed);
        EXPECT_EQ(s->GetValue(0), c.committed) << c.typed;
        // Exactly one note for each commit, also when the typed value was clamped: 25 becomes 10
        // and is told once.
        EXPECT_EQ(m_page.heard, std::vector<std::string>{"changed"}) << c.typed;
    }
    // Through the box: typing an out-of-range value tells nobody, the commit clamps.
    auto* s = Add<IntegerSlider>(5, -10, 10);
    Open(s);
    CWnd* box = MControlTrackWnd::GetTrackWnd();
    ASSERT_NE(box, nullptr);
    // Setting the text counts as typing. 7 is within -10..10 and is told as "changing"; 70 is not,
    // so the list keeps its single entry until the commit brings the value to 10.
    box->SetWindowText(L"7");
    EXPECT_EQ(m_page.heard, std::vector<std::string>{"changing"});
    box->SetWindowText(L"70");
    EXPECT_EQ(m_page.heard, std::vector<std::string>{"changing"});
    m_page._StopTracking();
    EXPECT_EQ(s->GetValue(0), 10);
    EXPECT_EQ(m_page.heard.back(), "changed");
}

TEST_F(SliderTest, TheWheelMovesByAShareOfTheRange)
{
    // One notch, 120, moves by a tenth of the range: 10 in 0..100. Integers move by at least 1, so
    // 0..5 goes from 2 to 3 even for half a notch. A step that would leave the range is not taken:
    // 0.95 plus 0.1 stays 0.95 and does not go to 1.
    struct Case {
        bool integer;
        double start, min, max;
        short delta;
        double value;
    } cases[] = {
        {true, 2, 0, 5, 120, 3},       {true, 2, 0, 5, -120, 1},     {true, 20, 0, 100, 120, 30},
        {true, 2, 0, 5, 60, 3},        {true, 2, 0, 5, -60, 1},      {true, 5, 0, 5, 120, 5},
        {false, 0.5, 0, 1, 120, 0.6},  {false, 0.95, 0, 1, 120, 0.95}, {false, 0.5, 0, 1, 240, 0.7},
    };
    for (const Case& c : cases) {
        MControlTrackWndEditDim<double, 1>* real = nullptr;
        if (c.integer) {
            auto* s = Add<IntegerSlider>(c.start, c.min, c.max);
            s->OnSliderMouseWheel(0, c.delta, CPoint());
            EXPECT_EQ(s->GetValue(0), LONG(c.value)) << c.start << " by " << c.delta;
        } else {
            auto* s = Add<RealSlider>(c.start, c.min, c.max);
            real = s;
            // The integers use the strip's entry point and the reals the field's own, so both ways
            // in are held to the same rule. The tolerance is there because tenths are not exact in
            // binary.
            s->OnMouseWheel(nullptr, c.delta);
            EXPECT_NEAR(real->GetValue(0), c.value, 1e-12) << c.start << " by " << c.delta;
        }
    }
    auto* s = Add<IntegerSlider>(2, 0, 5);
    s->OnMouseWheel(nullptr, 120);
    EXPECT_TRUE(s->IsInDraggingMode()) << "set by the wheel, cleared only by a release";
    s->OnMouseWheel(nullptr, 120);
    EXPECT_TRUE(s->IsInDraggingMode());
    s->OnSliderReleaseButton();
    EXPECT_FALSE(s->IsInDraggingMode());
}

TEST_F(SliderTest, FixedIncrementsOnTheArrowsAndRanges)
{
    auto* s = Add<RealSlider>(9.5, 0, 10);
    auto* next = m_page.AddReal(L"next").Get();
    Layout();
    s->SetHasFixedIncrements(true, 2);
    // One step is the increment of 2: 9.5 + 2 = 11.5 is past the end and becomes 10, and Left then
    // gives 10 - 2 = 8.
    EXPECT_TRUE(s->TraverseControl(VK_RIGHT, false, false));
    EXPECT_EQ(s->GetValue(0), 10) << "11.5 snaps to the end";
    EXPECT_TRUE(s->TraverseControl(VK_LEFT, false, false));
    EXPECT_EQ(s->GetValue(0), 8);
    // The row is selected first so that the page has a place to move on from when Shift hands it
    // the key.
    m_page._SelectControl(s);
    EXPECT_TRUE(s->TraverseControl(VK_RIGHT, true, false)) << "with Shift the page has the key";
    EXPECT_TRUE(m_page.IsActive(next));
    EXPECT_EQ(s->GetValue(0), 8);
    Open(s);
    EXPECT_FALSE(s->TraverseControl(VK_RIGHT, true, false)) << "while editing, the box keeps it";
    s->SetHasFixedIncrements(false, 5);
    // Either result of the call is accepted, provided the value has not moved; the next line
    // checks the value in both cases.
    EXPECT_FALSE(s->TraverseControl(VK_RIGHT, false, false) && s->GetValue(0) != 8);
    EXPECT_EQ(s->GetValue(0), 8) << "no fixed increments: the arrows do not step";

    auto* r = Add<RealSlider>(3, 0, 4);
    r->SetValue(7, 0);
    // 5..5 is empty, so 0..4 remains in force, but the call still brings the 7 written before it
    // down to 4. The valid range -2..-1 then pulls that 4 to -1.
    r->SetMinMax(5, 5, 0);
    EXPECT_EQ(r->GetMin(0), 0);
    EXPECT_EQ(r->GetMax(0), 4);
    EXPECT_EQ(r->GetValue(0), 4) << "an empty range is ignored, the value still clamped";
    r->SetMinMax(-2, -1, 0);
    EXPECT_EQ(r->GetValue(0), -1);
}

TEST_F(SliderTest, TheStripStandsBelowTheEditedField)
{
    auto* real = Add<RealSlider>(1, 0.25, 12, true);
    Open(real);
    CWndTrackSlider* strip = real->GetSlider();
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->IsWindowVisible());
    EXPECT_EQ(std::wstring(strip->m_leftText), L"0.25");
    EXPECT_EQ(std::wstring(strip->m_rightText), L"12");
    // The thumb's place is the value's share of the range: (1 - 0.25) / (12 - 0.25), about 0.064.
    EXPECT_NEAR(strip->m_position, 0.75 / 11.75, 1e-12);
    const CRect cell = Cell(real);
    CRect placed;
    strip->GetWindowRect(&placed);
    // GetWindowRect gives screen coordinates; they are converted to the page's client area to be
    // compared with the cell.
    m_page.ScreenToClient(&placed);
    const int h = cell.Height();
    EXPECT_EQ(placed.top, cell.top + h);
    EXPECT_EQ(placed.Height(), h);
    EXPECT_EQ(placed.left, cell.left);
    // The strip is 20 row heights wide, which fits on this 600 pixel page; the narrow page shows
    // the other case.
    EXPECT_EQ(placed.Width(), 20 * h);

    // The wheel over the strip changes the field at once and moves the thumb.
    strip->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_NEAR(real->GetValue(0), 1 + 1.175, 1e-12);
    EXPECT_NEAR(strip->m_position, 1.925 / 11.75, 1e-12);
    EXPECT_EQ(m_page.heard, (std::vector<std::string>{"changed", "changing"}));
    CString text;
    MControlTrackWnd::GetTrackWnd()->GetWindowText(text);
    EXPECT_EQ(std::wstring(text), L"2.1750");
    m_page._StopTracking();
    // Ending the edit takes the strip away, so a pointer from GetSlider must not be used after
    // that.
    EXPECT_EQ(real->GetSlider(), nullptr);

    auto* whole = Add<IntegerSlider>(3, -4, 40, true);
    Open(whole);
    ASSERT_NE(whole->GetSlider(), nullptr);
    EXPECT_EQ(std::wstring(whole->GetSlider()->m_leftText), L"-4");
    EXPECT_EQ(std::wstring(whole->GetSlider()->m_rightText), L"40");
    // An owner that ends editing from the change the strip reports: the strip goes only once
    // its handler has returned.
    m_page.stopOnChange = true;
    whole->GetSlider()->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(whole->GetSlider(), nullptr);
    // A tenth of the range of 44 is 4.4, which moves an integer by 4, from 3 to 7. The change
    // stays although editing ended in the middle of it.
    EXPECT_EQ(whole->GetValue(0), 7);
    m_page.stopOnChange = false;
    // Without the show argument the field still opens for editing, just with no strip.
    auto* hidden = Add<IntegerSlider>(3, 0, 4, false);
    Open(hidden);
    EXPECT_EQ(hidden->GetSlider(), nullptr);
}

TEST_F(NarrowSliderTest, OnANarrowPageTheStripSpansTheClient)
{
    auto* s = Add<RealSlider>(1, 0, 2, true);
    Open(s);
    ASSERT_NE(s->GetSlider(), nullptr);
    CRect placed;
    s->GetSlider()->GetWindowRect(&placed);
    m_page.ScreenToClient(&placed);
    // 20 row heights do not fit into 150 pixels, so the strip starts at the client's left edge,
    // not the cell's, and takes the full width.
    EXPECT_EQ(placed.left, 0);
    EXPECT_EQ(placed.Width(), 150);
}

TEST_F(SliderTest, RangedDeclarations)
{
    const Handle integer = m_page.AddIntegerRanged(L"i", true);
    // The arguments are value, minimum and maximum, and here the value is clamped: 50 becomes 10.
    // The reversed range 10..0 below is ignored, so 0..10 goes on applying.
    m_page.SetIntegerRanged(integer, 50, 0, 10);
    EXPECT_EQ(m_page.GetIntegerRanged(integer), 10);
    m_page.SetIntegerRanged(integer, 5, 10, 0);
    EXPECT_EQ(m_page.GetIntegerRanged(integer), 5) << "the old range kept";
    m_page.SetIntegerRanged(integer, 50, 10, 0);
    EXPECT_EQ(m_page.GetIntegerRanged(integer), 10) << "and clamped into";

    const Handle vector = m_page.AddIntegerRanged3D(L"v", false);
    m_page.SetIntegerRangedMinMax3D(vector, 0, 5, -5, 0, 10, 20);
    m_page.SetIntegerRanged3D(vector, 1, -1, 15);
    LONG x = 0, y = 0, z = 0;
    ASSERT_TRUE(m_page.GetIntegerRanged3D(vector, x, y, z));
    EXPECT_EQ(std::vector<LONG>({x, y, z}), std::vector<LONG>({1, -1, 15}));
    // One pair sets the range of all three values. The empty 0..0 is ignored, and 2..3 then clamps
    // 1, -1 and 15 to 2, 2 and 3; had 0..0 been applied, the last would have ended at 2.
    m_page.SetIntegerRangedMinMax3D(vector, 0, 0);
    m_page.SetIntegerRangedMinMax3D(vector, 2, 3);
    ASSERT_TRUE(m_page.GetIntegerRanged3D(vector, x, y, z));
    EXPECT_EQ(std::vector<LONG>({x, y, z}), std::vector<LONG>({2, 2, 3}));

    const Handle real = m_page.AddRealRanged2D(L"r", true);
    m_page.SetRealRangedMinMax2D(real, 0, 1);
    // The overload with a bool sets the fixed increment, the one with two numbers the values.
    // Right then steps the first value from 0.5 to 0.75.
    m_page.SetRealRanged2D(real, true, 0.25);
    m_page.SetRealRanged2D(real, 0.5, 0.75);
    auto* slider = dynamic_cast<MControlTrackWndEditSlider<double, 2>*>(real.Get());
    ASSERT_NE(slider, nullptr);
    EXPECT_TRUE(slider->TraverseControl(VK_RIGHT, false, false));
    double a = 0, b = 0;
    ASSERT_TRUE(m_page.GetRealRanged2D(real, a, b));
    EXPECT_EQ(a, 0.75);
    // The arrow key above may have been told to the page; clearing here lets the last check cover
    // only the writes that follow.
    m_page.heard.clear();

    // With millimetres off the control holds inches, while the page's calls still take and return
    // millimetres: 25.4 is held as 1 and the maximum of 254 as 10.
    MTopicPage::SetUsingMM(false);
    const Handle length = m_page.AddRealRangedMM(L"l", false);
    m_page.SetRealRangedMM(length, 25.4, 0, 254);
    auto* mm = dynamic_cast<MControlTrackWndEditSliderMM<1>*>(length.Get());
    ASSERT_NE(mm, nullptr);
    EXPECT_EQ(mm->GetValue(0), 1);
    EXPECT_EQ(mm->GetMax(0), 10);
    EXPECT_NEAR(m_page.GetRealRangedMM(length), 25.4, 1e-12);
    EXPECT_EQ(std::wstring(mm->GetUnitsString()), L"in");
    const Handle lengths = m_page.AddRealRanged3DMM(L"ls", false);
    m_page.SetRealRangedMinMax3DMM(lengths, 0, 254);
    // 508 mm lies outside 0..254 and is kept as written: this call only sets values, unlike
    // SetIntegerRanged above, which brings its range along and clamps.
    m_page.SetRealRanged3DMM(lengths, 25.4, 50.8, 508);
    double c = 0;
    ASSERT_TRUE(m_page.GetRealRanged3DMM(lengths, a, b, c));
    EXPECT_NEAR(b, 50.8, 1e-12);
    EXPECT_NEAR(c, 508, 1e-9) << "a written value is not clamped";
    EXPECT_TRUE(m_page.heard.empty()) << "writing tells nobody";
}
