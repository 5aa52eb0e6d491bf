// The 2D editor's shared geometry: snapping, the crossing tests, the segment distance and
// the overlay pen's width.
#include <cfloat>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "support/editing/edit2d/Edit2DTools.h"

namespace {

using Edit2D::SegmentsCross;

// Checks the geometry helpers of Edit2D against tables of points with hand-worked results, without
// a window or a support. The tests share no state, and most of them walk a table of their own. The
// tables pin down truncation, ties, overflow and degenerate input as well as the plain cases.
TEST(Edit2DTools, SnappingKeepsTheDistanceOnTheNearest45DegreeRay)
{
    struct Case {
        const char* name;
        POINT point, snapped;
    } cases[] = {
        {"on the anchor", {10, 10}, {10, 10}},
        // 30 degrees at distance 100: onto 45 degrees, 70.71 truncated to 70.
        {"30 degrees", {10 + 87, 10 + 50}, {10 + 70, 10 + 70}},
        {"nearly level", {110, 13}, {110, 10}},
        {"nearly straight down", {8, -90}, {10, -90}},
        {"behind the anchor", {-90, 12}, {-90, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        POINT p = c.point;
        // The point is changed in place. (8, -90) is 2 and 100 away from the anchor along the axes
        // and lands on (10, -90), its distance of 100.02 cut to 100.
        Edit2D::SnapTo45Degrees(POINT{10, 10}, p);
        EXPECT_EQ(p.x, c.snapped.x);
        EXPECT_EQ(p.y, c.snapped.y);
    }
}

// Touching is not enough in general: a shared end point and a collinear overlap do not count, but
// an end point resting inside the other segment does.
TEST(Edit2DTools, SegmentsCrossOnlyThroughTheirInsides)
{
    struct Case {
        const char* name;
        POINT a, b, c, d;
        bool cross;
    } cases[] = {
        {"an X", {0, 0}, {10, 10}, {0, 10}, {10, 0}, true},
        {"a shared end point", {0, 0}, {10, 0}, {10, 0}, {10, 10}, false},
        {"an end point inside the other", {0, 0}, {10, 0}, {5, 0}, {5, 10}, true},
        {"collinear overlap", {0, 0}, {10, 0}, {5, 0}, {15, 0}, false},
        {"apart", {0, 0}, {10, 0}, {0, 5}, {10, 6}, false},
        {"degenerate", {3, 3}, {3, 3}, {0, 0}, {10, 10}, false},
        // Products of 2^32-wide differences overflow 64 bits.
        {"across the whole range", {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX},
         {INT32_MAX, INT32_MIN}, true},
        {"near misses far out", {INT32_MIN, 0}, {INT32_MAX, 1}, {INT32_MIN, 2}, {INT32_MAX, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SegmentsCross(c.a, c.b, c.c, c.d), c.cross);
        // Swapping the two segments must not change the answer.
        EXPECT_EQ(SegmentsCross(c.c, c.d, c.a, c.b), c.cross);
    }
}

TEST(Edit2DTools, PolygonsAndPolylineExtensions)
{
    const std::vector<POINT> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<POINT> bowTie = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
    EXPECT_FALSE(Edit2D::PolygonSelfIntersects(square)) << "neighbours meet only at their shared vertex";
    EXPECT_TRUE(Edit2D::PolygonSelfIntersects(bowTie));
    EXPECT_FALSE(Edit2D::PolygonSelfIntersects({{0, 0}, {10, 10}}));

    const std::vector<POINT> hook = {{0, 0}, {10, 0}, {10, 10}};
    EXPECT_FALSE(Edit2D::PolylineExtensionCrosses(hook, POINT{0, 10}));
    // The closing edge from (20, 5) back to (0, 0) passes x 10 at y 2.5, inside the edge from (10,
    // 0) to (10, 10).
    EXPECT_TRUE(Edit2D::PolylineExtensionCrosses(hook, POINT{20, 5})) << "closing back crosses the second edge";
    EXPECT_FALSE(Edit2D::PolylineExtensionCrosses({{0, 0}, {10, 0}}, POINT{5, -5})) << "two points never cross";
}

TEST(Edit2DTools, PointSegmentDistance)
{
    // Starts as true so that the expected false has to be written by the call.
    bool nearerToB = true;
    // A segment of zero length answers FLT_MAX, not the squared distance to its point, which would
    // be 18.
    EXPECT_EQ(Edit2D::PointSegmentDistanceSquared(POINT{1, 1}, POINT{4, 4}, POINT{4, 4}, nearerToB), double(FLT_MAX));
    EXPECT_FALSE(nearerToB);
    struct Case {
        // Distances are squared: (0, 10) lies 10 / sqrt(2) from the diagonal, which gives 50, and
        // the tie between its ends answers false.
        POINT p, a, b;
        double distance;
        bool nearerToB;
    } cases[] = {
        {{5, 3}, {0, 0}, {10, 0}, 9, false},   // above the middle
        {{12, 0}, {0, 0}, {10, 0}, 4, true},   // beyond the end
        {{-3, 4}, {0, 0}, {0, 10}, 9, false},  // beside a vertical one
        {{0, 10}, {0, 0}, {10, 10}, 50, false}, // a slanted one, equal distances to both ends
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(Edit2D::PointSegmentDistanceSquared(c.p, c.a, c.b, nearerToB), c.distance);
        EXPECT_EQ(nearerToB, c.nearerToB);
    }
}

TEST(Edit2DTools, OverlayPenWidthRoundsScalesAndCaps)
{
    // The width is the scale's size times 1000, rounded: 0.0031 gives 3.1 and so 3, and 100 gives
    // 100000, held at the cap of 500.
    struct Case {
        double scale;
        int cap;
        int width;
    } cases[] = {
        {0.0004, 500, 0}, // below half a pixel: the device's 1-pixel line
        {0.0005, 500, 1}, // half away from zero
        {0.0031, 500, 3},
        {-0.0031, 500, 3}, // seen from below
        {100.0, 500, 500}, // zoomed far in: no pen wider than the view
    };
    for (const Case& c : cases) {
        MMTransformMatrix m;
        m.SetScale(c.scale, c.scale, 1);
        EXPECT_EQ(Edit2D::OverlayPenWidth(m, c.cap), c.width) << c.scale;
    }
}

} // namespace
