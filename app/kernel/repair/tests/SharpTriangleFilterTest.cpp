#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <functional>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>
#include "common/progress/ProgressDelegate.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/features/MStlFeature.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/mesh/regions/MStlTriangleContainers.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "kernel/repair/sharp/MLocalOperation.h"
#include "kernel/repair/sharp/MSharpTriangleFilter.h"
#include "kernel/repair/sharp/MStlOperatorSmallTrianglesFilter.h"

namespace {

using P3 = MMPoint3d<double>;

// ---- a tent: two roof planes meeting at 90 degrees along a ridge on the x axis ----
//
// Ridge points stand at y = 0, z = 1000 (their z may differ), eave points at y = -+1000,
// z = 0, every 1000 in x. Each side is a strip stitched between its ridge chain and its
// eave chain, facing up; extra triangles fill between the two sides' ridge chains.
struct Tent {
    MStlBase mesh;
    MStlSurface* surface = nullptr;
    MStlFeature* feature = nullptr;

    Tent()
    {
        feature = mesh.GetSurfaceList().NewFeature();
        surface = feature->NewSurface();
    }
    int32_t lift = 0; // added to every z, for a second tent above the first
    MStlPoint* Ridge(int32_t x, int32_t z = 1000) { return mesh.AddPoint(x, 0, z + lift); }
    MStlTriangle* Add(MStlPoint* a, MStlPoint* b, MStlPoint* c, bool up = true)
    {
        const double nz = double(b->x - a->x) * (c->y - a->y) - double(b->y - a->y) * (c->x - a->x);
        if ((nz < 0) == up)
            std::swap(b, c);
        return mesh.AddTriangle(a, b, c, surface);
    }
    // One side (sign -1 or +1 of y) over the given ridge chain, eaves every 1000 from x0 to x1.
    void Side(int sign, const std::vector<MStlPoint*>& ridge, int32_t x0 = 0, int32_t x1 = 3000)
    {
        std::vector<MStlPoint*> eave;
        for (int32_t x = x0; x <= x1; x += 1000)
            eave.push_back(mesh.AddPoint(x, sign * 1000, lift));
        size_t i = 0, j = 0;
        while (i + 1 < ridge.size() || j + 1 < eave.size()) {
            const bool ridgeNext =
                j + 1 >= eave.size() || (i + 1 < ridge.size() && ridge[i + 1]->x <= eave[j + 1]->x);
            if (ridgeNext) {
                Add(ridge[i], ridge[i + 1], eave[j]);
                ++i;
            } else {
                Add(ridge[i], eave[j], eave[j + 1]);
                ++j;
            }
        }
    }
};

// Ridge 0..3000 with an extra ridge point at 1005 on both sides: two needles (short edge 5)
// at the fold, and a cap between the sides (side -1 skips the ridge point at 2000, which
// side +1 lifts by 3): three sharp triangles with distance 10.
void BuildNeedlesAndCap(Tent& t)
{
    MStlPoint* r0 = t.Ridge(0);
    MStlPoint* r1 = t.Ridge(1000);
    MStlPoint* r1b = t.Ridge(1005);
    MStlPoint* r2 = t.Ridge(2000, 1003);
    MStlPoint* r3 = t.Ridge(3000);
    t.Side(-1, {r0, r1, r1b, r3});
    t.Side(+1, {r0, r1, r1b, r2, r3});
    t.Add(r1b, r2, r3, false);
}

// A tiny triangle (edges 2.2, 3.6, 4) on the ridge, corner 0 at x0: side -1 runs
// x0 -> x0 + 4, side +1 over a middle point lifted by 2; `padding` extra triangles hang on
// corner 0 so that its fan can be set.
struct TinyTent : Tent {
    MStlTriangle* tiny = nullptr;
    MStlPoint* corner0 = nullptr;

    TinyTent(int32_t x0, uint32_t corner0Fan)
    {
        MStlPoint* a = Ridge(x0);
        MStlPoint* m = Ridge(x0 + 1, 1002);
        MStlPoint* b = Ridge(x0 + 4);
        std::vector<MStlPoint*> left{Ridge(-3000), Ridge(-2000), a, b, Ridge(3000)};
        std::vector<MStlPoint*> right{left[0], left[1], a, m, b, left[4]};
        Side(-1, left, -3000, 3000);
        Side(+1, right, -3000, 3000);
        tiny = mesh.AddTriangle(a, m, b, surface);
        corner0 = a;
        for (int i = 0; a->fanCount < corner0Fan; ++i) {
            MStlPoint* p = mesh.AddPoint(x0 + 100 * i, 3000, -5000);
            MStlPoint* q = mesh.AddPoint(x0 + 100 * i + 60, 3000, -5000);
            mesh.AddTriangle(a, p, q, surface);
        }
    }
};

bool InMesh(MStlBase& mesh, const MStlTriangle* t)
{
    const auto all = fixtures::Triangles(mesh);
    return std::find(all.begin(), all.end(), t) != all.end();
}

// No triangle keeps a point that left the mesh or two equal corners.
void ExpectValid(MStlBase& mesh, const std::string& what)
{
    std::set<const MStlPoint*> points;
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
        points.insert(p);
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_TRUE(points.count(t->points[k])) << what;
            EXPECT_NE(t->points[k], t->points[(k + 1) % 3]) << what;
        }
    });
}

// Plans and applies as told, recording the requests; installed for the life of the object.
struct FakeOperations : ILocalOperations {
    bool plans = true;
    double cost = 0.0;
    bool returnCap = false; // Apply hands back the request's triangle unchanged
    std::vector<int32_t> planned;
    int applied = 0;
    std::function<void()> onPlan;

    bool Plan(MLocalOperationContext& context, MLocalOperationPlan& plan) override
    {
        if (onPlan)
            onPlan();
        planned.push_back(context.GetRequest().kind);
        plan.cost = cost;
        return plans;
    }
    bool Apply(MLocalOperationContext& context, std::vector<MStlTriangle*>& created) override
    {
        ++applied;
        if (returnCap && context.GetRequest().firstTriangle)
            created.push_back(context.GetRequest().firstTriangle);
        return true;
    }
};

struct InstalledOperations {
    std::shared_ptr<FakeOperations> fake = std::make_shared<FakeOperations>();
    InstalledOperations() { InstallLocalOperations(fake); }
    ~InstalledOperations() { InstallLocalOperations(nullptr); }
};

int CountSharp(MStlBase& mesh, double distance)
{
    MStlOperatorSmallTrianglesFilter op;
    op.SetOperand(MStlOperand(&mesh, MStlOperand::KIND_MESH));
    op.distance = distance;
    op.mode = MStlOperatorSmallTrianglesFilter::MODE_COUNT;
    EXPECT_TRUE(op.Run());
    return op.sharpCount;
}

class CancelAtStart : public IProgressDelegate {
public:
    bool IsProgressCanceled() const override { return true; }
};

} // namespace

TEST(SharpTriangleClassification, KindsApexAndSize)
{
    struct Case {
        const char* name;
        P3 p[3];
        double distance;
        int kind;
        int apex;
        int shortCount;
        float size;
    };
    const Case cases[] = {
        {"tiny: all edges short", {{0, 0, 0}, {3, 0, 0}, {0, 4, 0}}, 10, SHARP_TINY, 0, 3, 3.0f},
        {"short edge: one edge short", {{0, 0, 0}, {5, 0, 0}, {2, 100, 0}}, 10, SHARP_SHORT_EDGE, 0, 1, 5.0f},
        {"cap: obtuse, low apex", {{0, 0, 0}, {1000, 0, 0}, {400, 3, 0}}, 10, SHARP_CAP, 2, 0, 3.0f},
        {"two short edges, low apex: a cap", {{0, 0, 0}, {12, 0, 0}, {6, 2, 0}}, 10, SHARP_CAP, 2, 2, 2.0f},
        {"two short edges, not obtuse: nothing", {{0, 0, 0}, {12, 0, 0}, {6, 6, 0}}, 10, SHARP_NONE, 2, 2, 8.485281f},
        {"obtuse but high apex: nothing", {{0, 0, 0}, {1000, 0, 0}, {400, 50, 0}}, 10, SHARP_NONE, 2, 0, 0.0f},
        {"equilateral: first corner is the apex", {{0, 0, 0}, {100, 0, 0}, {50, 86.60254037844386, 0}}, 10,
         SHARP_NONE, 0, 0, 100.0f},
        {"equal largest angles at corners 1 and 2: corner 1", {{0, 0, 0}, {100, -10, 0}, {100, 10, 0}}, 10,
         SHARP_NONE, 1, 0, 20.0f},
    };
    for (const Case& c : cases) {
        const MSharpTriangleClassification r = ClassifySharpTriangle(c.p, c.distance);
        EXPECT_EQ(r.kind, c.kind) << c.name;
        EXPECT_EQ(r.apex, c.apex) << c.name;
        EXPECT_EQ(r.shortCount, c.shortCount) << c.name;
        if (c.kind != SHARP_NONE || c.size > 0) {
            EXPECT_NEAR(r.size, c.size, 1e-3) << c.name;
        }
    }
    EXPECT_DOUBLE_EQ(MStlOperatorSmallTrianglesFilter::CreaseCosine(30.0), 0.8660254037844387);
}

// One triangle in z = 0 and, across each edge, nothing (a border), a neighbour in the same
// plane, or one folded down by 90 degrees.
TEST(SharpTriangleClassification, CreaseTest)
{
    enum Across { BORDER, FLAT, FOLD };
    struct Case {
        const char* name;
        P3 p[3];
        Across across[3];
        int kind;
    };
    const P3 tiny[3] = {{0, 0, 0}, {6, 0, 0}, {0, 6, 0}};
    const P3 cap[3] = {{0, 0, 0}, {1000, 0, 0}, {500, 4, 0}}; // apex 2, opposite edge 0
    const Case cases[] = {
        {"tiny in a flat region", {tiny[0], tiny[1], tiny[2]}, {FLAT, FLAT, FLAT}, SHARP_NONE},
        {"tiny on a border", {tiny[0], tiny[1], tiny[2]}, {FLAT, BORDER, FLAT}, SHARP_TINY},
        {"tiny on a fold", {tiny[0], tiny[1], tiny[2]}, {FLAT, FLAT, FOLD}, SHARP_TINY},
        {"cap, long edge smooth, one short side smooth", {cap[0], cap[1], cap[2]}, {FLAT, FOLD, FLAT}, SHARP_NONE},
        {"cap, long edge smooth, both short sides folded", {cap[0], cap[1], cap[2]}, {FLAT, FOLD, FOLD}, SHARP_CAP},
        {"cap, long edge folded", {cap[0], cap[1], cap[2]}, {FOLD, FLAT, FLAT}, SHARP_CAP},
    };
    for (const Case& c : cases) {
        MStlBase mesh;
        MStlPoint* q[3];
        for (int k = 0; k < 3; ++k)
            q[k] = mesh.AddPoint(c.p[k].x, c.p[k].y, c.p[k].z);
        MStlTriangle* t = mesh.AddTriangle(q[0], q[1], q[2]);
        for (int k = 0; k < 3; ++k) {
            if (c.across[k] == BORDER)
                continue;
            const P3& a = c.p[k];
            const P3& b = c.p[(k + 1) % 3];
            const P3& o = c.p[(k + 2) % 3];
            const P3 mid{(a.x + b.x) / 2, (a.y + b.y) / 2, 0};
            P3 out{b.y - a.y, a.x - b.x, 0};
            if ((o.x - mid.x) * out.x + (o.y - mid.y) * out.y > 0)
                out = {-out.x, -out.y, 0};
            const double len = std::sqrt(out.x * out.x + out.y * out.y);
            const P3 apex = c.across[k] == FLAT
                                ? P3{mid.x + out.x / len * 2000, mid.y + out.y / len * 2000, 0}
                                : P3{mid.x, mid.y, -2000};
            mesh.AddTriangle(q[(k + 1) % 3], q[k], mesh.AddPoint(apex.x, apex.y, apex.z));
        }
        MStlBaseContainer all(&mesh);
        MSharpTriangleFilter<MStlBaseContainer> filter(all, false, 10.0);
        EXPECT_EQ(filter.SharpTest(t).kind, c.kind) << c.name;
    }
}

TEST(SharpTriangleFilter, NothingSharpNothingChanges)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 1000);
    const auto before = fixtures::Layout(mesh);
    MStlBaseContainer all(&mesh);
    MSharpTriangleFilter<MStlBaseContainer> filter(all, false, 10.0);
    EXPECT_TRUE(filter.Run());
    EXPECT_EQ(filter.GetSharpCount(), 0);
    EXPECT_EQ(fixtures::Layout(mesh), before);
}

// Short edges and tiny triangles first, smallest first, caps after all of them; a plan whose
// cost equals the maximum move is not applied and no fallback runs.
TEST(SharpTriangleFilter, QueueOrderAndCostAtTheLimit)
{
    InstalledOperations ops;
    ops.fake->cost = 100000.0;
    Tent tent;
    BuildNeedlesAndCap(tent);
    const auto before = fixtures::Layout(tent.mesh);
    MStlBaseContainer all(&tent.mesh);
    MSharpTriangleFilter<MStlBaseContainer> filter(all, false, 10.0);
    EXPECT_TRUE(filter.Run());
    EXPECT_EQ(filter.GetSharpCount(), 3);
    EXPECT_EQ(ops.fake->planned, (std::vector<int32_t>{6, 6, 9}));
    EXPECT_EQ(ops.fake->applied, 0);
    EXPECT_EQ(fixtures::Layout(tent.mesh), before);
}

// A cap that the local operation hands back unchanged is queued again until one of its
// corners has been visited 20 times per triangle at it.
TEST(SharpTriangleFilter, VisitLimitEndsRequeueing)
{
    InstalledOperations ops;
    ops.fake->returnCap = true;
    Tent tent;
    MStlPoint* r0 = tent.Ridge(0);
    MStlPoint* r2 = tent.Ridge(2000, 1003);
    MStlPoint* r3 = tent.Ridge(3000);
    MStlPoint* r1 = tent.Ridge(1000);
    tent.Side(-1, {r0, r1, r3});
    tent.Side(+1, {r0, r1, r2, r3});
    MStlTriangle* cap = tent.Add(r1, r2, r3, false);
    uint32_t fewest = UINT32_MAX;
    for (MStlPoint* p : cap->points)
        fewest = std::min(fewest, p->fanCount);
    MStlBaseContainer all(&tent.mesh);
    MSharpTriangleFilter<MStlBaseContainer> filter(all, false, 10.0);
    EXPECT_TRUE(filter.Run());
    EXPECT_EQ(ops.fake->applied, int(20 * fewest));
}

// Without a planner the needles and the cap go through the apex merge.
TEST(SharpTriangleFilter, FailedPlanFallsBackToApexMerge)
{
    Tent tent;
    BuildNeedlesAndCap(tent);
    const uint32_t triangles = tent.mesh.CountTriangles();
    MStlBaseContainer all(&tent.mesh);
    MSharpTriangleFilter<MStlBaseContainer> filter(all, false, 10.0);
    EXPECT_TRUE(filter.Run());
    ExpectValid(tent.mesh, "apex merge");
    EXPECT_LT(tent.mesh.CountTriangles(), triangles);
    EXPECT_EQ(CountSharp(tent.mesh, 10.0), 0);
}

// A needle whose long edge is a border: split at the apex's foot, the apex merged there.
TEST(SharpTriangleFilter, NeedleOnBorderSplitsAndMerges)
{
    MStlBase mesh;
    MStlPoint* r = mesh.AddPoint(0, 0, 0);
    MStlPoint* s = mesh.AddPoint(1000, 0, 0);
    MStlPoint* a = mesh.AddPoint(300, 3, 0);
    MStlPoint* k = mesh.AddPoint(300, 0, 800);
    MStlTriangle* needle = mesh.AddTriangle(r, s, a);
    mesh.AddTriangle(r, a, k);
    mesh.AddTriangle(a, s, k);
    MStlBaseContainer all(&mesh);
    MSharpTriangleFilter<MStlBaseContainer> filter(all, false, 10.0);
    EXPECT_TRUE(filter.Run());
    ExpectValid(mesh, "border needle");
    EXPECT_FALSE(InMesh(mesh, needle));
    EXPECT_EQ(mesh.CountTriangles(), 2u);
    EXPECT_EQ(mesh.FindPoint(300, 3, 0), nullptr);
    MStlPoint* foot = mesh.FindPoint(300, 0, 0);
    ASSERT_NE(foot, nullptr);
    EXPECT_EQ(foot->fanCount, 2u);
}

// A needle whose apex's foot on the long edge rounds onto the edge's end: the apex merges
// into that end without a split, and the neighbour across the edge stays.
TEST(SharpTriangleFilter, FootOnAnEndMergesWithoutSplit)
{
    MStlBase mesh;
    MStlPoint* r = mesh.AddPoint(0, 0, 0);
    MStlPoint* s = mesh.AddPoint(1000, 134, 0);
    MStlPoint* a = mesh.AddPoint(0, 3, 0); // foot at (0.395, 0.053, 0), the largest angle
    MStlPoint* k = mesh.AddPoint(500, 67, -900);
    MStlPoint* top = mesh.AddPoint(0, 0, 900);
    MStlTriangle* needle = mesh.AddTriangle(r, s, a);
    MStlTriangle* below = mesh.AddTriangle(s, r, k);
    mesh.AddTriangle(a, s, top);
    MStlBaseContainer all(&mesh);
    MSharpTriangleFilter<MStlBaseContainer> filter(all, false, 10.0);
    ASSERT_EQ(filter.SharpTest(needle).apex, 2);
    EXPECT_TRUE(filter.Run());
    ExpectValid(mesh, "foot on an end");
    EXPECT_FALSE(InMesh(mesh, needle));
    EXPECT_TRUE(InMesh(mesh, below));
    EXPECT_EQ(mesh.CountTriangles(), 2u);
    EXPECT_EQ(mesh.FindPoint(0, 3, 0), nullptr);
    EXPECT_EQ(r->fanCount, 2u);
}

// Corner 0 with 33 triangles: the centroid collapse, which respects the maximum move;
// with 34 the cluster collapse, which does not.
TEST(SharpTriangleFilter, CentroidOrClusterByCornerFan)
{
    for (uint32_t fan : {33u, 34u}) {
        InstalledOperations ops;
        ops.fake->cost = 1e9; // needles stay
        TinyTent tent(1000, fan);
        ASSERT_EQ(tent.corner0->fanCount, fan);
        MStlBaseContainer all(&tent.mesh);
        MSharpTriangleFilter<MStlBaseContainer> filter(all, false, 10.0);
        filter.SetMaximumMove(1.0);
        EXPECT_TRUE(filter.Run());
        ExpectValid(tent.mesh, "fan " + std::to_string(fan));
        EXPECT_EQ(InMesh(tent.mesh, tent.tiny), fan == 33) << fan;
        EXPECT_EQ(tent.mesh.FindPoint(1001, 0, 1002) == nullptr, fan == 34) << fan;
    }
}

// The centroid truncates toward zero: x sums to -7 and lands on -2; z sums to 3002 -> 1000.
TEST(SharpTriangleFilter, CentroidTruncatesTowardZero)
{
    InstalledOperations ops;
    ops.fake->cost = 1e9;
    TinyTent tent(-4, 0);
    MStlBaseContainer all(&tent.mesh);
    MSharpTriangleFilter<MStlBaseContainer> filter(all, false, 10.0);
    EXPECT_TRUE(filter.Run());
    EXPECT_FALSE(InMesh(tent.mesh, tent.tiny));
    MStlPoint* c = tent.mesh.FindPoint(-2, 0, 1000);
    ASSERT_NE(c, nullptr);
    EXPECT_GT(c->fanCount, 0u);
    EXPECT_EQ(tent.mesh.FindPoint(-3, 0, 1000), nullptr);
    ExpectValid(tent.mesh, "truncation");
}

// Texture coordinates that follow x alone: every roof plane of the tent holds the x
// direction, so a corner moved within its triangles' planes keeps the map exact.
void XMap(const MStlPoint* p, float& u, float& v)
{
    u = 0.1f + 0.0003f * float(p->x);
    v = 0.2f + 0.0001f * float(p->x);
}

// The filter's merges, splits and collapses keep every triangle showing the map at its
// corners: the texture updater follows each edit of the processor.
TEST(SharpTriangleFilter, RepairsKeepTextureCoordinates)
{
    auto check = [](Tent& tent, const char* name) {
        MStlTexture* texture = tent.mesh.GetTextureFactory().CreateTexture();
        tent.mesh.ForEachTriangle([&](MStlTriangle* t) {
            float uv[6];
            for (int k = 0; k < 3; ++k)
                XMap(t->points[k], uv[k], uv[k + 3]);
            texture->AddTriangle(t, uv, true);
        });
        const int sharp = CountSharp(tent.mesh, 10.0);
        ASSERT_GT(sharp, 0) << name;
        MStlBaseContainer all(&tent.mesh);
        MSharpTriangleFilter<MStlBaseContainer> filter(all, false, 10.0);
        EXPECT_TRUE(filter.Run()) << name;
        EXPECT_LT(CountSharp(tent.mesh, 10.0), sharp) << name;
        tent.mesh.ForEachTriangle([&](MStlTriangle* t) {
            float uv[6];
            ASSERT_TRUE(texture->GetTriangleUV(uv, t, true)) << name;
            for (int k = 0; k < 3; ++k) {
                float u, v;
                XMap(t->points[k], u, v);
                EXPECT_NEAR(uv[k], u, 1e-4) << name << " corner " << k;
                EXPECT_NEAR(uv[k + 3], v, 1e-4) << name << " corner " << k;
            }
        });
    };
    Tent needles;
    BuildNeedlesAndCap(needles);
    check(needles, "needles and cap");
    TinyTent tiny(1000, 0);
    check(tiny, "tiny triangle");
}

bool FactoryHearsCorners(MStlBase& mesh)
{
    const auto& corner = mesh.GetCallbackTable()->GetList(STL_EVENT_CORNER_REPLACED);
    return std::count(corner.begin(), corner.end(), mesh.FindTextureFactory()) == 1;
}

// The texture factory's own corner handling would overwrite what the texture updater
// writes on a merge: it is off while the filter edits and back afterwards.
TEST(SharpTriangleFilter, FactoryCornerHandlingPausedForTheRun)
{
    InstalledOperations ops;
    ops.fake->cost = 1e9;
    Tent tent;
    BuildNeedlesAndCap(tent);
    tent.mesh.GetTextureFactory();
    ASSERT_TRUE(FactoryHearsCorners(tent.mesh));
    int heardDuringRun = 0;
    ops.fake->onPlan = [&] { heardDuringRun += FactoryHearsCorners(tent.mesh); };
    MStlBaseContainer all(&tent.mesh);
    MSharpTriangleFilter<MStlBaseContainer> filter(all, false, 10.0);
    EXPECT_TRUE(filter.Run());
    EXPECT_EQ(ops.fake->planned.size(), 3u);
    EXPECT_EQ(heardDuringRun, 0);
    EXPECT_TRUE(FactoryHearsCorners(tent.mesh));
}

TEST(SharpTriangleFilter, AbortTearsDown)
{
    Tent tent;
    BuildNeedlesAndCap(tent);
    MStlTextureFactory& factory = tent.mesh.GetTextureFactory();
    const auto& corner = tent.mesh.GetCallbackTable()->GetList(STL_EVENT_CORNER_REPLACED);
    ASSERT_NE(std::find(corner.begin(), corner.end(), &factory), corner.end());
    const size_t masks = tent.mesh.GetMasks().GetAllMasks().size();
    const auto before = fixtures::Layout(tent.mesh);
    MStlBaseContainer all(&tent.mesh);
    MSharpTriangleFilter<MStlBaseContainer> filter(all, false, 10.0);
    filter.SetProgressDelegate(boost::shared_ptr<IProgressDelegate>(new CancelAtStart));
    EXPECT_FALSE(filter.Run());
    EXPECT_EQ(tent.mesh.GetMasks().GetAllMasks().size(), masks);
    EXPECT_EQ(std::count(corner.begin(), corner.end(), &factory), 1);
    EXPECT_EQ(fixtures::Layout(tent.mesh), before);
}

// Modes 0-3 over every handled operand kind; the fixture's triangles live in a surface of a
// sub-feature and are all marked.
TEST(SmallTrianglesFilterOperator, ModesOverOperandKinds)
{
    using Op = MStlOperatorSmallTrianglesFilter;
    const int32_t kinds[] = {MStlOperand::KIND_MESH, MStlOperand::KIND_TRIANGLE_LIST, MStlOperand::KIND_SURFACE,
                             MStlOperand::KIND_FEATURE, MStlOperand::KIND_MARKED_TRIANGLES};
    for (int32_t kind : kinds)
        for (int32_t mode : {Op::MODE_REPAIR, Op::MODE_DELETE, Op::MODE_MARK, Op::MODE_COUNT}) {
            const std::string what = "kind " + std::to_string(kind) + " mode " + std::to_string(mode);
            Tent tent;
            BuildNeedlesAndCap(tent);
            const bool marked = kind == MStlOperand::KIND_MARKED_TRIANGLES;
            if (marked)
                tent.mesh.MarkAllTriangles();
            void* target = kind == MStlOperand::KIND_TRIANGLE_LIST ? static_cast<void*>(&tent.surface->GetTriangles())
                           : kind == MStlOperand::KIND_SURFACE     ? static_cast<void*>(tent.surface)
                           : kind == MStlOperand::KIND_FEATURE     ? static_cast<void*>(tent.feature)
                                                                   : static_cast<void*>(&tent.mesh);
            const auto before = fixtures::Layout(tent.mesh);
            const uint32_t triangles = tent.mesh.CountTriangles();
            Op op;
            op.SetOperand(MStlOperand(target, kind));
            op.distance = 10.0;
            op.mode = mode;
            EXPECT_TRUE(op.Run()) << what;
            switch (mode) {
            case Op::MODE_REPAIR:
                ExpectValid(tent.mesh, what);
                EXPECT_EQ(CountSharp(tent.mesh, 10.0), 0) << what;
                break;
            case Op::MODE_DELETE:
                EXPECT_EQ(tent.mesh.CountTriangles(), triangles - 3) << what;
                ExpectValid(tent.mesh, what);
                break;
            case Op::MODE_MARK: {
                EXPECT_EQ(fixtures::Layout(tent.mesh), before) << what;
                int count = 0;
                tent.mesh.ForEachTriangle([&](MStlTriangle* t) { count += t->IsMarked(); });
                EXPECT_EQ(count, marked ? int(triangles) : 3) << what;
                break;
            }
            case Op::MODE_COUNT:
                EXPECT_EQ(op.sharpCount, 3) << what;
                EXPECT_EQ(fixtures::Layout(tent.mesh), before) << what;
                break;
            }
            if (mode != Op::MODE_COUNT) {
                EXPECT_EQ(op.sharpCount, 0) << what;
            }
        }
    MStlBase mesh;
    Op op;
    op.SetOperand(MStlOperand(&mesh, 13));
    EXPECT_FALSE(op.Run());
}

// Two tents with three sharp triangles each: one in a surface of a sub-feature, one lifted
// into the root's default surface. Each container counts only its own.
TEST(SmallTrianglesFilterOperator, ContainersHoldOnlyTheirTriangles)
{
    Tent tent;
    BuildNeedlesAndCap(tent);
    MStlSurface* sub = tent.surface;
    tent.surface = tent.mesh.GetDefaultSurface();
    tent.lift = 10000;
    BuildNeedlesAndCap(tent);
    for (MStlTriangle* t = sub->GetTriangles().GetHead(); t; t = t->Next())
        t->Mark();
    MStlFeature* root = &tent.mesh.GetSurfaceList();
    struct Case {
        const char* name;
        void* target;
        int32_t kind;
        int sharp;
    };
    const Case cases[] = {
        {"mesh", &tent.mesh, MStlOperand::KIND_MESH, 6},
        {"sub-feature's surface", sub, MStlOperand::KIND_SURFACE, 3},
        {"default surface's list", &tent.surface->GetTriangles(), MStlOperand::KIND_TRIANGLE_LIST, 3},
        {"sub-feature", tent.feature, MStlOperand::KIND_FEATURE, 3},
        {"root feature: its own surfaces only", root, MStlOperand::KIND_FEATURE, 3},
        {"marked: the sub-feature's triangles", &tent.mesh, MStlOperand::KIND_MARKED_TRIANGLES, 3},
    };
    for (const Case& c : cases) {
        MStlOperatorSmallTrianglesFilter op;
        op.SetOperand(MStlOperand(c.target, c.kind));
        op.distance = 10.0;
        op.mode = MStlOperatorSmallTrianglesFilter::MODE_COUNT;
        EXPECT_TRUE(op.Run()) << c.name;
        EXPECT_EQ(op.sharpCount, c.sharp) << c.name;
    }
}

// Noisy height fields with points pulled next to their neighbours: every repair run leaves
// a valid mesh, with and without deletion.
TEST(SharpTriangleFilter, NoisyMeshesStayValid)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> noise(-40, 40);
        std::uniform_int_distribution<int> pull(0, 3);
        const int n = 24;
        MStlBase mesh;
        std::vector<MStlPoint*> grid;
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                int32_t x = i * 100, y = j * 100, z = noise(random) * ((i + j) % 3);
                if (pull(random) == 0) { // next to the previous point of the row
                    x = i ? (i - 1) * 100 + noise(random) / 8 + 6 : x;
                    z = grid.empty() ? z : grid.back()->z + noise(random) / 10;
                }
                grid.push_back(mesh.AddPoint(x, y, z, true));
            }
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                MStlPoint* a = grid[j * (n + 1) + i];
                MStlPoint* b = grid[j * (n + 1) + i + 1];
                MStlPoint* c = grid[(j + 1) * (n + 1) + i + 1];
                MStlPoint* d = grid[(j + 1) * (n + 1) + i];
                mesh.AddTriangle(a, b, c);
                mesh.AddTriangle(a, c, d);
            }
        ASSERT_GT(CountSharp(mesh, 20.0), 10) << seed;
        MStlOperatorSmallTrianglesFilter op;
        op.SetOperand(MStlOperand(&mesh, MStlOperand::KIND_MESH));
        op.distance = 20.0;
        op.mode = seed % 2 ? MStlOperatorSmallTrianglesFilter::MODE_REPAIR
                           : MStlOperatorSmallTrianglesFilter::MODE_DELETE;
        EXPECT_TRUE(op.Run()) << seed;
        ExpectValid(mesh, "seed " + std::to_string(seed));
    }
}

namespace {

// An octahedron of outward faces around the origin with corners at +-100 on each axis;
// without the face of the octant (+, +, +) when `open`.
void AddOctahedron(MStlBase& m, bool open)
{
    for (int sx : {1, -1})
        for (int sy : {1, -1})
            for (int sz : {1, -1}) {
                if (open && sx > 0 && sy > 0 && sz > 0)
                    continue;
                const int32_t x[3] = {100 * sx, 0, 0}, y[3] = {0, 100 * sy, 0}, z[3] = {0, 0, 100 * sz};
                if (sx * sy * sz > 0)
                    m.AddTriangle(x, y, z);
                else
                    m.AddTriangle(x, z, y);
            }
}

void AddTetrahedron(MStlBase& m)
{
    const int32_t o[3] = {0, 0, 0}, x[3] = {100, 0, 0}, y[3] = {0, 100, 0}, z[3] = {0, 0, 100};
    m.AddTriangle(o, y, x);
    m.AddTriangle(o, x, z);
    m.AddTriangle(o, z, y);
    m.AddTriangle(x, y, z);
}

} // namespace

TEST(SharpTriangleFilter, MergesThatWouldOpenOrFoldAClosedSurfaceAreRefused)
{
    struct Case {
        std::string name;
        std::function<void(MStlBase&)> build;
        std::array<int32_t, 3> target, merged;
        bool allowed;
    };
    const Case cases[] = {
        {"an edge of a closed octahedron", [](MStlBase& m) { AddOctahedron(m, false); }, {100, 0, 0}, {0, 100, 0}, true},
        {"opposite corners of a closed octahedron", [](MStlBase& m) { AddOctahedron(m, false); }, {0, 0, 100},
         {0, 0, -100}, false},
        {"an edge of a tetrahedron folds it flat", AddTetrahedron, {0, 0, 0}, {100, 0, 0}, false},
        {"an open surface may be closed by a merge", [](MStlBase& m) { AddOctahedron(m, true); }, {0, 0, 100},
         {0, 0, -100}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        c.build(mesh);
        MStlPoint* target = mesh.FindPoint(c.target[0], c.target[1], c.target[2]);
        MStlPoint* merged = mesh.FindPoint(c.merged[0], c.merged[1], c.merged[2]);
        ASSERT_TRUE(target && merged);
        EXPECT_EQ(MergeKeepsClosed(target, merged), c.allowed);
        EXPECT_EQ(MergeKeepsClosed(merged, target), c.allowed);
    }
}
