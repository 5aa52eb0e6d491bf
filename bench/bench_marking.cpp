// Region marking on tori of 1M and 4M triangles seen from a tilted view: a window over the
// left half of the part, a five-corner polygon over its middle and a 40-pixel stroke across
// it, each found through the mesh's cached triangle tree and, beside it, by testing every
// visible triangle. Before timing, the tree-backed selection is checked against the full
// pass. The tree's build is timed apart. Beside them, on the same tori, the click and
// command marking: the colour-area flood over the half of the torus in one colour, the
// shell marking of the whole torus, and a shrink then expand of a half marking (checked to
// leave it as it was). Counters give the triangles marked and the time per marked
// triangle, which should stay flat from 1M to 4M.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBulkInsert.h"
#include "kernel/mesh/queries/M3DTriangleTree.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "model/operations/commands/MarkingOperations.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "ui/mouse/marking/MarkRegionModes.h"
#include "ui/mouse/marking/MarkShellModes.h"

namespace {

struct Scene {
    std::unique_ptr<CorvanCore::Part> part;
    MMTransformMatrix view;
    double bounds[4] = {HUGE_VAL, -HUGE_VAL, HUGE_VAL, -HUGE_VAL}; // the part's window rectangle
    double treeBuild = 0;

    explicit Scene(int64_t triangles)
    {
        const int v = 1000;
        std::vector<int32_t> soup;
        benchmeshes::AppendTorus(soup, int(triangles / (2 * v)), v);
        auto* mesh = new MStlBase();
        {
            MStlBulkTriangleInsert bulk(*mesh, int64_t(soup.size() / 9));
            for (size_t t = 0; t * 9 + 9 <= soup.size(); ++t)
                bulk.Add(&soup[t * 9]);
            bulk.Finish();
        }
        part = std::make_unique<CorvanCore::Part>(mesh);
        const double extent = std::max(mesh->GetBoundingBoxMaxX() - mesh->GetBoundingBoxMinX(), 1.0);
        view = benchmeshes::TiltedView(500.0 / extent); // about 500 pixels across
        for (MStlPoint* p = mesh->GetPointContainer().GetHead(); p; p = p->Next()) {
            MMPoint3d<double> w;
            view.Transform(w, MMPoint3d<double>(p->x, p->y, p->z), false);
            bounds[0] = std::min(bounds[0], w.x);
            bounds[1] = std::max(bounds[1], w.x);
            bounds[2] = std::min(bounds[2], w.y);
            bounds[3] = std::max(bounds[3], w.y);
        }
        const auto start = std::chrono::steady_clock::now();
        MeshQueries::GetTriangleTree(mesh);
        treeBuild = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    ContourSelection Region(int kind) const
    {
        const auto x = [this](double f) { return LONG(std::lround(bounds[0] + f * (bounds[1] - bounds[0]))); };
        const auto y = [this](double f) { return LONG(std::lround(bounds[2] + f * (bounds[3] - bounds[2]))); };
        switch (kind) {
        case 0: // the left half, framed a little wider than the part
            return {{{x(-0.02), y(-0.02)}, {x(0.5), y(-0.02)}, {x(0.5), y(1.02)}, {x(-0.02), y(1.02)}}};
        case 1:
            return {{{x(0.2), y(0.1)}, {x(0.8), y(0.2)}, {x(0.5), y(0.45)}, {x(0.85), y(0.9)}, {x(0.15), y(0.8)}}};
        default:
            return {{{x(0.05), y(0.5)}, {x(0.5), y(0.3)}, {x(0.95), y(0.6)}}, true, 40};
        }
    }
};

Scene& SceneOf(int64_t triangles)
{
    static std::vector<std::pair<int64_t, std::unique_ptr<Scene>>> scenes;
    for (auto& s : scenes)
        if (s.first == triangles)
            return *s.second;
    scenes.emplace_back(triangles, std::make_unique<Scene>(triangles));
    return *scenes.back().second;
}

std::vector<MStlTriangle*> Sorted(std::vector<MStlTriangle*> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

void Select(benchmark::State& state, bool cull)
{
    Scene& scene = SceneOf(state.range(0));
    const ContourSelection region = scene.Region(int(state.range(1)));
    const std::vector<CorvanCore::Part*> parts{scene.part.get()};
    const std::vector<MStlTriangle*> reference = region.SelectIn(parts, scene.view, false)[0];
    if (reference.empty()) {
        state.SkipWithError("the region takes no triangle");
        return;
    }
    if (cull && Sorted(region.SelectIn(parts, scene.view, true)[0]) != Sorted(reference)) {
        state.SkipWithError("the tree-backed selection differs from testing every triangle");
        return;
    }
    size_t selected = 0;
    for (auto _ : state) {
        std::vector<std::vector<MStlTriangle*>> found = region.SelectIn(parts, scene.view, cull);
        selected = found[0].size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["selected"] = double(selected);
    state.counters["us_per_selected"] = benchmark::Counter(
        double(selected) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    if (cull)
        state.counters["tree_build_ms"] = scene.treeBuild * 1e3;
}

void MarkedCounters(benchmark::State& state, size_t marked)
{
    state.counters["marked"] = double(marked);
    state.counters["us_per_marked"] = benchmark::Counter(
        double(marked) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The triangles in the first half of the mesh's order: one band around the torus.
std::vector<MStlTriangle*> FirstHalf(MStlBase& mesh)
{
    std::vector<MStlTriangle*> all;
    mesh.ForEachTriangle([&](MStlTriangle* t) { all.push_back(t); });
    all.resize(all.size() / 2);
    return all;
}

// A click in the half coloured red: every red triangle is reached across edges; the marks
// alternate between set and cleared from one iteration to the next.
void BM_ColourAreaFlood(benchmark::State& state)
{
    Scene& scene = SceneOf(state.range(0));
    MStlBase& mesh = *scene.part->GetStl();
    CorvanCore::StlMarking& marking = *scene.part->GetMarking();
    marking.UnmarkAll();
    const std::vector<MStlTriangle*> red = FirstHalf(mesh);
    mesh.ForEachTriangle([](MStlTriangle* t) { t->SetColor(0x00FF0000); });
    for (MStlTriangle* t : red)
        t->SetColor(0x000000FF);
    ToggleSameColourRegion(marking, red[red.size() / 2]);
    if (marking.CountMarkedTriangles() != red.size()) {
        state.SkipWithError("the flood did not take the red half");
        return;
    }
    for (auto _ : state)
        ToggleSameColourRegion(marking, red[red.size() / 2]);
    marking.UnmarkAll();
    MarkedCounters(state, red.size());
}

// The torus is one shell: a click marks all of it, the next unmarks it.
void BM_ShellMarking(benchmark::State& state)
{
    Scene& scene = SceneOf(state.range(0));
    CorvanCore::Part& part = *scene.part;
    part.GetMarking()->UnmarkAll();
    MStlTriangle* seed = part.GetStl()->GetDefaultSurface()->GetTriangles().GetHead();
    MMouseMarkShell::ApplyShellMarking(seed, part, true, false);
    const size_t marked = part.GetMarking()->CountMarkedTriangles();
    if (marked != part.GetStl()->CountTriangles()) {
        state.SkipWithError("the shell marking missed triangles of the torus");
        return;
    }
    bool mark = false;
    for (auto _ : state) {
        MMouseMarkShell::ApplyShellMarking(seed, part, mark, false);
        mark = !mark;
    }
    part.GetMarking()->UnmarkAll();
    MarkedCounters(state, marked);
}

// Shrink then expand of a band's marking gives the band back: one ring off, one ring on.
void BM_ShrinkExpand(benchmark::State& state)
{
    Scene& scene = SceneOf(state.range(0));
    CorvanCore::StlMarking& marking = *scene.part->GetMarking();
    marking.UnmarkAll();
    const std::vector<MStlTriangle*> band = FirstHalf(*scene.part->GetStl());
    for (MStlTriangle* t : band)
        marking.Mark(t);
    std::vector<CorvanCore::Part*> parts{scene.part.get()};
    Marking::ShrinkExpandMarking step;
    step.Apply(parts);
    if (marking.CountMarkedTriangles() != band.size() ||
        !std::all_of(band.begin(), band.end(), [&](MStlTriangle* t) { return marking.IsMarked(t); })) {
        state.SkipWithError("shrink and expand changed the band");
        return;
    }
    for (auto _ : state)
        step.Apply(parts);
    marking.UnmarkAll();
    MarkedCounters(state, band.size());
}

void BM_RegionThroughTree(benchmark::State& state)
{
    Select(state, true);
}
void BM_RegionEveryTriangle(benchmark::State& state)
{
    Select(state, false);
}

// Rows: triangles, then the region (0 window over the left half, 1 polygon, 2 stroke).
#define MARKING_ROWS                                                                                                   \
    ->ArgsProduct({{1000000, 4000000}, {0, 1, 2}})->ArgNames({"triangles", "region"})->Unit(benchmark::kMillisecond)
BENCHMARK(BM_RegionThroughTree) MARKING_ROWS;
BENCHMARK(BM_RegionEveryTriangle) MARKING_ROWS;
BENCHMARK(BM_ColourAreaFlood)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShellMarking)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShrinkExpand)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
