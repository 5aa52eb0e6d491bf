#include "kernel/geometry/alignment/MCoordinateFrame.h"

#include "kernel/geometry/VectorMath.h"
#include "kernel/geometry/transforms/MMFloatTransform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using P = MMPoint3d<double>;

P Apply(const MMFloatTransform& t, const P& p)
{
    P r;
    for (int i = 0; i < 3; ++i)
        r[i] = t.linear[i][0] * p.x + t.linear[i][1] * p.y + t.linear[i][2] * p.z + t.translation[i];
    return r;
}

void ExpectNear(const P& a, const P& b, double tol = 1e-6)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// linear . inverseLinear is the identity, and linear is a rotation.
void ExpectRotationWithInverse(const MMFloatTransform& t, double tol = 1e-6)
{
    float product[3][3];
    MultiplyMatrixF(product, t.linear, t.inverseLinear);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(product[i][j], i == j ? 1.0 : 0.0, tol);
            EXPECT_NEAR(t.linear[i][j], t.inverseLinear[j][i], tol);
        }
}
} // namespace

TEST(CoordinateFrame, TransformRebuildsAxesAsColumnsAndRows)
{
    MCoordinateFrame frame;
    frame.translation[0] = 1.0f;
    MMFloatTransform t;
    const float centre[3] = {0, 0, 0};
    t.SetRotationFromAngles(0, 0, 90, centre);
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
    const float x[3] = {0, 0, 1}, y[3] = {1, 0, 0}, z[3] = {0, 1, 0};
    SetFrameAxes(frame, x, y, z);
    ExpectNear(frame.Axis(0), P(0, 0, 1), 0.0);
    ExpectNear(frame.Axis(1), P(1, 0, 0), 0.0);
    ExpectNear(frame.Axis(2), P(0, 1, 0), 0.0);
    ExpectRotationWithInverse(frame, 0.0);
}

TEST(CoordinateFrame, RotateAboutACentre)
{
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
