// Wireframe edge selection (angle, curvature, vertical walls) and the wall-top ribbons.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/features/MStlCurve.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/reduction/MStlBaseOperatorCreateWireframe.h"
#include "kernel/reduction/MStlWallRibbons.h"

namespace {

using Wireframe = MStlBaseOperatorCreateWireframe<MStlBaseContainer>;
using Edge = std::array<int32_t, 6>;

// Every segment of every contour as its two corner coordinates, the lower first.
std::set<Edge> Segments(const MStlSurfaceBorder& border)
{
    // A set rather than a count, so an edge that several contours run along is held once and the
    // tests compare distinct edges.
    std::set<Edge> out;
    for (MStlSurfaceBorderContour* c = border.GetFirst(); c; c = c->next) {
        MStlContourPoint* r = c->GetFirst();
        // The segment count bounds the walk, so closed and open contours share this loop: r->next
        // is only dereferenced where a segment really starts at r.
        for (int i = 0; i < c->GetSegmentCount(); ++i, r = r->next) {
            std::array<int32_t, 3> a{r->point->x, r->point->y, r->point->z};
            std::array<int32_t, 3> b{r->next->point->x, r->next->point->y, r->next->point->z};
            // Lexicographic order makes the key independent of direction: (1000,0,0) to (0,0,0)
            // and its reverse both become {0,0,0,1000,0,0}.
            if (b < a)
                std::swap(a, b);
            out.insert({a[0], a[1], a[2], b[0], b[1], b[2]});
        }
    }
    return out;
}

// Edges along one axis: the other two coordinates equal.
bool AxisParallel(const Edge& e)
{
    // Exactly two equal pairs means one coordinate changes. A face diagonal gives 1 and an edge of
    // no length gives 3, so both are refused.
    return (e[0] == e[3]) + (e[1] == e[4]) + (e[2] == e[5]) == 2;
}

Wireframe::WireframeParameters Params(MStlBase& mesh, MStlSurfaceBorder& border, int32_t mode)
{
    // The mesh and border are borrowed by pointer and have to outlive the returned parameters.
    // Defaults go in first, so the three assignments below are not overwritten.
    Wireframe::WireframeParameters p;
    Wireframe::SetDefaults(p);
    p.mesh = &mesh;
    p.border = &border;
    p.mode = mode;
    return p;
}

// An open box [0, s]^2 x [0, h] with its top and, when asked, its bottom.
void AddBox(MStlBase& m, int32_t s, int32_t h, bool bottom)
{
    fixtures::AddCube(m, s);
    // The triangles are gathered before the loop, so removing one does not disturb the walk.
    std::vector<MStlTriangle*> all = fixtures::Triangles(m);
    for (MStlTriangle* t : all) {
        bool atZero = true, atTop = true;
        for (MStlPoint* p : t->points) {
            atZero = atZero && p->z == 0;
            atTop = atTop && p->z == s;
        }
        // All three corners have to lie at z = 0. A wall triangle touches the bottom with two at
        // most and stays.
        if (atZero && !bottom)
            m.RemoveTriangle(t);
    }
    // The cube is built s high and then its top corners are moved to h; with h equal to s there is
    // nothing to move.
    if (h != s)
        for (MStlPoint* p = m.GetPoints().Container().GetHead(); p; p = p->Next())
            if (p->z == s)
                m.MovePoint(p, p->x, p->y, h, false);
}

} // namespace

TEST(Wireframe, CubeEdgesBySharpAngle)
{
    struct Case {
        const char* name;
        // The limit is inclusive: an edge is taken when the dot product of its two normals is at
        // most this value, which is why 0.0 gives twelve edges and -1e-9 none.
        double cosSharp;
        size_t edges;
    };
    // Cube edges meet at a dot product of exactly 0, face diagonals at 1.
    const Case cases[] = {
        {"default 30 degrees", Wireframe::WireframeParameters().cosSharpAngle, 12},
        {"a limit equal to the dot product selects", 0.0, 12},
        {"a limit just below it does not", -1e-9, 0},
        {"a limit of 1 takes the diagonals too", 1.0, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        fixtures::AddCube(mesh, 1000);
        MStlSurfaceBorder border(&mesh);
        Wireframe::WireframeParameters p = Params(mesh, border, Wireframe::MODE_ANGLE);
        p.cosSharpAngle = c.cosSharp;
        ASSERT_TRUE(Wireframe::CreateWireframe(p));
        const std::set<Edge> segments = Segments(border);
        EXPECT_EQ(segments.size(), c.edges);
        size_t axis = 0;
        for (const Edge& e : segments)
            axis += AxisParallel(e) ? 1 : 0;
        // With a limit of 1 the 18 edges are 12 cube edges and 6 diagonals, one a face, so the
        // axis-parallel count stops at 12. With no edges it is 0.
        EXPECT_EQ(axis, std::min<size_t>(c.edges, 12));
    }
}

TEST(Wireframe, ModesAndBorders)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 1000);
    MStlSurfaceBorder border(&mesh);
    // Mode 2 is refused, and the border has to stay empty after the refusal.
    Wireframe::WireframeParameters p = Params(mesh, border, 2);
    EXPECT_FALSE(Wireframe::CreateWireframe(p));
    EXPECT_EQ(border.GetCount(), 0);
    p.mesh = nullptr;
    // The mode is made valid again so that the null mesh alone explains the second failure.
    p.mode = 0;
    EXPECT_FALSE(Wireframe::CreateWireframe(p));
    // Without a border the contours go into a new curve set of the mesh.
    p = Params(mesh, border, 0);
    p.border = nullptr;
    // New sets are appended, so the count taken before the call is also the index of the set the
    // call adds.
    const int before = mesh.GetCurveList()->CountCurveSets(true);
    ASSERT_TRUE(Wireframe::CreateWireframe(p));
    ASSERT_EQ(mesh.GetCurveList()->CountCurveSets(true), before + 1);
    MStlFeatureItemCurveSet* set = mesh.GetCurveList()->CurveSets().Get(size_t(before));
    EXPECT_EQ(Segments(*set).size(), 12u);
    // Mode 1 measures curvature first: the flat faces of a cube against creases of no area
    // give no edge between a tightly and a weakly curved region.
    MStlSurfaceBorder curved(&mesh);
    p = Params(mesh, curved, Wireframe::MODE_CURVATURE);
    EXPECT_TRUE(Wireframe::CreateWireframe(p));
}

TEST(Wireframe, VerticalWallsMeetUpwardFaces)
{
    // Of the twelve edges in the second case four are the top rim, four the vertical corners and
    // four the wall diagonals. The bottom rim joins walls to a downward face and is chosen in
    // neither case.
    struct Case {
        const char* name;
        bool wallOnly;
        size_t edges, atBottom;
    };
    // The side walls' vertical corners and diagonals have only wall triangles on them.
    const Case cases[] = {
        {"top rim only", false, 4, 0},
        {"wall-only edges too", true, 12, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        AddBox(mesh, 1000, 1000, true);
        MStlSurfaceBorder border(&mesh);
        Wireframe::WireframeParameters p = Params(mesh, border, Wireframe::MODE_VERTICAL);
        p.includeWallOnlyEdges = c.wallOnly;
        ASSERT_TRUE(Wireframe::CreateWireframe(p));
        const std::set<Edge> segments = Segments(border);
        EXPECT_EQ(segments.size(), c.edges);
        size_t bottom = 0;
        for (const Edge& e : segments)
            bottom += e[2] == 0 && e[5] == 0 ? 1 : 0;
        EXPECT_EQ(bottom, c.atBottom);
    }
}

TEST(Wireframe, CurvatureProcessorSeparatesTightFromFlat)
{
    // One grid cell gives two triangles with a common diagonal. The test writes curvature values
    // by hand and calls the edge processor directly, so no measured curvature blurs the
    // thresholds.
    MStlBase mesh;
    fixtures::AddGrid(mesh, 1, 1000);
    std::vector<MStlTriangle*> t = fixtures::Triangles(mesh);
    ASSERT_EQ(t.size(), 2u);
    // The diagonal the two triangles share.
    MStlPoint* a = nullptr;
    MStlPoint* b = nullptr;
    // A corner of the first triangle that the second one also has lies on the diagonal; the first
    // found fills a, the next fills b.
    for (MStlPoint* p : t[0]->points)
        if (t[1]->CornerOf(p) >= 0)
            (a ? b : a) = p;
    ASSERT_TRUE(a && b);
    Wireframe::WireframeParameters p;
    Wireframe::SetDefaults(p);
    // A radius of 1000 puts the threshold at a curvature of 0.001. Tight is about 0.00111 and flat
    // about 0.00091, both outside the one per cent band; 1/995 is about 0.001005 and falls inside
    // it.
    p.curvature.radius = 1000;
    const float tight = 1.0f / 900, flat = 1.0f / 1100;
    struct Case {
        const char* name;
        std::array<float, 3> first, second;
        bool selected;
    };
    // Two of a triangle's three values decide its class, and the edge is selected only when one
    // side is tight and the other flat.
    const Case cases[] = {
        {"all tight against all flat", {tight, -tight, tight}, {flat, flat, 0}, true},
        {"two and two are enough", {tight, tight, flat}, {flat, flat, tight}, true},
        {"one tight value is not", {tight, flat, flat}, {flat, flat, flat}, false},
        {"both tight", {tight, tight, tight}, {tight, tight, tight}, false},
        {"within one per cent of the radius counts as neither", {1.0f / 995, 1.0f / 995, 1.0f / 995}, {flat, flat, flat},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBaseOperatorCurvatureEstExBase::ResultMask mask(&mesh.GetMasks(), {});
        MStlBaseOperatorCurvatureEstExBase::MCurvInf first, second;
        for (int i = 0; i < 3; ++i)
            first.value[i] = c.first[size_t(i)], second.value[i] = c.second[size_t(i)];
        // Both results have to be in the mask before ProcessEdge runs, since it classifies the two
        // triangles from them.
        mask.SetInfo(*t[0], first);
        mask.SetInfo(*t[1], second);
        // A fresh set for each case, so an earlier selection cannot count again.
        MStlEdgeSet edges;
        Wireframe::EdgeCurvatureProcessor processor(edges, p, mask);
        processor.ProcessEdge(a, b);
        EXPECT_EQ(edges.Size(), c.selected ? 1u : 0u);
    }
}

TEST(Wireframe, OpenChainsDroppedUnlessKept)
{
    // A 2 x 2 sheet folded into a roof along x = 1000: one crease from rim to rim.
    MStlBase mesh;
    fixtures::AddGrid(mesh, 2, 1000);
    // Raising the middle column by 1000 over a run of 1000 tilts each half by 45 degrees. The
    // normals then meet at a dot product of 0, well within the default limit.
    for (MStlPoint* q = mesh.GetPoints().Container().GetHead(); q; q = q->Next())
        if (q->x == 1000)
            mesh.MovePoint(q, q->x, q->y, 1000, false);
    // Moving points changed the slopes, so the normals are renewed before the angle mode compares
    // them.
    mesh.RecalculateNormals(false);
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "dropped");
        MStlSurfaceBorder border(&mesh);
        Wireframe::WireframeParameters p = Params(mesh, border, Wireframe::MODE_ANGLE);
        p.keepOpenContours = keep;
        ASSERT_TRUE(Wireframe::CreateWireframe(p));
        if (keep) {
            ASSERT_EQ(border.GetCount(), 1);
            EXPECT_FALSE(border.GetFirst()->IsClosed());
            // Three points, at y = 0, 1000 and 2000, make the two segments of the crease.
            EXPECT_EQ(border.GetFirst()->GetCount(), 3);
        } else {
            // Dropping the only chain is still a success: the call returns true with an empty
            // border.
            EXPECT_EQ(border.GetCount(), 0);
        }
    }
    // A closed rim survives: the top of a box.
    MStlBase box;
    AddBox(box, 1000, 1000, true);
    MStlSurfaceBorder border(&box);
    Wireframe::WireframeParameters p = Params(box, border, Wireframe::MODE_VERTICAL);
    p.keepOpenContours = false;
    ASSERT_TRUE(Wireframe::CreateWireframe(p));
    ASSERT_EQ(border.GetCount(), 1);
    EXPECT_TRUE(border.GetFirst()->IsClosed());
    // A closed contour holds each corner once; the start is not repeated at the end.
    EXPECT_EQ(border.GetFirst()->GetCount(), 4);
}

TEST(WallRibbons, BoxTopRibbonsReachOutwardsAndPastCorners)
{
    const int32_t s = 10000, h = 6000;
    struct Case {
        const char* name;
        double inward;
    };
    for (const Case c : {Case{"inward half", 500}, Case{"no inward half", 0}}) {
        SCOPED_TRACE(c.name);
        MStlBase mesh, target;
        AddBox(mesh, s, h, true);
        WallRibbonParameters p;
        p.mesh = &mesh;
        p.outwardWidth = 2000;
        p.inwardWidth = c.inward;
        p.endExtension = 3000;
        p.target = &target;
        p.targetKind = WallRibbonParameters::TARGET_MESH;
        ASSERT_TRUE(BuildWallRibbons(p));
        // Six a top rim edge.
        EXPECT_EQ(target.CountTriangles(), 24u);
        std::set<std::array<int32_t, 3>> points;
        for (MStlPoint* q = target.GetPoints().Container().GetHead(); q; q = q->Next())
            points.insert({q->x, q->y, q->z});
        for (const auto& q : points)
            EXPECT_EQ(q[2], h);
        // The edge along y = 0: outwards at y = -2000, past both corners by 3000.
        EXPECT_TRUE(points.count({0, -2000, h}));
        EXPECT_TRUE(points.count({s, -2000, h}));
        EXPECT_TRUE(points.count({-3000, -2000, h}));
        EXPECT_TRUE(points.count({s + 3000, -2000, h}));
        // At 500 the inner side lies at y = 500; at 0 it falls on the rim edge itself, at y = 0.
        EXPECT_EQ(points.count({0, int32_t(c.inward), h}), 1u);
        // This point would appear if the outward width were laid towards the inside of the box.
        EXPECT_FALSE(points.count({0, 2000, h}));
        // The ribbons go to the separate target, so the box keeps its own twelve triangles.
        EXPECT_EQ(mesh.CountTriangles(), 12u);
    }
}

TEST(WallRibbons, TopEdgesOnlySkipsEdgesBelowTheirWalls)
{
    // Without a bottom the lower rim has only walls on it: chosen with wall-only edges.
    for (bool topOnly : {false, true}) {
        SCOPED_TRACE(topOnly ? "top edges only" : "every chosen edge");
        MStlBase mesh, target;
        AddBox(mesh, 10000, 10000, false);
        WallRibbonParameters p;
        p.mesh = &mesh;
        p.includeWallOnlyEdges = true;
        p.topEdgesOnly = topOnly;
        p.target = &target;
        p.targetKind = WallRibbonParameters::TARGET_MESH;
        ASSERT_TRUE(BuildWallRibbons(p));
        // A ribbon point at z = 0 can only come from a chosen edge that reaches the foot of the
        // walls.
        bool low = false;
        for (MStlPoint* q = target.GetPoints().Container().GetHead(); q; q = q->Next())
            low = low || q->z == 0;
        EXPECT_EQ(low, !topOnly);
        // Without this check an empty target would pass the top-only case.
        EXPECT_GT(target.CountTriangles(), 0u);
    }
    // Targets of other kinds receive nothing; no mesh fails.
    MStlBase mesh, target;
    AddBox(mesh, 10000, 10000, true);
    WallRibbonParameters p;
    p.mesh = &mesh;
    p.target = &target;
    // An unhandled kind is no error even with a target set: the call succeeds and adds nothing.
    p.targetKind = 3;
    EXPECT_TRUE(BuildWallRibbons(p));
    EXPECT_EQ(target.CountTriangles(), 0u);
    p.mesh = nullptr;
    EXPECT_FALSE(BuildWallRibbons(p));
}
