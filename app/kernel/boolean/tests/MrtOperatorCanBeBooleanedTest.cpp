// The boolean feasibility check: only genuine crossings at open or unevenly used edges
// count, and then both triangles of each such pair, never their box neighbours.
#include <gtest/gtest.h>

#include <set>

#include "kernel/boolean/operator/MrtOperatorCanBeBooleaned.h"
#include "kernel/boolean/sweep/MrtOperandSet.h"
#include "kernel/boolean/tests/SolidTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"

namespace {

// A flat open n x n grid over [0, n s]^2 at z = 0, each cell split along its rising
// diagonal; returns the triangle below the diagonal (x > y) of cell (i, j).
MStlTriangle* AddOpenGrid(MStlBase& m, int n, int32_t s, int ci, int cj)
{
    MStlTriangle* picked = nullptr;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int32_t x0 = s * i, x1 = s * (i + 1), y0 = s * j, y1 = s * (j + 1);
            MStlTriangle* below = m.AddTriangle(x0, y0, 0, x1, y0, 0, x1, y1, 0);
            m.AddTriangle(x0, y0, 0, x1, y1, 0, x0, y1, 0);
            if (i == ci && j == cj)
                picked = below;
        }
    return picked;
}

std::set<MStlTriangle*> Check(MStlBase& mesh, int expectedResult = MrtOperatorBoolean::kDone)
{
    MrtOperandSet set;
    set.AddMesh(&mesh, true, false, 255);
    MrtOperatorCanBeBooleaned op;
    op.SetOperandSet(&set);
    EXPECT_EQ(op.Check(), expectedResult);
    return op.triangles;
}

} // namespace

TEST(MrtOperatorCanBeBooleaned, ClosedMeshesGiveAnEmptySet)
{
    // Closed oriented boxes, even crossing each other, and a flat open sheet whose
    // neighbouring triangles only touch.
    MStlBase mesh;
    solid_test::AddBox(mesh, 0, 0, 0, 20000, 20000, 20000);
    solid_test::AddBox(mesh, 10000, 10000, 10000, 30000, 30000, 30000);
    EXPECT_TRUE(Check(mesh).empty());
    MStlBase sheet;
    AddOpenGrid(sheet, 4, 10000, 0, 0);
    EXPECT_TRUE(Check(sheet).empty());
    // The same sheet lying on a box face overlaps it at its open edges.
    solid_test::AddBox(sheet, 0, 0, -20000, 20000, 20000, 0);
    EXPECT_FALSE(Check(sheet).empty());
}

TEST(MrtOperatorCanBeBooleaned, OpenMeshCrossingItselfGivesThePairOnly)
{
    // A spike with open edges pierces one grid triangle; its box also covers the triangle
    // on the other side of that cell's diagonal, which it does not cross.
    const int32_t s = 10000;
    MStlBase mesh;
    MStlTriangle* pierced = AddOpenGrid(mesh, 3, s, 1, 1);
    ASSERT_TRUE(pierced);
    MStlTriangle* spike = mesh.AddTriangle(s + 6000, s + 2000, -5000, s + 8000, s + 2000, -5000, s + 7000, s + 2000, 5000);
    // A closed box beside it crosses nothing with open edges.
    solid_test::AddBox(mesh, 50000, 0, 0, 60000, 10000, 10000);
    EXPECT_EQ(Check(mesh), (std::set<MStlTriangle*>{pierced, spike}));
}

TEST(MrtOperatorCanBeBooleaned, RefusedRunLeavesTheSetEmpty)
{
    MStlBase mesh;
    AddOpenGrid(mesh, 1, 10000, 0, 0);
    mesh.AddTriangle(2000, 1000, -5000, 8000, 1000, -5000, 5000, 1000, MrtOperatorBoolean::kCoordinateLimit + 10);
    EXPECT_TRUE(Check(mesh, MrtOperatorBoolean::kOutOfRange).empty());
}
