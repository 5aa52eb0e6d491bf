#include "kernel/geometry/Parallel.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <thread>

#ifdef _OPENMP
#include <omp.h>
#endif

namespace {

// 0: no override.
std::atomic<int> g_override{0};

// A child forked from a process that ran parallel loops (crash recovery forks one) has only
// the thread that forked: OpenMP's team of the parent is gone, and a loop that waits for it
// never ends. Such a child runs every parallel loop on its one thread.
std::atomic<bool> g_forkedChild{false};

void OnForkedChild()
{
    g_forkedChild.store(true, std::memory_order_relaxed);
#ifdef _OPENMP
    omp_set_max_active_levels(0);
#endif
}

[[maybe_unused]] const bool g_watchesForks = pthread_atfork(nullptr, nullptr, OnForkedChild) == 0;

} // namespace

int ProcessorCount()
{
    if (g_forkedChild.load(std::memory_order_relaxed))
        return 1;
    if (const int fixed = g_override.load(std::memory_order_relaxed))
        return fixed;
#ifdef _OPENMP
    return std::max(1, omp_get_num_procs());
#else
    return std::max(1, int(std::thread::hardware_concurrency()));
#endif
}

ScopedProcessorCount::ScopedProcessorCount(int count) : m_saved(g_override.exchange(std::max(1, count))) {}

ScopedProcessorCount::~ScopedProcessorCount()
{
    g_override.store(m_saved);
}
