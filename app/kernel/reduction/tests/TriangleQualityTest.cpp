/*
 * Checks the numbered quality measures of TriangleQuality on meshes small enough to work out by
 * hand: a cube, a flat grid and a few single triangles. Many codes look at neighbours, so
 * triangles are joined through shared corners and rated inside their mesh. MeasureReference, which
 * gives the reference values of a code, is compared with a fixed table.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleHelpers.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/reduction/MStlTriangleQuality.h"

namespace {

// The returned pointers belong to the mesh and are valid while it and the triangles live. With
// inward set, the same cube has its faces turned to the inside.
std::vector<MStlTriangle*> CubeTriangles(MStlBase& mesh, bool inward = false)
{
    fixtures::AddCube(mesh, 100, 0, 0, 0, inward);
    return fixtures::Triangles(mesh);
}

} // namespace

// The three codes give the share of a triangle's edges that pass a test. Code 18 asks for a
// neighbour, 17 for exactly one, and 21 accepts a free edge but not several neighbours.
TEST(TriangleQuality, EdgeCodesOfClosedOpenAndNonManifoldMeshes)
{
    {
        SCOPED_TRACE("closed cube");
        MStlBase mesh;
        for (MStlTriangle* t : CubeTriangles(mesh))
            for (int code : {17, 18, 21})
                EXPECT_EQ(TriangleQuality(t, code), 1.0) << code;
    }
    {
        SCOPED_TRACE("one triangle gone: its neighbours have one free edge");
        MStlBase mesh;
        std::vector<MStlTriangle*> all = CubeTriangles(mesh);
        MStlTriangle* gone = all[2];
        std::vector<MStlTriangle*> neighbours;
        // The neighbours have to be collected before the removal, while the triangle can still be
        // asked for them.
        for (int k = 0; k < 3; ++k)
            neighbours.push_back(gone->GetNeighbourAcrossEdge(k, false));
        mesh.RemoveTriangle(gone);
        for (MStlTriangle* t : neighbours) {
            ASSERT_NE(t, nullptr);
            EXPECT_DOUBLE_EQ(TriangleQuality(t, 18), 2.0 / 3);
            EXPECT_DOUBLE_EQ(TriangleQuality(t, 17), 2.0 / 3);
            EXPECT_EQ(TriangleQuality(t, 21), 1.0);
        }
    }
    {
        SCOPED_TRACE("a fin on a cube edge: three triangles there");
        MStlBase mesh;
        std::vector<MStlTriangle*> all = CubeTriangles(mesh);
        MStlTriangle* t = all[2];
        // The fin runs the edge from point 1 to point 0, against t and so in the same direction as
        // the regular neighbour.
        MStlTriangle* fin = mesh.AddTriangle(t->points[1], t->points[0], mesh.AddPoint(50, 50, 300, false));
        ASSERT_NE(fin, nullptr);
        EXPECT_DOUBLE_EQ(TriangleQuality(t, 21), 2.0 / 3);
        EXPECT_EQ(TriangleQuality(t, 18), 1.0);
        // Two triangles run the edge against t: no longer exactly one.
        EXPECT_DOUBLE_EQ(TriangleQuality(t, 17), 2.0 / 3);
    }
}

TEST(TriangleQuality, NormalAgreementAndCreases)
{
    MStlBase outward, inward;
    const std::vector<MStlTriangle*> out = CubeTriangles(outward), in = CubeTriangles(inward, true);
    // A cube edge is a ridge of a right angle seen from outside, a valley from inside.
    MStlTriangle* t = out[2];
    MStlTriangle* across = nullptr;
    // The neighbour across a face's diagonal lies in the same plane, with angle 0. Asking for more
    // than one radian skips it and finds one across a cube edge.
    for (int k = 0; k < 3 && !across; ++k)
        if (MStlTriangle* n = t->GetNeighbourAcrossEdge(k, false); n && std::fabs(SignedDihedralAngle(n, t)) > 1)
            across = n;
    ASSERT_NE(across, nullptr);
    EXPECT_NEAR(SignedDihedralAngle(across, t), M_PI / 2, 1e-12);
    EXPECT_DOUBLE_EQ(FanCreasePenalty(across, t, 22), 0.5);
    EXPECT_DOUBLE_EQ(FanCreasePenalty(across, t, 23), 1.0);
    EXPECT_DOUBLE_EQ(FanCreasePenalty(across, t, 24), 0.5);
    struct Case {
        const std::vector<MStlTriangle*>* mesh;
        int code;
        double expected;
    };
    // A right angle costs half: 1 - 90 / 180 = 0.5. Code 22 counts ridges, 23 valleys and 24 both.
    // A cube triangle also has a flat diagonal, yet rates 0.5, so the worst edge decides and not
    // the mean.
    const Case cases[] = {{&out, 22, 0.5}, {&out, 23, 1.0}, {&out, 24, 0.5},
                          {&in, 22, 1.0},  {&in, 23, 0.5},  {&in, 24, 0.5}};
    for (const Case& c : cases)
        for (MStlTriangle* u : *c.mesh)
            EXPECT_NEAR(TriangleQuality(u, c.code), c.expected, 1e-12) << c.code;
    // Beside a right angle the normals agree by 0.
    for (MStlTriangle* u : out)
        EXPECT_NEAR(TriangleQuality(u, 19), 0.5, 1e-7);
    MStlBase flat;
    fixtures::AddGrid(flat, 3);
    // The grid is open, so this also shows that border edges without a neighbour do not lower
    // these ratings.
    for (MStlTriangle* u : fixtures::Triangles(flat)) {
        EXPECT_EQ(TriangleQuality(u, 19), 1.0);
        EXPECT_EQ(TriangleQuality(u, 22), 1.0);
    }
}

TEST(TriangleQuality, RingsOfAreasAndEdges)
{
    // t, a neighbour of half its area, and behind that one a triangle of an eighth.
    MStlBase mesh;
    // The areas are 200, 100 and 25. Code 27 compares a triangle with its direct neighbours,
    // giving 100 / 200 for t; code 28 reaches one ring further, giving 25 / 200. Larger neighbours
    // cannot lift the result above 1.
    const int32_t a[3] = {0, 0, 0}, b[3] = {20, 0, 0}, c[3] = {0, 20, 0}, e[3] = {15, 15, 0}, f[3] = {10, 20, 0};
    MStlTriangle* t = mesh.AddTriangle(a, b, c);
    MStlTriangle* half = mesh.AddTriangle(c, b, e);
    MStlTriangle* eighth = mesh.AddTriangle(c, e, f);
    ASSERT_TRUE(t && half && eighth);
    struct Case {
        const MStlTriangle* triangle;
        int code;
        double expected;
    };
    // The longest edges: 28.28 for t and for its neighbour, which share it, and 15.81 for the
    // smallest triangle. The ratio is about 0.56.
    const double diagonal = 20 * std::sqrt(2.0), short_ = std::sqrt(250.0);
    const Case cases[] = {
        {t, 27, 0.5},
        {t, 28, 0.125},
        {t, 29, 0.125},
        {t, 30, 1.0}, // the neighbour's longest edge is t's own
        {t, 31, short_ / diagonal},
        {half, 27, 0.25},
        {half, 30, short_ / diagonal},
        {eighth, 27, 1.0}, // every neighbour is larger
        {eighth, 28, 1.0},
        {eighth, 32, 1.0},
    };
    for (const Case& k : cases)
        EXPECT_NEAR(TriangleQuality(k.triangle, k.code), k.expected, 1e-12) << k.code;
    // A degenerate neighbour does not count; a triangle without area rates 1.
    MStlBase degenerate;
    MStlTriangle* big = degenerate.AddTriangle(a, b, c);
    const int32_t mid[3] = {10, 10, 0};
    MStlTriangle* flat = degenerate.AddTriangle(c, b, mid);
    ASSERT_TRUE(big && flat);
    // The point mid lies halfway between b and c, so the neighbour has three different corners but
    // no area, and it does count: 0 / 200 = 0.
    EXPECT_EQ(TriangleQuality(big, 27), 0.0) << "collinear corners are no coincident corners";
    EXPECT_EQ(TriangleQuality(flat, 27), 1.0);
    EXPECT_EQ(TriangleQuality(flat, 30), 1.0);
}

TEST(TriangleQuality, MarksAndCornerCodesThroughTheMeshEntry)
{
    MStlBase mesh;
    const int32_t a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {0, 10, 0};
    MStlTriangle* t = mesh.AddTriangle(a, b, c);
    EXPECT_EQ(TriangleQuality(t, 26), 1.0);
    t->Mark();
    EXPECT_EQ(TriangleQuality(t, 26), 0.0);
    // The angles are 45, 45 and 90, and code 9 gives the smallest. For code 4, the height over the
    // longest side, 7.07, divided by that side, 14.14, is 0.5.
    EXPECT_NEAR(TriangleQuality(t, 9), 45, 1e-12);
    EXPECT_NEAR(TriangleQuality(t, 4), 0.5, 1e-12);
    EXPECT_EQ(TriangleQuality(t, 25), 0.0);
    EXPECT_EQ(TriangleQuality(t, 33), 0.0);
}

TEST(TriangleQuality, ReferenceTable)
{
    struct Row {
        int code;
        bool answer;
        double value, second;
    };
    const Row rows[] = {{4, true, 0.8660254037844386, 0}, {5, false, 1, 0},   {11, false, 1, 0}, {12, false, 1, 0},
                        {16, false, 1, 0},                {9, true, 60, 0},   {10, true, 180, 60},
                        {1, true, 1, 0},                  {17, true, 1, 0},   {32, true, 1, 0},
                        {18, false, -7, -8},              {25, false, -7, -8}, {0, false, -7, -8},
                        {33, false, -7, -8}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        // The start values show what is written. Codes 18, 25, 0 and 33 leave both untouched,
        // while 5, 11, 12 and 16 also answer false but set 1 and 0, so a caller has to look at the
        // answer and not at the value.
        double value = -7, second = -8;
        EXPECT_EQ(MeasureReference(r.code, value, second), r.answer);
        EXPECT_EQ(value, r.value);
        EXPECT_EQ(second, r.second);
    }
}
