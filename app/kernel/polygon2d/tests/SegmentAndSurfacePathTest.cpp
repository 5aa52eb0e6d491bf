// Segment distances, the triangle corner order, and surface intersection paths.
#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/polygon2d/SegmentTriangleHelpers.h"
#include "kernel/polygon2d/SurfacePath.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/mesh/tests/MeshFixtures.h"

namespace {

using P = MMPoint3d<double>;

// The arguments interleave the two segments. SegmentSquaredDistance takes the end of A, the output
// point, the end of B, the start of B and the start of A. SegmentClosestParameters takes the start
// of A with its parameter u, the start of B with its parameter s, then the end of B and the end of
// A.
TEST(SegmentHelpers, ClosestPointsAndDistances)
{
    P onB;
    // Perpendicular segments crossing at (1, 2, 3).
    EXPECT_EQ(SegmentSquaredDistance(P(1, 5, 3), &onB, P(4, 2, 3), P(-2, 2, 3), P(1, -1, 3)), 0.0);
    EXPECT_EQ(onB, P(1, 2, 3));

    // Skew: B along x at z = 0, A along y at z = 2, closest at (3, 0, 0) and (3, 0, 2).
    double s = 0, u = 0;
    SegmentClosestParameters(P(3, -4, 2), u, P(0, 0, 0), s, P(6, 0, 0), P(3, 4, 2));
    // On B, x = 3 lies halfway from 0 to 6; on A, y = 0 lies halfway from -4 to 4. The squared
    // distance is 2 * 2 = 4.
    EXPECT_DOUBLE_EQ(s, 0.5);
    EXPECT_DOUBLE_EQ(u, 0.5);
    EXPECT_DOUBLE_EQ(SegmentSquaredDistance(P(3, 4, 2), &onB, P(6, 0, 0), P(0, 0, 0), P(3, -4, 2)), 4.0);
    EXPECT_EQ(onB, P(3, 0, 0));

    // Parallel: the shorter segment's start projects on the longer line; its own parameter
    // is 0. B is the longer one here.
    SegmentClosestParameters(P(2, 3, 0), u, P(0, 0, 0), s, P(10, 0, 0), P(5, 3, 0));
    // The start of A at x = 2 projects to 2/10 of B. Other pairs along the overlap are just as
    // close, so this rule alone decides which point is returned.
    EXPECT_DOUBLE_EQ(s, 0.2);
    EXPECT_EQ(u, 0.0);
    EXPECT_DOUBLE_EQ(SegmentSquaredDistance(P(5, 3, 0), &onB, P(10, 0, 0), P(0, 0, 0), P(2, 3, 0)), 9.0);
    EXPECT_EQ(onB, P(2, 0, 0));
    // ... and A the longer one.
    SegmentClosestParameters(P(0, 0, 0), u, P(2, 3, 0), s, P(5, 3, 0), P(10, 0, 0));
    EXPECT_EQ(s, 0.0);
    EXPECT_DOUBLE_EQ(u, 0.2);
    // Clamping each parameter on its own: past the end of B.
    EXPECT_DOUBLE_EQ(SegmentSquaredDistance(P(20, 1, 0), &onB, P(10, 0, 0), P(0, 0, 0), P(20, -1, 0)), 100.0);
    // The line of B would be met at x = 20, parameter 2, which is clamped to 1. That leaves the
    // end (10, 0, 0), a distance of 10 and a square of 100.
    EXPECT_EQ(onB, P(10, 0, 0));
}

TEST(SegmentHelpers, TriangleCornersLessIsAStrictWeakOrder)
{
    struct C {
        int32_t x, y, z;
    };
    std::mt19937 rng(1);
    std::vector<std::array<C, 3>> corners(300);
    // There are just 2 * 2 * 3 = 12 possible corners, so triangles often agree in their first
    // corners and the comparison has to go on to later ones.
    for (auto& t : corners)
        for (C& c : t)
            c = {int32_t(rng() % 2), int32_t(rng() % 2), int32_t(rng() % 3)};
    const auto less = [](const std::array<C, 3>& a, const std::array<C, 3>& b) {
        const C* pa[3] = {&a[0], &a[1], &a[2]};
        const C* pb[3] = {&b[0], &b[1], &b[2]};
        return TriangleCornersLess<C>(pa, pb);
    };
    for (size_t i = 0; i < corners.size(); ++i) {
        EXPECT_FALSE(less(corners[i], corners[i]));
        for (size_t j = 0; j < corners.size(); ++j) {
            if (less(corners[i], corners[j])) {
                EXPECT_FALSE(less(corners[j], corners[i]));
            }
            // Taking each seventh k keeps the triple loop at 300 * 300 * 43 rounds, about 3.9
            // million, instead of 27 million.
            for (size_t k = 0; k < corners.size(); k += 7) {
                if (less(corners[i], corners[j]) && less(corners[j], corners[k])) {
                    EXPECT_TRUE(less(corners[i], corners[k]));
                }
            }
        }
    }
    // A comes first when B's first differing corner is smaller.
    const std::array<C, 3> a = {C{1, 0, 0}, C{0, 0, 0}, C{0, 0, 0}};
    // Corner 0 is equal and corner 1 decides by its z, -1 against 0. Corner 2 is larger in b and
    // would turn the result round if it were still looked at.
    const std::array<C, 3> b = {C{1, 0, 0}, C{0, 0, -1}, C{9, 9, 9}};
    EXPECT_TRUE(less(a, b));
    EXPECT_FALSE(less(b, a));
}

// A flat grid of 1000-unit squares, 8 x 8, in z = 0.
struct Grid {
    MStlBase mesh;
    Grid() { fixtures::AddGrid(mesh, 8, 1000); }
    // Looks up an existing mesh point and creates none, so the coordinates must be those of a grid
    // corner.
    MStlPoint* At(int32_t x, int32_t y) { return mesh.FindPoint(x, y, 0); }
    // A vertical plane through (x, y) with the direction (dx, dy).
    static MMPlaneEquation Plane(double x, double y, double dx, double dy)
    {
        MMPlaneEquation p;
        // The normal is the direction turned a quarter to the left, so the plane contains the
        // direction and stands upright. Through (2000, 2000) with direction (2, 1) the normal is
        // (-1, 2, 0) and the plane is y = 1000 + x / 2.
        const double point[3] = {x, y, 0}, normal[3] = {-dy, dx, 0};
        MakePlaneFromPointAndNormal(p, point, normal);
        return p;
    }
    MSurfacePathParameters Params(MStlPoint* start, MStlPoint* end, const MMPlaneEquation& plane)
    {
        MSurfacePathParameters p;
        p.plane = plane;
        p.startElement = MSurfacePathElement::AtVertex(start);
        p.endElement = MSurfacePathElement::AtVertex(end);
        return p;
    }
};

TEST(SurfacePath, EndInTheStartsTriangle)
{
    Grid g;
    MStlPoint* a = g.At(2000, 2000);
    MStlPoint* b = g.At(3000, 2000);
    ASSERT_TRUE(a && b);
    // The plane y = 2000 runs along the grid line that joins a and b, so nothing comes between the
    // two vertices.
    MSurfacePathParameters p = g.Params(a, b, Grid::Plane(2000, 2000, 1, 0));
    std::vector<MSurfacePathElement> path;
    EXPECT_EQ(SearchSurfacePath(p, path), SURFACE_PATH_REACHED);
    ASSERT_EQ(path.size(), 2u);
    EXPECT_EQ(path[0].reference, a);
    EXPECT_EQ(path[1].reference, b);
}

TEST(SurfacePath, PlaneTouchingOnlyTheStartFails)
{
    Grid g;
    MStlPoint* a = g.At(0, 0);
    // This plane is x + y = 0, which meets the grid at its corner (0, 0) alone. The search has
    // nowhere to go, and the path keeps just its start.
    MSurfacePathParameters p = g.Params(a, g.At(3000, 3000), Grid::Plane(0, 0, 1, -1));
    std::vector<MSurfacePathElement> path;
    EXPECT_EQ(SearchSurfacePath(p, path), SURFACE_PATH_FAILED);
    EXPECT_EQ(path.size(), 1u);
}

TEST(SurfacePath, TheBranchThatReachesTheEndWins)
{
    // The line through (2000, 2000) with slope 1/2 leaves the start both ways: backwards it
    // reaches the grid's border after about 2236 units and runs out; forwards it reaches the
    // end (6000, 4000) after about 4472.
    Grid g;
    MStlPoint* a = g.At(2000, 2000);
    MStlPoint* e = g.At(6000, 4000);
    // Halfway to the end the line passes exactly through the grid point (4000, 3000), so the
    // search must get across a vertex as well as across edges.
    MSurfacePathParameters p = g.Params(a, e, Grid::Plane(2000, 2000, 2, 1));
    std::vector<MSurfacePathElement> path;
    EXPECT_EQ(SearchSurfacePath(p, path), SURFACE_PATH_REACHED);
    ASSERT_GE(path.size(), 3u);
    EXPECT_EQ(path.front().reference, a);
    EXPECT_EQ(path.back().reference, e);
    // One less than the start's x, so that the first element passes the strict comparison too.
    // Strictly rising x then shows that nothing of the backward branch is left in the path.
    double previousX = 1999;
    for (const MSurfacePathElement& el : path) {
        EXPECT_GT(el.position.x, previousX);
        EXPECT_NEAR(el.position.y, 1000 + el.position.x / 2, 1e-6);
        previousX = el.position.x;
    }
    // The same end reached over the longer way round is refused for the shorter one: a
    // search the other way gives the mirrored path.
    MSurfacePathParameters back = g.Params(e, a, Grid::Plane(2000, 2000, 2, 1));
    std::vector<MSurfacePathElement> reversed;
    EXPECT_EQ(SearchSurfacePath(back, reversed), SURFACE_PATH_REACHED);
    EXPECT_EQ(reversed.size(), path.size());
}

TEST(SurfacePath, SnapPathEndToEdgeVertexOrTriangle)
{
    Grid g;
    MStlPoint* a = g.At(0, 0);
    MStlPoint* b = g.At(1000, 0);
    MStlPoint* c = g.At(1000, 1000);
    MStlTriangle* t = nullptr;
    MStlPoint* third = nullptr;
    ASSERT_GT(GetEdgeTriangles(b, c, t, third, true), 0);
    // EdgeNumberOfCorners wants the smaller corner first and gives -1 for the reverse, hence min
    // and max. Edge k joins corner k to corner (k + 1) % 3.
    const int k = EdgeNumberOfCorners(std::min(t->CornerOf(b), t->CornerOf(c)), std::max(t->CornerOf(b), t->CornerOf(c)));
    ASSERT_GE(k, 0);
    MSurfacePathElement onBC;
    onBC.kind = SURFACE_PATH_ON_EDGE;
    onBC.triangle = t;
    onBC.edge = k;
    onBC.position = P(1000, 500, 0);

    struct Case {
        const char* name;
        // The last two elements of a path, which must lie on different sides of the end plane for
        // the end to be snapped.
        MSurfacePathElement before, last;
        P target;
        int32_t kind;
        P position;
    };
    const Case cases[] = {
        {"two vertices: a point on their edge", MSurfacePathElement::AtVertex(a), MSurfacePathElement::AtVertex(b),
         P(500, 0, 0), SURFACE_PATH_ON_EDGE, P(500, 0, 0)},
        {"near a corner: that vertex", MSurfacePathElement::AtVertex(a), onBC, P(950, 60, 0), SURFACE_PATH_AT_VERTEX,
         P(1000, 0, 0)},
        {"near an edge: the closest point on it", MSurfacePathElement::AtVertex(a), onBC, P(950, 500, 0),
         SURFACE_PATH_ON_EDGE, P(1000, 500, 0)},
        {"far from corners and edges: inside the triangle", MSurfacePathElement::AtVertex(a), onBC, P(700, 400, 0),
         SURFACE_PATH_IN_TRIANGLE, P(700, 400, 0)},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        MSurfacePathParameters p;
        // Against this limit of 100, (950, 60) is about 78 from the vertex b and snaps to it,
        // although the edge x = 1000 is nearer at 50. (950, 500) is 50 from that edge but about
        // 502 from its corners. (700, 400) is 300 from the edge and 500 from b, and stays where it
        // is.
        p.deviationLimit = 100;
        p.onSurfaceTolerance = 1;
        // A free end has a position but refers to no mesh element; finding that element is what
        // the snapping is tested for.
        p.endElement.kind = SURFACE_PATH_FREE;
        p.endElement.position = cs.target;
        const double point[3] = {cs.target.x, cs.target.y, 0}, normal[3] = {1, 0, 0};
        // The end plane is x = target.x, for example x = 500 between a at 0 and b at 1000.
        MakePlaneFromPointAndNormal(p.endPlane, point, normal);
        std::vector<MSurfacePathElement> path = {cs.before, cs.last};
        ASSERT_TRUE(SnapPathEnd(p, path));
        EXPECT_EQ(path.back().kind, cs.kind);
        EXPECT_EQ(path.back().position, cs.position);
        if (cs.kind == SURFACE_PATH_ON_EDGE) {
            // The edge may be named through either of its triangles, so its geometry is checked
            // instead of its number: its ends must span the position in x, and one of them must
            // share its y unless the edge runs along y.
            const MStlPoint* e0 = path.back().triangle->points[path.back().edge];
            const MStlPoint* e1 = path.back().triangle->points[(path.back().edge + 1) % 3];
            EXPECT_EQ(std::min(e0->x, e1->x) <= cs.position.x && cs.position.x <= std::max(e0->x, e1->x), true);
            EXPECT_EQ(e0->y == cs.position.y || e1->y == cs.position.y || e0->x == e1->x, true);
        }
    }
    // Both on one side of the end plane: no snapping.
    MSurfacePathParameters p;
    p.endElement.position = P(2000, 0, 0);
    const double point[3] = {2000, 0, 0}, normal[3] = {1, 0, 0};
    MakePlaneFromPointAndNormal(p.endPlane, point, normal);
    // These lie at x = 0 and x = 1000, both short of the plane x = 2000.
    std::vector<MSurfacePathElement> path = {MSurfacePathElement::AtVertex(a), MSurfacePathElement::AtVertex(b)};
    EXPECT_FALSE(SnapPathEnd(p, path));
}

TEST(SurfacePath, ElementEqualityAndOrder)
{
    Grid g;
    MStlPoint* b = g.At(1000, 0);
    MStlPoint* c = g.At(1000, 1000);
    MStlTriangle* t = nullptr;
    MStlPoint* third = nullptr;
    GetEdgeTriangles(b, c, t, third, true);
    MStlTriangle* n = nullptr;
    // Swapping the two points asks for the triangle on the other side of the edge, which the
    // ASSERT below confirms.
    GetEdgeTriangles(c, b, n, third, true);
    ASSERT_TRUE(t && n && t != n);
    MSurfacePathElement e1, e2;
    e1.kind = e2.kind = SURFACE_PATH_ON_EDGE;
    e1.triangle = t;
    // The edge number is the corner where the edge starts in the triangle's own order. With c at
    // corner 1 and b at 2 it is 1; with b at 2 and c at 0 it is 2, the edge that closes the
    // triangle.
    e1.edge = t->CornerOf(b) == (t->CornerOf(c) + 1) % 3 ? t->CornerOf(c) : t->CornerOf(b);
    e2.triangle = n;
    e2.edge = n->CornerOf(b) == (n->CornerOf(c) + 1) % 3 ? n->CornerOf(c) : n->CornerOf(b);
    // The same mesh edge seen from both triangles.
    EXPECT_TRUE(SurfacePathElementsEqual(e1, e2));
    // Equal elements must not be less either way round, or a sorted container would hold the same
    // edge twice.
    EXPECT_FALSE(SurfacePathElementLess(e1, e2));
    EXPECT_FALSE(SurfacePathElementLess(e2, e1));
    const MSurfacePathElement v = MSurfacePathElement::AtVertex(b);
    EXPECT_FALSE(SurfacePathElementsEqual(v, e1));
    EXPECT_TRUE(SurfacePathElementLess(v, e1));
    MSurfacePathElement inside;
    inside.kind = SURFACE_PATH_IN_TRIANGLE;
    inside.triangle = t;
    // Together with the checks before and after, this fixes the order of kinds: vertex, then
    // inside a triangle, then edge. Both elements here use the triangle t, so the kind has to
    // decide.
    EXPECT_TRUE(SurfacePathElementLess(inside, e1));
    EXPECT_TRUE(SurfacePathElementLess(v, inside));
    EXPECT_EQ(EdgeNumberOfCorners(1, 0), -1);
    EXPECT_EQ(EdgeNumberOfCorners(0, 2), 2);
}

} // namespace
