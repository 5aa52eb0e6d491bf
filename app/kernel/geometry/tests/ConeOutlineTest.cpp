// The cone's flanks between two circles of the support editor's section view.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/geometry/shapes/ConeOutline.h"

namespace {

using Corvan::OutlinePoint;

std::vector<OutlinePoint> Circle(OutlinePoint c, double r, int n)
{
    std::vector<OutlinePoint> points;
    for (int i = 0; i <= n; ++i) {
        const double t = 2 * M_PI * i / n + 0.01;
        points.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
    }
    return points;
}

TEST(ConeOutline, FlanksTouchBothCirclesSymmetrically)
{
    struct Case {
        double ra, rb;
    };
    // A narrowing cone, a widening one, and equal radii (nearly parallel flanks).
    for (const Case c : {Case{10, 5}, Case{5, 10}, Case{10, 10}}) {
        SCOPED_TRACE(c.ra * 100 + c.rb);
        const OutlinePoint a{0, 0}, b{0, 50};
        OutlinePoint first[2], second[2];
        ASSERT_TRUE(Corvan::ConeOutlineTangents(first, a, b, second, Circle(a, c.ra, 720), c.rb, c.ra));
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(std::hypot(first[i].x - a.x, first[i].y - a.y), c.ra, 1e-9);
            EXPECT_NEAR(std::hypot(second[i].x - b.x, second[i].y - b.y), c.rb, 1e-9);
        }
        // One flank on each side of the axis, mirrored within the outline's resolution.
        EXPECT_LT(first[0].x * first[1].x, 0);
        EXPECT_NEAR(std::fabs(first[0].x), std::fabs(first[1].x), 0.2);
        EXPECT_NEAR(first[0].y, first[1].y, 0.2);
        // Each flank is tangent: perpendicular to the radius at its first point.
        for (int i = 0; i < 2; ++i) {
            const double dx = second[i].x - first[i].x, dy = second[i].y - first[i].y;
            const double rx = first[i].x - a.x, ry = first[i].y - a.y;
            EXPECT_LT(std::fabs(dx * rx + dy * ry) / (std::hypot(dx, dy) * std::hypot(rx, ry)), 0.02);
        }
    }
}

TEST(ConeOutline, RefusesWhatHasNoFlanks)
{
    OutlinePoint first[2], second[2];
    // The centre of similitude (0, 100) lies on the outline's first edge.
    const std::vector<OutlinePoint> through{{0, 90}, {0, 110}, {5, 0}};
    EXPECT_FALSE(Corvan::ConeOutlineTangents(first, {0, 0}, {0, 50}, second, through, 5, 10));
    // No side change: a straight outline seen from one side.
    const std::vector<OutlinePoint> straight{{-10, 0}, {0, 0}, {10, 0}};
    EXPECT_FALSE(Corvan::ConeOutlineTangents(first, {0, 0}, {0, 50}, second, straight, 5, 10));
    EXPECT_FALSE(Corvan::ConeOutlineTangents(first, {0, 0}, {0, 50}, second, {}, 5, 10));
    EXPECT_EQ(Corvan::ClassifyAgainstEdge({0, 5}, {0, 0}, {0, 10}), Corvan::EdgeSide::Between);
    EXPECT_EQ(Corvan::ClassifyAgainstEdge({0, 15}, {0, 0}, {0, 10}), Corvan::EdgeSide::Beyond);
    EXPECT_EQ(Corvan::ClassifyAgainstEdge({0, -1}, {0, 0}, {0, 10}), Corvan::EdgeSide::Behind);
    EXPECT_EQ(Corvan::ClassifyAgainstEdge({-1, 5}, {0, 0}, {0, 10}), Corvan::EdgeSide::Left);
}

} // namespace
