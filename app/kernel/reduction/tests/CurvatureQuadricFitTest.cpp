/*
 * Checks a least-squares fit of the height function w = A u² + B u v + C v² + D u + E v + F and
 * the curvatures derived from its coefficients. Most tests build points from a known surface in a
 * local frame, fit them, and compare the result with the values that went in. This works only
 * while the test's frame agrees with the one the fit builds, since A to E depend on the directions
 * of u and v. The last test bypasses the fit and feeds coefficients straight to the curvature
 * formulas.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <vector>
#include "kernel/geometry/VectorMath.h"
#include "kernel/reduction/MLocalQuadricFit.h"

namespace {

using P = MMPoint3d<double>;

// The frame the fit builds for n: t from the projected x axis (y when that is too short),
// s = n x t.
void Frame(const P& n, P& t, P& s)
{
    // The x axis minus its part along n; for a unit n its squared length is 1 - n.x², which
    // vanishes as n turns towards x.
    t = P(1 - n.x * n.x, -n.y * n.x, -n.z * n.x);
    if (VectorLength2(t) < 2.220446049250313e-16)
        t = P(-n.x * n.y, 1 - n.y * n.y, -n.z * n.y);
    NormalizeVector(t);
    // This order makes t, s, n right-handed: n = (0, 0, 1) gives t = (1, 0, 0) and s = (0, 1, 0).
    // Swapping it would flip v, and with it the signs of B and E.
    s = Cross(n, t);
    NormalizeVector(s);
}

// Points x + u t + v s + w(u, v) n on a grid of u, v in [-extent, extent], weights 1.
void Sample(const P& x, const P& n, double extent, const std::function<double(double, double)>& w,
            std::vector<P>& points, std::vector<double>& weights, int steps = 6)
{
    P t, s;
    Frame(n, t, s);
    for (int i = -steps; i <= steps; ++i)
        for (int j = -steps; j <= steps; ++j) {
            const double u = extent * i / steps, v = extent * j / steps;
            points.push_back(x + t * u + s * v + n * w(u, v));
            // The weights cycle through 1.0, 1.1, 1.2 and 1.3. Points lying exactly on a quadric
            // leave no residual, so uneven weights must not shift the coefficients.
            weights.push_back(1.0 + 0.1 * ((i + j) & 3));
        }
}

P Unit(P v)
{
    NormalizeVector(v);
    return v;
}

TEST(CurvatureQuadricFit, FivePointsWriteNothing)
{
    LocalQuadricFit fit;
    // Marker values, so that a refused fit can be seen to leave the coefficients alone.
    fit.A = fit.B = fit.C = fit.D = fit.E = fit.F = 7.0;
    P normal(0, 0, 1);
    const std::vector<P> points(5, P(1, 2, 3));
    EXPECT_FALSE(FitLocalQuadric(fit, normal, P(), points, std::vector<double>(5, 1.0), true));
    EXPECT_EQ(fit.A, 7.0);
    EXPECT_EQ(fit.F, 7.0);
    EXPECT_TRUE(fit.frame.IsIdentity());
    EXPECT_EQ(normal, P(0, 0, 1));
    // Weights that do not go with the points are refused alike.
    const std::vector<P> six(6, P(1, 2, 3));
    // Six points are enough for six unknowns, so here only the missing weight can cause the
    // refusal.
    EXPECT_FALSE(FitLocalQuadric(fit, normal, P(), six, std::vector<double>(5, 1.0), true));
    EXPECT_EQ(fit.A, 7.0);
}

TEST(CurvatureQuadricFit, ExactSamplesGiveTheCoefficients)
{
    const double A = 2e-4, B = -1e-4, C = 5e-5, D = 0.3, E = -0.2, F = 12.0;
    const P x(1000, -2000, 500);
    const P n = Unit(P(0.3, -0.4, 0.8));
    std::vector<P> points;
    std::vector<double> weights;
    Sample(x, n, 1000, [&](double u, double v) { return A * u * u + B * u * v + C * v * v + D * u + E * v + F; }, points,
           weights);
    LocalQuadricFit fit;
    P normal = n;
    ASSERT_TRUE(FitLocalQuadric(fit, normal, x, points, weights, false));
    // The tolerances shrink with the power of u and v: at u = 1000 an error of 1e-12 in A, 1e-9 in
    // D or 1e-6 in F each moves the height by 1e-6.
    EXPECT_NEAR(fit.A, A, 1e-12);
    EXPECT_NEAR(fit.B, B, 1e-12);
    EXPECT_NEAR(fit.C, C, 1e-12);
    EXPECT_NEAR(fit.D, D, 1e-9);
    EXPECT_NEAR(fit.E, E, 1e-9);
    EXPECT_NEAR(fit.F, F, 1e-6);
    EXPECT_EQ(normal, n);
    // The frame maps local coordinates to mesh coordinates: the origin to x, w to n.
    for (int r = 0; r < 3; ++r) {
        EXPECT_DOUBLE_EQ(fit.frame.At(r, 3), x[r]);
        EXPECT_DOUBLE_EQ(fit.frame.At(r, 2), n[r]);
    }
}

TEST(CurvatureQuadricFit, RefinementSettlesOnATiltedPlane)
{
    const P plane = Unit(P(0.2, 0.1, 1.0));
    const P start = Unit(P(-0.2, 0.3, 1.0)); // about 28 degrees off
    const P x(0, 0, 0);
    std::vector<P> points;
    std::vector<double> weights;
    Sample(x, plane, 2000, [](double, double) { return 0.0; }, points, weights);
    LocalQuadricFit fit;
    P normal = start;
    ASSERT_TRUE(FitLocalQuadric(fit, normal, x, points, weights, true));
    // Within one degree of the plane's normal. The remaining slopes D and E are then at most
    // tan(1°), about 0.0175, which fits the 0.02 below.
    EXPECT_GT(DotProduct(normal, plane), std::cos(3.141592653589793 / 180.0));
    EXPECT_NEAR(fit.D, 0.0, 0.02);
    EXPECT_NEAR(fit.E, 0.0, 0.02);
}

TEST(CurvatureQuadricFit, NormalAlongXTakesTheTangentFromY)
{
    std::vector<P> points;
    std::vector<double> weights;
    Sample(P(), P(1, 0, 0), 500, [](double u, double v) { return 1e-3 * (u * u + v * v); }, points, weights);
    LocalQuadricFit fit;
    P normal(1, 0, 0);
    ASSERT_TRUE(FitLocalQuadric(fit, normal, P(), points, weights, false));
    // Column 0 holds t. The projected x axis is zero here, so t has to come out as the y axis.
    EXPECT_DOUBLE_EQ(fit.frame.At(0, 0), 0.0);
    EXPECT_DOUBLE_EQ(fit.frame.At(1, 0), 1.0);
    EXPECT_DOUBLE_EQ(fit.frame.At(2, 0), 0.0);
    EXPECT_NEAR(fit.A, 1e-3, 1e-12);
    EXPECT_NEAR(fit.C, 1e-3, 1e-12);
}

TEST(CurvatureQuadricFit, PointsOnOneLineStillFit)
{
    std::vector<P> points;
    // Nine points pass the count, but v is 0 at each, so they say nothing about B, C and E; those
    // need only be finite.
    for (int i = -4; i <= 4; ++i)
        points.push_back(P(100.0 * i, 0, 1e-3 * 100.0 * i * 100.0 * i));
    LocalQuadricFit fit;
    P normal(0, 0, 1);
    ASSERT_TRUE(FitLocalQuadric(fit, normal, P(), points, std::vector<double>(points.size(), 1.0), false));
    for (double c : {fit.A, fit.B, fit.C, fit.D, fit.E, fit.F})
        EXPECT_TRUE(std::isfinite(c));
    // Along the line the fit is exact.
    EXPECT_NEAR(fit.A, 1e-3, 1e-12);
}

// A cap of a sphere of radius R and a strip of a cylinder of radius R along the v axis, both
// under the tangent plane of the outward normal.
TEST(CurvatureQuadricFit, SphereAndCylinderGiveTheirCurvatures)
{
    const double R = 100000;
    const P n = Unit(P(1, 2, 2));
    const P x(5000, 6000, 7000);
    struct Case {
        std::function<double(double, double)> w;
        double mean, rootGauss, first, second; // times R
    };
    // Principal curvatures carry the opposite sign to the mean and come in ascending order: the
    // cylinder bends along u only, giving 0 and 1 but a mean of -0.5.
    const Case cases[] = {
        {[&](double u, double v) { return std::sqrt(R * R - u * u - v * v) - R; }, -1, 1, 1, 1},
        {[&](double u, double) { return std::sqrt(R * R - u * u) - R; }, -0.5, 0, 0, 1},
    };
    for (const Case& c : cases) {
        std::vector<P> points;
        std::vector<double> weights;
        Sample(x, n, R / 20, c.w, points, weights);
        LocalQuadricFit fit;
        P normal = n;
        ASSERT_TRUE(FitLocalQuadric(fit, normal, x, points, weights, true));
        double first = 0, second = 0;
        QuadricPrincipalCurvatures(fit, first, second);
        EXPECT_NEAR(QuadricMeanCurvature(fit) * R, c.mean, 0.01);
        EXPECT_NEAR(QuadricSignedRootGaussianCurvature(fit) * R, c.rootGauss, 0.01);
        EXPECT_NEAR(first * R, c.first, 0.01);
        EXPECT_NEAR(second * R, c.second, 0.01);
    }
}

// The curvature formulas on given coefficients.
TEST(CurvatureQuadricFit, CurvaturesFromCoefficients)
{
    struct Case {
        double A, B, C, D, E;
        double mean, rootGauss, first, second;
    };
    // With B, D and E zero the mean is A + C, K is 4AC and the principal values are -2A and -2C.
    // The saddle gives 0.5 - 1 = -0.5, K = -2 with its sign kept outside the root, and -1 and 2.
    const Case cases[] = {
        {-0.5, 0, -0.5, 0, 0, -1, 1, 1, 1},
        {-0.5, 0, 0, 0, 0, -0.5, 0, 0, 1},
        {0.5, 0, -1, 0, 0, -0.5, -std::sqrt(2.0), -1, 2},  // saddle: K = -2
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        LocalQuadricFit fit;
        fit.A = c.A, fit.B = c.B, fit.C = c.C, fit.D = c.D, fit.E = c.E;
        double first = 0, second = 0;
        QuadricPrincipalCurvatures(fit, first, second);
        EXPECT_DOUBLE_EQ(QuadricMeanCurvature(fit), c.mean);
        EXPECT_DOUBLE_EQ(QuadricSignedRootGaussianCurvature(fit), c.rootGauss);
        EXPECT_DOUBLE_EQ(first, c.first);
        EXPECT_DOUBLE_EQ(second, c.second);
    }
}

} // namespace
