/*
 * Checks the arithmetic that sizes distance grids: a memory estimate, the box of a mesh's points,
 * the area of an integer triangle and the dimensions of a hollowing grid. Each test builds its own
 * input, so nothing carries over between them. Several functions report trouble through their
 * values, as zero, infinity, an inverted box or INT_MAX, and the tests pin these down. The hollow
 * grid runs one body over a table of expected numbers.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include "kernel/mesh/queries/DistanceGridSizing.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/queries/ShrinkWrapParameters.h"
#include "MeshFixtures.h"

namespace {

// Points spanning 0..20000 on every axis, with exactly `triangles` triangles.
void SpanMesh(MStlBase& mesh, int triangles)
{
    // The first triangle alone sets the box. The others are small and stay near the origin, with x
    // at most i + 10, so the count grows without changing the box.
    mesh.AddTriangle(0, 0, 0, 20000, 20000, 20000, 0, 20000, 0);
    for (int i = 1; i < triangles; ++i)
        mesh.AddTriangle(i, 0, 0, i + 10, 0, 0, i, 10, 0);
}

TEST(DistanceGridSizing, ShrinkWrapMemoryOfTheReferenceBox)
{
    MStlBase mesh;
    SpanMesh(mesh, 100);
    ASSERT_EQ(mesh.CountTriangles(), 100u);
    ShrinkWrapOperatorRecord record;
    record.m_mesh = &mesh;
    ASSERT_EQ(record.m_distance, 10000.0);
    ASSERT_EQ(record.m_cell_size, 1000.0);
    const double mb = EstimateShrinkWrapMemory(record);
    // Scaling by 2^20 changes only the exponent of a double, so the byte count can be compared
    // exactly.
    EXPECT_EQ(mb * 1048576.0, 731160.0);
    EXPECT_NEAR(mb, 0.6973, 0.00005);
    record.m_distance = -10000.0; // only its size counts
    EXPECT_EQ(EstimateShrinkWrapMemory(record) * 1048576.0, 731160.0);
}

TEST(DistanceGridSizing, ShrinkWrapMemoryOfUnsizableRecords)
{
    MStlBase mesh;
    ShrinkWrapOperatorRecord record;
    EXPECT_EQ(EstimateShrinkWrapMemory(record), 0.0); // no mesh
    record.m_mesh = &mesh;
    EXPECT_EQ(EstimateShrinkWrapMemory(record), 0.0); // no points
    SpanMesh(mesh, 1);
    for (double cell : {0.0, 0.5, -1000.0, double(NAN)}) {
        record.m_cell_size = cell;
        EXPECT_EQ(EstimateShrinkWrapMemory(record), HUGE_VAL) << cell;
    }
}

TEST(DistanceGridSizing, MeshPointBox)
{
    MStlBase mesh;
    MMPoint3d<int32_t> high, low;
    // Without points the box comes back inverted, low above high. Test for that before
    // subtracting, since INT_MIN - INT_MAX overflows.
    GetMeshPointBox(mesh, high, low);
    EXPECT_EQ(low, MMPoint3d<int32_t>(INT_MAX, INT_MAX, INT_MAX));
    EXPECT_EQ(high, MMPoint3d<int32_t>(INT_MIN, INT_MIN, INT_MIN));
    fixtures::AddCube(mesh, 50, -10, 20, -30);
    GetMeshPointBox(mesh, high, low);
    EXPECT_EQ(low, MMPoint3d<int32_t>(-10, 20, -30));
    EXPECT_EQ(high, MMPoint3d<int32_t>(40, 70, 20));
}

TEST(DistanceGridSizing, IntTriangleArea)
{
    EXPECT_EQ(GetIntTriangleArea({0, 0, 0}, {100000, 0, 0}, {0, 100000, 0}), 5000000000.0);
    // Coordinate differences near 2^32 would overflow any 32-bit product.
    EXPECT_EQ(GetIntTriangleArea({INT_MIN, INT_MIN, 0}, {INT_MAX, INT_MIN, 0}, {INT_MIN, INT_MAX, 0}),
              0.5 * 4294967295.0 * 4294967295.0);
    EXPECT_EQ(GetIntTriangleArea({1, 2, 3}, {4, 5, 6}, {7, 8, 9}), 0.0);
}

struct HollowCase {
    int32_t thickness, cell;
    int16_t unit, perCell;
    // For a thickness of zero or less this is |unit| / perCell in whole cells plus 3: 30000 / 1500
    // + 3 = 23.
    int32_t margin;
};

class HollowGrid : public ::testing::TestWithParam<HollowCase> {};

TEST_P(HollowGrid, DistanceScaleAndMargin)
{
    const HollowCase c = GetParam();
    const int32_t size[3] = {100000, 50000, 20000};
    HollowGridSize out;
    ASSERT_TRUE(SizeHollowGrid(size, c.thickness, c.cell, out));
    EXPECT_EQ(out.distanceUnit, c.unit);
    EXPECT_EQ(out.unitsPerCell, c.perCell);
    EXPECT_EQ(out.margin, c.margin);
    EXPECT_EQ(out.scale, float(1.0 / c.cell));
    EXPECT_EQ(out.cellSizeMm, float(c.cell / 10000.0));
    // The margin is added at both ends of an axis: 100000 at cell 1000 gives 100 + 2 * 4 = 108.
    for (int a = 0; a < 3; ++a)
        EXPECT_EQ(out.grid[a], int32_t(std::trunc(size[a] * double(out.scale))) + 2 * c.margin);
    EXPECT_EQ(out.longest, out.grid[0]);
}

INSTANTIATE_TEST_SUITE_P(Cases, HollowGrid,
                         ::testing::Values(HollowCase{20000, 1000, 30000, 1500, 4},
                                           HollowCase{1000, 2000, 5000, 10000, 4},
                                           HollowCase{-20000, 1000, -30000, 1500, 23},
                                           HollowCase{-1, 1000, -10, 10000, 3},
                                           // No wall: the unit is 0 and the margin shrinks.
                                           HollowCase{0, 1000, 0, 10000, 3},
                                           // Far thinner cells than the wall keep one unit per cell.
                                           HollowCase{-2000000000, 1, -30000, 1, 30003}));

TEST(DistanceGridSizing, HollowGridTooLargeForIntegersIsIntMaxEverywhere)
{
    const int32_t size[3] = {INT_MAX, 10, 10};
    HollowGridSize out;
    // The result is still true when INT_MAX plus the margins does not fit, so only the values tell
    // a caller about the overflow.
    ASSERT_TRUE(SizeHollowGrid(size, 20000, 1, out));
    EXPECT_EQ(out.grid[0], INT_MAX);
    EXPECT_EQ(out.grid[1], INT_MAX);
    EXPECT_EQ(out.grid[2], INT_MAX);
    EXPECT_EQ(out.longest, INT_MAX);
    const int32_t fits[3] = {INT_MAX - 100, 10, 10};
    ASSERT_TRUE(SizeHollowGrid(fits, 20000, 1, out));
    EXPECT_EQ(out.grid[1], 10 + 8);
}

TEST(DistanceGridSizing, HollowGridRefusesCellsThatAreNotPositive)
{
    const int32_t size[3] = {1000, 1000, 1000};
    HollowGridSize out;
    // The stale value shows that a refusal also resets the output.
    out.margin = 7;
    EXPECT_FALSE(SizeHollowGrid(size, 20000, 0, out));
    EXPECT_EQ(out.margin, 0);
    EXPECT_FALSE(SizeHollowGrid(size, 20000, -5, out));
}

} // namespace
