#include <gtest/gtest.h>
#include <cmath>
#include <numbers>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "tooling/model/draft/ToolingPreprocessor.h"

namespace {

struct P3 {
    int32_t x, y, z;
};

// One triangle (p, b, a): corner a comes before p and b after it.
MStlTriangle* AddWall(MStlBase& mesh, P3 p, P3 b, P3 a)
{
    const int32_t pp[3] = {p.x, p.y, p.z}, bb[3] = {b.x, b.y, b.z}, aa[3] = {a.x, a.y, a.z};
    return mesh.AddTriangle(pp, bb, aa);
}

bool MeshHasCornerAt(MStlBase& mesh, P3 at)
{
    bool found = false;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        for (const MStlPoint* c : t->points)
            found = found || (c->x == at.x && c->y == at.y && c->z == at.z);
    });
    return found;
}

} // namespace

TEST(MtlPreprocessor, DefaultsAreAHundredthOfAMillimetreAndTwoDegrees)
{
    MtlPreprocessor pre;
    EXPECT_DOUBLE_EQ(pre.tolerance, 100);
    EXPECT_DOUBLE_EQ(pre.angleDegrees, 2.0);
    EXPECT_DOUBLE_EQ(pre.sinAngle, std::sin(2.0 * std::numbers::pi / 180.0));
    EXPECT_EQ(pre.rebuildAfter, 1);
    EXPECT_EQ(pre.useMarkedTriangles, 0);
    EXPECT_FALSE(pre.Run()); // no mesh
}

TEST(MtlPreprocessor, SteepnessByNormalOrByMarks)
{
    MStlBase mesh;
    MStlTriangle* t = AddWall(mesh, {0, 0, 0}, {10000, 0, 0}, {0, 0, 10000});
    MtlPreprocessor pre(&mesh);
    const double degree = std::numbers::pi / 180.0;
    struct Case {
        double tiltFromVertical;
        bool steep;
    };
    for (const Case c : {Case{0, true}, Case{1, true}, Case{-1, true}, Case{3, false}, Case{-3, false}}) {
        SCOPED_TRACE(c.tiltFromVertical);
        t->normal[2] = float(std::sin(c.tiltFromVertical * degree));
        EXPECT_EQ(pre.IsSteep(t), c.steep);
    }
    // With the marks as the walls the normal does not count.
    pre.useMarkedTriangles = 1;
    EXPECT_FALSE(pre.IsSteep(t));
    mesh.GetMarking().Mark(t);
    EXPECT_TRUE(pre.IsSteep(t));
}

TEST(MtlPreprocessor, CornersBesideTheLineMoveOntoIt)
{
    struct Case {
        const char* name;
        P3 a; // the corner before P (0, 0, 0)
        bool moved; // a now stands at (0, 0, a.z)
    };
    for (const Case c :
         {Case{"0.005 mm beside and above", {50, 0, 10000}, true},
          Case{"0.005 mm beside, askew", {30, 40, 10000}, true}, Case{"0.02 mm beside", {200, 0, 10000}, false},
          Case{"exactly on the line", {0, 0, 10000}, false}}) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        AddWall(mesh, {0, 0, 0}, {10000, 0, 5000}, c.a);
        MtlPreprocessor pre(&mesh);
        pre.rebuildAfter = 0;
        EXPECT_TRUE(pre.Run());
        // The other corners' walks may split edges of their own; only P's walk puts
        // points on P's line.
        EXPECT_EQ(MeshHasCornerAt(mesh, {0, 0, c.a.z}), c.moved || (c.a.x == 0 && c.a.y == 0));
        EXPECT_EQ(MeshHasCornerAt(mesh, c.a), !c.moved);
    }
}

TEST(MtlPreprocessor, AStepGoesOnlyTheWayOfTheWalk)
{
    // A corner below P moves onto P's line on the way down only; by the whole run the
    // lower corner's own walk up would come first and take P onto its line instead.
    for (const MtlPreprocessor::Direction direction : {MtlPreprocessor::UP, MtlPreprocessor::DOWN}) {
        SCOPED_TRACE(int(direction));
        MStlBase mesh;
        MStlTriangle* t = AddWall(mesh, {0, 0, 0}, {10000, 0, 5000}, {50, 0, -10000});
        MtlPreprocessor pre(&mesh);
        MStlPoint* p = t->points[0];
        MStlPoint* next = pre.NextOnWall(p, direction);
        if (direction == MtlPreprocessor::UP) {
            EXPECT_EQ(next, nullptr);
            EXPECT_FALSE(MeshHasCornerAt(mesh, {0, 0, -10000}));
        } else {
            ASSERT_NE(next, nullptr);
            EXPECT_EQ(next->x, 0);
            EXPECT_EQ(next->z, -10000);
            EXPECT_TRUE(MeshHasCornerAt(mesh, {0, 0, -10000}));
            EXPECT_FALSE(MeshHasCornerAt(mesh, {50, 0, -10000}));
        }
    }
}

TEST(MtlPreprocessor, ACornerOnTheLineStopsOnlyItsOwnTriangle)
{
    MStlBase mesh;
    MStlTriangle* first = AddWall(mesh, {0, 0, 0}, {10000, 0, 5000}, {0, 0, 10000});
    AddWall(mesh, {0, 0, 0}, {0, 10000, 5000}, {50, 0, 20000});
    MtlPreprocessor pre(&mesh);
    MStlPoint* p = first->points[0];
    ASSERT_EQ(p->fanCount, 2u);
    ASSERT_EQ(p->fan[0], first);
    EXPECT_EQ(pre.StepInTriangle(p, first, MtlPreprocessor::UP), nullptr);
    MStlPoint* next = pre.NextOnWall(p, MtlPreprocessor::UP);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->x, 0);
    EXPECT_EQ(next->y, 0);
    EXPECT_EQ(next->z, 20000);
}

TEST(MtlPreprocessor, EdgesPassingCloseToTheLineAreSplitOnIt)
{
    // P at the origin, the edge from B to A running at a horizontal distance from P's line;
    // `z` the height at which P's line passes the edge.
    struct Case {
        const char* name;
        P3 b, a;
        int32_t z;
        bool split;
    };
    for (const Case c : {Case{"0.003 mm off, in the middle", {5000, 30, 10000}, {-5000, 30, 20000}, 15000, true},
                         Case{"0.015 mm off", {5000, 150, 10000}, {-5000, 150, 20000}, 15000, false},
                         Case{"projection on B", {0, 100, 10000}, {-10000, 100, 20000}, 10000, false},
                         Case{"projection on A", {10000, 100, 10000}, {0, 100, 20000}, 20000, false}}) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        AddWall(mesh, {0, 0, 0}, c.b, c.a);
        MtlPreprocessor pre(&mesh);
        pre.rebuildAfter = 0;
        // Steep as the wall may not be, the test is about the edge.
        pre.SetAngle(90);
        EXPECT_TRUE(pre.Run());
        // Only P's walk puts points on P's line (the other corners' walks may split too).
        EXPECT_EQ(MeshHasCornerAt(mesh, {0, 0, c.z}), c.split);
    }
}

TEST(MtlPreprocessor, ProgressRunsByHeightAndRebuildIsHandedOn)
{
    struct Case {
        const char* name;
        P3 a;
        std::vector<int32_t> expected;
    };
    for (const Case& c : {Case{"heights 0, 5000, 10000", {20000, 0, 10000}, {0, 50, 100}},
                          Case{"all at one height", {20000, 5000, 0}, {100, 100, 100}}}) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        AddWall(mesh, {0, 0, 0}, {10000, 0, c.a.z / 2}, c.a);
        MtlPreprocessor pre(&mesh);
        std::vector<int32_t> reported;
        int rebuilt = 0;
        pre.progress = [&reported](int32_t percent) { reported.push_back(percent); };
        pre.rebuild = [&rebuilt, &mesh](MStlBase& m) { rebuilt += &m == &mesh; };
        EXPECT_TRUE(pre.Run());
        EXPECT_EQ(reported, c.expected);
        EXPECT_EQ(rebuilt, 1);
    }
}
