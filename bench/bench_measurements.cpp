// Measurements following their parts: N point-to-point distances (two point features each)
// over 1000 parts, each distance on two neighbouring parts.
// - Translate: one part moves; its features follow (looked up by part); after a relink the
//   lookup is built again first.
// - DeletePart: one part goes with its distances (code 9), the rest are named again.
// - DeleteAll: Delete all of the page (filter 1), every distance with its features.
// - Relabel: the names after a removal.
// - Hover: a pointer move over the selected distances (grip state) and the label hit test
//   of a click, with every distance selected and shown.
// Removals are timed alone (manual time); building the scene is not.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "measure/Measurements.h"
#include "measure/features/CoordinateSystem.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace Measure;

constexpr int kParts = 1000;

struct Scene {
    CorvanCore::Database database;
    MeasurementsManager manager{&database};
    CorvanCore::DataSet& set = *database.GetMainDataSet();
    std::vector<CorvanCore::Part*> parts;

    explicit Scene(int64_t measurements)
    {
        for (int p = 0; p < kParts; ++p) {
            parts.push_back(new CorvanCore::Part(new MStlBase()));
            database.MoveItemToDataSet(&set, parts.back(), false);
        }
        for (int64_t i = 0; i < measurements; ++i) {
            auto* m = new RPMeasurement(MeasurementKind::DistancePointToPoint);
            for (int end = 0; end < 2; ++end) {
                m->features[end] = MakeFeature(FeatureKind::Point, {double(i), double(end), 0});
                m->features[end]->pickedItem = parts[size_t((i + end) % kParts)];
                database.MoveItemToDataSet(&set, m->features[end], false);
            }
            m->selected = true;
            manager.Add(m, set);
        }
    }
};

// Each distance has one end on part i and one on part i + 1: part 7 carries 2N/1000 points.
bool MovesItsOwnFeatures(Scene& scene, const CorvanCore::MeasurementUpdateRecord& record)
{
    const uint32_t moved = UpdateMeasurementsAfterOperation(kFeatureTranslated, scene.parts[7], &scene.set, record);
    return int64_t(moved) == int64_t(CorvanCore::ItemsOf<IMeasurementFeature>(&scene.set).size()) / kParts;
}

void Translate(benchmark::State& state)
{
    Scene scene(state.range(0));
    CorvanCore::MeasurementUpdateRecord record;
    record.values[0] = 1.0;
    if (!MovesItsOwnFeatures(scene, record)) {
        state.SkipWithError("the translation did not move exactly the part's features");
        return;
    }
    record.values[0] = -1.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            UpdateMeasurementsAfterOperation(kFeatureTranslated, scene.parts[7], &scene.set, record));
        record.values[0] = -record.values[0];
    }
    state.counters["ns/measurement"] = benchmark::Counter(
        double(state.iterations()) * double(state.range(0)), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A translation right after a feature was linked again: the lookup by part is built anew.
void TranslateAfterRelink(benchmark::State& state)
{
    Scene scene(state.range(0));
    CorvanCore::MeasurementUpdateRecord record;
    record.values[0] = 1.0;
    auto* relinked = CorvanCore::ItemsOf<IMeasurementFeature>(&scene.set).front();
    for (auto _ : state) {
        relinked->pickedItem = nullptr;
        relinked->pickedItem = scene.parts[0];
        benchmark::DoNotOptimize(
            UpdateMeasurementsAfterOperation(kFeatureTranslated, scene.parts[7], &scene.set, record));
        record.values[0] = -record.values[0];
    }
}

// A timed removal counts only when it left exactly the measurements it should, each with
// its own two features, beside every part, and the set's list holds nothing more.
template <class Removal> void TimedRemoval(benchmark::State& state, Removal removal, int64_t left)
{
    for (auto _ : state) {
        Scene scene(state.range(0));
        const auto start = Clock::now();
        benchmark::DoNotOptimize(removal(scene));
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        const int64_t measurements = int64_t(MeasurementsByFilter(kFilterAll, scene.set).size());
        const int64_t featureCount = int64_t(CorvanCore::ItemsOf<IMeasurementFeature>(&scene.set).size());
        if (measurements != left || featureCount != 2 * left ||
            int64_t(scene.set.GetItemCount()) != kParts + 3 * left) {
            state.SkipWithError("the removal left other items than it should");
            return;
        }
    }
}

void DeletePart(benchmark::State& state)
{
    // Part 7 carries the distances i with i or i + 1 equal to 7 modulo the part count.
    TimedRemoval(
        state,
        [](Scene& scene) {
            return UpdateMeasurementsAfterOperation(9, scene.parts[7], &scene.set,
                                                    CorvanCore::MeasurementUpdateRecord());
        },
        state.range(0) - 2 * state.range(0) / kParts);
}

void DeleteAll(benchmark::State& state)
{
    TimedRemoval(state, [](Scene& scene) { return RemoveMeasurementsByFilter(kFilterAll, scene.set); }, 0);
}

void DeleteSelected(benchmark::State& state)
{
    TimedRemoval(state, [](Scene& scene) { return RemoveSelectedMeasurements(scene.set); }, 0);
}

void Relabel(benchmark::State& state)
{
    Scene scene(state.range(0));
    for (auto _ : state)
        MeasurementsManager::Relabel(scene.set);
}

void Hover(benchmark::State& state)
{
    Scene scene(state.range(0));
    const RPCoordinateSystem view(scene.set.GetViewPoint());
    MPoint position;
    int32_t x = 0;
    for (auto _ : state) {
        const MPoint point(double(x), 300.0, 0.0);
        benchmark::DoNotOptimize(HitTestSelected(scene.set, position, point, view));
        benchmark::DoNotOptimize(MeasurementAt(scene.set, x, 300));
        x = (x + 17) % 1000;
    }
}

} // namespace

BENCHMARK(Translate)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(TranslateAfterRelink)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(DeletePart)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(DeleteAll)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(DeleteSelected)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Relabel)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Hover)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
