// Segment chaining and gap closing of cut layers: 10^5 and 4 * 10^5 shuffled segments of
// rings (every fourth ring with a small gap, every segment in either direction), chained,
// gaps closed in eight steps up to 20 units, short polylines removed and the result written
// back into the layer record. Before timing, each size is checked to give one closed
// polyline per ring. Time per segment should stay flat from 1x to 4x.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "slicing/formats/SegmentChaining.h"

namespace {

constexpr int SEGMENTS_PER_RING = 50;

struct Layer {
    std::vector<int32_t> values; // x1, y1, x2, y2 per segment, shuffled
    size_t rings = 0;
};

// Rings of SEGMENTS_PER_RING segments on a grid, far enough apart that no gap closing
// joins two of them.
Layer MakeLayer(size_t segments)
{
    Layer layer;
    layer.rings = segments / SEGMENTS_PER_RING;
    const size_t side = size_t(std::ceil(std::sqrt(double(layer.rings))));
    std::vector<std::array<int32_t, 4>> segs;
    for (size_t r = 0; r < layer.rings; ++r) {
        const double cx = double(r % side) * 5000, cy = double(r / side) * 5000;
        std::vector<std::pair<int32_t, int32_t>> p;
        for (int k = 0; k < SEGMENTS_PER_RING; ++k) {
            const double a = 2 * M_PI * k / SEGMENTS_PER_RING;
            p.emplace_back(int32_t(cx + 2000 * std::cos(a)), int32_t(cy + 2000 * std::sin(a)));
        }
        for (int k = 0; k < SEGMENTS_PER_RING; ++k) {
            auto a = p[size_t(k)], b = p[size_t((k + 1) % SEGMENTS_PER_RING)];
            // A gap of a few units in every fourth ring.
            if (r % 4 == 0 && k == 0)
                a.first += 7;
            segs.push_back({a.first, a.second, b.first, b.second});
        }
    }
    std::mt19937 random(12345);
    std::shuffle(segs.begin(), segs.end(), random);
    for (auto& s : segs) {
        if (random() & 1)
            s = {s[2], s[3], s[0], s[1]};
        layer.values.insert(layer.values.end(), s.begin(), s.end());
    }
    return layer;
}

// Chains, closes, filters and converts; the number of closed polylines.
int32_t Run(const Layer& layer)
{
    LIST_CONTOUR record;
    InitListContour(&record);
    AddPolyline(&record.polylines, layer.values.data(), int32_t(layer.values.size()), 2);
    UpdateListContourBounds(&record);
    PolylineStore store;
    BuildPolylinesFromSegments(store, record);
    CloseGapsInSteps(store, 20, 8);
    RemoveShortPolylines(store, 100, PolylineSet::Open);
    RemoveShortPolylines(store, 100, PolylineSet::Closed);
    LIST_CONTOUR out;
    InitListContour(&out);
    ConvertPolylinesToLayerData(store, out);
    const int32_t closed = out.contours.count;
    const bool allOpenGone = out.polylines.count == 0;
    ClearListContour(&out);
    ClearListContour(&record);
    return allOpenGone ? closed : -1;
}

void BM_GapClosing(benchmark::State& state)
{
    const Layer layer = MakeLayer(size_t(state.range(0)));
    if (Run(layer) != int32_t(layer.rings)) {
        state.SkipWithError("the rings did not all close");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Run(layer));
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
    state.counters["ns_per_segment"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_GapClosing)->ArgName("segments")->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);
