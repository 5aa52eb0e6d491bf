// Trapped-volume detection over hollow spheres of 1M and 4M triangles (a 100 mm ball around
// a 90 mm cavity) at grid steps of 1 mm and 0.5 mm: each row of cells is one line through
// the triangle tree, then the grid is drained from its border. Beside it CGAL's
// Side_of_triangle_mesh on the same cell centres (an evenly spread sample of 200k, each a
// query of its own); CGAL is used here only, never by the product. Both report wall time
// per cell (the rows run on every core); the trees' builds are timed apart. Before timing, the one pocket and its volume are
// checked, and the peer's share of centres inside against the shell's. The detection on the
// mesh itself (over the mesh's cached tree) is timed too, its pockets checked against the tree's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Side_of_triangle_mesh.h>
#include <CGAL/Surface_mesh.h>

#include "BenchMemory.h"
#include "CgalBenchMeshes.h"
#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/queries/TrappedVolumes.h"
#include "kernel/mesh/queries/TriangleBoxTree.h"

namespace {

constexpr double kMm = 10000;
constexpr double kOuter = 50 * kMm, kInner = 45 * kMm;

// Millions of triangles -> the part, made once per size.
MStlBase& HollowBall(int64_t millions)
{
    static std::map<int64_t, std::unique_ptr<MStlBase>> made;
    auto& mesh = made[millions];
    if (!mesh) {
        // Two spheres of 2 * slices * (stacks - 1) triangles each.
        const int slices = int(1000 * std::sqrt(double(millions))), stacks = slices / 4 + 1;
        std::vector<int32_t> soup;
        const double c[3] = {0, 0, 0};
        benchmeshes::AppendSphere(soup, c, kOuter, slices, stacks);
        benchmeshes::AppendSphere(soup, c, kInner, slices, stacks, true);
        mesh = std::make_unique<MStlBase>();
        benchmeshes::Build(*mesh, soup);
    }
    return *mesh;
}

MeshQueries::TrappedVolumeRequest Request(int32_t step)
{
    MeshQueries::TrappedVolumeRequest request;
    request.step = step;
    request.minimalVolume = 0.1 * kMm * kMm * kMm;
    return request;
}

// One pocket of about the cavity's volume, or the benchmark stops.
void CheckPockets(const std::vector<MeshQueries::TrappedVolume>& found)
{
    const double cavity = 4.0 / 3.0 * M_PI * kInner * kInner * kInner;
    if (found.size() != 1 || std::abs(found[0].volume - cavity) > 0.03 * cavity) {
        std::fprintf(stderr, "trapped volumes: %zu pockets, first %.0f mm3, cavity %.0f mm3\n", found.size(),
                     found.empty() ? 0.0 : found[0].volume / (kMm * kMm * kMm), cavity / (kMm * kMm * kMm));
        std::abort();
    }
}

void BM_TrappedVolumes(benchmark::State& state)
{
    MStlBase& mesh = HollowBall(state.range(0));
    const auto build0 = std::chrono::steady_clock::now();
    const TriangleBoxTree tree(mesh, true, false, 8);
    const double build = std::chrono::duration<double>(std::chrono::steady_clock::now() - build0).count();
    const auto request = Request(int32_t(state.range(1)));
    std::vector<MeshQueries::TrappedVolume> found;
    MeshQueries::TrappedVolumeGrid grid;
    MeshQueries::FindTrappedVolumes(tree, request, found, &grid);
    CheckPockets(found);
    for (auto _ : state)
        MeshQueries::FindTrappedVolumes(tree, request, found, &grid);
    const double cells = double(grid.counts[0]) * grid.counts[1] * grid.counts[2];
    state.counters["triangles"] = double(tree.GetTriangleCount());
    state.counters["cells"] = cells;
    state.counters["grid_MB"] = double(grid.bytes) / (1 << 20);
    state.counters["tree_build_ms"] = build * 1000;
    state.counters["ns_per_cell"] =
        benchmark::Counter(cells * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_MB"] = benchmeshes::PeakKilobytes() / 1024;
}
BENCHMARK(BM_TrappedVolumes)
    ->Args({1, 10000})
    ->Args({1, 5000})
    ->Args({4, 10000})
    ->Args({4, 5000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// Detection on the mesh itself, as the product asks for it: the mesh's cached tree serves
// every detection after the first while the mesh is unchanged. Before timing, its pockets
// are checked against those over a tree built apart, pocket by pocket.
void BM_TrappedVolumesOnMesh(benchmark::State& state)
{
    MStlBase& mesh = HollowBall(state.range(0));
    const auto request = Request(int32_t(state.range(1)));
    std::vector<MeshQueries::TrappedVolume> found, apart;
    {
        const TriangleBoxTree tree(mesh, true, false, 8);
        MeshQueries::FindTrappedVolumes(tree, request, apart);
    }
    const auto first0 = std::chrono::steady_clock::now();
    MeshQueries::FindTrappedVolumes(mesh, request, found);
    const double first = std::chrono::duration<double>(std::chrono::steady_clock::now() - first0).count();
    CheckPockets(found);
    bool same = found.size() == apart.size();
    for (size_t i = 0; same && i < found.size(); ++i)
        same = found[i].cells == apart[i].cells && std::equal(found[i].box, found[i].box + 6, apart[i].box);
    if (!same) {
        std::fprintf(stderr, "trapped volumes: the mesh's pockets differ from the tree's\n");
        std::abort();
    }
    for (auto _ : state)
        MeshQueries::FindTrappedVolumes(mesh, request, found);
    state.counters["first_ms"] = first * 1000;
}
BENCHMARK(BM_TrappedVolumesOnMesh)
    ->Args({1, 10000})
    ->Args({4, 10000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<Kernel::Point_3>;

void BM_TrappedVolumesCgalSide(benchmark::State& state)
{
    MStlBase& mesh = HollowBall(state.range(0));
    MeshQueries::TrappedVolumeGrid grid;
    std::vector<MeshQueries::TrappedVolume> found;
    {
        const TriangleBoxTree tree(mesh, true, false, 8);
        MeshQueries::FindTrappedVolumes(tree, Request(int32_t(state.range(1))), found, &grid);
    }
    CheckPockets(found);
    CgalMesh cgal;
    benchmeshes::CopyToCgal<CgalMesh, Kernel::Point_3>(mesh, cgal);
    const auto build0 = std::chrono::steady_clock::now();
    const CGAL::Side_of_triangle_mesh<CgalMesh, Kernel> side(cgal);
    const double build = std::chrono::duration<double>(std::chrono::steady_clock::now() - build0).count();

    const int64_t cells = int64_t(grid.counts[0]) * grid.counts[1] * grid.counts[2];
    const int64_t samples = std::min<int64_t>(cells, 200000), stride = cells / samples;
    std::vector<Kernel::Point_3> centres;
    centres.reserve(size_t(samples));
    for (int64_t s = 0; s < samples; ++s) {
        const int64_t p = s * stride, i = p % grid.counts[0], j = (p / grid.counts[0]) % grid.counts[1],
                      k = p / (int64_t(grid.counts[0]) * grid.counts[1]);
        centres.emplace_back(grid.centre[0] + double(i * grid.step), grid.centre[1] + double(j * grid.step),
                             grid.centre[2] + double(k * grid.step));
    }
    auto countInside = [&] {
        int64_t n = 0;
        for (const auto& c : centres)
            n += side(c) == CGAL::ON_BOUNDED_SIDE ? 1 : 0;
        return n;
    };
    // Before timing: the share of centres inside is about the shell's share of the grid.
    int64_t inside = countInside();
    const double shell = 4.0 / 3.0 * M_PI * (kOuter * kOuter * kOuter - kInner * kInner * kInner);
    const double share = shell / (double(cells) * double(grid.step) * grid.step * grid.step);
    if (std::abs(double(inside) / double(samples) - share) > 0.1 * share) {
        std::fprintf(stderr, "side of triangle mesh: %.4f of the centres inside, the shell %.4f\n",
                     double(inside) / double(samples), share);
        std::abort();
    }
    for (auto _ : state)
        inside = countInside();
    state.counters["cells"] = double(cells);
    state.counters["sampled"] = double(samples);
    state.counters["inside_share"] = double(inside) / double(samples);
    state.counters["tree_build_ms"] = build * 1000;
    state.counters["ns_per_cell"] = benchmark::Counter(
        double(samples) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TrappedVolumesCgalSide)
    ->Args({1, 10000})
    ->Args({1, 5000})
    ->Args({4, 10000})
    ->Args({4, 5000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace
