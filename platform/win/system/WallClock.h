#pragma once
// The local wall-clock time, to the second. Tests may fix it, so that names and texts made
// from the date are known in advance.
#include <ctime>

#include "platform/win/Export.h"

namespace hvn::win {

// The local time now, or the fixed time while one is set.
HVN_PLATFORM_API std::tm LocalTimeNow();
// Fixes the local time (fields as std::tm: years since 1900, months from 0).
HVN_PLATFORM_API void FixLocalTime(const std::tm& time);
HVN_PLATFORM_API void ReleaseLocalTime();
// Seconds since 1 January 1970 now: the fixed local time read back as such while one is set.
HVN_PLATFORM_API std::time_t SecondsNow();
// The local calendar time of a moment (64-bit seconds, so moments past 2038 are fine).
HVN_PLATFORM_API std::tm LocalTimeAt(std::time_t seconds);

class FixedLocalTimeScope {
public:
    explicit FixedLocalTimeScope(const std::tm& time) { FixLocalTime(time); }
    ~FixedLocalTimeScope() { ReleaseLocalTime(); }
    FixedLocalTimeScope(const FixedLocalTimeScope&) = delete;
    FixedLocalTimeScope& operator=(const FixedLocalTimeScope&) = delete;
};

} // namespace hvn::win
