/*
 * Answers the local time and the epoch seconds from the system clock, or from one fixed calendar
 * time while that is set. The flag and the time share a mutex, so a reader never sees half of a
 * new time.
 */
#include "platform/win/system/WallClock.h"

#include <mutex>

namespace hvn::win {

namespace {
std::mutex g_lock;
bool g_fixed = false;
std::tm g_time{};
} // namespace

std::tm LocalTimeNow()
{
    {
        std::lock_guard guard(g_lock);
        if (g_fixed)
            return g_time;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return local;
}

void FixLocalTime(const std::tm& time)
{
    std::lock_guard guard(g_lock);
    g_time = time;
    g_fixed = true;
}

void ReleaseLocalTime()
{
    std::lock_guard guard(g_lock);
    g_fixed = false;
}

std::time_t SecondsNow()
{
    {
        std::lock_guard guard(g_lock);
        if (g_fixed) {
            std::tm copy = g_time;
            // A negative flag makes mktime work out daylight saving for that date itself.
            copy.tm_isdst = -1;
            return ::mktime(&copy);
        }
    }
    return std::time(nullptr);
}

std::tm LocalTimeAt(std::time_t seconds)
{
    std::tm local{};
    ::localtime_r(&seconds, &local);
    return local;
}

} // namespace hvn::win
