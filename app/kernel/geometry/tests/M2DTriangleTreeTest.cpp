#include <gtest/gtest.h>
#include <cfloat>
#include <random>
#include <vector>
#include "kernel/geometry/trees/M2DTriangleTree.h"

using MeshQueries::M2DTriangleTree;
using MeshQueries::SquaredDistanceToTriangle;

namespace {

struct Tri {
    double m_uv[3][2];
    int id;
};
using Tree = M2DTriangleTree<Tri>;
using Leaf = Tree::Leaf;
using Node = Tree::Node;

Tri Make(int id, double u0, double v0, double u1, double v1, double u2, double v2)
{
    return Tri{{{u0, v0}, {u1, v1}, {u2, v2}}, id};
}

// n disjoint small triangles in a row.
void FillRow(Tree& tree, int n)
{
    for (int i = 0; i < n; ++i)
        tree.Append(Make(i, i * 10.0, 0, i * 10.0 + 5, 0, i * 10.0, 5));
    tree.Build();
}

double BruteNearest(const std::vector<Tri>& tris, const double p[2])
{
    double best = DBL_MAX;
    for (const Tri& t : tris)
        best = std::min(best, SquaredDistanceToTriangle(p, t.m_uv[0], t.m_uv[2], t.m_uv[1], nullptr));
    return best;
}

} // namespace

TEST(M2DTriangleTree, ThirtyTrianglesMakeOneLeafThirtyOneANode)
{
    Tree a;
    FillRow(a, 30);
    ASSERT_NE(a.GetRoot(), nullptr);
    EXPECT_NE(dynamic_cast<const Leaf*>(a.GetRoot()), nullptr);
    Tree b;
    FillRow(b, 31);
    const auto* node = dynamic_cast<const Node*>(b.GetRoot());
    ASSERT_NE(node, nullptr);
    for (const auto* child : node->m_children) {
        if (child) {
            EXPECT_EQ(child->m_parent, node);
        }
    }
    Tree empty;
    empty.Build();
    EXPECT_EQ(empty.GetRoot(), nullptr);
    const double p[2] = {0, 0};
    double best = DBL_MAX;
    EXPECT_EQ(empty.FindContainingTriangle(p), nullptr);
    EXPECT_EQ(empty.FindNearestTriangle(p, &best), nullptr);
}

TEST(M2DTriangleTree, AllStraddlingTrianglesStayInOneLargeLeaf)
{
    Tree tree;
    // Every triangle covers the middle of the box on both axes.
    for (int i = 0; i < 50; ++i)
        tree.Append(Make(i, -10 - i, -10 - i, 10 + i, -10 - i, 0, 10 + i));
    tree.Build();
    const auto* node = dynamic_cast<const Node*>(tree.GetRoot());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->m_children[0], nullptr);
    EXPECT_EQ(node->m_children[2], nullptr);
    const auto* middle = dynamic_cast<const Node*>(node->m_children[1]);
    ASSERT_NE(middle, nullptr);
    const auto* leaf = dynamic_cast<const Leaf*>(middle->m_children[1]);
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->m_end - leaf->m_begin, 50u);
}

TEST(M2DTriangleTree, SharedEdgeGoesToTheFirstTriangleInTreeOrder)
{
    // Two triangles of a square share the diagonal; with a few far ones to make a node.
    for (int extra : {0, 40}) {
        Tree tree;
        tree.Append(Make(0, 0, 0, 10, 0, 10, 10));
        tree.Append(Make(1, 0, 0, 10, 10, 0, 10));
        for (int i = 0; i < extra; ++i)
            tree.Append(Make(100 + i, 1000 + i * 10.0, 1000, 1005 + i * 10.0, 1000, 1000 + i * 10.0, 1005));
        tree.Build();
        const double onEdge[2] = {5, 5};
        const Tri* found = tree.FindContainingTriangle(onEdge);
        ASSERT_NE(found, nullptr);
        // The first in tree order that contains the point.
        const Tri* expected = nullptr;
        std::vector<const Tri*> order;
        // Walk the tree as the query does: children 0, 1, 2, then range order.
        std::vector<const Tree::BaseNode*> stack{tree.GetRoot()};
        while (!stack.empty() && !expected) {
            const auto* n = stack.back();
            stack.pop_back();
            if (const auto* node = dynamic_cast<const Node*>(n)) {
                for (int c = 2; c >= 0; --c)
                    if (node->m_children[c])
                        stack.push_back(node->m_children[c]);
            } else {
                for (size_t i = n->m_begin; i < n->m_end && !expected; ++i) {
                    const Tri& t = tree.GetTriangle(i);
                    if (MeshQueries::TriangleContainsPoint(t.m_uv[0], t.m_uv[1], t.m_uv[2], onEdge))
                        expected = &t;
                }
            }
        }
        EXPECT_EQ(found, expected);
        EXPECT_TRUE(found->id == 0 || found->id == 1);
    }
}

TEST(M2DTriangleTree, OutsidePointAndLimits)
{
    Tree tree;
    FillRow(tree, 100);
    const double outside[2] = {2.0, -3.0};
    EXPECT_EQ(tree.FindContainingTriangle(outside), nullptr);
    double best = DBL_MAX;
    const Tri* nearest = tree.FindNearestTriangle(outside, &best);
    ASSERT_NE(nearest, nullptr);
    EXPECT_EQ(nearest->id, 0);
    EXPECT_DOUBLE_EQ(best, 9.0);
    // A limit below the nearest squared distance: nothing, the limit unchanged.
    double limit = 8.5;
    EXPECT_EQ(tree.FindNearestTriangle(outside, &limit), nullptr);
    EXPECT_EQ(limit, 8.5);
    // A distance equal to the limit is not closer.
    limit = 9.0;
    EXPECT_EQ(tree.FindNearestTriangle(outside, &limit), nullptr);
}

TEST(M2DTriangleTree, ZeroAreaTriangleNeverWins)
{
    Tree tree;
    tree.Append(Make(0, 0, 0, 10, 0, 20, 0)); // collinear, right under the point
    tree.Append(Make(1, 100, 100, 110, 100, 100, 110));
    tree.Build();
    const double p[2] = {5, 0};
    double best = DBL_MAX;
    const Tri* t = tree.FindNearestTriangle(p, &best);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->id, 1);
    double w[3];
    const Tri& flat = tree.GetTriangle(0).id == 0 ? tree.GetTriangle(0) : tree.GetTriangle(1);
    EXPECT_EQ(SquaredDistanceToTriangle(p, flat.m_uv[0], flat.m_uv[2], flat.m_uv[1], w), DBL_MAX);
    EXPECT_EQ(w[0], 1.0);
    EXPECT_EQ(w[1], 0.0);
    EXPECT_EQ(w[2], 0.0);
    // A flat triangle still contains points of its segment, not beyond it.
    const double beyond[2] = {25, 0};
    EXPECT_TRUE(MeshQueries::TriangleContainsPoint(flat.m_uv[0], flat.m_uv[1], flat.m_uv[2], p));
    EXPECT_FALSE(MeshQueries::TriangleContainsPoint(flat.m_uv[0], flat.m_uv[1], flat.m_uv[2], beyond));
    const double dot[2] = {3, 3}, same[2] = {3, 3};
    EXPECT_TRUE(MeshQueries::TriangleContainsPoint(dot, dot, dot, same));
    EXPECT_FALSE(MeshQueries::TriangleContainsPoint(dot, dot, dot, p));
}

TEST(M2DTriangleTree, WeightsRebuildTheClosestPoint)
{
    const double v0[2] = {0, 0}, v1[2] = {10, 0}, v2[2] = {0, 10};
    struct Case {
        double p[2];
        double distance;
        double w[3];
    } cases[] = {
        {{2, 3}, 0, {0.5, 0.2, 0.3}},      // inside
        {{-5, -5}, 50, {1, 0, 0}},         // beyond corner 0
        {{15, -1}, 26, {0, 1, 0}},         // beyond corner 1
        {{5, -4}, 16, {0.5, 0.5, 0}},      // below edge 0-1
        {{10, 10}, 50, {0, 0.5, 0.5}},     // beyond edge 1-2
        {{-3, 4}, 9, {0.6, 0, 0.4}},       // left of edge 0-2
    };
    for (const Case& c : cases) {
        double w[3];
        EXPECT_NEAR(SquaredDistanceToTriangle(c.p, v0, v2, v1, w), c.distance, 1e-9);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(w[i], c.w[i], 1e-12) << c.p[0] << "," << c.p[1];
    }
}

TEST(M2DTriangleTree, QueriesEqualBruteForce)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> position(0, 1000), size(-20, 20);
    std::vector<Tri> tris;
    Tree tree;
    for (int i = 0; i < 2000; ++i) {
        const double u = position(random), v = position(random);
        tris.push_back(Make(i, u, v, u + size(random), v + size(random), u + size(random), v + size(random)));
        tree.Append(tris.back());
    }
    tree.Build();
    for (int k = 0; k < 300; ++k) {
        const double p[2] = {position(random) * 1.2 - 100, position(random) * 1.2 - 100};
        double best = DBL_MAX;
        const Tri* t = tree.FindNearestTriangle(p, &best);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(best, BruteNearest(tris, p));
        const Tri* inside = tree.FindContainingTriangle(p);
        bool any = false;
        for (const Tri& x : tris)
            any = any || MeshQueries::TriangleContainsPoint(x.m_uv[0], x.m_uv[1], x.m_uv[2], p);
        EXPECT_EQ(inside != nullptr, any);
        if (inside) {
            EXPECT_TRUE(MeshQueries::TriangleContainsPoint(inside->m_uv[0], inside->m_uv[1], inside->m_uv[2], p));
        }
    }
    // A rebuild after clearing starts from nothing.
    tree.Clear();
    FillRow(tree, 3);
    EXPECT_EQ(tree.GetTriangleCount(), 3u);
}
