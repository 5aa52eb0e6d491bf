// Child windows following their parent's size.
#include <gtest/gtest.h>

#include "mfcext/Layout.h"

using namespace MFCA;

namespace {

class Window : public WndAdapter<CWnd> {};

CRect InParent(CWnd& child)
{
    CRect r;
    ::GetWindowRect(child.m_hWnd, &r);
    ::MapWindowPoints(nullptr, ::GetParent(child.m_hWnd), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

class AutoResize : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
        ASSERT_TRUE(child.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, 10, 20, 100, 50, parent.m_hWnd, nullptr));
    }
    void TearDown() override { parent.DestroyWindow(); }
    void ResizeParent(int cx, int cy) { ::SetWindowPos(parent.m_hWnd, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER); }
    Window parent, child;
};

} // namespace

TEST(AutoResizeCalculators, EachAxisCombinationOnTheSameChild)
{
    // Child 10..110 in a parent 400 wide that grows to 500.
    struct Row {
        unsigned bits;
        long left, right;
    } rows[] = {{1, 110, 210}, {2, 10, 210}, {4, 10, 110}, {3, 20, 210}, {5, 13, 113}, {6, 10, 135}, {7, 12, 137}, {0, 12, 137}};
    for (const Row& r : rows) {
        WndAutoResize::Calculator c(r.bits, 10, 110, 400);
        long b = 10, e = 110;
        c.Calculate(b, e, 500, 400);
        EXPECT_EQ(b, r.left) << r.bits;
        EXPECT_EQ(e, r.right) << r.bits;
    }
    // Zero denominators leave the axis alone instead of dividing by zero.
    struct Degenerate {
        unsigned bits;
        long begin, end, parent;
    } degenerate[] = {{3, 0, 0, 400}, {5, 0, 400, 400}, {6, 400, 400, 400}, {7, 0, 0, 0}};
    for (const Degenerate& d : degenerate) {
        WndAutoResize::Calculator c(d.bits, d.begin, d.end, d.parent);
        long b = d.begin, e = d.end;
        c.Calculate(b, e, 500, 400);
        EXPECT_EQ(b, d.begin) << d.bits;
        EXPECT_EQ(e, d.end) << d.bits;
    }
}

TEST_F(AutoResize, ContentFollowsTheParentAndGetsItsWidthBack)
{
    WndAutoResize::SetFlags(child, WndAutoResize::HorzContentSizable | WndAutoResize::VertEndSizable);
    EXPECT_EQ(WndAutoResize::GetFlags(child), 0x22u);
    ResizeParent(500, 300);
    EXPECT_EQ(InParent(child), CRect(10, 20, 210, 70));
    ResizeParent(250, 300);
    ResizeParent(400, 300);
    EXPECT_EQ(InParent(child), CRect(10, 20, 110, 70)) << "squeezed below zero and back";

    // The program moves the child: the next parent resize starts from there.
    ::MoveWindow(child.m_hWnd, 50, 20, 40, 50, FALSE);
    ResizeParent(450, 300);
    EXPECT_EQ(InParent(child), CRect(50, 20, 140, 70));

    WndAutoResize::SetFlags(child, 0);
    EXPECT_EQ(WndAutoResize::GetFlags(child), 0u);
    ResizeParent(600, 300);
    EXPECT_EQ(InParent(child), CRect(50, 20, 140, 70));
}

TEST_F(AutoResize, VerticalBitsOnlyScaleTheHorizontalAxis)
{
    WndAutoResize::SetFlags(child, WndAutoResize::VertBeginSizable);
    ResizeParent(800, 400);
    EXPECT_EQ(InParent(child), CRect(20, 120, 220, 170));
}
