/*
 * Checks a projection that brings the dominant axis of a direction into z, either by one of six
 * axis permutations or by a rotation, and then undoes it. SetFromDirection picks the permutation,
 * while Project and Unproject work in place on x, y and z.
 */
#include <gtest/gtest.h>
#include <cmath>
#include "kernel/mesh/regions/MDominantAxisProjection.h"

TEST(MDominantAxisProjection, ChoosesTheAxis)
{
    // Modes pair up as 0/1 for z, 2/3 for y and 4/5 for x, the odd one standing for a component
    // that is not negative. Ties prefer z, then y: (1, 1, 0) gives 3, and the zero vector gives 1.
    struct Case {
        double v[3];
        int mode;
    } cases[] = {{{1, 1, 0}, 3},  {{1, 0, 1}, 1},   {{0, 0, 0}, 1}, {{-2, 1, 1}, 4}, {{2, 1, 1}, 5},
                 {{0, -3, 1}, 2}, {{0, 0, -1}, 0}, {{1, 1, 1}, 1}};
    for (const Case& c : cases) {
        MDominantAxisProjection p;
        p.SetFromDirection(c.v);
        EXPECT_EQ(p.mode, c.mode) << c.v[0] << " " << c.v[1] << " " << c.v[2];
    }
}

TEST(MDominantAxisProjection, Table)
{
    const double expected[6][3] = {{1, 2, 3}, {2, 1, 3}, {3, 1, 2}, {1, 3, 2}, {2, 3, 1}, {3, 2, 1}};
    for (int mode = 0; mode <= 5; ++mode) {
        MDominantAxisProjection p;
        p.mode = mode;
        p.x = 1;
        p.y = 2;
        p.z = 3;
        p.Project();
        EXPECT_EQ(p.x, expected[mode][0]) << mode;
        EXPECT_EQ(p.y, expected[mode][1]) << mode;
        EXPECT_EQ(p.z, expected[mode][2]) << mode;
        p.Unproject();
        EXPECT_EQ(p.x, 1);
        EXPECT_EQ(p.y, 2);
        EXPECT_EQ(p.z, 3);
    }
}

TEST(MDominantAxisProjection, Rotation)
{
    MDominantAxisProjection p;
    p.SetRotation(0, 0, -1);
    p.x = 1;
    p.y = 2;
    p.z = 3;
    p.Project();
    EXPECT_EQ(p.x, -1);
    EXPECT_EQ(p.y, 2);
    EXPECT_EQ(p.z, -3);
    const double k = 1 / std::sqrt(3.0);
    p.SetRotation(k, k, k);
    p.x = 4;
    p.y = -5;
    p.z = 6;
    p.Project();
    // z becomes the dot product with the direction, here 5 / sqrt(3) or about 2.887.
    EXPECT_NEAR(p.z, (4 - 5 + 6) * k, 1e-12);
    p.Unproject();
    EXPECT_NEAR(p.x, 4, 1e-12);
    EXPECT_NEAR(p.y, -5, 1e-12);
    EXPECT_NEAR(p.z, 6, 1e-12);
}
