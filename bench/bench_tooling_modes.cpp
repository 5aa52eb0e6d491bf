// The mould tooling's walks over large parts: the preprocessor straightening the walls of a
// jittered tube, and the draft marker toggling every candidate (mode 4) and flooding the
// one wall region (mode 3). Per-triangle time should stay flat from 1M to 4M triangles.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "tooling/model/draft/DraftTrianglesMarker.h"
#include "tooling/model/draft/ToolingPreprocessor.h"

namespace {

// A vertical tube of `columns` x `rows` quads (two triangles each), radius 500 mm, rows
// 0.2 mm high, every point jittered up to 0.003 mm sideways: walls the preprocessor
// straightens and the draft marker takes, one manifold region.
std::unique_ptr<MStlBase> JitteredTube(int columns, int rows)
{
    auto mesh = std::make_unique<MStlBase>();
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> jitter(-30, 30);
    std::vector<MStlPoint*> grid(size_t(columns) * size_t(rows + 1));
    const double radius = 5000000;
    for (int i = 0; i < columns; ++i) {
        const double a = 2 * M_PI * i / columns;
        const int32_t x = int32_t(std::lround(radius * std::cos(a))), y = int32_t(std::lround(radius * std::sin(a)));
        for (int j = 0; j <= rows; ++j)
            grid[size_t(i) * size_t(rows + 1) + size_t(j)] =
                mesh->AddPoint(x + jitter(random), y + jitter(random), j * 2000, true);
    }
    const auto at = [&](int i, int j) { return grid[size_t(i % columns) * size_t(rows + 1) + size_t(j)]; };
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j) {
            mesh->AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            mesh->AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    mesh->Update(0xffff);
    return mesh;
}

// Columns and rows for about 1M and 4M triangles.
int Columns(int64_t triangles) { return triangles > 2000000 ? 2000 : 1000; }

void Preprocess(benchmark::State& state)
{
    const int columns = Columns(state.range(0)), rows = int(state.range(0) / (2 * columns));
    int64_t triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<MStlBase> mesh = JitteredTube(columns, rows);
        triangles = int64_t(mesh->CountTriangles());
        MtlPreprocessor preprocessor(mesh.get());
        preprocessor.rebuildAfter = 0;
        state.ResumeTiming();
        if (!preprocessor.Run())
            state.SkipWithError("the preprocessor did not run");
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
    state.counters["triangles"] = double(triangles);
    state.counters["per_triangle"] = benchmark::Counter(
        double(triangles), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void DraftMarking(benchmark::State& state)
{
    const int mode = int(state.range(1));
    const int columns = Columns(state.range(0)), rows = int(state.range(0) / (2 * columns));
    std::unique_ptr<MStlBase> mesh = JitteredTube(columns, rows);
    const int64_t triangles = int64_t(mesh->CountTriangles());
    MDraftTrianglesMarker marker;
    marker.SetAngleRange(-5, 5, 30);
    marker.SetMesh(mesh.get());
    MStlTriangle* seed = nullptr;
    mesh->ForEachTriangle([&](MStlTriangle* t) { seed = seed ? seed : t; });
    // The results first: the whole tube is one region of candidates.
    marker.Mark(mode, seed);
    int64_t marked = 0;
    mesh->ForEachTriangle([&](MStlTriangle* t) { marked += mesh->GetMarking().IsMarked(t) ? 1 : 0; });
    if (marked != triangles) {
        state.SkipWithError("not every wall triangle was marked");
        return;
    }
    for (auto _ : state) {
        // Toggles back and forth (mode 4), or unmarks and floods again (mode 3).
        if (mode == MDraftTrianglesMarker::MARK_FLOOD) {
            state.PauseTiming();
            mesh->UnmarkAllTriangles();
            state.ResumeTiming();
        }
        marker.Mark(mode, seed);
    }
    state.counters["triangles"] = double(triangles);
    state.counters["per_triangle"] = benchmark::Counter(
        double(triangles), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(Preprocess)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(DraftMarking)
    ->Args({1000000, MDraftTrianglesMarker::MARK_ALL})
    ->Args({4000000, MDraftTrianglesMarker::MARK_ALL})
    ->Args({1000000, MDraftTrianglesMarker::MARK_FLOOD})
    ->Args({4000000, MDraftTrianglesMarker::MARK_FLOOD})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
