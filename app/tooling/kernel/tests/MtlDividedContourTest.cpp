#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "tooling/kernel/MtlDividedContour.h"

namespace {

// One clockwise triangle (0,0) (0,10) (10,0) with a single record, edges built.
struct OneTriangle {
    M2dField f;
    uint32_t t = 0;
    OneTriangle()
    {
        const uint32_t a = f.FindOrAddPoint(0, 0, 0, 0), b = f.FindOrAddPoint(0, 10, 0, 0),
                       c = f.FindOrAddPoint(10, 0, 0, 0);
        t = f.AddTriangle(a, b, c);
        M2dFieldZData z;
        z.z[0] = 100;
        z.z[1] = 200;
        z.z[2] = 301;
        f.Triangle(t).zdata.Insert(z);
        f.BuildEdgeList();
    }
    // The end position standing on corner k.
    M2dFieldPosition Corner(int k) const
    {
        const M2dFieldTriangle& tr = f.Triangle(t);
        const uint32_t e = f.TriangleEdge(t, k);
        return M2dFieldPosition::EdgeEnd(e, f.Edge(e).first == tr.corners[k] ? 0 : 1);
    }
};

TEST(FieldPosition, HeightAtCornersEdgesAndInside)
{
    OneTriangle s;
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(PositionHeight(s.f, s.t, s.Corner(k), 0), s.f.Triangle(s.t).zdata[0].z[k]) << k;
    // Halfway along each edge: the mean of its two corners, whichever way the edge runs.
    for (int k = 0; k < 3; ++k) {
        M2dFieldCrossingPlace c;
        c.edge = s.f.TriangleEdge(s.t, k);
        c.numerator = 1;
        c.denominator = 2;
        const auto& z = s.f.Triangle(s.t).zdata[0].z;
        EXPECT_DOUBLE_EQ(PositionHeight(s.f, s.t, M2dFieldPosition::Crossing(&c.Use(0)), 0),
                         (z[k] + z[(k + 1) % 3]) / 2.0);
    }
    // A quarter along an edge, measured from its first end.
    M2dFieldCrossingPlace q;
    q.edge = s.f.TriangleEdge(s.t, 2); // (10,0) - (0,0)
    q.numerator = 1;
    q.denominator = 4;
    const M2dFieldEdge& e = s.f.Edge(q.edge);
    const double zFirst = e.first == s.f.Triangle(s.t).corners[0] ? 100 : 301;
    const double zSecond = 401 - zFirst;
    EXPECT_DOUBLE_EQ(PositionHeight(s.f, s.t, M2dFieldPosition::Crossing(&q.Use(0)), 0),
                     zFirst + (zSecond - zFirst) / 4);
    // No such record.
    EXPECT_TRUE(std::isnan(PositionHeight(s.f, s.t, s.Corner(0), 1)));
}

// A sliver of a part triangle (a piece cut off along one side at a point rounded off it,
// half a unit of area, its corner heights whole units) and a place of the division beyond
// it: the plane through the sliver's heights tilts steeply across it and, extended that
// far, gives a height far outside the part. The part triangle's own plane is used there.
TEST(FieldPosition, APlaceBeyondASliverTakesThePartTrianglesHeight)
{
    MStlBase mesh;
    const int32_t a[3] = {60323, -91138, 307692}, b[3] = {55938, -82932, 346154}, c[3] = {55228, -83440, 346154};
    MStlTriangle* part = mesh.AddTriangle(a, b, c);
    ASSERT_NE(part, nullptr);
    M2dField f;
    const uint32_t pa = f.FindOrAddPoint(60323, -91138, 0, 0), pp = f.FindOrAddPoint(59405, -89751, 0, 0);
    const uint32_t pc = f.FindOrAddPoint(55228, -83440, 0, 0), q = f.FindOrAddPoint(55919, -82904, 0, 0);
    const uint32_t sliver = f.AddTriangle(pp, pa, pc);
    M2dFieldZData z;
    z.z[0] = 314621; // on the side a-c's plane at the rounded point
    z.z[1] = 307692;
    z.z[2] = 346154;
    z.source = part;
    f.Triangle(sliver).zdata.Insert(z);
    f.AddTriangle(pc, q, pp);
    f.BuildEdgeList();
    M2dFieldPosition at;
    for (uint32_t e = 0; e < f.Edges().size(); ++e)
        if (f.Edge(e).first == q || f.Edge(e).second == q)
            at = M2dFieldPosition::EdgeEnd(e, f.Edge(e).first == q ? 0 : 1);
    ASSERT_TRUE(at.IsEnd());
    // The part's plane at (55919, -82904): just past its corner b, a little above it.
    const double h = PositionHeight(f, sliver, at, 0);
    EXPECT_NEAR(h, 346295, 1);
    // Inside the sliver its own plane still holds: at the rounded corner, its own height.
    const uint32_t e = f.TriangleEdge(sliver, 0);
    EXPECT_EQ(PositionHeight(f, sliver, M2dFieldPosition::EdgeEnd(e, f.Edge(e).first == pp ? 0 : 1), 0), 314621);
}

TEST(FieldPosition, CoordinatesAndExactPoints)
{
    M2dField f;
    const uint32_t a = f.AddPoint(-2.5, 3.7, 0, 0), b = f.AddPoint(-2.5, 13.7, 0, 0), c = f.AddPoint(7.5, 3.7, 0, 0);
    f.AddTriangle(a, b, c);
    f.BuildEdgeList();
    const uint32_t e = f.FindEdge(a, b);
    ASSERT_NE(e, M2dField::NONE);
    const M2dFieldPosition at = M2dFieldPosition::EdgeEnd(e, f.Edge(e).first == a ? 0 : 1);
    EXPECT_EQ(PositionPoint(f, at), M2dFieldPointValue::Integral(-2, 3));
    EXPECT_DOUBLE_EQ(PositionX(f, at), -2.5);
    EXPECT_DOUBLE_EQ(PositionY(f, at), 3.7);

    OneTriangle s;
    M2dFieldCrossingPlace x;
    x.edge = s.f.TriangleEdge(s.t, 0); // (0,0) - (0,10)
    x.numerator = 3;
    x.denominator = 10;
    const M2dFieldPosition p = M2dFieldPosition::Crossing(&x.Use(0));
    const double y = s.f.Point(s.f.Edge(x.edge).first).GetY() == 0 ? 3 : 7;
    EXPECT_DOUBLE_EQ(PositionX(s.f, p), 0);
    EXPECT_DOUBLE_EQ(PositionY(s.f, p), y);
    EXPECT_EQ(PositionPoint(s.f, p), M2dFieldPointValue::Integral(0, int64_t(y)));
}

TEST(FieldPosition, EdgeTurnBetweenDirectedEdges)
{
    OneTriangle s;
    const M2dFieldTriangle& t = s.f.Triangle(s.t);
    auto along = [&](int k) { // edge k walked from corner k to corner k + 1
        const uint32_t e = s.f.TriangleEdge(s.t, k);
        return M2dDirectedEdge{e, uint8_t(s.f.Edge(e).first == t.corners[k] ? 0 : 1)};
    };
    auto back = [&](int k) {
        M2dDirectedEdge d = along(k);
        d.side ^= 1;
        return d;
    };
    // Clockwise corners turn right (below 2); going straight back is 4, not 0.
    EXPECT_LT(EdgeTurn(s.f, along(0), along(1)), 2);
    EXPECT_GT(EdgeTurn(s.f, along(0), back(1)), 2);
    EXPECT_EQ(EdgeTurn(s.f, along(0), back(0)), 4);
    EXPECT_EQ(EdgeTurn(s.f, along(0), along(0)), 2);
}

TEST(FieldCrossing, EachRecordReadsItsCrossingFromItsOwnEdge)
{
    // The four records of a crossing keep only which of its edges comes first and the
    // sides walked: each must read the crossing from its own first edge, the others'
    // flags untouched, and the place goes back only with its last record.
    M2dCrossingTriangleLists lists;
    M2dFieldCrossingPlace place;
    place.edge = 11;
    place.otherEdge = 22;
    place.numerator = 3;
    place.otherNumerator = -5;
    place.denominator = 7;
    place.triangles = lists.Keep({4, 9 | M2dFieldCrossing::kOnSide}, 4);
    const struct {
        bool swapped;
        uint8_t direction, otherDirection;
    } cases[] = {{false, 0, 1}, {true, 1, 0}, {false, 1, 1}, {true, 0, 0}};
    for (unsigned slot = 0; slot < 4; ++slot)
        place.Use(slot, cases[slot].swapped, cases[slot].direction, cases[slot].otherDirection);
    place.records[1].SetVisited();
    for (unsigned slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(slot);
        const M2dFieldCrossing& r = place.records[slot];
        const bool swapped = cases[slot].swapped;
        EXPECT_EQ(&r.Place(), &place);
        EXPECT_EQ(r.Edge(), swapped ? 22u : 11u);
        EXPECT_EQ(r.OtherEdge(), swapped ? 11u : 22u);
        EXPECT_EQ(r.Numerator(), swapped ? -5 : 3);
        EXPECT_EQ(r.OtherNumerator(), swapped ? 3 : -5);
        EXPECT_EQ(r.Denominator(), 7);
        EXPECT_EQ(r.Direction(), cases[slot].direction);
        EXPECT_EQ(r.OtherDirection(), cases[slot].otherDirection);
        EXPECT_EQ(r.Visited(), slot == 1);
        EXPECT_EQ(lists.Read(r.Triangles()), (std::vector<uint32_t>{4, 9 | M2dFieldCrossing::kOnSide}));
    }
    // Letting go of the list and going out of use touch only the record's own flags.
    for (unsigned slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(slot);
        M2dFieldCrossing& r = place.records[slot];
        lists.Drop(r.LetGoOfTriangles());
        EXPECT_EQ(r.Triangles(), M2dCrossingTriangleLists::kNone);
        EXPECT_EQ(place.Release(r), slot == 3);
        for (unsigned k = slot + 1; k < 4; ++k) {
            EXPECT_TRUE(place.records[k].InUse());
            EXPECT_EQ(place.records[k].Direction(), cases[k].direction);
            EXPECT_EQ(lists.Count(place.records[k].Triangles()), 2u);
        }
        EXPECT_EQ(r.Edge(), cases[slot].swapped ? 22u : 11u);
    }
}

TEST(DividedContour, ClosesOnItsFirstPositionAndCollectsTriangles)
{
    OneTriangle s;
    MtlDividedContour c(s.f);
    EXPECT_FALSE(c.closed);
    for (int k = 0; k < 3; ++k)
        c.AddPosition(s.Corner(k));
    EXPECT_EQ(c.pointCount, 3u);
    ASSERT_EQ(c.Triangles().size(), 1u);
    EXPECT_EQ(c.Triangles()[0], s.t);
    // The first corner again, here reached as the other end of another edge.
    const M2dFieldTriangle& t = s.f.Triangle(s.t);
    const uint32_t e2 = s.f.TriangleEdge(s.t, 2);
    c.AddPosition(M2dFieldPosition::EdgeEnd(e2, s.f.Edge(e2).first == t.corners[0] ? 0 : 1));
    EXPECT_TRUE(c.closed);
    EXPECT_EQ(c.pointCount, 3u);
    c.AddPosition(s.Corner(1));
    EXPECT_EQ(c.pointCount, 3u);
    c.ResetContour();
    EXPECT_FALSE(c.closed);
    EXPECT_EQ(c.pointCount, 0u);
    EXPECT_TRUE(c.Triangles().empty());
    // With collecting off, positions add points only.
    c.collectOff = true;
    c.AddPosition(s.Corner(0));
    EXPECT_EQ(c.pointCount, 1u);
    EXPECT_TRUE(c.Triangles().empty());
}

TEST(DividedContour, CrossingCollectsItsOwnTriangles)
{
    OneTriangle s;
    M2dCrossingTriangleLists lists;
    MtlDividedContour c(s.f, &lists);
    M2dFieldCrossingPlace x;
    x.edge = s.f.TriangleEdge(s.t, 0);
    x.otherEdge = s.f.TriangleEdge(s.t, 1);
    x.numerator = 1;
    x.denominator = 2;
    x.triangles = lists.Keep({s.t, s.t}, 1);
    // Walked on the side the triangle does not run along.
    c.AddPosition(M2dFieldPosition::Crossing(&x.Use(0, false, 1, 0)));
    EXPECT_EQ(c.Triangles(), std::vector<uint32_t>{s.t});
}

// Before the division, triangles overlap: at an edge's end the contour also takes the
// triangles there whose corner spans the edge's way, whatever edge they have there.
TEST(DividedContour, AnEdgeEndCollectsTheOverlappingTrianglesItsWayRunsInto)
{
    M2dField f;
    const auto at = [&](int32_t x, int32_t y) { return f.FindOrAddPoint(x, y, 0, 0); };
    const uint32_t P = at(0, 0), Q = at(0, 10);
    const uint32_t own = f.AddTriangle(P, Q, at(10, 0));
    const uint32_t apart = f.AddTriangle(P, at(10, -1), at(10, -10)); // its corner spans -45 to -6 degrees
    const uint32_t spanning = f.AddTriangle(P, at(-5, 10), at(10, 5)); // 27 to 117 degrees: the way up
    const uint32_t along = f.AddTriangle(P, at(-10, 10), Q); // ends on the edge itself
    f.BuildEdgeList();
    const uint32_t e = f.FindEdge(P, Q);
    ASSERT_NE(e, M2dField::NONE);
    ASSERT_EQ(f.Edge(e).first, P);
    MtlDividedContour c(f);
    c.AddPosition(M2dFieldPosition::EdgeEnd(e, 0));
    EXPECT_EQ(c.Triangles(), (std::vector<uint32_t>{own, spanning}));
    (void)apart;
    (void)along;
}

// A sliver's corner (a part triangle's piece cut off along a side at a point rounded
// beside it) is far narrower than turns in doubles can tell: its two sides read as straight
// back from each other, and any way out of the corner seemed to run into it. A way past it
// does not collect it.
TEST(DividedContour, AnEdgeEndPastASliversCornerLeavesTheSliver)
{
    M2dField f;
    const auto at = [&](int32_t x, int32_t y) { return f.FindOrAddPoint(x, y, 0, 0); };
    const uint32_t C = at(55228, -83440), Q = at(55938, -82932);
    const uint32_t sliver = f.AddTriangle(at(59405, -89751), at(60323, -91138), C); // half a unit of area
    const uint32_t own = f.AddTriangle(C, Q, at(55736, -84150));
    f.BuildEdgeList();
    const uint32_t e = f.FindEdge(C, Q);
    ASSERT_NE(e, M2dField::NONE);
    MtlDividedContour c(f);
    c.AddPosition(M2dFieldPosition::EdgeEnd(e, f.Edge(e).first == C ? 0 : 1));
    EXPECT_EQ(c.Triangles(), (std::vector<uint32_t>{own}));
    (void)sliver;
}

} // namespace

TEST(DividedContour, CrossingsOfDifferentEdgesAtOnePointCloseIt)
{
    // Four edges through (1000, 1000): A at 1/3 of its length, C at 1/7, each crossing
    // recorded with a partner edge of its own, so that two records share no edge. Their
    // parameters have 60-bit denominators, and a parameter one step off moves the point by
    // less than a double can tell.
    M2dField f;
    const uint32_t a0 = f.FindOrAddPoint(-2000, 1000, 0, 0), a1 = f.FindOrAddPoint(7000, 1000, 0, 0);
    const uint32_t c0 = f.FindOrAddPoint(-6000, -10000, 0, 0), c1 = f.FindOrAddPoint(43000, 67000, 0, 0);
    const uint32_t q = f.FindOrAddPoint(0, 90000, 0, 0), r = f.FindOrAddPoint(90000, 0, 0, 0);
    f.AddTriangle(a0, q, a1);
    f.AddTriangle(c0, r, c1);
    f.BuildEdgeList();
    const uint32_t A = f.FindEdge(a0, a1), B = f.FindEdge(a0, q), C = f.FindEdge(c0, c1), D = f.FindEdge(c0, r);
    ASSERT_EQ(f.Edge(A).first, a0);
    ASSERT_EQ(f.Edge(C).first, c0);
    const int64_t k = 576460752303423487; // 2^59 - 1
    const int64_t m = 164703072086692425; // (2^60 - 1) / 7
    M2dFieldCrossingPlace ab;
    ab.edge = A;
    ab.otherEdge = B;
    ab.numerator = k;
    ab.denominator = 3 * k;
    const struct {
        const char* what;
        int64_t numerator;
        bool closes;
    } cases[] = {
        {"the same point", m, true},
        {"one step further along", m + 1, false},
        {"one step back", m - 1, false},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        M2dFieldCrossingPlace cd;
        cd.edge = C;
        cd.otherEdge = D;
        cd.numerator = tc.numerator;
        cd.denominator = 7 * m;
        MtlDividedContour contour(f);
        contour.AddPosition(M2dFieldPosition::Crossing(&ab.Use(0)));
        contour.AddPosition(M2dFieldPosition::EdgeEnd(C, 1));
        contour.AddPosition(M2dFieldPosition::Crossing(&cd.Use(0)));
        EXPECT_EQ(bool(contour.closed), tc.closes);
        EXPECT_EQ(contour.pointCount, tc.closes ? 2u : 3u);
    }
}
