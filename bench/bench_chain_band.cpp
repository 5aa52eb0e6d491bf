// The band between two chains on two noisy rings of n and 0.7 n points, as a plane cut
// leaves them round the hole between two caps. BM_Band_Indexed runs the band as the hole
// filler does (25 % look-ahead, five start samples), the look-ahead answered by the index
// over each chain; its time per point should stay flat from 10^4 to 10^5 points.
// BM_Band_Scan makes the same band with every look-ahead scanning its window point by point,
// which grows with the square of the points. Before anything is timed, both ways are run on
// 10^4 points and must make the same triangles, and CGAL's self-intersection search must
// find no two band triangles crossing; each band must hold n + 0.7 n triangles. No open peer
// makes this band; none is run (CGAL only checks it, here only).
#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Surface_mesh.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "CgalBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/reduction/MTriangulatorBetweenChains.h"

namespace {

using Clock = std::chrono::steady_clock;

// A ring of n points round z, about 30 units apart, its radius jittered.
std::vector<std::array<int32_t, 3>> NoisyRing(int64_t n, double scale, int32_t z, unsigned seed)
{
    const double radius = scale * std::max(1000000.0, double(n) * 30.0 / (2 * M_PI));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> jitter(-20, 20);
    std::vector<std::array<int32_t, 3>> out;
    out.reserve(size_t(n));
    for (int64_t i = 0; i < n; ++i) {
        const double a = 2 * M_PI * double(i) / double(n);
        const double r = radius + jitter(random);
        out.push_back({int32_t(std::lround(r * std::cos(a))), int32_t(std::lround(r * std::sin(a))), z});
    }
    return out;
}

struct Rings {
    MStlBase mesh;
    std::unique_ptr<MStlSurfaceBorderContour> inner, outer;
    explicit Rings(int64_t n)
    {
        inner = Make(NoisyRing(n, 1.0, 0, 1));
        outer = Make(NoisyRing(n * 7 / 10, 1.2, 50000, 2));
    }
    std::unique_ptr<MStlSurfaceBorderContour> Make(const std::vector<std::array<int32_t, 3>>& points)
    {
        auto c = std::make_unique<MStlSurfaceBorderContour>(&mesh);
        for (const auto& p : points)
            c->AppendPoint(mesh.AddPoint(p[0], p[1], p[2]));
        return c;
    }
};

// The band's triangles as corner coordinates, in the order they were made.
std::vector<std::array<int32_t, 9>> Band(int64_t n, bool indexed, double* seconds = nullptr)
{
    Rings rings(n);
    MStlCurveOperatorTriangulationBetweenCurves band;
    band.SetSettings(IContourChainTriangulator::Settings{});
    band.indexedLookAhead = indexed;
    band.SetChains(rings.inner.get(), rings.outer.get());
    const auto start = Clock::now();
    const bool ok = band.Triangulate();
    if (seconds)
        *seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<std::array<int32_t, 9>> out;
    if (!ok)
        return out;
    for (const MStlTriangle* t : band.GetNewTriangles()) {
        std::array<int32_t, 9> c;
        for (int k = 0; k < 3; ++k) {
            c[3 * k] = t->points[k]->x;
            c[3 * k + 1] = t->points[k]->y;
            c[3 * k + 2] = t->points[k]->z;
        }
        out.push_back(c);
    }
    return out;
}

// Pairs of band triangles that cross, as CGAL finds them on the band of n points.
size_t CrossingPairs(int64_t n)
{
    using Epick = CGAL::Exact_predicates_inexact_constructions_kernel;
    using CgalMesh = CGAL::Surface_mesh<Epick::Point_3>;
    Rings rings(n);
    MStlCurveOperatorTriangulationBetweenCurves band;
    band.SetSettings(IContourChainTriangulator::Settings{});
    band.SetChains(rings.inner.get(), rings.outer.get());
    if (!band.Triangulate())
        return size_t(-1);
    CgalMesh mesh;
    benchmeshes::CopyToCgal<CgalMesh, Epick::Point_3>(rings.mesh, mesh);
    std::vector<std::pair<CgalMesh::Face_index, CgalMesh::Face_index>> pairs;
    CGAL::Polygon_mesh_processing::self_intersections(mesh, std::back_inserter(pairs));
    return pairs.size();
}

bool SameChoicesChecked()
{
    static const bool same = [] {
        const auto indexed = Band(10000, true);
        return indexed.size() == size_t(10000 + 7000) && indexed == Band(10000, false) && CrossingPairs(10000) == 0;
    }();
    return same;
}

void Run(benchmark::State& state, bool indexed)
{
    if (!SameChoicesChecked()) {
        state.SkipWithError("the index and the scan made different bands, or the band crosses itself");
        return;
    }
    const int64_t n = state.range(0);
    for (auto _ : state) {
        double seconds = 0;
        const size_t made = Band(n, indexed, &seconds).size();
        if (made != size_t(n + n * 7 / 10)) {
            state.SkipWithError("the band is not whole");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["points"] = double(n + n * 7 / 10);
    state.counters["ns_per_point"] =
        benchmark::Counter(double(n + n * 7 / 10) * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
}

void BM_Band_Indexed(benchmark::State& state)
{
    Run(state, true);
}
void BM_Band_Scan(benchmark::State& state)
{
    Run(state, false);
}

} // namespace

BENCHMARK(BM_Band_Indexed)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Band_Scan)->Arg(10000)->Arg(30000)->UseManualTime()->Unit(benchmark::kMillisecond);
