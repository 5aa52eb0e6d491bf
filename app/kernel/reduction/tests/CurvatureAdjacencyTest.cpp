#include <gtest/gtest.h>
#include <cmath>
#include <set>
#include "CurvatureTestSupport.h"
#include "kernel/geometry/Parallel.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/reduction/MAdjacentTriangles.h"

using namespace curvature_test;

namespace {

const double kCos30 = std::cos(0.5235987755982988);

// The corner after p in t, and the one before it.
MStlPoint* After(const MStlTriangle* t, const MStlPoint* p)
{
    return t->points[(t->CornerOf(p) + 1) % 3];
}
MStlPoint* Before(const MStlTriangle* t, const MStlPoint* p)
{
    return t->points[(t->CornerOf(p) + 2) % 3];
}

TEST(CurvatureAdjacency, BorderAndFlippedEdgesHaveNoNeighbour)
{
    MStlBase mesh;
    MStlTriangle* t = Add(mesh, {0, 0, 0}, {100, 0, 0}, {0, 100, 0});
    // Shares edge (100,0)-(0,100) running it the same way: flipped, so no neighbour.
    MStlTriangle* flipped = Add(mesh, {100, 0, 0}, {0, 100, 0}, {100, 100, 0});
    MAdjacentTrianglesCalculatorCached table(&mesh, false, kCos30);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(table.Neighbour(t, k), nullptr) << k;
        EXPECT_EQ(table.Neighbour(flipped, k), nullptr) << k;
    }
}

// Edge a-b carries t, then a triangle running it the same way, then u1 and u2 running it the
// other way: the first of those in the fan order is the only candidate, kept when its normal
// is within the angle.
TEST(CurvatureAdjacency, NonManifoldEdgeTakesTheFirstOppositeTriangle)
{
    struct Case {
        std::array<int32_t, 3> firstOpposite;
        bool expectNeighbour;
    };
    const Case cases[] = {
        {{50, -100, 0}, true},  // flat with t: u1 is the neighbour, not u2
        {{50, 0, 100}, false},  // upright: u1 fails the angle, and u2 is not asked
    };
    for (const Case& c : cases) {
        MStlBase mesh;
        MStlTriangle* t = Add(mesh, {0, 0, 0}, {100, 0, 0}, {50, 100, 0});
        Add(mesh, {0, 0, 0}, {100, 0, 0}, {50, 50, 80});
        MStlTriangle* u1 = Add(mesh, {100, 0, 0}, {0, 0, 0}, c.firstOpposite);
        MStlTriangle* u2 = Add(mesh, {100, 0, 0}, {0, 0, 0}, {50, -100, 5});
        ASSERT_NE(u2, nullptr);
        MAdjacentTrianglesCalculatorCached table(&mesh, false, kCos30);
        EXPECT_EQ(table.Neighbour(t, 0), c.expectNeighbour ? u1 : nullptr);
        EXPECT_NE(table.Neighbour(t, 0), u2);
    }
}

TEST(CurvatureAdjacency, DotProductEqualToTheCosineIsNoNeighbour)
{
    MStlBase mesh;
    MStlTriangle* t = Add(mesh, {0, 0, 0}, {100, 0, 0}, {50, 100, 0});
    MStlTriangle* u = Add(mesh, {100, 0, 0}, {0, 0, 0}, {50, -100, 40});
    const float dot = t->normal[0] * u->normal[0] + t->normal[1] * u->normal[1] + t->normal[2] * u->normal[2];
    MAdjacentTrianglesCalculatorCached equal(&mesh, false, double(dot));
    EXPECT_EQ(equal.Neighbour(t, 0), nullptr);
    EXPECT_EQ(equal.Neighbour(u, 0), nullptr);
    MAdjacentTrianglesCalculatorCached below(&mesh, false, std::nextafter(double(dot), -1.0));
    EXPECT_EQ(below.Neighbour(t, 0), u);
    EXPECT_EQ(below.Neighbour(u, 0), t);
}

TEST(CurvatureAdjacency, CubeCornerFanHoldsOneFace)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 1000);
    MAdjacentTrianglesCalculatorCached table(&mesh, false, kCos30);
    MStlPoint* corner = Point(mesh, 0, 0, 0);
    ASSERT_NE(corner, nullptr);
    MVertexFan fan;
    for (uint32_t f = 0; f < corner->fanCount; ++f) {
        MStlTriangle* t = corner->fan[f];
        table.CollectFan(corner, t, &mesh, fan);
        EXPECT_FALSE(fan.closed);
        // The face's triangles at the corner: those with t's normal.
        size_t sameFace = 0;
        for (uint32_t g = 0; g < corner->fanCount; ++g) {
            const MStlTriangle* u = corner->fan[g];
            sameFace += u->normal[0] == t->normal[0] && u->normal[1] == t->normal[1] && u->normal[2] == t->normal[2];
        }
        EXPECT_EQ(fan.triangles.size(), sameFace);
        EXPECT_EQ(fan.triangles[0], t);
        for (MStlTriangle* x : fan.triangles)
            EXPECT_TRUE(x->normal[0] == t->normal[0] && x->normal[1] == t->normal[1] && x->normal[2] == t->normal[2]);
    }
    // No edge of the cube itself joins two faces.
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        for (int k = 0; k < 3; ++k) {
            if (MStlTriangle* u = table.Neighbour(t, k)) {
                EXPECT_EQ(u->normal[0] * t->normal[0] + u->normal[1] * t->normal[1] + u->normal[2] * t->normal[2], 1.0f);
            }
        }
    });
}

TEST(CurvatureAdjacency, SmoothInteriorFanIsClosedInRotationOrder)
{
    MStlBase mesh;
    fixtures::AddSphere(mesh, {0, 0, 0}, 100000, 32, 16);
    MAdjacentTrianglesCalculatorCached table(&mesh, false, kCos30);
    MStlPoint* p = Point(mesh, 100000, 0, 0); // on the equator
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->fanCount, 6u);
    MVertexFan fan;
    for (uint32_t f = 0; f < p->fanCount; ++f) {
        table.CollectFan(p, p->fan[f], &mesh, fan);
        EXPECT_TRUE(fan.closed);
        EXPECT_TRUE(fan.reciprocal);
        ASSERT_EQ(fan.triangles.size(), p->fanCount);
        EXPECT_EQ(fan.triangles[0], p->fan[f]);
        EXPECT_EQ(std::set<MStlTriangle*>(fan.triangles.begin(), fan.triangles.end()).size(), p->fanCount);
        // Each next triangle lies across the edge leaving p in the one before.
        for (size_t j = 0; j < fan.triangles.size(); ++j)
            EXPECT_EQ(After(fan.triangles[j], p), Before(fan.triangles[(j + 1) % fan.triangles.size()], p));
    }
}

TEST(CurvatureAdjacency, BorderFanListsForwardThenBackward)
{
    MStlBase mesh;
    fixtures::AddGrid(mesh, 4, 100);
    MAdjacentTrianglesCalculatorCached table(&mesh, false, kCos30);
    MStlPoint* p = Point(mesh, 200, 0, 0); // on the border, three triangles
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->fanCount, 3u);
    MVertexFan fan;
    for (uint32_t f = 0; f < p->fanCount; ++f) {
        MStlTriangle* t = p->fan[f];
        table.CollectFan(p, t, &mesh, fan);
        EXPECT_FALSE(fan.closed);
        ASSERT_EQ(fan.triangles.size(), 3u);
        // Forward steps cross the edge leaving p; the first backward one crosses t's edge
        // entering p, later ones the edge entering p of the one before.
        size_t j = 1;
        while (j < fan.triangles.size() && Before(fan.triangles[j], p) == After(fan.triangles[j - 1], p))
            ++j;
        if (j < fan.triangles.size()) {
            EXPECT_EQ(After(fan.triangles[j], p), Before(t, p));
            for (++j; j < fan.triangles.size(); ++j)
                EXPECT_EQ(After(fan.triangles[j], p), Before(fan.triangles[j - 1], p));
        }
    }
}

TEST(CurvatureAdjacency, ParallelFillGivesTheSerialTable)
{
    MStlBase mesh;
    fixtures::AddTorus(mesh, {0, 0, 0}, 50000, 20000, 60, 30);
    MAdjacentTrianglesCalculatorCached serial(&mesh, false, kCos30);
    ScopedProcessorCount four(4);
    MAdjacentTrianglesCalculatorCached parallel(&mesh, true, kCos30);
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(serial.Neighbour(t, k), parallel.Neighbour(t, k));
            EXPECT_NE(serial.Neighbour(t, k), nullptr);
        }
    });
}

TEST(CurvatureAdjacency, TableKnowsWhenTheMeshChanged)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 1000);
    MAdjacentTrianglesCalculatorCached table(&mesh, false, kCos30);
    EXPECT_TRUE(table.IsCurrent(&mesh, kCos30));
    EXPECT_FALSE(table.IsCurrent(&mesh, 0.5));
    MStlBase other;
    EXPECT_FALSE(table.IsCurrent(&other, kCos30));
    Add(mesh, {0, 0, 5000}, {100, 0, 5000}, {0, 100, 5000});
    EXPECT_FALSE(table.IsCurrent(&mesh, kCos30));
}

} // namespace
