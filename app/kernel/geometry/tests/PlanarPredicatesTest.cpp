/*
 * Checks point arithmetic, vector helpers, line and plane records and the planar predicates on
 * small inputs whose results can be worked out by hand. Results that floating point can reach
 * exactly are compared with ==, the others within a bound. Degenerate input such as zero
 * directions, coincident points and parallel lines is covered beside the ordinary cases, since the
 * functions answer it in different ways. Where it matters whether a function writes its outputs,
 * they are first filled with a value the function would not produce. The tests share no state and
 * can run in any order.
 */
#include "kernel/geometry/shapes/MMLine.h"
#include "kernel/geometry/predicates/PlanarPredicates.h"
#include "kernel/geometry/VectorMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using P = MMPoint3d<double>;
using Q = MMPoint2d<double>;
} // namespace

TEST(PointOperators, ArithmeticAndConversion)
{
    EXPECT_EQ(P(1, 2, 3) * 2.0, P(2, 4, 6));
    EXPECT_EQ(P(1, 2, 3) + P(1, 1, 1), P(2, 3, 4));
    EXPECT_EQ(P(1, 2, 3) - P(1, 1, 1), P(0, 1, 2));
    EXPECT_NE(P(1, 2, 3), P(1, 2, 3.5));
    EXPECT_FALSE(P(NAN, 0, 0) == P(NAN, 0, 0));
    EXPECT_EQ(P(0, 0, 0).Distance(P(2, 3, 6)), 7.0);
    // The smallest int32_t is spelled as a subtraction because 2147483648 does not fit a 32-bit
    // int. A double holds both extremes exactly, so the conversion must lose nothing.
    const MMPoint3d<int32_t> big(2147483647, -2147483647 - 1, 5);
    EXPECT_EQ(P(big), P(2147483647.0, -2147483648.0, 5.0));
    EXPECT_EQ((Q(3, 5) - Q(0, 1)).Length(), 5.0);
    // Padding or a wider member would change the size and stop the build here.
    static_assert(sizeof(MMPoint3d<int32_t>) == 12, "mesh points are three 32-bit integers");
}

TEST(VectorMath, Normalisation)
{
    P v(3, 0, 4);
    EXPECT_TRUE(NormalizeVector(v));
    EXPECT_EQ(v, P(0.6, 0, 0.8));
    // The two functions draw the line differently: NormalizeVector refuses a length of 1e-9 and
    // leaves the vector as it was, while NormalizeIfNonZero scales the same vector to length 1 and
    // leaves only the zero vector alone here.
    P tiny(1e-9, 0, 0);
    EXPECT_FALSE(NormalizeVector(tiny));
    EXPECT_EQ(tiny, P(1e-9, 0, 0));
    NormalizeIfNonZero(tiny);
    EXPECT_EQ(tiny, P(1, 0, 0));
    P zero;
    NormalizeIfNonZero(zero);
    EXPECT_EQ(zero, P());

    Q q(3, 4);
    EXPECT_TRUE(NormalizeVector2D(q));
    EXPECT_EQ(q, Q(0.6, 0.8));
    Q z(0, 0), small(1e-16, 0);
    EXPECT_FALSE(NormalizeVector2D(z));
    EXPECT_FALSE(NormalizeVector2D(small));
    EXPECT_EQ(small, Q(1e-16, 0));
    // This length is accepted while 1e-16 is refused, so the 2D limit lies between them, far below
    // the one used in 3D.
    Q edge(3.1401849173675503e-16, 0);
    EXPECT_TRUE(NormalizeVector2D(edge));
}

TEST(VectorMath, CosAnglePerpendicularAndParameter)
{
    // A zero vector has no direction; the answer is 0, as for perpendicular vectors, instead of
    // the NaN that 0 / 0 would give.
    EXPECT_EQ(CosAngleBetweenVectors(P(1, 0, 0), P()), 0.0);
    // Parallel vectors must give exactly 1 in spite of rounding, because acos of anything above 1
    // is NaN.
    EXPECT_EQ(CosAngleBetweenVectors(P(0.1, 0.7, 0.3), P(0.1, 0.7, 0.3)), 1.0);
    EXPECT_EQ(CosAngleBetweenVectors(P(1, 0, 0), P(-2, 0, 0)), -1.0);
    EXPECT_NEAR(CosAngleBetweenVectors(P(1, 0, 0), P(1, 1, 0)), std::sqrt(0.5), 1e-15);

    // One vector for each axis holding the largest component, then the zero vector, for which a
    // usable non-zero result is still required.
    const P vs[] = {P(3, 1, 2), P(1, 3, 2), P(1, 2, 3), P(0, 0, 0)};
    for (const P& v : vs)
    {
        const P p = GetPerpendicular(v);
        EXPECT_NEAR(DotProduct(p, v), 0.0, 1e-15);
        EXPECT_GT(VectorLength(p), 0.0);
    }
    // The component on the largest axis balances a 1 placed on another axis: (2, 1, 1) . (-0.5, 0,
    // 1) = -1 + 1 = 0. The result is not of unit length.
    EXPECT_EQ(GetPerpendicular(P(2, 1, 1)), P(-0.5, 0, 1));
    EXPECT_EQ(GetPerpendicular(P(1, 2, 1)), P(1, -0.5, 0));

    EXPECT_EQ(SegmentParameter(P(1, 5, 0), P(0, 0, 0), P(4, 0, 0)), 0.25);
    // Coincident segment ends give the middle, 0.5, and no division by zero.
    EXPECT_EQ(SegmentParameter(P(1, 5, 0), P(2, 2, 2), P(2, 2, 2)), 0.5);

    // The plane holds the points with normal . p + offset = 0, here 2z - 4 = 0, so z = 2. The
    // normal need not be of unit length.
    MMPlaneEquation plane{P(0, 0, 2), -4};
    double t = 0;
    P hit;
    ASSERT_TRUE(IntersectPlaneLine(plane, t, hit, P(1, 1, 0), P(0, 0, 1)));
    EXPECT_EQ(t, 2.0);
    EXPECT_EQ(hit, P(1, 1, 2));
    // On a parallel line this function clears its outputs: t and hit held 2 and (1, 1, 2) from the
    // call before. IntersectLinePlane, tested below, leaves its output alone instead.
    EXPECT_FALSE(IntersectPlaneLine(plane, t, hit, P(1, 1, 0), P(1, 0, 0)));
    EXPECT_EQ(t, 0.0);
    EXPECT_EQ(hit, P());
}

TEST(VectorMath, DirectedAngleTurnsAboutTheAxis)
{
    // The angle runs from 0 to 2 pi, counted anticlockwise about the axis. Turning the axis round
    // maps an angle to 2 pi minus it, as in pi / 2 and 3 pi / 2. Without an axis the smaller angle
    // is given, and for equal or opposite vectors the axis makes no difference: 0 stays 0 and pi
    // stays pi.
    const double pi = 3.141592653589793;
    struct Row {
        P from, to, axis;
        double angle;
    } rows[] = {
        {P(1, 0, 0), P(0, 1, 0), P(0, 0, 1), pi / 2},
        {P(1, 0, 0), P(0, 1, 0), P(0, 0, -1), 3 * pi / 2},
        {P(1, 0, 0), P(0, 1, 0), P(0, 0, 0), pi / 2},
        {P(1, 0, 0), P(0, 1, 0), P(0, 0, 7), pi / 2}, // the axis length plays no part
        {P(1, 0, 0), P(-1, 1, 0), P(0, 0, -1), 5 * pi / 4},
        {P(1, 0, 0), P(-1, 1, 0), P(0, 0, 1), 3 * pi / 4},
        {P(1, 0, 0), P(1, 0, 0), P(0, 0, -1), 0},
        {P(1, 0, 0), P(-1, 0, 0), P(0, 0, -1), pi},
        {P(1, 0, 0), P(-1, 0, 0), P(0, 1, 0), pi},
        {P(0, 0, 0), P(0, 1, 0), P(0, 0, 1), pi / 2}, // too short: cosine 0
    };
    for (const Row& r : rows)
        EXPECT_NEAR(DirectedAngleBetweenVectors(r.from, r.to, r.axis), r.angle, 1e-12)
            << r.to.x << " " << r.to.y << " about " << r.axis.z;
    // The cross product as axis never passes pi.
    const P a(0.3, -2, 1), b(-1, 0.5, 0.2);
    P n;
    CrossProduct(n, a, b);
    EXPECT_LE(DirectedAngleBetweenVectors(a, b, n), pi);
    // A NaN in a vector reaches the result, while a NaN in the axis still leaves a number.
    EXPECT_TRUE(std::isnan(DirectedAngleBetweenVectors(P(NAN, 0, 0), b, n)));
    EXPECT_FALSE(std::isnan(DirectedAngleBetweenVectors(a, b, P(NAN, 0, 0))));
}

TEST(LinePlane, MeetingPointAndTheParallelBound)
{
    struct Case {
        P linePoint, normal, planePoint, direction;
        bool meets;
        P point;
    };
    const double bound = kLinePlaneParallel;
    // Rows that miss expect (9, 9, 9), the value out is filled with, so a miss must not touch it.
    // In the second row the parameter is negative (-2/3): the line extends both ways. In the last
    // one z grows by bound for each unit of x and reaches 2 at x = 2 / bound, which shows that the
    // bound itself still counts as meeting.
    const Case cases[] = {
        {P(1, 1, 0), P(0, 0, 1), P(0, 0, 2), P(0, 0, 1), true, P(1, 1, 2)},
        {P(1, 1, 0), P(0, 0, 4), P(0, 0, 2), P(0, 0, -3), true, P(1, 1, 2)}, // neither unit
        {P(0, 0, 5), P(0, 0, 1), P(7, 7, 0), P(1, 0, -1), true, P(5, 0, 0)},
        {P(1, 1, 0), P(0, 0, 1), P(0, 0, 2), P(1, 0, 0), false, P(9, 9, 9)},
        {P(1, 1, 0), P(0, 0, 1), P(0, 0, 2), P(1, 0, bound * 0.99), false, P(9, 9, 9)},
        {P(0, 0, 0), P(0, 0, 1), P(0, 0, 2), P(1, 0, bound), true, P(2 / bound, 0, 2)},
    };
    for (const Case& c : cases) {
        P out(9, 9, 9);
        EXPECT_EQ(IntersectLinePlane(c.linePoint, c.normal, c.planePoint, c.direction, out), c.meets);
        // x can be as large as 2 / bound, so its tolerance grows with the expected value.
        EXPECT_NEAR(out.x, c.point.x, 1e-6 * std::fabs(c.point.x) + 1e-12);
        EXPECT_NEAR(out.y, c.point.y, 1e-12);
        EXPECT_NEAR(out.z, c.point.z, 1e-12);
    }
}

TEST(PickRecords, ExactComparisons)
{
    const MMLine l1(P(0, 0, 0), P(1, 0, 0));
    EXPECT_EQ(l1, MMLine(P(0, 0, 0), P(1, 0, 0)));
    // The order of the two points counts, so a reversed line is a different record.
    EXPECT_NE(l1, MMLine(P(1, 0, 0), P(0, 0, 0)));
    EXPECT_EQ(MMLine(), MMLine(P(-0.0, 0, 0), P()));
    const MMPlane pl(P(0, 0, 0), P(0, 0, 1));
    EXPECT_EQ(pl, MMPlane(P(0, 0, 0), P(0, 0, 1)));
    EXPECT_NE(pl, MMPlane(P(0, 0, 0), P(0, 1, 0)));
    EXPECT_EQ(LineDirection(MMLine(P(1, 1, 1), P(1, 1, 1))), P());
    EXPECT_EQ(LineDirection(MMLine(P(1, 1, 1), P(1, 1, 3))), P(0, 0, 1));
}

TEST(PickRecords, PlaneParallelism)
{
    // The L1 norm of n x m against an open interval.
    const MMPlane base(P(0, 0, 0), P(0, 0, 1));
    EXPECT_TRUE(base.IsParallel(MMPlane(P(5, 5, 5), P(0, 0, -3)), 1e-9));
    // (0, 0, 1) x (0.01, 0.02, 1) = (-0.02, 0.01, 0), whose L1 norm is 0.03: inside 0.0301, but
    // not inside 0.03, as the bound itself is excluded.
    EXPECT_TRUE(base.IsParallel(MMPlane(P(), P(0.01, 0.02, 1)), 0.0301));
    EXPECT_FALSE(base.IsParallel(MMPlane(P(), P(0.01, 0.02, 1)), 0.03));
    EXPECT_FALSE(base.IsParallel(MMPlane(P(), P(0, 1, 0)), 0.5));
    // A zero tolerance admits nothing, not even the same plane.
    EXPECT_FALSE(base.IsParallel(base, 0.0));
}

TEST(PlanarPredicates, Distances)
{
    EXPECT_EQ(DistanceToDirection2D(Q(2, 0), Q(5, 3)), 3.0);
    EXPECT_EQ(DistanceToDirection2D(Q(0, 0), Q(3, 4)), 5.0);
    EXPECT_EQ(DistanceToLine2D(Q(5, 4), Q(1, 0), Q(0, 1)), 3.0);
    // A direction this short counts as none, and the distance to the base point is returned: from
    // (3, 5) to (0, 1) it is 5.
    EXPECT_EQ(DistanceToLine2D(Q(3, 5), Q(1e-17, 0), Q(0, 1)), 5.0);
    EXPECT_EQ(DistanceToLine3D(P(1, 3, 4), P(2, 0, 0), P(0, 0, 0)), 5.0);
    EXPECT_EQ(DistanceToLine3D(P(1, 2, 2), P(0, 0, 0), P(0, 0, 0)), 3.0);
    EXPECT_EQ(ProjectionParameter(P(1, 3, 4), P(2, 0, 0), P(0, 0, 0)), 0.5);
    // Without a direction the parameter is 0 here, whereas SegmentParameter and
    // ProjectionParameterOnLine answer 0.5.
    EXPECT_EQ(ProjectionParameter(P(1, 3, 4), P(0, 0, 0), P(0, 0, 0)), 0.0);
    EXPECT_EQ(CosAngle2D(Q(0, 0), Q(1, 0)), 0.0);
    EXPECT_EQ(CosAngle2D(Q(2, 0), Q(1, 0), Q(0, 3), Q(0, 1)), 0.0);
}

TEST(PlanarPredicates, ProjectionOnLineAndPlaneFromPointAndNormal)
{
    // (end, start, point): a quarter of the way; coincident line points give the middle.
    EXPECT_EQ(ProjectionParameterOnLine(P(4, 0, 0), P(0, 0, 0), P(1, 7, -2)), 0.25);
    EXPECT_EQ(ProjectionParameterOnLine(P(3, 3, 3), P(3, 3, 3), P(9, 0, 0)), 0.5);

    MMPlaneEquation plane;
    const double point[3] = {0, 0, 5}, normal[3] = {0, 0, 2};
    MakePlaneFromPointAndNormal(plane, point, normal);
    EXPECT_EQ(plane.normal, P(0, 0, 1));
    EXPECT_EQ(plane.offset, -5.0);

    // Despite its name this plane is overwritten: a zero normal gives an all-zero plane, not the
    // old values. Comparing with -0.0 accepts a zero of either sign.
    MMPlaneEquation kept{P(1, 2, 3), 4};
    const double zero[3] = {0, 0, 0};
    MakePlaneFromPointAndNormal(kept, point, zero);
    EXPECT_EQ(kept.normal, P(0, 0, 0));
    EXPECT_EQ(kept.offset, -0.0);
}

TEST(PlanarPredicates, FootOnSegmentFillsItsOutputsBeyondTheEnd)
{
    double t = 0, dist = 0;
    P foot;
    EXPECT_TRUE(FootOnSegment(P(1, 1, 0), P(0, 0, 0), P(2, 0, 0), t, foot, dist));
    EXPECT_EQ(t, 0.5);
    // Beyond the end the result is false, yet t = 5 / 2 is not clamped, and foot and dist refer to
    // the endless line.
    EXPECT_FALSE(FootOnSegment(P(5, 1, 0), P(0, 0, 0), P(2, 0, 0), t, foot, dist));
    EXPECT_EQ(t, 2.5);
    EXPECT_EQ(foot, P(5, 0, 0));
    EXPECT_EQ(dist, 1.0);
}

TEST(PlanarPredicates, LineIntersection)
{
    // Each line is two points as x0, y0, x1, y1.
    const double xAxis[4] = {0, 0, 1, 0}, vertical[4] = {0.5, -1, 0.5, 1}, parallel[4] = {0, 1, 1, 1};
    Q out(9, 9);
    ASSERT_TRUE(LineIntersection2D(xAxis, vertical, 1e-12, out));
    EXPECT_EQ(out, Q(0.5, 0));
    out = Q(9, 9);
    EXPECT_FALSE(LineIntersection2D(xAxis, parallel, 1e-12, out));
    EXPECT_EQ(out, Q(9, 9));
}

TEST(PlanarPredicates, LineEquationTable)
{
    struct Case
    {
        double l[4];
        double a, b, c;
    };
    // The coefficients satisfy a x + b y + c = 0: for (0, 1) to (2, 5), 2x - y + 1 is 0 at both
    // points. Axis-parallel lines away from the origin are scaled to c = 1, so x = 2 becomes -0.5x
    // + 1 = 0.
    const Case cases[] = {
        {{2, 0, 2, 5}, -0.5, 0, 1},
        {{0, 0, 0, 5}, 1, 0, 0},
        {{0, 1, 2, 5}, 2, -1, 1},
        {{0, 4, 3, 4}, 0, -0.25, 1},
        {{1, 0, 3, 0}, 0, 1, 0},
    };
    for (const auto& c : cases)
    {
        // Starting from 9 shows that the zeros in the table are really written.
        double a = 9, b = 9, cc = 9;
        LineEquation2D(c.l, 1e-9, a, b, cc);
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(b, c.b);
        EXPECT_EQ(cc, c.c);
    }
}

TEST(PlanarPredicates, SegmentsIntersectTable)
{
    struct Case
    {
        const char* name;
        Q a0, a1, b0, b1;
        double tolerance;
        bool expected;
    };
    // The tolerance does more than widen the test. Collinear segments that only touch end to end
    // intersect with tolerance 0 but not with 1e-9, and a shared corner is no intersection with
    // either. An end inside the other segment does count.
    const Case cases[] = {
        {"crossing diagonals", Q(0, 0), Q(1, 1), Q(0, 1), Q(1, 0), 0, true},
        {"crossing diagonals, tolerance", Q(0, 0), Q(1, 1), Q(0, 1), Q(1, 0), 1e-9, true},
        {"shared end only", Q(0, 0), Q(1, 0), Q(1, 0), Q(1, 1), 1e-9, false},
        {"shared end, tolerance 0", Q(0, 0), Q(1, 0), Q(1, 0), Q(1, 1), 0, false},
        {"T junction", Q(0, 0), Q(2, 0), Q(1, 0), Q(1, 1), 1e-9, true},
        {"apart", Q(0, 0), Q(1, 0), Q(0, 1), Q(1, 1), 0, false},
        {"same line, apart", Q(0, 0), Q(1, 0), Q(2, 0), Q(3, 0), 0, false},
        {"collinear overlap", Q(0, 0), Q(2, 0), Q(1, 0), Q(3, 0), 1e-9, true},
        {"collinear end to end, tolerance", Q(0, 0), Q(1, 0), Q(1, 0), Q(2, 0), 1e-9, false},
        {"collinear end to end, tolerance 0", Q(0, 0), Q(1, 0), Q(1, 0), Q(2, 0), 0, true},
        {"vertical collinear overlap", Q(0, 0), Q(0, 2), Q(0, 1), Q(0, 3), 1e-9, true},
        {"one side", Q(0, 0), Q(2, 0), Q(0, 1), Q(1, 0.5), 0, false},
        // An end point within the tolerance of the other segment, outside its exact box.
        {"T junction short of the line", Q(0, 0), Q(2, 0), Q(1, 1e-17), Q(1, 1), 3.140185e-16, true},
        {"T junction short, other order", Q(1, 1e-17), Q(1, 1), Q(0, 0), Q(2, 0), 3.140185e-16, true},
        {"end to end, other order, tolerance 0", Q(1, 0), Q(2, 0), Q(0, 0), Q(1, 0), 0, true},
        {"end on a steep segment's side", Q(1e-20, 0.5), Q(2, 0.5), Q(0, 0), Q(1e-20, 1), 3.140185e-16, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SegmentsIntersect2D(c.a0, c.a1, c.b0, c.b1, c.tolerance), c.expected) << c.name;
}
