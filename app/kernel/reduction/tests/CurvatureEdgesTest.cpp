#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include <set>
#include <vector>
#include "CurvatureTestSupport.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/mesh/tests/MeshFixtures.h"

using namespace curvature_test;

namespace {

using Base = MStlBaseOperatorCurvatureEstExBase;

// A 6 x 6 grid of squares of side 100 in z = 0: its points by grid position.
struct Grid {
    MStlBase mesh;
    Grid() { fixtures::AddGrid(mesh, 6, 100); }
    MStlPoint* At(int i, int j) { return Point(mesh, 100 * i, 100 * j, 0); }
};

// The contours of a border as point lists, each with its closed flag.
std::vector<std::pair<bool, std::vector<MStlPoint*>>> Contours(const MStlSurfaceBorder& border)
{
    std::vector<std::pair<bool, std::vector<MStlPoint*>>> out;
    for (MStlSurfaceBorderContour* c = border.GetFirst(); c; c = c->next) {
        std::vector<MStlPoint*> points;
        MStlContourPoint* r = c->GetFirst();
        for (int32_t k = 0; k < c->GetCount(); ++k, r = r->next)
            points.push_back(r->point);
        out.emplace_back(c->IsClosed(), points);
    }
    return out;
}

TEST(CurvatureEdges, EdgeSetOrdersByIndexAndKeepsEachEdgeOnce)
{
    Grid g;
    MStlPoint* a = g.At(1, 1);
    MStlPoint* b = g.At(2, 1);
    MStlPoint* c = g.At(2, 2);
    MStlEdgeSet set;
    set.Insert(b, a);
    set.Insert(a, b);
    set.Insert(c, b);
    EXPECT_EQ(set.Size(), 2u);
    EXPECT_TRUE(set.Contains(a, b));
    EXPECT_TRUE(set.Contains(b, c));
    EXPECT_FALSE(set.Contains(a, c));
    const MStlEdgeSet::Edge first = set.First();
    EXPECT_LT(first.first->index, first.second->index);
    for (const MStlEdgeSet::Edge& e : set.Edges())
        EXPECT_LE(std::min(first.first->index, first.second->index), e.first->index);
    EXPECT_TRUE(set.Remove(c, b));
    EXPECT_FALSE(set.Remove(b, c));
    EXPECT_EQ(set.Size(), 1u);
    set.Insert(a, c); // inserting after a removal keeps what is left
    EXPECT_EQ(set.Size(), 2u);
    EXPECT_FALSE(set.Contains(b, c));
}

TEST(CurvatureEdges, RingBecomesOneClosedContour)
{
    Grid g;
    // Around the square from (1, 1) to (3, 3): eight edges.
    const int ring[8][2] = {{1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}, {2, 3}, {1, 3}, {1, 2}};
    MStlEdgeSet set;
    for (int k = 0; k < 8; ++k)
        set.Insert(g.At(ring[k][0], ring[k][1]), g.At(ring[(k + 1) % 8][0], ring[(k + 1) % 8][1]));
    MStlSurfaceBorder border(&g.mesh);
    Base::ChainEdges(set, border);
    EXPECT_TRUE(set.Empty());
    const auto contours = Contours(border);
    ASSERT_EQ(contours.size(), 1u);
    EXPECT_TRUE(contours[0].first);
    ASSERT_EQ(contours[0].second.size(), 8u);
    // Consecutive points are ring neighbours, the last back to the first too.
    std::set<std::pair<MStlPoint*, MStlPoint*>> edges;
    for (int k = 0; k < 8; ++k) {
        MStlPoint* p = g.At(ring[k][0], ring[k][1]);
        MStlPoint* q = g.At(ring[(k + 1) % 8][0], ring[(k + 1) % 8][1]);
        edges.insert({std::min(p, q), std::max(p, q)});
    }
    for (size_t k = 0; k < 8; ++k) {
        MStlPoint* p = contours[0].second[k];
        MStlPoint* q = contours[0].second[(k + 1) % 8];
        EXPECT_TRUE(edges.count({std::min(p, q), std::max(p, q)})) << k;
    }
}

TEST(CurvatureEdges, BranchStartsASecondContour)
{
    Grid g;
    MStlEdgeSet set;
    // A line from (0, 2) to (4, 2) and a branch from (2, 2) up to (2, 3); around (2, 2) the
    // grid's triangles give (3, 2) before (2, 3), so the line stays whole.
    for (int i = 0; i < 4; ++i)
        set.Insert(g.At(i, 2), g.At(i + 1, 2));
    set.Insert(g.At(2, 2), g.At(2, 3));
    MStlSurfaceBorder border(&g.mesh);
    Base::ChainEdges(set, border);
    const auto contours = Contours(border);
    ASSERT_EQ(contours.size(), 2u);
    size_t segments = 0;
    for (const auto& c : contours) {
        EXPECT_FALSE(c.first);
        segments += c.second.size() - 1;
    }
    EXPECT_EQ(segments, 5u);
    EXPECT_EQ(contours[1].second.size(), 2u);
}

// A chain from (0, 5) down to (0, 4) and along row 4, its smallest edge (the grid's points
// are numbered as its squares add them) in the middle: one open contour, p0 before p1.
TEST(CurvatureEdges, ChainGrowsFromItsSmallestEdgeBothWays)
{
    Grid g;
    std::vector<MStlPoint*> path{g.At(0, 5)};
    for (int i = 0; i <= 4; ++i)
        path.push_back(g.At(i, 4));
    MStlEdgeSet set;
    for (size_t k = 0; k + 1 < path.size(); ++k)
        set.Insert(path[k], path[k + 1]);
    const MStlEdgeSet::Edge smallest = set.First();
    const size_t at = size_t(std::find(path.begin(), path.end(), smallest.first) - path.begin());
    ASSERT_LT(at, path.size());
    ASSERT_GT(std::min(at, size_t(std::find(path.begin(), path.end(), smallest.second) - path.begin())), 0u);
    ASSERT_LT(std::max(at, size_t(std::find(path.begin(), path.end(), smallest.second) - path.begin())), path.size() - 1);
    MStlSurfaceBorder border(&g.mesh);
    Base::ChainEdges(set, border);
    const auto contours = Contours(border);
    ASSERT_EQ(contours.size(), 1u);
    EXPECT_FALSE(contours[0].first);
    const std::vector<MStlPoint*>& points = contours[0].second;
    ASSERT_EQ(points.size(), path.size());
    const auto p0 = std::find(points.begin(), points.end(), smallest.first);
    ASSERT_NE(p0, points.end());
    ASSERT_NE(p0 + 1, points.end());
    EXPECT_EQ(*(p0 + 1), smallest.second);
    // The whole path, in one direction or the other.
    const bool forward = points.front() == path.front();
    for (size_t k = 0; k < path.size(); ++k)
        EXPECT_EQ(points[k], forward ? path[k] : path[path.size() - 1 - k]);
}

TEST(CurvatureEdges, SingleEdgeIsAnOpenContourOfTwoPoints)
{
    Grid g;
    MStlEdgeSet set;
    set.Insert(g.At(3, 3), g.At(3, 4));
    MStlSurfaceBorder border(&g.mesh);
    Base::ChainEdges(set, border);
    const auto contours = Contours(border);
    ASSERT_EQ(contours.size(), 1u);
    EXPECT_FALSE(contours[0].first);
    EXPECT_EQ(contours[0].second.size(), 2u);
}

// Counts how often each edge is offered.
class CountingProcessor : public Base::EdgeProcessorBase {
public:
    explicit CountingProcessor(MStlEdgeSet& set) : EdgeProcessorBase(set) {}
    void ProcessEdge(MStlPoint* a, MStlPoint* b) override { ++calls[{std::min(a, b), std::max(a, b)}]; }
    std::map<std::pair<MStlPoint*, MStlPoint*>, int> calls;
};

TEST(CurvatureEdges, EveryEdgeIsVisitedOnce)
{
    MStlBase mesh;
    fixtures::AddGrid(mesh, 3, 100);
    // A fin on the interior edge from (100, 0) to (100, 100), which makes it non-manifold.
    Add(mesh, {100, 0, 0}, {100, 100, 0}, {100, 50, 80});
    MStlEdgeSet set;
    CountingProcessor counter(set);
    Base::VisitEveryEdge(&mesh, counter);
    const auto key = [&](MStlPoint* a, MStlPoint* b) { return std::make_pair(std::min(a, b), std::max(a, b)); };
    MStlPoint* a = Point(mesh, 100, 0, 0);
    MStlPoint* b = Point(mesh, 100, 100, 0);
    for (const auto& [edge, n] : counter.calls)
        EXPECT_EQ(n, edge == key(a, b) ? 3 : 1);
    // 3 x 3 squares: 24 sides and 9 diagonals, and the fin's two free edges.
    EXPECT_EQ(counter.calls.size(), 35u);
}

// The estimator's processor on an upright tube with a crease and a fin: only the smooth,
// manifold, upright edges.
TEST(CurvatureEdges, ProcessorSelectsSmoothUprightManifoldEdges)
{
    MStlBase mesh;
    // 24 quads around (15 degrees between neighbours), as tall as wide: the diagonals lean
    // by 45 degrees.
    fixtures::AddTube(mesh, {0, 0, 0}, {0, 0, 1}, 10000, 2 * 10000 * std::sin(M_PI / 24), 24);
    MStlEdgeSet set;
    Estimator::MCurvParams params;
    Estimator::EdgeProcessor processor(set, params, &mesh);
    Base::VisitEveryEdge(&mesh, processor);
    // Every upright side of the tube, nothing else.
    EXPECT_EQ(set.Size(), 24u);
    for (const MStlEdgeSet::Edge& e : set.Edges()) {
        EXPECT_EQ(e.first->x, e.second->x);
        EXPECT_EQ(e.first->y, e.second->y);
    }
    // A fin on one upright edge makes it non-manifold: no longer selected.
    const MStlEdgeSet::Edge upright = set.First();
    mesh.AddTriangle(upright.first, upright.second, mesh.AddPoint(upright.first->x * 2, upright.first->y * 2, upright.first->z));
    MStlEdgeSet again;
    Estimator::EdgeProcessor second(again, params, &mesh);
    Base::VisitEveryEdge(&mesh, second);
    EXPECT_EQ(again.Size(), 23u);
    EXPECT_FALSE(again.Contains(upright.first, upright.second));
    // Four segments around: the creases between them are not smooth.
    MStlBase square;
    fixtures::AddTube(square, {0, 0, 0}, {0, 0, 1}, 10000, 14142, 4);
    MStlEdgeSet creased;
    Estimator::EdgeProcessor third(creased, params, &square);
    Base::VisitEveryEdge(&square, third);
    EXPECT_TRUE(creased.Empty());
}

} // namespace
