// The triangle picker: the line test's tolerance and culling, clip planes, the nearest hit
// and corner, many hits, and whole meshes through their trees against a scan of the mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "model/scene/database/DataSet.h"
#include "ui/mouse/TrianglePicker.h"

namespace {

using Iterator = MStlIteratorStlTriangle;

void AddWhole(MStlPick& pick, MStlBase& mesh)
{
    HvnMesh::StlBase::Handle::StlConstHandle handle(&mesh);
    pick.AddRange(handle.TrianglesBegin(), handle.TrianglesEnd());
}

size_t PickAlong(MStlPick& pick, const float o[3], const float d[3], bool backFaces = true, bool visibleOnly = true)
{
    pick.SetRay(o, d, backFaces, visibleOnly);
    EXPECT_FALSE(pick.HasHit());
    pick.Pick();
    return pick.GetHitTriangles().size();
}

} // namespace

TEST(TrianglePicker, LineCullingClippingAndNearest)
{
    // Two triangles sharing the edge x = 0 at z = 0 (normals +z), one higher at z = 20,
    // one seen edge-on (in the plane y = 50) and one hidden at z = -30.
    MStlBase mesh;
    MStlTriangle* left = mesh.AddTriangle(-10, -10, 0, 0, -10, 0, 0, 10, 0);
    MStlTriangle* right = mesh.AddTriangle(0, -10, 0, 10, -10, 0, 0, 10, 0);
    MStlTriangle* high = mesh.AddTriangle(-10, -10, 20, 10, -10, 20, 0, 10, 20);
    MStlTriangle* edgeOn = mesh.AddTriangle(-10, 50, -10, 10, 50, -10, 0, 50, 10); // normal -y
    MStlTriangle* hidden = mesh.AddTriangle(-10, -10, -30, 10, -10, -30, 0, 10, -30);
    hidden->attributes[1] &= uint8_t(~STL_TRI_VISIBLE);
    ASSERT_GT(left->normal[2], 0.f);
    MStlPick pick;
    AddWhole(pick, mesh);

    const float up[3] = {0, 0, 1}, down[3] = {0, 0, -1};
    // Through the shared edge, from between the levels: both, and the higher one; upwards the
    // lower pair wins even though it lies behind the origin, the first in scan order.
    const float edge[3] = {0, 0, 10};
    EXPECT_EQ(PickAlong(pick, edge, down), 3u);
    EXPECT_EQ(pick.GetHitTriangles()[0], left);
    EXPECT_EQ(pick.GetHitTriangles()[1], right);
    EXPECT_EQ(pick.GetHitTriangle(), high);
    EXPECT_EQ(PickAlong(pick, edge, up), 3u);
    EXPECT_EQ(pick.GetHitTriangle(), left);
    float point[3];
    pick.GetHitPoint(point);
    EXPECT_FLOAT_EQ(point[2], 0.f);

    // The hidden triangle counts only when hidden ones may be picked.
    EXPECT_EQ(PickAlong(pick, edge, up, true, false), 4u);
    // Back faces: upwards every face turns away; a ray along y meets only the vertical one,
    // a front face along +y and a back face along -y; seen edge-on it is culled.
    EXPECT_EQ(PickAlong(pick, edge, up, false), 0u);
    EXPECT_EQ(PickAlong(pick, edge, down, false), 3u);
    const float side[3] = {0, 0, 0}, along[3] = {0, 1, 0}, back[3] = {0, -1, 0}, across[3] = {1, 0, 0};
    EXPECT_EQ(PickAlong(pick, side, along, false), 1u);
    EXPECT_EQ(PickAlong(pick, side, back, false), 0u);
    EXPECT_EQ(PickAlong(pick, side, back, true), 1u);
    pick.SetRay(side, across, false, true);
    EXPECT_TRUE(pick.IsCulled(*edgeOn));
    pick.SetRay(side, across, true, true);
    EXPECT_FALSE(pick.IsCulled(*edgeOn));

    // Clip planes: a value of 0 keeps the hit, -1e-9 drops it.
    struct Clip {
        float plane[4];
        size_t hits;
    } clips[] = {{{0, 0, 1, 0}, 3}, {{0, 0, 1, -1e-9f}, 1}, {{0, 0, -1, 20}, 3}, {{0, 0, -1, 19}, 2}};
    for (const Clip& c : clips) {
        pick.ClearClipPlanes();
        pick.AddClipPlane(c.plane);
        EXPECT_EQ(PickAlong(pick, edge, down), c.hits) << c.plane[3];
    }
    pick.ClearClipPlanes();
    pick.ClearRanges();
    EXPECT_EQ(PickAlong(pick, edge, down), 0u);
    pick.Pick();
    EXPECT_FALSE(pick.HasHit());
}

TEST(TrianglePicker, NearestCorner)
{
    struct Case {
        int32_t corners[9];
        float at[2];
        int corner;
    } cases[] = {
        {{0, 0, 0, 10, 0, 0, 5, 100, 0}, {5, 1}, 1},      // d0 = d1 < d2
        {{-100, 0, 0, 0, -5, 0, 0, 5, 0}, {-1, 0}, 2},    // d1 = d2 < d0
        {{0, 0, 0, 100, 0, 0, 0, 100, 0}, {1, 1}, 0},     // d0 strictly nearest
    };
    for (const Case& c : cases) {
        MStlBase mesh;
        MStlTriangle* t = mesh.AddTriangle(c.corners, c.corners + 3, c.corners + 6);
        MStlPick pick;
        AddWhole(pick, mesh);
        const float o[3] = {c.at[0], c.at[1], 5}, d[3] = {0, 0, -1};
        ASSERT_EQ(PickAlong(pick, o, d), 1u);
        EXPECT_EQ(pick.GetNearestCorner(), t->points[c.corner]) << c.corner;
        EXPECT_EQ(pick.GetHitMesh(), &mesh);
    }
}

TEST(TrianglePicker, MoreThan65536Hits)
{
    MStlBase mesh;
    MStlTriangle* last = nullptr;
    for (int32_t z = 0; z < 70000; ++z)
        last = mesh.AddTriangle(-10, -10, z, 10, -10, z, 0, 10, z);
    MStlPick pick;
    AddWhole(pick, mesh);
    const float o[3] = {0, 0, 0}, d[3] = {0, 0, -1};
    EXPECT_EQ(PickAlong(pick, o, d), 70000u);
    EXPECT_EQ(pick.GetNearestIndex(), 69999u);
    EXPECT_EQ(pick.GetHitTriangle(), last);
}

TEST(TrianglePicker, WholeMeshThroughItsTreeMatchesTheScan)
{
    MStlBase mesh;
    const double pi = 3.141592653589793;
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 40; ++j) {
            auto at = [&](int a, int b, int32_t p[3]) {
                const double th = pi * a / 30, ph = 2 * pi * b / 40;
                p[0] = int32_t(std::lround(50000 * std::sin(th) * std::cos(ph)));
                p[1] = int32_t(std::lround(50000 * std::sin(th) * std::sin(ph)));
                p[2] = int32_t(std::lround(50000 * std::cos(th)));
            };
            int32_t a[3], b[3], c[3], e[3];
            at(i, j, a);
            at(i + 1, j, b);
            at(i + 1, j + 1, c);
            at(i, j + 1, e);
            if (i != 29)
                mesh.AddTriangle(a, b, c);
            if (i != 0)
                mesh.AddTriangle(a, c, e);
        }
    MStlPick scan, tree;
    AddWhole(scan, mesh);
    tree.AddMesh(&mesh);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> u(-60000, 60000);
    size_t hits = 0;
    for (int q = 0; q < 200; ++q) {
        const float o[3] = {u(random), u(random), u(random)};
        const float d[3] = {u(random), u(random), u(random)};
        const bool backFaces = q % 2 == 0;
        PickAlong(scan, o, d, backFaces);
        PickAlong(tree, o, d, backFaces);
        ASSERT_EQ(tree.GetHitTriangles(), scan.GetHitTriangles()) << q;
        ASSERT_EQ(tree.HasHit(), scan.HasHit());
        for (size_t i = 0; i < scan.GetHitPoints().size(); ++i)
            EXPECT_EQ(tree.GetHitPoints()[i], scan.GetHitPoints()[i]);
        hits += scan.GetHitTriangles().size();
    }
    EXPECT_GT(hits, 100u);

    CorvanCore::DataSet set;
    MStlPickRPWrapper wrapper(&set);
    wrapper.GetTrianglePicker().AddMesh(&mesh);
    const float o[3] = {1234, 2345, 100000}, d[3] = {0, 0, -1};
    EXPECT_EQ(PickAlong(wrapper.GetTrianglePicker(), o, d), 2u);
}

TEST(TrianglePicker, HitOwnerAndItsGraphLookup)
{
    MStlBase mesh;
    mesh.AddTriangle(-100, -100, 0, 100, -100, 0, 0, 100, 0);
    MStlGraphFeature& graphs = *mesh.GetGraphFeature();
    // Distances from the hit point (0, 0, 0): first graph 5 (an open chain of two edges),
    // second graph 3 and 3 (its first edge wins), third graph 3 as well (a later node).
    MStlGraph* far = graphs.NewGraph();
    MStlPoint* a = mesh.AddPoint(-50, 5, 0, true);
    MStlPoint* b = mesh.AddPoint(50, 5, 0, true);
    MStlPoint* c = mesh.AddPoint(60, 40, 0, true);
    far->GetEdges().AddEdge(a, b);
    far->GetEdges().AddEdge(b, c);
    MStlGraph* nearGraph = graphs.NewGraph();
    MStlPoint* d = mesh.AddPoint(3, -50, 0, true);
    MStlPoint* e = mesh.AddPoint(3, 50, 0, true);
    MStlPoint* f = mesh.AddPoint(-3, 50, 0, true);
    nearGraph->GetEdges().AddEdge(d, e);
    nearGraph->GetEdges().AddEdge(f, mesh.AddPoint(-3, -50, 0, true));
    graphs.NewGraph()->GetEdges().AddEdge(mesh.AddPoint(-50, -3, 0, true), mesh.AddPoint(50, -3, 0, true));

    MStlPick pick;
    AddWhole(pick, mesh);
    // Without a hit there is no owner and nothing to look up.
    const float beside[3] = {500, 0, 10}, down[3] = {0, 0, -1};
    ASSERT_EQ(PickAlong(pick, beside, down), 0u);
    EXPECT_EQ(pick.GetHitListOwner(), nullptr);
    EXPECT_EQ(pick.FindLookupNode(), nullptr);
    EXPECT_TRUE(pick.FindLookupEntry().IsEmpty());
    const float origin[3] = {0, 0, 10};
    ASSERT_EQ(PickAlong(pick, origin, down), 1u);
    ASSERT_TRUE(pick.HasHit());
    ASSERT_NE(pick.GetHitListOwner(), nullptr);
    EXPECT_EQ(pick.GetHitListOwner()->GetMesh(), &mesh);
    ASSERT_NE(pick.GetOwnerLookup(), nullptr);
    EXPECT_EQ(pick.GetOwnerLookup()->CountNodes(), 3u);
    const std::shared_ptr<const MeshQueries::LookupNode> node = pick.FindLookupNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(&node->GetGraph(), nearGraph);
    MeshQueries::LookupEntry entry = pick.FindLookupEntry();
    ASSERT_FALSE(entry.IsEmpty());
    // Edges are linked at the front: the later edge comes first in the graph.
    EXPECT_EQ(entry.first, f);
    EXPECT_EQ(entry.nodeIndex, 1u);
    EXPECT_EQ(entry.edgeIndex, 0u);
    EXPECT_TRUE(entry.firstOpen && entry.secondOpen);

    // A new edge nearer still: the lookup follows the graphs; the chain's shared end is closed.
    far->GetEdges().AddEdge(mesh.AddPoint(0, 1, 0, true), a);
    entry = pick.FindLookupEntry();
    EXPECT_EQ(entry.nodeIndex, 0u);
    EXPECT_EQ(entry.second, a);
    EXPECT_TRUE(entry.firstOpen);
    EXPECT_FALSE(entry.secondOpen);
    // The node found before still holds the lookup it came from.
    EXPECT_EQ(&node->GetGraph(), nearGraph);
}

TEST(TrianglePicker, DraftTriangleUnderAWindowPoint)
{
    // Two meshes: a low triangle and a higher one over it, and one nobody drafted on top.
    MStlBase low, high;
    MStlTriangle* bottom = low.AddTriangle(-100, -100, 0, 100, -100, 0, 0, 100, 0);
    MStlTriangle* top = high.AddTriangle(-100, -100, 50, 100, -100, 50, 0, 100, 50);
    MStlTriangle* hidden = high.AddTriangle(-100, -100, 80, 0, 100, 80, 100, -100, 80); // facing down
    high.AddTriangle(-100, -100, 90, 100, -100, 90, 0, 100, 90); // not a draft
    DraftTriangleSet drafts;
    drafts.triangles = {bottom, top, hidden};
    MMTransformMatrix view; // window = world
    struct Case {
        bool hideTop, hideBack;
        MStlTriangle* hit;
        MStlBase* mesh;
    } cases[] = {{false, false, hidden, &high}, {false, true, top, &high}, {true, true, bottom, &low}};
    for (const Case& c : cases) {
        top->attributes[1] =
            uint8_t(c.hideTop ? top->attributes[1] & ~STL_TRI_VISIBLE : top->attributes[1] | STL_TRI_VISIBLE);
        hidden->attributes[1] =
            uint8_t(c.hideBack ? hidden->attributes[1] & ~STL_TRI_VISIBLE : hidden->attributes[1] | STL_TRI_VISIBLE);
        MStlBase* mesh = nullptr;
        EXPECT_EQ(PickDraftTriangleAt(MMPoint3d<double>(0, 0, 0), &mesh, &drafts, view), c.hit);
        EXPECT_EQ(mesh, c.mesh);
    }
    // Beside every draft triangle, and without draft triangles: nothing.
    MStlBase* mesh = &low;
    EXPECT_EQ(PickDraftTriangleAt(MMPoint3d<double>(500, 0, 0), &mesh, &drafts, view), nullptr);
    EXPECT_EQ(mesh, nullptr);
    EXPECT_EQ(PickDraftTriangleAt(MMPoint3d<double>(0, 0, 0), nullptr, nullptr, view), nullptr);
    // A cursor's copy keeps its triangles when the set changes.
    MStlIteratorDraftTriangle cursor = MStlIteratorDraftTriangle::Begin(drafts);
    drafts.triangles.clear();
    EXPECT_EQ(*cursor, bottom);
}
