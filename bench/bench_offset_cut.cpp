// The offset cut of a parting surface beside Clipper's ClipperOffset (libpolyclipping, for
// this comparison only) of the same contour: a wavy ring of n points round the part inside
// a block outline, cut 2 mm out from the ring. Ours includes what the cut does beyond the
// offset (the new surface, the points entered in both half-fields, their elements and the
// smoothing of the new line's heights); items are the ring's points, so the per-item time
// shows how the cost grows. The cut is checked first: a new surface whose offset line lies
// outside the ring.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "common/MInternalUnits.h"
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "tooling/kernel/tests/FillFixtures.h"
#include "tooling/kernel/editing/MtlOffsetCut.h"

#ifdef CORVAN_BENCH_CLIPPER
#include <polyclipping/clipper.hpp>
#endif

namespace {

double Unit() { return StdBase::MInternalUnits::Get(); }

// The ring's points, counter-clockwise (a hole), radius about 80 mm with five waves.
std::vector<std::pair<int32_t, int32_t>> RingPoints(int64_t n)
{
    std::vector<std::pair<int32_t, int32_t>> points;
    for (int64_t i = 0; i < n; ++i) {
        const double a = 2 * M_PI * double(i) / double(n);
        const double r = 80 * Unit() * (1 + 0.1 * std::sin(5 * a));
        points.push_back({int32_t(r * std::cos(a)), int32_t(r * std::sin(a))});
    }
    return points;
}

// The fills' test rig: a block outline round the ring, the range on the ring.
struct Rig {
    fillfixtures::SurfaceRig rig;
    MtlPartingSurface& surface = rig.surface;
    MtlPartingBorderContour* ring = nullptr;
    explicit Rig(const std::vector<std::pair<int32_t, int32_t>>& points)
    {
        const int32_t b = int32_t(150 * Unit());
        rig.AddSquare(-b, -b, b, b, false);
        std::vector<fillfixtures::BorderCorner> corners;
        corners.reserve(points.size());
        for (const auto& [x, y] : points)
            corners.push_back({x, y, 0});
        ring = rig.AddContour(corners);
        surface.selection.start = surface.selection.end = {&surface, ring, ring->head};
    }
};

MtlOffsetCutParameters Parameters()
{
    MtlOffsetCutParameters parameters;
    parameters.distance = int32_t(2 * Unit());
    parameters.refill = false;
    return parameters;
}

void BM_OffsetCut(benchmark::State& state)
{
    const auto points = RingPoints(state.range(0));
    {
        Rig rig(points);
        int32_t code = -1;
        MtlPartingSurface* made = OffsetCut(rig.surface, Parameters(), code);
        const MtlPartingBorderContour* line = rig.surface.Border().head ? rig.surface.Border().head->next : nullptr;
        if (!made || code != kOffsetCutDone || !line || !(line->GetArea() > std::fabs(rig.ring->GetArea()))) {
            state.SkipWithError("the cut did not give the offset line round the ring");
            return;
        }
        state.counters["line_points"] = double(line->pointCount);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto rig = std::make_unique<Rig>(points);
        state.ResumeTiming();
        int32_t code = -1;
        benchmark::DoNotOptimize(OffsetCut(rig->surface, Parameters(), code));
        state.PauseTiming();
        rig.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_OffsetCut)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

#ifdef CORVAN_BENCH_CLIPPER
void BM_ClipperOffsetOfTheRing(benchmark::State& state)
{
    const auto points = RingPoints(state.range(0));
    ClipperLib::Path ring;
    // The hole grown outwards: Clipper grows counter-clockwise outlines with a positive delta.
    for (const auto& [x, y] : points)
        ring.push_back({x, y});
    for (auto _ : state) {
        ClipperLib::ClipperOffset co(2.0, 0.01 * Unit());
        co.AddPath(ring, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
        ClipperLib::Paths solution;
        co.Execute(solution, 2 * Unit());
        benchmark::DoNotOptimize(solution.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ClipperOffsetOfTheRing)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
#endif

} // namespace
