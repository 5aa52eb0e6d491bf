// The per-mesh container cache: what rebuilds when, the stream modes it picks, and its
// place in an item's properties.
#include <gtest/gtest.h>

#include "RecordingRenderer.h"
#include "TestPreferences.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/PropertyCollection.h"
#include "model/scene/render/RenderingContext.h"
#include "model/scene/render/RenderingData.h"
#include "render/mesh/MeshContainers.h"
#include "render/mesh/ReducedTriangles.h"

using namespace CorvanCore;

namespace {

// A strip of n triangles in the z = 0 plane, facing +z.
void AddStrip(MStlBase& mesh, int n)
{
    // The corners run counter-clockwise seen from above, which gives the +z normal. The
    // point-cloud test relies on this order.
    for (int i = 0; i < n; ++i) {
        const int32_t x = i * 10;
        mesh.AddTriangle(mesh.AddPoint(x, 0, 0), mesh.AddPoint(x + 10, 0, 0), mesh.AddPoint(x, 10, 0));
    }
}

// A welded grid of n x n quads in the z = 0 plane, two triangles each.
void AddGrid(MStlBase& mesh, int n)
{
    std::vector<MStlPoint*> points;
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x)
            points.push_back(mesh.AddPoint(x * 10, y * 10, 0));
    // The points lie row by row with n + 1 to a row. For n = 160, p(3, 2) is points[2 * 161 + 3],
    // index 325.
    auto p = [&](int x, int y) { return points[size_t(y) * size_t(n + 1) + size_t(x)]; };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Both triangles run the same way round the quad and share its diagonal from p(x, y)
            // to p(x + 1, y + 1), so the whole grid faces one way.
            mesh.AddTriangle(p(x, y), p(x + 1, y), p(x + 1, y + 1));
            mesh.AddTriangle(p(x, y), p(x + 1, y + 1), p(x, y + 1));
        }
}

// Holds what a draw call needs. The back-end is declared ahead of the context that points at its
// renderer, so it is destroyed after it. Tests create their StlRenderingData after the fixture and
// the mesh, so the cache goes first.
struct Fixture {
    explicit Fixture(int typeId = kRenderOpenGLGeneric) : backEnd(typeId) { context.renderer = backEnd.renderer; }
    scenetest::RecordingBackEnd backEnd;
    FixedRenderingContext context;
    StlMaterial options;
};

TEST(RenderingData, OnlyAChangedTrackerOrAnotherVariantRebuilds)
{
    Fixture f;
    MStlBase mesh;
    AddStrip(mesh, 4);
    StlRenderingData data(&mesh);
    f.options.SetRenderFlag(StlMaterial::kFaces, true);
    data.DrawPlain(&f.context, f.options);
    data.DrawPlain(&f.context, f.options);
    // The second call finds the same variant and no tracker moved, so it draws from the first
    // call's container.
    EXPECT_EQ(data.GetBuildCount(), 1);
    data.DrawColored(&f.context, f.options);
    EXPECT_EQ(data.GetPlain(), nullptr); // one triangle container at a time
    data.DrawPlain(&f.context, f.options);
    // Each switch between plain and coloured drops the other container, so plain, coloured, plain
    // costs three builds even though the mesh never changed.
    EXPECT_EQ(data.GetBuildCount(), 3);
    EXPECT_EQ(data.GetColored(), nullptr);

    const float black[4] = {0, 0, 0, 1};
    data.DrawWireframe(&f.context, black);
    const int before = data.GetBuildCount();
    // Hiding a triangle changes the visibility tracker only.
    MStlTriangle* first = nullptr;
    // The walk visits every triangle; the conditional keeps the first pointer and ignores the
    // later ones.
    mesh.ForEachTriangle([&](MStlTriangle* t) { first = first ? first : t; });
    first->attributes[1] &= uint8_t(~STL_TRI_VISIBLE);
    // The cache looks at the trackers and not at the triangles, so code that clears the visible
    // bit by hand has to mark the tracker as well, or the old container goes on being drawn.
    mesh.GetTracker(TrackVisibility).MarkChanged();
    auto* wireframe = data.GetWireframe();
    data.DrawWireframe(&f.context, black);
    data.DrawPlain(&f.context, f.options);
    EXPECT_EQ(data.GetWireframe(), wireframe);
    // One build for the triangles and none for the edges: the wireframe container does not depend
    // on visibility.
    EXPECT_EQ(data.GetBuildCount(), before + 1);
    // Moving geometry rebuilds both.
    mesh.AddTriangle(mesh.AddPoint(0, 0, 50), mesh.AddPoint(10, 0, 50), mesh.AddPoint(0, 10, 50));
    data.DrawWireframe(&f.context, black);
    data.DrawPlain(&f.context, f.options);
    // Two more builds, one for the wireframe and one for the triangles, since the added triangle
    // concerns both.
    EXPECT_EQ(data.GetBuildCount(), before + 3);
}

TEST(RenderingData, FastFramesDrawOneClusteredCopyOfAMeshOverTheBudget)
{
    scenetest::TestPreferences prefs;
    // A budget of a hundred frames a second is below the floor: the floor counts.
    prefs.SetValue(L"Visualisation/Renderer", L"minimum_framerate", 100.0f);
    Application app;
    // Zero stands for no limit here, not for a budget of no triangles; full frames draw a mesh of
    // any size.
    EXPECT_EQ(FastFrameTriangleBudget(), 0u) << "no budget outside fast frames";
    Fixture f;
    f.options.SetRenderFlag(StlMaterial::kFaces, true);
    MStlBase large, small;
    AddGrid(large, 160); // 51 200 triangles, over the floor
    AddStrip(small, 10);
    StlRenderingData data(&large), smallData(&small);
    data.DrawPlain(&f.context, f.options);
    // Kept to compare by address later: a rebuild during the fast frames would show as a different
    // container or a higher build count.
    IVVertexContainerSTLDataTriangles* full = data.GetPlain();
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(data.GetReduced(), nullptr) << "full frames draw the mesh";

    app.GetRenderSettings().fastFrame = true;
    // A demand of 100 frames a second would allow fewer triangles than the floor, so the result is
    // the floor itself.
    EXPECT_EQ(FastFrameTriangleBudget(), kFastFrameTriangleFloor);
    data.DrawPlain(&f.context, f.options);
    // Draw and DrawPlain share the one reduced copy. With the full container from before, that
    // makes two builds after both calls.
    data.Draw(&f.context, f.options, true, true);
    smallData.DrawPlain(&f.context, f.options);
    ASSERT_NE(data.GetReduced(), nullptr);
    EXPECT_EQ(data.GetBuildCount(), 2) << "the copy is made once";
    EXPECT_GT(data.GetReduced()->GetTriangleCount(), 0u);
    // The copy aims below the budget, at no more than three quarters of the floor.
    EXPECT_LE(data.GetReduced()->GetTriangleCount(), kFastFrameTriangleFloor * 3 / 4);
    EXPECT_EQ(data.GetPlain(), full) << "the mesh's own containers stay for the next full frame";
    EXPECT_EQ(smallData.GetReduced(), nullptr) << "a mesh within the budget draws itself";
    EXPECT_NE(smallData.GetPlain(), nullptr);

    app.GetRenderSettings().fastFrame = false;
    data.DrawPlain(&f.context, f.options);
    // The full container was kept through the fast frames and the mesh has not changed, so
    // switching back costs nothing.
    EXPECT_EQ(data.GetBuildCount(), 2) << "the full frame after needs no rebuild";
    // A change of the geometry makes a new copy at the next fast frame.
    large.AddTriangle(large.AddPoint(0, 0, 50), large.AddPoint(10, 0, 50), large.AddPoint(0, 10, 50));
    app.GetRenderSettings().fastFrame = true;
    const auto* before = data.GetReduced();
    data.DrawPlain(&f.context, f.options);
    // Only the copy is rebuilt. The full container is out of date as well by now, but a fast frame
    // does not spend a build on it.
    EXPECT_EQ(data.GetBuildCount(), 3);
    EXPECT_NE(data.GetReduced(), before);
    app.GetRenderSettings().fastFrame = false;
}

TEST(RenderingData, StaticStreamsFromAThousandTrianglesWhenAsked)
{
    scenetest::TestPreferences prefs;
    prefs.SetValue(L"Visualisation/Renderer", L"static_vertex_arrays", true);
    struct Case {
        int triangles;
        bool staticArrays;
        bool dynamic;
    };
    // The limit is inclusive: 999 triangles stay dynamic although static arrays are asked for,
    // 1000 become static, and 1000 without the preference stay dynamic.
    const Case cases[] = {{999, true, true}, {1000, true, false}, {1000, false, true}};
    for (const Case& c : cases) {
        // Set before the first draw of this case, because the container built there takes its
        // stream mode from the preference.
        prefs.SetValue(L"Visualisation/Renderer", L"static_vertex_arrays", c.staticArrays);
        Fixture f;
        MStlBase mesh;
        AddStrip(mesh, c.triangles);
        StlRenderingData data(&mesh);
        f.options.SetRenderFlag(StlMaterial::kFaces | StlMaterial::kSmooth, true);
        data.DrawPlain(&f.context, f.options);
        ASSERT_NE(data.GetPlain(), nullptr);
        EXPECT_EQ(data.GetPlain()->IsDynamic(), c.dynamic) << c.triangles << c.staticArrays;
        // Smooth shading does not depend on the stream mode, so it must hold in all three cases.
        EXPECT_TRUE(data.GetPlain()->IsSmooth());
    }
}

TEST(RenderingData, SoftwareRendererNeverSmooth)
{
    // The type of the renderer overrides both choices: the smooth flag is ignored, and the
    // container is not dynamic although two triangles are far below the limit for static streams.
    Fixture f(kRenderSoftware);
    MStlBase mesh;
    AddStrip(mesh, 2);
    StlRenderingData data(&mesh);
    f.options.SetRenderFlag(StlMaterial::kFaces | StlMaterial::kSmooth, true);
    data.DrawPlain(&f.context, f.options);
    ASSERT_NE(data.GetPlain(), nullptr);
    EXPECT_FALSE(data.GetPlain()->IsSmooth());
    EXPECT_FALSE(data.GetPlain()->IsDynamic());
}

TEST(RenderingData, AnItemsCacheFollowsItsMesh)
{
    PropertyCollection item;
    // Held by pointer so that this mesh can be destroyed halfway through while the item and its
    // cache live on.
    auto a = std::make_unique<MStlBase>();
    MStlBase b;
    StlRenderingData* first = GetOrCreateRenderingData(item, a.get());
    // Asking again with the same mesh returns the existing cache, so the containers built in it
    // are kept from one draw to the next.
    EXPECT_EQ(GetOrCreateRenderingData(item, a.get()), first);
    StlRenderingData* other = GetOrCreateRenderingData(item, &b);
    EXPECT_EQ(other->GetMesh(), &b);
    // Copies of the item never take the cache.
    PropertyCollection copy(item);
    EXPECT_EQ(copy.GetProperty(L"RenderingData"), nullptr);
    // A cache whose mesh is gone is replaced, even for a new mesh at the same address.
    StlRenderingData* onA = GetOrCreateRenderingData(item, a.get());
    a.reset();
    // The cache object still belongs to the item and can be read; it notices the end of its mesh
    // and reports itself unbound instead of keeping a dangling pointer.
    EXPECT_FALSE(onA->IsBound());
    // Removes the property altogether, and does so for an unbound cache too.
    DiscardRenderingData(item);
    EXPECT_EQ(item.GetProperty(L"RenderingData"), nullptr);
}

TEST(RenderingData, WireframeBuildKeepsTheTriangleWorkBytes)
{
    Fixture f;
    MStlBase mesh;
    AddStrip(mesh, 3);
    // Done before the bytes are filled in, so that whatever happens to them afterwards is the work
    // of the draw alone.
    mesh.EnsureWireframe();
    mesh.ForEachTriangle([](MStlTriangle* t) {
        // Two different patterns, so swapped bytes would be noticed as well as lost ones.
        t->attributes[2] = 0x5A;
        t->attributes[3] = 0xA5;
    });
    StlRenderingData data(&mesh);
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
    data.DrawWireframe(&f.context, grey);
    ASSERT_FALSE(f.backEnd.log.batches.empty());
    EXPECT_EQ(f.backEnd.log.batches.back().kind, 'l');
    // Shows that edges really were built and drawn; without it the byte checks could pass on a
    // call that did nothing.
    EXPECT_FALSE(f.backEnd.log.batches.back().vertices.empty());
    mesh.ForEachTriangle([](MStlTriangle* t) {
        EXPECT_EQ(t->attributes[2], 0x5A);
        EXPECT_EQ(t->attributes[3], 0xA5);
    });
}

TEST(RenderingData, PointCloudKeepsVerticesFacingTheViewer)
{
    Fixture f;
    MStlBase mesh;
    AddStrip(mesh, 1);
    mesh.AddTriangle(mesh.AddPoint(0, 0, 100), mesh.AddPoint(0, 10, 100), mesh.AddPoint(10, 0, 100)); // faces -z
    mesh.AddPoint(500, 500, 500, true);                                                               // loose
    StlRenderingData data(&mesh);
    MMTransformMatrix identity;
    data.DrawPoints(&f.context, identity);
    ASSERT_EQ(f.backEnd.log.batches.size(), 1u);
    const auto& points = f.backEnd.log.batches[0].vertices;
    EXPECT_EQ(f.backEnd.log.batches[0].kind, 'p');
    // Three corners of the strip's triangle plus the loose point. The three corners at z = 100
    // belong to a triangle facing away and are dropped.
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points.back().position[0], 500.f);
    // The loose point has no triangle to take a direction from. It is kept all the same, after the
    // others, with -1 as the z of its normal.
    EXPECT_EQ(points.back().normal[2], -1.f);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(points[i].position[2], 0.f);
}

// A compact mesh's cloud takes the vertices whose first triangle faces the viewer; above
// 30000 vertices every step-th of them, the step n / 30000.
TEST(RenderingData, CompactCloudsThinToAboutThirtyThousandPoints)
{
    struct Case {
        int side;         // a side x side grid of vertices in the z = 0 plane
        bool facing;      // its triangles face +z, towards the default viewer
        size_t points;
    };
    // 300 x 300 is 90000 vertices, step 3, so 30000 remain; 100 x 100 is 10000, under the limit,
    // so each vertex is kept. Facing away leaves none, whatever the size.
    for (const Case& c : {Case{300, true, 30000}, Case{300, false, 0}, Case{100, true, 10000}}) {
        Fixture f;
        MStlBase mesh;
        // The storage state is switched while the mesh is still empty; points and triangles then
        // go straight into the compact store.
        mesh.GetHybrid().SetStorageState(MStlStorageState::Compact);
        ASSERT_EQ(mesh.GetStorageState(), MStlStorageState::Compact);
        MStlCompact& compact = mesh.GetHybrid().GetCompact();
        for (int y = 0; y < c.side; ++y)
            for (int x = 0; x < c.side; ++x)
                compact.AppendCompactPoint(x * 10, y * 10, 0, 0);
        std::vector<uint32_t> corners;
        for (int y = 0; y + 1 < c.side; ++y)
            for (int x = 0; x + 1 < c.side; ++x) {
                // The corners of a quad by vertex index, d and e one row above a and b. With side
                // 100 the quad at x = 2, y = 1 has a = 102, b = 103, d = 202, e = 203.
                const uint32_t a = uint32_t(y * c.side + x), b = a + 1, d = a + uint32_t(c.side), e = d + 1;
                // The second list names the same triangles with two corners exchanged, which turns
                // the normals to -z and leaves the shape alone.
                for (uint32_t k : c.facing ? std::vector<uint32_t>{a, b, e, a, e, d} : std::vector<uint32_t>{a, e, b, a, d, e})
                    corners.push_back(k);
            }
        // The second argument counts triangles, not indices, hence the division by three.
        compact.AddTriangles(corners.data(), uint32_t(corners.size() / 3));
        StlRenderingData data(&mesh);
        data.DrawPoints(&f.context, MMTransformMatrix());
        // A batch is recorded even when no vertex faces the viewer; it is just empty.
        ASSERT_EQ(f.backEnd.log.batches.size(), 1u) << c.side;
        const auto& points = f.backEnd.log.batches[0].vertices;
        EXPECT_EQ(points.size(), c.points) << c.side << c.facing;
        if (points.size() > 1) { // every third vertex of the grid
            EXPECT_NEAR(points[0].normal[2], 1.f, 1e-6f);
            // With step 3 the second point drawn is vertex 3 of the first row, at x = 30; with
            // step 1 it is vertex 1, at x = 10.
            EXPECT_EQ(points[1].position[0], c.side == 300 ? 30.f : 10.f);
        }
    }
}

} // namespace
