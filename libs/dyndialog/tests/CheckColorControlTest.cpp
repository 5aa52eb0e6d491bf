// The check box and the colour swatch of a topic page: state cycles, clicks on the square,
// Space, read-only rows, what they draw, and the colour dialog's answers.
#include <gtest/gtest.h>

#include <vector>

#include "TopicTestSupport.h"
#include "dyndialog/topics/MControlCheck.h"
#include "dyndialog/topics/MTopicPageBase.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"

namespace {

using namespace MControls;

using Page = topictest::CountingPage;

// What a control draws into a white picture of the page's size.
class Drawn : public topictest::Picture {
public:
    // The control is drawn while the object is built, so a Drawn is a snapshot: later changes to
    // the control do not show in it.
    Drawn(const IControl& control, int width, int height) : Picture(width, height) { control.Draw(DC(), MDrawInfo{}); }
    COLORREF At(CPoint p) { return Picture::At(p.x, p.y); }
};

// The page counts in told how often its controls report a change, which is how the tests tell a
// user's action from a setter call.
class CheckColorTest : public topictest::PageTest<Page, 300, 200> {};

} // namespace

// Both kinds start at 0. The two-state box goes 1, 0, 1 and the three-state box 1, 2, 0, 1. Clicks
// and Space alternate, so both must drive the same cycle.
TEST_F(CheckColorTest, BoxesCycleByClickAndSpace)
{
    auto* two = m_page.Add<MControlCheck>(false);
    auto* three = m_page.Add<MControlCheck>(true);
    Layout();
    struct Cycle {
        MControlCheck* box;
        std::vector<int> states;
    } cycles[] = {{two, {1, 0, 1}}, {three, {1, 2, 0, 1}}};
    for (const Cycle& c : cycles) {
        // The square comes from the layout, so Layout has to run before it is asked for.
        const CRect square = ControlSquare(*c.box);
        for (size_t i = 0; i < c.states.size(); ++i) {
            if (i % 2)
                EXPECT_TRUE(c.box->OnSpaceKey());
            else
                c.box->OnLButtonUp(0, CPoint(square.left + 1, square.top)); // the row's top line
            EXPECT_EQ(c.box->GetCheck(), c.states[i]) << i;
        }
    }
    // One report for each change: three from the first box and four from the second.
    EXPECT_EQ(m_page.told, 7);
    for (MControlCheck* box : {two, three}) {
        // SetCheck takes a value outside the cycle without reporting it; the next click brings the
        // box back to 0.
        box->SetCheck(5);
        const CRect square = ControlSquare(*box);
        box->OnLButtonUp(0, square.CenterPoint());
        EXPECT_EQ(box->GetCheck(), 0) << "beyond the last state comes 0";
    }
    EXPECT_EQ(m_page.told, 9);
    const CRect square = ControlSquare(*two);
    // The right edge of a rectangle lies just outside it, so this is the nearest miss.
    two->OnLButtonUp(0, CPoint(square.right, square.CenterPoint().y));
    EXPECT_EQ(two->GetCheck(), 0) << "right of the square";
    two->SetReadOnly(true);
    two->OnLButtonUp(0, square.CenterPoint());
    EXPECT_TRUE(two->OnSpaceKey()) << "Space on a read-only box is handled";
    EXPECT_EQ(two->GetCheck(), 0);
    EXPECT_EQ(m_page.told, 9) << "read-only, SetCheck and misses tell nothing";
}

// Compares pictures of the same square in different states. The centre pixel tells an editable
// mark from a greyed one, while the ink count only tells whether anything was drawn.
TEST_F(CheckColorTest, WhatTheBoxesAndTheSwatchDraw)
{
    auto* box = m_page.Add<MControlCheck>(false);
    auto* swatch = m_page.Add<MControlColor>();
    Layout();
    const CRect square = ControlSquare(*box);
    box->SetCheck(1);
    const int editable = Drawn(*box, 300, 200).Inked(square);
    box->SetReadOnly(true);
    Drawn inactive(*box, 300, 200);
    EXPECT_GT(inactive.Inked(square), 0);
    // Read-only is taken back first, so that this picture and the next differ from each other only
    // in the state.
    box->SetReadOnly(false);
    Drawn checked(*box, 300, 200);
    EXPECT_NE(checked.At(square.CenterPoint()), inactive.At(square.CenterPoint())) << "read-only looks inactive";
    EXPECT_GT(editable, 0);
    box->SetCheck(2);
    Drawn indeterminate(*box, 300, 200);
    EXPECT_GT(indeterminate.Inked(square), 0);
    EXPECT_NE(indeterminate.At(square.CenterPoint()), checked.At(square.CenterPoint())) << "the third state greyed";
    box->SetCheck(5);
    // Not even an empty frame is drawn for a state outside 0 to 2.
    EXPECT_EQ(Drawn(*box, 300, 200).Inked(square), 0) << "an unknown state draws nothing";

    swatch->SetColor(RGB(0, 128, 0));
    Drawn drawn(*swatch, 300, 200);
    const CRect s = ControlSquare(*swatch);
    EXPECT_EQ(drawn.At(s.CenterPoint()), RGB(0, 128, 0));
    EXPECT_EQ(drawn.At(CPoint(s.left, s.top + 1)), RGB(0, 0, 0)) << "a black frame inside the box";
}

// Runs the swatch through a cancel and two accepted answers. The row's change report depends on
// OK, not on whether the colour differs.
TEST_F(CheckColorTest, TheColourDialogAnswers)
{
    auto* swatch = m_page.Add<MControlColor>();
    Layout();
    swatch->SetColor(RGB(1, 2, 3));
    EXPECT_EQ(m_page.told, 0);
    struct Answer {
        int button;
        const wchar_t* colour;
        COLORREF after;
        // This is the running total after the answer, not the number of reports it adds.
        int told;
    } answers[] = {
        {IDCANCEL, L"", RGB(1, 2, 3), 0},
        {IDOK, L"255", RGB(255, 0, 0), 1},
        {IDOK, L"255", RGB(255, 0, 0), 2},
    };
    for (const Answer& a : answers) {
        // The scripted text is the colour as a decimal COLORREF. Red is the low byte, so 255 is
        // RGB(255, 0, 0).
        hvn::win::Prompter::ScriptSteps({hvn::win::PromptStep{a.button, nullptr, a.colour}});
        // Space counts as handled even when the dialog is cancelled.
        EXPECT_TRUE(swatch->OnSpaceKey());
        EXPECT_EQ(swatch->GetColor(), a.after);
        EXPECT_EQ(m_page.told, a.told) << "the same colour again still tells";
    }
    swatch->SetReadOnly(true);
    swatch->OnLButtonUp(0, ControlSquare(*swatch).CenterPoint());
    EXPECT_EQ(hvn::win::Prompter::StepsLeft(), 0u);
    EXPECT_EQ(m_page.told, 2) << "a read-only swatch ignores clicks";
}
