/*
 * GetPointTriangleDistance2 is checked against hand-worked cases, dense sampling and collapsed
 * triangles. It takes the query point second, between corners b and v1, and returns the squared
 * distance, with weights for b, v1 and v2 that rebuild the closest point. The segment functions
 * are checked for their parameter, closest point and squared distance.
 */
#include "kernel/geometry/predicates/PointTriangleDistance.h"
#include "kernel/geometry/VectorMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace
{
using P = MMPoint3d<double>;

// Reference: the nearest of a dense sample of the triangle.
double SampledDistance2(const P& b, const P& p, const P& v1, const P& v2)
{
    double best = 1e300;
    const int n = 200;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; i + j <= n; ++j)
        {
            // Keeping i + j <= n means s + t <= 1, so no sample leaves the triangle and the result
            // cannot fall below the true minimum except by rounding.
            const double s = double(i) / n, t = double(j) / n;
            const P x = b + (v1 - b) * s + (v2 - b) * t;
            best = std::min(best, VectorLength2(p - x));
        }
    return best;
}
} // namespace

TEST(PointTriangleDistance, InteriorAndCorner)
{
    const P b(0, 0, 0), v1(1, 0, 0), v2(0, 1, 0);
    double w[3];
    // The foot of the query is (0.25, 0.25, 0) at height 2, giving 4; b's weight is 1 - 0.25 -
    // 0.25 = 0.5.
    EXPECT_EQ(GetPointTriangleDistance2(b, P(0.25, 0.25, 2), v1, v2, w), 4.0);
    EXPECT_EQ(w[0], 0.5);
    EXPECT_EQ(w[1], 0.25);
    EXPECT_EQ(w[2], 0.25);
    EXPECT_EQ(GetPointTriangleDistance2(b, P(2, -1, 0), v1, v2, w), 2.0);
    EXPECT_EQ(w[0], 0.0);
    EXPECT_EQ(w[1], 1.0);
    EXPECT_EQ(w[2], 0.0);
    EXPECT_EQ(GetPointTriangleDistance2(b, P(2, -1, 0), v1, v2, nullptr), 2.0);
}

TEST(PointTriangleDistance, EveryRegionAgreesWithSampling)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> corner(-2, 2), query(-4, 4);
    for (int k = 0; k < 300; ++k)
    {
        const P b(corner(rng), corner(rng), corner(rng)), v1(corner(rng), corner(rng), corner(rng)),
            v2(corner(rng), corner(rng), corner(rng));
        const P p(query(rng), query(rng), query(rng));
        double w[3];
        const double d2 = GetPointTriangleDistance2(b, p, v1, v2, w);
        EXPECT_NEAR(w[0] + w[1] + w[2], 1.0, 1e-12);
        for (double x : w)
        {
            EXPECT_GE(x, -1e-12);
            EXPECT_LE(x, 1 + 1e-12);
        }
        const P closest = b * w[0] + v1 * w[1] + v2 * w[2];
        EXPECT_NEAR(VectorLength2(p - closest), d2, 1e-9);
        const double sampled = SampledDistance2(b, p, v1, v2);
        EXPECT_LE(d2, sampled + 1e-9);
        // Sampling can overshoot the true distance, so this side has slack that grows with
        // distance: 0.15 when sampled is 4.
        EXPECT_GE(d2, sampled - 0.05 * (1 + std::sqrt(sampled)));
    }
}

TEST(PointTriangleDistance, DegenerateTriangleUsesTheNearestEdge)
{
    const P b(0, 0, 0), v1(4, 0, 0), v2(2, 0, 0);
    double w[3];
    EXPECT_EQ(GetPointTriangleDistance2(b, P(3, 1, 0), v1, v2, w), 1.0);
    // Weights are not unique on collinear corners: (0.25, 0.75, 0) and (0, 0.5, 0.5) both give x =
    // 3. Only the rebuilt point and the sum are checked.
    const P closest = b * w[0] + v1 * w[1] + v2 * w[2];
    EXPECT_NEAR(closest.x, 3, 1e-12);
    EXPECT_NEAR(closest.y, 0, 1e-12);
    EXPECT_NEAR(w[0] + w[1] + w[2], 1.0, 1e-12);
    // All three corners in one place.
    EXPECT_EQ(GetPointTriangleDistance2(b, P(0, 3, 4), b, b, w), 25.0);
}

TEST(PointSegmentDistance, ParameterAndClosestPoint)
{
    P out;
    // The returned parameter is not clamped, here 3 / 2 = 1.5, while the point written to out
    // stops at the segment's end.
    EXPECT_EQ(GetClosestPointOnSegment(P(3, 1, 0), P(0, 0, 0), P(2, 0, 0), out), 1.5);
    EXPECT_EQ(out, P(2, 0, 0));
    EXPECT_EQ(GetClosestPointOnSegment(P(-1, 1, 0), P(0, 0, 0), P(2, 0, 0), out), -0.5);
    EXPECT_EQ(out, P(0, 0, 0));
    EXPECT_EQ(GetClosestPointOnSegment(P(1, 1, 0), P(0, 0, 0), P(2, 0, 0), out), 0.5);
    EXPECT_EQ(out, P(1, 0, 0));
    // Here the query is the middle argument, unlike in GetClosestPointOnSegment, where it comes
    // first.
    EXPECT_EQ(GetPointSegmentDistance2(P(0, 0, 0), P(1, 2, 0), P(2, 0, 0)), 4.0);
    // A zero-length segment: parameter 0.5, its midpoint.
    EXPECT_EQ(GetClosestPointOnSegment(P(5, 5, 5), P(1, 1, 1), P(1, 1, 1), out), 0.5);
    EXPECT_EQ(out, P(1, 1, 1));
}
