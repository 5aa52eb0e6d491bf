/*
 * Supplies a tick count from the first source that applies: the one set for tests, the virtual
 * clock, or CLOCK_MONOTONIC. The frequency is fixed at 1,000,000,000, so a test source has to
 * count in nanoseconds too.
 */
#include "platform/win/system/PerfCounter.h"

#include <atomic>
#include <ctime>

#include "platform/win/system/Clock.h"

namespace hvn::win {
namespace {
std::atomic<int64_t (*)()> g_source{nullptr};
}

int64_t PerformanceCounter()
{
    if (auto source = g_source.load())
        return source();
    // Milliseconds are scaled to the fixed frequency: 5 ms give 5,000,000 ticks.
    if (IsVirtualClock())
        return static_cast<int64_t>(ClockMilliseconds()) * 1000000;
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

extern "C" {

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    if (!count)
        return FALSE;
    count->QuadPart = hvn::win::PerformanceCounter();
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (!frequency)
        return FALSE;
    frequency->QuadPart = hvn::win::PerformanceFrequency();
    return TRUE;
}

} // extern "C"
