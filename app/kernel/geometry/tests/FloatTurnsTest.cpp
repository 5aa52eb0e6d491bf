/*
 * Builds single-precision rigid transforms from angles, a matrix, pairs of directions and an axis,
 * and checks where they carry known points; the last test covers double-precision line distance
 * and plane projection. Apply reads only linear and translation, so ExpectRotationWithInverse is
 * what ties inverseLinear to them. Setters that return a bool must answer false on input with no
 * defined turn and leave the transform as it was. The tests share no state.
 */
#include "kernel/geometry/VectorMath.h"
#include "kernel/geometry/predicates/PlanarPredicates.h"
#include "kernel/geometry/transforms/MMFloatTransform.h"
#include "kernel/geometry/transforms/MMTransform.h"

#include "FloatTurnsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using floatturnstest::P;
using floatturnstest::Apply;
using floatturnstest::ExpectNear;
using floatturnstest::ExpectRotationWithInverse;

TEST(FloatTransform, RotationFromAnglesTurnsXThenYThenZ)
{
    MMFloatTransform t;
    const float centre[3] = {0, 0, 0};
    // Y goes to Z about x, then Z to X about y.
    t.SetRotationFromAngles(90, 90, 0, centre);
    // This point tells the orders apart: y before x would leave it at (0, 0, 1).
    ExpectNear(Apply(t, P(0, 1, 0)), P(1, 0, 0));
    ExpectRotationWithInverse(t);
    t.SetRotationFromAngles(10, -35, 170, centre);
    ExpectRotationWithInverse(t);
}

TEST(FloatTransform, MatrixRoundTripHoldsToSinglePrecision)
{
    MMFloatTransform t;
    const float centre[3] = {4, -2, 7};
    t.SetRotationFromAngles(12, 34, 56, centre);
    // Moves the translation off the value that the centre alone implies, so the round trip must
    // carry it separately from linear.
    t.translation[1] += 3.0f;
    MMTransformMatrix m;
    t.ToMatrix(m);
    MMFloatTransform back;
    back.SetFromMatrix(m);
    for (int i = 0; i < 3; ++i) {
        // Rotation entries stay within 1, but translation grows with the centre, so its float
        // rounding is coarser and gets the wider tolerance.
        EXPECT_NEAR(back.translation[i], t.translation[i], 1e-5);
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(back.linear[i][j], t.linear[i][j], 1e-6);
            EXPECT_NEAR(back.inverseLinear[i][j], t.inverseLinear[i][j], 1e-6);
        }
    }
}

TEST(FloatTransform, RotationFromDirections)
{
    const struct {
        P from, to;
    } cases[] = {
        {P(1, 0, 0), P(0, 1, 0)},
        {P(1, 2, 3), P(-3, 1, 0.5)},
        {P(1, 2, 3), P(-1, -2, -3)},   // opposite: about a perpendicular
        {P(0, 0, 2), P(0, 0, -5)},     // opposite along an axis
        {P(1, 1, 0), P(2, 2, 0)},      // parallel: no turn
    };
    for (const auto& c : cases) {
        MMFloatTransform t;
        const P centre(1, -1, 2);
        ASSERT_TRUE(t.SetRotationFromDirections(c.from, c.to, centre));
        // Subtracting the image of the centre cancels the translation. Both sides are then
        // normalised because a turn keeps length while from and to may differ in it.
        P turned = Apply(t, centre + c.from) - Apply(t, centre), want = c.to;
        NormalizeVector(turned);
        NormalizeVector(want);
        ExpectNear(turned, want, 1e-6);
        ExpectNear(Apply(t, centre), centre, 1e-5);
        ExpectRotationWithInverse(t);
        // Exact comparison with zero works because these small whole components multiply without
        // rounding; only the two opposite pairs enter.
        if (DotProduct(c.from, c.to) < 0 && VectorLength(Cross(c.from, c.to)) == 0.0) {
            // A half turn R = 2kk' - I: (R + I) u = 2k(k.u) vanishes when the axis k is
            // perpendicular to u.
            P sum;
            for (int i = 0; i < 3; ++i)
                sum[i] = t.linear[i][0] * c.from.x + t.linear[i][1] * c.from.y + t.linear[i][2] * c.from.z +
                         c.from[i];
            ExpectNear(sum, P(0, 0, 0), 1e-6);
        }
    }
    // The float form agrees on opposite vectors.
    MMFloatTransform f;
    const float from[3] = {1, 2, 3}, to[3] = {-1, -2, -3}, centre[3] = {0, 0, 0};
    f.SetRotationFromTo(from, to, centre);
    ExpectNear(Apply(f, P(1, 2, 3)), P(-1, -2, -3), 1e-5);

    MMFloatTransform untouched;
    untouched.SetIdentity();
    // A rotation about the origin would write 0 here, so 9 shows whether a refused call touched
    // the translation.
    untouched.translation[0] = 9.0f;
    EXPECT_FALSE(untouched.SetRotationFromDirections(P(0, 0, 0), P(1, 0, 0), P(0, 0, 0)));
    EXPECT_FALSE(untouched.SetRotationFromDirections(P(1, 0, 0), P(0, 0, 0), P(0, 0, 0)));
    EXPECT_EQ(untouched.translation[0], 9.0f);
    EXPECT_EQ(untouched.linear[0][0], 1.0f);
}

TEST(FloatTransform, RotationAboutAxis)
{
    MMFloatTransform t;
    // Only the parts perpendicular to the axis count.
    ASSERT_TRUE(t.SetRotationAboutAxis(P(1, 1, 0), P(1, 0, 5), P(0, 3, -2), P(0, 0, 2)));
    // Across the axis, from is (1, 0) and to is (0, 3): a quarter turn. Relative to the centre the
    // point goes from (1, 0, 0) to (0, 1, 0), hence (1, 2, 0).
    ExpectNear(Apply(t, P(2, 1, 0)), P(1, 2, 0));
    ExpectNear(Apply(t, P(1, 1, 7)), P(1, 1, 7));
    ExpectRotationWithInverse(t);
    ASSERT_TRUE(t.SetRotationAboutAxis(P(0, 0, 0), P(1, 0, 0), P(-1, 0, 0), P(0, 1, 0)));
    ExpectNear(Apply(t, P(1, 0, 0)), P(-1, 0, 0));
    // Refused for a zero axis, and for a from that lies along the axis and so has no perpendicular
    // part.
    const struct {
        P from, to, axis;
    } refused[] = {{P(1, 0, 0), P(0, 1, 0), P(0, 0, 0)}, {P(0, 0, 1), P(0, 1, 0), P(0, 0, 1)}};
    for (const auto& c : refused) {
        MMFloatTransform u;
        u.SetIdentity();
        EXPECT_FALSE(u.SetRotationAboutAxis(P(0, 0, 0), c.from, c.to, c.axis));
        EXPECT_EQ(u.linear[0][0], 1.0f);
    }
}

TEST(VectorMath, PointLineDistanceAndPlaneProjection)
{
    // x is the point, q a point on the line and d its direction, of unit length in every row.
    const struct {
        P x, q, d;
        double want;
    } lines[] = {
        {P(0, 3, 4), P(0, 0, 0), P(1, 0, 0), 5.0},
        {P(7, 0, 0), P(0, 0, 0), P(1, 0, 0), 0.0},
        {P(2, 1e-4, 0), P(0, 0, 0), P(1, 0, 0), 0.0},   // squared 1e-8: below 2^-26
        {P(2, 2e-4, 0), P(0, 0, 0), P(1, 0, 0), 2e-4},
        {P(1, 1, 1), P(1, 1, 0), P(0, 0, 1), 0.0},
    };
    for (const auto& c : lines)
        EXPECT_NEAR(PointLineDistance(c.x, c.q, c.d), c.want, 1e-12);

    P projected;
    // The result is the signed distance along the unit normal: 6 - 1 = 5, not the 10 that the raw
    // normal of length 2 would give.
    EXPECT_DOUBLE_EQ(ProjectPointOnPlane(P(0, 0, 1), P(3, 4, 6), P(0, 0, 2), projected), 5.0);
    EXPECT_EQ(projected, P(3, 4, 1));
    EXPECT_DOUBLE_EQ(ProjectPointOnPlane(P(0, 0, 1), P(3, 4, -1), P(0, 0, 1), projected), -2.0);
    EXPECT_EQ(projected, P(3, 4, 1));
    // A normal too short to normalise is taken as it is.
    EXPECT_DOUBLE_EQ(ProjectPointOnPlane(P(0, 0, 0), P(1, 1, 1), P(0, 0, 0), projected), 0.0);
    EXPECT_EQ(projected, P(1, 1, 1));
}
