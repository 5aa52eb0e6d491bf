#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numeric>
#include <set>
#include <string>
#include "SolidChecks.h"
#include "kernel/field2d/M2dFieldGeometry.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/features/MStlFeature.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/tracking/MStlCallback.h"
#include "kernel/boolean/operator/MrtOperatorMarkIntersections.h"
#include "tooling/kernel/calculation/MtlCavities.h"
#include "tooling/kernel/calculation/MtlOutputMeshBuilder.h"

namespace {

using solidchecks::IsClosed;
using solidchecks::SignedVolume;

M2dFieldZData Layer(int32_t z0, int32_t z1, int32_t z2, uint8_t facing, uint8_t origin = 0)
{
    M2dFieldZData r;
    r.z[0] = z0;
    r.z[1] = z1;
    r.z[2] = z2;
    r.facing = facing;
    r.origin = origin;
    return r;
}

// A 10 x 10 square of two clockwise triangles, each with the given layers (at its corners
// in its own order, the same heights everywhere).
M2dField Square(const std::vector<std::pair<int32_t, uint8_t>>& layers)
{
    M2dField f;
    const uint32_t a = f.FindOrAddPoint(0, 0, 0, 0), b = f.FindOrAddPoint(0, 10, 0, 0);
    const uint32_t c = f.FindOrAddPoint(10, 10, 0, 0), d = f.FindOrAddPoint(10, 0, 0, 0);
    for (const uint32_t t : {f.AddTriangle(a, b, c), f.AddTriangle(a, c, d)})
        for (const auto& [z, facing] : layers)
            f.Triangle(t).zdata.Insert(Layer(z, z, z, facing));
    return f;
}

} // namespace

TEST(OutputMesh, ASlabOfTwoLayersBecomesAClosedSolid)
{
    for (const uint8_t keep : {0, 1}) {
        SCOPED_TRACE(keep);
        M2dField f = Square({{0, 0}, {10, 1}});
        MStlBase mesh;
        MtlOutputMeshBuilder builder(f, mesh, keep);
        ASSERT_TRUE(builder.BuildOutputMesh());
        // Two layers of two triangles and a wall of two along each of the four sides.
        EXPECT_EQ(mesh.CountTriangles(), 12u);
        EXPECT_TRUE(IsClosed(mesh));
        // Kept up-facing layers run clockwise seen from above: the solid turns inside out.
        EXPECT_DOUBLE_EQ(SignedVolume(mesh), keep ? -1000 : 1000);
        EXPECT_FALSE(f.HasEdgeList());
    }
}

TEST(OutputMesh, LayerOrderAndWhatIsMade)
{
    struct Case {
        const char* name;
        uint8_t keep, facing, origin;
        bool part;
        uint32_t triangles;
        int first; // the mesh triangle's first corner: field corner 0 or 1
    };
    const Case cases[] = {
        {"up-facing part layer kept", 1, 1, 0, true, 1, 0},
        {"turned round", 0, 1, 0, true, 1, 1},
        {"a bookkeeping layer makes nothing", 1, 1, 6, true, 0, 0},
        {"part layers switched off", 1, 1, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        M2dField f;
        const uint32_t p0 = f.FindOrAddPoint(0, 0, 0, 0), p1 = f.FindOrAddPoint(0, 10, 0, 0);
        const uint32_t p2 = f.FindOrAddPoint(10, 0, 0, 0);
        f.Triangle(f.AddTriangle(p0, p1, p2)).zdata.Insert(Layer(1, 2, 3, c.facing, c.origin));
        MStlBase mesh;
        MtlOutputMeshBuilder builder(f, mesh, c.keep);
        builder.partTriangles = c.part;
        builder.BuildOutputMesh();
        EXPECT_EQ(mesh.CountTriangles(), c.triangles);
        if (c.triangles == 0)
            continue;
        mesh.ForEachTriangle([&](MStlTriangle* t) {
            EXPECT_EQ(t->points[0]->z, c.first == 0 ? 1 : 2);
            EXPECT_EQ(t->points[2]->z, 3);
            EXPECT_EQ(t->attributes[2] & 0x0F, c.origin);
        });
    }
}

TEST(OutputMesh, AThirdHeightAtOneEndSplitsTheWallThere)
{
    // A slab whose corner (0, 0) also carries a height 5 from a third triangle's layer.
    M2dField f = Square({{0, 0}, {10, 1}});
    const uint32_t a = f.FindPoint(0, 0), b = f.FindPoint(0, 10);
    const uint32_t w = f.FindOrAddPoint(-10, 0, 0, 0);
    const uint32_t t = f.AddTriangle(w, b, a);
    f.Triangle(t).zdata.Insert(Layer(5, 5, 5, 1));
    MStlBase mesh;
    MtlOutputMeshBuilder builder(f, mesh, 0);
    builder.BuildOutputMesh();
    uint32_t atFive = 0;
    mesh.ForEachTriangle([&](MStlTriangle* tri) {
        for (const MStlPoint* p : tri->points)
            atFive += p->x == 0 && p->y == 0 && p->z == 5;
    });
    EXPECT_GT(atFive, 0u);
}

// A cone of 24 triangles round one point, its top at other heights at every rim point:
// the walls at the wide fan's point and along the rim close it.
TEST(OutputMesh, AConeOverAWideFanBecomesAClosedSolid)
{
    M2dField f;
    const uint32_t o = f.FindOrAddPoint(0, 0, 0, 0);
    const int n = 24;
    std::vector<uint32_t> rim;
    for (int i = 0; i < n; ++i)
        rim.push_back(f.FindOrAddPoint(int32_t(std::lround(100 * std::cos(2 * M_PI * i / n))),
                                       int32_t(std::lround(100 * std::sin(2 * M_PI * i / n))), 0, 0));
    const auto top = [](int i) { return int32_t(1 + i % 3); };
    double volume = 0;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        // Clockwise seen from above, as the field's triangles run.
        const uint32_t t = f.AddTriangle(o, rim[j], rim[i]);
        f.Triangle(t).zdata.Insert(Layer(0, 0, 0, 0));
        f.Triangle(t).zdata.Insert(Layer(10, top(j), top(i), 1));
        const M2dFieldPoint &a = f.Point(rim[i]), &b = f.Point(rim[j]);
        volume += (a.GetX() * b.GetY() - b.GetX() * a.GetY()) / 2 * (10 + top(i) + top(j)) / 3;
    }
    MStlBase mesh;
    MtlOutputMeshBuilder builder(f, mesh, 0);
    ASSERT_TRUE(builder.BuildOutputMesh());
    EXPECT_TRUE(IsClosed(mesh));
    EXPECT_NEAR(SignedVolume(mesh), volume, 1e-6 * volume);
}

// Without sides or work-side layers a slab has only the part's layers and walls: the
// "PartingPlanes" and "Cavity" folders made for every build are pruned with their empty
// surfaces, and what stays holds every triangle.
TEST(OutputMesh, AFieldWithoutSidesKeepsOnlyTheFoldersItFills)
{
    M2dField f = Square({{0, 0}, {10, 1}});
    MStlBase mesh;
    MtlOutputMeshBuilder builder(f, mesh, 0);
    ASSERT_TRUE(builder.BuildOutputMesh());
    MStlFeature& tree = mesh.GetSurfaceList();
    ASSERT_EQ(tree.Features().Count(), 1u);
    MStlFeature* model = tree.Features().Get(0);
    EXPECT_STREQ(model->GetName(), L"Model");
    EXPECT_EQ(model->Features().Count(), 0u);
    ASSERT_EQ(model->Surfaces().Count(), 1u);
    EXPECT_EQ(model->Surfaces().Get(0)->GetTriangles().GetCount(), mesh.CountTriangles());
    EXPECT_EQ(tree.Surfaces().Count(), 0u);
}

// Four squares round a point, two across from each other raised higher than the other two:
// above the low ones' tops the two raised blocks touch along one vertical line, whose edges
// get walls from both. Each block keeps its own corners on that line (the same places), so
// that the solid is closed edge by edge and each block's walls meet only its own top.
TEST(OutputMesh, BlocksTouchingAlongALineGetClosedEachWithItsOwnCorners)
{
    for (const uint8_t keep : {0, 1}) {
        SCOPED_TRACE(int(keep));
        M2dField f;
        double volume = 0;
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                const int32_t x0 = 10 * i, y0 = 10 * j, x1 = x0 + 10, y1 = y0 + 10;
                const int32_t top = i == j ? 20 : 10;
                const uint32_t a = f.FindOrAddPoint(x0, y0, 0, 0), b = f.FindOrAddPoint(x0, y1, 0, 0);
                const uint32_t c = f.FindOrAddPoint(x1, y1, 0, 0), d = f.FindOrAddPoint(x1, y0, 0, 0);
                for (const uint32_t t : {f.AddTriangle(a, b, c), f.AddTriangle(a, c, d)}) {
                    f.Triangle(t).zdata.Insert(Layer(0, 0, 0, 0));
                    f.Triangle(t).zdata.Insert(Layer(top, top, top, 1));
                }
                volume += 100.0 * top;
            }
        MStlBase mesh;
        MtlOutputMeshBuilder builder(f, mesh, keep);
        ASSERT_TRUE(builder.BuildOutputMesh());
        EXPECT_TRUE(IsClosed(mesh));
        EXPECT_EQ(solidchecks::CountDuplicateFaces(mesh), 0u);
        EXPECT_DOUBLE_EQ(std::fabs(SignedVolume(mesh)), volume);
        // At the raised tops' shared corner: the triangles on the lower-left block's side
        // use one point, those on the upper-right block's side another.
        std::set<const MStlPoint*> sides[2];
        mesh.ForEachTriangle([&](MStlTriangle* t) {
            for (const MStlPoint* p : t->points) {
                if (p->x != 10 || p->y != 10 || p->z != 20)
                    continue;
                bool low = true, high = true;
                for (const MStlPoint* q : t->points) {
                    low = low && q->x <= 10 && q->y <= 10;
                    high = high && q->x >= 10 && q->y >= 10;
                }
                if (low || high)
                    sides[high ? 1 : 0].insert(p);
            }
        });
        ASSERT_EQ(sides[0].size(), 1u);
        ASSERT_EQ(sides[1].size(), 1u);
        EXPECT_NE(*sides[0].begin(), *sides[1].begin());
    }
}

// A step along x = 10.3 whose dividing line has two field points closer than a unit (y 5
// and 5.4, both at mesh place (10, 5)), the higher side's top at other heights at the two:
// the wall along that tiny edge would stand on one vertical line. The solid still closes,
// with the volume of its rounded places, and no triangle has its corners on one line.
TEST(OutputMesh, AWallAlongAnEdgeShorterThanAUnitLeavesNoTriangleOnALine)
{
    M2dField f;
    const auto point = [&f](double x, double y) { return f.AddPoint(x, y, 0, 0); };
    const uint32_t o = point(0, 0), l = point(0, 10), s0 = point(10.3, 0), s1 = point(10.3, 5);
    const uint32_t s2 = point(10.3, 5.4), s3 = point(10.3, 10), r0 = point(20, 0), r1 = point(20, 10);
    const auto top = [&f](uint32_t p) { return f.Point(p).GetX() < 10 ? 10 : 20 + int32_t(5 * f.Point(p).GetY()); };
    // Clockwise seen from above, left of the step and right of it.
    const uint32_t triangles[][3] = {{o, l, s1},   {l, s3, s2},  {l, s2, s1},  {o, s1, s0},
                                     {r1, r0, s1}, {s3, r1, s2}, {s2, r1, s1}, {s1, r0, s0}};
    double volume = 0;
    for (const auto& c : triangles) {
        const bool left = c[0] == o || c[0] == l;
        const uint32_t t = f.AddTriangle(c[0], c[1], c[2]);
        f.Triangle(t).zdata.Insert(Layer(0, 0, 0, 0));
        const auto h = [&](int k) { return left ? 10 : top(c[k]); };
        f.Triangle(t).zdata.Insert(Layer(h(0), h(1), h(2), 1));
        double x[3], y[3];
        for (int k = 0; k < 3; ++k) {
            x[k] = std::trunc(f.Point(c[k]).GetX());
            y[k] = std::trunc(f.Point(c[k]).GetY());
        }
        const double area = std::fabs((x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0])) / 2;
        volume += area * (h(0) + h(1) + h(2)) / 3;
    }
    MStlBase mesh;
    MtlOutputMeshBuilder builder(f, mesh, 0);
    ASSERT_TRUE(builder.BuildOutputMesh());
    EXPECT_TRUE(IsClosed(mesh));
    EXPECT_EQ(solidchecks::CountDuplicateFaces(mesh), 0u);
    EXPECT_NEAR(SignedVolume(mesh), volume, 1e-9 * volume);
    size_t onALine = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        const MStlPoint &a = *t->points[0], &b = *t->points[1], &c = *t->points[2];
        const int64_t u[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, v[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
        onALine += u[1] * v[2] == u[2] * v[1] && u[2] * v[0] == u[0] * v[2] && u[0] * v[1] == u[1] * v[0];
    });
    EXPECT_EQ(onALine, 0u);
}

// A slab over a square whose top is cut differently on the two halves of its diagonal: on
// one half along the diagonal, on the other through a point just off it. Between the two a
// crack opens in the top, narrower than a unit once the points are cut to whole units: it
// is closed, and the slab has its whole volume. A wider gap is a real opening and stays.
TEST(OutputMesh, ACrackNarrowerThanAUnitInALayerIsClosed)
{
    const struct {
        double offset;
        bool closed;
    } cases[] = {{0.4, true}, {60, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.offset);
        M2dField f;
        const auto point = [&f](double x, double y) { return f.AddPoint(x, y, 0, 0); };
        const uint32_t a = point(0, 0), b = point(0, 1000), c = point(1000, 1000), d = point(1000, 0);
        const uint32_t p = point(500 + k.offset / std::sqrt(2.0), 500 - k.offset / std::sqrt(2.0));
        const uint32_t whole = f.AddTriangle(a, b, c), half = f.AddTriangle(a, c, d);
        f.Triangle(whole).zdata.Insert(Layer(0, 0, 0, 0));
        f.Triangle(whole).zdata.Insert(Layer(10, 10, 10, 1));
        f.Triangle(half).zdata.Insert(Layer(0, 0, 0, 0));
        for (const uint32_t t : {f.AddTriangle(a, p, d), f.AddTriangle(p, c, d)})
            f.Triangle(t).zdata.Insert(Layer(10, 10, 10, 1));
        MStlBase mesh;
        MtlOutputMeshBuilder builder(f, mesh, 0);
        ASSERT_TRUE(builder.BuildOutputMesh());
        EXPECT_EQ(IsClosed(mesh), k.closed);
        if (k.closed) {
            EXPECT_EQ(solidchecks::CountDuplicateFaces(mesh), 0u);
            EXPECT_DOUBLE_EQ(SignedVolume(mesh), 1e7);
        }
    }
}

// Where no one listens for new points, the builder adds each batch of new corners at once,
// the point list's searches on threads of their own; listened to, it adds them one at a
// time. Both must give the same mesh. A grid whose top follows its points' numbers, with
// bookkeeping layers whose heights only the walls take up, built into a mesh that holds a
// point already (so that the layer pass's batch is placed too, not only the walls').
TEST(OutputMesh, CornersAddedInBatchesGiveTheMeshOfSingleLookups)
{
    constexpr int n = 40;
    M2dField f;
    std::vector<uint32_t> grid;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            grid.push_back(f.FindOrAddPoint(10 * i, 10 * j, 0, 0));
    const auto at = [&](int i, int j) { return grid[size_t(i * (n + 1) + j)]; };
    const auto top = [](uint32_t p) { return int32_t(20 + p % 7); };
    const auto mid = [](uint32_t p) { return int32_t(3 + p % 5); };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const uint32_t a = at(i, j), b = at(i, j + 1), c = at(i + 1, j + 1), d = at(i + 1, j);
            for (const std::array<uint32_t, 3>& k : {std::array<uint32_t, 3>{a, b, c}, std::array<uint32_t, 3>{a, c, d}}) {
                M2dFieldZList& z = f.Triangle(f.AddTriangle(k[0], k[1], k[2])).zdata;
                z.Insert(Layer(0, 0, 0, 0));
                z.Insert(Layer(top(k[0]), top(k[1]), top(k[2]), 1));
                if ((i + j) % 3 == 0)
                    z.Insert(Layer(mid(k[0]), mid(k[1]), mid(k[2]), 1, 6));
            }
        }
    class Listener : public MStlCallback {
    public:
        void Notify(int, void*) override { ++told; }
        size_t told = 0;
    };
    const auto build = [&](bool listened) {
        auto mesh = std::make_unique<MStlBase>();
        mesh->AddPoint(-1000, -1000, -1000);
        Listener listener;
        if (listened) {
            listener.Attach(mesh.get());
            listener.Subscribe(STL_EVENT_POINT_ADDED);
        }
        MtlOutputMeshBuilder builder(f, *mesh, 1);
        EXPECT_TRUE(builder.BuildOutputMesh());
        if (listened)
            EXPECT_EQ(listener.told + 1, size_t(mesh->GetPointContainer().GetCount()));
        listener.UnsubscribeAll();
        std::vector<int64_t> out;
        mesh->ForEachTriangle([&](MStlTriangle* t) {
            for (const MStlPoint* p : t->points)
                out.insert(out.end(), {p->x, p->y, p->z});
            out.push_back(t->attributes[2]);
        });
        for (const MStlPointNode* p = mesh->GetPointContainer().GetHeadNode(); p; p = p->next)
            out.insert(out.end(), {p->value.x, p->value.y, p->value.z});
        return out;
    };
    const std::vector<int64_t> batched = build(false);
    EXPECT_GT(batched.size(), size_t(10000));
    EXPECT_EQ(batched, build(true));
}

// A slab of two layers over three triangles round P = (5.9, -5.95), a fraction of a unit
// beside the long side of the sliver A, P, B: cut short, P becomes (5, -5), above the line
// from A to B, while P is below.
static void SliverSlab(M2dField& f)
{
    const uint32_t a = f.FindOrAddPointValue(M2dFieldPointValue::Integral(0, 0));
    const uint32_t b = f.FindOrAddPointValue(M2dFieldPointValue::Integral(1000, -1001));
    const uint32_t c = f.FindOrAddPointValue(M2dFieldPointValue::Integral(0, -1000));
    const uint32_t p = f.FindOrAddPointValue(M2dFieldPointValue{118, -119, 20});
    for (const auto& t : {std::array{a, p, b}, std::array{a, c, p}, std::array{p, c, b}}) {
        const uint32_t made = f.AddTriangle(t[0], t[1], t[2]);
        f.Triangle(made).zdata.Insert(Layer(0, 0, 0, 0));
        f.Triangle(made).zdata.Insert(Layer(10, 10, 10, 1));
    }
}

// A pocket (a slab of two layers) over three triangles round a crossing point P that lies
// a fraction of a unit beside the long side of a sliver. Cut short to whole units, P would
// land across that side and turn the sliver over, folding both layers through their
// neighbours: the pocket's faces cross each other. Each layer's triangles must keep the
// one turn of their layer, the pocket closed and its volume that of the slab.
TEST(OutputMesh, APocketCornerBesideASliverKeepsTheSliverTurnedItsWay)
{
    M2dField root;
    M2dField& f = root.EnsureChild(FIELD_KIND_UNDERCUT);
    SliverSlab(f);
    MStlBase mesh;
    MtlOutputMeshBuilder builder(f, mesh, 1);
    ASSERT_TRUE(builder.BuildOutputMesh());
    EXPECT_TRUE(IsClosed(mesh));
    // The slab's volume: the triangle A, B, C times its height 10.
    EXPECT_NEAR(std::fabs(SignedVolume(mesh)), 10 * 1000.0 * 1000 / 2, 1e-9);
    // Seen from above, every triangle of one layer turns one way, none the other.
    std::set<std::pair<int32_t, int>> turns;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        const MStlPoint &u = *t->points[0], &v = *t->points[1], &w = *t->points[2];
        if (u.z != v.z || u.z != w.z)
            return; // a wall
        const int64_t cross = int64_t(v.x - u.x) * (w.y - u.y) - int64_t(v.y - u.y) * (w.x - u.x);
        turns.insert({u.z, cross > 0 ? 1 : cross < 0 ? -1 : 0});
    });
    EXPECT_EQ(turns, (std::set<std::pair<int32_t, int>>{{0, -1}, {10, 1}}));
}

// Two fans in one field: P = (5.9, -5.95) beside a sliver's long side, which cut short to
// (5, -5) it would turn over, and Q = (100.25, 100.5) inside a triangle D, E, F, which cut
// short lands on D and shrinks two of its sides to a point without turning anything. Free
// places (the pockets) keep every side and Q leaves D; the halves' places keep Q on D, as
// cutting short does at their crowded points. Both move P off the sliver, unless P is pinned.
TEST(OutputMesh, WholePlacesMoveOnlyWhatCuttingShortTurnsOverWhenAskedTo)
{
    M2dField f;
    const auto point = [&](int64_t x, int64_t y, int64_t w = 1) { return f.FindOrAddPointValue(M2dFieldPointValue{x, y, w}); };
    const uint32_t a = point(0, 0), b = point(1000, -1001), c = point(0, -1000), p = point(118, -119, 20);
    const uint32_t d = point(100, 100), e = point(200, 100), g = point(100, 200), q = point(401, 402, 4);
    for (const auto& t : {std::array{a, p, b}, std::array{a, c, p}, std::array{p, c, b}, std::array{d, e, q},
                          std::array{e, g, q}, std::array{g, d, q}})
        f.Triangle(f.AddTriangle(t[0], t[1], t[2])).zdata.Insert(Layer(0, 0, 0, 0));
    const M2dFieldPointValue pv = f.Point(p).Value(), qv = f.Point(q).Value();
    const std::pair<int32_t, int32_t> cutP{5, -5}, onD{100, 100};
    const struct {
        const char* what;
        bool keepCutShort, pinP;
        bool pMoves, qOnD;
    } cases[] = {
        {"free places", false, false, true, false},
        {"the halves' places", true, false, true, true},
        {"the halves' places, P pinned", true, true, false, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const MtlIntegralPlaces places({&f}, k.keepCutShort,
                                       k.pinP ? std::vector<M2dFieldPointValue>{pv} : std::vector<M2dFieldPointValue>{});
        EXPECT_EQ(places.At(pv) != cutP, k.pMoves);
        EXPECT_EQ(places.At(qv) == onD, k.qOnD);
        if (k.pMoves) {
            // The sliver A, P, B keeps its turn.
            const auto [x, y] = places.At(pv);
            bool known = true, knownPlaced = true;
            EXPECT_NE(ExactSideOfLine(f.Point(a).Value(), f.Point(b).Value(), M2dFieldPointValue::Integral(x, y), knownPlaced),
                      -ExactSideOfLine(f.Point(a).Value(), f.Point(b).Value(), pv, known));
        }
    }
}

// P and Q crowd within a unit, P under a layer facing down at 100, Q under one facing up
// at 101: on the pockets' places a ceiling and a floor a unit apart are a sheet of the part
// between two pockets and keep apart; layers facing one way join, as on the halves' places.
TEST(OutputMesh, ThePocketsJoinOnlyHeightsOfLayersFacingOneWay)
{
    for (const bool halves : {false, true})
        for (const uint8_t qFacing : {uint8_t(0), uint8_t(1)}) {
            SCOPED_TRACE(std::string(halves ? "the halves' places" : "the pockets' places") +
                         (qFacing ? ", facing apart" : ", facing one way"));
            M2dField f;
            const uint32_t a = f.FindOrAddPoint(0, 0, 0, 0), b = f.FindOrAddPoint(0, 1000, 0, 0);
            const uint32_t c = f.FindOrAddPoint(1000, 1000, 0, 0), d = f.FindOrAddPoint(1000, 0, 0, 0);
            const uint32_t p = f.FindOrAddPointValue({5003, 5002, 10}), q = f.FindOrAddPointValue({5006, 5007, 10});
            f.Triangle(f.AddTriangle(a, b, p)).zdata.Insert(Layer(100, 100, 100, 0));
            f.Triangle(f.AddTriangle(c, d, q)).zdata.Insert(Layer(101, 101, 101, qFacing));
            const MtlIntegralPlaces places({&f}, halves);
            const auto atP = places.At(f.Point(p).Value()), atQ = places.At(f.Point(q).Value());
            EXPECT_EQ(places.HeightAt(atP, 100) == places.HeightAt(atQ, 101), halves || qFacing == 0);
        }
}

// A far point A fans slivers to a chain C, P1, P2, P3 lying within a unit of a line through
// it (the thread's pockets at (95893, 52717) of the rod's 10.8k-triangle size, moved nearer
// the origin by whole units). Wherever A stands, the sliver P1, A, C turns over with P1 cut
// short, and P1 moved alone turns P2, A, P1 over: the pockets' places move P1 and P2
// together once A has stood, so that every triangle keeps its turn.
TEST(OutputMesh, SliversFromAFarPointToAChainAlongALineKeepTheirTurn)
{
    M2dField f;
    const uint32_t c = f.FindOrAddPoint(3893, 14717, 0, 0);
    const uint32_t p1 = f.FindOrAddPointValue({3943441, 14617408, 1000}), p2 = f.FindOrAddPointValue({4062909, 14381523, 1000});
    const uint32_t p3 = f.FindOrAddPointValue({4314968, 13883845, 1000}), q = f.FindOrAddPointValue({3912048, 14727889, 1000});
    const uint32_t b = f.FindOrAddPoint(1619, 13468, 0, 0), d = f.FindOrAddPoint(7682, 1467, 0, 0);
    const uint32_t e = f.FindOrAddPoint(9393, 2144, 0, 0), g = f.FindOrAddPoint(7509, 1398, 0, 0);
    const uint32_t h = f.FindOrAddPoint(1436, 13367, 0, 0), k = f.FindOrAddPoint(1599, 13457, 0, 0);
    const uint32_t m = f.FindOrAddPoint(636, 12927, 0, 0);
    // A placed last, every corner of its slivers already standing.
    const uint32_t a = f.FindOrAddPointValue({10030744, 2540751, 1000});
    const std::array<uint32_t, 3> triangles[] = {{a, b, c},   {p1, d, k},  {p1, p2, d},  {q, p2, h},  {p2, p3, g},
                                                 {c, p1, k},  {p2, a, p1}, {e, d, p2},   {p2, g, h},  {q, p2, m},
                                                 {p1, a, c},  {p2, e, m},  {p3, a, p2}};
    for (const auto& t : triangles)
        f.Triangle(f.AddTriangle(t[0], t[1], t[2])).zdata.Insert(Layer(0, 0, 0, 0));
    const MtlIntegralPlaces places({&f});
    for (const auto& t : triangles) {
        std::array<M2dFieldPointValue, 3> exact, placed;
        for (int i = 0; i < 3; ++i) {
            exact[i] = f.Point(t[i]).Value();
            const auto [x, y] = places.At(exact[i]);
            placed[i] = M2dFieldPointValue::Integral(x, y);
        }
        bool known = true, knownPlaced = true;
        const int turn = ExactSideOfLine(exact[0], exact[1], exact[2], known);
        ASSERT_NE(turn, 0);
        EXPECT_NE(ExactSideOfLine(placed[0], placed[1], placed[2], knownPlaced), -turn)
            << t[0] << " " << t[1] << " " << t[2];
    }
}

// P = (50.5, -0.5) under the side A, B: cut short, it lands on that side and lays the
// sliver flat, which the mesh would stand upright through the walls beside it. The pockets'
// places take the nearest place that keeps it turned its way; the halves' keep it cut short.
TEST(OutputMesh, APocketSliverCuttingShortLaysFlatKeepsItsTurn)
{
    for (const bool halves : {false, true}) {
        SCOPED_TRACE(halves ? "the halves' places" : "the pockets' places");
        M2dField f;
        const uint32_t a = f.FindOrAddPoint(0, 0, 0, 0), b = f.FindOrAddPoint(100, 0, 0, 0);
        const uint32_t p = f.FindOrAddPointValue({101, -1, 2}), c = f.FindOrAddPoint(50, 100, 0, 0);
        for (const auto& t : {std::array{a, b, p}, std::array{a, c, b}})
            f.Triangle(f.AddTriangle(t[0], t[1], t[2])).zdata.Insert(Layer(0, 0, 0, 0));
        const MtlIntegralPlaces places({&f}, halves);
        const auto [x, y] = places.At(f.Point(p).Value());
        bool known = true;
        EXPECT_EQ(ExactSideOfLine(f.Point(a).Value(), f.Point(b).Value(), M2dFieldPointValue::Integral(x, y), known),
                  halves ? 0 : -1);
    }
}

// R is placed first, its sliver R, P, S not judged yet; P and S then join the crowds of the
// whole points W and Z on their cut-short places, unjudged, and so turn the sliver over. On
// the halves' places R is placed again once they stand, and the sliver keeps its turn.
TEST(OutputMesh, APointBesideACrowdIsPlacedAgainOnceTheCrowdStands)
{
    M2dField f;
    const uint32_t r = f.FindOrAddPointValue({305, 13, 10}), s = f.FindOrAddPointValue({120, 15, 100});
    const uint32_t p = f.FindOrAddPointValue({9, 1, 10}), w = f.FindOrAddPoint(0, 0, 0, 0), z = f.FindOrAddPoint(1, 0, 0, 0);
    for (const auto& t : {std::array{r, p, s}, std::array{w, p, z}, std::array{z, p, s}})
        f.Triangle(f.AddTriangle(t[0], t[1], t[2])).zdata.Insert(Layer(0, 0, 0, 0));
    const MtlIntegralPlaces places({&f}, true);
    EXPECT_EQ(places.At(f.Point(p).Value()), std::make_pair(0, 0));
    EXPECT_EQ(places.At(f.Point(s).Value()), std::make_pair(1, 0));
    std::array<M2dFieldPointValue, 3> exact, placed;
    for (int k = 0; k < 3; ++k) {
        exact[k] = f.Point(std::array{r, p, s}[k]).Value();
        const auto [x, y] = places.At(exact[k]);
        placed[k] = M2dFieldPointValue::Integral(x, y);
    }
    bool known = true, knownPlaced = true;
    const int turn = ExactSideOfLine(exact[0], exact[1], exact[2], known);
    ASSERT_NE(turn, 0);
    EXPECT_NE(ExactSideOfLine(placed[0], placed[1], placed[2], knownPlaced), -turn);
}

// A slab over a square whose top has a crowd inside: P and Q, less than a unit apart, at
// heights one unit apart. Thin pieces fan from the square's corners to both; on the halves'
// places and on the pockets' own the crowd takes one height, unless the heights are further
// apart, the points stand apart, or one point holds both (a step of the top there, two
// layers that must stay apart).
TEST(OutputMesh, ACrowdTakesOneHeightPerLayer)
{
    const struct {
        const char* what;
        M2dFieldPointValue q;
        int32_t qTop;
        bool stepAtP, joined;
    } cases[] = {
        {"one place", {5006, 5007, 10}, 101, false, true},
        {"neighbouring places", {5012, 5004, 10}, 101, false, true},
        {"two units apart", {5006, 5007, 10}, 102, false, false},
        {"places two units apart", {5025, 5005, 10}, 101, false, false},
        {"one point holds both", {5006, 5007, 10}, 101, true, false},
    };
    for (const bool halves : {true, false})
        for (const auto& k : cases) {
            SCOPED_TRACE(std::string(halves ? "the halves' places, " : "the pockets' places, ") + k.what);
            M2dField root;
            M2dField& f = root.EnsureChild(halves ? FIELD_KIND_UPPER : FIELD_KIND_UNDERCUT);
            const uint32_t a = f.FindOrAddPoint(0, 0, 0, 0), b = f.FindOrAddPoint(0, 1000, 0, 0);
            const uint32_t c = f.FindOrAddPoint(1000, 1000, 0, 0), d = f.FindOrAddPoint(1000, 0, 0, 0);
            const uint32_t p = f.FindOrAddPointValue({5003, 5002, 10}), q = f.FindOrAddPointValue(k.q);
            // Clockwise seen from above, as the field's triangles run.
            const std::array<uint32_t, 3> triangles[] = {{a, b, p}, {b, q, p}, {b, c, q}, {c, d, q}, {d, p, q}, {d, a, p}};
            for (const auto& t : triangles) {
                const auto top = [&](uint32_t v) {
                    return v == q ? k.qTop : v == p ? (k.stepAtP && t[0] == d ? 101 : 100) : 50;
                };
                M2dFieldTriangle& tri = f.Triangle(f.AddTriangle(t[0], t[1], t[2]));
                tri.zdata.Insert(Layer(0, 0, 0, 0));
                tri.zdata.Insert(Layer(top(t[0]), top(t[1]), top(t[2]), 1));
            }
            // The pockets' build chooses the same places for itself.
            const MtlIntegralPlaces places({&f}, halves);
            const auto atP = places.At(f.Point(p).Value()), atQ = places.At(k.q);
            EXPECT_EQ(places.HeightAt(atP, 100) == places.HeightAt(atQ, k.qTop), k.joined);
            EXPECT_EQ(places.HeightAt(atP, 0), 0);
            MStlBase mesh;
            MtlOutputMeshBuilder builder(f, mesh, 0);
            if (halves)
                builder.sharedPlaces = &places;
            ASSERT_TRUE(builder.BuildOutputMesh());
            EXPECT_TRUE(IsClosed(mesh));
            EXPECT_EQ(builder.CrowdedSides(), 0u);
            std::set<int32_t> tops;
            mesh.ForEachTriangle([&](MStlTriangle* t) {
                for (const MStlPoint* v : t->points)
                    if (v->z > 50 && (std::make_pair(v->x, v->y) == atP || std::make_pair(v->x, v->y) == atQ))
                        tops.insert(v->z);
            });
            EXPECT_EQ(tops.size() == 1, k.joined);
        }
}

// The same sliver in a half-field, whose points are cut short to whole units: P lands
// across the sliver's long side and the slab's faces cross each other there. A result
// mesh gets them mended by the exact union of the mesh with itself: none cross any more,
// the slab stays closed, its volume moves by no more than the sliver's, and every surface
// keeps triangles.
TEST(OutputMesh, AResultMeshWhoseFacesCrossAfterRoundingIsMended)
{
    M2dField root;
    M2dField& f = root.EnsureChild(FIELD_KIND_LOWER);
    SliverSlab(f);
    const auto surfaces = [](MStlBase& m) {
        std::vector<std::wstring> named;
        m.GetSurfaceList().VisitSurfaces([&named](MStlSurface* s) {
            if (s->GetTriangles().GetHead())
                named.push_back(s->GetName());
        });
        return named;
    };
    MStlBase unmended, mesh;
    MtlOutputMeshBuilder plain(f, unmended, 1);
    ASSERT_TRUE(plain.BuildOutputMesh());
    ASSERT_GT(CountCrossingTriangles(unmended), 0);
    MtlOutputMeshBuilder builder(f, mesh, 1);
    builder.mendCrossings = true;
    ASSERT_TRUE(builder.BuildOutputMesh());
    EXPECT_EQ(builder.mend.outcome, MtlCrossingMendReport::Mended);
    EXPECT_EQ(CountCrossingTriangles(mesh), 0);
    EXPECT_TRUE(IsClosed(mesh));
    EXPECT_EQ(surfaces(mesh), surfaces(unmended));
    // The sliver between P's exact and whole places is about a unit wide and 1400 long.
    EXPECT_NEAR(SignedVolume(mesh), SignedVolume(unmended), 10 * 1400.0);
}

// Pieces of the threaded rod's cavity fields where field points closer than a unit meet at
// one mesh place. In the lower cavity the layer's heights there are cut short a unit apart:
// two thin pieces of it stand almost in one plane on the one-unit vertical side at that
// place, folded against each other across a wall and the layer's next piece. In the upper
// cavity two flat pieces that do not touch in the field meet along a one-unit side and lie
// over each other, turned opposite ways, beside the layer's other piece there and a wall.
// Each fold's two triangles are traded for the other two of the quadrilateral they span,
// and the side keeps two triangles. In the upper cavity of the rod at a million triangles
// the halves' places put the far corners of such a flat fold on one line with an end of its
// side, so that one of the two would cover nothing: it is made on its line, or, where a
// piece of the layer lies beyond the line, that piece is cut at its middle corner. Its
// moulded part has a fold beside a sliver laid on the side's own line, at no turn round
// the side: that fold is traded all the same. The lower fold's two pieces across the short
// field edge alone leave the side with four that no mending parts: such a mesh is no
// solid, and the build says so.
TEST(OutputMesh, ASideWithMoreThanTwoTrianglesIsUnfoldedOrTold)
{
    struct Piece {
        uint32_t corners[3];
        int32_t z[3];
    };
    const struct {
        const char* what;
        uint8_t facing;
        std::vector<M2dFieldPointValue> points;
        std::vector<Piece> pieces;
        bool manifold;
    } cases[] = {
        {"folded over a wall",
         0,
         {{9634711361, -7426987191, 110773},
          {86977, -67047, 1},
          {86972, -67043, 1},
          {20841362113, -16065709743, 239619},
          {87107, -67147, 1},
          {6409602573, -4940886459, 73693},
          {5120259188, -3946977168, 58869},
          {9577376347, -7437421648, 110416},
          {27535293313, -21225771831, 316581},
          {62460776129, -48148327237, 718171},
          {31891688063, -24764556953, 367667},
          {48023250185, -37019055151, 552169}},
         {{{0, 1, 2}, {60113, 60113, 60090}},
          {{3, 0, 2}, {60113, 60113, 60090}},
          {{4, 5, 6}, {84866, 84661, 84660}},
          {{7, 3, 8}, {84653, 84660, 84661}},
          {{3, 9, 8}, {60113, 60090, 60113}},
          {{0, 10, 1}, {84661, 84653, 84660}},
          {{0, 3, 10}, {84661, 84660, 84653}},
          {{6, 5, 11}, {60113, 60113, 60090}}},
         true},
        {"folded flat onto itself",
         1,
         {{-132988149, 198375561, 2173},
          {-1571418866, 2344099524, 25677},
          {-1011680523, 1509150447, 16531},
          {-3993233027, 5956667098, 65249},
          {-61699, 90639, 1},
          {-6782334122, 10118294952, 110831},
          {-1700127387, 2535946623, 27779}},
         {{{0, 1, 2}, {445984, 445984, 445984}},
          {{3, 4, 0}, {471215, 471571, 471215}},
          {{3, 0, 5}, {445984, 445984, 445984}},
          {{0, 6, 1}, {445984, 445984, 445984}}},
         true},
        {"folded flat, a far corner on the line of the other and the side's end",
         1,
         {{-132988149, 198375561, 2173},
          {-1571418866, 2344099524, 25677},
          {-1011680523, 1509150447, 16531},
          {-3993233027, 5956667098, 65249},
          {-61699, 90639, 1},
          {-61195, 91295, 1},
          {-1700127387, 2535946623, 27779}},
         {{{0, 1, 2}, {445984, 445984, 445984}},
          {{3, 4, 0}, {471215, 471571, 471215}},
          {{3, 0, 5}, {445984, 445984, 445984}},
          {{0, 6, 1}, {445984, 445984, 445984}}},
         true},
        {"the same, with the layer's piece beyond that line",
         1,
         {{-132988149, 198375561, 2173},
          {-1571418866, 2344099524, 25677},
          {-1011680523, 1509150447, 16531},
          {-3993233027, 5956667098, 65249},
          {-61699, 90639, 1},
          {-61195, 91295, 1},
          {-1700127387, 2535946623, 27779},
          {-61196, 91291, 1}},
         {{{0, 1, 2}, {445984, 445984, 445984}},
          {{3, 4, 0}, {471215, 471571, 471215}},
          {{3, 0, 5}, {445984, 445984, 445984}},
          {{0, 6, 1}, {445984, 445984, 445984}},
          {{3, 5, 7}, {445984, 445984, 445984}}},
         true},
        {"folded flat beside a sliver the places laid on the side's line",
         1,
         {{-132988149, 198375561, 2173},
          {-1571418866, 2344099524, 25677},
          {-1011680523, 1509150447, 16531},
          {-3993233027, 5956667098, 65249},
          {-61699, 90639, 1},
          {-6782334122, 10118294952, 110831},
          {-612015, 912912, 10}},
         {{{0, 1, 2}, {445984, 445984, 445984}},
          {{3, 4, 0}, {471215, 471571, 471215}},
          {{3, 0, 5}, {445984, 445984, 445984}},
          {{0, 6, 1}, {445984, 445984, 445984}}},
         true},
        {"only the pieces across the short edge",
         0,
         {{9634711361, -7426987191, 110773},
          {86972, -67043, 1},
          {20841362113, -16065709743, 239619},
          {31891688063, -24764556953, 367667}},
         {{{2, 0, 1}, {60113, 60113, 60090}}, {{0, 2, 3}, {84661, 84660, 84653}}},
         false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        M2dField f;
        f.SetRebuildOption(1);
        std::vector<uint32_t> at;
        for (const M2dFieldPointValue& v : k.points)
            at.push_back(f.FindOrAddPointValue(v));
        for (const Piece& p : k.pieces)
            f.Triangle(f.AddTriangle(at[p.corners[0]], at[p.corners[1]], at[p.corners[2]]))
                .zdata.Insert(Layer(p.z[0], p.z[1], p.z[2], k.facing));
        MtlBuildFault fault = MtlBuildFault::None;
        const bool built = BuildMesh(f, nullptr, {}, &fault);
        ASSERT_NE(f.GetGeneratedMesh(), nullptr);
        size_t crowded = 0;
        MStlEdgeQuery q;
        f.GetGeneratedMesh()->ForEachTriangle([&](MStlTriangle* t) {
            for (int e = 0; e < 3; ++e)
                crowded +=
                    !q.Collect(t->points[e], t->points[(e + 1) % 3]) && q.Edges(0).size() + q.Edges(1).size() > 2;
        });
        EXPECT_EQ(crowded == 0, k.manifold);
        EXPECT_EQ(built, k.manifold);
        EXPECT_EQ(fault, k.manifold ? MtlBuildFault::None : MtlBuildFault::NotManifold);
    }
}

namespace {

struct Piece {
    uint32_t corners[3];
    std::vector<std::array<int32_t, 5>> layers; // heights at the corners, facing, origin
};

// A triangle by its corners' places, turned to start at its least corner (its turn kept).
using Face = std::array<int64_t, 9>;

// The mesh made of a half-field of these triangles, taken in `order`, its places cut short
// and its crossing faces mended, as the set of its triangles.
std::vector<Face> MendedFaces(const std::vector<M2dFieldPointValue>& points, const std::vector<Piece>& pieces,
                              const std::vector<size_t>& order, MtlCrossingMendReport* report = nullptr)
{
    M2dField root;
    M2dField& f = root.EnsureChild(FIELD_KIND_UPPER);
    std::vector<uint32_t> at;
    for (const M2dFieldPointValue& v : points)
        at.push_back(f.FindOrAddPointValue(v));
    for (const size_t i : order) {
        const Piece& p = pieces[i];
        M2dFieldZList& z = f.Triangle(f.AddTriangle(at[p.corners[0]], at[p.corners[1]], at[p.corners[2]])).zdata;
        for (const auto& l : p.layers)
            z.Insert(Layer(l[0], l[1], l[2], uint8_t(l[3]), uint8_t(l[4])));
    }
    MStlBase mesh;
    MtlOutputMeshBuilder builder(f, mesh, 1);
    builder.mendCrossings = true;
    EXPECT_TRUE(builder.BuildOutputMesh());
    if (report)
        *report = builder.mend;
    std::vector<Face> faces;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        std::array<std::array<int64_t, 3>, 3> c;
        for (int k = 0; k < 3; ++k)
            c[size_t(k)] = {t->points[k]->x, t->points[k]->y, t->points[k]->z};
        const size_t first = size_t(std::min_element(c.begin(), c.end()) - c.begin());
        Face face{};
        for (size_t k = 0; k < 3; ++k)
            std::copy(c[(first + k) % 3].begin(), c[(first + k) % 3].end(), face.begin() + std::ptrdiff_t(3 * k));
        faces.push_back(face);
    });
    std::sort(faces.begin(), faces.end());
    return faces;
}

} // namespace

// Four pieces of the threaded rod's upper half round a whole-unit place, (20470, -107310),
// that points a fraction of a unit away are cut short onto: two thin pieces of one sheet
// fan to it and cross the other sheet's pieces, and the mending's union rounds its new
// points onto whole units. The mesh made must not depend on the order the field's triangles
// happen to hold their slots in (the same part loaded again, or after an undo, numbers them
// otherwise): built from the same triangles in every order, it is the same set of
// triangles, corner by corner.
TEST(OutputMesh, TheMendedMeshDoesNotDependOnTheTrianglesSlotOrder)
{
    const std::vector<M2dFieldPointValue> points = {
        {9389032605, -49220088530, 458672},     {23268816343, -121981499432, 1136721},
        {28539096379, -149610597224, 1389245},  {20470, -107310, 1},
        {66799577199, -350181739976, 3263273},  {122874092761, -427850222825, 4172773},
        {20793372993, -83181921290, 803424},    {246427495323, -995054601631, 9605019},
    };
    const std::vector<Piece> pieces = {
        {{4, 1, 2}, {{407145, 407146, 406542, 1, 0}}},
        {{0, 2, 3}, {{407145, 406542, 407146, 1, 0}}},
        {{5, 0, 3}, {{461307, 457944, 457944, 1, 0}}},
        {{6, 3, 7}, {{461065, 457944, 461050, 1, 0}}},
    };
    std::vector<size_t> order(pieces.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // The pieces are an open sheet, which the mend's rules may refuse to take its work for:
    // whether it keeps its work or the mesh as built, it must do the same in every order.
    MtlCrossingMendReport mend;
    const std::vector<Face> made = MendedFaces(points, pieces, order, &mend);
    ASSERT_GT(mend.crossingsBefore, 0);
    ASSERT_NE(mend.outcome, MtlCrossingMendReport::Cancelled);
    while (std::next_permutation(order.begin(), order.end())) {
        SCOPED_TRACE(::testing::PrintToString(order));
        MtlCrossingMendReport again;
        EXPECT_EQ(MendedFaces(points, pieces, order, &again), made);
        EXPECT_EQ(again.outcome, mend.outcome);
        EXPECT_EQ(again.crossingsAfter, mend.crossingsAfter);
    }
}

namespace {

// Triangles of the field whose places turn them over.
int TurnedOver(const M2dField& f, const MtlIntegralPlaces& places)
{
    int turned = 0;
    for (uint32_t t = 0; t < f.GetTriangleSlotCount(); ++t) {
        std::array<M2dFieldPointValue, 3> exact, placed;
        for (int k = 0; k < 3; ++k) {
            exact[k] = f.Point(f.Triangle(t).corners[k]).Value();
            const auto [x, y] = places.At(exact[k]);
            placed[k] = M2dFieldPointValue::Integral(x, y);
        }
        bool known = true, knownPlaced = true;
        const int turn = ExactSideOfLine(exact[0], exact[1], exact[2], known);
        turned += turn != 0 && ExactSideOfLine(placed[0], placed[1], placed[2], knownPlaced) == -turn;
    }
    return turned;
}

} // namespace

// Two points that keep their places (pinned, as the sides' corners are) fan long slivers
// from either side to one chain of points lying on a line through the first to within a
// hair. On whole units the chain's order round both fans must hold at once, which moving
// one point at a time cannot reach.
TEST(OutputMesh, AChainBetweenTwoFansOfLongSliversKeepsItsOrderRoundBoth)
{
    // The chains' spacings come from these seeds: with each point placed alone, every one
    // of them turns a sliver over.
    for (const uint32_t seed : {2u, 3u, 4u, 8u, 15u, 31u}) {
        SCOPED_TRACE(seed);
        M2dField f;
        const int64_t w = 1000003;
        uint32_t r = seed * 2654435761u;
        const auto next = [&r]() { return r = r * 1664525u + 1013904223u; };
        const M2dFieldPointValue a{int64_t(0.9 * w), int64_t(0.05 * w), w}, b{int64_t(-30.2 * w), int64_t(40.3 * w), w};
        const uint32_t ha = f.FindOrAddPointValue(a), hb = f.FindOrAddPointValue(b);
        std::vector<uint32_t> chain;
        for (int k = 0; k < 14; ++k) {
            const double x = 40.0 + 90.0 * k + double(next() % 60);
            const double y = 0.1447 * (x - 0.9) + 0.05 + 1e-6 * k;
            chain.push_back(f.FindOrAddPointValue({int64_t(x * w), int64_t(y * w), w}));
        }
        for (size_t k = 0; k + 1 < chain.size(); ++k) {
            f.Triangle(f.AddTriangle(ha, chain[k + 1], chain[k])).zdata.Insert(Layer(0, 0, 0, 0));
            f.Triangle(f.AddTriangle(hb, chain[k], chain[k + 1])).zdata.Insert(Layer(0, 0, 0, 0));
        }
        const MtlIntegralPlaces places({&f}, true, {a, b});
        EXPECT_EQ(TurnedOver(f, places), 0);
    }
}

// P = (5.9, -5.95) at the open end of the sliver A, P, B: cut short it would turn the sliver
// over, and the nearest place that keeps the sliver's turn, (5, -6), is W's. Where W is a
// corner of triangles P shares none with (across a gap of the outline), two fans would meet
// at one point: the halves' places give P another place. Where W is P's neighbour, P joins
// it there, as a crowd does.
TEST(OutputMesh, AHalvesPointTakesNoPlaceAPointItSharesNoTriangleWithHolds)
{
    for (const bool neighbour : {false, true}) {
        SCOPED_TRACE(neighbour ? "W a neighbour" : "W across a gap");
        M2dField f;
        const uint32_t a = f.FindOrAddPoint(0, 0, 0, 0), b = f.FindOrAddPoint(1000, -1001, 0, 0);
        const uint32_t p = f.FindOrAddPointValue({118, -119, 20});
        const uint32_t w = f.FindOrAddPoint(5, -6, 0, 0), u = f.FindOrAddPoint(0, -1000, 0, 0);
        const uint32_t v = f.FindOrAddPoint(-1000, -6, 0, 0);
        f.Triangle(f.AddTriangle(a, p, b)).zdata.Insert(Layer(0, 0, 0, 0));
        f.Triangle(f.AddTriangle(w, u, neighbour ? p : v)).zdata.Insert(Layer(0, 0, 0, 0));
        const MtlIntegralPlaces places({&f}, true);
        EXPECT_EQ(places.At(f.Point(p).Value()) == std::make_pair(5, -6), neighbour);
        EXPECT_EQ(TurnedOver(f, places), 0);
    }
}

// P lies a hair from the whole point W, and Q, cut short onto P's place first, makes a crowd
// of P there, a unit from W: the long sliver F, W, P then turns over. P joins W instead, the
// sliver falling flat, while Q keeps its place.
TEST(OutputMesh, ASliverFromAFarPointToTwoPointsAHairApartFallsFlatRatherThanTurnOver)
{
    M2dField f;
    const uint32_t far = f.FindOrAddPoint(-990, 20, 0, 0), w = f.FindOrAddPoint(10, 10, 0, 0);
    const uint32_t q = f.FindOrAddPointValue({95, 106, 10}), p = f.FindOrAddPointValue({997, 1002, 100});
    f.Triangle(f.AddTriangle(far, w, p)).zdata.Insert(Layer(0, 0, 0, 0));
    f.Triangle(f.AddTriangle(w, q, p)).zdata.Insert(Layer(0, 0, 0, 0));
    const MtlIntegralPlaces places({&f}, true);
    EXPECT_EQ(places.At(f.Point(p).Value()), std::make_pair(10, 10));
    EXPECT_EQ(places.At(f.Point(q).Value()), std::make_pair(9, 10));
    EXPECT_EQ(TurnedOver(f, places), 0);
}
