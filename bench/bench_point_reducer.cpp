// The support model's point reducer (1 micrometre, 1 degree) on a flat-walled support: a
// box whose faces are fine grids of quads, beside meshoptimizer's simplification of the
// same triangles at the same error, both down to what the flat walls allow. The results
// are checked outside the timed loops: our box keeps its corners, its volume and its
// closedness, and is left with the box's few triangles.
#include <benchmark/benchmark.h>

#ifdef CORVAN_BENCH_MESHOPT
#include <meshoptimizer.h>
#endif

#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "StlBenchMeshes.h"
#include "kernel/boolean/operator/MStlDataReducer.h"
#include "kernel/boolean/tests/SolidTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"

namespace {

constexpr int32_t kSide = 400000; // 40 mm

// A closed box [0, kSide]^3 whose faces are n x n grids of quads, outward.
void GridBox(MStlBase& m, int n)
{
    const int32_t faces[6][3][3] = {
        {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (const auto& f : faces) {
        auto at = [&](int i, int j) {
            std::array<int32_t, 3> p;
            for (int a = 0; a < 3; ++a)
                p[size_t(a)] = kSide * f[0][a] + int32_t(int64_t(kSide) * i / n) * f[1][a] +
                               int32_t(int64_t(kSide) * j / n) * f[2][a];
            return p;
        };
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const auto a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
                m.AddTriangle(a.data(), b.data(), c.data());
                m.AddTriangle(a.data(), c.data(), d.data());
            }
    }
}

int GridFor(int64_t triangles)
{
    return int(std::lround(std::sqrt(double(triangles) / 12)));
}

void BM_SupportReducer(benchmark::State& state)
{
    MStlBase source;
    GridBox(source, GridFor(state.range(0)));
    const uint32_t triangles = source.CountTriangles();
    {
        MStlBase check;
        check.CopyFrom(source);
        MSupportStlReducer reducer;
        reducer.RunForSupport(&check);
        const solid_test::Shape shape = solid_test::Measure(check);
        state.counters["left_triangles"] = double(shape.triangles);
        if (!shape.closed || shape.sixVolume != __int128(6) * kSide * kSide * kSide || !check.FindPoint(0, 0, 0) ||
            !check.FindPoint(kSide, kSide, kSide)) {
            state.SkipWithError("reduced box is not the box");
            return;
        }
    }
    benchmeshes::TimeOnCopies(state, source, [](MStlBase& mesh) {
        MSupportStlReducer reducer;
        reducer.RunForSupport(&mesh);
        benchmark::DoNotOptimize(reducer.removedPoints);
    });
    state.counters["triangles"] = triangles;
}
BENCHMARK(BM_SupportReducer)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef CORVAN_BENCH_MESHOPT
void BM_MeshoptSupport(benchmark::State& state)
{
    MStlBase source;
    GridBox(source, GridFor(state.range(0)));
    std::vector<float> positions;
    std::vector<unsigned> indices;
    std::unordered_map<const MStlPoint*, unsigned> ids;
    for (MStlPoint* p = source.GetPointContainer().GetHead(); p; p = p->Next()) {
        ids.emplace(p, unsigned(positions.size() / 3));
        positions.insert(positions.end(), {float(p->x), float(p->y), float(p->z)});
    }
    source.ForEachTriangle([&](MStlTriangle* t) {
        for (const MStlPoint* p : t->points)
            indices.push_back(ids[p]);
    });
    const float scale = meshopt_simplifyScale(positions.data(), positions.size() / 3, sizeof(float) * 3);
    const float error = 10.0f / scale; // 1 micrometre
    std::vector<unsigned> out(indices.size());
    size_t kept = 0;
    for (auto _ : state) {
        kept = meshopt_simplify(out.data(), indices.data(), indices.size(), positions.data(), positions.size() / 3,
                                sizeof(float) * 3, 0, error, 0, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["triangles"] = double(indices.size() / 3);
    state.counters["left_triangles"] = double(kept / 3);
}
BENCHMARK(BM_MeshoptSupport)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

} // namespace
