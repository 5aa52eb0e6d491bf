// Transforming large point lists by each kind of matrix, and point-triangle
// distances for many queries.
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/geometry/predicates/PointTriangleDistance.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
// Measures point transforms in bulk and one call at a time, and point-triangle distances, over one
// shared list of ten million points. The list is built on first use and then only read, so every
// case sees the same input. The transform cases take a matrix kind as their argument and get a
// matrix built to have it, so bulk and single calls can be compared kind by kind.
constexpr std::size_t kPoints = 10'000'000;

const std::vector<MMPoint3d<double>>& Points()
{
    static const std::vector<MMPoint3d<double>> points = [] {
        std::vector<MMPoint3d<double>> p(kPoints);
        // The fixed seed gives the same points on every run of one build, so timings stay
        // comparable.
        std::mt19937 rng(1);
        std::uniform_real_distribution<double> d(-1000.0, 1000.0);
        for (auto& q : p)
            q = MMPoint3d<double>(d(rng), d(rng), d(rng));
        return p;
    }();
    return points;
}

MMTransformMatrix MatrixOfKind(int kind)
{
    MMTransformMatrix t;
    switch (kind)
    {
    case kKindTranslation: t.SetTranslation(MMPoint3d<double>(1, 2, 3)); break;
    case kKindRigid: t.SetRotationZYX(MMPoint3d<double>(5, 6, 7), 10, 20, 30); break;
    // The unequal scale 1, 2, 3 keeps this matrix from being rigid: lengths along the axes change
    // by different factors. The translation is added last, so the matrix has an offset as well.
    case kKindGeneral:
        t.SetRotationZYX(10, 20, 30);
        t.PreMultiply([] {
            MMTransformMatrix s;
            s.SetScale(1, 2, 3);
            return s;
        }());
        t.Translate(MMPoint3d<double>(1, 2, 3));
        break;
    // The identity kind lands here and gets the matrix as constructed.
    default: break;
    }
    return t;
}

void BM_TransformPoints(benchmark::State& state)
{
    const MMTransformMatrix t = MatrixOfKind(static_cast<int>(state.range(0)));
    // A matrix of another kind would be timed under the wrong label. After the error the loop
    // below runs no iterations, so no return is needed.
    if (t.kind != state.range(0))
        state.SkipWithError("matrix has the wrong kind");
    const auto& in = Points();
    std::vector<MMPoint3d<double>> out(in.size());
    for (auto _ : state)
    {
        t.TransformPoints(out, in);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in.size()));
    // 48 bytes per point: three doubles (24 bytes) read and three written.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in.size()) * 48);
}
BENCHMARK(BM_TransformPoints)->Arg(kKindIdentity)->Arg(kKindTranslation)->Arg(kKindRigid)->Arg(kKindGeneral)
    ->Unit(benchmark::kMillisecond);

// One virtual Transform call per point, as generic callers do.
void BM_TransformEach(benchmark::State& state)
{
    const MMTransformMatrix matrix = MatrixOfKind(static_cast<int>(state.range(0)));
    const MMTransform& t = matrix;
    const auto& in = Points();
    std::vector<MMPoint3d<double>> out(in.size());
    for (auto _ : state)
    {
        for (std::size_t i = 0; i < in.size(); ++i)
            t.Transform(out[i], in[i], false);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in.size()));
}
BENCHMARK(BM_TransformEach)->Arg(kKindIdentity)->Arg(kKindTranslation)->Arg(kKindRigid)->Arg(kKindGeneral)
    ->Unit(benchmark::kMillisecond);

void BM_PointTriangleDistance(benchmark::State& state)
{
    const auto& queries = Points();
    // With b at the origin, v1 and v2 have the same coordinates whether taken as corners or as
    // offsets from b.
    const MMPoint3d<double> b(0, 0, 0), v1(500, 0, 0), v2(100, 400, 50);
    for (auto _ : state)
    {
        // Summing the distances and handing the sum to DoNotOptimize keeps the calls from being
        // dropped as unused.
        double sum = 0.0;
        double w[3];
        for (const auto& p : queries)
            sum += GetPointTriangleDistance2(b, p, v1, v2, w);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(queries.size()));
}
BENCHMARK(BM_PointTriangleDistance)->Unit(benchmark::kMillisecond);
} // namespace
