/*
 * Tests the geometry behind views and picking: rotation angles, window to viewport mapping, picked
 * frames and the tilt of a reference plane. The rotation tests go from angles to a matrix, back to
 * angles and to a second matrix, then compare the two matrices. The other tests compare against
 * values worked out by hand, including degenerate and refused input.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/geometry/VectorMath.h"
#include "kernel/geometry/shapes/PickedFrames.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/geometry/transforms/ViewMapping.h"

namespace {

using P = MMPoint3d<double>;

void ExpectNear(const P& a, const P& b, double tol = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

} // namespace

TEST(RotationAngles, ExtractedAnglesRebuildTheRotation)
{
    const double cases[][3] = {{10, 20, 30}, {-70, 0, 30}, {0, 0, 0}, {-120, 45, -150}, {5, -80, 170}};
    for (const auto& c : cases) {
        MMTransformMatrix m;
        m.SetRotationZYX(P(4, 5, 6), c[0], c[1], c[2]); // about a centre: the translation is ignored
        double a1 = 0, a2 = 0, a3 = 0;
        // The angles are not compared with the input, because different triples can describe one
        // rotation; the rebuilt matrix has to agree.
        ExtractRotationAngles(m, a1, a2, a3);
        MMTransformMatrix again;
        again.SetRotationZYX(a1, a2, a3);
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(again.At(r, k), m.At(r, k), 1e-9) << c[0] << " " << c[1] << " " << c[2];
    }
}

TEST(RotationAngles, ARotationAppliedToACameraRotationIsExtracted)
{
    // The camera's rotation turned once more about z: the new angles give the product.
    MMTransformMatrix m;
    m.SetRotationZYX(-70, 0, 30);
    // RotateXYZ multiplies from the left, so this turn acts after the first rotation and cannot
    // simply be added to its z angle of 30.
    m.RotateXYZ(0, 0, 15);
    double a[3];
    ExtractRotationAngles(m, a[0], a[1], a[2]);
    MMTransformMatrix again;
    again.SetRotationZYX(a[0], a[1], a[2]);
    EXPECT_TRUE(again.IsNearlyEqual(m));
}

TEST(WindowViewportMapping, MapsBothWaysAndDegenerateRangesToTheirStart)
{
    // Both axes scale by 2: window x = 0 lies 100 from the left edge and lands on pixel 200, while
    // pixel 10 goes back to 10 / 2 - 100 = -95.
    const WindowViewportMapping map(-100, -50, 100, 50, 0, 0, 400, 200);
    const auto pixel = map.WindowToViewport({0, 0});
    EXPECT_DOUBLE_EQ(pixel.x, 200);
    EXPECT_DOUBLE_EQ(pixel.y, 100);
    const auto back = map.ViewportToWindow({10, 20});
    EXPECT_DOUBLE_EQ(back.x, -95);
    EXPECT_DOUBLE_EQ(back.y, -40);
    const WindowViewportMapping empty(5, 5, 5, 5, 0, 0, 0, 0);
    EXPECT_DOUBLE_EQ(empty.ViewportToWindow({7, 9}).x, 5);
    EXPECT_DOUBLE_EQ(empty.WindowToViewport({7, 9}).y, 0);
}

TEST(PickedFrames, SegmentAndPlaneFrameFollowTheTransform)
{
    MMTransformMatrix m;
    m.SetRotationZYX(0, 0, 90);
    // The translation follows the turn: (1, 0, 0) turns to (0, 1, 0), then moves to (10, 1, 0).
    m.Translate(P(10, 0, 0));
    MMLine segment(P(1, 0, 0), P(2, 0, 0));
    TransformSegment(segment, m);
    ExpectNear(segment.A, P(10, 1, 0));
    ExpectNear(segment.B, P(10, 2, 0));

    MMTransformMatrix scale;
    scale.SetScale(2, 2, 2);
    // A point slightly off its plane is put back on it; the direction stays of unit length.
    MMPlaneFrame frame{P(0, 0, 1), P(0, 0, 1), P(1, 0, 1.001), P(0, 1, 1)};
    // Scaling alone would put the first point at (2, 0, 2.002); the expected z of 2 shows that it
    // is dropped onto the scaled plane.
    TransformPlaneFrame(frame, scale);
    ExpectNear(frame.origin, P(0, 0, 2));
    ExpectNear(frame.direction, P(0, 0, 1));
    ExpectNear(frame.first, P(2, 0, 2));
    ExpectNear(frame.second, P(0, 2, 2));
}

TEST(ReferencePlaneAngles, TiltOfTheNormalWithinTheLimit)
{
    // The sine of 20 degrees; the divisor is the number of degrees in a radian.
    const double s = std::sin(20.0 / 57.29577951308232);
    const struct {
        P normal;
        double limit;
        bool ok;
        double a1, a2;
    } cases[] = {
        {P(0, 0, -1), 10, true, 0, 0},
        {P(0, 0, 3), 10, true, 0, 0},            // an upward normal is taken facing down
        {P(0, 0, 0), 10, true, 0, 0},            // degenerate
        {P(s, 0, -std::sqrt(1 - s * s)), 10, true, 20, 0},
        {P(0, -2 * s, 2 * std::sqrt(1 - s * s)), 10, true, 0, 20},
        {P(1, 0, -0.1), 10, false, 7, 7},        // steeper than 80 degrees: refused
        {P(1, 0, 0), 10, false, 7, 7},           // an upright plane is never level
    };
    for (const auto& c : cases) {
        // The 7s are markers: a refused normal must leave both angles as they were.
        double a1 = 7, a2 = 7;
        EXPECT_EQ(ReferencePlaneAngles(a1, a2, c.normal, c.limit), c.ok) << c.normal.x << " " << c.normal.z;
        EXPECT_NEAR(a1, c.a1, 1e-9);
        EXPECT_NEAR(a2, c.a2, 1e-9);
    }
}
