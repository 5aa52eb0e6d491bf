/*
 * Checks queries on mesh edges, triangle colours, the neighbour cache, surfaces, orientation and
 * point moves, mostly on a few triangles over the five points in P. The edge queries depend on
 * direction: two triangles fit together when they run their common edge in opposite ways. A
 * border, a flipped neighbour and an edge with three triangles therefore give different answers.
 * The cache keeps such answers after Build, and Refresh drops them when the fans at both ends of
 * the edge have changed.
 */
#include <gtest/gtest.h>
#include <cmath>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlNeighbourCache.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "MeshFixtures.h"

namespace {
// Points 0 and 1 form the edge that most tests share; 2, 3 and 4 are third corners to its sides.
const int32_t P[5][3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, -10, 0}, {5, 5, 10}};
// The order of the indices sets the direction: (0, 1, 2) runs the shared edge from 0 to 1, and (1,
// 0, 3) runs it back.
MStlTriangle* Tri(MStlBase& m, int a, int b, int c) { return m.AddTriangle(P[a], P[b], P[c]); }
} // namespace

TEST(MStlEdgeQuery, BorderEdge)
{
    MStlBase m;
    MStlTriangle* t = Tri(m, 0, 1, 2);
    // Starts as a real triangle, so the null below shows that the query resets it.
    MStlTriangle* last = t;
    EXPECT_EQ(t->GetNeighbourAcrossEdge(0, false), nullptr);
    EXPECT_EQ(CountEdgeNeighbours(t, 0, last, false), 0);
    EXPECT_EQ(last, nullptr);
}

TEST(MStlEdgeQuery, ManifoldAndFlippedNeighbours)
{
    MStlBase m;
    MStlTriangle* t = Tri(m, 0, 1, 2);
    // Runs the edge from 1 to 0, against t, which makes it a proper neighbour.
    MStlTriangle* good = Tri(m, 1, 0, 3);
    EXPECT_EQ(t->GetNeighbourAcrossEdge(0, false), good);
    EXPECT_EQ(t->GetConsistentNeighbourAcrossEdge(0), good);
    MStlTriangle* f = nullptr;
    MStlTriangle* b = nullptr;
    EXPECT_TRUE(GetManifoldEdgeTriangles(t->points[0], t->points[1], f, b));
    // The first result runs the edge in the order of the given points, the second runs it the
    // other way.
    EXPECT_EQ(f, t);
    EXPECT_EQ(b, good);

    MStlBase m2;
    MStlTriangle* u = Tri(m2, 0, 1, 2);
    // Runs the edge from 0 to 1 just like u, so the two disagree in orientation.
    MStlTriangle* flipped = Tri(m2, 0, 1, 3);
    MStlTriangle* last = nullptr;
    EXPECT_EQ(u->GetNeighbourAcrossEdge(0, false), nullptr);
    EXPECT_EQ(u->GetConsistentNeighbourAcrossEdge(0), nullptr);
    // With false, triangles of either direction count; with true, only those running against u,
    // and there are none.
    EXPECT_EQ(CountEdgeNeighbours(u, 0, last, false), 1);
    EXPECT_EQ(last, flipped);
    EXPECT_EQ(CountEdgeNeighbours(u, 0, last, true), 0);
    // f and b still hold triangles of the first mesh, so the nulls below show that a failed query
    // clears both.
    EXPECT_FALSE(GetManifoldEdgeTriangles(u->points[0], u->points[1], f, b));
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(FindOtherTriangleOnEdge(u->points[0], u, u->points[1]), flipped);
}

TEST(MStlEdgeQuery, NonManifoldEdge)
{
    MStlBase m;
    MStlTriangle* t = Tri(m, 0, 1, 2);
    MStlTriangle* a = Tri(m, 1, 0, 3);
    MStlTriangle* b = Tri(m, 1, 0, 4);
    // Two triangles run against t. With false the query refuses to choose; with true it may return
    // either one.
    EXPECT_EQ(t->GetNeighbourAcrossEdge(0, false), nullptr);
    MStlTriangle* any = t->GetNeighbourAcrossEdge(0, true);
    EXPECT_TRUE(any == a || any == b);
    MStlTriangle* first = nullptr;
    MStlPoint* third = nullptr;
    MStlPoint* p = t->points[0];
    MStlPoint* q = t->points[1];
    EXPECT_EQ(GetEdgeTriangles(p, q, first, third, false), 3);
    EXPECT_EQ(first, t);
    EXPECT_EQ(third, t->points[2]);
    // The last argument limits the count to triangles running from the first point to the second,
    // so swapping the points changes the result from 1 to 2.
    EXPECT_EQ(GetEdgeTriangles(p, q, first, third, true), 1);
    EXPECT_EQ(GetEdgeTriangles(q, p, first, third, true), 2);
    MStlTriangle *bs, *fs;
    int32_t fc, bc;
    GetEdgeTriangleCounts(p, q, bs, fs, fc, bc);
    EXPECT_EQ(fc, 1);
    EXPECT_EQ(bc, 2);
    EXPECT_EQ(fs, t);
    // Two triangles run backwards, so no single one can be named; the forward side has just one.
    EXPECT_EQ(bs, nullptr);
    // Two each way: 4.
    Tri(m, 0, 1, 4);
    EXPECT_EQ(GetEdgeTriangles(p, q, first, third, false), 4);
}

TEST(MStlEdgeTriangles, Ranges)
{
    MStlBase m;
    MStlTriangle* t = Tri(m, 0, 1, 2);
    MStlTriangle* u = Tri(m, 1, 0, 3);
    MStlTriangle* v = Tri(m, 0, 1, 4);
    auto collect = [&](MStlPoint* a, MStlPoint* b) {
        std::vector<MStlTriangle*> out;
        for (MStlTriangle* x : EdgeTrianglesBegin(&m, a, b))
            out.push_back(x);
        return out;
    };
    // The range holds triangles of both directions, here in the order they were added.
    EXPECT_EQ(collect(t->points[0], t->points[1]), (std::vector<MStlTriangle*>{t, u, v}));
    EXPECT_EQ(collect(t->points[1], t->points[2]), (std::vector<MStlTriangle*>{t}));
    // These are the third corners of t and u. No triangle uses both, so the range is empty.
    auto r = EdgeTrianglesBegin(&m, t->points[2], u->points[2]);
    EXPECT_TRUE(r.begin() == r.end());
    // The end range is itself an empty range.
    auto e = EdgeTrianglesEnd(&m, t->points[0], t->points[1]);
    EXPECT_TRUE(e.begin() == e.end());
}

TEST(MStlTriangleColors, StoreCopyAndCount)
{
    MStlBase m;
    MStlTriangle* t = Tri(m, 0, 1, 2);
    MStlTriangle* u = Tri(m, 1, 0, 3);
    // The top bit marks a triangle as having no colour, and this is the value given when nothing
    // is stored.
    EXPECT_EQ(*t->GetColor(), 0x80FFFFFFu);
    EXPECT_FALSE(t->HasColor());
    t->SetColor(0x80000001u);
    // Setting a value that means no colour on an uncoloured mesh allocates nothing.
    EXPECT_EQ(m.GetTriangleColors().GetMask(), nullptr);
    EXPECT_FALSE(m.HasColours());
    t->SetColor(0x0000FF);
    ASSERT_NE(m.GetTriangleColors().GetMask(), nullptr);
    EXPECT_TRUE(t->HasColor());
    EXPECT_EQ(t->GetColorRGB(), 0xFFu);
    // The first real colour creates storage for the mesh, and the other triangles still read as
    // uncoloured.
    EXPECT_EQ(*u->GetColor(), 0x80FFFFFFu);
    EXPECT_TRUE(m.HasColours());
    EXPECT_EQ(m.GetTriangleColors().GetColoredCount(), 1);
    CopyTriangleColor(t, u);
    EXPECT_EQ(*u->GetColor(), 0xFFu);
    EXPECT_TRUE(m.HasColours());
    EXPECT_EQ(m.GetTriangleColors().GetColoredCount(), 2);
    // A source without colour clears the target.
    MStlBase other;
    MStlTriangle* plain = Tri(other, 0, 1, 2);
    CopyTriangleColor(plain, u);
    EXPECT_FALSE(u->HasColor());
    // Two values without colour are equal whatever their lower bits hold.
    EXPECT_TRUE(ColorsEqual(0x80000000u, 0x80FFFFFFu));
    // Black is a real colour and differs from no colour, though the lower 24 bits are equal.
    EXPECT_FALSE(ColorsEqual(0x00000000u, 0x80000000u));
}

TEST(MStlTriangleColors, Hls)
{
    MStlColor c = 0;
    HlsToColorRef(c, 0.0f, 0.5f, 1.0f);
    // Hue 0 at full saturation is pure red, which sits in the lowest byte.
    EXPECT_EQ(c, 255u);
    HlsToColorRef(c, 0.3f, 0.4f, 0.0f);
    // Without saturation the hue has no effect and all channels equal the lightness: 0.4 * 255
    // gives 102.
    const uint32_t g = uint32_t(int32_t(float(0.4f * 255.0)));
    EXPECT_EQ(c, g | g << 8 | g << 16);
    HlsToColorRef(c, 1.0f / 3, 0.5f, 1.0f);
    EXPECT_EQ(c, 0x00FF00u);
    // A fixed seed makes the run repeatable.
    SeedPartColorRandom(42);
    for (int i = 0; i < 200; ++i) {
        const int r = PartColorRandom();
        EXPECT_GE(r, 0);
        EXPECT_LE(r, 32767);
    }
    for (int i = 0; i < 50; ++i) {
        MakeRandomPartColor(c);
        // The top byte must be clear, or the value could read as no colour.
        EXPECT_EQ(c >> 24, 0u);
        const int r = c & 0xFF, gg = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
        // Lightness (max + min) / 2 within [0.5, 0.75].
        const double l = (std::max({r, gg, b}) + std::min({r, gg, b})) / 510.0;
        // The limits are 0.01 wider than the range above, because channels are whole numbers and
        // one step is already about 0.004.
        EXPECT_GE(l, 0.49);
        EXPECT_LE(l, 0.76);
    }
}

TEST(MStlNeighbourCache, QueryAndCache)
{
    MStlBase m;
    MStlTriangle* t = Tri(m, 0, 1, 2);
    MStlTriangle* u = Tri(m, 1, 0, 3);
    MStlNeighbourCache& c = m.GetNeighbourCache();
    // The cache answers before Build as well; it just has not stored anything yet.
    EXPECT_EQ(c.FindNeighbour(t, 0), u);
    EXPECT_FALSE(c.IsAmbiguous());
    EXPECT_EQ(c.FindNeighbour(t, 1), nullptr);
    // A null answer that is not ambiguous means a border edge. Several candidates also give null,
    // but set the ambiguous state.
    EXPECT_FALSE(c.IsAmbiguous());
    c.Build();
    EXPECT_EQ(c.FindNeighbour(t, 0), u);
    EXPECT_TRUE(c.IsEdgeCached(t, 0));
    // One query on t stored the answer for both sides of the edge.
    EXPECT_TRUE(c.IsEdgeCached(u, 0));
    EXPECT_EQ(c.FindNeighbour(u, 0), t);
    // A third triangle on the edge: the next refresh clears the cached answers.
    MStlTriangle* v = Tri(m, 0, 1, 4);
    c.Refresh();
    EXPECT_FALSE(c.IsEdgeCached(t, 0));
    EXPECT_EQ(c.FindNeighbour(t, 0), nullptr);
    EXPECT_TRUE(c.IsAmbiguous());
    // Refresh clears the mark on the points once it has dealt with them.
    EXPECT_EQ(t->points[0]->flags & STL_POINT_FAN_CHANGED, 0);
    // Query triangle v is second in the backward list (t, v): by position it gets the
    // second forward triangle, which does not exist.
    c.FindNeighbour(v, 0);
    // The pick reports success even though the triangle at that position is missing.
    EXPECT_TRUE(c.PickByPosition());
    MStlTriangle* answer = nullptr;
    // t is first among the triangles running from 0 to 1, so its answer ends up as u, the single
    // one running back.
    c.FindNeighbour(t, 0, &answer);
    EXPECT_FALSE(c.PickBySurface());
    EXPECT_EQ(answer, u);
}

TEST(MStlNeighbourCache, RefreshNeedsBothEnds)
{
    MStlBase m;
    MStlTriangle* t = Tri(m, 0, 1, 2);
    Tri(m, 1, 0, 3);
    MStlNeighbourCache& c = m.GetNeighbourCache();
    c.Refresh(); // not built: flags untouched
    // Before Build the marks are kept, so changes made so far are not lost.
    EXPECT_NE(t->points[0]->flags & STL_POINT_FAN_CHANGED, 0);
    c.Build();
    c.FindNeighbour(t, 0);
    // Only one end of the edge is marked, as when a fan changes elsewhere round that point. The
    // stored answer stays, yet the mark is cleared.
    t->points[0]->flags |= STL_POINT_FAN_CHANGED;
    c.Refresh();
    EXPECT_TRUE(c.IsEdgeCached(t, 0));
    EXPECT_EQ(t->points[0]->flags & STL_POINT_FAN_CHANGED, 0);
}

TEST(MStlSurface, SplitCubeBySixFaces)
{
    MStlBase m;
    fixtures::AddCube(m, 100);
    MStlSurface* s = m.GetDefaultSurface();
    s->SetName(L"Block");
    // The handle follows the original surface, and goes null when the split removes it.
    MRegisteredHandle<MRegisteredID<MStlSurface>, MStlSurface> h(s);
    // The cube's faces meet at 90 degrees, above the limit of 30, while the two triangles of a
    // face are coplanar. That gives 6 surfaces of 2 triangles.
    SplitSurfacesByAngle(&m, 30);
    ASSERT_EQ(m.GetSurfaceList().GetCount(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_STREQ(m.GetSurfaceList().GetSurface(i)->GetName(), L"Block");
        EXPECT_EQ(m.GetSurfaceList().GetSurface(i)->GetTriangles().GetCount(), 2u);
    }
    EXPECT_EQ(h.Get(), nullptr);
    EXPECT_EQ(m.CountTriangles(), 12u);
    // Splitting never joins surfaces.
    SplitSurfacesByAngle(&m, 100);
    // At 100 degrees a whole cube would not be split, so staying at 6 shows that existing surfaces
    // are kept apart.
    EXPECT_EQ(m.GetSurfaceList().GetCount(), 6u);
    MStlBase flat;
    fixtures::AddGrid(flat, 3);
    // Even a limit of 0 does not separate coplanar triangles: all 3 * 3 * 2 = 18 stay in one
    // surface.
    SplitSurfacesByAngle(&flat, 0);
    EXPECT_EQ(flat.GetSurfaceList().GetCount(), 1u);
    EXPECT_EQ(flat.CountTriangles(), 18u);
}

TEST(MStlSurface, UserData)
{
    struct Data : IStlSurfaceUserData {
        explicit Data(int* deaths) : d(deaths) {}
        ~Data() override { ++*d; }
        IStlSurfaceUserData* Clone(int) const override { return new Data(d); }
        int* d;
    };
    // Declared before the mesh and the data, so it outlives every destructor that counts into it.
    int deaths = 0;
    MStlBase m;
    MStlSurface* s = m.GetDefaultSurface();
    auto* d = new Data(&deaths);
    s->SetUserData(d, true);
    // Setting the same owned object again must not delete it, or the surface would hold a dead
    // pointer.
    s->SetUserData(d, true);
    EXPECT_EQ(deaths, 0);
    s->SetUserData(nullptr, false);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(s->GetUserData(), nullptr);
    Data local(&deaths);
    // With false the caller keeps the object, and the surface stores a clone of it.
    s->SetUserData(&local, false);
    EXPECT_NE(s->GetUserData(), &local);
    s->SetUserData(nullptr, true);
    // The second death is the clone's; the local object is still alive here.
    EXPECT_EQ(deaths, 2);
}

TEST(MStlTriangle, DuplicatesAndOrientation)
{
    MStlBase m;
    MStlTriangle* t = Tri(m, 0, 1, 2);
    // (1, 2, 0) is (0, 1, 2) begun at another corner, so the direction is the same; (0, 2, 1) runs
    // the other way round.
    MStlTriangle* same = Tri(m, 1, 2, 0);
    MStlTriangle* rev = Tri(m, 0, 2, 1);
    EXPECT_EQ(t->FindDuplicate(false), same);
    EXPECT_EQ(t->FindDuplicate(true), rev);

    MStlBase cube;
    fixtures::AddCube(cube, 10);
    int k = 0;
    cube.ForEachTriangle([&](MStlTriangle* x) {
        // Turns over triangles 1, 4, 7 and 10 of the 12, so the cube starts with mixed
        // orientation.
        if (k++ % 3 == 1)
            x->Invert(0);
        x->attributes[3] = 0;
    });
    MStlTriangle* seed = cube.GetDefaultSurface()->GetTriangles().GetHead();
    // The seed is the only triangle with a 1 in this attribute when the propagation starts.
    seed->attributes[3] = 1;
    seed->PropagateOrientation();
    cube.ForEachTriangle([&](MStlTriangle* x) {
        // A consistent neighbour exists only where both triangles run the edge in opposite ways,
        // so finding one on all 36 triangle edges shows that the orientations agree.
        for (int e = 0; e < 3; ++e)
            EXPECT_NE(x->GetConsistentNeighbourAcrossEdge(e), nullptr);
    });
}

TEST(MStlPoint, SetPositionTruncatesAndReports)
{
    struct Moves : MStlCallback {
        explicit Moves(MStlBase* m)
        {
            Attach(m);
            Subscribe(STL_EVENT_POINT_MOVED);
        }
        // Copies the event data, since the pointer is only used during the call.
        void Notify(int, void* d) override { last = *static_cast<MStlEventPointMoved*>(d), ++count; }
        MStlEventPointMoved last{};
        int count = 0;
    };
    MStlBase m;
    MStlPoint* p = m.AddPoint(1, 2, 3);
    // Attached after the point was added, so just the move below is counted.
    Moves moves(&m);
    // Coordinates are cut towards zero, not rounded: -0.7 becomes 0 and 2.9 becomes 2.
    p->SetPosition(-0.7, 2.9, 100.5);
    EXPECT_EQ(p->x, 0);
    EXPECT_EQ(p->y, 2);
    EXPECT_EQ(p->z, 100);
    EXPECT_EQ(moves.count, 1);
    // The event carries the position from before the move.
    EXPECT_EQ(moves.last.oldX, 1);
    EXPECT_EQ(moves.last.oldZ, 3);
    // A point that belongs to no mesh can be moved too, and -5.5 is cut to -5 in the same way.
    MStlPoint loose;
    loose.SetPosition(5.5, -5.5, 0);
    EXPECT_EQ(loose.x, 5);
    EXPECT_EQ(loose.y, -5);
}

// Fans round a point: joined across the sides through it, so a closed surface has one at
// every point, and two solids meeting only at a point have two there. Solids along an edge
// share its sides, which join their fans.
TEST(MStlEdgeQuery, FansRoundAPoint)
{
    struct Case {
        const char* name;
        void (*build)(MStlBase&);
        int32_t at[3];
        uint32_t fans;
        size_t pinched;
    };
    const Case cases[] = {
        {"cube", [](MStlBase& m) { fixtures::AddCube(m, 10); }, {10, 10, 10}, 1, 0},
        {"cubes on a corner",
         [](MStlBase& m) {
             fixtures::AddCube(m, 10);
             // Shifted by its own size on all three axes, so the cubes share just the corner
             // (10,10,10).
             fixtures::AddCube(m, 10, 10, 10, 10);
         },
         {10, 10, 10}, 2, 1},
        {"cubes along an edge",
         [](MStlBase& m) {
             fixtures::AddCube(m, 10);
             // Not shifted in z, so the cubes share the whole edge at x = 10, y = 10.
             fixtures::AddCube(m, 10, 10, 10, 0);
         },
         {10, 10, 0}, 1, 0},
        {"two triangles on a point",
         [](MStlBase& m) {
             // These triangles have only point 0 in common, so no side joins them.
             Tri(m, 0, 1, 4);
             Tri(m, 0, 2, 3);
         },
         {0, 0, 0}, 2, 1},
        {"open fan", [](MStlBase& m) { Tri(m, 0, 1, 2), Tri(m, 0, 3, 1); }, {0, 0, 0}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase m;
        c.build(m);
        // The builder has already placed a point here, and AddPoint is relied on to return that
        // one.
        MStlPoint* p = m.AddPoint(c.at[0], c.at[1], c.at[2]);
        EXPECT_EQ(CountFansRoundPoint(p), c.fans);
        // A point counts as pinched when more than one fan meets there.
        EXPECT_EQ(CountPinchedPoints(m), c.pinched);
    }
    MStlBase lone;
    // A point without triangles has no fan at all.
    EXPECT_EQ(CountFansRoundPoint(lone.AddPoint(1, 2, 3)), 0u);
}
