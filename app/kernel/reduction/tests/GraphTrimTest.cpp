// The graphs of a mesh trimmed by a box: kept, dropped and split edges, crossings through a
// shared edge, coplanar pieces, and the ray parity test behind the midpoint decisions.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "kernel/boolean/tests/SolidTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "kernel/reduction/MStlGraphTrim.h"

namespace {

using P3 = std::array<int32_t, 3>;
using Segment = std::pair<P3, P3>;

std::vector<Segment> Edges(MStlGraph* g)
{
    std::vector<Segment> out;
    for (MStlGraphEdge* e = g->GetEdges().GetFirst(); e; e = e->Next()) {
        P3 a{e->first->x, e->first->y, e->first->z}, b{e->second->x, e->second->y, e->second->z};
        out.push_back(std::minmax(a, b));
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(GraphTrim, EdgesAgainstABox)
{
    struct Case {
        std::string name;
        P3 a, b;
        bool surfaceFlag;
        std::vector<Segment> kept;
        bool sameEdge;
    };
    const Case cases[] = {
        {"inside", {20, 30, 40}, {60, 70, 80}, false, {{{20, 30, 40}, {60, 70, 80}}}, true},
        {"outside", {200, 30, 40}, {260, 70, 80}, false, {}, false},
        {"far outside, midpoint beyond the box", {-900, -900, -900}, {-800, -900, -900}, false, {}, false},
        {"crossing once", {30, 40, 50}, {30, 40, 150}, false, {{{30, 40, 50}, {30, 40, 100}}}, false},
        {"crossing twice", {-50, 40, 50}, {150, 40, 50}, false, {{{0, 40, 50}, {100, 40, 50}}}, false},
        // The top face's two triangles share the diagonal (0, 0)-(100, 100): two crossings at
        // one point, decided by the midpoints.
        {"through a shared edge", {50, 50, 50}, {50, 50, 150}, false, {{{50, 50, 50}, {50, 50, 100}}}, false},
        // In the plane of the top face, across its diagonal: two coplanar pieces.
        {"on the surface, kept", {20, 50, 100}, {80, 50, 100}, false,
         {{{20, 50, 100}, {50, 50, 100}}, {{50, 50, 100}, {80, 50, 100}}}, false},
        {"on the surface, dropped", {20, 50, 100}, {80, 50, 100}, true, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase box, mesh;
        solid_test::AddBox(box, 0, 0, 0, 100, 100, 100);
        MStlGraph* g = mesh.GetGraphFeature()->NewGraph();
        MStlGraphEdge* original = g->GetEdges().AddEdge(mesh.AddPoint(c.a[0], c.a[1], c.a[2]),
                                                          mesh.AddPoint(c.b[0], c.b[1], c.b[2]));
        ASSERT_NE(original, nullptr);
        TrimGraph(g, {&mesh, &box, true, c.surfaceFlag});
        EXPECT_EQ(Edges(g), c.kept);
        if (c.sameEdge) {
            EXPECT_EQ(g->GetEdges().GetFirst(), original);
        }
    }
}

TEST(GraphTrim, KeepingTheOutside)
{
    MStlBase box, mesh;
    solid_test::AddBox(box, 0, 0, 0, 100, 100, 100);
    MStlGraph* g = mesh.GetGraphFeature()->NewGraph();
    g->GetEdges().AddEdge(mesh.AddPoint(30, 40, 50), mesh.AddPoint(30, 40, 150));
    g->GetEdges().AddEdge(mesh.AddPoint(20, 20, 20), mesh.AddPoint(30, 30, 30));
    TrimGraph(g, {&mesh, &box, false, false});
    EXPECT_EQ(Edges(g), (std::vector<Segment>{{{30, 40, 100}, {30, 40, 150}}}));
    EXPECT_NE(mesh.FindPoint(30, 40, 100), nullptr);
}

TEST(GraphTrim, PointInsideMesh)
{
    MStlBase two;
    solid_test::AddBox(two, 0, 0, 0, 100, 100, 100);
    solid_test::AddBox(two, 200, 0, 0, 300, 100, 100);
    struct Case {
        MMPoint3d<double> p;
        bool inside;
    };
    const Case cases[] = {
        {{50, 50, 50}, true},   // straight up through the top face's diagonal: moved on
        {{30, 60, 50}, true},
        {{250, 20, 90}, true},
        {{150, 50, 50}, false}, // between the boxes, inside the bounding box
        {{350, 50, 50}, false}, // beyond the bounding box
        {{50, 50, -1}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPointInsideMesh(c.p, &two), c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;
    MStlBase empty;
    EXPECT_FALSE(IsPointInsideMesh({0, 0, 0}, &empty));
}

TEST(GraphTrim, SegmentTriangleKinds)
{
    MStlBase m;
    MStlTriangle* t = m.AddTriangle(0, 0, 0, 100, 0, 0, 0, 100, 0);
    ASSERT_NE(t, nullptr);
    struct Case {
        MMPoint3d<double> a, b;
        SegmentTriangleHit hit;
    };
    const Case cases[] = {
        {{20, 20, -10}, {20, 20, 10}, SegmentTriangleHit::kCrossing},
        {{20, 0.5, -10}, {20, 0.5, 10}, SegmentTriangleHit::kNearEdge},
        {{20, 20, 5}, {20, 20, 10}, SegmentTriangleHit::kNone},     // off the segment
        {{80, 80, -10}, {80, 80, 10}, SegmentTriangleHit::kNone},   // off the triangle
        {{105, 0.5, -10}, {105, 0.5, 10}, SegmentTriangleHit::kNone}, // near a side's extension only
        {{20, 20, 0}, {60, 20, 0}, SegmentTriangleHit::kParallel},  // in the plane
        {{20, 20, 5}, {60, 20, 5.00004}, SegmentTriangleHit::kParallel}, // within the bound
        {{20, 20, 5}, {60, 20, 5.1}, SegmentTriangleHit::kNone},           // meets the plane far off
    };
    for (const Case& c : cases) {
        MMPoint3d<double> at;
        EXPECT_EQ(TestSegmentTriangle(c.a, c.b, *t, at), c.hit) << c.a.x << " " << c.a.y;
    }
}

} // namespace
