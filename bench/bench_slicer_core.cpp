// Layer after layer through a closed cylinder of fixed cross-section (1000 segments: 2000
// crossing triangles per level) at 1x to 4x height (250k to 1M triangles): the Z-optimised
// standard source, the placed source and the swept compact source, upward and downward, each
// kept across the layers as the slicing operator keeps them. The time per layer should not
// grow with the height. The compact source without a sweep (every triangle classified at
// every layer) is measured beside them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlCompact.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "slicing/slicer/MStlOperatorSlicer.h"

namespace {

constexpr int kSegments = 1000;
constexpr int kBandsPerUnit = 125;
constexpr int32_t kBand = 10000;   // 1 mm
constexpr int32_t kLayer = 2500;   // 0.25 mm
constexpr double kRadius = 500000; // 50 mm

std::vector<int32_t> CylinderSoup(int bands) { return benchmeshes::CylinderSoup(kSegments, bands, kBand, kRadius); }

struct Cylinder {
    int scale = 0;
    MStlBase* mesh = nullptr;
    std::unique_ptr<MStlCompact> compact;
    int32_t height = 0;
};

// One cylinder at a time: the benchmarks of one height run together. Meshes are never
// freed at exit (they stand on process-wide stores).
Cylinder& Get(int scale)
{
    static Cylinder c;
    if (c.scale == scale)
        return c;
    c.compact.reset();
    delete c.mesh;
    c.scale = scale;
    c.height = scale * kBandsPerUnit * kBand;
    const std::vector<int32_t> soup = CylinderSoup(scale * kBandsPerUnit);
    c.mesh = new MStlBase;
    benchmeshes::Build(*c.mesh, soup);
    c.compact = std::make_unique<MStlCompact>();
    c.compact->SetPointLookup(true);
    std::vector<uint32_t> corners(soup.size() / 3);
    for (size_t k = 0; k < corners.size(); ++k) {
        const MStlCompactPoint& p = c.compact->AddCompactPoint(soup[3 * k], soup[3 * k + 1], soup[3 * k + 2]);
        corners[k] = p.index;
    }
    c.compact->SetPointLookup(false);
    c.compact->AddTriangles(corners.data(), uint32_t(corners.size() / 3));
    c.compact->SetFans(true);
    return c;
}

std::vector<int32_t> Levels(int32_t height, bool up, int32_t every = kLayer)
{
    std::vector<int32_t> levels;
    for (int32_t z = 1234; z < height; z += every)
        levels.push_back(z);
    if (!up)
        std::reverse(levels.begin(), levels.end());
    return levels;
}

// Each iteration slices every layer of the cylinder in one direction; moving back to the
// first layer is not timed.
template <class Slicer, class MakeSource>
void SliceLayers(benchmark::State& state, MakeSource&& make, int32_t every = kLayer)
{
    Cylinder& c = Get(int(state.range(0)));
    const bool up = state.range(1) != 0;
    const std::vector<int32_t> levels = Levels(c.height, up, every);
    M2DSlice slice;
    MSliceTargetM2DSlice target(&slice);
    MSliceMediumZ medium{};
    Slicer slicer(&target, &medium, nullptr);
    size_t crossings = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            auto source = make(c);
            source->Advance(levels.front(), levels.front());
        }
        state.ResumeTiming();
        for (int32_t z : levels) {
            auto source = make(c);
            slicer.SetSource(source.get());
            medium = {z, z, z};
            slicer.Run(true);
            crossings = slice.GetContours().GetLayer().head ? slice.GetContours().GetLayer().head->pointCount : 0;
        }
    }
    state.counters["triangles"] = double(c.mesh->CountTriangles());
    state.counters["points/level"] = double(crossings);
    state.counters["per layer"] =
        benchmark::Counter(double(levels.size()) * double(state.iterations()), benchmark::Counter::kIsRate |
                                                                               benchmark::Counter::kInvert);
}

// Sources the owner keeps across layers, handed out as non-owning pointers.
template <class T>
std::shared_ptr<T> Kept(T* t)
{
    return std::shared_ptr<T>(t, [](T*) {});
}

void BM_Standard(benchmark::State& state)
{
    std::unique_ptr<MSliceSourceStlStandardZOptimized> source;
    SliceLayers<MStlOperatorSlicerTemplate<MSliceSourceStlStandardZOptimized, MSliceTargetM2DSlice, MSliceMediumZ, float>>(
        state, [&](Cylinder& c) {
            if (!source || source->GetMesh() != c.mesh)
                source = std::make_unique<MSliceSourceStlStandardZOptimized>(c.mesh);
            return Kept(source.get());
        });
}

void BM_Placed(benchmark::State& state)
{
    static MMTransformMatrix placement;
    placement.SetRotationAroundAxis({0, 0, 0}, {0, 0, 1}, 0.4);
    placement.Translate(MMPoint3d<double>(1234567, -765432, 0));
    std::unique_ptr<MSliceSourceStlStandardTransformedZOptimized> source;
    SliceLayers<MStlOperatorSlicerTemplate<MSliceSourceStlStandardTransformedZOptimized, MSliceTargetM2DSlice,
                                           MSliceMediumZ, float>>(state, [&](Cylinder& c) {
        if (!source || source->GetMesh() != c.mesh)
            source = std::make_unique<MSliceSourceStlStandardTransformedZOptimized>(c.mesh, &placement);
        return Kept(source.get());
    });
}

void BM_Compact(benchmark::State& state)
{
    MSliceTriangleSweep sweep;
    SliceLayers<MStlCompactOperatorSlicerTemplate<MSliceSourceStlCompact, MSliceTargetM2DSlice, MSliceMediumZ, float>>(
        state, [&](Cylinder& c) { return std::make_shared<MSliceSourceStlCompact>(c.compact.get(), &sweep); });
}

// Every triangle classified at every layer: a layer in forty.
void BM_CompactUnswept(benchmark::State& state)
{
    SliceLayers<MStlCompactOperatorSlicerTemplate<MSliceSourceStlCompact, MSliceTargetM2DSlice, MSliceMediumZ, float>>(
        state, [&](Cylinder& c) { return std::make_shared<MSliceSourceStlCompact>(c.compact.get()); }, 40 * kLayer);
}

// Building the kept order once: the first layer of a fresh source.
void BM_FirstLayer(benchmark::State& state)
{
    Cylinder& c = Get(int(state.range(0)));
    for (auto _ : state) {
        MSliceTriangleSweep sweep;
        MSliceSourceStlCompact compact(c.compact.get(), &sweep);
        MSliceSourceStlStandardZOptimized standard(c.mesh);
        standard.Advance(c.height / 2, c.height / 2);
        benchmark::DoNotOptimize(standard.GetCandidates().size());
    }
}

void Heights(benchmark::internal::Benchmark* b)
{
    for (int scale = 1; scale <= 4; ++scale)
        for (int up : {1, 0})
            b->Args({scale, up});
    b->ArgNames({"height", "up"})->Unit(benchmark::kMicrosecond)->Iterations(3);
}

} // namespace

BENCHMARK(BM_Standard)->Apply(Heights);
BENCHMARK(BM_Placed)->Apply(Heights);
BENCHMARK(BM_Compact)->Apply(Heights);
BENCHMARK(BM_CompactUnswept)->Apply(Heights);
BENCHMARK(BM_FirstLayer)->DenseRange(1, 4)->Unit(benchmark::kMillisecond)->Iterations(2);
