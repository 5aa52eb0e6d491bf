// The slice preview stepping through heights: 100 steps of 0.1 mm up a platform of tori
// (4M triangles in all, as one part, four, sixteen or sixty-four), each step the view's cuts of every
// part through SlicePreviewCuts (the cuts of different meshes on several threads), beside
// the plain plane cut of each part in turn at the same heights. Before timing, every part's
// cut at the middle height must be the torus's rings, closed, the same by both ways.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/polygon2d/ContourLayer.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/SliceContourConversion.h"
#include "slicing/layers/M2DSlice.h"
#include "slicing/slicer/MSliceFrontEnds.h"
#include "ui/view/SlicePreviewCuts.h"

namespace {

constexpr int64_t kTriangles = 4000000;
constexpr int32_t kStep = 1000; // 0.1 mm
constexpr int kSteps = 100;
const benchmeshes::TorusShape kShape{400000, 200000, 0, 0}; // 40 mm and 20 mm: 40 mm tall

// `count` tori side by side, never freed (the meshes stand on process-wide stores).
const std::vector<SlicePreviewCuts::Source>& PlatformOf(int count)
{
    static std::vector<SlicePreviewCuts::Source>* platforms[65] = {};
    std::vector<SlicePreviewCuts::Source>*& p = platforms[count];
    if (!p) {
        p = new std::vector<SlicePreviewCuts::Source>;
        for (int i = 0; i < count; ++i) {
            benchmeshes::TorusShape shape = kShape;
            shape.cx = 1300000.0 * (i % 4);
            shape.cy = 1300000.0 * (i / 4);
            auto* mesh = new MStlBase;
            benchmeshes::Build(*mesh, benchmeshes::TorusSoup(kTriangles / count, false, shape));
            p->push_back({new CorvanCore::Part(mesh), mesh});
        }
    }
    return *p;
}

int32_t HeightOf(int step) { return -kSteps / 2 * kStep + step * kStep; }

int ClosedContours(const M2DSliceContourLayer& layer, bool& allClosed)
{
    int n = 0;
    for (const M2DSliceContour* c = layer.head; c; c = c->next, ++n)
        allClosed = allClosed && c->closed;
    return n;
}

// The plain cut: one part at one height straight from the slicer.
void PlainCut(const SlicePreviewCuts::Source& source, int32_t height, M2DSliceContourLayer& layer)
{
    LIST_CONTOUR list;
    InitListContour(&list);
    list.value = height;
    if (SliceToContourLayer(height, source.mesh, &source.part->GetTransformation(), list.contours))
        CorvanCore::ContourListToLayer(list, layer);
    ClearListContour(&list);
}

// Empty when every part's cut at the middle height is two closed rings by both ways.
std::string Check(const std::vector<SlicePreviewCuts::Source>& parts)
{
    SlicePreviewCuts cuts;
    const std::vector<const M2DSliceContourLayer*> shown = cuts.Update(parts, 0);
    if (shown.size() != parts.size())
        return "not one cut per part";
    for (size_t i = 0; i < parts.size(); ++i) {
        M2DSliceContourLayer plain;
        PlainCut(parts[i], 0, plain);
        bool closed = true;
        if (ClosedContours(*shown[i], closed) != 2 || ClosedContours(plain, closed) != 2 || !closed)
            return "a cut is not the torus's two closed rings";
    }
    return {};
}

void Report(benchmark::State& state)
{
    state.counters["steps"] = double(kSteps);
    state.counters["per triangle and step"] =
        benchmark::Counter(double(kTriangles) * kSteps * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// range(0): parts.
void BM_PreviewSteps(benchmark::State& state)
{
    const auto& parts = PlatformOf(int(state.range(0)));
    if (const std::string fault = Check(parts); !fault.empty()) {
        state.SkipWithError(fault.c_str());
        return;
    }
    for (auto _ : state) {
        SlicePreviewCuts cuts;
        for (int step = 0; step < kSteps; ++step)
            benchmark::DoNotOptimize(cuts.Update(parts, HeightOf(step)));
    }
    Report(state);
}
BENCHMARK(BM_PreviewSteps)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlainCutsOneAfterAnother(benchmark::State& state)
{
    const auto& parts = PlatformOf(int(state.range(0)));
    if (const std::string fault = Check(parts); !fault.empty()) {
        state.SkipWithError(fault.c_str());
        return;
    }
    for (auto _ : state)
        for (int step = 0; step < kSteps; ++step)
            for (const SlicePreviewCuts::Source& part : parts) {
                M2DSliceContourLayer layer;
                PlainCut(part, HeightOf(step), layer);
                benchmark::DoNotOptimize(layer.head);
            }
    Report(state);
}
BENCHMARK(BM_PlainCutsOneAfterAnother)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
