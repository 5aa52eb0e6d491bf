/*
 * Reads the process's memory counters before and after touching a large block and checks that the
 * working set follows, then that a short or null record is refused and left unwritten.
 */
#include "platform/win/system/ProcessMemory.h"

#include <memory>

#include <gtest/gtest.h>

TEST(ProcessMemory, TheWorkingSetGrowsWithTouchedMemoryAndAShortRecordIsRefused)
{
    PROCESS_MEMORY_COUNTERS before{};
    ASSERT_TRUE(GetProcessMemoryInfo(nullptr, &before, sizeof(before)));
    EXPECT_GT(before.WorkingSetSize, 0u);
    EXPECT_GE(before.PagefileUsage, before.WorkingSetSize);

    constexpr size_t kBytes = 64u << 20;
    std::unique_ptr<volatile char[]> block(new volatile char[kBytes]);
    // One write in each 4096 bytes makes the system supply the pages; untouched memory would not
    // count. The volatile type keeps the writes from being dropped.
    for (size_t i = 0; i < kBytes; i += 4096)
        block[i] = 1;
    PROCESS_MEMORY_COUNTERS after{};
    ASSERT_TRUE(GetProcessMemoryInfo(nullptr, &after, sizeof(after)));
    // Only 32 of the 64 MiB are demanded, which leaves room for other pages going out meanwhile.
    EXPECT_GE(after.WorkingSetSize, before.WorkingSetSize + kBytes / 2);

    PROCESS_MEMORY_COUNTERS untouched{};
    EXPECT_FALSE(GetProcessMemoryInfo(nullptr, &untouched, sizeof(untouched) - 1));
    EXPECT_FALSE(GetProcessMemoryInfo(nullptr, nullptr, sizeof(untouched)));
    EXPECT_EQ(untouched.WorkingSetSize, 0u);
}
