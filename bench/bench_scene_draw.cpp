// Scene drawing on large parts, through a back-end whose streams only count what they are
// given (the scene's own cost, not a rasteriser's): a 4 M-triangle part redrawn unchanged
// in view mode 1 with static streams (no container is filled again), 1, 2 and 4 M marked
// triangles streamed over it each frame (items: marked triangles, so the per-triangle times
// show whether the layer stays linear), and point clouds of compact meshes of 1 and 4 M
// triangles, thinned to about 30000 points. Each benchmark checks its result before timing.
#include <benchmark/benchmark.h>

#include <memory>

#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "model/scene/parts/UniquePart.h"
#include "model/scene/render/PartRenderer.h"
#include "model/scene/render/RenderState.h"
#include "model/scene/render/RenderingContext.h"
#include "model/scene/render/RenderingData.h"
#include "render/RenderFactory.h"

namespace {

using namespace CorvanCore;

// What every stream of the process was given.
struct Counts {
    int64_t primitives = 0; // triangles, lines and points added
    int64_t fills = 0;      // groups begun
    int64_t renders = 0;    // stored streams drawn again
};
Counts g_counts;

template <class V> class CountingStream : public IIVVertexStream<V> {
public:
    explicit CountingStream(bool dynamic) : m_dynamic(dynamic) {}
    bool HasData() override { return !m_dynamic && m_stored; }
    void Clear() override { m_stored = false; }
    void Render() override { ++g_counts.renders; }
    void BeginTriangles() override { ++g_counts.fills; }
    void BeginLines() override { ++g_counts.fills; }
    void BeginPoints() override { ++g_counts.fills; }
    void End() override { m_stored = true; }
    void AddTriangle(const V&, const V&, const V&) override { ++g_counts.primitives; }
    void AddLine(const V&, const V&) override { ++g_counts.primitives; }
    void AddPoint(const V&) override { ++g_counts.primitives; }

private:
    bool m_dynamic;
    bool m_stored = false;
};

class CountingStub : public IIVRenderFactoryStub {
public:
    bool Init(int typeId) override
    {
        m_render = std::make_unique<IVRender>(typeId);
        return true;
    }
#define BENCH_COUNTING_CREATOR(V)                                                                           \
    IIVVertexStream<V>* CreateVertexStream(VertexFormatTag<V>, bool dynamic, bool) override                 \
    {                                                                                                       \
        return new CountingStream<V>(dynamic);                                                              \
    }
    IV_FOR_EACH_VERTEX_FORMAT(BENCH_COUNTING_CREATOR)
#undef BENCH_COUNTING_CREATOR
};

// Static streams for large meshes, as a user with that preference on has them.
class BenchPreferences : public IPreferences {
public:
    std::optional<PreferenceValue> FindValue(const std::wstring& chapter, const std::wstring& name) const override
    {
        if (chapter == L"Visualisation/Renderer" && name == L"static_vertex_arrays")
            return PreferenceValue(true);
        return std::nullopt;
    }
    bool SetValue(const std::wstring&, const std::wstring&, const PreferenceValue&) override { return false; }
};

// The application with a 4 M-triangle part, a counting back-end and a camera; kept to the
// end of the process (meshes outlive the dependency registries' exit clean-up).
struct Scene {
    Scene()
    {
        auto stub = std::make_unique<CountingStub>();
        stub->Init(kRenderOpenGLGeneric);
        renderer = stub->GetRender();
        SetCurrentRenderFactoryStub(std::move(stub));
        auto* mesh = new MStlBase();
        benchmeshes::Build(*mesh, benchmeshes::TorusSoup(4000000, false));
        part = new Part(mesh);
        app.GetDatabase()->MoveItemToDataSet(app.GetDatabase()->GetMainDataSet(), part, false);
        GetOrCreatePartMaterial(*part)->SetViewMode(1);
        view.SetViewportRect(0, 0, 1280, 800);
        view.SetViewWindow(-8e6, -8e6, 8e6, 8e6);
        view.SetDepthRange(-8e6, 8e6);
        InitClipPlaneState(clipPlanes, renderer);
        context.renderer = renderer;
        context.viewPoint = &view;
        context.clipPlanes = &clipPlanes;
    }
    StlRenderingData* Cache() const
    {
        PropertyCollection* holder = part->GetUniquePart() ? static_cast<PropertyCollection*>(part->GetUniquePart())
                                                            : static_cast<PropertyCollection*>(part);
        return GetOrCreateRenderingData(*holder, part->GetStl());
    }
    // Marks exactly the first n triangles of the mesh.
    void Mark(int64_t n)
    {
        StlMarking* marking = part->GetMarking();
        marking->UnmarkAll();
        int64_t left = n;
        part->GetStl()->ForEachTriangle([&](MStlTriangle* t) {
            if (left-- > 0)
                marking->Mark(t);
        });
    }

    BenchPreferences preferences;
    Application app;
    IVRender* renderer = nullptr;
    Part* part = nullptr;
    ViewPoint view;
    ClipPlaneState clipPlanes;
    FixedRenderingContext context;
};

Scene& TheScene()
{
    static auto* scene = new Scene;
    return *scene;
}

void BM_RedrawUnchangedPart(benchmark::State& state)
{
    Scene& s = TheScene();
    s.Mark(0);
    s.part->Render(&s.context); // fills the containers
    const int builds = s.Cache()->GetBuildCount();
    if (builds == 0 || !s.Cache()->GetPlain()) {
        state.SkipWithError("the first frame built no container");
        return;
    }
    g_counts = {};
    for (auto _ : state)
        s.part->Render(&s.context);
    if (g_counts.primitives != 0 || s.Cache()->GetBuildCount() != builds || g_counts.renders < state.iterations())
        state.SkipWithError("an unchanged frame filled or rebuilt a container");
    state.counters["fills"] = double(g_counts.primitives);
    state.SetItemsProcessed(state.iterations() * 4000000);
}
BENCHMARK(BM_RedrawUnchangedPart)->Unit(benchmark::kMicrosecond);

void BM_MarkedTriangleOverlay(benchmark::State& state)
{
    Scene& s = TheScene();
    const int64_t marks = state.range(0);
    s.Mark(marks);
    if (int64_t(s.part->GetMarking()->CountMarkedTriangles()) != marks) {
        state.SkipWithError("marking failed");
        return;
    }
    PartRenderer renderer;
    g_counts = {};
    renderer.DrawTriangleOverlay(&s.context, s.part, true);
    if (g_counts.primitives != marks) {
        state.SkipWithError("the overlay did not stream every marked triangle once");
        return;
    }
    for (auto _ : state)
        renderer.DrawTriangleOverlay(&s.context, s.part, true);
    state.SetItemsProcessed(state.iterations() * marks);
}
BENCHMARK(BM_MarkedTriangleOverlay)->Arg(1000000)->Arg(2000000)->Arg(4000000)->Unit(benchmark::kMillisecond);

void BM_CompactPointCloud(benchmark::State& state)
{
    Scene& s = TheScene(); // the back-end and the camera
    static std::unique_ptr<MStlBase> mesh;
    mesh = std::make_unique<MStlBase>();
    benchmeshes::Build(*mesh, benchmeshes::TorusSoup(state.range(0), false));
    mesh->GetHybrid().SetStorageState(MStlStorageState::Compact);
    if (mesh->GetStorageState() != MStlStorageState::Compact) {
        state.SkipWithError("no compact storage");
        return;
    }
    const uint32_t vertices = mesh->GetHybrid().GetCompact().GetPointCount();
    StlRenderingData data(mesh.get());
    g_counts = {};
    data.DrawPoints(&s.context, MMTransformMatrix());
    const int64_t points = g_counts.primitives;
    // About half the torus faces the camera: every step-th facing vertex of n / 30000.
    if (points < 10000 || points > int64_t(kCompactCloudPoints) + 1000) {
        state.SkipWithError("the cloud is not thinned to about 30000 points");
        return;
    }
    for (auto _ : state)
        data.DrawPoints(&s.context, MMTransformMatrix());
    state.counters["vertices"] = double(vertices);
    state.counters["points"] = double(points);
    state.SetItemsProcessed(state.iterations() * vertices);
    mesh.reset();
}
BENCHMARK(BM_CompactPointCloud)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);

} // namespace
