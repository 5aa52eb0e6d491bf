// The bounding-box nester on 20, 50 and 100 boxes of mixed sizes, with turns and stacking
// on and off. No installed library nests boxes, so the figures are time and positions tried
// (the search is bounded per window by its node budget). Every placement is checked free of
// overlap before anything is timed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "machines/nesting/MNesterBoundingBox.h"

namespace {

constexpr int32_t kMm = 10000;

void Fill(MNesterBoundingBox& n, int count, bool rotation, bool stacking)
{
    std::mt19937 random(1234);
    std::uniform_int_distribution<int32_t> side(10 * kMm, 40 * kMm), height(5 * kMm, 60 * kMm);
    n.spacingXY = 5 * kMm, n.spacingZ = 5 * kMm, n.edgeMargin = 5 * kMm, n.baseZ = 0;
    // Room for about four fifths of the boxes side by side, so that stacking has work.
    const int32_t width = static_cast<int32_t>(std::sqrt(count * 0.8) * 33 * kMm);
    n.SetRectangle(0, 0, width, width, 250 * kMm);
    n.allowRotation = rotation;
    n.allowStacking = stacking;
    n.boxes.clear();
    for (int i = 0; i < count; ++i) {
        auto box = n.CreateBox();
        box->sizeX = side(random), box->sizeY = side(random), box->sizeZ = height(random);
        n.boxes.push_back(std::move(box));
    }
}

std::string Fault(const MNesterBoundingBox& n)
{
    const auto& r = n.best.records;
    const auto apart = [](int64_t a, int64_t sa, int64_t b, int64_t sb, int64_t g) {
        return a >= b + sb + g || b >= a + sa + g;
    };
    for (size_t i = 0; i < r.size(); ++i)
        for (size_t j = i + 1; j < r.size(); ++j) {
            if (!r[i].placed || !r[j].placed)
                continue;
            const bool xy = apart(r[i].x, r[i].sizeX, r[j].x, r[j].sizeX, n.spacingXY) ||
                            apart(r[i].y, r[i].sizeY, r[j].y, r[j].sizeY, n.spacingXY);
            const bool z = n.allowStacking && apart(r[i].z, r[i].sizeZ, r[j].z, r[j].sizeZ, n.spacingZ);
            if (!xy && !z)
                return "boxes " + std::to_string(i) + " and " + std::to_string(j) + " overlap";
        }
    return {};
}

void BM_NestBoxes(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    MNesterBoundingBox nester;
    Fill(nester, count, state.range(1) != 0, state.range(2) != 0);
    nester.Nest();
    if (const std::string fault = Fault(nester); !fault.empty()) {
        state.SkipWithError(fault.c_str());
        return;
    }
    for (auto _ : state) {
        nester.Nest();
        benchmark::DoNotOptimize(nester.best.count);
    }
    state.counters["placed"] = nester.best.count;
    state.counters["nodes"] = static_cast<double>(nester.nodesSearched);
    state.counters["budget_hit"] = nester.budgetReached ? 1 : 0;
}

BENCHMARK(BM_NestBoxes)
    ->ArgsProduct({{20, 50, 100}, {0, 1}, {0, 1}})
    ->ArgNames({"boxes", "rotate", "stack"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

