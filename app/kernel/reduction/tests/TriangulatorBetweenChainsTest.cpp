/*
 * Lays a band of triangles between two chains of points and checks its count, orientation, start
 * and choice of steps. Chains are built from mesh points with the helpers below, handed to
 * MTriangulatorBetweenChains or to the operator MStlCurveOperatorTriangulationBetweenCurves, and
 * joined in one call that reports the new triangles. Every step along either chain adds one
 * triangle, so two closed rings of n and m points give n + m. The chains are passed as plain
 * pointers and must live until the call is over. Later tests use large rings and finally run the
 * band through hole filling by profile.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/reduction/MTriangulatorBetweenChains.h"
#include "kernel/reduction/ReductionServices.h"
#include "kernel/repair/holes/FillHolesByProfile.h"
#include "kernel/repair/holes/MStlBaseOperatorHolefiller.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"

namespace {

using XYZ = std::array<int32_t, 3>;

// The pointers come back in the order of the coordinates, so the tests can address points by their
// place in the list.
std::vector<MStlPoint*> AddPoints(MStlBase& mesh, const std::vector<XYZ>& at)
{
    std::vector<MStlPoint*> out;
    for (const XYZ& c : at)
        out.push_back(mesh.AddPoint(c[0], c[1], c[2]));
    return out;
}

// A closed chain does not repeat its first point at the end; the flag alone joins the last point
// to the first. The points should belong to the mesh the contour is made for.
std::unique_ptr<MStlSurfaceBorderContour> Chain(MStlBase& mesh, const std::vector<MStlPoint*>& points, bool closed)
{
    auto c = std::make_unique<MStlSurfaceBorderContour>(&mesh);
    for (MStlPoint* p : points)
        c->AppendPoint(p);
    c->SetClosed(closed);
    return c;
}

// A triangle of the plane z = 0 facing +z, whatever the order of the corners.
void AddUp(MStlBase& mesh, MStlPoint* a, MStlPoint* b, MStlPoint* c)
{
    // Twice the signed area seen from +z, positive when a, b, c run counterclockwise. Corners (0,
    // 0), (1000, 0), (0, 1000) give 1e6 and keep their order; with the last two exchanged the sign
    // flips and so does the order.
    const double cross = double(b->x - a->x) * (c->y - a->y) - double(b->y - a->y) * (c->x - a->x);
    if (cross > 0)
        mesh.AddTriangle(a, b, c);
    else
        mesh.AddTriangle(a, c, b);
}

using Edges = std::map<std::pair<const MStlPoint*, const MStlPoint*>, int>;

// Counts each edge by its direction. Two neighbours that face the same way run their common edge
// in opposite directions, so a count of 2 in one direction means that a triangle is turned or
// doubled.
Edges DirectedEdges(MStlBase& mesh)
{
    Edges edges;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        for (int k = 0; k < 3; ++k)
            ++edges[{t->points[k], t->points[(k + 1) % 3]}];
    });
    return edges;
}

// Every edge once in each direction: closed, manifold and consistently oriented.
int CountBadEdges(MStlBase& mesh)
{
    const Edges edges = DirectedEdges(mesh);
    int bad = 0;
    for (const auto& [e, n] : edges) {
        const auto back = edges.find({e.second, e.first});
        // The end test has to come before the look at back->second. An edge with one triangle
        // counts once, for its own direction; an edge run twice in the same direction and not at
        // all in the other also counts once.
        bad += n != 1 || back == edges.end() || back->second != 1;
    }
    return bad;
}

// Copies coordinates instead of keeping pointers, so the result can be compared after the mesh is
// gone.
std::vector<std::array<XYZ, 3>> Corners(const std::vector<MStlTriangle*>& triangles)
{
    std::vector<std::array<XYZ, 3>> out;
    for (const MStlTriangle* t : triangles) {
        std::array<XYZ, 3> c;
        for (int k = 0; k < 3; ++k)
            c[k] = {t->points[k]->x, t->points[k]->y, t->points[k]->z};
        out.push_back(c);
    }
    return out;
}

// The order of the corners does not matter; CornerOf is negative for a point that is no corner of
// t.
bool HasCorners(const MStlTriangle* t, const MStlPoint* a, const MStlPoint* b, const MStlPoint* c)
{
    return t->CornerOf(a) >= 0 && t->CornerOf(b) >= 0 && t->CornerOf(c) >= 0;
}

size_t CountSurfacesNamed(MStlBase& mesh, const std::wstring& name)
{
    size_t n = 0;
    mesh.GetSurfaceList().VisitSurfaces([&](MStlSurface* s) { n += name == s->GetName(); });
    return n;
}

// A square ring of 4 points inside a ring of 8 in the plane z = 0, the gap between them
// the hole: outside the 8 a frame, inside the 4 (when asked) a cap, all facing +z.
struct Annulus {
    MStlBase mesh;
    std::vector<MStlPoint*> inner, outer;

    // The rings have sides of 2000 and 4000. Without the cap no triangle touches the inner ring,
    // so the outer ring alone can tell which way the band has to face.
    explicit Annulus(bool cap)
    {
        inner = AddPoints(mesh, {{-1000, -1000, 0}, {1000, -1000, 0}, {1000, 1000, 0}, {-1000, 1000, 0}});
        const std::vector<XYZ> ring = {{-2000, -2000, 0}, {0, -2000, 0}, {2000, -2000, 0}, {2000, 0, 0},
                                       {2000, 2000, 0},   {0, 2000, 0},  {-2000, 2000, 0}, {-2000, 0, 0}};
        outer = AddPoints(mesh, ring);
        std::vector<XYZ> far;
        for (const XYZ& p : ring)
            far.push_back({2 * p[0], 2 * p[1], 0});
        // Each outer point again at twice the distance, (2000, 0) at (4000, 0). The frame between
        // has 16 triangles, which give every outer edge a neighbour outside the gap.
        const std::vector<MStlPoint*> frame = AddPoints(mesh, far);
        for (size_t k = 0; k < 8; ++k) {
            const size_t l = (k + 1) % 8;
            AddUp(mesh, outer[k], outer[l], frame[l]);
            AddUp(mesh, outer[k], frame[l], frame[k]);
        }
        if (cap) {
            AddUp(mesh, inner[0], inner[1], inner[2]);
            AddUp(mesh, inner[0], inner[2], inner[3]);
        }
    }
};

} // namespace

TEST(TriangulatorBetweenChains, RingsOfFourAndEightCloseWithTwelveTrianglesOrientedLikeTheirNeighbours)
{
    struct Case {
        const char* name;
        bool cap;          // triangles inside the inner ring too
        bool innerFirst;   // which ring is the first chain
        bool reverseInner; // rings handed against the mesh's run
        bool reverseOuter;
    };
    // The rows vary what must not matter: the order of the chains, the direction in which each is
    // handed over, and whether one or both rings have triangles to follow.
    const Case cases[] = {
        {"as the border runs", true, true, false, false},   {"outer ring first", true, false, false, false},
        {"inner ring reversed", true, true, true, false},   {"outer ring reversed", true, true, false, true},
        {"no cap, decided by the outer", false, true, false, false},
        {"no cap, outer reversed", false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Annulus a(c.cap);
        // Copies are reversed, since the rings of the fixture are needed in their own order for
        // the edge check at the end.
        std::vector<MStlPoint*> inner = a.inner, outer = a.outer;
        if (c.reverseInner)
            std::reverse(inner.begin(), inner.end());
        if (c.reverseOuter)
            std::reverse(outer.begin(), outer.end());
        auto ci = Chain(a.mesh, inner, true);
        auto co = Chain(a.mesh, outer, true);
        const uint32_t before = a.mesh.CountTriangles();

        MStlCurveOperatorTriangulationBetweenCurves band;
        band.SetSettings(IContourChainTriangulator::Settings{});
        if (c.innerFirst)
            band.SetChains(ci.get(), co.get());
        else
            band.SetChains(co.get(), ci.get());
        ASSERT_TRUE(band.Triangulate());
        EXPECT_EQ(band.GetNewTriangles().size(), 12u);
        EXPECT_EQ(a.mesh.CountTriangles(), before + 12);

        // One disc facing +z: no edge twice the same way, the rings' edges used both ways.
        for (MStlTriangle* t : band.GetNewTriangles())
            EXPECT_GT(t->normal[2], 0.99f);
        const Edges edges = DirectedEdges(a.mesh);
        for (const auto& [e, n] : edges)
            EXPECT_EQ(n, 1);
        for (const std::vector<MStlPoint*>* ring : {&a.inner, &a.outer})
            for (size_t k = 0; k < ring->size(); ++k) {
                const MStlPoint* p = (*ring)[k];
                const MStlPoint* q = (*ring)[(k + 1) % ring->size()];
                // Each direction adds 0 or 1. A ring edge with triangles on both sides is run both
                // ways and gives 2; an inner edge without the cap has the band alone and gives 1.
                EXPECT_EQ(edges.count({p, q}) + edges.count({q, p}), c.cap || ring == &a.outer ? 2u : 1u);
            }
    }
}

// Separates two outcomes that both leave the mesh alone: nothing to do counts as success, while
// chains that cannot form a band, or a null chain, count as failure.
TEST(TriangulatorBetweenChains, ChainsThatCannotBeJoinedOrHaveNothingToJoin)
{
    MStlBase mesh;
    const std::vector<MStlPoint*> p = AddPoints(mesh, {{0, 0, 0}, {1000, 0, 0}, {0, 1000, 0}, {1000, 1000, 0}});
    // Taken before the runs, to show that none of them leaves behind a surface created for
    // triangles that were never made.
    const size_t surfaces = mesh.GetSurfaceList().GetCount();
    // The contours passed in are temporaries. They live until the end of the statement that calls
    // run, which covers the whole triangulation.
    const auto run = [](const MStlSurfaceBorderContour* first, const MStlSurfaceBorderContour* second) {
        MTriangulatorBetweenChains band;
        band.SetChainPair(first, second);
        const bool ok = band.TriangulateBetweenChains();
        EXPECT_TRUE(band.GetCreatedTriangles().empty());
        return ok;
    };
    // One point each: nothing to do.
    EXPECT_TRUE(run(Chain(mesh, {p[0]}, false).get(), Chain(mesh, {p[1]}, false).get()));
    // An empty chain: nothing to do either.
    EXPECT_TRUE(run(Chain(mesh, {}, true).get(), Chain(mesh, {p[0], p[1], p[2]}, true).get()));
    // One open and one closed: no band.
    EXPECT_FALSE(run(Chain(mesh, {p[0], p[1]}, false).get(), Chain(mesh, {p[2], p[3]}, true).get()));
    EXPECT_FALSE(run(nullptr, Chain(mesh, {p[0]}, false).get()));
    EXPECT_EQ(mesh.CountTriangles(), 0u);
    EXPECT_EQ(mesh.GetSurfaceList().GetCount(), surfaces);
}

TEST(TriangulatorBetweenChains, GivenStartPointsStartTheBandOrFailWhenOffTheirChain)
{
    Annulus a(true);
    auto ci = Chain(a.mesh, a.inner, true);
    auto co = Chain(a.mesh, a.outer, true);
    const uint32_t before = a.mesh.CountTriangles();
    {
        MTriangulatorBetweenChains band;
        band.SetChainPair(ci.get(), co.get());
        // Entry 0 belongs to the first chain and entry 1 to the second. The first point is valid,
        // so it is the second that makes the run fail, and it does so before any triangle or
        // surface remains in the mesh.
        band.startPoints[0] = a.inner[2];
        band.startPoints[1] = a.inner[3]; // not on the outer ring
        EXPECT_FALSE(band.TriangulateBetweenChains());
        EXPECT_EQ(a.mesh.CountTriangles(), before);
        EXPECT_EQ(CountSurfacesNamed(a.mesh, L"Output_triangles"), 0u);
    }
    MTriangulatorBetweenChains band;
    band.SetChainPair(ci.get(), co.get());
    band.startPoints[0] = a.inner[2];
    band.startPoints[1] = a.outer[4];
    ASSERT_TRUE(band.TriangulateBetweenChains());
    ASSERT_EQ(band.GetCreatedTriangles().size(), 12u);
    // The first triangle made holds both given points, so the band starts there and not at a pair
    // it chose itself.
    const MStlTriangle* first = band.GetCreatedTriangles().front();
    EXPECT_TRUE(first->CornerOf(a.inner[2]) >= 0 && first->CornerOf(a.outer[4]) >= 0);
}

TEST(TriangulatorBetweenChains, ALookAheadAboveFiftyPercentActsAsFifty)
{
    // Chain A along x, points 1000 apart (length 10000); B starts near A's seventh point.
    // Looking ahead half of A, A's best point (the sixth, 2e6 away) loses to B's next point
    // (1.5e6 from A's first), so B steps first; looking ahead 60 % would reach A's seventh
    // (1e6 away) and let A step first.
    for (double percent : {50.0, 60.0, 1000.0}) {
        SCOPED_TRACE(percent);
        MStlBase mesh;
        std::vector<XYZ> along;
        for (int32_t k = 0; k <= 10; ++k)
            along.push_back({1000 * k, 0, 0});
        const std::vector<MStlPoint*> a = AddPoints(mesh, along);
        // B has a single step, from near A's far part back to A's beginning. The test reads from
        // the first triangle which chain took the first step.
        const std::vector<MStlPoint*> b = AddPoints(mesh, {{6000, 1000, 0}, {0, 1225, 0}});
        auto ca = Chain(mesh, a, false);
        auto cb = Chain(mesh, b, false);
        MTriangulatorBetweenChains band;
        band.SetChainPair(ca.get(), cb.get());
        band.directionMode = 1;
        // All three percentages must give the same band. Without the limit, 60 and 1000 would let
        // A see its seventh point, straight below b[0], and the first triangle would change.
        band.lookAheadPercent = percent;
        ASSERT_TRUE(band.TriangulateBetweenChains());
        const std::vector<MStlTriangle*>& made = band.GetCreatedTriangles();
        // Open chains of 11 and 2 points have 10 + 1 steps.
        ASSERT_EQ(made.size(), 11u);
        EXPECT_TRUE(HasCorners(made.front(), b[0], b[1], a[0]));
    }
    // The window does matter: at 10 % A's next point is all it sees and A steps first.
    MStlBase mesh;
    // A is 2000 long, so 10 % reaches 200, less than one step. A's next point is 900 from b[0],
    // 810000 squared, against 1500625 from a[0] to b[1], so A wins.
    const std::vector<MStlPoint*> a = AddPoints(mesh, {{0, 0, 0}, {1000, 0, 0}, {2000, 0, 0}});
    const std::vector<MStlPoint*> b = AddPoints(mesh, {{1000, 900, 0}, {0, 1225, 0}});
    auto ca = Chain(mesh, a, false);
    auto cb = Chain(mesh, b, false);
    MTriangulatorBetweenChains band;
    band.SetChainPair(ca.get(), cb.get());
    band.directionMode = 1;
    band.lookAheadPercent = 10;
    ASSERT_TRUE(band.TriangulateBetweenChains());
    EXPECT_TRUE(HasCorners(band.GetCreatedTriangles().front(), a[0], a[1], b[0]));
}

TEST(TriangulatorBetweenChains, ChainsOfAnotherMeshAreTakenByCoordinates)
{
    Annulus a(true);
    MStlBase other;
    // Same coordinates but different point objects. The band has to find the matching points in
    // the first chain's mesh, as a triangle cannot use points of two meshes.
    std::vector<MStlPoint*> copied;
    for (const MStlPoint* p : a.outer)
        copied.push_back(other.AddPoint(p->x, p->y, p->z));
    auto ci = Chain(a.mesh, a.inner, true);
    auto co = Chain(other, copied, true);
    const int32_t points = a.mesh.CountPoints();

    MStlCurveOperatorTriangulationBetweenCurves band;
    band.SetChains(ci.get(), co.get());
    ASSERT_TRUE(band.Triangulate());
    EXPECT_EQ(band.GetNewTriangles().size(), 12u);
    // No points were added: the copies were matched to existing ones. The second mesh receives no
    // triangles either.
    EXPECT_EQ(a.mesh.CountPoints(), points);
    EXPECT_EQ(other.CountTriangles(), 0u);
    for (MStlTriangle* t : band.GetNewTriangles())
        for (MStlPoint* p : t->points)
            EXPECT_TRUE(std::find(a.inner.begin(), a.inner.end(), p) != a.inner.end() ||
                        std::find(a.outer.begin(), a.outer.end(), p) != a.outer.end());
    EXPECT_EQ(CountBadEdges(a.mesh), 8); // the frame's outside, each of its 8 edges one way only
}

TEST(TriangulatorBetweenChains, NewTrianglesGoToTheTargetOrTheirOwnSurfaceWhichGoesWhenEmpty)
{
    {
        // No target: a surface of their own.
        Annulus a(true);
        auto ci = Chain(a.mesh, a.inner, true);
        auto co = Chain(a.mesh, a.outer, true);
        MTriangulatorBetweenChains band;
        band.SetChainPair(ci.get(), co.get());
        ASSERT_TRUE(band.TriangulateBetweenChains());
        // The member was left unset before the run; afterwards it names the surface that was
        // created for the band.
        ASSERT_NE(band.targetSurface, nullptr);
        EXPECT_STREQ(band.targetSurface->GetName(), L"Output_triangles");
        EXPECT_EQ(band.targetSurface->GetTriangles().GetCount(), 12u);
    }
    {
        // A target: the triangles end there and the surface of their own is gone.
        Annulus a(true);
        MStlSurface* target = a.mesh.GetSurfaceList().NewSurface();
        auto ci = Chain(a.mesh, a.inner, true);
        auto co = Chain(a.mesh, a.outer, true);
        MTriangulatorBetweenChains band;
        band.SetChainPair(ci.get(), co.get());
        band.targetSurface = target;
        ASSERT_TRUE(band.TriangulateBetweenChains());
        EXPECT_EQ(target->GetTriangles().GetCount(), 12u);
        EXPECT_EQ(CountSurfacesNamed(a.mesh, L"Output_triangles"), 0u);
    }
    {
        // Every triangle would repeat a point: none is made and the surface goes again.
        MStlBase mesh;
        // The only triangle possible would have the corners p[0], p[0] and p[1]. Making nothing is
        // still a success, but the surface created for the output must go and targetSurface must
        // not keep pointing at it.
        const std::vector<MStlPoint*> p = AddPoints(mesh, {{0, 0, 0}, {1000, 0, 0}});
        auto ca = Chain(mesh, {p[0]}, false);
        auto cb = Chain(mesh, {p[0], p[1]}, false);
        const size_t surfaces = mesh.GetSurfaceList().GetCount();
        MTriangulatorBetweenChains band;
        band.SetChainPair(ca.get(), cb.get());
        EXPECT_TRUE(band.TriangulateBetweenChains());
        EXPECT_TRUE(band.GetCreatedTriangles().empty());
        EXPECT_EQ(mesh.GetSurfaceList().GetCount(), surfaces);
        EXPECT_EQ(band.targetSurface, nullptr);
    }
}

namespace {

// A ring of n points around z at height z0, the radius varied by a seeded wobble.
std::vector<XYZ> WobblyRing(int n, double radius, int32_t z0, double wobble, uint32_t seed)
{
    std::vector<XYZ> out;
    uint32_t state = seed;
    for (int i = 0; i < n; ++i) {
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits of the state give a fraction from 0 to just below 1. With a wobble of
        // 0.05 the radius stays within 2.5 % of its mean, so 1e6 varies between 975000 and
        // 1025000.
        const double r = radius * (1 + wobble * (double(state >> 8) / double(1u << 24) - 0.5));
        const double a = 2 * M_PI * i / n;
        out.push_back({int32_t(std::lround(r * std::cos(a))), int32_t(std::lround(r * std::sin(a))), z0});
    }
    return out;
}

// Builds its own mesh for each call, so the run with the index and the one without start from
// identical input. Returning coordinates makes the two results comparable.
std::vector<std::array<XYZ, 3>> BandOfRings(int n, int m, bool indexed)
{
    MStlBase mesh;
    auto a = Chain(mesh, AddPoints(mesh, WobblyRing(n, 1e6, 0, 0.05, 7)), true);
    auto b = Chain(mesh, AddPoints(mesh, WobblyRing(m, 1.3e6, 20000, 0.05, 11)), true);
    MStlCurveOperatorTriangulationBetweenCurves band;
    band.SetSettings(IContourChainTriangulator::Settings{});
    band.indexedLookAhead = indexed;
    band.SetChains(a.get(), b.get());
    EXPECT_TRUE(band.Triangulate());
    EXPECT_EQ(band.GetNewTriangles().size(), size_t(n + m));
    return Corners(band.GetNewTriangles());
}

} // namespace

TEST(TriangulatorBetweenChains, TheIndexOverTheWindowMakesTheChoicesOfThePlainScan)
{
    // The comparison includes the order of the 17000 triangles and of their corners, so a single
    // different choice along the way shows up.
    EXPECT_EQ(BandOfRings(10000, 7000, true), BandOfRings(10000, 7000, false));
}

TEST(TriangulatorBetweenChains, NearlyRoundRingsRunTheSameWayAndTheBandDoesNotTwist)
{
    // Trials that end on a run of several steps must not count more connecting edges than
    // the trial beside them: the reversed ring would win and the band would cross the hole.
    MStlBase mesh;
    // The jitter comes from a standard distribution, whose numbers may differ between libraries.
    // The test therefore checks a bound on the result and no exact triangles.
    const auto ring = [&](int n, double radius, int32_t z, unsigned seed) {
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> jitter(-20, 20);
        std::vector<XYZ> at;
        for (int i = 0; i < n; ++i) {
            const double r = radius + jitter(random), a = 2 * M_PI * i / n;
            at.push_back({int32_t(std::lround(r * std::cos(a))), int32_t(std::lround(r * std::sin(a))), z});
        }
        return Chain(mesh, AddPoints(mesh, at), true);
    };
    auto inner = ring(10000, 1e6, 0, 1), outer = ring(7000, 1.2e6, 50000, 2);
    MStlCurveOperatorTriangulationBetweenCurves band;
    band.SetSettings(IContourChainTriangulator::Settings{});
    band.SetChains(inner.get(), outer.get());
    ASSERT_TRUE(band.Triangulate());
    double widest = 0;
    for (const auto& t : Corners(band.GetNewTriangles())) {
        // Start values outside the range of atan2, so the first corner replaces both.
        double lo = 10, hi = -10;
        for (const XYZ& c : t) {
            const double a = std::atan2(double(c[1]), double(c[0]));
            lo = std::min(lo, a);
            hi = std::max(hi, a);
        }
        // A triangle across the seam at plus and minus pi seems to span almost a full turn. Angles
        // of 3.1412 and -3.1412 differ by 6.2824; moving the upper one down a turn gives -3.1420,
        // and after the swap the width is 0.0008.
        if (hi - lo > M_PI)
            hi -= 2 * M_PI, std::swap(lo, hi);
        // A twisted band would have triangles reaching across the rings, and the widest one would
        // be far beyond the spacing of the points.
        widest = std::max(widest, hi - lo);
    }
    EXPECT_LT(widest, 0.01); // radians; the rings' points are 0.0006 and 0.0009 apart
}

namespace {

// The points run counterclockwise seen from above, starting on the positive x axis. AddSide
// depends on that direction to face out.
std::vector<MStlPoint*> Ring(MStlBase& mesh, int n, double radius, int32_t z)
{
    std::vector<XYZ> at;
    for (int i = 0; i < n; ++i)
        at.push_back({int32_t(std::lround(radius * std::cos(2 * M_PI * i / n))),
                      int32_t(std::lround(radius * std::sin(2 * M_PI * i / n))), z});
    return AddPoints(mesh, at);
}

// The side between two rings of one count, facing out.
void AddSide(MStlBase& mesh, const std::vector<MStlPoint*>& low, const std::vector<MStlPoint*>& high)
{
    for (size_t i = 0; i < low.size(); ++i) {
        // The remainder joins the last segment to the first. Both rings are indexed by the count
        // of the lower one, so they must have the same number of points.
        const size_t j = (i + 1) % low.size();
        mesh.AddTriangle(low[i], low[j], high[j]);
        mesh.AddTriangle(low[i], high[j], high[i]);
    }
}

// Sums the signed volumes of the tetrahedra between the origin and each triangle. Parts outside
// the body cancel, but only when the mesh is closed, and the sum is positive only when the
// triangles face outward.
double Volume(MStlBase& mesh)
{
    double v = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        const MStlPoint &a = *t->points[0], &b = *t->points[1], &c = *t->points[2];
        v += (double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) - double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
              double(a.z) * (double(b.x) * c.y - double(b.y) * c.x)) /
             6.0;
    });
    return v;
}

} // namespace

TEST(TriangulatorBetweenChains, HoleFillingByProfileClosesTwoRingsTreatedAsOneHoleWithTheBand)
{
    // A capped cylinder of 24 segments below and 16 above, the band between them missing.
    MStlBase mesh;
    const auto r0 = Ring(mesh, 24, 100000, 0), r1 = Ring(mesh, 24, 100000, 50000);
    const auto r2 = Ring(mesh, 16, 100000, 80000), r3 = Ring(mesh, 16, 100000, 130000);
    AddSide(mesh, r0, r1);
    AddSide(mesh, r2, r3);
    MStlPoint* bottom = mesh.AddPoint(0, 0, 0);
    MStlPoint* top = mesh.AddPoint(0, 0, 130000);
    // The bottom fan runs its ring backwards to face down, while the top fan below runs forward to
    // face up.
    for (size_t i = 0; i < 24; ++i)
        mesh.AddTriangle(bottom, r0[(i + 1) % 24], r0[i]);
    for (size_t i = 0; i < 16; ++i)
        mesh.AddTriangle(top, r3[i], r3[(i + 1) % 16]);
    // The two open borders are the upper ring of 24 at height 50000 and the lower ring of 16 at
    // height 80000.
    ASSERT_EQ(mesh.GetSurfaceBorder(true).GetCount(), 2);

    // The registration is global. The hole filler gets its chain triangulator from here, and the
    // matching call with false takes it away again so that later tests do not inherit it.
    RegisterReductionServices(true);
    ASSERT_TRUE(GetHoleFillerCreators().chainTriangulator);
    MStlBaseOperatorFixerProfile profile;
    profile.holes.holesType = 0;
    // Joins the two rings with a band. Treated as two holes, each ring would get a lid of its own,
    // and the cylinder would fall into two closed bodies.
    profile.holes.treatAsOneHole = true;
    profile.holes.markNewTriangles = true;
    FillHolesByProfile(&mesh, profile);
    RegisterReductionServices(false);
    EXPECT_FALSE(GetHoleFillerCreators().chainTriangulator);

    EXPECT_EQ(CountBadEdges(mesh), 0);
    EXPECT_EQ(mesh.GetSurfaceBorder(true).GetCount(), 0);
    uint32_t marked = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) { marked += t->IsMarked(); });
    // One triangle for each ring edge, 24 + 16. Two lids without additional points would take 22 +
    // 14 = 36.
    EXPECT_EQ(marked, 40u);
    // The volume of the polygonal prisms and the band between them: positive, a little
    // under the cylinder's.
    const double cylinder = M_PI * 1e10 * 130000;
    // The cross-sections of 24 and 16 corners have about 98.9 % and 97.4 % of the circle's area,
    // so 95 % leaves room. Two separate bodies would lack the middle 30000 of the 130000 height,
    // about 23 %, and fail here.
    EXPECT_GT(Volume(mesh), 0.95 * cylinder);
    EXPECT_LT(Volume(mesh), cylinder);
}
