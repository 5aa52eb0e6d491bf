#include "ArrangementTestSupport.h"

using namespace exact_test;

namespace {

class PlanarGraph : public ArrangementTest {};

} // namespace

TEST_F(PlanarGraph, ProjectionFollowsTheFirstNonZeroNormalComponent)
{
    struct Case {
        Point3 a, b, c;
        uint8_t code; // u | v << 2
    };
    const Case cases[] = {
        {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, 4},  // n = (0, 0, 100): (x, y)
        {{0, 0, 0}, {0, 10, 0}, {0, 0, 10}, 6},  // n = (100, 0, 0): (z, y)
        {{0, 0, 0}, {10, 0, 0}, {0, 0, 10}, 2},  // n.y = -100: (z, x)
        {{0, 0, 0}, {10, 3, 0}, {0, 7, 10}, 2},  // all three non-zero: (z, x)
        {{0, 0, 0}, {3, 4, 0}, {0, 0, 10}, 2},   // n = (40, -30, 0)
        {{0, 0, 0}, {5, 5, 5}, {10, 10, 10}, 4}, // collinear: zero normal, still (x, y)
    };
    for (const Case& c : cases) {
        MrtPlanarGraph& g = Graph(Add(0, c.a, c.b, c.c));
        EXPECT_EQ(g.projection, c.code) << c.b[0] << "," << c.b[1] << "," << c.b[2];
        EXPECT_NE(g.U(), g.V());
        if (g.normal[0] || g.normal[1] || g.normal[2]) {
            EXPECT_NE(g.normal[g.D()], 0);
        }
    }
}

TEST_F(PlanarGraph, ExtremeIndicesKeepTheLowerIndexOnTies)
{
    // Ties on every axis: x min at 0 and 2, x max at 1; y min at 0 and 1, y max at 2;
    // z min at 1 and 2 (tie with 0 too on a flat triangle).
    MrtPlanarGraph& g = Graph(Add(0, {0, 0, 5}, {10, 0, 3}, {0, 10, 3}));
    EXPECT_EQ(g.GetExtremeIndex(0, false), 0);
    EXPECT_EQ(g.GetExtremeIndex(0, true), 1);
    EXPECT_EQ(g.GetExtremeIndex(1, false), 0);
    EXPECT_EQ(g.GetExtremeIndex(1, true), 2);
    EXPECT_EQ(g.GetExtremeIndex(2, false), 1);
    EXPECT_EQ(g.GetExtremeIndex(2, true), 0);
    MrtPlanarGraph& flat = Graph(Add(0, {4, 4, 0}, {4, 4, 0 + 1}, {4, 5, 0}));
    EXPECT_EQ(flat.GetExtremeIndex(0, false), 0);
    EXPECT_EQ(flat.GetExtremeIndex(0, true), 0);
    EXPECT_EQ(flat.GetExtremeIndex(2, false), 0);
    EXPECT_EQ(flat.GetExtremeIndex(1, false), 0);
    EXPECT_EQ(flat.GetExtremeIndex(1, true), 2);
    // The sweep's state bits start as changed, not swept, no coincident mark.
    EXPECT_EQ(g.GetStateBits(), MRT_GRAPH_CHANGED);
    g.SetStateBit(MRT_GRAPH_SWEPT, true);
    g.SetStateBit(MRT_GRAPH_CHANGED, false);
    EXPECT_EQ(g.GetStateBits(), MRT_GRAPH_SWEPT);
    EXPECT_EQ(g.GetExtremeIndex(1, true), 2);
}

TEST_F(PlanarGraph, DestructionReleasesEveryConstraintAndPointOnce)
{
    MStlTriangle* t = Add(0, {0, 0, 0}, {30, 0, 0}, {0, 30, 0});
    MrtRationalStlPoint* third = exact->AddPoint(MakeRational(BigRat(1, 3), 2, 0));
    const size_t before = manager.GetBlockCount();
    auto g = std::make_unique<MrtPlanarGraph>(t);
    // Shared ends, a point constraint and a point set with points of other constraints.
    mrt_constraint_point* a = g->FindOrAddPoint(Vertex(t, 0));
    mrt_constraint_point* b = g->FindOrAddPoint(Vertex(t, 1));
    mrt_constraint_point* c = g->FindOrAddPoint(third);
    EXPECT_EQ(g->FindOrAddPoint(Vertex(t, 0)), a);
    EXPECT_EQ(g->GetPointMap().size(), 3u);
    for (auto [p, q] : {std::pair(a, b), std::pair(a, c), std::pair(c, c), std::pair(c, b)}) {
        auto k = std::make_unique<mrt_constraint>(p, q);
        k->points.insert(b->point);
        g->GetConstraints().PushBack(k.release());
    }
    g->AddCoincidentGraph(g.get());
    g->AddCoincidentGraph(g.get());
    EXPECT_EQ(g->GetCoincidentGraphs().size(), 1u);
    EXPECT_GT(manager.GetBlockCount(), before);
    g.reset();
    EXPECT_EQ(manager.GetBlockCount(), before);
}

TEST_F(PlanarGraph, PointsOutsideTheExactMeshHaveNoConstraintPoint)
{
    MrtPlanarGraph& g = Graph(Add(0, {0, 0, 0}, {30, 0, 0}, {0, 30, 0}));
    auto loose = MakeRational(1, 1, 0);
    EXPECT_THROW(g.FindOrAddPoint(loose.get()), std::logic_error);
}
