#pragma once
// The one clock of the process: GetTickCount, timeGetTime, the performance counter, timers,
// throttles and input delays all read it. It follows CLOCK_MONOTONIC until a test switches
// it to virtual time, which moves only when the test advances it (or Sleep is called), so
// nothing that depends on time ever needs to sleep.
#include <cstdint>

#include "platform/win/Export.h"
#include "platform/win/Types.h"

extern "C" {
// Milliseconds of the clock, wrapping modulo 2^32 as on Windows.
HVN_PLATFORM_API DWORD GetTickCount();
HVN_PLATFORM_API ULONGLONG GetTickCount64();
// The multimedia clock: the same milliseconds.
HVN_PLATFORM_API DWORD timeGetTime();
HVN_PLATFORM_API UINT timeBeginPeriod(UINT period);
HVN_PLATFORM_API UINT timeEndPeriod(UINT period);
// On virtual time the clock moves by ms at once; on the real clock the thread sleeps.
HVN_PLATFORM_API void Sleep(DWORD ms);
}

#define TIMERR_NOERROR 0

namespace hvn::win {

// Milliseconds of the clock, not wrapped.
HVN_PLATFORM_API uint64_t ClockMilliseconds();

// Switches the clock to virtual time starting at startMs; it stays there until advanced.
HVN_PLATFORM_API void UseVirtualClock(uint64_t startMs);
// Back to CLOCK_MONOTONIC.
HVN_PLATFORM_API void UseRealClock();
HVN_PLATFORM_API bool IsVirtualClock();
// Moves virtual time (no effect on the real clock).
HVN_PLATFORM_API void AdvanceVirtualClock(uint64_t ms);
HVN_PLATFORM_API void SetVirtualClock(uint64_t ms);

// Virtual time for the life of a scope (tests).
class VirtualClockScope {
public:
    explicit VirtualClockScope(uint64_t startMs = 1000000) { UseVirtualClock(startMs); }
    ~VirtualClockScope() { UseRealClock(); }
    VirtualClockScope(const VirtualClockScope&) = delete;
    VirtualClockScope& operator=(const VirtualClockScope&) = delete;

    void Advance(uint64_t ms) { AdvanceVirtualClock(ms); }
    void Set(uint64_t ms) { SetVirtualClock(ms); }
};

} // namespace hvn::win
