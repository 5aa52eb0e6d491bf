/*
 * Runs the whole reduction on generated meshes and checks what is left: topology, volume,
 * protected lines, textures, listener calls and the state of the mesh's stores. The usual path is
 * to build a mesh, record its shape or counts, pack the container into parameters, call Run and
 * inspect the same mesh, which is changed in place of a copy. ReduceFoldedGrid does this for four
 * container types on one grid, so the same rules are checked for a whole mesh and for a part of
 * it. The remaining tests each take one concern on a smaller mesh.
 */
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <map>
#include "ReduceTestSupport.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/mesh/tracking/MStlCallback.h"
#include "kernel/mesh/features/MStlFeature.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/mesh/tests/RecordingProgress.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"

using namespace reduce_test;

namespace {

constexpr uint32_t kRed = 0x000000FFu, kBlue = 0x00FF0000u;

// An N x N grid of squares of side d, folded upright by 90 degrees along x = fold, coloured
// red below y = seam and blue above, and split into two surfaces along x = border. The
// triangles from column `inside` on are the container's: a surface of its own inside a
// feature of the root, marked, the rest in a surface of the root.
struct FoldedGrid {
    // The grid has 2 * 200 * 200 = 80000 triangles. The choice between reducing in place and with
    // new points is expected by container size, so changing N can turn the expectations of the
    // tests below.
    static constexpr int N = 200;
    static constexpr int32_t d = 1000;
    int inside;
    int32_t fold = N / 2 * d, seam = N / 2 * d;
    MStlBase mesh;
    MStlFeature* feature = nullptr;
    MStlSurface* in = nullptr;
    MStlSurface* out = nullptr;

    explicit FoldedGrid(int insideFrom) : inside(insideFrom)
    {
        // The two surfaces hang at different levels, one under the feature and one directly under
        // the root, so that the surface and the feature container both select exactly the
        // triangles from column `inside` on.
        feature = mesh.GetSurfaceList().NewFeature();
        in = feature->NewSurface();
        out = mesh.GetSurfaceList().AddSurface();
        auto at = [&](int i, int j) { return At(i, j); };
        for (int j = 0; j < N; ++j)
            for (int i = 0; i < N; ++i) {
                const P3 a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), e = at(i, j + 1);
                MStlSurface* s = i >= inside ? in : out;
                for (MStlTriangle* t : {mesh.AddTriangle(a.data(), b.data(), c.data(), s),
                                        mesh.AddTriangle(a.data(), c.data(), e.data(), s)}) {
                    // The colour depends on the row only, surface and mark on the column only. The
                    // seam and the surface border therefore cross at (inside, N / 2).
                    t->SetColor(j < N / 2 ? kRed : kBlue);
                    if (i >= inside)
                        t->Mark();
                }
            }
    }
    // The grid column a point stands on (0 to N along the flat part, then up the fold).
    int Column(const MStlPoint* p) const { return p->z == 0 && p->x < fold ? p->x / d : N / 2 + p->z / d; }
    // Column undoes this for grid points: i = 150 gives x = 100000, z = 50000, and back 100 + 50 =
    // 150. A point on the fold itself, i = 100, has z = 0 but x = fold, and the second branch
    // returns 100.
    P3 At(int i, int j) const { return i <= N / 2 ? P3{i * d, j * d, 0} : P3{fold, j * d, (i - N / 2) * d}; }
};

// Declared without a general body: a container type needs its own specialisation below before
// ReduceFoldedGrid can be used with it.
template <class C>
boost::any InputOf(FoldedGrid& g);
template <>
boost::any InputOf<MStlBaseContainer>(FoldedGrid& g)
{
    return MakeReduceInput(&g.mesh);
}
template <>
boost::any InputOf<MStlSurfaceContainer>(FoldedGrid& g)
{
    return MStlSurfaceContainer(g.mesh, g.in);
}
template <>
boost::any InputOf<MStlFeatureContainer>(FoldedGrid& g)
{
    return MStlFeatureContainer(g.feature);
}
template <>
boost::any InputOf<MStlMarkedTrianglesContainer>(FoldedGrid& g)
{
    return MakeReduceInput(MStlMarkedTrianglesContainer(&g.mesh));
}

// Reduces the part of the grid that C selects and checks both sides of its edge. C has to match
// insideFrom only through InputOf; expectInPlace states which of the two ways of working the
// container's size should lead to.
template <class C>
void ReduceFoldedGrid(int insideFrom, bool expectInPlace)
{
    SCOPED_TRACE(typeid(C).name());
    FoldedGrid g(insideFrom);
    // For the whole mesh no triangle counts as outside, so the recorded shape is empty and the
    // outside count is 0.
    const bool whole = std::is_same_v<C, MStlBaseContainer>;
    auto outside = [&](MStlTriangle* t) { return !whole && t->owner->GetItem() == g.out; };
    // Points on the container's edge may slide along it; the outside beyond them stays.
    auto away = [&](MStlTriangle* t) {
        // A triangle with even one corner on the border column is left out of the comparison,
        // because that corner may move along the border with the container's points.
        return outside(t) && g.Column(t->points[0]) < g.inside && g.Column(t->points[1]) < g.inside &&
               g.Column(t->points[2]) < g.inside;
    };
    const auto before = Shape(g.mesh, away);
    const size_t outsideBefore = Shape(g.mesh, outside).size();
    const size_t trianglesBefore = g.mesh.CountTriangles();

    auto set = MakeParams(InputOf<C>(g), 300.0, 3);
    SetFlag(*set, ReduceParamNames::kColorBorder, true);
    SetFlag(*set, ReduceParamNames::kSurfaceBorder, true);
    MStlBaseOperatorReduceEx<C> op(*set);
    EXPECT_TRUE(op.Run());
    EXPECT_EQ(op.IsInPlace(), expectInPlace);

    EXPECT_EQ(Shape(g.mesh, away), before);
    // Open edges are not checked, since the sheet has a rim. Closed() would fail even before the
    // reduction.
    const Topology topology = Inspect(g.mesh);
    EXPECT_EQ(topology.overusedEdges, 0u);
    EXPECT_EQ(topology.duplicateFaces, 0u);
    EXPECT_EQ(topology.degenerate, 0u);
    // A mismatch would mean that collapsed points were left behind in the mesh, or that its count
    // was not kept up.
    EXPECT_EQ(size_t(g.mesh.CountPoints()), topology.points);
    // Most of the container's triangles went.
    size_t inside = 0;
    g.mesh.ForEachTriangle([&](MStlTriangle* t) { inside += outside(t) ? 0 : 1; });
    const size_t insideBefore = trianglesBefore - outsideBefore;
    // Fewer than a fifth may remain: with `inside` = 50 the container starts with 60000 triangles
    // and must end below 12000.
    EXPECT_LT(inside * 5, insideBefore) << inside << " of " << insideBefore;

    // Nothing crosses the fold, the colour seam or the surface border.
    g.mesh.ForEachTriangle([&](MStlTriangle* t) {
        // Points on the fold satisfy both conditions, so triangles may touch it from either side.
        // One with corners at x = 90000, z = 0 and at z = 5000 satisfies neither and is caught.
        bool flat = true, upright = true;
        for (const MStlPoint* p : t->points) {
            flat = flat && p->z == 0 && p->x <= g.fold;
            upright = upright && p->x == g.fold;
            // Both comparisons include the seam itself, as its points belong to red and blue
            // triangles alike. The surface border below is treated the same way.
            if (*t->GetColor() == kRed)
                EXPECT_LE(p->y, g.seam);
            else
                EXPECT_GE(p->y, g.seam);
            if (t->owner->GetItem() == g.out)
                EXPECT_LE(g.Column(p), g.inside);
            else
                EXPECT_GE(g.Column(p), g.inside);
        }
        EXPECT_TRUE(flat || upright);
    });
    // The grid's corners and the ends of the protected lines are still there.
    constexpr int N = FoldedGrid::N;
    // Losing one of these would shorten or bend a line even if no triangle crossed it. For
    // `inside` = 125 the border's points lie on the upright half, for example (100000, 0, 25000).
    for (const P3& p : {g.At(0, 0), g.At(0, N), g.At(N, 0), g.At(N, N), g.At(0, N / 2), g.At(N / 2, 0), g.At(N / 2, N / 2),
                        g.At(g.inside, 0), g.At(g.inside, N), g.At(g.inside, N / 2)})
        EXPECT_NE(g.mesh.FindPoint(p[0], p[1], p[2]), nullptr) << p[0] << " " << p[1] << " " << p[2];
}

} // namespace

// Large containers are reduced in place, small ones with new points.
TEST(ReduceRun, FoldedGridWholeMesh)
{
    // Here the argument only places the border between the two surfaces; all 80000 triangles are
    // reduced.
    ReduceFoldedGrid<MStlBaseContainer>(FoldedGrid::N / 4, true);
}
TEST(ReduceRun, FoldedGridSurfaceInPlace)
{
    // Columns 50 to 199 make 150 * 200 * 2 = 60000 triangles, and the fold runs through the
    // container.
    ReduceFoldedGrid<MStlSurfaceContainer>(FoldedGrid::N / 4, true);
}
TEST(ReduceRun, FoldedGridFeatureInPlace)
{
    ReduceFoldedGrid<MStlFeatureContainer>(FoldedGrid::N / 4, true);
}
TEST(ReduceRun, FoldedGridMarkedInPlace)
{
    ReduceFoldedGrid<MStlMarkedTrianglesContainer>(FoldedGrid::N / 4, true);
}
TEST(ReduceRun, FoldedGridSurfaceWithNewPoints)
{
    // Columns 125 to 199 make 75 * 200 * 2 = 30000 triangles, few enough for new points. The
    // container lies wholly on the upright half, so the fold stays outside it.
    ReduceFoldedGrid<MStlSurfaceContainer>(FoldedGrid::N * 5 / 8, false);
}
TEST(ReduceRun, FoldedGridFeatureWithNewPoints)
{
    ReduceFoldedGrid<MStlFeatureContainer>(FoldedGrid::N * 5 / 8, false);
}
TEST(ReduceRun, FoldedGridMarkedWithNewPoints)
{
    ReduceFoldedGrid<MStlMarkedTrianglesContainer>(FoldedGrid::N * 5 / 8, false);
}

TEST(ReduceRun, NoToleranceOrNoPassesOnlyCleansUp)
{
    // Either zero alone must stop the collapsing: no tolerance with three passes, or a tolerance
    // with no pass.
    for (const auto& [eps, passes] : {std::pair{0.0, 3u}, std::pair{3000.0, 0u}}) {
        MStlBase mesh;
        fixtures::AddGrid(mesh, 6, 1000);
        mesh.AddPoint(99999, 99999, 5); // used by nothing
        const auto before = Shape(mesh, [](MStlTriangle*) { return true; });
        const int32_t points = mesh.CountPoints();
        auto progress = fixtures::RecordingProgress::Make();
        auto set = MakeParams(MakeReduceInput(&mesh), eps, passes);
        MStlBaseOperatorReduceEx<MStlBaseContainer> op(*set);
        op.SetProgressDelegate(progress);
        EXPECT_TRUE(op.Run());
        EXPECT_EQ(Shape(mesh, [](MStlTriangle*) { return true; }), before);
        // Only the unused point goes. The cleanup still runs although no triangle changes.
        EXPECT_EQ(mesh.CountPoints(), points - 1);
        EXPECT_EQ(mesh.FindPoint(99999, 99999, 5), nullptr);
        ASSERT_EQ(progress->Started().size(), 1u);
        EXPECT_EQ(progress->Started()[0].id, "Reducing STL");
        // Progress is announced once with the number of passes asked for, so 3 even where the
        // tolerance of 0 leaves them nothing to do.
        EXPECT_EQ(progress->Started()[0].maxValue, passes);
    }
}

TEST(ReduceRun, ATorusStaysClosedWithAndWithoutStoredQuadrics)
{
    // Storing quadrics may change speed and the order of results, but both settings have to meet
    // the same conditions on the result.
    for (const bool cache : {false, true}) {
        MStlBase mesh;
        AddTorus(mesh, 80, 40, 200000, 80000, 300);
        const double volume = SixVolume(mesh);
        const size_t before = mesh.CountTriangles();
        auto set = MakeParams(MakeReduceInput(&mesh), 3000, 50);
        set->Params().m_fl_store_quadrics = cache;
        MStlBaseOperatorReduceEx<MStlBaseContainer> op(*set);
        EXPECT_TRUE(op.Run());
        const Topology t = Inspect(mesh);
        EXPECT_TRUE(t.Closed()) << t.openEdges << " open, " << t.overusedEdges << " overused";
        EXPECT_EQ(t.duplicateFaces + t.degenerate, 0u);
        // Points minus edges plus faces is 0 for a torus. A hole closed by a wrong collapse would
        // give 2 although the surface might still be closed.
        EXPECT_EQ(t.Euler(), 0); // still one handle
        EXPECT_EQ(size_t(mesh.CountPoints()), t.points);
        EXPECT_LT(t.triangles * 2, before) << cache;
        // Only the ratio counts, so the factor of six in both volumes cancels out.
        EXPECT_NEAR(SixVolume(mesh) / volume, 1.0, 0.02);
    }
}

namespace {

// Counts the listener's calls and checks that they pair.
struct Listener : IReduceCollapseListener {
    int before = 0, after = 0;
    bool paired = true;
    MStlBaseOperatorReduceExBase::CollapseCandidate pending;
    void BeforeCollapse(const MStlBaseOperatorReduceExBase::CollapseCandidate& c) override
    {
        // Equal counts on entry mean that the previous collapse was finished. `paired` is combined
        // with its old value, so one failure sticks to the end.
        paired = paired && before == after;
        ++before;
        pending = c;
    }
    void AfterCollapse(const MStlBaseOperatorReduceExBase::CollapseCandidate& c, MStlPoint* survivor) override
    {
        ++after;
        // The points of the pair are compared as addresses only, as one of them may be gone after
        // the collapse. Just the survivor is read: it must have triangles and stand exactly on the
        // position announced.
        paired = paired && before == after && c.p == pending.p && c.q == pending.q && survivor && survivor->fanCount &&
                 survivor->x == int32_t(c.position[0]) && survivor->y == int32_t(c.position[1]) &&
                 survivor->z == int32_t(c.position[2]);
    }
};

} // namespace

TEST(ReduceRun, TexturedPlaneKeepsItsCoordinatesAndTellsTheListener)
{
    MStlBase mesh;
    fixtures::AddGrid(mesh, 20, 1000);
    MStlTexture* texture = mesh.GetTextureFactory().CreateTexture();
    // With this offset and scale, stored and returned coordinates differ, so a mix-up of the two
    // would show in the comparison with the field.
    texture->m_offset[0] = 0.25f; // stored coordinates are an affine image of the texture's
    texture->m_scale[1] = 2.0f;
    // The field is linear in x and y, so interpolating it inside a flat triangle gives the field's
    // own value again. That lets the test predict the coordinates at any new position; x = 10000
    // gives u = 0.5.
    auto field = [](const MStlPoint* p, int k) { return float(k == 0 ? p->x : p->y) / 20000.0f; };
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        float uv[6];
        for (int k = 0; k < 3; ++k) {
            // The array holds the three u values first, then the three v values.
            uv[k] = field(t->points[k], 0);
            uv[k + 3] = field(t->points[k], 1);
        }
        texture->AddTriangle(t, uv, true);
    });
    const size_t before = mesh.CountTriangles();
    Listener listener;
    auto set = MakeParams(MakeReduceInput(&mesh), 3000, 5);
    // The parameters keep a plain pointer, so the listener has to live until the run is over; it
    // is declared before the operator for that.
    set->Params().m_listener = &listener;
    MStlBaseOperatorReduceEx<MStlBaseContainer> op(*set);
    EXPECT_TRUE(op.Run());
    EXPECT_LT(mesh.CountTriangles() * 4, before);
    // Each interior collapse takes two triangles, one on the border one.
    EXPECT_GE(listener.after * 2, int(before - mesh.CountTriangles()));
    EXPECT_EQ(listener.before, listener.after);
    EXPECT_TRUE(listener.paired);

    // Every triangle still carries the texture; every corner's coordinates are the field's
    // there, and a point has the same coordinates in all its triangles.
    std::map<const MStlPoint*, std::pair<float, float>> at;
    size_t textured = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        float uv[6];
        // A failed ASSERT leaves only this call of the lambda and the loop goes on. The count of
        // textured triangles, compared after the loop, exposes such a triangle as well.
        ASSERT_TRUE(texture->GetTriangleUV(uv, t, true));
        ++textured;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(uv[k], field(t->points[k], 0), 1e-5);
            EXPECT_NEAR(uv[k + 3], field(t->points[k], 1), 1e-5);
            const MStlTextureCoordinatesEx* link = texture->FindLink(t);
            // The first triangle seen at a point sets its stored pair and later ones must match it
            // exactly. Values that agree only within a tolerance would already be different
            // coordinates for one point.
            const auto [it, first] = at.emplace(t->points[k], std::pair{link->u[k], link->v[k]});
            if (!first) {
                EXPECT_EQ(it->second.first, link->u[k]);
                EXPECT_EQ(it->second.second, link->v[k]);
            }
        }
    });
    EXPECT_EQ(textured, mesh.CountTriangles());
    // The texture must not keep entries for triangles that the reduction removed.
    EXPECT_EQ(texture->GetTriangleCount(), mesh.CountTriangles());
}

TEST(ReduceRun, TheTextureStoreHoldsWhatItHeldBefore)
{
    MStlBase mesh;
    fixtures::AddGrid(mesh, 4, 1000);
    MStlTextureFactory& factory = mesh.GetTextureFactory();
    const auto subscribed = [&](int event) {
        const auto& list = mesh.GetCallbackTable()->GetList(event);
        return std::find(list.begin(), list.end(), &factory) != list.end();
    };
    // Taken before the run, as the run may change the subscriptions while it works; what counts is
    // that they are the same afterwards.
    const bool corner = subscribed(STL_EVENT_CORNER_REPLACED), replaced = subscribed(STL_EVENT_POINT_REPLACED);
    EXPECT_TRUE(corner);
    auto set = MakeParams(MakeReduceInput(&mesh));
    // The operator is a temporary and is destroyed at the end of this statement, so the checks see
    // the state after both the run and its destruction.
    MStlBaseOperatorReduceEx<MStlBaseContainer>(*set).Run();
    EXPECT_EQ(subscribed(STL_EVENT_CORNER_REPLACED), corner);
    EXPECT_EQ(subscribed(STL_EVENT_POINT_REPLACED), replaced);
}

TEST(ReduceRun, CancellingEndsThePassesAndLeavesAValidMesh)
{
    // Two equal tori: the one reduced without interruption is the yardstick for the cancelled one.
    MStlBase full, cut;
    AddTorus(full, 80, 40, 200000, 80000, 300);
    AddTorus(cut, 80, 40, 200000, 80000, 300);
    auto fullSet = MakeParams(MakeReduceInput(&full), 3000, 50);
    MStlBaseOperatorReduceEx<MStlBaseContainer>(*fullSet).Run();

    auto progress = fixtures::RecordingProgress::Make(1); // cancel at the first question: after pass one
    auto set = MakeParams(MakeReduceInput(&cut), 3000, 50);
    MStlBaseOperatorReduceEx<MStlBaseContainer> op(*set);
    op.SetProgressDelegate(progress);
    // Run returns true for a cancelled run too; WasCancelled is what tells the two apart.
    EXPECT_TRUE(op.Run());
    EXPECT_TRUE(op.WasCancelled());
    EXPECT_EQ(progress->Polls(), 1);
    EXPECT_EQ(progress->LastSteps(), 0u);
    const Topology t = Inspect(cut);
    EXPECT_TRUE(t.Closed());
    EXPECT_EQ(t.duplicateFaces + t.degenerate, 0u);
    EXPECT_EQ(size_t(cut.CountPoints()), t.points);
    // The cancelled run stopped after one pass of 50, so it must have kept more triangles than the
    // full one.
    EXPECT_GT(cut.CountTriangles(), full.CountTriangles());
    // The point index is back as it was.
    EXPECT_EQ(cut.GetPointContainer().GetMode(), full.GetPointContainer().GetMode());
    EXPECT_TRUE(cut.GetPointContainer().IsSorted());
}

TEST(ReduceRun, LargeFansKeepTheirQuadricsAndTheResultClosed)
{
    // A closed low cone of 300 rim points: apex and base centre each hold a fan of 300.
    MStlBase mesh;
    const int n = 300;
    const P3 apex{0, 0, 20000}, base{0, 0, 0};
    std::vector<P3> rim(n);
    // Rounded to whole coordinates: k = 0 gives (200000, 0, 0), k = 75 gives (0, 200000, 0).
    for (int k = 0; k < n; ++k)
        rim[k] = {int32_t(std::lround(200000 * std::cos(2 * 3.141592653589793 * k / n))),
                  int32_t(std::lround(200000 * std::sin(2 * 3.141592653589793 * k / n))), 0};
    for (int k = 0; k < n; ++k) {
        // The two triangles use the rim edge in opposite directions, which closes the solid with
        // consistent orientation. The modulo joins the last rim point, 299, to point 0.
        mesh.AddTriangle(apex.data(), rim[k].data(), rim[(k + 1) % n].data());
        mesh.AddTriangle(base.data(), rim[(k + 1) % n].data(), rim[k].data());
    }
    const double volume = SixVolume(mesh);
    auto set = MakeParams(MakeReduceInput(&mesh), 3000, 20);
    MStlBaseOperatorReduceEx<MStlBaseContainer> op(*set);
    EXPECT_TRUE(op.Run());
    const Topology t = Inspect(mesh);
    EXPECT_TRUE(t.Closed());
    EXPECT_EQ(t.duplicateFaces + t.degenerate, 0u);
    EXPECT_LT(t.triangles, size_t(2 * n));
    EXPECT_NEAR(SixVolume(mesh) / volume, 1.0, 0.05);
    // The apex carries the cone's height of 20000, so it has to survive. The base centre lies in a
    // flat fan and is not required to.
    EXPECT_NE(mesh.FindPoint(apex[0], apex[1], apex[2]), nullptr);
}
