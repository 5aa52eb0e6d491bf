#include "ArrangementTestSupport.h"

using namespace exact_test;

namespace {

class CoplanarPair : public ArrangementTest {
protected:
    // The constraints of t's graph as sorted pairs of exact ends (x, y; z = 0).
    std::vector<std::pair<std::pair<BigRat, BigRat>, std::pair<BigRat, BigRat>>> Cuts(MStlTriangle* t)
    {
        std::vector<std::pair<std::pair<BigRat, BigRat>, std::pair<BigRat, BigRat>>> out;
        for (const mrt_constraint* c : Graph(t).GetConstraints()) {
            const RatPoint a = Exact(*c->first->point), b = Exact(*c->second->point);
            EXPECT_EQ(a.c[2], 0);
            EXPECT_TRUE(c->first->point->IsLess(*c->second->point));
            EXPECT_EQ(c->coplanarMark, 1);
            out.push_back({{a.c[0], a.c[1]}, {b.c[0], b.c[1]}});
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    using Cut = std::pair<std::pair<BigRat, BigRat>, std::pair<BigRat, BigRat>>;
    static Cut C(BigRat x1, BigRat y1, BigRat x2, BigRat y2) { return {{x1, y1}, {x2, y2}}; }
    void Pair(MStlTriangle* t0, MStlTriangle* t1) { MrtIntersectCoplanarPair(*ctx, Graph(t0), Graph(t1)); }
};

} // namespace

TEST_F(CoplanarPair, PartOfASharedEdgeLine)
{
    // Edge (0,0)-(10,0) of T0 and edge (5,0)-(15,0) of T1 overlap on (5,0)-(10,0); the
    // triangles lie on opposite sides of the line.
    MStlTriangle* t0 = Add(0, {0, 0, 0}, {10, 0, 0}, {0, 10, 0});
    MStlTriangle* t1 = Add(1, {15, 0, 0}, {5, 0, 0}, {10, -10, 0});
    Pair(t0, t1);
    EXPECT_EQ(Cuts(t0), std::vector<Cut>{C(5, 0, 10, 0)});
    EXPECT_EQ(Cuts(t1), std::vector<Cut>{C(5, 0, 10, 0)});
    // The part of T1's edge 0 in T0's graph; of T0's edge 0 in T1's.
    EXPECT_EQ(Graph(t0).GetConstraints().First()->edgeIndex, 0);
    EXPECT_EQ(Graph(t0).GetConstraints().First()->generator, t1);
    EXPECT_EQ(Graph(t1).GetConstraints().First()->edgeIndex, 0);
    // (5,0) lies inside T0's edge 0; (10,0) is T0's own vertex.
    EXPECT_EQ(Graph(t0).GetConstraints().First()->first->GetLocation(), 0);
    EXPECT_EQ(Graph(t0).GetConstraints().First()->second->GetLocation(), 3);
}

TEST_F(CoplanarPair, ATriangleInsideTheOtherGivesItsThreeEdges)
{
    MStlTriangle* outer = Add(0, {0, 0, 0}, {40, 0, 0}, {0, 40, 0});
    MStlTriangle* inner = Add(1, {5, 5, 0}, {20, 5, 0}, {5, 20, 0});
    Pair(inner, outer);
    EXPECT_EQ(Cuts(outer), (std::vector<Cut>{C(5, 5, 5, 20), C(5, 5, 20, 5), C(5, 20, 20, 5)}));
    EXPECT_TRUE(Graph(inner).GetConstraints().IsEmpty());
    for (const mrt_constraint* c : Graph(outer).GetConstraints())
        EXPECT_EQ(c->first->GetLocation(), 3);
    // Partners once each, although three constraints were made.
    EXPECT_EQ(Graph(outer).GetCoincidentGraphs().size(), 1u);
    EXPECT_EQ(Graph(inner).GetCoincidentGraphs().size(), 1u);
    EXPECT_EQ(Graph(inner).GetCoincidentGraphs()[0], &Graph(outer));
}

TEST_F(CoplanarPair, CrossingEdgesReuseAStoredPoint)
{
    // Two triangles whose edges cross, at integer and at fractional points.
    MStlTriangle* t0 = Add(0, {0, 0, 0}, {30, 0, 0}, {0, 30, 0});
    MStlTriangle* t1 = Add(1, {10, -10, 0}, {40, 10, 0}, {-7, 25, 0});
    // The crossing of T0's edge 0 (y = 0) with T1's edge 0: x = 25, already made elsewhere.
    MrtRationalStlPoint* stored = exact->AddPoint(MakeRational(25, 0, 0, 3));
    Pair(t0, t1);
    bool found = false;
    for (MStlTriangle* t : {t0, t1}) {
        for (const mrt_constraint* c : Graph(t).GetConstraints()) {
            for (const mrt_constraint_point* cp : {c->first, c->second}) {
                if (Exact(*cp->point) == RatPoint{{25, 0, 0}}) {
                    EXPECT_EQ(cp->point, stored);
                    found = true;
                }
            }
        }
    }
    EXPECT_TRUE(found);
    // Every end lies on both triangles.
    for (MStlTriangle* t : {t0, t1}) {
        for (const mrt_constraint* c : Graph(t).GetConstraints()) {
            for (const mrt_constraint_point* cp : {c->first, c->second}) {
                EXPECT_TRUE(OnTriangle(*t0, *cp->point));
                EXPECT_TRUE(OnTriangle(*t1, *cp->point));
            }
        }
    }
    // A crossing point lies exactly on both lines.
    auto x = MrtEdgeEdgeIntersection2D(*t1->points[2], *t1->points[0], Graph(t0), *t0->points[1], *t0->points[2]);
    ASSERT_TRUE(x);
    const RatPoint p = Exact(*x);
    EXPECT_EQ(p.c[0] + p.c[1], 30);
    EXPECT_EQ(Cross(Exact(*t1->points[2]), Exact(*t1->points[0]), p, 0, 1), 0);
    EXPECT_FALSE(MrtEdgeEdgeIntersection2D(*t0->points[0], *t0->points[1], Graph(t0), *t1->points[0],
                                           *t1->points[0]));
}

TEST_F(CoplanarPair, AThirdPointOnAnEdgeIsIgnored)
{
    // T1's edge 0 lies inside T0's edge 0 (y = 0): its two vertices fill that edge's slots;
    // T1's other edges find them again.
    MStlTriangle* t0 = Add(0, {0, 0, 0}, {40, 0, 0}, {0, 40, 0});
    MStlTriangle* t1 = Add(1, {10, 0, 0}, {20, 0, 0}, {15, 10, 0});
    Pair(t0, t1);
    EXPECT_EQ(Cuts(t1), std::vector<Cut>{C(10, 0, 20, 0)});
    EXPECT_EQ(Cuts(t0), (std::vector<Cut>{C(10, 0, 15, 10), C(10, 0, 20, 0), C(15, 10, 20, 0)}));
}

TEST_F(CoplanarPair, PartnersOnlyWhenSomethingWasCut)
{
    MStlTriangle* t0 = Add(0, {0, 0, 0}, {10, 0, 0}, {0, 10, 0});
    MStlTriangle* apart = Add(1, {20, 20, 0}, {30, 20, 0}, {20, 30, 0});
    MStlTriangle* touching = Add(1, {10, 0, 0}, {20, 0, 0}, {10, 10, 0}); // shares a vertex position
    Pair(t0, apart);
    Pair(t0, touching);
    EXPECT_TRUE(Graph(t0).GetCoincidentGraphs().empty());
    EXPECT_TRUE(Graph(apart).GetCoincidentGraphs().empty());
    EXPECT_TRUE(Graph(touching).GetCoincidentGraphs().empty());
    EXPECT_TRUE(Graph(t0).GetConstraints().IsEmpty());
    MStlTriangle* over = Add(1, {2, 2, 0}, {20, 2, 0}, {2, 20, 0});
    Pair(t0, over);
    EXPECT_EQ(Graph(t0).GetCoincidentGraphs(), MrtPlanarGraph::GraphList{&Graph(over)});
    EXPECT_EQ(Graph(over).GetCoincidentGraphs(), MrtPlanarGraph::GraphList{&Graph(t0)});
}
