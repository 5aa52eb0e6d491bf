#include "platform/win/system/Clock.h"

#include <atomic>
#include <ctime>

namespace hvn::win::detail {
// Threads waiting for messages look again when virtual time moves (timers may be due).
void WakeAllQueues();
} // namespace hvn::win::detail

namespace {

std::atomic<bool> g_virtual{false};
std::atomic<uint64_t> g_virtualMs{0};

// The coarse clock is read without a system call; its resolution (a few ms) is finer than
// the tick count's on Windows. The precise one serves where the coarse one is too rough.
clockid_t ChooseClock()
{
    timespec res{};
    if (clock_getres(CLOCK_MONOTONIC_COARSE, &res) == 0 && res.tv_sec == 0 && res.tv_nsec <= 10000000)
        return CLOCK_MONOTONIC_COARSE;
    return CLOCK_MONOTONIC;
}

uint64_t MonotonicMs()
{
    static const clockid_t id = ChooseClock();
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

} // namespace

namespace hvn::win {

uint64_t ClockMilliseconds()
{
    if (g_virtual.load(std::memory_order_acquire))
        return g_virtualMs.load(std::memory_order_acquire);
    return MonotonicMs();
}

void UseVirtualClock(uint64_t startMs)
{
    g_virtualMs.store(startMs, std::memory_order_release);
    g_virtual.store(true, std::memory_order_release);
    detail::WakeAllQueues();
}

void UseRealClock()
{
    g_virtual.store(false, std::memory_order_release);
}

bool IsVirtualClock()
{
    return g_virtual.load(std::memory_order_acquire);
}

void AdvanceVirtualClock(uint64_t ms)
{
    g_virtualMs.fetch_add(ms, std::memory_order_acq_rel);
    detail::WakeAllQueues();
}

void SetVirtualClock(uint64_t ms)
{
    g_virtualMs.store(ms, std::memory_order_release);
    detail::WakeAllQueues();
}

} // namespace hvn::win

extern "C" {

DWORD GetTickCount()
{
    return static_cast<DWORD>(hvn::win::ClockMilliseconds());
}

ULONGLONG GetTickCount64()
{
    return hvn::win::ClockMilliseconds();
}

DWORD timeGetTime()
{
    return static_cast<DWORD>(hvn::win::ClockMilliseconds());
}

UINT timeBeginPeriod(UINT)
{
    return TIMERR_NOERROR;
}

UINT timeEndPeriod(UINT)
{
    return TIMERR_NOERROR;
}

void Sleep(DWORD ms)
{
    if (hvn::win::IsVirtualClock()) {
        hvn::win::AdvanceVirtualClock(ms);
        return;
    }
    timespec pause{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0) {
    }
}

} // extern "C"
