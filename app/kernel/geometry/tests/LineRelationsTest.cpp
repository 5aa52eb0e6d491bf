// Angles about an axis, lines of the plane meeting, lines along planes and the line two
// planes share.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/geometry/shapes/LineRelations.h"

namespace {

using P = MMPoint3d<double>;
using P2 = MMPoint2d<double>;
constexpr double kPi = 3.14159265358979323846;

TEST(LineRelations, OrientedAnglesAboutAnAxis)
{
    const struct {
        P axis, u, v;
        double angle;
    } cases[] = {
        {P(0, 0, 1), P(0, 1, 0), P(1, 0, 0), kPi / 2}, // x turns onto y
        {P(0, 0, 1), P(1, 0, 0), P(0, 1, 0), 3 * kPi / 2},
        {P(0, 0, -1), P(1, 0, 0), P(0, 1, 0), kPi / 2},
        {P(0, 0, 1), P(1, 0, 0), P(-1, 0, 0), kPi},
        {P(0, 0, 1), P(2, 0, 0), P(5, 0, 0), 0},
        {P(0, 0, 1), P(1, 0, 0), P(0, 0, 0), kPi / 2}, // no second direction: cosine 0
    };
    for (const auto& c : cases)
        EXPECT_NEAR(OrientedAngleAboutAxis(c.axis, c.u, c.v), c.angle, 1e-12) << c.axis.z << " " << c.v.x;
}

TEST(LineRelations, LinesOfThePlaneMeetUnlessParallel)
{
    P2 out(7, 7);
    ASSERT_TRUE(IntersectLines2D(P2(0, 0), P2(2, 2), P2(0, 2), P2(2, 0), out));
    EXPECT_NEAR(out.x, 1, 1e-12);
    EXPECT_NEAR(out.y, 1, 1e-12);
    ASSERT_TRUE(IntersectLines2D(P2(0, 0), P2(1, 0), P2(5, -3), P2(5, 4), out)) << "beyond the segments";
    EXPECT_NEAR(out.x, 5, 1e-12);
    EXPECT_NEAR(out.y, 0, 1e-12);
    out = P2(7, 7);
    EXPECT_FALSE(IntersectLines2D(P2(0, 0), P2(1, 1), P2(0, 1), P2(1, 2), out));
    EXPECT_FALSE(IntersectLines2D(P2(0, 0), P2(0, 0), P2(0, 1), P2(1, 2), out)) << "no length";
    EXPECT_EQ(out.x, 7) << "untouched";
}

TEST(LineRelations, ALineAlongAPlane)
{
    MMPlane floor(P(0, 0, 5), P(0, 0, 2));
    const struct {
        P a, b;
        double tolerance;
        bool along;
    } cases[] = {
        {P(0, 0, 0), P(10, 0, 0), 1e-9, true},
        {P(0, 0, 0), P(10, 0, 0.01), 1e-2, true},
        {P(0, 0, 0), P(10, 0, 0.01), 1e-4, false},
        {P(0, 0, 0), P(0, 0, 1), 0.1, false},
    };
    for (const auto& c : cases) {
        MMLine line;
        line.A = c.a;
        line.B = c.b;
        EXPECT_EQ(IsLineParallelToPlane(line, floor, c.tolerance), c.along) << c.b.z << " " << c.tolerance;
    }
}

TEST(LineRelations, TheLineTwoPlanesShare)
{
    const struct {
        MMPlane a, b;
        bool meet;
    } cases[] = {
        {MMPlane(P(0, 0, 3), P(0, 0, 1)), MMPlane(P(2, 0, 0), P(1, 0, 0)), true},  // x = 2, z = 3: along y
        {MMPlane(P(0, 4, 0), P(0, 1, 0)), MMPlane(P(0, 0, -1), P(0, 0, 2)), true}, // along x: z = 0 impossible
        {MMPlane(P(1, 1, 1), P(1, 1, 0)), MMPlane(P(0, 0, 0), P(0, 1, 1)), true},
        {MMPlane(P(0, 0, 0), P(0, 0, 1)), MMPlane(P(0, 0, 5), P(0, 0, -3)), false},
        {MMPlane(P(0, 0, 0), P(0, 0, 0)), MMPlane(P(0, 0, 5), P(1, 0, 0)), false},
    };
    for (const auto& c : cases) {
        P point(9, 9, 9), direction(9, 9, 9);
        ASSERT_EQ(IntersectPlanes(c.a, c.b, 1e-9, point, direction), c.meet);
        if (!c.meet) {
            EXPECT_EQ(point, P(9, 9, 9));
            continue;
        }
        for (const MMPlane* plane : {&c.a, &c.b}) {
            const P d = point - plane->point;
            EXPECT_NEAR(d.x * plane->normal.x + d.y * plane->normal.y + d.z * plane->normal.z, 0, 1e-9);
            EXPECT_NEAR(direction.x * plane->normal.x + direction.y * plane->normal.y + direction.z * plane->normal.z,
                        0, 1e-12);
        }
        EXPECT_NEAR(std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z), 1,
                    1e-12);
    }
}

} // namespace
