#pragma once
// The high-resolution performance counter: a monotonic count and its ticks per second
// (nanoseconds here). Tests may put a source of their own in its place.
#include <cstdint>

#include "platform/win/Export.h"

namespace hvn::win {
HVN_PLATFORM_API int64_t PerformanceCounter();
HVN_PLATFORM_API int64_t PerformanceFrequency();
// A counter source for tests (null: the system's monotonic clock).
HVN_PLATFORM_API void SetPerformanceCounterForTesting(int64_t (*source)());
} // namespace hvn::win
