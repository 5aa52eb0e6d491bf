// The records the picking modes keep compare exactly, number by number; the move and
// vector helpers of the modes that follow a picked line.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kernel/geometry/VectorMath.h"
#include "kernel/geometry/shapes/MMArc.h"
#include "kernel/geometry/shapes/MMCylinder.h"
#include "kernel/geometry/shapes/MMLine.h"
#include "kernel/geometry/shapes/MMSphere.h"

namespace {
using P = MMPoint3d<double>;
// NaN compares unequal to everything, itself included, so the rows built on it tell a numeric
// comparison from a bytewise one.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The start lies 5 along x from the centre, matching the radius. The ends used below, (1, 7, 3)
// and (1, -3, 3), lie 5 from the centre along y, so those two arcs share the circle and differ in
// their end alone.
MMArc Arc(const P& end)
{
    MMArc a;
    a.centre = P(1, 2, 3);
    a.normal = P(0, 0, 1);
    a.radius = 5;
    a.start = P(6, 2, 3);
    a.end = end;
    return a;
}

TEST(PickRecords, ComparisonsAreExactAndNumeric)
{
    // The comparison runs while the table is built: equal holds its outcome and same the outcome
    // expected. For a row using != a true outcome means the records differ.
    struct Case {
        const char* what;
        bool equal;
        bool same;
    };
    const MMLine line(P(1, 2, 3), P(4, 5, 6));
    const MMLine nanLine(P(kNaN, 0, 0), P(1, 1, 1));
    const MMPlane zeroPlane;
    // -0.0 equals 0.0 as a number although its bits differ, so this plane must match the default
    // one; comparing memory would tell them apart.
    const MMPlane negativeZeros(P(-0.0, 0, -0.0), P(0, -0.0, 0));
    const MMPlane onlyNormal(P(0, 0, 0), P(0, 0, 1));
    const double tri[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // The corners of tri in the same cyclic order but starting from its second one. It is the same
    // triangle in space, yet the comparison goes position by position and must report a
    // difference.
    const double rotated[9] = {1, 0, 0, 0, 1, 0, 0, 0, 0};
    const double signedZeroTri[9] = {-0.0, 0, 0, 1, 0, 0, 0, 1, -0.0};
    // A single NaN, in the z of the second corner, is enough to make the whole triangle unequal to
    // itself.
    const double nanTri[9] = {0, 0, 0, 1, 0, kNaN, 0, 1, 0};
    const MMArc arc = Arc(P(1, 7, 3));
    const MMArc nanArc = Arc(P(1, kNaN, 3));
    const MMCylinder tube(line, 2), wider(line, 2.5);
    MMSphere ball, negativeBall;
    negativeBall.radius = -0.0;

    const Case cases[] = {
        {"a NaN line is not even equal to itself", nanLine == nanLine, false},
        {"a NaN line differs from itself", nanLine != nanLine, true},
        {"negative zeros make an empty plane", negativeZeros == zeroPlane, true},
        {"a plane with only a normal is not empty", onlyNormal == zeroPlane, false},
        {"a triangle equals itself", TrianglesEqual(tri, tri), true},
        {"corners in another order differ", TrianglesEqual(tri, rotated), false},
        {"-0 corners equal 0 corners", TrianglesEqual(tri, signedZeroTri), true},
        {"a NaN triangle is not equal to itself", TrianglesEqual(nanTri, nanTri), false},
        {"an arc equals its copy", arc == MMArc(arc), true},
        {"arcs differing only in the end differ", arc != Arc(P(1, -3, 3)), true},
        {"a NaN arc is not equal to itself", nanArc == nanArc, false},
        {"a NaN arc differs from itself", nanArc != nanArc, true},
        {"cylinders with other radii differ", tube == wider, false},
        {"cylinders with equal axes and radii", tube == MMCylinder(MMLine(line), 2), true},
        {"a -0 radius sphere equals the zero sphere", negativeBall == ball, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.equal, c.same) << c.what;
}

TEST(PickRecords, ConstructionZeroesEveryField)
{
    // Default construction has to set the axis and the radius, because picking code can compare a
    // fresh record with an empty one.
    const MMCylinder cylinder;
    EXPECT_EQ(cylinder, MMCylinder(MMLine(P(0, 0, 0), P(0, 0, 0)), 0));
    EXPECT_EQ(MMPlane(), MMPlane(P(0, 0, 0), P(0, 0, 0)));
}

TEST(PickRecords, RoundToStepRoundsTheLengthHalfDown)
{
    using I = MMPoint3d<int32_t>;
    struct Case {
        I in;
        int32_t step;
        I out;
    };
    // The length is rounded to a multiple of the step and the components are scaled to fit. In the
    // last row the length is about 3.037e9, more than an int32_t holds, so it needs a wider type
    // on the way; it rounds to 3e9, and 3e9 / sqrt(2) truncates to 2121320343.
    const Case cases[] = {
        {I(25, 0, 0), 10, I(20, 0, 0)},   // remainder exactly half a step rounds down
        {I(25, 5, 0), 10, I(29, 5, 0)},   // length 25.5, rounded to 30, components truncated
        {I(-25, 0, 0), 10, I(-20, 0, 0)}, // truncation toward zero keeps the sign
        {I(7, 0, 0), 10, I(10, 0, 0)},    // below one step, rounded up
        {I(0, 3, 4), 10, I(0, 0, 0)},     // length 5: half a step, rounded down to none
        {I(0, 0, 8), 5, I(0, 0, 10)},     // odd step: integer half is 2
        {I(0, 0, 7), 5, I(0, 0, 5)},
        {I(0, 0, 0), 10, I(0, 0, 0)},
        {I(13, 4, 1), 0, I(13, 4, 1)},  // no step, no rounding
        {I(13, 4, 1), -3, I(13, 4, 1)}, // a negative step is no step
        {I(2147483647, 2147483647, 0), 1000000000, I(2121320343, 2121320343, 0)},
    };
    for (const Case& c : cases) {
        const I got = RoundToStep(c.in, c.step);
        EXPECT_EQ(got, c.out) << c.in.x << "," << c.in.y << "," << c.in.z << " step " << c.step << " gave " << got.x
                              << "," << got.y << "," << got.z;
    }
}

TEST(PickRecords, NormalizeVector2DLeavesShortVectors)
{
    struct Case {
        double x, y;
        bool ok;
        double ox, oy;
    };
    // A refused vector must come back unchanged, so the expected output of those rows repeats the
    // input.
    const Case cases[] = {
        {3, 4, true, 0.6, 0.8},
        {0, 0, false, 0, 0},
        {1e-16, 0, false, 1e-16, 0},
        {geo::kZeroLength2D, 0, true, 1, 0}, // the threshold itself is still normalised
    };
    for (const Case& c : cases) {
        // Normalisation works in place, so each row gets its own copy.
        MMPoint2d<double> v(c.x, c.y);
        EXPECT_EQ(NormalizeVector2D(v), c.ok) << c.x << "," << c.y;
        EXPECT_DOUBLE_EQ(v.x, c.ox);
        EXPECT_DOUBLE_EQ(v.y, c.oy);
    }
}
} // namespace
