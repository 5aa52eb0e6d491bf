#include <gtest/gtest.h>
#include <cmath>
#include "tooling/kernel/calculation/MtlDraftDirections.h"

TEST(DraftDirections, AngleAndWallTest)
{
    const MtlDraftParameters steep = DraftParameters(false, false, -75);
    EXPECT_EQ(steep.angle, 60);
    EXPECT_EQ(steep.mode, 1);
    EXPECT_EQ(DraftParameters(true, false, 3).mode, 2);
    const MtlDraftParameters five = DraftParameters(false, false, 5);
    const struct {
        float nx, ny, nz;
        bool wall;
    } cases[] = {{1, 0, 0, true}, {0, 0, 1, false}, {0.995f, 0, 0.1f, false}, {0.999f, 0, 0.05f, true}};
    for (const auto& c : cases)
        EXPECT_EQ(IsDraftWall(five, c.nx, c.ny, c.nz), c.wall) << c.nz;
}

TEST(DraftDirections, WallsTiltByTheAngle)
{
    const MtlDraftParameters p = DraftParameters(false, false, 10);
    MtlDraftVector n;
    ASSERT_TRUE(DraftWallNormal(p, 3, 0, n));
    EXPECT_NEAR(n.z, std::sin(10 * M_PI / 180), 1e-12);
    EXPECT_FALSE(DraftWallNormal(p, 0, 0, n));
    // Down the wall of the normal (cos, 0, sin): unit length, perpendicular to it.
    ASSERT_TRUE(DraftWallNormal(p, 1, 0, n));
    const MtlDraftVector d = WallDirection(p, n);
    EXPECT_NEAR(d.x * n.x + d.y * n.y + d.z * n.z, 0, 1e-12);
    EXPECT_NEAR(std::hypot(std::hypot(d.x, d.y), d.z), 1, 1e-12);
}

TEST(DraftDirections, CornersGetOneOrThreeDirections)
{
    const MtlDraftParameters p = DraftParameters(false, false, 10);
    MtlDraftVector a, b, nearA;
    ASSERT_TRUE(DraftWallNormal(p, 1, 0, a));
    ASSERT_TRUE(DraftWallNormal(p, 0, 1, b));
    ASSERT_TRUE(DraftWallNormal(p, 1, 0.001, nearA));
    // Nearly parallel walls: the first wall's direction alone.
    const std::vector<MtlDraftVector> parallel = CornerDirections(p, a, nearA, 1, 0, 2);
    ASSERT_EQ(parallel.size(), 1u);
    EXPECT_NEAR(parallel[0].x, WallDirection(p, a).x, 1e-12);
    // The common line of two walls at a right angle, pointing up (z >= 0).
    const std::vector<MtlDraftVector> common = CornerDirections(p, a, b, 1, 1, 1);
    ASSERT_EQ(common.size(), 1u);
    EXPECT_GE(common[0].z, 0);
    // Pointing back from the next point at a sharp corner: three, walls on both sides.
    const MtlDraftVector m = common[0];
    const std::vector<MtlDraftVector> sharp = CornerDirections(p, a, b, -m.x, -m.y, 0.2);
    ASSERT_EQ(sharp.size(), 3u);
    EXPECT_NEAR(sharp[0].x, WallDirection(p, a).x, 1e-12);
    EXPECT_NEAR(sharp[2].y, WallDirection(p, b).y, 1e-12);
    // The same point with a pseudo-angle of 1 keeps the common line alone.
    EXPECT_EQ(CornerDirections(p, a, b, -m.x, -m.y, 1).size(), 1u);
}
