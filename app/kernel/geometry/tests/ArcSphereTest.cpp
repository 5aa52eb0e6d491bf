/*
 * Exercises arcs, circles, spheres, line queries and integer point transforms on inputs whose
 * results can be worked out by hand. Arc tests build on each other's conventions: Set chooses a
 * start point, SetStart and SetEnd move the ends, and angles are measured from the start in the
 * direction given by the normal. Many tests feed degenerate input, such as collinear points or a
 * zero normal, and pin the fallback result. Several sphere tests also check that a failed call
 * leaves the object as it was.
 */
#include "kernel/geometry/shapes/MMArc.h"
#include "kernel/geometry/shapes/MMLine.h"
#include "kernel/geometry/shapes/MMSphere.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/geometry/VectorMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using P = MMPoint3d<double>;
using Q = MMPoint2d<double>;
constexpr double kPi = 3.141592653589793;

// Compares axis by axis, so tol bounds each coordinate and not the distance between the points.
void ExpectNear(const P& a, const P& b, double tol = 1e-12)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
} // namespace

// Set normalises the normal and derives the start from it, leaving end equal to start, which
// stands for the full circle. For normal +X, the start direction is (1, 0, 0) x (0, 1, 0) = (0, 0,
// 1), scaled by radius 2; the opposite normal flips it to -Z.
TEST(Arc, SetPicksTheStartPoint)
{
    MMArc arc;
    arc.Set(P(0, 0, 0), P(0, 0, 2), 5);
    EXPECT_EQ(arc.normal, P(0, 0, 1));
    EXPECT_EQ(arc.start, P(0, 5, 0));
    EXPECT_EQ(arc.end, arc.start);

    arc.Set(P(1, 1, 1), P(3, 0, 0), 2); // w = (0, 1, 0)
    ExpectNear(arc.start, P(1, 1, 1) + P(0, 0, 2));
    arc.Set(P(1, 1, 1), P(-3, 0, 0), 2);
    ExpectNear(arc.start, P(1, 1, 1) + P(0, 0, -2));
}

TEST(Arc, MakeCircleStartsAtTheRadiusAndTriangleNormalsAreUnitOrZero)
{
    const MMArc circle = MakeCircle(P(10, 20, 30), P(0, 0, 4), 3);
    EXPECT_EQ(circle.start, P(10, 23, 30));
    EXPECT_EQ(circle.end, circle.start);
    EXPECT_EQ(circle.radius, 3);
    // The corner order decides the sign by the right-hand rule: swapping b and c turns +Z into -Z.
    // Degenerate triangles must give zero, not the NaN that dividing by a zero length would
    // produce.
    struct Case {
        P a, b, c, normal;
    } cases[] = {
        {P(0, 0, 0), P(5, 0, 0), P(0, 7, 0), P(0, 0, 1)},
        {P(0, 0, 0), P(0, 7, 0), P(5, 0, 0), P(0, 0, -1)},
        {P(1, 1, 1), P(2, 2, 2), P(3, 3, 3), P(0, 0, 0)}, // collinear
        {P(1, 1, 1), P(1, 1, 1), P(4, 0, 0), P(0, 0, 0)}, // two corners on one point
    };
    for (const Case& c : cases)
        ExpectNear(TriangleNormal(c.a, c.b, c.c), c.normal);
}

TEST(Arc, ProjectionAndAngles)
{
    MMArc arc;
    arc.Set(P(0, 0, 0), P(0, 0, 1), 2);
    // SetStart projects its argument: (10, 0, 3) drops to (10, 0, 0) in the plane and is pulled in
    // to radius 2.
    arc.SetStart(P(10, 0, 3));
    EXPECT_EQ(arc.start, P(2, 0, 0));
    // The start itself measures a full turn, not zero.
    EXPECT_EQ(arc.AngleOf(arc.start), 2 * kPi);
    EXPECT_NEAR(arc.AngleOf(P(0, 7, 0)), kPi / 2, 1e-15);
    EXPECT_NEAR(arc.AngleOf(P(0, -1, 0)), 3 * kPi / 2, 1e-15);
    P centre(0, 0, 5);
    arc.ProjectOntoCircle(centre);
    EXPECT_EQ(centre, P(0, 0, 0)); // on the axis: the centre itself

    MMArc flat;
    flat.centre = P(1, 2, 3);
    P p(7, 7, 7);
    flat.ProjectOntoCircle(p); // zero normal
    EXPECT_EQ(p, P(1, 2, 3));
}

// At a half turn the two radii are opposite and their cross product vanishes, so its sign can't
// tell the direction. The sweep must come out as pi either way.
TEST(Arc, HalfCircleSweepsPiForEitherNormal)
{
    for (double nz : {1.0, -1.0})
    {
        MMArc arc;
        arc.Set(P(0, 0, 0), P(0, 0, nz), 1);
        arc.SetStart(P(1, 0, 0));
        arc.SetEnd(P(-1, 0, 0));
        EXPECT_NEAR(arc.Sweep(), kPi, 1e-15);
    }
}

TEST(Arc, SegmentCounts)
{
    // Agrees with limiting the gap between chord and arc to the tolerance: a step of 2 * acos(1 -
    // 0.1 / 10) is about 0.283, and 2 pi / 0.283 is about 22.2, rounded up to 23.
    EXPECT_EQ(ArcSegmentCount(2 * kPi, 10, 0.1), 23);
    EXPECT_EQ(ArcSegmentCount(kPi, 0, 0.1), 1);
    EXPECT_EQ(ArcSegmentCount(kPi, 10, 0), ArcSegmentCount(kPi, 10, 1));
    EXPECT_EQ(ArcSegmentCount(-kPi, -10, 1), ArcSegmentCount(kPi, 10, 1));
    // Degenerate input: bounded, at least one segment, no undefined cast.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(ArcSegmentCount(kPi, 1, 5), 1);       // tolerance beyond the diameter
    EXPECT_EQ(ArcSegmentCount(0, 10, 0.1), 1);      // no sweep
    EXPECT_EQ(ArcSegmentCount(nan, 10, 0.1), 1);
    EXPECT_EQ(ArcSegmentCount(inf, 10, 0.1), 1);
    EXPECT_EQ(ArcSegmentCount(kPi, nan, 0.1), 1);
    EXPECT_EQ(ArcSegmentCount(kPi, 10, nan), 1);
    // 1 - 1e-300 rounds to 1, which makes the step angle zero and the quotient unbounded, so the
    // cap must apply.
    EXPECT_EQ(ArcSegmentCount(kPi, 1, 1e-300), kMaxArcSegments);
    EXPECT_EQ(ArcSegmentCount(kPi, 1e300, 1e-300), kMaxArcSegments);
}

TEST(Arc, TessellateFullCircleAppends)
{
    MMArc arc;
    arc.Set(P(1, 2, 3), P(0, 0, 1), 10);
    std::vector<P> out = {P(-1, -1, -1)};
    arc.Tessellate(out, 0.1);
    // 23 segments need 24 points, and the point already in the vector stays in front of them.
    ASSERT_EQ(out.size(), 25u);
    EXPECT_EQ(out[0], P(-1, -1, -1));
    EXPECT_EQ(out[1], arc.start);
    // Compared exactly, so the polyline closes without a gap from rounding.
    EXPECT_EQ(out[24], arc.start);
    for (std::size_t i = 1; i < out.size(); ++i)
        EXPECT_NEAR(out[i].Distance(arc.centre), 10, 1e-12);
    // Counter-clockwise seen from the normal's tip.
    const P a = out[1] - arc.centre, b = out[2] - arc.centre;
    EXPECT_GT(a.x * b.y - a.y * b.x, 0);

    MMArc quarter;
    quarter.Set(P(0, 0, 0), P(0, 0, 1), 1);
    quarter.SetStart(P(1, 0, 0));
    quarter.SetEnd(P(0, 1, 0));
    std::vector<P> q;
    quarter.Tessellate(q, 10); // one chord
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[1], P(0, 1, 0));
}

TEST(Arc, CircleArcAngleRunsFromZeroToTwoPi)
{
    // A circle of radius 2 about (1, 1, 3) in a plane parallel to XY, starting
    // on +X; the angle grows counter-clockwise seen from the normal's tip.
    const P c(1, 1, 3), up(0, 0, 1), start(3, 1, 3);
    const struct {
        P point;
        P normal;
        double angle;
    } cases[] = {
        {start, up, 0.0},
        {P(5, 1, 3), up, 0.0},              // farther out on the start ray
        {P(1, 3, 3), up, kPi / 2},          // quarter turn
        {P(-1, 1, 3), up, kPi},             // half turn
        {P(1, -1, 3), up, 3 * kPi / 2},     // past the half turn
        {P(1, -1, 3), P(0, 0, -1), kPi / 2}, // the other normal turns the other way
        {P(1, 3, 3), P(0, 0, -1), 3 * kPi / 2},
        {P(1, 1, 3), up, 0.0},              // the centre itself has no angle
    };
    for (const auto& tc : cases) {
        const double a = CircleArcAngle(c, tc.normal, start, tc.point);
        EXPECT_NEAR(a, tc.angle, 1e-12) << tc.point.x << ", " << tc.point.y;
        EXPECT_GE(a, 0.0);
        // Adding 2 pi to a tiny negative angle can round to 2 pi itself. The tolerance check above
        // would miss that, so the half-open range is tested separately.
        EXPECT_LT(a, 2 * kPi);
    }
    // Just short of a full turn stays just short of 2 pi.
    EXPECT_NEAR(CircleArcAngle(c, up, start, P(1 + 2 * std::cos(-0.001), 1 + 2 * std::sin(-0.001), 3)),
                2 * kPi - 0.001, 1e-9);
}

TEST(Circle2D, ThroughThreePoints)
{
    double r = 0;
    Q c;
    // Starts as true so that the success path has to write false.
    bool collinear = true;
    ASSERT_TRUE(CircleThrough3Points2D(Q(0, 0), Q(2, 0), Q(0, 2), r, c, collinear));
    EXPECT_FALSE(collinear);
    EXPECT_EQ(c, Q(1, 1));
    EXPECT_EQ(r, std::sqrt(2.0));
    EXPECT_FALSE(CircleThrough3Points2D(Q(0, 0), Q(1, 1), Q(2, 2), r, c, collinear));
    EXPECT_TRUE(collinear);
}

// The radius is an input here. The points lie on a circle of radius 3 about the origin, so a
// sphere of radius 5 has its centre sqrt(25 - 9) = 4 along the normal. Radius 2 is too small to
// reach them, and two points or collinear ones are refused as well.
TEST(Sphere, FromThreePointsAndRadius)
{
    MMSphere s;
    s.radius = 5;
    const P pts[3] = {P(3, 0, 0), P(-3, 0, 0), P(0, 3, 0)};
    ASSERT_TRUE(s.SetFromThreePoints(pts, P(0, 0, 1)));
    ExpectNear(s.centre, P(0, 0, 4));
    EXPECT_EQ(s.radius, 5);

    MMSphere small;
    small.radius = 2;
    small.centre = P(9, 9, 9);
    EXPECT_FALSE(small.SetFromThreePoints(pts[0], pts[1], pts[2], P(0, 0, 1)));
    EXPECT_EQ(small.centre, P(9, 9, 9));
    EXPECT_FALSE(small.SetFromThreePoints(std::vector<P>{pts[0], pts[1]}, P(0, 0, 1)));
    const MMSphere before = small;
    EXPECT_FALSE(small.SetFromThreePoints(P(0, 0, 0), P(1, 0, 0), P(2, 0, 0), P(0, 0, 1)));
    EXPECT_EQ(small, before);
}

TEST(Sphere, Circumsphere)
{
    MMSphere s;
    ASSERT_TRUE(s.SetCircumsphere(P(0, 0, 0), P(2, 0, 0), P(0, 2, 0)));
    ExpectNear(s.centre, P(1, 1, 0));
    EXPECT_NEAR(s.radius, std::sqrt(2.0), 1e-15);
    const MMSphere before = s;
    EXPECT_FALSE(s.SetCircumsphere(P(0, 0, 0), P(1, 1, 1), P(2, 2, 2)));
    EXPECT_EQ(s, before);
    // The three points form an equilateral triangle, so the centre is their mean, (2, 3, 4).
    const P tilted[3] = {P(1, 2, 3) + P(3, 0, 0), P(1, 2, 3) + P(0, 3, 0), P(1, 2, 3) + P(0, 0, 3)};
    ASSERT_TRUE(s.SetCircumsphere(tilted));
    for (const P& p : tilted)
        EXPECT_NEAR(p.Distance(s.centre), s.radius, 1e-12);
    ExpectNear(s.centre, P(2, 3, 4));
}

TEST(Sphere, ThroughFourPoints)
{
    MMSphere s;
    ASSERT_TRUE(s.SetThroughFourPoints(P(1, 0, 0), P(-1, 0, 0), P(0, 1, 0), P(0, 0, 1)));
    ExpectNear(s.centre, P(0, 0, 0));
    EXPECT_NEAR(s.radius, 1, 1e-15);
    const MMSphere before = s;
    // These four points share a circle, yet they are coplanar and so don't determine one sphere.
    EXPECT_FALSE(s.SetThroughFourPoints(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(1, 1, 0)));
    EXPECT_EQ(s, before);
    ASSERT_TRUE(s.SetThroughFourPoints(P(11, 2, 3), P(1, 12, 3), P(1, 2, 13), P(-9, 2, 3)));
    ExpectNear(s.centre, P(1, 2, 3), 1e-9);
    EXPECT_NEAR(s.radius, 10, 1e-9);
}

TEST(Sphere, EnclosingAndCentroid)
{
    MMSphere s;
    ASSERT_TRUE(s.SetEnclosing({P(0, 0, 0), P(2, 0, 0)}));
    EXPECT_EQ(s.centre, P(1, 0, 0));
    EXPECT_EQ(s.radius, 1);
    // An empty set succeeds with a zero sphere, whereas GetCentroid on an empty range fails and
    // still resets its output to the origin.
    ASSERT_TRUE(s.SetEnclosing({}));
    EXPECT_EQ(s.centre, P());
    EXPECT_EQ(s.radius, 0);
    P c(5, 5, 5);
    EXPECT_FALSE(GetCentroid(nullptr, nullptr, c));
    EXPECT_EQ(c, P());
    MMSphere a, b;
    EXPECT_EQ(a, b);
    // -0.0 equals 0.0 as a number but differs in its bits, so equality must compare values and not
    // memory.
    b.radius = -0.0;
    EXPECT_EQ(a, b);
}

TEST(Lines, SkewLinesAndIntersection)
{
    const MMLine xAxis(P(0, 0, 0), P(1, 0, 0));
    const MMLine yLine(P(0, 0, 1), P(0, 1, 1));
    MMLine closest;
    ASSERT_TRUE(GetClosestPoints(xAxis, yLine, closest, 0.001));
    // A lies on the second line and B on the first, the reverse of the argument order.
    ExpectNear(closest.A, P(0, 0, 1));
    ExpectNear(closest.B, P(0, 0, 0));
    P out;
    // The last argument is the largest gap accepted. The lines pass at distance 1, so 1 succeeds
    // and 0.5 fails; the result is the point on the second line, not the midpoint.
    ASSERT_TRUE(IntersectLines(xAxis, yLine, out, 1));
    ExpectNear(out, P(0, 0, 1));
    EXPECT_FALSE(IntersectLines(xAxis, yLine, out, 0.5));

    const MMLine parallel(P(0, 1, 0), P(5, 1, 0));
    EXPECT_TRUE(AreParallel(xAxis, parallel, 0.001));
    EXPECT_FALSE(GetClosestPoints(xAxis, parallel, closest, 0.001));
    // A line whose two points coincide has no direction and counts as parallel.
    EXPECT_TRUE(AreParallel(MMLine(P(1, 1, 1), P(1, 1, 1)), yLine, 0.001));
}

TEST(Lines, PointOnLineAndSegment)
{
    const MMLine seg(P(0, 0, 0), P(2, 0, 0));
    // The flag limits the test to the segment, ends included: (3, 0, 0) is on the line but beyond
    // the end at x = 2.
    EXPECT_TRUE(IsPointOnLine(seg, P(1, 0.05, 0), true, 0.1));
    EXPECT_FALSE(IsPointOnLine(seg, P(1, 0.2, 0), true, 0.1));
    EXPECT_FALSE(IsPointOnLine(seg, P(3, 0, 0), true, 0.1));
    EXPECT_TRUE(IsPointOnLine(seg, P(3, 0, 0), false, 0.1));
    EXPECT_TRUE(IsPointOnLine(seg, P(2, 0, 0), true, 0.1));
    EXPECT_TRUE(IsNearLine(P(0, 0, 1), P(0, 0, 0), P(0.05, 0, 9), 0.1));
}

// Halves round away from zero on both sides, so going there and back need not restore the point:
// (1, -2) becomes (2, -2) and then (2, -3). Results beyond the int32_t range are clamped to its
// limits.
TEST(IntegerPoints, RoundHalfAwayFromZero)
{
    MMTransformMatrix t;
    t.SetTranslation(P(0.5, 0.5, 0));
    MMPoint3d<int32_t> p(1, -2, 0);
    TransformIntegerPoint(t, p);
    EXPECT_EQ(p, MMPoint3d<int32_t>(2, -2, 0));
    InverseTransformIntegerPoint(t, p);
    EXPECT_EQ(p, MMPoint3d<int32_t>(2, -3, 0)); // 1.5 -> 2, -2.5 -> -3

    MMTransformMatrix huge;
    huge.SetUniformScale(1e12);
    MMPoint3d<int32_t> q(5, -5, 0);
    TransformIntegerPoint(huge, q);
    EXPECT_EQ(q.x, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(q.y, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(q.z, 0);

    // A failing inverse leaves the point where it was.
    MMTransformMatrix flat;
    flat.SetScale(0, 1, 1);
    MMPoint3d<int32_t> r(7, 8, 9);
    InverseTransformIntegerPoint(flat, r);
    EXPECT_EQ(r, MMPoint3d<int32_t>(7, 8, 9));
}

TEST(Arc, AngleOnCircleCountsAFullTurnAsNone)
{
    MMArc arc;
    arc.Set(P(1, 1, 0), P(0, 0, 1), 2);
    arc.SetStart(P(5, 1, 0));
    struct Case {
        P point;
        double angle;
    } cases[] = {
        {P(3, 1, 0), 0.0}, // the start: 0 where AngleOf gives 2 pi
        {P(9, 1, 4), 0.0}, // projected onto the start
        {P(1, 4, -2), kPi / 2}, // a quarter turn, off the plane
        {P(-3, 1, 0), kPi}, // half a turn
        {P(1, -1, 0), 3 * kPi / 2}, // three quarters
        {P(3, 1 - 1e-4, 0), 2 * kPi - 5e-5}, // just short of the full turn
    };
    for (const Case& c : cases) {
        const double a = AngleOnCircle(arc, c.point);
        EXPECT_NEAR(a, c.angle, 1e-9) << c.point.x << "," << c.point.y;
        EXPECT_GE(a, 0.0);
        EXPECT_LT(a, 2 * kPi);
    }
    // With radius 0 there is no direction to measure from, and the angle falls back to 0.
    MMArc none;
    none.Set(P(0, 0, 0), P(0, 0, 1), 0);
    EXPECT_EQ(AngleOnCircle(none, P(1, 0, 0)), 0.0);
}
