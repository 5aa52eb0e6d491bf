// The CAD kernel's class registry: creating and freeing fins and loops by class id. Each
// object takes the first free position of its class's table, so the time per object must
// stay flat as the tables grow (10^4 to 10^6 objects). Before timing, the ids are checked
// against a plain scan for the first free position.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "cad/core/CadObject.h"

namespace {

// The reference: the first null position by a scan; the table grows by one when full and
// loses its trailing nulls when the last position is freed.
class PlainScanTable {
public:
    int32_t Take()
    {
        for (size_t i = 0; i < m_used.size(); ++i)
            if (!m_used[i]) {
                m_used[i] = true;
                return int32_t(i);
            }
        m_used.push_back(true);
        return int32_t(m_used.size() - 1);
    }
    void Free(int32_t id)
    {
        m_used[size_t(id)] = false;
        while (!m_used.empty() && !m_used.back())
            m_used.pop_back();
    }

private:
    std::vector<bool> m_used;
};

// Random creations and frees; false at the first id that differs from the plain scan's.
bool IdsMatchPlainScan(int32_t classId, int steps)
{
    std::mt19937 random(17);
    PlainScanTable reference;
    std::vector<AnObject*> live;
    bool same = true;
    for (int i = 0; i < steps && same; ++i) {
        if (!live.empty() && random() % 3 == 0) {
            const size_t k = random() % live.size();
            reference.Free(live[k]->GetId());
            delete live[k];
            live[k] = live.back();
            live.pop_back();
        } else {
            AnObject* o = CreateCadObject(classId);
            live.push_back(o);
            same = o->GetId() == reference.Take();
        }
    }
    for (AnObject* o : live)
        delete o;
    return same;
}

// Creates n objects, frees every second one, fills the holes again and frees everything.
void CreateAndFree(benchmark::State& state, int32_t classId)
{
    if (!IdsMatchPlainScan(classId, 20000)) {
        state.SkipWithError("ids differ from the first free position");
        return;
    }
    const size_t n = size_t(state.range(0));
    std::vector<AnObject*> objects(n);
    for (auto _ : state) {
        for (size_t i = 0; i < n; ++i)
            objects[i] = CreateCadObject(classId);
        for (size_t i = 1; i < n; i += 2)
            delete objects[i];
        for (size_t i = 1; i < n; i += 2)
            objects[i] = CreateCadObject(classId);
        for (size_t i = n; i-- > 0;)
            delete objects[i];
        benchmark::DoNotOptimize(objects.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n + n / 2));
    state.counters["ns/object"] = benchmark::Counter(double(n + n / 2) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The id table alone: the same pattern of registrations and releases with one stand-in
// object, without the objects' own construction and memory.
void BM_CadRegistryIds(benchmark::State& state)
{
    if (!IdsMatchPlainScan(523, 20000)) {
        state.SkipWithError("ids differ from the first free position");
        return;
    }
    AnObject* standIn = CreateCadObject(1);
    AClass& cls = *standIn->GetClass();
    const size_t n = size_t(state.range(0));
    std::vector<int32_t> ids(n);
    for (auto _ : state) {
        for (size_t i = 0; i < n; ++i)
            ids[i] = cls.RegisterInstance(standIn);
        for (size_t i = 1; i < n; i += 2)
            cls.UnregisterInstance(ids[i]);
        for (size_t i = 1; i < n; i += 2)
            ids[i] = cls.RegisterInstance(standIn);
        for (size_t i = n; i-- > 0;)
            cls.UnregisterInstance(ids[i]);
        benchmark::DoNotOptimize(ids.data());
    }
    delete standIn;
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n + n / 2));
    state.counters["ns/object"] = benchmark::Counter(double(n + n / 2) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CadFins(benchmark::State& state)
{
    CreateAndFree(state, 523);
}

void BM_CadLoops(benchmark::State& state)
{
    CreateAndFree(state, 521);
}

// Several rounds at every size, so that the first touch of fresh memory is not what is timed.
BENCHMARK(BM_CadRegistryIds)->RangeMultiplier(10)->Range(10000, 1000000)->MinTime(1.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CadFins)->RangeMultiplier(10)->Range(10000, 1000000)->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CadLoops)->RangeMultiplier(10)->Range(10000, 1000000)->MinTime(2.0)->Unit(benchmark::kMillisecond);

} // namespace
