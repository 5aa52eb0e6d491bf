// Composite objects of many grouped parts: the units built from a part list (groups of ten,
// every tenth group's parts left alone) and the moves of an absolute translation built from
// the units' boxes and applied to every part. Both should grow linearly with the parts; the
// complexity fit says so. There is no open tool that groups parts this way to compare with.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/assemblies/CompositeObjects.h"
#include "model/operations/assemblies/CompositeTranslation.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/Group.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"

namespace {

CorvanCore::Application& BenchApplication()
{
    static CWinApp app{L"bench_composites"};
    static CorvanCore::Application application;
    return application;
}

// `count` small tetrahedra in a row of the active data set, grouped by ten but for every
// tenth ten; the order of the list mixes the groups' members.
struct GroupedParts {
    std::vector<CorvanCore::Part*> parts;
    std::vector<std::shared_ptr<CorvanCore::Group>> groups;

    explicit GroupedParts(int count)
    {
        CorvanCore::Database& database = *BenchApplication().GetDatabase();
        for (int i = 0; i < count; ++i) {
            auto* mesh = new MStlBase();
            const int32_t x = i * 20000, o[3] = {x, 0, 0}, a[3] = {x + 10000, 0, 0}, b[3] = {x, 10000, 0},
                          c[3] = {x, 0, 10000};
            mesh->AddTriangle(o, b, a);
            mesh->AddTriangle(o, a, c);
            mesh->AddTriangle(o, c, b);
            mesh->AddTriangle(a, b, c);
            auto* part = new CorvanCore::Part(mesh);
            database.MoveItemToDataSet(database.GetActiveDataSet(), part, false);
            parts.push_back(part);
        }
        for (int first = 0; first + 10 <= count; first += 10) {
            if ((first / 10) % 10 == 9)
                continue;
            groups.push_back(CorvanCore::Group::Create(
                std::vector<CorvanCore::Part*>(parts.begin() + first, parts.begin() + first + 10)));
        }
        // Members of one group far apart in the list, as a selection made by hand gives them.
        std::vector<CorvanCore::Part*> mixed;
        for (int stride = 0; stride < 10; ++stride)
            for (int i = stride; i < count; i += 10)
                mixed.push_back(parts[size_t(i)]);
        parts.swap(mixed);
    }
    ~GroupedParts()
    {
        CorvanCore::Database& database = *BenchApplication().GetDatabase();
        for (CorvanCore::Part* part : parts)
            database.DetachItem(part, false);
    }
};

void BM_BuildComposites(benchmark::State& state)
{
    GroupedParts scene(int(state.range(0)));
    for (auto _ : state) {
        CorvanCore::CompositeObjects units;
        CorvanCore::BuildCompositeObjects(scene.parts, units);
        benchmark::DoNotOptimize(units.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BuildComposites)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(10000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_CompositeMoves(benchmark::State& state)
{
    GroupedParts scene(int(state.range(0)));
    CorvanCore::TranslationParameters p;
    p.relative = false;
    for (auto _ : state) {
        CorvanCore::CompositeObjects units;
        CorvanCore::BuildCompositeObjects(scene.parts, units);
        benchmark::DoNotOptimize(CorvanCore::BuildCompositeMoves(p, units).data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CompositeMoves)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(10000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_MoveComposites(benchmark::State& state)
{
    GroupedParts scene(int(state.range(0)));
    CorvanCore::TranslationParameters p;
    p.relative = false;
    int32_t step = 0;
    for (auto _ : state) {
        CorvanCore::CompositeObjects units;
        CorvanCore::BuildCompositeObjects(scene.parts, units);
        p.z = (++step % 2) * 10000;
        for (const auto& move : CorvanCore::BuildCompositeMoves(p, units))
            if (auto* part = dynamic_cast<CorvanCore::Part*>(move.item))
                part->Translate(move.offset[0], move.offset[1], move.offset[2]);
    }
    // The absolute move puts every unit's lower box corner on the target, groups whole.
    CorvanCore::CompositeObjects units;
    CorvanCore::BuildCompositeObjects(scene.parts, units);
    for (const auto& unit : units) {
        CorvanCore::IntegerBox box;
        unit->GetBoundingBox(box, true);
        if (box[0] != 0 || box[2] != 0 || box[4] != p.z) {
            state.SkipWithError("a unit's lower corner is not on the target");
            break;
        }
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MoveComposites)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(10000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

BENCHMARK_MAIN();
