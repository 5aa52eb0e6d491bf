// The project database: 10 k instances that only name their unique part by GUID, linked
// against 2 k unique parts (half found by revision GUID, half by global GUID, every 100th
// by neither and removed), and the death of a mesh that 10 k instances observe, which takes
// them all off their platform. Items are instances; both should cost the same per instance
// at every size.
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "model/projectmodel/database/AMDatabase.h"

namespace {

void BM_ResolveReferences(benchmark::State& state)
{
    const int parts = int(state.range(0));
    const int instances = int(state.range(1));
    MStlRevisionSystem::MGuid stranger;
    stranger.Generate();
    for (auto _ : state) {
        state.PauseTiming();
        auto database = std::make_unique<HvnAM::Database>();
        std::vector<std::wstring> revisions, globals;
        for (int i = 0; i < parts; ++i) {
            const std::shared_ptr<HvnAM::UniquePart> part = database->CreateUniquePart(nullptr);
            revisions.push_back(part->GetIDCard()->GetRevisionGuid(true).ToString());
            globals.push_back(part->GetIDCard()->globalGuid.ToString());
        }
        const std::shared_ptr<HvnAM::Platform> platform = database->CreatePlatform();
        for (int i = 0; i < instances; ++i) {
            HvnAM::UniquePartReference reference;
            if (i % 100 == 99)
                reference = {stranger.ToString(), L"", L""};
            else if (i % 2)
                reference = {revisions[size_t(i % parts)], L"", L""};
            else
                reference = {L"", globals[size_t(i % parts)], L""};
            platform->AddPartInstance(std::make_shared<HvnAM::UniquePart>(nullptr))
                ->SetReference(std::make_shared<HvnAM::UniquePartReference>(reference));
        }
        state.ResumeTiming();
        database->ResolveUniquePartReferences();
        state.PauseTiming();
        if (platform->GetInstances().size() != size_t(instances - instances / 100))
            state.SkipWithError("references did not resolve as expected");
        database.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * instances);
}
BENCHMARK(BM_ResolveReferences)->Args({2000, 2500})->Args({2000, 10000})->Unit(benchmark::kMillisecond);

void BM_MeshDeathRemovesInstances(benchmark::State& state)
{
    const int instances = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        HvnAM::Database database;
        auto* mesh = new MStlBase();
        mesh->AddTriangle(mesh->AddPoint(0, 0, 0, true), mesh->AddPoint(10, 0, 0, true), mesh->AddPoint(0, 10, 0, true));
        const std::shared_ptr<HvnAM::UniquePart> part = database.CreateUniquePart(mesh);
        const std::shared_ptr<HvnAM::Platform> platform = database.CreatePlatform();
        for (int i = 0; i < instances; ++i)
            platform->AddPartInstance(part);
        state.ResumeTiming();
        delete mesh;
        state.PauseTiming();
        if (!platform->GetInstances().empty())
            state.SkipWithError("instances survived their mesh");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * instances);
}
BENCHMARK(BM_MeshDeathRemovesInstances)->Arg(2500)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

} // namespace
