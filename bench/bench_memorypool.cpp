// 10 M allocations and releases of 12-byte objects from the size-mapped pools, beside the
// heap. Objects are held in a window so pages fill and empty as in real use.
#include <benchmark/benchmark.h>

#include <vector>

#include "common/memory/SizeMappedAllocator.h"

namespace {

constexpr int kObjects = 10'000'000;
constexpr int kWindow = 100'000;

template <class Allocate, class Release>
void Churn(benchmark::State& state, Allocate allocate, Release release)
{
    std::vector<void*> window(kWindow, nullptr);
    for (auto _ : state) {
        for (int i = 0; i < kObjects; ++i) {
            void*& slot = window[static_cast<size_t>(i) % kWindow];
            if (slot != nullptr)
                release(slot);
            slot = allocate();
            benchmark::DoNotOptimize(slot);
        }
        for (void*& slot : window) {
            release(slot);
            slot = nullptr;
        }
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

template <class Locking>
void BM_SizeMapped(benchmark::State& state)
{
    SizeMappedAllocator<Locking> allocator;
    Churn(state, [&] { return allocator.NewObject(12); }, [&](void* p) { allocator.ReleaseObject(p); });
}

void BM_OperatorNew(benchmark::State& state)
{
    Churn(state, [] { return ::operator new(12); }, [](void* p) { ::operator delete(p); });
}

} // namespace

BENCHMARK_TEMPLATE(BM_SizeMapped, StdBase::NoLocking)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_SizeMapped, StdBase::LocalLocking)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OperatorNew)->Unit(benchmark::kMillisecond);
