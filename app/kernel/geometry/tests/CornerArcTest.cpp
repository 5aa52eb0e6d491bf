/*
 * Checks the rounding of a corner between two segments by an arc approximated with chords, and the
 * function that chooses the number of chords. A new CornerArc already holds a computed right-angle
 * corner; after changing its fields, Compute must run before the results are read. Points run from
 * the incoming segment to the outgoing one, one more than there are chords.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include "kernel/geometry/shapes/CornerArc.h"
#include "kernel/geometry/shapes/MMArc.h"
#include "kernel/geometry/VectorMath.h"

namespace {

using P = MMPoint3d<double>;

void ExpectNear(const P& a, const P& b, double eps = 1e-12)
{
    EXPECT_LE(VectorLength(a - b), eps) << "(" << a.x << ", " << a.y << ", " << a.z << ")";
}

} // namespace

TEST(CornerArc, DefaultRightAngleCorner)
{
    const CornerArc arc;
    EXPECT_DOUBLE_EQ(arc.GetAngle(), std::acos(-1.0) / 2);
    // With radius 0.5 and tolerance 0.01 a chord may span 2 * acos(1 - 0.01 / 0.5) = 0.4007
    // radians; a quarter turn holds 3.92 of these, rounded to 4.
    ASSERT_EQ(arc.GetSegmentCount(), 4);
    ASSERT_EQ(arc.GetPointCount(), 5);
    ExpectNear(arc.GetCentre(), {0.5, 0.5, 0});
    ExpectNear(arc.GetPoint(0), {0.5, 0, 0});
    ExpectNear(arc.GetPoint(4), {0, 0.5, 0});
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(VectorLength(arc.GetPoint(i) - arc.GetCentre()), 0.5, 1e-12) << i;
    // The middle point lies on the bisector, the arc bulging towards the corner.
    const double m = 0.5 - 0.5 / std::sqrt(2.0);
    ExpectNear(arc.GetPoint(2), {m, m, 0});
}

TEST(CornerArc, StraightOnOrBackGivesTheCornerAlone)
{
    CornerArc arc;
    // The previous point lies on the positive x axis. The first two go straight on, the third
    // turns back on itself and the last has no length; none of them defines an arc.
    const P nexts[] = {{-1, 0, 0}, {-5, 0, 0}, {1, 0, 0}, {0, 0, 0}};
    for (const P& n : nexts) {
        arc.next = n;
        arc.Compute();
        EXPECT_EQ(arc.GetSegmentCount(), 0);
        ASSERT_EQ(arc.GetPointCount(), 1);
        EXPECT_EQ(arc.GetPoint(0), (P{0, 0, 0}));
    }
}

TEST(CornerArc, ShortSegmentShrinksTheRadiusToItsMiddle)
{
    struct Case {
        P previous, next;
        P firstPoint, lastPoint;
    } cases[] = {
        {{0.4, 0, 0}, {0, 3, 0}, {0.2, 0, 0}, {0, 0.2, 0}}, // incoming segment short
        {{3, 0, 0}, {0, 0.6, 0}, {0.3, 0, 0}, {0, 0.3, 0}}, // outgoing segment short
    };
    // The arc may use at most half of a segment. In a right angle the tangent length equals the
    // radius, so an incoming segment of 0.4 cuts the radius from 0.5 to 0.2.
    for (const Case& c : cases) {
        CornerArc arc;
        arc.previous = c.previous;
        arc.next = c.next;
        arc.tolerance = 0.001;
        arc.Compute();
        ASSERT_GT(arc.GetSegmentCount(), 0);
        EXPECT_NEAR(arc.GetEffectiveRadius(), c.firstPoint.x, 1e-12);
        ExpectNear(arc.GetPoint(0), c.firstPoint);
        ExpectNear(arc.GetPoint(arc.GetSegmentCount()), c.lastPoint);
    }
}

TEST(CornerArc, ObtuseCornerInSpaceIsTangentToBothSegments)
{
    CornerArc arc;
    arc.corner = {1, 2, 3};
    arc.previous = {1, 2, -7};       // coming up along z
    arc.next = {1, 2 + 8, 3 + 6};    // leaving at 53.13 degrees from z
    arc.radius = 2;
    arc.tolerance = 0.001;
    arc.Compute();
    const int k = arc.GetSegmentCount();
    ASSERT_GT(k, 2);
    const double angle = std::atan2(8.0, 6.0);
    EXPECT_NEAR(arc.GetAngle(), angle, 1e-12);
    // The tangent points lie radius * tan(angle / 2) from the corner, here 2 * 0.5 = 1. Both
    // segments are 10 long, so the radius is not reduced.
    const double tangent = 2 * std::tan(angle / 2);
    ExpectNear(arc.GetPoint(0), {1, 2, 3 - tangent}, 1e-9);
    ExpectNear(arc.GetPoint(k), P{1, 2, 3} + P{0, 0.8, 0.6} * tangent, 1e-9);
    for (int i = 0; i <= k; ++i)
        EXPECT_NEAR(VectorLength(arc.GetPoint(i) - arc.GetCentre()), 2.0, 1e-9) << i;
    // The chord error stays within the tolerance.
    const double chord = VectorLength(arc.GetPoint(1) - arc.GetPoint(0));
    // The left side is the gap between chord and arc at the middle. The factor 1.5 leaves room
    // because the chord count is rounded to nearest, so a chord can be a little longer than the
    // tolerance asks.
    EXPECT_LE(2.0 - std::sqrt(4.0 - chord * chord / 4), 0.001 * 1.5);
}

TEST(CornerArc, PointStoreGrowsAndIsReused)
{
    CornerArc arc;
    arc.tolerance = 1e-6;
    arc.Compute();
    const int many = arc.GetSegmentCount();
    // The fine tolerance gives about 393 chords. Going back to 4 must then show the new end point
    // at index 4, not one left from the long run.
    EXPECT_GT(many, 100);
    arc.tolerance = 0.01;
    arc.Compute();
    EXPECT_EQ(arc.GetSegmentCount(), 4);
    ExpectNear(arc.GetPoint(4), {0, 0.5, 0});
}

TEST(CornerArcSegmentCount, TableOfCases)
{
    const double pi = std::acos(-1.0);
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double angle, radius, tolerance;
        int count;
    } cases[] = {
        {"quarter circle", pi / 2, 0.5, 0.01, 4},
        {"negative angle", -pi / 2, 0.5, 0.01, 4},
        {"rounds to nearest, down", 0.2, 0.5, 0.01, 0},          // 0.2 / 0.4006 = 0.499
        {"rounds to nearest, up", 0.21, 0.5, 0.01, 1},           // 0.524
        {"tolerance 0 counts as 1", pi, 10, 0, int(pi / (2 * std::acos(0.9)) + 0.5)},
        {"radius 0", pi, 0, 0.01, 1},
        {"tolerance beyond the diameter", pi / 2, 0.5, 5, 1},
        {"tolerance beyond the diameter, full turn", 4 * pi, 0.5, 5, 2},
        {"not finite", inf, 0.5, 0.01, 0},
        {"tolerance far below the radius", pi, 1e300, 1e-300, kMaxArcSegments},
    };
    // For tolerance 0 the value 1 steps in: 1 - 1 / 10 = 0.9 gives a ratio of 3.48 and so 3
    // chords. In the last case 1e-300 / 1e300 underflows to 0, which would make the chord's span
    // 0, so the count is expected at its upper limit.
    for (const Case& c : cases)
        EXPECT_EQ(CornerArcSegmentCount(c.angle, c.radius, c.tolerance), c.count) << c.name;
    // The landed count keeps its own rule: rounding up, never 0.
    EXPECT_EQ(ArcSegmentCount(0.2, 0.5, 0.01), 1);
}

TEST(CornerArc, HugeToleranceStillGivesOneChord)
{
    CornerArc arc;
    arc.tolerance = 5;
    arc.Compute();
    // The tolerance exceeds the diameter, yet both tangent points must be kept, so the corner is
    // cut by a single chord.
    ASSERT_EQ(arc.GetSegmentCount(), 1);
    ExpectNear(arc.GetPoint(0), {0.5, 0, 0});
    ExpectNear(arc.GetPoint(1), {0, 0.5, 0});
}
