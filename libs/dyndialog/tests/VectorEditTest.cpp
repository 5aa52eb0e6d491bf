// Rows of one to three numbers: the fields' geometry, Tab between them, normalising on a
// selection change, when the page is told; and the length, area and volume edits' unit
// texts and millimetre conversion through the page.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TopicTestSupport.h"
#include "dyndialog/topics/MControlTrackWndEditMM.h"
#include "dyndialog/topics/MTopicPage.h"
#include "platform/win/window/Input.h"

namespace {

using namespace MControls;
using Handle = IControlNotify::ControlHandle;

// Checks rows that hold several numbers in one control, and edits that convert between millimetres
// and inches, on a page that lists the notices it gets. Tests either add a Row directly, to reach
// its field index and width, or go through the page's typed Add, Set and Get methods and their
// handles. Geometry is read from the control's cell, so a layout has to run after controls are
// added. The choice of millimetres or inches is static and outlives a page, which is why the
// fixture resets it after each test.
class Page : public topictest::HearingPage<MTopicPage> {
public:
    void SetLeading(int space) { m_leadingSpace = space; }
};

// Makes the field width and the index of the field being edited reachable for the tests, and
// inherits the constructors so that it is built like the row it wraps.
template <class T, int N>
struct Row : MControlTrackWndEditDim<T, N> {
    using MControlTrackWndEditDim<T, N>::MControlTrackWndEditDim;
    using MControlTrackWndEditDim<T, N>::_GetNumPixelsPerField;
    using MControlTrackWndEditDim<T, N>::_GetIndex;
};

class VectorEditTest : public topictest::PageTest<Page, 500, 300> {
protected:
    void TearDown() override
    {
        // The unit switch is shared by pages and one test sets it to inches. Resetting it here
        // also covers a test that a failed ASSERT ends early.
        MTopicPage::SetUsingMM(true);
        PageTest::TearDown();
    }
    // Lays the page out before returning, so that Cell gives the row's real rectangle.
    template <class T, int N>
    Row<T, N>* Add(bool normalised)
    {
        auto* row = new Row<T, N>(&m_page, normalised);
        m_page._AddControl(row, L"row");
        Layout();
        return row;
    }
    static std::wstring Text(CWnd* box)
    {
        CString text;
        box->GetWindowText(text);
        return static_cast<LPCWSTR>(text);
    }
};

} // namespace

TEST_F(VectorEditTest, FieldsSplitTheRowAndTabWalksThem)
{
    auto* row = Add<double, 3>(false);
    auto* after = m_page.AddReal(L"after").Get();
    Layout();
    // A control rectangle of exactly 300 pixels with a leading space of 4.
    m_page.SetLeading(4);
    CRect cell = Cell(row);
    // The units column takes what the cell has beyond 300 pixels: a cell of 340 would give a
    // column of 40. This makes the numbers below independent of the page's other widths.
    m_page.SetUnitsColumnWidth(cell.right - cell.left - 300);
    cell = Cell(row);
    ASSERT_EQ(cell.Width(), 300);
    // Three fields share what the leading space leaves: (300 - 4) / 3 is 98, with the remainder
    // dropped.
    EXPECT_EQ(row->_GetNumPixelsPerField(), 98);

    for (int i = 0; i < 3; ++i)
        row->SetValue(double(i + 1), i);
    // The click's offset picks the field: 100 / 98 gives 1, the middle one.
    ASSERT_TRUE(m_page._StartTracking(row, WM_LBUTTONDOWN, CPoint(cell.left + 100, cell.top + 1), false));
    EXPECT_EQ(row->_GetIndex(), 1);
    CWnd* box = MControlTrackWnd::GetTrackWnd();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Text(box), L"2.0000");
    CRect placed;
    box->GetWindowRect(&placed);
    // The box reports screen coordinates while the cell is in the page's, so they are converted
    // before comparing.
    m_page.ScreenToClient(&placed);
    // The box starts one pixel before the field's text, at 4 - 1 + 98 = 101 from the cell's left,
    // and is one pixel narrower than the field.
    EXPECT_EQ(placed.left, cell.left + 4 - 1 + 98);
    EXPECT_EQ(placed.Width(), 97);

    EXPECT_TRUE(row->TraverseControl(VK_TAB, false, false));
    EXPECT_EQ(row->_GetIndex(), 2);
    EXPECT_TRUE(m_page.IsActive(row));
    // Two steps back, from field 2 over 1 to 0. The row stays the active control while its box
    // moves.
    EXPECT_TRUE(row->TraverseControl(VK_TAB, true, false));
    EXPECT_TRUE(row->TraverseControl(VK_TAB, true, false));
    EXPECT_EQ(row->_GetIndex(), 0);
    EXPECT_TRUE(m_page.heard.empty()) << "walking the fields tells nobody";

    // Tab past the last field and Shift+Tab before the first leave the row.
    struct Case {
        int field;
        bool backwards;
        bool rowStaysSelected;
    } cases[] = {{2, false, false}, {0, true, false}};
    for (const Case& c : cases) {
        const CRect at = Cell(row);
        // Starts again inside the wanted field: for field 2 the offset is 2 * 98 + 1 = 197. The
        // first case has left another control active, so the row must be tracked anew.
        ASSERT_TRUE(m_page._StartTracking(row, WM_LBUTTONDOWN, CPoint(at.left + c.field * 98 + 1, at.top), false));
        EXPECT_EQ(row->_GetIndex(), c.field);
        EXPECT_TRUE(row->TraverseControl(VK_TAB, c.backwards, false));
        EXPECT_FALSE(m_page.IsActive(row)) << c.field;
        if (!c.backwards) {
            EXPECT_TRUE(m_page.IsActive(after));
        }
    }
}

TEST_F(VectorEditTest, NormalisedRowsScaleOnSelection)
{
    struct RealCase {
        // The input and the expected unit vector: 3, 4 has length 5 and becomes 0.6, 0.8. A zero
        // vector has no direction and stays zero instead of being divided by its length.
        double x, y, nx, ny;
    } reals[] = {{3, 4, 0.6, 0.8}, {0, 0, 0, 0}, {-2, 0, -1, 0}};
    for (const RealCase& c : reals) {
        auto* row = Add<double, 2>(true);
        row->SetValue(c.x, 0);
        row->SetValue(c.y, 1);
        row->OnSelect(true);
        EXPECT_DOUBLE_EQ(row->GetValue(0), c.nx) << c.x << "," << c.y;
        EXPECT_DOUBLE_EQ(row->GetValue(1), c.ny) << c.x << "," << c.y;
    }
    struct IntegerCase {
        LONG x, y, nx, ny;
    } integers[] = {{3, 4, 0, 0}, {0, -5, 0, -1}, {0, 0, 0, 0}};
    // Whole numbers lose their fraction: 3, 4 would be 0.6, 0.8 and becomes 0, 0, where rounding
    // would give 1, 1. Only a vector along an axis keeps its direction, as 0, -5 does with 0, -1.
    for (const IntegerCase& c : integers) {
        auto* row = Add<LONG, 2>(true);
        row->SetValue(c.x, 0);
        row->SetValue(c.y, 1);
        // Losing the selection normalises as well; the real rows above were checked on gaining it.
        row->OnSelect(false);
        EXPECT_EQ(row->GetValue(0), c.nx) << c.x << "," << c.y;
        EXPECT_EQ(row->GetValue(1), c.ny) << c.x << "," << c.y;
    }
    auto* plain = Add<double, 2>(false);
    plain->SetValue(3, 0);
    plain->OnSelect(true);
    EXPECT_EQ(plain->GetValue(0), 3) << "not normalised";

    // Through the page: selecting the row normalises and the drawing shows it.
    const Handle h = m_page.AddReal2D(L"direction", true);
    m_page.SetReal2D(h, 3, 4);
    // Here the page makes the selection, so this covers the path from page to row that the direct
    // calls above skip.
    m_page._SelectControl(h.Get());
    double x = 0, y = 0;
    ASSERT_TRUE(m_page.GetReal2D(h, x, y));
    EXPECT_DOUBLE_EQ(x, 0.6);
    EXPECT_DOUBLE_EQ(y, 0.8);
}

TEST_F(VectorEditTest, TypingTellsAtOnceAndTheEndOfEditingOnce)
{
    auto* row = Add<LONG, 2>(false);
    row->SetValue(1, 0);
    row->SetValue(2, 1);
    // Values set by the program only: ending editing without a commit tells nobody.
    ASSERT_TRUE(m_page._StartTracking(row, WM_LBUTTONDOWN, CPoint(Cell(row).left, Cell(row).top), false));
    m_page._StopTracking();
    EXPECT_TRUE(m_page.heard.empty());

    ASSERT_TRUE(m_page._StartTracking(row, WM_LBUTTONDOWN, CPoint(Cell(row).left, Cell(row).top), false));
    CWnd* box = MControlTrackWnd::GetTrackWnd();
    ASSERT_NE(box, nullptr);
    box->SetWindowText(L"7");
    // Each new text that parses is told at once, with no key message needed, so two texts give two
    // notices.
    box->SetWindowText(L"75");
    EXPECT_EQ(m_page.heard, (std::vector<std::string>{"changing", "changing"}));
    // Moves the box to the second field. It has to be fetched again afterwards, as the earlier
    // pointer may no longer be the current box.
    EXPECT_TRUE(row->TraverseControl(VK_TAB, false, false));
    box = MControlTrackWnd::GetTrackWnd();
    ASSERT_NE(box, nullptr);
    box->SetWindowText(L"9");
    // Drops what typing and Tab have told, so that only the end of the edit is counted.
    m_page.heard.clear();
    m_page._StopTracking();
    EXPECT_EQ(m_page.heard, std::vector<std::string>{"changed"}) << "once, for the whole row";
    EXPECT_EQ(row->GetValue(0), 75);
    EXPECT_EQ(row->GetValue(1), 9);
}

TEST_F(VectorEditTest, VectorsThroughThePage)
{
    const Handle real = m_page.AddReal3D(L"r", false);
    const Handle positive = m_page.AddUnsignedReal2D(L"p", false);
    const Handle integer = m_page.AddInteger3D(L"i");
    const Handle count = m_page.AddUnsignedInteger2D(L"c");
    // The first number needs the unsigned type, as it lies above the largest signed 32-bit value.
    m_page.SetReal3D(real, 1.5, -2, 3);
    m_page.SetUnsignedReal2D(positive, 0.25, 4);
    m_page.SetInteger3D(integer, -1, 0, 7);
    m_page.SetUnsignedInteger2D(count, 4000000000u, 1);
    double a = 0, b = 0, c = 0;
    ASSERT_TRUE(m_page.GetReal3D(real, a, b, c));
    EXPECT_EQ(std::vector<double>({a, b, c}), std::vector<double>({1.5, -2, 3}));
    ASSERT_TRUE(m_page.GetUnsignedReal2D(positive, a, b));
    EXPECT_EQ(std::vector<double>({a, b}), std::vector<double>({0.25, 4}));
    LONG i = 0, j = 0, k = 0;
    ASSERT_TRUE(m_page.GetInteger3D(integer, i, j, k));
    EXPECT_EQ(std::vector<LONG>({i, j, k}), std::vector<LONG>({-1, 0, 7}));
    ULONG u = 0, v = 0;
    ASSERT_TRUE(m_page.GetUnsignedInteger2D(count, u, v));
    EXPECT_EQ(u, 4000000000u);
    // The getter checks the number of fields and reports a mismatch by returning false, so callers
    // must look at the result before using the numbers.
    EXPECT_FALSE(m_page.GetReal2D(real, a, b)) << "a 3D row is no 2D row";
    EXPECT_TRUE(m_page.heard.empty()) << "writing tells nobody";

    // The picture has the page's client size, so cell coordinates can be used in it unchanged.
    topictest::Picture picture(500, 300);
    m_page.InvalidateLayout();
    m_page._RecalcLayout();
    const CRect cell = Cell(integer.Get());
    MDrawInfo info{};
    integer->Draw(picture.DC(), info);
    // The same division the row uses for its field width, repeated here because the handle gives
    // no access to the row's own method.
    const int w = (cell.Width() - m_page.GetLeadingSpace()) / 3;
    for (int f = 0; f < 3; ++f) {
        const int left = cell.left + m_page.GetLeadingSpace() + f * w;
        // Any pixel that isn't white shows that something was drawn in this field; the digits
        // themselves are not checked.
        EXPECT_GT(picture.Inked(CRect(left, cell.top, left + w, cell.bottom)), 0) << "field " << f;
    }
}

TEST_F(VectorEditTest, LengthsAreaAndVolumeShowTheirUnit)
{
    const Handle area = m_page.AddRealAreaMM(L"area");
    const Handle volume = m_page.AddRealVolumeMM(L"volume");
    const Handle length = m_page.AddRealMM(L"length");
    const Handle positive = m_page.AddUnsignedRealMM(L"positive");
    const Handle lengths = m_page.AddRealMM3D(L"lengths");
    const Handle positives = m_page.AddUnsignedRealMM2D(L"positives");
    // Meant for the area and volume handles, whose controls are edits of MUnsignedReal. For a
    // control of another type the cast gives null, which is not checked.
    auto shown = [](Handle h) {
        return std::wstring(dynamic_cast<MControlTrackWndEdit<MUnsignedReal>*>(h.Get())->GetValueAsString());
    };

    m_page.SetRealAreaMM(area, 645.16);
    EXPECT_EQ(shown(area), L"645.1600");
    EXPECT_EQ(std::wstring(area->GetUnitsString()), L"mm\u00B2");
    EXPECT_EQ(std::wstring(volume->GetUnitsString()), L"mm\u00B3");
    EXPECT_EQ(std::wstring(lengths->GetUnitsString()), L"mm");

    MTopicPage::SetUsingMM(false);
    // Set again after the switch, so the check rests on a conversion made in inches: 645.16 is
    // 25.4 squared, hence 1.0000.
    m_page.SetRealAreaMM(area, 645.16);
    EXPECT_EQ(shown(area), L"1.0000");
    // One cubic inch, 25.4 cubed. Reading it back must multiply by the same factor that writing
    // divided by.
    m_page.SetRealVolumeMM(volume, 16387.064);
    EXPECT_EQ(shown(volume), L"1.0000");
    EXPECT_NEAR(m_page.GetRealVolumeMM(volume), 16387.064, 1e-9);
    EXPECT_EQ(std::wstring(area->GetUnitsString()), L"in\u00B2");
    EXPECT_EQ(std::wstring(positive->GetUnitsString()), L"in");

    struct Case {
        double mm, shown;
    } cases[] = {{25.4, 1}, {50.8, 2}, {0, 0}};
    // The control itself holds inches, 50.8 / 25.4 = 2, while the page's setters and getters speak
    // millimetres. The tolerances allow for the rounding of the two conversions.
    for (const Case& c : cases) {
        m_page.SetRealMM(length, c.mm);
        m_page.SetUnsignedRealMM(positive, c.mm);
        EXPECT_NEAR(dynamic_cast<MControlTrackWndEdit<double>*>(length.Get())->GetValue(), c.shown, 1e-12);
        EXPECT_NEAR(m_page.GetRealMM(length), c.mm, 1e-12);
        EXPECT_NEAR(m_page.GetUnsignedRealMM(positive), c.mm, 1e-12);
    }
    m_page.SetRealMM3D(lengths, 25.4, -50.8, 0);
    auto* dim = dynamic_cast<MControlTrackWndEditDim<double, 3>*>(lengths.Get());
    // Each field is converted by itself and keeps its sign: -50.8 mm is -2 in.
    EXPECT_NEAR(dim->GetValue(1), -2, 1e-12);
    double x = 0, y = 0, z = 0;
    ASSERT_TRUE(m_page.GetRealMM3D(lengths, x, y, z));
    EXPECT_NEAR(y, -50.8, 1e-12);
    // These are 0.1 and 10 inches. The larger number gets a wider tolerance, as its rounding error
    // can be larger.
    m_page.SetUnsignedRealMM2D(positives, 2.54, 254);
    ASSERT_TRUE(m_page.GetUnsignedRealMM2D(positives, x, y));
    EXPECT_NEAR(x, 2.54, 1e-12);
    EXPECT_NEAR(y, 254, 1e-9);

    // A plain page knows no unit switch: always millimetres.
    topictest::CountingPage plain;
    plain.AddTopic(L"t", true);
    // The shared switch still stands at inches here, so a text in millimetres shows that this
    // page's controls don't follow it.
    auto* bare = plain.Add<MControlTrackWndEditAreaMM>();
    EXPECT_EQ(std::wstring(bare->GetUnitsString()), L"mm\u00B2");
    EXPECT_EQ(std::wstring(LengthUnitText(&plain)), L"mm");
}
