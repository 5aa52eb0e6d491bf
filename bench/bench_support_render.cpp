// The supports' render cache on a 1 M-triangle part whose support has 50 to 400 surfaces and
// 10^4 to 10^5 wall segments, through a back-end whose streams only count what they are
// given: an unchanged frame (the cached streams drawn again, nothing written), a frame after
// the mesh changed (every wall quad and structure triangle written again; items: segments,
// so the time per segment shows whether the refill stays flat), and beside them the plain
// bound of the refill, the same quads written into one vertex array. Each benchmark checks
// its result (the quads written) before timing.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/RenderingContext.h"
#include "render/RenderFactory.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/PlaneProfile.h"
#include "support/SupportPlane.h"
#include "support/editing/view/SupportDrawing.h"
#include "support/editing/view/SupportRenderCache.h"

namespace {

struct SupportCounts {
    int64_t triangles = 0;
    int64_t lines = 0;
    int64_t renders = 0;
};
SupportCounts g_support;

template <class V> class SupportCountingStream : public IIVVertexStream<V> {
public:
    bool HasData() override { return true; }
    void Clear() override {}
    void Render() override { ++g_support.renders; }
    void BeginTriangles() override {}
    void BeginLines() override {}
    void BeginPoints() override {}
    void End() override {}
    void AddTriangle(const V&, const V&, const V&) override { ++g_support.triangles; }
    void AddLine(const V&, const V&) override { ++g_support.lines; }
    void AddPoint(const V&) override {}
};

class SupportCountingStub : public IIVRenderFactoryStub {
public:
    bool Init(int typeId) override
    {
        m_render = std::make_unique<IVRender>(typeId);
        return true;
    }
#define BENCH_SUPPORT_CREATOR(V)                                                                            \
    IIVVertexStream<V>* CreateVertexStream(VertexFormatTag<V>, bool, bool) override                         \
    {                                                                                                       \
        return new SupportCountingStream<V>();                                                              \
    }
    IV_FOR_EACH_VERTEX_FORMAT(BENCH_SUPPORT_CREATOR)
#undef BENCH_SUPPORT_CREATOR
};

// One part of 1 M triangles in the application, drawn through the counting back-end; kept
// to the end of the process (meshes outlive the registries' exit clean-up).
struct SupportScene {
    SupportScene()
    {
        auto stub = std::make_unique<SupportCountingStub>();
        stub->Init(kRenderOpenGLGeneric);
        renderer = stub->GetRender();
        SetCurrentRenderFactoryStub(std::move(stub));
        auto* mesh = new MStlBase();
        benchmeshes::Build(*mesh, benchmeshes::TorusSoup(1000000, false));
        part = new CorvanCore::Part(mesh);
        app.GetDatabase()->MoveItemToDataSet(app.GetDatabase()->GetMainDataSet(), part, false);
        app.GetDatabase()->ActivateDataSet(app.GetDatabase()->GetMainDataSet());
        context.renderer = renderer;
    }
    // A fresh support of `surfaces` surfaces with `segments` wall spans between them.
    void MakeSupport(int64_t surfaces, int64_t segments)
    {
        SupportAttachment::Remove(part->GetStl(), nullptr);
        MSupport* support = SupportAttachment::Create(nullptr, part->GetStl())->support;
        const int64_t perSurface = segments / surfaces;
        for (int64_t s = 0; s < surfaces; ++s) {
            MSupportSurface* surface = support->NewSurface(1);
            // Planes of 20 spans each, side by side.
            for (int64_t done = 0; done < perSurface;) {
                auto plane = std::make_unique<SupportPlane>();
                MakePlaneLine(*plane, int32_t(s * 1000), int32_t(done * 10), 200000, 0);
                SupportPlane* added = surface->planes.Append(std::move(plane));
                for (int k = 0; k < 20 && done < perSurface; ++k, ++done) {
                    ProfileSpan* span = TakeSpan();
                    *span = ProfileSpan{0, k / 20.0f, (k + 1) / 20.0f, 0.0f, 0.0f, 50000.0f, 50000.0f};
                    InsertSpanOrdered(span, nullptr, added->profile);
                }
            }
        }
        SupportGeneration::DropAllSupportRenderers();
    }
    void Frame()
    {
        SupportGeneration::SupportPassSettings settings;
        SupportGeneration::DrawSupportsPass(&context, nullptr, settings);
    }

    CorvanCore::Application app;
    IVRender* renderer = nullptr;
    CorvanCore::Part* part = nullptr;
    CorvanCore::FixedRenderingContext context;
};

SupportScene& TheSupportScene()
{
    static auto* scene = new SupportScene;
    return *scene;
}

void SupportArguments(benchmark::internal::Benchmark* b)
{
    for (int64_t surfaces : {50, 400})
        for (int64_t segments : {10000, 100000})
            b->Args({surfaces, segments});
}

void BM_SupportFrameUnchanged(benchmark::State& state)
{
    SupportScene& s = TheSupportScene();
    s.MakeSupport(state.range(0), state.range(1));
    g_support = {};
    s.Frame();
    if (g_support.triangles != 2 * state.range(1)) {
        state.SkipWithError("the first frame did not write every wall quad");
        return;
    }
    g_support = {};
    for (auto _ : state)
        s.Frame();
    if (g_support.triangles != 0 || g_support.lines != 0 || g_support.renders < state.iterations())
        state.SkipWithError("an unchanged frame wrote the walls again");
    state.SetItemsProcessed(state.iterations() * state.range(1));
}
BENCHMARK(BM_SupportFrameUnchanged)->Apply(SupportArguments)->Unit(benchmark::kMicrosecond);

void BM_SupportFrameAfterChange(benchmark::State& state)
{
    SupportScene& s = TheSupportScene();
    s.MakeSupport(state.range(0), state.range(1));
    MChangeTracker& geometry = s.part->GetStl()->GetTracker(TrackGeometry);
    g_support = {};
    for (auto _ : state) {
        geometry.MarkChanged();
        s.Frame();
    }
    if (g_support.triangles != 2 * state.range(1) * int64_t(state.iterations()))
        state.SkipWithError("a changed frame did not write every wall quad again");
    state.SetItemsProcessed(state.iterations() * state.range(1));
}
BENCHMARK(BM_SupportFrameAfterChange)->Apply(SupportArguments)->Unit(benchmark::kMicrosecond);

// The bound of a refill: the same quads' six vertices written into one array.
void BM_PlainQuadArray(benchmark::State& state)
{
    const int64_t segments = state.range(1);
    std::vector<IVVertexPN> vertices;
    vertices.reserve(size_t(segments) * 6);
    for (auto _ : state) {
        vertices.clear();
        for (int64_t i = 0; i < segments; ++i) {
            const float x1 = float(i % 20) * 10000.0f, x2 = x1 + 10000.0f, y = float(i / 20) * 10.0f;
            const IVVertexPN a{{x1, y, 0}, {0, -1, 0}}, b{{x1, y, 50000}, {0, -1, 0}};
            const IVVertexPN c{{x2, y, 0}, {0, -1, 0}}, d{{x2, y, 50000}, {0, -1, 0}};
            vertices.insert(vertices.end(), {a, b, c, c, b, d});
        }
        benchmark::DoNotOptimize(vertices.data());
    }
    if (vertices.size() != size_t(segments) * 6)
        state.SkipWithError("not every quad written");
    state.SetItemsProcessed(state.iterations() * segments);
}
BENCHMARK(BM_PlainQuadArray)->Apply(SupportArguments)->Unit(benchmark::kMicrosecond);

} // namespace
