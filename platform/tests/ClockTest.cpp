/*
 * Moves time by hand through a scoped virtual clock, reads it back through the tick-count calls,
 * then checks the real clock, thread ids and CPUID. The clock source is chosen through free
 * functions, so the real-clock test selects its own source first.
 */
#include "platform/win/system/Clock.h"
#include "platform/win/system/Cpu.h"
#include "platform/win/system/Threads.h"

#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

TEST(Clock, VirtualTimeMovesOnlyWhenAdvanced)
{
    hvn::win::VirtualClockScope clock(5000);
    EXPECT_TRUE(hvn::win::IsVirtualClock());
    EXPECT_EQ(GetTickCount(), 5000u);
    EXPECT_EQ(GetTickCount(), 5000u);
    clock.Advance(101);
    EXPECT_EQ(GetTickCount64(), 5101u);
    clock.Set(7);
    EXPECT_EQ(hvn::win::ClockMilliseconds(), 7u);
}

TEST(Clock, TickCountWrapsAt32Bits)
{
    // Starts 10 ms below 0xFFFFFFFF, so adding 20 gives 0x100000009: the 32-bit count keeps the
    // low part, 9, while the 64-bit count keeps the whole value.
    hvn::win::VirtualClockScope clock(0xFFFFFFFFull - 10);
    const DWORD before = GetTickCount();
    clock.Advance(20);
    const DWORD after = GetTickCount();
    EXPECT_EQ(after, 9u);
    EXPECT_EQ(static_cast<DWORD>(after - before), 20u); // differences survive the wrap
    EXPECT_EQ(GetTickCount64(), 0xFFFFFFFFull + 10);
}

TEST(Clock, RealClockIsMonotonic)
{
    hvn::win::UseRealClock();
    EXPECT_FALSE(hvn::win::IsVirtualClock());
    const uint64_t a = hvn::win::ClockMilliseconds();
    const uint64_t b = hvn::win::ClockMilliseconds();
    EXPECT_LE(a, b);
}

TEST(Threads, IdsAreStablePerThreadAndDistinct)
{
    const DWORD mine = GetCurrentThreadId();
    EXPECT_NE(mine, 0u);
    EXPECT_EQ(GetCurrentThreadId(), mine);
    std::vector<DWORD> ids(4);
    std::vector<std::thread> threads;
    // Each thread writes its own slot and the vector is not resized meanwhile, so no lock is
    // needed; the joins must come before the ids are read.
    for (size_t i = 0; i < ids.size(); ++i)
        threads.emplace_back([&ids, i] { ids[i] = GetCurrentThreadId(); });
    for (auto& t : threads)
        t.join();
    std::set<DWORD> unique(ids.begin(), ids.end());
    unique.insert(mine);
    EXPECT_EQ(unique.size(), 5u);
    EXPECT_NE(GetCurrentProcessId(), 0u);
}

TEST(Cpu, VendorLeaf)
{
    hvn::win::CpuIdRegisters r;
#if defined(__i386__) || defined(__x86_64__)
    ASSERT_TRUE(hvn::win::CpuId(0, 0, r));
    EXPECT_GE(r.eax, 1u); // leaf 1 exists on every processor that runs this code
    char vendor[13] = {};
    // CPUID spreads the vendor text over EBX, EDX, ECX in that order. The thirteenth byte stays
    // zero and ends the string.
    std::memcpy(vendor, &r.ebx, 4);
    std::memcpy(vendor + 4, &r.edx, 4);
    std::memcpy(vendor + 8, &r.ecx, 4);
    EXPECT_EQ(std::strlen(vendor), 12u);
    // A leaf beyond the highest is refused and leaves zeros.
    EXPECT_FALSE(hvn::win::CpuId(r.eax + 1, 0, r));
    EXPECT_EQ(r.ebx, 0u);
#else
    EXPECT_FALSE(hvn::win::CpuId(0, 0, r));
#endif
}
