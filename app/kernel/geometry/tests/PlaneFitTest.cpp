/*
 * Known planes and circles are turned into point sets, fitted, and the results compared with the
 * geometry they came from. Points reach MMPlaneFit either as a begin/end pointer range through
 * FitPlane or one at a time through AddPoint, followed by ComputePlaneUncentred; MMCircleFit takes
 * a range through Fit. Normals are compared by absolute value, because either direction describes
 * the same plane. CirclePoints and TiltedFrame supply the circles, so the circle checks depend on
 * that frame being orthonormal.
 */
#include "kernel/geometry/shapes/PlaneFit.h"
#include "kernel/geometry/VectorMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
using P = MMPoint3d<double>;

// n points of a circle of radius r about c in the plane spanned by u and v.
std::vector<P> CirclePoints(const P& c, const P& u, const P& v, double r, int n, double firstAngle, double span)
{
    std::vector<P> pts;
    for (int i = 0; i < n; ++i)
    {
        // The end of the span is left out, so a full turn does not repeat its first point: 8
        // points over 2 pi lie 45 degrees apart, the last at 315 degrees past firstAngle.
        const double a = firstAngle + span * i / n;
        pts.push_back(c + u * (r * std::cos(a)) + v * (r * std::sin(a)));
    }
    return pts;
}

void TiltedFrame(P& u, P& v)
{
    u = P(1, 1, 0);
    NormalizeVector(u);
    // The cross product is perpendicular to u whatever the first vector's length; once v is
    // normalized too, the pair is orthonormal. Without that, CirclePoints would trace an ellipse.
    v = Cross(P(0.3, -0.2, 1), u);
    NormalizeVector(v);
}
} // namespace

TEST(PlaneFit, SquareInAHorizontalPlane)
{
    const P pts[] = {P(0, 0, 5), P(1, 0, 5), P(1, 1, 5), P(0, 1, 5)};
    MMPlaneFit fit;
    fit.FitPlane(pts, pts + 4);
    EXPECT_TRUE(fit.valid);
    EXPECT_TRUE(fit.statisticsValid);
    EXPECT_FALSE(fit.degenerate);
    EXPECT_EQ(fit.count, 4u);
    EXPECT_EQ(std::fabs(fit.normal.z), 1.0);
    EXPECT_EQ(fit.normal.x, 0.0);
    EXPECT_EQ(fit.normal.y, 0.0);
    // A plane satisfies normal . p + offset = 0, so at z = 5 a normal of +z needs offset -5 and a
    // normal of -z needs +5.
    EXPECT_EQ(fit.offset, -5.0 * fit.normal.z);
    EXPECT_EQ(fit.rmsDistance, 0.0);
    EXPECT_EQ(fit.maxDistance, 0.0);

    // One more point makes the computed plane stale, so both flags must drop until the next fit.
    fit.AddPoint(3, 3, 3);
    EXPECT_FALSE(fit.valid);
    EXPECT_FALSE(fit.statisticsValid);
}

TEST(PlaneFit, TooFewPoints)
{
    const P pts[] = {P(0, 0, 0), P(1, 2, 3)};
    MMPlaneFit fit;
    fit.FitPlane(pts, pts + 2);
    EXPECT_FALSE(fit.valid);
    EXPECT_TRUE(fit.degenerate);
    MMPlaneFit empty;
    empty.FitPlane(pts, pts);
    EXPECT_FALSE(empty.valid);
    EXPECT_TRUE(empty.degenerate);
    EXPECT_EQ(empty.rmsDistance, 0.0);
}

TEST(PlaneFit, TiltedNoisyPlaneStatistics)
{
    P n(1, 2, 2);
    NormalizeVector(n);
    const P u = GetPerpendicular(n);
    // Normalizing a copy avoids relying on the length GetPerpendicular returns; n, un and v are
    // then mutually perpendicular unit vectors.
    P un = u;
    NormalizeVector(un);
    const P v = Cross(n, un);
    std::vector<P> pts;
    const double offsets[] = {0.01, -0.01, 0.02, -0.02, 0.0, 0.0};
    // A grid of 3 by 2 points: i % 3 steps along un, and the integer division i / 3 picks row 0 or
    // 2 along v. For i = 4 that is 1 along un, 2 along v and no offset.
    for (int i = 0; i < 6; ++i)
        pts.push_back(P(1, 1, 1) + un * (i % 3) + v * (i / 3 * 2.0) + n * offsets[i]);
    MMPlaneFit fit;
    fit.FitPlane(pts.data(), pts.data() + pts.size());
    ASSERT_TRUE(fit.valid);
    EXPECT_NEAR(std::fabs(DotProduct(fit.normal, n)), 1.0, 1e-4);
    EXPECT_GT(fit.maxDistance, 0.0);
    EXPECT_LE(fit.maxDistance, 0.03);
    EXPECT_GT(fit.rmsDistance, 0.0);
    EXPECT_LE(fit.rmsDistance, fit.maxDistance);
}

TEST(PlaneFit, UncentredPlane)
{
    // Small points near the plane x + y - z = 0 through the origin: the
    // moment matrix is nearly singular and Cramer's rule gives the plane.
    MMPlaneFit fit;
    const double noise[] = {1e-6, -2e-6, 0.0, 1.5e-6, -1e-6, 0.5e-6};
    for (int i = 0; i < 6; ++i)
    {
        // The 0.003 * i term skews the grid. For i = 4, x = 0 and y = 0.02 - 0.01 + 0.012 = 0.022,
        // so z is 0.022 - 1e-6.
        const double x = 0.01 * (i % 3) - 0.01, y = 0.02 * (i / 3) - 0.01 + 0.003 * i;
        fit.AddPoint(x, y, x + y + noise[i]);
    }
    fit.ComputePlaneUncentred();
    EXPECT_TRUE(fit.valid);
    EXPECT_FALSE(fit.degenerate);
    P expected(1, 1, -1);
    NormalizeVector(expected);
    EXPECT_NEAR(std::fabs(DotProduct(fit.normal, expected)), 1.0, 1e-3);
    EXPECT_NEAR(fit.offset, 0.0, 1e-3);

    // Points spread in space: the plane through the origin across the
    // smallest second moment.
    MMPlaneFit spread;
    // The sums of squares are 18 along x, 8 along y and 2 along z, so the normal must lie along z.
    const P pts[] = {P(3, 0, 0), P(-3, 0, 0), P(0, 2, 0), P(0, -2, 0), P(0, 0, 1), P(0, 0, -1)};
    for (const P& p : pts)
        spread.AddPoint(p.x, p.y, p.z);
    spread.ComputePlaneUncentred();
    EXPECT_TRUE(spread.valid);
    EXPECT_EQ(spread.offset, 0.0);
    EXPECT_NEAR(std::fabs(spread.normal.z), 1.0, 1e-12);

    // Points on the plane x = 0 through the origin.
    MMPlaneFit axis;
    const P flat[] = {P(0, 1, 0), P(0, 0, 1), P(0, 1, 1), P(0, -2, 3)};
    for (const P& p : flat)
        axis.AddPoint(p.x, p.y, p.z);
    axis.ComputePlaneUncentred();
    EXPECT_TRUE(axis.valid);
    EXPECT_EQ(std::fabs(axis.normal.x), 1.0);
    EXPECT_EQ(axis.offset, 0.0);

    // Together with the origin these two points would span z = 0, yet fewer than three points
    // still count as degenerate.
    MMPlaneFit two;
    two.AddPoint(1, 0, 0);
    two.AddPoint(0, 1, 0);
    two.ComputePlaneUncentred();
    EXPECT_FALSE(two.valid);
    EXPECT_TRUE(two.degenerate);
}

TEST(CircleFit, TiltedCircle)
{
    P u, v;
    TiltedFrame(u, v);
    const P centre(1, 2, 3);
    const auto pts = CirclePoints(centre, u, v, 3, 8, 0.3, 2 * 3.141592653589793);
    MMCircleFit fit;
    fit.Fit(pts.data(), pts.data() + pts.size());
    ASSERT_TRUE(fit.valid);
    EXPECT_FALSE(fit.degenerate);
    EXPECT_NEAR(fit.centre.x, 1, 1e-9);
    EXPECT_NEAR(fit.centre.y, 2, 1e-9);
    EXPECT_NEAR(fit.centre.z, 3, 1e-9);
    EXPECT_NEAR(fit.radius, 3, 1e-9);
    EXPECT_NEAR(fit.meanRadialDeviation, 0, 1e-9);
    EXPECT_NEAR(fit.maxRadialDeviation, 0, 1e-9);
    EXPECT_NEAR(fit.planeRms, 0, 1e-9);
    EXPECT_NEAR(std::fabs(DotProduct(fit.normal, Cross(u, v))), 1, 1e-9);
}

TEST(CircleFit, ShortArcAndNoise)
{
    P u, v;
    TiltedFrame(u, v);
    const P centre(-5, 0, 2);
    // An arc of 0.8 radians, about 46 degrees, fixes the centre less firmly than a full turn,
    // hence the wider tolerances than in TiltedCircle.
    auto pts = CirclePoints(centre, u, v, 20, 12, 1.0, 0.8);
    MMCircleFit fit;
    fit.Fit(pts.data(), pts.data() + pts.size());
    ASSERT_TRUE(fit.valid);
    EXPECT_NEAR(fit.radius, 20, 1e-6);
    EXPECT_NEAR(fit.centre.Distance(centre), 0, 1e-6);

    // The seed makes runs repeatable, but normal_distribution may give different values in
    // different standard libraries, so the checks below are bounds and not exact numbers.
    std::mt19937 rng(3);
    std::normal_distribution<double> noise(0, 0.01);
    for (auto& p : pts)
        p = p + P(noise(rng), noise(rng), noise(rng));
    fit.Fit(pts.data(), pts.data() + pts.size());
    ASSERT_TRUE(fit.valid);
    EXPECT_NEAR(fit.radius, 20, 0.5);
    EXPECT_GT(fit.maxRadialDeviation, 0);
    EXPECT_GE(fit.maxRadialDeviation, fit.meanRadialDeviation);
    EXPECT_GT(fit.planeRms, 0);
    EXPECT_GE(fit.planeMaxDistance, fit.planeRms);
}

TEST(CircleFit, DegenerateInput)
{
    MMCircleFit fit;
    const P two[] = {P(0, 0, 0), P(1, 0, 0)};
    fit.Fit(two, two + 2);
    EXPECT_FALSE(fit.valid);
    EXPECT_TRUE(fit.degenerate);

    // Collinear points: no circle, and no non-finite centre.
    const P line[] = {P(0, 0, 0), P(1, 1, 1), P(2, 2, 2), P(3, 3, 3)};
    // A marker value: a failed fit must leave the centre as it was.
    fit.centre = P(7, 7, 7);
    fit.Fit(line, line + 4);
    EXPECT_FALSE(fit.valid);
    EXPECT_EQ(fit.centre, P(7, 7, 7));

    const P same[] = {P(1, 1, 1), P(1, 1, 1), P(1, 1, 1)};
    fit.Fit(same, same + 3);
    EXPECT_FALSE(fit.valid);
}
