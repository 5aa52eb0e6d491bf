/*
 * Checks how LinkSurfaceSides turns a surface's separate lower and upper contours into one border.
 * AddSideContour lays corner lists onto a side and its field, then the call either joins them or
 * leaves both sides as they were. A table covers which outlines count as the same, and a second
 * test walks the resulting border for its start, heights and field points.
 */
#include <gtest/gtest.h>
#include <vector>
#include "FillFixtures.h"
#include "tooling/kernel/fill/MtlSideLinking.h"

using fillfixtures::SurfaceRig;

namespace {

struct SidePoint {
    double x, y;
    // The default marks a corner without a height; the border point made from it must then have
    // heightSet 0.
    int32_t height = MtlSinglePartingBorderElement::NO_HEIGHT;
};

// `f` must be the field belonging to `side`, because the contour keeps the index that this field's
// AddPoint returns.
void AddSideContour(MtlSinglePartingSurface& side, M2dField& f, const std::vector<SidePoint>& points)
{
    MtlSingleBorderContour* c = side.AddContour();
    for (const SidePoint& p : points)
        c->AddPoint({f.AddPoint(p.x, p.y, 0, 0), p.height}, p.x, p.y);
}

const std::vector<SidePoint> kSquare = {{0, 0, 5}, {0, 10}, {10, 10, 7}, {10, 0}};
// kSquare's ring in the same direction, begun at its corner 2, so kSquare's (0, 0) matches index 2
// here. It carries no heights, so any height found on the border came from the lower side.
const std::vector<SidePoint> kSquareFromCorner2 = {{10, 10}, {10, 0}, {0, 0}, {0, 10}};
const std::vector<SidePoint> kOther = {{20, 0}, {20, 10}, {30, 10}, {30, 0}};
// Only the first two corners move, by 2e-7 in x, which must already be too far to match.
const std::vector<SidePoint> kShifted = {{2e-7, 0}, {2e-7, 10}, {10, 10}, {10, 0}};
// The first three corners of kSquare: each has an exact partner there, so the point count alone
// tells them apart.
const std::vector<SidePoint> kTriangle = {{0, 0}, {0, 10}, {10, 10}};

} // namespace

TEST(SideLinking, SidesJoinWhenTheyDescribeOneOutline)
{
    const struct {
        const char* what;
        std::vector<std::vector<SidePoint>> lower, upper;
        bool hasLower, hasUpper;
        bool joined;
        uint32_t borderContours;
    } cases[] = {
        {"same square, other start", {kSquare}, {kSquareFromCorner2}, true, true, true, 1},
        {"two lower against one upper", {kSquare, kOther}, {kSquare}, true, true, false, 0},
        {"2e-7 apart", {kSquare}, {kShifted}, true, true, false, 0},
        {"other point count", {kSquare}, {kTriangle}, true, true, false, 0},
        {"two pairs in any order", {kSquare, kOther}, {kOther, kSquareFromCorner2}, true, true, true, 2},
        {"only a lower side", {kSquare}, {}, true, false, true, 1},
        {"no side", {}, {}, false, false, false, 0},
    };
    for (const auto& tc : cases) {
        SurfaceRig rig;
        for (const auto& c : tc.lower)
            AddSideContour(*rig.surface.lowerSide, rig.lower, c);
        for (const auto& c : tc.upper)
            AddSideContour(*rig.surface.upperSide, rig.upper, c);
        // A null side is not the same as a side without contours: a lone lower side still joins
        // and yields one border contour, while two null sides do not join.
        if (!tc.hasLower)
            rig.surface.lowerSide = nullptr;
        if (!tc.hasUpper)
            rig.surface.upperSide = nullptr;
        EXPECT_EQ(LinkSurfaceSides(rig.surface), tc.joined) << tc.what;
        EXPECT_EQ(rig.surface.joined, tc.joined) << tc.what;
        EXPECT_EQ(rig.surface.Border().contourCount, tc.borderContours) << tc.what;
        // Unjoined sides keep their contours for their own flat fills; joined ones give
        // them to the border.
        if (tc.hasLower)
            EXPECT_EQ(rig.surface.lowerSide->contourCount, tc.joined ? 0u : tc.lower.size()) << tc.what;
        if (tc.hasUpper)
            EXPECT_EQ(rig.surface.upperSide->contourCount, tc.joined ? 0u : tc.upper.size()) << tc.what;
    }
}

TEST(SideLinking, BorderStartsAtTheLowerMatchAndTakesItsHeights)
{
    SurfaceRig rig;
    AddSideContour(*rig.surface.lowerSide, rig.lower, kSquare);
    AddSideContour(*rig.surface.upperSide, rig.upper, kSquareFromCorner2);
    ASSERT_TRUE(LinkSurfaceSides(rig.surface));
    const MtlPartingBorderContour* c = rig.surface.Border().head;
    ASSERT_EQ(c->pointCount, 4u);
    const MtlPartingBorderPoint* p = c->head;
    // The upper contour begins at (10, 10), yet the border must run in kSquare's order from (0,
    // 0), with heights 5 and 7 at corners 0 and 2 and none between.
    for (const SidePoint& want : kSquare) {
        EXPECT_EQ(p->x, want.x);
        EXPECT_EQ(p->y, want.y);
        const bool hasHeight = want.height != MtlSinglePartingBorderElement::NO_HEIGHT;
        EXPECT_EQ(p->data.heightSet, hasHeight ? 1 : 0);
        if (hasHeight) {
            EXPECT_EQ(p->data.height, want.height);
            EXPECT_EQ(p->data.lower[1], want.height);
            EXPECT_EQ(p->data.upper[0], want.height);
        }
        // On the lower and the upper field point at that place.
        ASSERT_TRUE(p->data.pointElement);
        // One element holds an index into each field: (0, 0) went first into the lower field but
        // third into the upper.
        EXPECT_EQ(rig.lower.Point(p->data.pointElement->lower).GetX(), want.x);
        EXPECT_EQ(rig.upper.Point(p->data.pointElement->upper).GetY(), want.y);
        p = MtlPartingBorderContour::Next(p);
    }
}
