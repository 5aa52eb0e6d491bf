#include <gtest/gtest.h>
#include "ReduceTestSupport.h"
#include "kernel/mesh/tests/MeshFixtures.h"

using namespace reduce_test;
using Candidate = MStlBaseOperatorReduceExBase::CollapseCandidate;

namespace {

auto All = [](MStlTriangle*) { return true; };

// An operator ready for single collapses (marks and box taken, mode decided).
template <class C>
std::unique_ptr<MStlBaseOperatorReduceEx<C>> Ready(const boost::any& input, double eps = 3000.0, double rotation = 15.0,
                                                    double difference = 180.0)
{
    auto set = MakeParams(input, eps);
    set->Params().m_threshold_angle = rotation;
    set->Params().m_threshold_normal_dif = difference;
    auto op = std::make_unique<MStlBaseOperatorReduceEx<C>>(*set);
    op->InitialiseMarks();
    op->DecideInPlace();
    return op;
}

Candidate To(MStlPoint* p, MStlPoint* q, const P3& s)
{
    Candidate c;
    c.p = p;
    c.q = q;
    for (int k = 0; k < 3; ++k)
        c.position[k] = s[k];
    return c;
}

} // namespace

TEST(ReduceCollapse, ASharedNeighbourOffTheEdgeFailsTheLink)
{
    // A bipyramid over a triangle: the equator edge's ends also share the third equator point.
    MStlBase mesh;
    const P3 e[3] = {{0, 0, 0}, {1000, 0, 0}, {500, 866, 0}}, n{500, 300, 800}, s{500, 300, -800};
    for (int k = 0; k < 3; ++k) {
        mesh.AddTriangle(e[k].data(), e[(k + 1) % 3].data(), n.data());
        mesh.AddTriangle(e[(k + 1) % 3].data(), e[k].data(), s.data());
    }
    auto op = Ready<MStlBaseContainer>(MakeReduceInput(&mesh));
    const auto before = Shape(mesh, All);
    MStlPoint* a = mesh.FindPoint(0, 0, 0);
    EXPECT_FALSE(op->Collapse(To(a, mesh.FindPoint(1000, 0, 0), e[0]), nullptr));
    EXPECT_EQ(Shape(mesh, All), before);
    // The pole edge has only its two apexes in common, but the collapse would fold: the
    // link passes and the normal test refuses.
    EXPECT_FALSE(op->Collapse(To(a, mesh.FindPoint(n[0], n[1], n[2]), e[0]), nullptr));
}

TEST(ReduceCollapse, FoldsBeyondTheRotationLimitAndDegenerateResultsAreRefused)
{
    MStlBase mesh;
    fixtures::AddGrid(mesh, 4, 100);
    auto op = Ready<MStlBaseContainer>(MakeReduceInput(&mesh));
    MStlPoint* p = mesh.FindPoint(200, 200, 0);
    MStlPoint* q = mesh.FindPoint(100, 200, 0);
    const auto before = Shape(mesh, All);
    EXPECT_TRUE(op->NormalRotationExceeded(To(p, q, {200, 200, 60})));    // some 40 degrees
    EXPECT_FALSE(op->NormalRotationExceeded(To(p, q, {200, 200, 10})));   // under 15
    EXPECT_TRUE(op->NormalRotationExceeded(To(p, q, {300, 250, 0})));     // P's triangle (P, 300/200, 300/300) collinear
    EXPECT_FALSE(op->Collapse(To(p, q, {200, 200, 60}), nullptr));
    EXPECT_FALSE(op->Collapse(To(p, q, {300, 250, 0}), nullptr));
    EXPECT_EQ(Shape(mesh, All), before);
    // 180 degrees lets every rotation pass.
    auto loose = Ready<MStlBaseContainer>(MakeReduceInput(&mesh), 3000, 180);
    EXPECT_FALSE(loose->NormalRotationExceeded(To(p, q, {200, 200, 60})));
}

TEST(ReduceCollapse, TheNormalDifferenceTestOnlyBelow180Degrees)
{
    MStlBase mesh;
    fixtures::AddGrid(mesh, 4, 100);
    MStlPoint* p = mesh.FindPoint(200, 200, 0);
    MStlPoint* q = mesh.FindPoint(100, 200, 0);
    // A lift that turns P's faces by under 15 degrees bends them more than 5 against their
    // flat neighbours.
    const Candidate lift = To(p, q, {200, 200, 15});
    auto strict = Ready<MStlBaseContainer>(MakeReduceInput(&mesh), 3000, 15, 5);
    EXPECT_FALSE(strict->NormalRotationExceeded(lift));
    EXPECT_FALSE(strict->Collapse(lift, nullptr));
    auto loose = Ready<MStlBaseContainer>(MakeReduceInput(&mesh), 3000, 15, 180);
    EXPECT_TRUE(loose->Collapse(lift, nullptr));
    EXPECT_EQ(p->z, 15);
    EXPECT_EQ(q->fanCount, 0u);
    EXPECT_TRUE(Inspect(mesh).overusedEdges == 0 && Inspect(mesh).degenerate == 0);
}

TEST(ReduceCollapse, PositionsFarOutsideTheBoxAreRefusedEvenAtNoCost)
{
    // P on the grid's border moves outward in the plane: nothing turns; only the box refuses.
    MStlBase mesh;
    fixtures::AddGrid(mesh, 4, 100);
    const double eps = 1; // margin 10
    for (const auto& [x, accepted] : {std::pair{-11, false}, std::pair{-10, true}}) {
        MStlBase grid;
        fixtures::AddGrid(grid, 4, 100);
        auto op = Ready<MStlBaseContainer>(MakeReduceInput(&grid), eps);
        MStlPoint* p = grid.FindPoint(0, 200, 0);
        EXPECT_EQ(op->Collapse(To(p, grid.FindPoint(0, 300, 0), {x, 200, 0}), nullptr), accepted) << x;
    }
    // A position no mesh coordinate can hold is no collapse either.
    auto huge = Ready<MStlBaseContainer>(MakeReduceInput(&mesh), 1e12);
    Candidate far = To(mesh.FindPoint(0, 200, 0), mesh.FindPoint(0, 300, 0), {0, 200, 0});
    far.position[0] = -3e9;
    EXPECT_FALSE(huge->Collapse(far, nullptr));
}

TEST(ReduceCollapse, NewPointsStepTheCursorOffQAndDropTheEnds)
{
    // A surface of a few triangles in a larger mesh: reduced with new points.
    MStlBase mesh;
    fixtures::AddGrid(mesh, 10, 100);
    MStlSurface* part = mesh.GetSurfaceList().AddSurface();
    std::vector<MStlTriangle*> moved;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        const MStlPoint* c = t->points[0];
        if (c->x >= 300 && c->x < 600 && c->y >= 300 && c->y < 600)
            moved.push_back(t);
    });
    for (MStlTriangle* t : moved)
        part->GetTriangles().Splice(t);
    for (const bool ontoQ : {false, true}) {
        auto op = Ready<MStlSurfaceContainer>(MStlSurfaceContainer(mesh, part));
        ASSERT_FALSE(op->IsInPlace());
        MStlPoint* p = mesh.FindPoint(400, 400 + (ontoQ ? 100 : 0), 0);
        MStlPoint* q = mesh.FindPoint(500, 400 + (ontoQ ? 100 : 0), 0);
        const P3 pq = Pos(q);
        const auto& set = op->GetContainer();
        auto cursor = set.Begin();
        while (!set.AtEnd(cursor) && set.Current(cursor) != q)
            set.Advance(cursor);
        ASSERT_FALSE(set.AtEnd(cursor));
        const size_t triangles = mesh.CountTriangles();
        const P3 s = ontoQ ? pq : P3{450, 400, 0};
        ASSERT_TRUE(op->Collapse(To(p, q, s), &cursor));
        EXPECT_NE(set.Current(cursor), q);
        EXPECT_EQ(mesh.CountTriangles(), triangles - 2);
        EXPECT_EQ(mesh.FindPoint(400, 400 + (ontoQ ? 100 : 0), 0), nullptr); // P went
        // Onto Q's position the new point is Q itself, which stays; else Q went too.
        EXPECT_EQ(mesh.FindPoint(pq[0], pq[1], pq[2]) != nullptr, ontoQ);
        EXPECT_NE(mesh.FindPoint(s[0], s[1], s[2]), nullptr);
        // The rest of the pass meets neither end.
        for (; !set.AtEnd(cursor); set.Advance(cursor)) {
            if (MStlPoint* r = set.Current(cursor)) {
                EXPECT_GT(r->fanCount, 0u);
            }
        }
        const Topology t = Inspect(mesh);
        EXPECT_EQ(t.overusedEdges + t.degenerate + t.duplicateFaces, 0u);
        EXPECT_EQ(size_t(mesh.CountPoints()), t.points);
    }
}
