// The volume outline mode on its own (identity view: pixels are model units): drawing
// polygons, circles and rectangles, the refusals that keep outlines simple, and the checks.
#include <gtest/gtest.h>

#include "support/editing/edit2d/VolumeMode.h"

namespace {

class VolumeModeTest : public ::testing::Test {
protected:
    void Click(int x, int y, UINT flags = 0) { mode.OnLButtonDown(flags | Edit2D::kLeftButton, POINT{x, y}); }
    void Polygon(std::initializer_list<POINT> points)
    {
        mode.SetToolKind(MMouse2DVolume::kPolygon);
        // A finished input waits for the next move.
        mode.OnMove(0, *points.begin());
        for (const POINT& p : points)
            Click(p.x, p.y);
        mode.OnLButtonDblClk(0, *points.begin());
    }
    MMouse2DVolume mode{nullptr};
};

TEST_F(VolumeModeTest, APolygonClosesOnADoubleClickWithThreePointsOrMore)
{
    mode.SetToolKind(MMouse2DVolume::kPolygon);
    Click(0, 0);
    Click(100, 0);
    mode.OnLButtonDblClk(0, POINT{100, 0});
    EXPECT_TRUE(mode.Outlines().empty()) << "two points do not close";
    Click(100, 100);
    Click(100, 100);
    EXPECT_EQ(mode.NewPoints().size(), 3u) << "the same pixel again is no vertex";
    mode.OnLButtonDblClk(0, POINT{100, 100});
    ASSERT_EQ(mode.Outlines().size(), 1u);
    const M2D_EDIT_POINT_LIST& outline = mode.Outlines().front();
    EXPECT_EQ(outline.state, M2D_EDIT_POINT_LIST::kChanged);
    ASSERT_EQ(outline.model.size(), 3u);
    EXPECT_EQ(outline.model[2], (M2D_EDIT_POINT_LIST::ModelPoint3{100, 100, 0}));
    EXPECT_TRUE(mode.IsModified());
}

TEST_F(VolumeModeTest, AVertexThatWouldCrossIsRefusedAndCtrlRightRemovesTheLast)
{
    mode.SetToolKind(MMouse2DVolume::kPolygon);
    Click(0, 0);
    Click(100, 0);
    Click(0, 100);
    Click(100, 100);
    EXPECT_EQ(mode.NewPoints().size(), 3u) << "closing from (100, 100) would cross (100, 0)-(0, 100)";
    mode.OnRButtonDown(Edit2D::kControl, POINT{0, 0});
    EXPECT_EQ(mode.NewPoints().size(), 2u);
    mode.OnRButtonDown(Edit2D::kControl, POINT{0, 0});
    mode.OnRButtonDown(Edit2D::kControl, POINT{0, 0});
    EXPECT_TRUE(mode.NewPoints().empty());
    EXPECT_EQ(mode.GetInputState(), 0) << "the last point ends the input";
    EXPECT_EQ(mode.GetDrawFlags() & MMouse2DVolume::kDrawRubberBand, 0u);
}

TEST_F(VolumeModeTest, CirclesBelowTheToleranceAreRefusedAndSmallOnesRaisedToTheMinimum)
{
    mode.SetCircleRecognition(8, 10);
    mode.SetToolKind(MMouse2DVolume::kCircle);
    const struct {
        int radius;
        size_t outlines, points;
    } cases[] = {{9, 0, 0}, {10, 1, 8}, {1000, 2, 0}};
    for (const auto& c : cases) {
        Click(500, 500);
        mode.OnMove(0, POINT{500 + c.radius, 500});
        EXPECT_EQ(mode.GetCircleRadius(), c.radius);
        Click(500 + c.radius, 500);
        ASSERT_EQ(mode.Outlines().size(), c.outlines) << c.radius;
        if (c.points)
            EXPECT_EQ(mode.Outlines().back().model.size(), c.points);
        EXPECT_EQ(mode.GetCircleRadius(), 0);
    }
    // r = 1000, t = 10: 4 · trunc(π / (4 · acos(0.99)) + 0.5) = 4 · 6.
    EXPECT_EQ(mode.Outlines().back().model.size(), 24u);
    EXPECT_EQ(mode.Outlines().back().model.front(), (M2D_EDIT_POINT_LIST::ModelPoint3{1500, 500, 0}));
    mode.SetCircleRecognition(8, 0);
    Click(500, 500);
    mode.OnMove(0, POINT{600, 500});
    Click(600, 500);
    EXPECT_EQ(mode.Outlines().size(), 2u) << "no tolerance, no circle";
}

TEST_F(VolumeModeTest, ARectangleTakesItsTwoCornersAndShiftSquaresIt)
{
    mode.SetToolKind(MMouse2DVolume::kRectangle);
    Click(10, 10);
    mode.OnMove(Edit2D::kShift, POINT{50, 30});
    Click(50, 30);
    ASSERT_EQ(mode.Outlines().size(), 1u);
    const auto& m = mode.Outlines().front().model;
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[2], (M2D_EDIT_POINT_LIST::ModelPoint3{30, 30, 0})) << "squared to the smaller side";
}

TEST_F(VolumeModeTest, VertexToolsDeleteAndRefuse)
{
    Polygon({{0, 0}, {100, 0}, {100, 100}, {50, 40}, {0, 100}});
    ASSERT_EQ(mode.Outlines().size(), 1u);
    // Deleting (100, 100) leaves (100, 0)-(50, 40)-(0, 100)-(0, 0): still simple.
    mode.SetToolKind(MMouse2DVolume::kDeleteVertex);
    Click(101, 99);
    ASSERT_EQ(mode.Outlines().front().model.size(), 4u);
    Click(100, 0);
    ASSERT_EQ(mode.Outlines().front().model.size(), 3u);
    // A triangle loses the whole outline.
    Click(0, 0);
    EXPECT_TRUE(mode.Outlines().empty());

    Polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    mode.SetToolKind(MMouse2DVolume::kSelectOutline);
    Click(50, 2);
    EXPECT_EQ(mode.GetSelectedOutline(), 0);
    EXPECT_EQ(mode.Outlines().front().state, M2D_EDIT_POINT_LIST::kChangedSelected);
    mode.DeleteSelection();
    EXPECT_TRUE(mode.Outlines().empty());
}

TEST_F(VolumeModeTest, TheChecksFindCrossingsAndHighlightTheOutline)
{
    Polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    Polygon({{100, 100}, {200, 100}, {200, 200}, {100, 200}});
    EXPECT_TRUE(mode.CheckOutlinesDisjoint()) << "a shared vertex does not cross";
    mode.BorderOutlines().push_back(M2D_EDIT_POINT_LIST());
    mode.BorderOutlines().back().model = {{-10, -10, 0}, {300, -10, 0}, {300, 300, 0}, {-10, 300, 0}};
    EXPECT_TRUE(mode.CheckOutlinesInsideBorder());
    EXPECT_TRUE(mode.CheckOutlinesContained());
    // A figure-eight drawn as a rectangle with two corners swapped.
    M2D_EDIT_POINT_LIST eight;
    eight.model = {{0, 300, 0}, {50, 300, 0}, {0, 350, 0}, {50, 350, 0}};
    mode.Outlines().push_back(eight);
    EXPECT_FALSE(mode.CheckOutlinesDisjoint());
    EXPECT_EQ(mode.GetHighlightedOutline(), 2);
    EXPECT_FALSE(mode.CheckOutlinesInsideBorder()) << "it crosses the border's top edge";
    mode.Outlines().pop_back();
    mode.BorderOutlines().clear();
    EXPECT_TRUE(mode.CheckOutlinesInsideBorder());
    EXPECT_FALSE(mode.CheckOutlinesContained()) << "no border: nothing is inside";
}

} // namespace
