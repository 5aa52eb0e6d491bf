#pragma once
// The high-resolution performance counter: a monotonic count and its ticks per second
// (nanoseconds here). On virtual time it follows the one clock (its milliseconds as
// nanoseconds), so frame timings in tests are exact. Tests may also put a source of their
// own in its place.
#include <cstdint>

#include "platform/win/Export.h"
#include "platform/win/LargeInteger.h"
#include "platform/win/Types.h"

extern "C" {
HVN_PLATFORM_API BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
HVN_PLATFORM_API BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
}

namespace hvn::win {
HVN_PLATFORM_API int64_t PerformanceCounter();
HVN_PLATFORM_API int64_t PerformanceFrequency();
// A counter source for tests (null: the clock).
HVN_PLATFORM_API void SetPerformanceCounterForTesting(int64_t (*source)());
} // namespace hvn::win
