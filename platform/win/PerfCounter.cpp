#include "platform/win/PerfCounter.h"

#include <atomic>
#include <ctime>

namespace hvn::win {
namespace {
std::atomic<int64_t (*)()> g_source{nullptr};
}

int64_t PerformanceCounter()
{
    if (auto source = g_source.load())
        return source();
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t PerformanceFrequency()
{
    return 1000000000;
}

void SetPerformanceCounterForTesting(int64_t (*source)())
{
    g_source.store(source);
}

} // namespace hvn::win
