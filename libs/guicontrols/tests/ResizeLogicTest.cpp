// The resize logic over plain rectangles, and the window pack that applies one pass as one
// deferred batch.
#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "guicontrols/resize/ResizeLogic.h"
#include "guicontrols/resize/ResizeTargetWnd.h"
#include "platform/win/window/Window.h"

namespace {

using ResizeLogic::MAnchor;
using ResizeLogic::MResizeParams;
using ResizeLogic::MResizer;
using Grip = CResizeParams::EGripType;
using Bind = CResizeParams::EBindType;

// An in-memory target, so the resize logic runs without windows. The tests change and read r
// directly, while the resizer reaches it only through the two overrides. Anchors hold a plain
// pointer to a Box, so each Box is declared before the resizer that uses it and is destroyed after
// it.
struct Box : ResizeLogic::IResizeTarget {
    explicit Box(CRect rect) : r(rect) {}
    void GetTargetRect(CRect& rect) override { rect = r; }
    void SetTargetRect(const CRect& rect) override { r = rect; }
    CRect r;
};

// Puts the child anchor first and the parent anchor second; the order matters because both have
// the same type. The child is the box that gets adjusted, the parent the one whose grip it
// follows.
MResizeParams Binding(Box& child, Grip childGrip, Box& parent, Grip parentGrip, Bind type, CSize move = CSize())
{
    return MResizeParams(MAnchor(&child, childGrip), MAnchor(&parent, parentGrip), type, move);
}

} // namespace

static_assert(!std::is_copy_constructible_v<MResizer> && !std::is_copy_assignable_v<MResizer>,
              "a copy would delete the bindings twice");
// Moving stays allowed, so bindings can pass from one resizer to another.
static_assert(std::is_move_constructible_v<MResizer>);

TEST(ResizeLogic, BindingsCancelTheDriftOfTheirAnchors)
{
    // Each case starts from a 200 by 100 dialog and a child at (10, 10, 50, 30). growth and
    // expected need equal lengths, because the loop runs over growth and uses the same index into
    // expected.
    struct Case {
        const char* name;
        Grip childGrip;
        Bind type;
        CSize move;
        // Steps add up: {30, 20} then {10, 0} leaves the dialog at 240 by 120.
        std::vector<CSize> growth;  // the dialog's growth at each adjustment
        std::vector<CRect> expected; // the child after each
    } cases[] = {
        {"move keeps the distance to the corner", CResizeParams::eGripTopLeft, CResizeParams::eBindMove, {},
         {{30, 20}}, {{40, 30, 80, 50}}},
        {"stretch advances its distance", CResizeParams::eGripTopLeft, CResizeParams::eBindStretch, {},
         {{30, 20}, {10, 0}}, {{10, 10, 80, 50}, {10, 10, 90, 50}}},
        {"a move is applied once", CResizeParams::eGripTopLeft, CResizeParams::eBindMove, {5, 0},
         {{0, 0}, {0, 0}}, {{15, 10, 55, 30}, {15, 10, 55, 30}}},
        {"move down, size across", CResizeParams::eGripTopLeft, CResizeParams::eBindMoveYSizeX, {},
         {{30, 20}}, {{10, 30, 80, 50}}},
        {"move across, size down", CResizeParams::eGripTopLeft, CResizeParams::eBindMoveXSizeY2, {},
         {{30, 20}}, {{40, 10, 80, 50}}},
        {"an unknown bind type leaves the child", CResizeParams::eGripTopLeft, Bind(9), {}, {{30, 20}},
         {{10, 10, 50, 30}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Box dialog(CRect(0, 0, 200, 100)), child(CRect(10, 10, 50, 30));
        MResizer resizer;
        // The parent grip is the dialog's bottom right corner, so that anchor drifts by exactly
        // the growth of each step.
        resizer.Bind(Binding(child, c.childGrip, dialog, CResizeParams::eGripBottomRight, c.type, c.move));
        // Records the starting positions, so it has to come after Bind and before the dialog's
        // first change.
        resizer.BindAll();
        // BindAll is not repeated between passes, so a second pass has to build on the first. The
        // stretched child's right edge goes from 50 to 80 to 90; measuring the second step from
        // the start again would add 40 to 80 and give 120. Likewise the move of 5 leaves the child
        // at 15, not 20.
        for (size_t i = 0; i < c.growth.size(); ++i) {
            dialog.r.right += c.growth[i].cx;
            dialog.r.bottom += c.growth[i].cy;
            // The pass succeeds even for the unknown bind type, which just changes nothing.
            EXPECT_TRUE(resizer.AdjustAll());
            EXPECT_EQ(child.r, c.expected[i]) << "after change " << i;
        }
    }
}

TEST(ResizeLogic, AnchorsBindingsAndEmptyResizers)
{
    CPoint p(3, 4);
    // GetPoint works on the rectangle it is given, so a null target is enough here.
    MAnchor(nullptr, Grip(7)).GetPoint(p, CRect(0, 0, 10, 10));
    EXPECT_EQ(p, CPoint(3, 4)) << "an unknown grip gives no point";
    // (-5 + 0) / 2 is -2 with integer division; rounding down, as a right shift would, gives -3.
    MAnchor(nullptr, CResizeParams::eGripCenter).GetPoint(p, CRect(-5, 0, 0, 5));
    EXPECT_EQ(p, CPoint(-2, 2)) << "the centre truncates toward zero";

    Box dialog(CRect(0, 0, 200, 100)), a(CRect(0, 0, 10, 10)), b(CRect(20, 0, 30, 10));
    MResizer resizer;
    EXPECT_FALSE(resizer.AdjustAll()) << "nothing bound";
    // Bind returns the index of the binding, which GetResizeParam accepts later.
    EXPECT_EQ(resizer.Bind(Binding(a, CResizeParams::eGripTopLeft, dialog, CResizeParams::eGripTopLeft,
                                   CResizeParams::eBindMove)),
              0);
    EXPECT_EQ(resizer.Bind(Binding(b, CResizeParams::eGripTopLeft, dialog, CResizeParams::eGripTopLeft,
                                   CResizeParams::eBindMove)),
              1);
    // Only the child decides what counts as the same binding: the parent grip and bind type differ
    // here, yet index 0 comes back and the count stays at two.
    EXPECT_EQ(resizer.Bind(Binding(a, CResizeParams::eGripTopLeft, dialog, CResizeParams::eGripBottomRight,
                                   CResizeParams::eBindStretch)),
              0)
        << "the same child again replaces its binding in place";
    EXPECT_EQ(resizer.GetCount(), 2);
    EXPECT_EQ(resizer.GetResizeParam(0)->GetBindType(), CResizeParams::eBindStretch);
    resizer.BindAll();
    // The union of the two children's rectangles; the dialog, though an anchor of both, does not
    // widen it to 200 by 100.
    EXPECT_EQ(resizer.GetInitRect(), CRect(0, 0, 30, 10));

    // A moved resizer hands its bindings over.
    MResizer moved(std::move(resizer));
    EXPECT_EQ(moved.GetCount(), 2);
    EXPECT_EQ(resizer.GetCount(), 0);
    EXPECT_FALSE(resizer.AdjustAll());
}

TEST(ResizeLogic, SplittersHitTestMoveAndKeepFiftyPixels)
{
    // The panes leave a gap of four pixels, from y = 100 to 104, which serves as the splitter.
    Box dialog(CRect(0, 0, 100, 300)), upper(CRect(0, 0, 100, 100)), lower(CRect(0, 104, 100, 200));
    MResizer resizer;
    const int u = resizer.Bind(Binding(upper, CResizeParams::eGripTopLeft, dialog, CResizeParams::eGripBottomRight,
                                       CResizeParams::eBindStretch));
    const int l = resizer.Bind(Binding(lower, CResizeParams::eGripTopLeft, dialog, CResizeParams::eGripBottomRight,
                                       CResizeParams::eBindStretch));
    MResizeParams* top = resizer.GetResizeParam(u);
    ASSERT_TRUE(resizer.SetupVerticalSplitter(top, resizer.GetResizeParam(l)));
    EXPECT_FALSE(resizer.SetupVerticalSplitter(top, resizer.GetResizeParam(l))) << "one neighbour a side";

    // The points probe the edges. The upper pane keeps its bottom edge y = 100, the splitter
    // covers 101 to 103, and the lower pane starts at 104. The right edge x = 100 still counts and
    // 101 does not, unlike PtInRect, which leaves out right and bottom edges.
    struct Hit {
        CPoint point;
        MResizer::EHitTestResult result;
    } hits[] = {
        {{50, 100}, MResizer::eHitInside},         {{50, 101}, MResizer::eHitBottomSplitter},
        {{0, 103}, MResizer::eHitBottomSplitter},  {{100, 102}, MResizer::eHitBottomSplitter},
        {{101, 102}, MResizer::eHitNothing},       {{50, 104}, MResizer::eHitInside},
        {{50, 250}, MResizer::eHitNothing},
    };
    for (const Hit& h : hits) {
        // Reset for each point, so a binding found earlier cannot satisfy the check below.
        MResizeParams* found = nullptr;
        EXPECT_EQ(resizer.HitTest(found, h.point), h.result) << h.point.x << "," << h.point.y;
        EXPECT_EQ(found != nullptr, h.result != MResizer::eHitNothing);
    }

    // The lower pane's top would go from 104 to 151, leaving 200 - 151 = 49. A refused move
    // changes neither pane; 46 leaves exactly 50 and is accepted.
    EXPECT_FALSE(resizer.MoveVerticalSplitter(top, 47)) << "the lower pane would be 49 high";
    EXPECT_EQ(lower.r, CRect(0, 104, 100, 200));
    EXPECT_TRUE(resizer.MoveVerticalSplitter(top, 46));
    EXPECT_EQ(upper.r, CRect(0, 0, 100, 146));
    EXPECT_EQ(lower.r, CRect(0, 150, 100, 200));
    EXPECT_FALSE(resizer.MoveVerticalSplitter(resizer.GetResizeParam(l), 5)) << "no neighbour below";
    EXPECT_FALSE(resizer.MoveHorizontalSplitter(top, 5)) << "no neighbour at the right";

    // Shrinking the dialog: the upper pane gives up what the lower one lacks of 50 pixels,
    // and the lower one takes exactly 50.
    resizer.BindAll();
    // Stretching alone would cut the lower pane from 50 to 10 pixels, so it lacks 40.
    dialog.r.bottom -= 40;
    EXPECT_TRUE(resizer.AdjustAll());
    EXPECT_EQ(lower.r.Height(), 50);
    EXPECT_GE(lower.r.top, upper.r.bottom);
}

TEST(ResizeLogic, TheWindowPackPositionsAPassAsOneBatch)
{
    const HWND dialog = CreateWindowExW(0, L"Message", nullptr, WS_POPUP, 100, 50, 300, 200, nullptr, nullptr, nullptr,
                                        nullptr);
    ASSERT_NE(dialog, nullptr);
    HWND children[3];
    for (int i = 0; i < 3; ++i)
        children[i] = CreateWindowExW(0, L"Message", nullptr, WS_CHILD, 10, 10 + 40 * i, 50, 30, dialog, nullptr,
                                      nullptr, nullptr);
    // Declared before the resizer that is given its address, so it is destroyed after it.
    MResizeTargetPackWnd pack;
    EXPECT_EQ(pack.CreateResizeTarget(children[0]), pack.CreateResizeTarget(children[0])) << "one target a window";
    MResizer resizer(&pack);
    for (HWND child : children)
        resizer.Bind(MResizeParams(MAnchor(pack.CreateResizeTarget(child), CResizeParams::eGripTopLeft),
                                   MAnchor(pack.CreateResizeTarget(dialog), CResizeParams::eGripBottomRight),
                                   CResizeParams::eBindMove));
    resizer.BindAll();
    MoveWindow(dialog, 100, 50, 330, 220, FALSE);
    // Drops batches logged earlier, so the count below belongs to this pass alone.
    hvn::win::ClearDeferredBatches();
    EXPECT_TRUE(resizer.AdjustAll());
    const auto batches = hvn::win::DeferredBatches();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].positions.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        RECT r{};
        GetWindowRect(children[i], &r);
        // Converts only the first point of the rectangle. Right and bottom stay in screen
        // coordinates, so only left and top are compared.
        ScreenToClient(dialog, reinterpret_cast<POINT*>(&r));
        EXPECT_EQ(r.left, 40) << "in the parent's client coordinates";
        EXPECT_EQ(r.top, 30 + 40 * i);
    }

    // A failed batch fails the pass and leaves the windows where they were.
    MoveWindow(dialog, 100, 50, 360, 220, FALSE);
    // Affects a single pass: the next AdjustAll succeeds again. Without the failure the children
    // would have moved on from x = 40 to 70.
    hvn::win::FailNextDeferWindowPos();
    EXPECT_FALSE(resizer.AdjustAll());
    RECT r{};
    GetWindowRect(children[0], &r);
    ScreenToClient(dialog, reinterpret_cast<POINT*>(&r));
    EXPECT_EQ(r.left, 40);

    // A pack whose pending rectangles went to another still works.
    MResizeTargetPackWnd other(pack);
    EXPECT_TRUE(resizer.AdjustAll());
    MResizeTargetWnd* panel = pack.CreateResizePanel(dialog, CRect(5, 6, 25, 46));
    ASSERT_NE(panel, nullptr);
    // The panel is created hidden, as a child of the dialog, so destroying the dialog destroys it
    // too.
    EXPECT_FALSE(IsWindowVisible(panel->GetHwnd()));
    EXPECT_EQ(GetParent(panel->GetHwnd()), dialog);
    DestroyWindow(dialog);
}
