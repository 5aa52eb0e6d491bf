/*
 * Exercises the local mesh operations that RegisterReductionServices installs, first by direct
 * plan and apply calls, then through MSharpTriangleFilter, which must also run without them. The
 * direct tests fill a request, plan it in a context and apply that same context, so the plan has
 * to come first. The filter tests build a mesh that holds thin triangles and check edge pairing,
 * volume or the numbers of needles and caps around a run. The installation is shared by the whole
 * process, so a guard object limits it to one test or one loop pass.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include <memory>
#include <functional>
#include <string>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlTriangleContainers.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "kernel/reduction/ReductionServices.h"
#include "kernel/reduction/tests/CurvatureTestSupport.h"
#include "kernel/reduction/tests/RemeshTestSupport.h"
#include "kernel/repair/sharp/MLocalOperation.h"
#include "kernel/repair/sharp/MSharpTriangleFilter.h"

namespace {

using namespace remesh_test;

// The installation is process-wide: every test that installs takes it out again.
struct InstalledRemesher {
    // A guard object works where paired calls would not: a failed ASSERT returns from the test at
    // once, and the destructor still takes the installation out.
    InstalledRemesher() { RegisterReductionServices(true); }
    ~InstalledRemesher() { RegisterReductionServices(false); }
};

struct SharpCounts {
    int needles = 0, caps = 0;
};

// Classifies each triangle from its corner positions alone. Kinds other than short edge and cap
// add to neither counter.
SharpCounts CountSharp(MStlBase& m, double distance)
{
    SharpCounts c;
    m.ForEachTriangle([&](MStlTriangle* t) {
        const MMPoint3d<double> p[3] = {PointPosition(t->points[0]), PointPosition(t->points[1]),
                                        PointPosition(t->points[2])};
        const int kind = ClassifySharpTriangle(p, distance).kind;
        c.needles += kind == SHARP_SHORT_EDGE;
        c.caps += kind == SHARP_CAP;
    });
    return c;
}

MMPoint3d<double> Normal(const MStlTriangle* t)
{
    return {t->normal[0], t->normal[1], t->normal[2]};
}

// Every `every`-th triangle gets a point near the middle of its first edge (a cap) or near
// its first corner (needles), lifted off the surface so that the new triangles fold; the
// triangle is replaced by three around the point.
void Salt(MStlBase& m, int every)
{
    // The list is taken before the loop because the loop removes and adds triangles; the new ones
    // are therefore not salted again.
    std::vector<MStlTriangle*> all = fixtures::Triangles(m);
    for (size_t i = 0; i < all.size(); i += every) {
        MStlTriangle* t = all[i];
        // The corners are copied out because t is removed before its replacements are built from
        // them.
        MStlPoint* c[3] = {t->points[0], t->points[1], t->points[2]};
        const MMPoint3d<double> n = Normal(t);
        const MMPoint3d<double> p0 = PointPosition(c[0]), p1 = PointPosition(c[1]), p2 = PointPosition(c[2]);
        MMPoint3d<double> at;
        // i / every numbers the picked triangles and its parity alternates the two kinds: with
        // every = 7, triangles 0 and 14 get caps, 7 and 21 get needles.
        if ((i / every) % 2 == 0) {
            const MMPoint3d<double> mid{(p0.x + p1.x) / 2, (p0.y + p1.y) / 2, (p0.z + p1.z) / 2};
            MMPoint3d<double> in{p2.x - mid.x, p2.y - mid.y, p2.z - mid.z};
            const double l = std::sqrt(in.x * in.x + in.y * in.y + in.z * in.z);
            // Three units in from the edge and four along a unit normal put the point 5 units from
            // the edge's middle, under the distance of 10 that the tests pass for salted meshes.
            at = {mid.x + 3 * in.x / l + 4 * n.x, mid.y + 3 * in.y / l + 4 * n.y, mid.z + 3 * in.z / l + 4 * n.z};
        } else {
            const MMPoint3d<double> g{(p0.x + p1.x + p2.x) / 3, (p0.y + p1.y + p2.y) / 3, (p0.z + p1.z + p2.z) / 3};
            MMPoint3d<double> d{g.x - p0.x, g.y - p0.y, g.z - p0.z};
            const double l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            // Four units towards the centroid and three along the normal: again 5 units away, this
            // time from the first corner, which makes a short edge.
            at = {p0.x + 4 * d.x / l + 3 * n.x, p0.y + 4 * d.y / l + 3 * n.y, p0.z + 4 * d.z / l + 3 * n.z};
        }
        MStlPoint* p = m.AddPoint(int32_t(at.x), int32_t(at.y), int32_t(at.z));
        // A point that already carries triangles belongs to the mesh; fanning around it would tie
        // the surface to itself there, so t stays whole.
        if (p->fanCount)
            continue;
        m.RemoveTriangle(t);
        // Each new triangle keeps one directed edge of the old one, so the neighbours still find
        // their reverse edges, and each spoke to p is used once in either direction.
        for (int k = 0; k < 3; ++k)
            m.AddTriangle(c[k], c[(k + 1) % 3], p);
    }
}

// Counts the plans and applications of the installed operations it stands in for.
struct CountingOperations : ILocalOperations {
    // Shared ownership keeps the wrapped operations alive after this object has taken their place
    // as the installed ones.
    std::shared_ptr<ILocalOperations> inner;
    std::map<int32_t, int> planned, applied;

    explicit CountingOperations(std::shared_ptr<ILocalOperations> o) : inner(std::move(o)) {}
    std::shared_ptr<void> CreateSettings() const override { return inner->CreateSettings(); }
    bool Plan(MLocalOperationContext& context, MLocalOperationPlan& plan) override
    {
        const bool ok = inner->Plan(context, plan);
        // Adding the bool counts successes only; a kind seen for the first time starts at 0.
        planned[context.GetRequest().kind] += ok;
        return ok;
    }
    bool Apply(MLocalOperationContext& context, std::vector<MStlTriangle*>& created) override
    {
        const bool ok = inner->Apply(context, created);
        applied[context.GetRequest().kind] += ok;
        return ok;
    }
};

void RunFilter(MStlBase& m, double distance)
{
    MStlBaseContainer all(&m);
    MSharpTriangleFilter<MStlBaseContainer> filter(all, false, distance);
    EXPECT_TRUE(filter.Run());
}

// The volume may drift by 1 percent. Its sign matters too: a surface turned inside out would give
// the negative volume and fail.
void ExpectClosedAndOriented(MStlBase& m, double volume)
{
    const EdgeCounts e = CountEdges(m);
    EXPECT_EQ(e.doubled, 0);
    EXPECT_EQ(e.unpaired, 0);
    EXPECT_EQ(e.duplicateTriangles, 0);
    EXPECT_NEAR(SignedVolume(m), volume, std::fabs(volume) * 0.01);
}

} // namespace

TEST(RemeshServices, InstallsAndRemovesTheLocalOperations)
{
    // A null result here shows that no earlier test left its installation behind.
    EXPECT_FALSE(GetInstalledLocalOperations());
    {
        InstalledRemesher installed;
        MLocalOperationContext context;
        ASSERT_TRUE(context.GetOperations());

        MStlBase m;
        // The apex stands 10 units from the middle of a 1000-unit edge, which makes this the cap;
        // the second triangle lies across that edge and runs it the other way.
        Add(m, {0, 0, 0}, {1000, 0, 0}, {500, 10, 0});
        Add(m, {1000, 0, 0}, {0, 0, 0}, {501, -800, 0});
        MLocalOperationRequest request;
        request.kind = MLocalOperationRequest::KIND_CAP_REMOVAL;
        request.firstTriangle = Find(m, {0, 0, 0}, {1000, 0, 0}, {500, 10, 0});
        MLocalOperationPlan plan;
        ASSERT_TRUE(PlanLocalOperation(request, context, plan));
        EXPECT_EQ(plan.cost, 0.0);
        // Planning must leave the mesh alone; only the apply call below may change it.
        EXPECT_EQ(m.CountTriangles(), 2u);
        std::vector<MStlTriangle*> created;
        ASSERT_TRUE(ApplyLocalOperation(context, created));
        // Four created and four in total mean that neither of the two input triangles is left.
        EXPECT_EQ(created.size(), 4u);
        EXPECT_EQ(m.CountTriangles(), 4u);

        request.kind = 12;
        EXPECT_FALSE(PlanLocalOperation(request, context, plan));
    }
    EXPECT_FALSE(GetInstalledLocalOperations());
    MLocalOperationContext uninstalled;
    EXPECT_FALSE(uninstalled.GetOperations());
}

TEST(RemeshServices, EdgeCollapseRequestOfTheFilter)
{
    InstalledRemesher installed;
    MStlBase m;
    AddBumpyGrid(m, 4);
    MLocalOperationContext context;
    MLocalOperationRequest request;
    request.kind = MLocalOperationRequest::KIND_EDGE_COLLAPSE;
    // The z terms repeat the height formula of AddBumpyGrid for grid points (2, 2) and (3, 2): 40
    // % 5 * 40 = 0 and 47 % 5 * 40 = 80. The two formulas must change together, or the lookup
    // finds no point.
    request.firstPoint = m.FindPoint(2000, 2000, (2 * 7 + 2 * 13) % 5 * 40);
    request.secondPoint = m.FindPoint(3000, 2000, (3 * 7 + 2 * 13) % 5 * 40);
    ASSERT_TRUE(request.firstPoint && request.secondPoint);
    request.level = 1;
    request.optimisePosition = 1;
    request.flags[0] = request.flags[1] = 0;
    MLocalOperationPlan plan;
    ASSERT_TRUE(PlanLocalOperation(request, context, plan));
    EXPECT_GE(plan.position[0], 2000.0);
    EXPECT_LE(plan.position[0], 3000.0);
    std::vector<MStlTriangle*> created;
    const uint32_t before = m.CountTriangles();
    ASSERT_TRUE(ApplyLocalOperation(context, created));
    // Both points are inside the grid, so the edge has a triangle on either side and the collapse
    // takes those two away: 32 become 30.
    EXPECT_EQ(m.CountTriangles(), before - 2);
    EXPECT_FALSE(created.empty());
    // Unpaired edges are not tested, since the open grid has them along its border from the start.
    EXPECT_EQ(CountEdges(m).doubled, 0);
}

TEST(RemeshServices, FilterWithTheRemesherRemovesCapsAndKeepsTheSurfaceClosed)
{
    InstalledRemesher installed;
    MStlBase m;
    fixtures::AddTorus(m, {0, 0, 0}, 20000.0, 6000.0, 40, 16);
    // Measured before salting, so that one reference serves for both the salted and the filtered
    // mesh.
    const double volume = SignedVolume(m);
    Salt(m, 7);
    const SharpCounts before = CountSharp(m, 10.0);
    ASSERT_GT(before.caps, 5);
    ASSERT_GT(before.needles, 5);
    ExpectClosedAndOriented(m, volume);
    // The wrapper fetches the real operations while they are still the installed ones, then takes
    // their place.
    auto counting = std::make_shared<CountingOperations>(GetInstalledLocalOperations());
    InstallLocalOperations(counting);
    RunFilter(m, 10.0);
    // Shows that the filter went through the installed operations for both kinds, which falling
    // counts alone would not prove.
    EXPECT_GT(counting->applied[MLocalOperationRequest::KIND_CAP_REMOVAL], 0);
    EXPECT_GT(counting->applied[MLocalOperationRequest::KIND_EDGE_COLLAPSE], 0);
    const SharpCounts after = CountSharp(m, 10.0);
    EXPECT_LT(after.caps, before.caps);
    EXPECT_LT(after.needles, before.needles);
    ExpectClosedAndOriented(m, volume);
}

TEST(RemeshServices, FilterWithTheRemesherKeepsTextureCoordinates)
{
    InstalledRemesher installed;
    MStlBase m;
    fixtures::AddTorus(m, {0, 0, 0}, 20000.0, 6000.0, 40, 16);
    Salt(m, 7);
    // A map linear in x and y: every edit's coordinates can be checked at the corners.
    auto uvOf = [](const MStlPoint* p, float& u, float& v) {
        // At this scale 100 units of position change a coordinate by 1e-3, which is the tolerance
        // used below.
        u = float(p->x * 1e-5);
        v = float(p->y * 1e-5);
    };
    MStlTexture* texture = m.GetTextureFactory().CreateTexture();
    m.ForEachTriangle([&](MStlTriangle* t) {
        // The three u values come first, then the three v values, so corner k uses entries k and k
        // + 3.
        float uv[6];
        for (int k = 0; k < 3; ++k)
            uvOf(t->points[k], uv[k], uv[k + 3]);
        texture->AddTriangle(t, uv, true);
    });
    RunFilter(m, 10.0);
    ASSERT_EQ(CountSharp(m, 10.0).caps, 0);
    m.ForEachTriangle([&](MStlTriangle* t) {
        float uv[6];
        // A failed ASSERT returns from the lambda only, so the remaining triangles are still
        // visited.
        ASSERT_TRUE(texture->GetTriangleUV(uv, t, true));
        for (int k = 0; k < 3; ++k) {
            float u, v;
            uvOf(t->points[k], u, v);
            EXPECT_NEAR(uv[k], u, 1e-3);
            EXPECT_NEAR(uv[k + 3], v, 1e-3);
        }
    });
}

TEST(RemeshServices, SmallClosedSolidsNeverOpenOrFold)
{
    struct Case {
        std::string name;
        std::function<void(MStlBase&)> build;
    };
    const Case cases[] = {
        {"tetrahedron with a cap face",
         [](MStlBase& m) {
             // The top stands 4 units in and 6 up from the middle of edge ab, about 7.2 units away
             // and so under the filter distance of 20. The base is added as a, c, b to face down.
             const Corner a{0, 0, 0}, b{1000, 0, 0}, c{500, 900, 0}, top{500, 4, 6};
             Add(m, a, c, b);
             Add(m, a, b, top);
             Add(m, b, c, top);
             Add(m, c, a, top);
         }},
        {"octahedron with a corner pulled to an edge",
         [](MStlBase& m) {
             curvature_test::AddOctahedron(m, 1000);
             MStlPoint* bottom = m.FindPoint(0, 0, -1000);
             // The edge from (1000, 0, 0) to (0, 1000, 0) has its middle at (500, 500, 0); the
             // pulled corner ends about 5.3 units from that edge.
             m.MovePoint(bottom, 500, 495, -4, true, false);
             for (uint32_t i = 0; i < bottom->fanCount; ++i)
                 bottom->fan[i]->CalculateNormal();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool install : {true, false}) {
            SCOPED_TRACE(install ? "installed" : "uninstalled");
            MStlBase m;
            c.build(m);
            ASSERT_EQ(CountEdges(m).unpaired, 0);
            // Declared inside the loop so that the installation ends with the pass; left null, the
            // filter runs without the operations.
            std::unique_ptr<InstalledRemesher> installed;
            if (install)
                installed = std::make_unique<InstalledRemesher>();
            RunFilter(m, 20.0);
            const EdgeCounts e = CountEdges(m);
            EXPECT_EQ(e.doubled, 0);
            EXPECT_EQ(e.unpaired, 0);
            EXPECT_EQ(e.duplicateTriangles, 0);
            // Not tied to the starting volume: an empty mesh gives 0 and passes, while a solid
            // turned inside out fails.
            EXPECT_GE(SignedVolume(m), 0.0);
        }
    }
}

namespace {

// The sharp filter's short-edge request (error weight only, three samples, no descent) and
// one that also weighs shape and descends.
struct OptimisedCollapseCase {
    const char* name;
    double ratio;
    // Goes into flags[1] of the request and also decides whether the test expects one of three
    // fixed positions.
    uint8_t descent;
    int32_t limit;
};

TEST(RemeshServices, OptimisedEdgeCollapseKeepsTheMeshConforming)
{
    const OptimisedCollapseCase cases[] = {{"filter", 1.0, 0, 2}, {"descent", 0.5, 1, 20}};
    for (const OptimisedCollapseCase& c : cases) {
        SCOPED_TRACE(c.name);
        InstalledRemesher installed;
        MStlBase m;
        AddBumpyGrid(m, 4);
        MStlPoint* a = m.FindPoint(2000, 2000, (2 * 7 + 2 * 13) % 5 * 40);
        MStlPoint* b = m.FindPoint(3000, 2000, (3 * 7 + 2 * 13) % 5 * 40);
        ASSERT_TRUE(a && b);
        MLocalOperationContext context;
        MLocalOperationRequest request;
        request.kind = MLocalOperationRequest::KIND_EDGE_COLLAPSE;
        request.firstPoint = a;
        request.secondPoint = b;
        request.level = 1;
        request.optimisePosition = 1;
        request.ratio = c.ratio;
        request.flags[0] = 0;
        request.flags[1] = c.descent;
        request.limit = c.limit;
        MLocalOperationPlan plan;
        ASSERT_TRUE(PlanLocalOperation(request, context, plan));
        // With descent the position is not bound to the three samples, so only the mesh checks
        // further down apply.
        if (!c.descent) {
            // B, the midpoint or A.
            const double x = plan.position[0];
            // Exact comparison works because 2000, 2500 and 3000 are whole numbers that a double
            // holds without error. Both ends have y = 2000, so every point between them has it
            // too.
            EXPECT_TRUE(x == 3000.0 || x == 2500.0 || x == 2000.0) << x;
            EXPECT_EQ(plan.position[1], 2000.0);
        }
        std::vector<MStlTriangle*> created;
        const uint32_t before = m.CountTriangles();
        ASSERT_TRUE(ApplyLocalOperation(context, created));
        EXPECT_EQ(m.CountTriangles(), before - 2);
        const EdgeCounts counts = CountEdges(m);
        EXPECT_EQ(counts.doubled, 0);
        EXPECT_EQ(counts.duplicateTriangles, 0);
    }
}

} // namespace
