#include <gtest/gtest.h>

#include <cmath>
#include "kernel/geometry/VectorMath.h"
#include "kernel/geometry/shapes/LeastSquaresPrimitives.h"

namespace {

constexpr double kFailed = MFittableEntity::kFailed;

// Points spread evenly over a sphere (golden-angle spiral).
CPointList SpherePoints(const CPoint3& c, double r, int n)
{
    CPointList points;
    for (int i = 0; i < n; ++i) {
        const double z = 1 - 2 * (i + 0.5) / n, ring = std::sqrt(1 - z * z);
        const double a = i * 2.399963229728653;
        points.push_back(c + CPoint3(ring * std::cos(a), ring * std::sin(a), z) * r);
    }
    return points;
}

// Rings of points on a cylinder around the axis through a along the unit d.
CPointList CylinderPoints(const CPoint3& a, const CPoint3& d, double r, double height, int rings, int perRing,
                          double span = 2 * M_PI)
{
    CPoint3 u = GetPerpendicular(d);
    NormalizeVector(u);
    const CPoint3 v = Cross(d, u);
    CPointList points;
    for (int k = 0; k < rings; ++k)
        for (int i = 0; i < perRing; ++i) {
            const double t = span * i / perRing;
            points.push_back(a + d * (height * k / std::max(rings - 1, 1)) + u * (r * std::cos(t)) +
                             v * (r * std::sin(t)));
        }
    return points;
}

double AxisDistance(const CPoint3& p, const CPoint3& a, const CPoint3& d)
{
    return VectorLength(Cross(p - a, d));
}

} // namespace

TEST(LeastSquaresPointList, SumsAndDistances)
{
    const CPointList none;
    EXPECT_EQ(none.SumPoints(), CPoint3());
    EXPECT_EQ(none.MeanDistance(CPoint3()), -1);
    EXPECT_EQ(none.TwiceMaxDistance(), -2);
    const CPointList one{{1, 2, 3}};
    EXPECT_EQ(one.TwiceMaxDistance(), 0);
    const CPointList three{{0, 0, 0}, {3, 4, 0}, {0, 0, 1}};
    EXPECT_EQ(three.SumPoints(), CPoint3(3, 4, 1));
    EXPECT_DOUBLE_EQ(three.MeanDistance(CPoint3()), 2);
    EXPECT_DOUBLE_EQ(three.TwiceMaxDistance(), 10);
    // Components too large to square give the largest double, not infinity.
    EXPECT_EQ(GuardedLength(CPoint3(1e154, 0, 0)), kFailed);
    EXPECT_EQ(GuardedCross(CPoint3(1e154, 0, 0), CPoint3(0, 1, 0)).x, kFailed);
}

TEST(LeastSquaresPlane, PointsOnAPlaneAndDegenerateSets)
{
    // On z = 2x + 1: deviation 0 and the unit normal across the spread.
    CPointList points;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j)
            points.push_back(CPoint3(i, j * 1.5, 2.0 * i + 1));
    CPlane plane;
    EXPECT_NEAR(plane.Fit(points, 1e-9, false), 0, 1e-6);
    CPoint3 n(2, 0, -1);
    NormalizeVector(n);
    EXPECT_NEAR(std::fabs(DotProduct(plane.GetNormal(), n)), 1, 1e-9);
    EXPECT_NEAR(DotProduct(plane.GetPoint() - points[0], n), 0, 1e-9);

    // Collinear points, and too few of them, have no start normal.
    const CPointList collinear{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {5, 5, 5}};
    const CPointList two{{0, 0, 0}, {1, 0, 0}};
    for (const CPointList& bad : {collinear, two, CPointList()}) {
        CPlane p;
        EXPECT_EQ(p.Fit(bad, 1e-9, false), kFailed);
    }
}

TEST(LeastSquaresPlane, DeviationCorrectedByDegreesOfFreedomOnlyBeyondThem)
{
    // Off-plane points at +-h: the mean squared residual is h^2 whatever the count.
    const double h = 0.5;
    const CPointList four{{0, 0, h}, {1, 0, -h}, {1, 1, h}, {0, 1, -h}};
    CPlane plane;
    plane.SetPoint(CPoint3(0.5, 0.5, 0));
    plane.SetNormal(CPoint3(0, 0, 1));
    // Started at the optimum: only the deviation formula is left to check.
    EXPECT_NEAR(plane.Fit(four, 1e-12, true), h * std::sqrt(4.0 / 1.0), 1e-9);
    const CPointList exact{{0, 0, h}, {1, 0, h}, {0, 1, h}};
    CPlane p3;
    EXPECT_NEAR(p3.Fit(exact, 1e-12, false), 0, 1e-12);
}

TEST(LeastSquaresSphere, RecoversCentreAndRadius)
{
    struct Case {
        CPoint3 centre;
        double radius;
        int points;
    };
    const Case cases[] = {{{1, 2, 3}, 10, 60}, {{-40, 7, 0.5}, 2.5, 12}, {{0, 0, 0}, 1000, 200}};
    for (const Case& c : cases) {
        const CPointList points = SpherePoints(c.centre, c.radius, c.points);
        CSphere sphere;
        // The search stops once the gradient is below the tolerance: the deviation is of
        // its order.
        const double deviation = sphere.Fit(points, 0.00025, false);
        EXPECT_LT(deviation, 0.00025);
        EXPECT_NEAR(sphere.GetRadius(), c.radius, 1e-3);
        EXPECT_NEAR(VectorLength(sphere.GetCentre() - c.centre), 0, 1e-3);
    }
}

TEST(LeastSquaresSphere, CapAndPointAtTheCentreAndTooFewPoints)
{
    // A cap of a third of the sphere, started far off its centre.
    CPointList cap;
    for (const CPoint3& p : SpherePoints({5, 5, 5}, 20, 300))
        if (p.z > 5 + 10)
            cap.push_back(p);
    CSphere sphere;
    EXPECT_LT(sphere.Fit(cap, 0.00025, false), 0.00025);
    EXPECT_NEAR(sphere.GetRadius(), 20, 1e-3);
    EXPECT_NEAR(VectorLength(sphere.GetCentre() - CPoint3(5, 5, 5)), 0, 1e-3);

    // A point on the centre: the derivatives stay numbers.
    CPointList withCentre = SpherePoints({0, 0, 0}, 3, 20);
    withCentre.push_back(CPoint3(0, 0, 0));
    CSphere s2;
    const double d = s2.Fit(withCentre, 0.00025, false);
    EXPECT_TRUE(std::isfinite(d));
    EXPECT_TRUE(std::isfinite(s2.GetRadius()));

    // Fewer points than degrees of freedom have no deviation.
    CSphere s3;
    EXPECT_EQ(s3.Fit(CPointList{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0.00025, false), kFailed);
}

// The picking fits a sphere first to the seven vertices round one triangle: on a ball of
// fine facets they cover a cap of a few degrees, and the fit must find the ball from them
// with its first tolerance, then hold it on the refit.
TEST(LeastSquaresSphere, SevenPointsOnASmallCapGiveTheBall)
{
    struct Case {
        CPoint3 centre;
        double radius, capDegrees;
    };
    const Case cases[] = {{{20, 15, 13}, 10, 3}, {{0, 0, 0}, 10, 1.5}, {{-5, 8, 2}, 80, 1}, {{1, 1, 1}, 3, 8}};
    for (const Case& c : cases) {
        // A centre and six round it, tilted off the axes.
        const CPoint3 pole = CPoint3(0.3, -0.5, 0.8) / std::sqrt(0.98);
        CPoint3 u = GetPerpendicular(pole);
        NormalizeVector(u);
        const CPoint3 v = Cross(pole, u);
        CPointList points{c.centre + pole * c.radius};
        const double t = c.capDegrees * M_PI / 180;
        for (int k = 0; k < 6; ++k) {
            const double a = k * M_PI / 3 + 0.2 * k;
            points.push_back(c.centre + (pole * std::cos(t) + (u * std::cos(a) + v * std::sin(a)) * std::sin(t)) * c.radius);
        }
        CSphere sphere;
        EXPECT_LT(sphere.Fit(points, 0.00025, false), 0.00025) << c.radius << " " << c.capDegrees;
        sphere.Fit(points, 2.5e-07, true);
        EXPECT_NEAR(sphere.GetRadius(), c.radius, 1e-3 * c.radius) << c.radius << " " << c.capDegrees;
        EXPECT_NEAR(VectorLength(sphere.GetCentre() - c.centre), 0, 1e-3 * c.radius);
    }
    // Points in a plane have no sphere through them: the start stays at hand.
    CPointList flat;
    for (int i = 0; i < 7; ++i)
        flat.push_back(CPoint3(i % 3, i / 3, 4));
    CSphere onFlat;
    onFlat.Fit(flat, 0.00025, false);
    EXPECT_TRUE(std::isfinite(onFlat.GetRadius()));
}

TEST(LeastSquaresCylinder, RecoversAxisFromAGuessSomeDegreesOff)
{
    struct Case {
        CPoint3 a, d;
        double radius, guessDegrees, span;
    };
    const double s = 1 / std::sqrt(3.0);
    const Case cases[] = {{{0, 0, 0}, {0, 0, 1}, 5, 5, 2 * M_PI},
                          {{10, -3, 4}, {1, 0, 0}, 2, 8, 2 * M_PI},
                          {{-7, 2, 30}, {s, s, s}, 12, 3, M_PI}};
    for (const Case& c : cases) {
        const CPointList points = CylinderPoints(c.a, c.d, c.radius, 20, 5, 24, c.span);
        // The guess: d tilted by the case's angle.
        CPoint3 side = GetPerpendicular(c.d);
        NormalizeVector(side);
        const double t = c.guessDegrees * M_PI / 180;
        CCylinder cylinder;
        cylinder.SetAxis(c.d * std::cos(t) + side * std::sin(t));
        const double deviation = cylinder.Fit(points, 2.5e-07, false);
        EXPECT_LT(deviation, 1e-5);
        EXPECT_NEAR(cylinder.GetRadius(), c.radius, 1e-5);
        EXPECT_NEAR(std::fabs(DotProduct(cylinder.GetAxis(), c.d)), 1, 1e-9);
        EXPECT_NEAR(VectorLength(cylinder.GetAxis()), 1, 1e-12);
        EXPECT_NEAR(AxisDistance(cylinder.GetAxisPoint(), c.a, c.d), 0, 1e-5);
    }
}

TEST(LeastSquaresCylinder, FixedAxisKeepsItsDirection)
{
    // Points of a tilted cylinder fitted along z: the best radius for that axis, but z.
    const CPointList points = CylinderPoints({0, 0, 0}, {0, 0, 1}, 4, 10, 3, 16);
    CFixedAxisCylinder fixed;
    fixed.SetAxis(CPoint3(0, 0, 2));
    EXPECT_LT(fixed.Fit(points, 1e-7, false), 1e-6);
    EXPECT_EQ(fixed.GetAxis(), CPoint3(0, 0, 1));
    EXPECT_NEAR(fixed.GetRadius(), 4, 1e-6);
}

namespace {

struct ProbeFixedAxisCylinder : CFixedAxisCylinder {
    using MFittableEntity::Start;
};

} // namespace

TEST(LeastSquaresCylinder, FixedAxisStartRadiusIgnoresTheAxisLength)
{
    const CPointList points = CylinderPoints({1, 2, 3}, {0, 0, 1}, 4, 10, 3, 16);
    for (const double length : {0.5, 1.0, 3.0}) {
        ProbeFixedAxisCylinder fixed;
        fixed.SetAxis(CPoint3(0, 0, length));
        ASSERT_TRUE(fixed.Start(points, false));
        EXPECT_NEAR(fixed.GetRadius(), 4, 1e-9) << length;
        EXPECT_EQ(fixed.GetAxis(), CPoint3(0, 0, 1)) << length;
    }
}

TEST(LeastSquaresCylinder, FixedAxisFitsAsFewPointsAsItHasFreedoms)
{
    // Only the axis point across the axis and the radius are free: three or four points on
    // a circle give an exact fit, not an undefined deviation.
    for (const int n : {3, 4}) {
        const CPointList points = CylinderPoints({0, 0, 0}, {0, 0, 1}, 2, 0, 1, n);
        CFixedAxisCylinder fixed;
        fixed.SetAxis(CPoint3(0, 0, 1));
        EXPECT_LT(fixed.Fit(points, 1e-7, false), 1e-6) << n;
        EXPECT_NEAR(fixed.GetRadius(), 2, 1e-6) << n;
    }
    CFixedAxisCylinder fixed;
    fixed.SetAxis(CPoint3(0, 0, 1));
    EXPECT_EQ(fixed.Fit(CylinderPoints({0, 0, 0}, {0, 0, 1}, 2, 0, 1, 2), 1e-7, false), kFailed);
}

namespace {

// The plane with its line search in reach.
struct ProbePlane : CPlane {
    using MQuasiNewtonEntity::LineSearch;
};

} // namespace

TEST(LeastSquaresMinimisers, InverseHessianUpdateMeetsTheSecantConditionOrIsSkipped)
{
    struct Case {
        double dx[6], dg[6];
        bool updated;
    };
    const Case cases[] = {
        {{1, 0.5, -2, 0, 3, 1}, {2, 1, -1, 0.5, 4, -1}, true},
        {{0.1, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 0, 0}, true},
        // dg . dx is 0: no curvature to learn from.
        {{1, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        CPlane dx, dg;
        for (size_t i = 0; i < 6; ++i)
            dx[i] = c.dx[i], dg[i] = c.dg[i];
        MFitMatrix h;
        h.k = 6;
        h.SetIdentity();
        MQuasiNewtonEntity::UpdateInverseHessian(h, dx, dg);
        for (size_t r = 0; r < 6; ++r) {
            double hdg = 0;
            for (size_t k = 0; k < 6; ++k)
                hdg += h(r, k) * dg[k];
            // Updated, H dg = dx; skipped, H stays the identity.
            EXPECT_NEAR(hdg, c.updated ? dx[r] : dg[r], 1e-12) << r;
        }
    }
}

TEST(LeastSquaresMinimisers, LineSearchShortensLongStepsAndFailsOnNoStep)
{
    const CPointList points{{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    ProbePlane plane;
    plane.Fit(points, 1e-12, false);
    const CPoint3 before = plane.GetPoint();
    ProbePlane g, p;
    plane.Gradient(g);
    p.SetScaled(p, 0.0);
    // No move at all: the least multiplier is infinite and the search fails at once.
    bool failed = false;
    EXPECT_EQ(plane.LineSearch(1.5, g, p, 10, failed), 1.5);
    EXPECT_TRUE(failed);
    EXPECT_EQ(plane.GetPoint(), before);
    // Longer than the limit: scaled down to it first.
    p[2] = 400;
    plane.LineSearch(plane.Evaluate(), g, p, 10, failed);
    EXPECT_NEAR(p.Norm(), 10, 1e-12);
}
