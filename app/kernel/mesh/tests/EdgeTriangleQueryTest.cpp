/*
 * Exercises the query that finds the triangles on the edge between two mesh points, split by
 * direction. The Collect helper sets the direction flag and the two points before it starts the
 * collection, and the query object then holds the results. List 0 has the triangles that run from
 * the first given point to the second, list 1 those that run back. A triangle is returned only
 * when the edge has one of each; border, non-manifold and one-directional queries give null, with
 * what was found still in the lists.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"

namespace {
const int32_t P[6][3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, -10, 0}, {5, 5, 10}, {30, 30, 30}};

struct EdgeMesh {
    MStlBase mesh;
    MStlTriangle* Tri(int a, int b, int c) { return mesh.AddTriangle(P[a], P[b], P[c]); }
    // Triangles that use the same coordinates share one point object, which is why the tests can
    // compare these pointers with a triangle's corners.
    MStlPoint* Pt(int i) { return mesh.FindPoint(P[i][0], P[i][1], P[i][2]); }
};

bool Lists(const EdgeTriangleQuery& q, int list, const MStlTriangle* t)
{
    const auto& e = q.Edges(list);
    return std::any_of(e.begin(), e.end(), [t](const MStlEdgeRecord& r) { return r.triangle == t; });
}

MStlTriangle* Collect(EdgeTriangleQuery& q, MStlPoint* a, MStlPoint* b, bool both)
{
    q.collectBackward = both;
    SetEdgeQueryPoints(q, a, b);
    return CollectEdgeTriangles(q);
}
} // namespace

TEST(EdgeTriangleQuery, PointsWithoutAnEdge)
{
    EdgeMesh m;
    m.Tri(0, 1, 2);
    m.Tri(5, 4, 3);
    EdgeTriangleQuery q;
    EXPECT_EQ(Collect(q, m.Pt(0), m.Pt(5), true), nullptr);
    EXPECT_TRUE(q.Edges(0).empty());
    EXPECT_TRUE(q.Edges(1).empty());
}

TEST(EdgeTriangleQuery, BorderEdgeListsItsTriangle)
{
    EdgeMesh m;
    MStlTriangle* t = m.Tri(0, 1, 2);
    EdgeTriangleQuery q;
    // Both orders of asking, so that either point may be the one walked.
    for (bool reversed : {false, true}) {
        MStlPoint* a = reversed ? m.Pt(1) : m.Pt(0);
        MStlPoint* b = reversed ? m.Pt(0) : m.Pt(1);
        EXPECT_EQ(Collect(q, a, b, true), nullptr);
        // The triangle contains only the direction 0 -> 1, so it lands in list 0 when asked as (0,
        // 1) and in list 1 when asked as (1, 0).
        const int list = reversed ? 1 : 0;
        ASSERT_EQ(q.Edges(list).size(), 1u);
        EXPECT_TRUE(q.Edges(1 - list).empty());
        const MStlEdgeRecord& r = q.Edges(list)[0];
        EXPECT_EQ(r.triangle, t);
        EXPECT_EQ(r.third, m.Pt(2));
        // The corner at which the listed directed edge starts.
        EXPECT_EQ(t->points[r.edge], reversed ? b : a);
        EXPECT_EQ(t->points[(r.edge + 1) % 3], reversed ? a : b);
    }
}

TEST(EdgeTriangleQuery, ManifoldEdgeGivesTheTriangleOfTheWalkedDirection)
{
    EdgeMesh m;
    MStlTriangle* t = m.Tri(0, 1, 2);
    MStlTriangle* u = m.Tri(1, 0, 3);
    m.Tri(0, 2, 4); // more triangles at point 0, so the walked point differs by order
    EdgeTriangleQuery q;
    for (bool reversed : {false, true}) {
        MStlPoint* a = reversed ? m.Pt(1) : m.Pt(0);
        MStlPoint* b = reversed ? m.Pt(0) : m.Pt(1);
        MStlTriangle* r = Collect(q, a, b, true);
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(Lists(q, 0, reversed ? u : t));
        EXPECT_TRUE(Lists(q, 1, reversed ? t : u));
        // The result runs from the walked point to the other one.
        EXPECT_EQ(r, q.Edges(q.walkedIsSecond ? 1 : 0)[0].triangle);
        EXPECT_EQ(q.GetFirstGiven(), a);
        EXPECT_EQ(q.GetSecondGiven(), b);
        const MStlEdgeRecord& back = q.Edges(1)[0];
        EXPECT_EQ(back.triangle->points[back.edge], b);
        EXPECT_EQ(back.triangle->points[(back.edge + 1) % 3], a);
        EXPECT_EQ(back.third, reversed ? m.Pt(2) : m.Pt(3));
    }
}

TEST(EdgeTriangleQuery, NonManifoldEdgeListsBothAndGivesNull)
{
    EdgeMesh m;
    MStlTriangle* t = m.Tri(0, 1, 2);
    MStlTriangle* a = m.Tri(1, 0, 3);
    MStlTriangle* b = m.Tri(1, 0, 4);
    EdgeTriangleQuery q;
    // One triangle runs forward and two run back, so there is no unique pair across the edge.
    EXPECT_EQ(Collect(q, m.Pt(0), m.Pt(1), true), nullptr);
    ASSERT_EQ(q.Edges(0).size(), 1u);
    EXPECT_EQ(q.Edges(0)[0].triangle, t);
    ASSERT_EQ(q.Edges(1).size(), 2u);
    EXPECT_TRUE(Lists(q, 1, a));
    EXPECT_TRUE(Lists(q, 1, b));
}

TEST(EdgeTriangleQuery, OneOrientationOnly)
{
    EdgeMesh m;
    MStlTriangle* t = m.Tri(0, 1, 2);
    MStlTriangle* u = m.Tri(1, 0, 3);
    m.Tri(0, 2, 4);
    EdgeTriangleQuery q;
    for (bool reversed : {false, true}) {
        MStlPoint* a = reversed ? m.Pt(1) : m.Pt(0);
        MStlPoint* b = reversed ? m.Pt(0) : m.Pt(1);
        EXPECT_EQ(Collect(q, a, b, false), nullptr);
        // The query object is reused, so a size of 1 on the second pass also shows that the
        // earlier results were cleared.
        ASSERT_EQ(q.Edges(0).size(), 1u);
        EXPECT_EQ(q.Edges(0)[0].triangle, reversed ? u : t);
        EXPECT_TRUE(q.Edges(1).empty());
    }
    // The older entry point answers the same.
    q.collectBackward = true;
    // The helper left collectBackward false. This entry point takes the points itself but still
    // reads that flag, and without the backward list the answer would be null, as in the loop
    // above.
    EXPECT_NE(q.Collect(m.Pt(0), m.Pt(1)), nullptr);
    EXPECT_EQ(q.Edges(0)[0].triangle, t);
}
