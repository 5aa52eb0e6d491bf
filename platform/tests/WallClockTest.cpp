/*
 * Checks that LocalTimeNow returns the fixed time while a FixedLocalTimeScope lives and follows
 * the system clock again after it.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "platform/win/system/WallClock.h"

TEST(WallClock, FixedTimeUntilReleased)
{
    std::tm fixed{};
    // tm_year counts from 1900 and tm_mon from 0, so month 9 is October.
    fixed.tm_year = 112;
    fixed.tm_mon = 9;
    fixed.tm_mday = 1;
    fixed.tm_hour = 10;
    fixed.tm_min = 12;
    fixed.tm_sec = 41;
    {
        hvn::win::FixedLocalTimeScope scope(fixed);
        const std::tm now = hvn::win::LocalTimeNow();
        EXPECT_EQ(now.tm_year, 112);
        EXPECT_EQ(now.tm_mon, 9);
        EXPECT_EQ(now.tm_mday, 1);
        EXPECT_EQ(now.tm_hour * 3600 + now.tm_min * 60 + now.tm_sec, 10 * 3600 + 12 * 60 + 41);
    }
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&t, &local);
    EXPECT_EQ(hvn::win::LocalTimeNow().tm_year, local.tm_year);
}
