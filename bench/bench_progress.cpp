// Progress value changes from one and from many threads: each change must stay one atomic
// counter operation, with no lock and no collapse as threads are added.
#include <benchmark/benchmark.h>

#include <atomic>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "common/progress/ProgressDelegateProvider.h"
#include "common/progress/ProgressReporter.h"

namespace {

class CountingListener : public IProgressDelegate {
public:
    void OnProgressAdvanced(const ProgressInfo&) override { advanced.fetch_add(1, std::memory_order_relaxed); }
    std::atomic<long> advanced{0};
};

constexpr int64_t kChanges = 10'000'000;

// Arguments: maximum (32- or 64-bit counter), threads, listener (1) or the stub (0).
void BM_IncValue(benchmark::State& state)
{
    const uint64_t maxValue = static_cast<uint64_t>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    const bool listener = state.range(2) != 0;
    boost::shared_ptr<IProgressDelegate> delegate =
        listener ? boost::shared_ptr<IProgressDelegate>(new CountingListener) : ProgressDelegateProvider::GetStubDelegate();
    for (auto _ : state) {
        IncrementalProgress progress(delegate, "bench", maxValue, false);
#ifdef _OPENMP
#pragma omp parallel for num_threads(threads) schedule(static)
#endif
        for (int64_t i = 0; i < kChanges; ++i)
            progress.IncValue();
    }
    state.SetItemsProcessed(state.iterations() * kChanges);
    state.counters["threads"] = threads;
}

void Arguments(benchmark::internal::Benchmark* b)
{
    for (int64_t maxValue : {int64_t(4000000000), int64_t(40000000000)})
        for (int64_t threads : {1, 8})
            for (int64_t listener : {0, 1})
                b->Args({maxValue, threads, listener});
}

} // namespace

BENCHMARK(BM_IncValue)->Apply(Arguments)->Unit(benchmark::kMillisecond)->UseRealTime();
