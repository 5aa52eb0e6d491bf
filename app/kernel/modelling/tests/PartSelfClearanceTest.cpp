/*
 * Checks that MarkPartSelfClearance marks the triangles of two surfaces closer than a clearance
 * and hands the mesh back unchanged. Each test builds two blocks 50 apart and takes a snapshot
 * with Shape before the first call. Later snapshots are compared with it exactly, after
 * successful, throwing and refused calls alike, so one mesh can serve several calls in a row.
 */
#include <gtest/gtest.h>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/modelling/PartSelfClearance.h"

namespace {

// Two blocks of one mesh side by side along x, `gap` apart.
void AddTwoBlocks(MStlBase& mesh, int32_t gap)
{
    fixtures::AddBox(mesh, 0, 0, 0, 10000, 10000, 10000);
    fixtures::AddBox(mesh, 10000 + gap, 0, 0, 20000 + gap, 10000, 10000);
}

// Every triangle's corners and normal, in list order.
std::vector<std::array<float, 12>> Shape(MStlBase& mesh)
{
    std::vector<std::array<float, 12>> out;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        std::array<float, 12> s;
        for (int k = 0; k < 3; ++k) {
            s[3 * k] = float(t->points[k]->x), s[3 * k + 1] = float(t->points[k]->y);
            s[3 * k + 2] = float(t->points[k]->z);
            // Normals are compared too, so putting the corners back without their normals would
            // still fail.
            s[9 + k] = t->normal[k];
        }
        out.push_back(s);
    });
    return out;
}

class ThrowingMarks : public MStlMarkTrianglesDefault {
public:
    using MStlMarkTrianglesDefault::MStlMarkTrianglesDefault;
    void Mark(MStlTriangle*) override { throw std::runtime_error("marking refused"); }
};

} // namespace

TEST(MarkPartSelfClearance, MarksRegionsFacingAcrossTheGap)
{
    MStlBase mesh;
    AddTwoBlocks(mesh, 50);
    const auto before = Shape(mesh);
    struct Case {
        double clearance;
        // The gap is 50: a clearance of 10 marks nothing, 100 marks both facing walls, two
        // triangles each.
        int facing;
    } cases[] = {{10.0, 0}, {100.0, 4}};
    for (const Case& c : cases) {
        MStlMarkTrianglesDefault marks(&mesh);
        ASSERT_TRUE(MarkPartSelfClearance(&mesh, &marks, c.clearance));
        int facing = 0, other = 0;
        mesh.ForEachTriangle([&](MStlTriangle* t) {
            const int32_t x = t->points[0]->x;
            // Side triangles also have corners at x = 10000, so all three corners must share the
            // x.
            const bool flat = t->points[1]->x == x && t->points[2]->x == x;
            (flat && (x == 10000 || x == 10050) ? facing : other) += marks.IsMarked(t);
        });
        EXPECT_EQ(facing, c.facing) << c.clearance;
        EXPECT_EQ(other, 0) << c.clearance;
        EXPECT_EQ(Shape(mesh), before) << "the mesh is turned back";
    }
}

TEST(MarkPartSelfClearance, LeavesTheMeshAsItWasOnEveryPath)
{
    MStlBase mesh;
    AddTwoBlocks(mesh, 50);
    const auto before = Shape(mesh);
    ThrowingMarks throwing(&mesh);
    // The exception must not escape: it becomes a false result, with the mesh already restored.
    EXPECT_FALSE(MarkPartSelfClearance(&mesh, &throwing, 100.0));
    EXPECT_EQ(Shape(mesh), before);
    MStlMarkTrianglesDefault marks(&mesh);
    for (const double bad : {-1.0, std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_FALSE(MarkPartSelfClearance(&mesh, &marks, bad)) << bad;
    EXPECT_FALSE(MarkPartSelfClearance(nullptr, &marks, 1.0));
    EXPECT_EQ(Shape(mesh), before);
}
