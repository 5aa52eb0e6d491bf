/*
 * Checks that rotating a 3x3 matrix about a numbered axis turns the right way, and that Euler
 * angles read back from a matrix rebuild that matrix. Build composes a matrix from three angles,
 * and the round trip runs Build, ExtractEulerAngles and Build again.
 */
#include "kernel/geometry/transforms/AxisRotation.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace {

void Identity(float m[3][3])
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = r == c ? 1.0f : 0.0f;
}

void Build(float m[3][3], double x, double y, double z)
{
    // The order z, y, x is the one ExtractEulerAngles undoes; with another order the extracted
    // angles would not rebuild the matrix.
    Identity(m);
    RotateMatrixAboutAxis(2, m, z);
    RotateMatrixAboutAxis(1, m, y);
    RotateMatrixAboutAxis(0, m, x);
}

} // namespace

TEST(AxisRotation, QuarterTurnsTurnTheOtherAxesCounterClockwise)
{
    // Axis, then the column that turns and where it goes.
    struct Case {
        int axis;
        int column;
        float to[3];
    } cases[] = {{0, 1, {0, 0, 1}}, {1, 2, {1, 0, 0}}, {2, 0, {0, 1, 0}}, {3, 0, {1, 0, 0}}, {-1, 1, {0, 1, 0}}};
    // Axis 0 must carry column 1, the y direction, to (0, 0, 1). Axes 3 and -1 name no axis, so
    // the column is expected as the identity has it.
    for (const Case& c : cases) {
        float m[3][3];
        Identity(m);
        RotateMatrixAboutAxis(c.axis, m, 90);
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(m[r][c.column], c.to[r], 1e-6) << c.axis << " row " << r;
    }
    // Rotations about one axis add up.
    float a[3][3], b[3][3];
    Identity(a);
    Identity(b);
    RotateMatrixAboutAxis(1, a, 30);
    RotateMatrixAboutAxis(1, a, 45);
    RotateMatrixAboutAxis(1, b, 75);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(a[r][c], b[r][c], 1e-6);
}

TEST(AxisRotation, ExtractedAnglesRebuildTheMatrix)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<double> any(-179, 179), tilt(-89, 89);
    // The last two triples put y at exactly 90 and -90, where x and z turn about the same line.
    std::vector<std::array<double, 3>> angles = {{0, 0, 0}, {10, 20, 30}, {-170, 80, 5}, {30, 90, 0}, {0, -90, 40}};
    for (int i = 0; i < 200; ++i)
        angles.push_back({any(random), tilt(random), any(random)});
    for (const auto& a : angles) {
        float m[3][3], again[3][3];
        Build(m, a[0], a[1], a[2]);
        double x = 0, y = 0, z = 0;
        ExtractEulerAngles(m, x, y, z);
        EXPECT_GE(y, -90.0);
        EXPECT_LE(y, 90.0);
        Build(again, x, y, z);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(again[r][c], m[r][c], 2e-5) << a[0] << " " << a[1] << " " << a[2];
        // Near the poles many pairs of x and z give one matrix, so x is compared only away from
        // them. Inputs stay inside 180 degrees either way, so no whole turns need removing.
        if (std::fabs(a[1]) < 89)
            EXPECT_NEAR(x, a[0], 1e-3);
    }
}
