#include "kernel/geometry/Parallel.h"

#include <algorithm>
#include <atomic>
#include <thread>

#ifdef _OPENMP
#include <omp.h>
#endif

namespace {

// 0: no override.
std::atomic<int> g_override{0};

} // namespace

int ProcessorCount()
{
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
