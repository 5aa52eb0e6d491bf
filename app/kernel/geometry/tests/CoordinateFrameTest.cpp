/*
 * Checks that a coordinate frame keeps its axes, its origin and its stored inverse in step when it
 * is transformed, given new axes or rotated about a centre. Expected axes and origins are written
 * out by hand.
 */
#include "kernel/geometry/alignment/MCoordinateFrame.h"

#include "kernel/geometry/VectorMath.h"
#include "kernel/geometry/transforms/MMFloatTransform.h"

#include "FloatTurnsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using floatturnstest::P;
using floatturnstest::ExpectNear;
using floatturnstest::ExpectRotationWithInverse;

TEST(CoordinateFrame, TransformRebuildsAxesAsColumnsAndRows)
{
    MCoordinateFrame frame;
    frame.translation[0] = 1.0f;
    MMFloatTransform t;
    const float centre[3] = {0, 0, 0};
    t.SetRotationFromAngles(0, 0, 90, centre);
    // The new frame has the standard axes and its origin is moved to (1, 0, 0). The quarter turn
    // takes that to (0, 1, 0), and this shift lifts it to (0, 1, 5).
    t.translation[2] = 5.0f;
    TransformFrame(frame, t);
    ExpectNear(frame.Origin(), P(0, 1, 5));
    const P axes[3] = {P(0, 1, 0), P(-1, 0, 0), P(0, 0, 1)};
    for (int a = 0; a < 3; ++a) {
        ExpectNear(frame.Axis(a), axes[a]);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(frame.inverseLinear[a][i], frame.linear[i][a]);
    }
    EXPECT_TRUE(frame.valid);
}

TEST(CoordinateFrame, SetFrameAxes)
{
    MCoordinateFrame frame;
    // The axes in cyclic order, still right-handed; zeros and ones need no rounding, so the
    // tolerance can be 0.
    const float x[3] = {0, 0, 1}, y[3] = {1, 0, 0}, z[3] = {0, 1, 0};
    SetFrameAxes(frame, x, y, z);
    ExpectNear(frame.Axis(0), P(0, 0, 1), 0.0);
    ExpectNear(frame.Axis(1), P(1, 0, 0), 0.0);
    ExpectNear(frame.Axis(2), P(0, 1, 0), 0.0);
    ExpectRotationWithInverse(frame, 0.0);
}

TEST(CoordinateFrame, RotateAboutACentre)
{
    // In the first case the origin lies at (-1, 0, 0) from the centre, turns to (0, -1, 0) and so
    // ends at (1, -1, 0).
    const struct {
        float angles[3];
        P axisX, origin;
    } cases[] = {
        {{0, 0, 90}, P(0, 1, 0), P(1, -1, 0)},    // turned about z through (1, 0, 0)
        {{0, 90, 0}, P(0, 0, -1), P(1, 0, 1)},    // about y
        {{90, 0, 0}, P(1, 0, 0), P(0, 0, 0)},     // about x: X itself stays
        {{0, 0, 0}, P(1, 0, 0), P(0, 0, 0)},
    };
    for (const auto& c : cases) {
        MCoordinateFrame frame;
        RotateFrame(frame, 1, 0, 0, c.angles[0], c.angles[1], c.angles[2]);
        ExpectNear(frame.Axis(0), c.axisX);
        ExpectNear(frame.Origin(), c.origin);
        ExpectRotationWithInverse(frame);
    }
}
