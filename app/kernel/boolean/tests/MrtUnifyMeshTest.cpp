// The union of a mesh with itself and the exact removal of zero-area triangles, judged by
// closedness, exact volume and the pieces' edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "SolidTestSupport.h"
#include "kernel/boolean/sweep/MrtOperandSet.h"
#include "kernel/boolean/operator/MrtOperatorBoolean.h"
#include "kernel/boolean/operator/MrtOperatorMarkIntersections.h"
#include "kernel/boolean/operator/MrtSelfUnionPreparation.h"
#include "kernel/boolean/operator/MrtUnifyMesh.h"
#include "kernel/boolean/operator/MrtZeroTrianglesRemover.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/tests/MeshFixtures.h"

namespace {

using P = std::array<int32_t, 3>;

using solid_test::AddBox;
using solid_test::Measure;
using solid_test::Shape;

TEST(UnifyMesh, BoxesInOneMesh)
{
    struct Case {
        std::string name;
        P low, high; // of the second box; the first is 0..10 on every axis
        long volume;
        long euler;
    };
    const Case cases[] = {
        {"interpenetrating", {5, 5, 5}, {15, 15, 15}, 1000 + 1000 - 125, 2},
        {"the second inside the first", {2, 2, 2}, {8, 8, 8}, 1000, 2},
        {"apart", {20, 0, 0}, {30, 10, 10}, 2000, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        AddBox(mesh, 0, 0, 0, 10, 10, 10);
        AddBox(mesh, c.low[0], c.low[1], c.low[2], c.high[0], c.high[1], c.high[2]);
        int written = -1;
        ASSERT_EQ(UnifyMesh(&mesh, &written), 0);
        EXPECT_EQ(written, 0);
        const Shape s = Measure(mesh);
        EXPECT_TRUE(s.closed);
        EXPECT_EQ(s.euler, c.euler);
        EXPECT_EQ(long(s.sixVolume), 6 * c.volume);
        EXPECT_EQ(s.zeroArea, 0u);
    }
}

TEST(UnifyMesh, ExactCopiesLeaveWithoutOpeningTheBody)
{
    struct Case {
        std::string name;
        bool same, reversed, reversedFirst;
    };
    const Case cases[] = {
        {"copies as they are", true, false, false},
        {"reversed copies", false, true, false},
        {"both", true, true, false},
        {"a reversed copy before its original", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        if (c.reversedFirst)
            mesh.AddTriangle(0, 0, 0, 10, 10, 0, 0, 10, 0); // the box's first triangle, turned
        AddBox(mesh, 0, 0, 0, 10, 10, 10);
        std::vector<MStlTriangle*> all;
        mesh.ForEachTriangle([&all](MStlTriangle* t) { all.push_back(t); });
        for (size_t i : {size_t(0), size_t(5), size_t(11)}) {
            MStlTriangle* t = all[i];
            if (c.same)
                mesh.AddTriangle(t->points[0], t->points[1], t->points[2]);
            if (c.reversed)
                mesh.AddTriangle(t->points[0], t->points[2], t->points[1]);
        }
        ASSERT_EQ(UnifyMesh(&mesh), 0);
        const Shape s = Measure(mesh);
        EXPECT_TRUE(s.closed);
        EXPECT_EQ(s.euler, 2);
        EXPECT_EQ(s.triangles, 12u);
        EXPECT_EQ(long(s.sixVolume), 6 * 1000);
    }
}

TEST(UnifyMesh, NullMeshReportsNoOperands)
{
    int written = -1;
    EXPECT_NE(UnifyMesh(nullptr, &written), 0);
    EXPECT_NE(written, 0);
}

// Meshes with nothing to unite: no triangles, or only zero-area ones. Neither the union nor
// the exact removal may crash, and neither leaves a zero-area triangle.
TEST(UnifyMesh, EmptyAndAllDegenerateMeshes)
{
    const P a{0, 0, 0}, b{10, 0, 0}, c{20, 0, 0}, d{10, 10, 10}, e{30, 30, 30};
    const std::vector<std::vector<P>> cases = {
        {},
        {a, b, c},
        {a, b, c, c, b, a, a, d, e},
        {a, a, b},
    };
    for (size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(k);
        for (bool unify : {false, true}) {
            MStlBase mesh;
            for (size_t i = 0; i + 2 < cases[k].size(); i += 3)
                mesh.AddTriangle(cases[k][i].data(), cases[k][i + 1].data(), cases[k][i + 2].data());
            if (unify)
                UnifyMesh(&mesh, nullptr);
            else
                EXPECT_EQ(RemoveZeroTrianglesExact(&mesh).split, 0u);
            const Shape s = Measure(mesh);
            EXPECT_EQ(s.zeroArea, 0u);
            // The union may keep a sliver it moved off the line; the exact removal may not.
            if (!unify) {
                EXPECT_EQ(s.triangles, 0u);
            }
        }
    }
}

// A tetrahedron whose face across the edge P->Q is cut at points strictly inside that edge;
// the zero-area triangles between those points and Q close the mesh. Zero points: the plain
// tetrahedron.
void AddNotchedTetrahedron(MStlBase& m, const std::vector<int32_t>& cuts)
{
    const P p{0, 0, 0}, q{12, 0, 0}, s{0, 12, 0}, r{0, 0, 12};
    m.AddTriangle(p.data(), q.data(), r.data());
    m.AddTriangle(q.data(), s.data(), r.data());
    m.AddTriangle(p.data(), r.data(), s.data());
    // The face (Q, P, S), split into a fan from S over Q, cuts..., P.
    std::vector<P> chain{q};
    for (auto it = cuts.rbegin(); it != cuts.rend(); ++it)
        chain.push_back({*it, 0, 0});
    chain.push_back(p);
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        m.AddTriangle(chain[i].data(), chain[i + 1].data(), s.data());
    // Zero-area fan from Q over P, cuts in order: (P, c1, Q), (c1, c2, Q), ...
    std::vector<P> line{p};
    for (int32_t x : cuts)
        line.push_back({x, 0, 0});
    for (size_t i = 0; i + 1 < line.size(); ++i)
        m.AddTriangle(line[i].data(), line[i + 1].data(), q.data());
}

TEST(RemoveZeroTrianglesExact, NeighbourIsSplitAtTheCornersOnItsEdge)
{
    struct Case {
        std::string name;
        std::vector<int32_t> cuts;
        uint32_t removed, split;
        size_t triangles;
    };
    const Case cases[] = {
        {"none", {}, 0, 0, 4},
        {"middle corner", {6}, 1, 1, 6},
        {"two corners on one edge", {4, 8}, 2, 1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        AddNotchedTetrahedron(mesh, c.cuts);
        const Shape before = Measure(mesh);
        ASSERT_TRUE(before.closed);
        const MrtZeroTrianglesResult r = RemoveZeroTrianglesExact(&mesh);
        EXPECT_EQ(r.removed, c.removed);
        EXPECT_EQ(r.split, c.split);
        const Shape s = Measure(mesh);
        EXPECT_TRUE(s.closed);
        EXPECT_EQ(s.euler, 2);
        EXPECT_EQ(s.zeroArea, 0u);
        EXPECT_EQ(s.triangles, c.triangles);
        EXPECT_TRUE(s.sixVolume == before.sixVolume);
    }
}

TEST(RemoveZeroTrianglesExact, CornersSharedWithTheNeighbourAddNothing)
{
    // A zero-area triangle whose middle corner is a corner of the other triangle, not inside
    // its edge, and a degenerate one far away: both leave, nothing is split.
    MStlBase mesh;
    const P a{0, 0, 0}, b{10, 0, 0}, c{0, 10, 0};
    MStlTriangle* kept = mesh.AddTriangle(a.data(), b.data(), c.data());
    const P before{-10, 0, 0};
    mesh.AddTriangle(before.data(), a.data(), b.data());
    const P f0{100, 100, 100}, f1{110, 110, 110}, f2{130, 130, 130};
    mesh.AddTriangle(f0.data(), f1.data(), f2.data());
    const MrtZeroTrianglesResult r = RemoveZeroTrianglesExact(&mesh);
    EXPECT_EQ(r.removed, 2u);
    EXPECT_EQ(r.split, 0u);
    ASSERT_EQ(mesh.CountTriangles(), 1u);
    MStlTriangleCursor cursor(&mesh);
    EXPECT_EQ(cursor.Take(), kept);
}

TEST(RemoveZeroTrianglesExact, PiecesTileTheTriangleThroughEveryEdgePoint)
{
    // One triangle with points strictly inside its edges, each brought by a zero-area
    // triangle lying along that edge. The pieces must cover the triangle exactly once:
    // their edges used once are exactly the consecutive boundary points, in the triangle's
    // direction, and no piece is degenerate.
    struct Case {
        int onEdge[3]; // points inside edges AB, BC, CA
    };
    const Case cases[] = {{{1, 0, 0}}, {{0, 2, 0}}, {{1, 1, 1}}, {{3, 0, 2}}, {{0, 0, 5}}, {{2, 3, 4}}};
    const P corner[3] = {{0, 0, 0}, {600, 0, 0}, {0, 600, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.onEdge[0]) + " " + std::to_string(c.onEdge[1]) + " " +
                     std::to_string(c.onEdge[2]));
        MStlBase mesh;
        mesh.AddTriangle(corner[0].data(), corner[1].data(), corner[2].data());
        std::vector<P> boundary;
        for (int e = 0; e < 3; ++e) {
            const P& a = corner[e];
            const P& b = corner[(e + 1) % 3];
            boundary.push_back(a);
            const int n = c.onEdge[e];
            std::vector<P> inner;
            for (int i = 1; i <= n; ++i) {
                P x;
                for (int k = 0; k < 3; ++k)
                    x[k] = a[k] + (b[k] - a[k]) * i / (n + 1);
                inner.push_back(x);
                boundary.push_back(x);
            }
            // One zero-area triangle per point, running the other way along the edge.
            for (const P& x : inner)
                mesh.AddTriangle(b.data(), x.data(), a.data());
        }
        const MrtZeroTrianglesResult r = RemoveZeroTrianglesExact(&mesh);
        const int total = c.onEdge[0] + c.onEdge[1] + c.onEdge[2];
        EXPECT_EQ(r.removed, uint32_t(total));
        EXPECT_EQ(r.split, 1u);
        const Shape s = Measure(mesh);
        EXPECT_EQ(s.zeroArea, 0u);
        EXPECT_EQ(s.triangles, size_t(total + 1));
        // Every piece faces +z, as the triangle did.
        std::map<std::pair<P, P>, int> edges;
        mesh.ForEachTriangle([&](MStlTriangle* t) {
            EXPECT_GT(t->normal[2], 0.99f);
            for (int k = 0; k < 3; ++k) {
                const MStlPoint* u = t->points[k];
                const MStlPoint* v = t->points[(k + 1) % 3];
                ++edges[{P{u->x, u->y, u->z}, P{v->x, v->y, v->z}}];
            }
        });
        std::set<std::pair<P, P>> once, expected;
        for (const auto& [e, n] : edges) {
            EXPECT_EQ(n, 1);
            if (!edges.count({e.second, e.first}))
                once.insert(e);
        }
        for (size_t i = 0; i < boundary.size(); ++i)
            expected.insert({boundary[i], boundary[(i + 1) % boundary.size()]});
        EXPECT_EQ(once, expected);
    }
}

} // namespace

namespace {

// The triangles of the mesh that cross others, exactly.
int CrossingTriangles(MStlBase& mesh)
{
    MrtOperandSet set;
    set.AddMesh(&mesh, true, false);
    MrtOperatorMarkIntersections marker;
    marker.SetOperandSet(&set);
    marker.SetProgressEnabled(false);
    EXPECT_EQ(marker.Execute(), MrtOperatorBoolean::kDone);
    return marker.GetMarkedCount();
}

void AddThreeTori(MStlBase& mesh)
{
    const double mm = 10000;
    fixtures::AddTorus(mesh, {0, 0, 0}, 10 * mm, 3 * mm, 32, 12);
    fixtures::AddTorus(mesh, {7 * mm, 2 * mm, mm}, 9 * mm, 3.5 * mm, 32, 12);
    fixtures::AddTorus(mesh, {-3 * mm, 6 * mm, -mm}, 8 * mm, 2.5 * mm, 32, 12);
}

// Tori cut at shallow angles: where the rounding of the cut curves' points onto the grid
// makes new crossings, a pass on the result can make more than it cuts; the self union
// must never end with more crossings than its first pass left (none, once the writing
// step mends what the rounding spoils).
TEST(UnifyMesh, FurtherPassesNeverLeaveMoreCrossingsThanTheFirst)
{
    MStlBase once;
    AddThreeTori(once);
    PerturbCollinearTriangles({&once});
    MrtOperandSet set;
    set.AddMesh(&once, true, false);
    MrtOperatorBoolean op;
    op.SetOperandSet(&set);
    op.SetKeepMode(0);
    op.SetKeepLabel(0);
    op.AddTarget(&once);
    ASSERT_EQ(op.Execute(), MrtOperatorBoolean::kDone);
    once.RemoveDoubleTriangles(0, 2);
    once.Update(0xffff);
    const int first = CrossingTriangles(once);

    MStlBase mesh;
    AddThreeTori(mesh);
    ASSERT_EQ(UnifyMesh(&mesh), 0);
    EXPECT_LE(CrossingTriangles(mesh), first);
    const Shape s = Measure(mesh);
    EXPECT_TRUE(s.closed);
    const double six = double(s.sixVolume), sixOnce = double(Measure(once).sixVolume);
    EXPECT_NEAR(six, sixOnce, 1e-6 * sixOnce);
}

} // namespace

namespace {

// The triangles of a mesh as their corners, in order: equal for equal meshes.
std::vector<std::array<P, 3>> Corners(MStlBase& mesh)
{
    std::vector<std::array<P, 3>> all;
    mesh.ForEachTriangle([&all](MStlTriangle* t) {
        std::array<P, 3> c;
        for (int k = 0; k < 3; ++k)
            c[k] = {t->points[k]->x, t->points[k]->y, t->points[k]->z};
        all.push_back(c);
    });
    std::sort(all.begin(), all.end());
    return all;
}

// Two tori whose tubes graze each other: the rounding of their cut curves' points leaves a
// rounded piece to mend after the first steps. The intersection whose mending may try a
// single piece stops short and says so; with room enough it writes what the unbounded one
// writes.
TEST(RoundedPieces, TheMendingOfFaultsStopsAtTheBoundGivenAndSaysSo)
{
    struct Case {
        size_t work;
        bool stopped;
    };
    const Case cases[] = {{0, false}, {1, true}, {1000, false}};
    std::vector<std::array<P, 3>> unbounded;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.work);
        MStlBase a, b;
        solid_test::AddTorus(a, 0, 0, 0, 100000, 30000, 150, 50);
        solid_test::AddTorusAroundY(b, 1000, -7873, -3200, 97000, 29000, 151, 51);
        MrtOperandSet set;
        set.AddMesh(&a, true, false);
        set.AddMesh(&b, true, false);
        MrtOperatorBoolean op;
        op.SetOperandSet(&set);
        op.SetKeepMode(0);
        op.SetKeepLabel(1);
        op.AddTarget(&a);
        op.SetRoundingWork(c.work);
        ASSERT_EQ(op.Execute(), MrtOperatorBoolean::kDone);
        EXPECT_EQ(op.RoundingStopped(), c.stopped);
        if (c.work == 0)
            unbounded = Corners(a);
        else
            EXPECT_EQ(Corners(a) == unbounded, !c.stopped);
    }
}

} // namespace
