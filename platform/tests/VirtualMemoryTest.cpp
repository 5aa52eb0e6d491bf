/*
 * Drives VirtualAlloc, VirtualFree and VirtualQuery through reserve, commit, decommit and release,
 * and checks the resulting page states, the refusals and the commit counters. Counters are
 * compared with a snapshot taken inside the test, so commits made earlier do not matter. Each test
 * releases its own reservation at the end, but a failing ASSERT returns before that and leaves it
 * in place. The last test checks the list of regions that WalkAddressSpace builds against a fresh
 * reservation.
 */
#include "platform/win/system/VirtualMemory.h"

#include <cstring>

#include <gtest/gtest.h>

#include "platform/win/Errors.h"

namespace {

DWORD StateOf(const void* p)
{
    // A failed query gives 0, which equals none of MEM_COMMIT, MEM_RESERVE and MEM_FREE, so it
    // cannot pass for a real state.
    MEMORY_BASIC_INFORMATION info{};
    return VirtualQuery(p, &info, sizeof info) == sizeof info ? info.State : 0;
}

char* At(void* base, size_t offset) { return static_cast<char*>(base) + offset; }

} // namespace

TEST(VirtualMemory, ReserveCommitDecommitRelease)
{
    const size_t kSize = 1 << 20;
    void* base = VirtualAlloc(nullptr, kSize, MEM_RESERVE | MEM_TOP_DOWN, PAGE_READWRITE);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(base) % hvn::win::kAllocationGranularity, 0u);
    EXPECT_EQ(StateOf(base), MEM_RESERVE);

    const auto before = hvn::win::GetVirtualCommitCounters();
    // Committing from the second 64 KB on leaves the first 64 KB only reserved, which lets the
    // state checks below show that a commit touches just its own range.
    ASSERT_EQ(VirtualAlloc(At(base, 65536), 65536, MEM_COMMIT, PAGE_READWRITE), At(base, 65536));
    std::memset(At(base, 65536), 0x5A, 65536);
    EXPECT_EQ(StateOf(At(base, 65536)), MEM_COMMIT);
    EXPECT_EQ(StateOf(base), MEM_RESERVE);
    // Committing again counts the call but not the bytes twice.
    ASSERT_NE(VirtualAlloc(At(base, 65536), 4096, MEM_COMMIT, PAGE_READWRITE), nullptr);
    auto after = hvn::win::GetVirtualCommitCounters();
    EXPECT_EQ(after.commits - before.commits, 2u);
    EXPECT_EQ(after.committedBytes - before.committedBytes, 65536u);

    ASSERT_TRUE(VirtualFree(At(base, 65536), 65536, MEM_DECOMMIT));
    EXPECT_EQ(StateOf(At(base, 65536)), MEM_RESERVE);
    after = hvn::win::GetVirtualCommitCounters();
    EXPECT_EQ(after.decommits - before.decommits, 1u);
    EXPECT_EQ(after.committedBytes, before.committedBytes);

    // Decommitted memory comes back cleared.
    ASSERT_NE(VirtualAlloc(At(base, 65536), 4096, MEM_COMMIT, PAGE_READWRITE), nullptr);
    // The 0x5A fill covered this byte before the decommit, so reading 0 shows that the old
    // contents were dropped.
    EXPECT_EQ(*At(base, 65536), 0);

    EXPECT_FALSE(VirtualFree(base, kSize, MEM_RELEASE)); // release takes size 0
    ASSERT_TRUE(VirtualFree(base, 0, MEM_RELEASE));
    EXPECT_EQ(StateOf(base), static_cast<DWORD>(MEM_FREE));
    // The 4096 bytes committed again above were still committed at the release, so the release
    // itself has to take them off the count.
    EXPECT_EQ(hvn::win::GetVirtualCommitCounters().committedBytes, before.committedBytes);
}

TEST(VirtualMemory, CommitOnlyInsideReservations)
{
    void* base = VirtualAlloc(nullptr, 65536, MEM_RESERVE, PAGE_READWRITE);
    ASSERT_NE(base, nullptr);
    // 61440 + 8192 = 69632, which is 4096 beyond the 65536 reserved.
    EXPECT_EQ(VirtualAlloc(At(base, 61440), 8192, MEM_COMMIT, PAGE_READWRITE), nullptr); // runs past the end
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
    EXPECT_EQ(VirtualAlloc(nullptr, 4096, MEM_COMMIT, PAGE_READWRITE), nullptr);
    EXPECT_EQ(VirtualAlloc(base, 0, MEM_COMMIT, PAGE_READWRITE), nullptr);
    EXPECT_FALSE(VirtualFree(At(base, 4096), 0, MEM_RELEASE)); // not the base
    ASSERT_TRUE(VirtualFree(base, 0, MEM_RELEASE));
    EXPECT_FALSE(VirtualFree(base, 0, MEM_RELEASE));
}

TEST(VirtualMemory, ReserveAndCommitAtOnceAndAtAnAddress)
{
    // 10000 is no multiple of the page size; the size is rounded up to whole pages.
    void* p = VirtualAlloc(nullptr, 10000, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    ASSERT_NE(p, nullptr);
    std::memset(p, 1, 10000);
    ASSERT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
    // The address just freed can be reserved by address; an occupied one cannot.
    void* again = VirtualAlloc(p, 10000, MEM_RESERVE, PAGE_READWRITE);
    ASSERT_EQ(again, p);
    EXPECT_EQ(VirtualAlloc(p, 10000, MEM_RESERVE, PAGE_READWRITE), nullptr);
    ASSERT_TRUE(VirtualFree(again, 0, MEM_RELEASE));
}

TEST(VirtualMemory, TheWalkCoversTheAddressSpaceInOrder)
{
    void* base = VirtualAlloc(nullptr, 1 << 20, MEM_RESERVE, PAGE_READWRITE);
    ASSERT_NE(base, nullptr);
    const auto runs = hvn::win::WalkAddressSpace();
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(runs.front().BaseAddress), hvn::win::kMinimumApplicationAddress);
    bool sawReservation = false;
    for (size_t i = 0; i < runs.size(); ++i) {
        if (i > 0) {
            const auto& prev = runs[i - 1];
            // Each run must start exactly where the previous one ends, which rules out gaps,
            // overlaps and disorder.
            EXPECT_EQ(reinterpret_cast<uintptr_t>(prev.BaseAddress) + prev.RegionSize,
                      reinterpret_cast<uintptr_t>(runs[i].BaseAddress));
        }
        const uintptr_t b = reinterpret_cast<uintptr_t>(runs[i].BaseAddress);
        const uintptr_t p = reinterpret_cast<uintptr_t>(base);
        // p >= b comes first because the unsigned p - b would wrap for a run above the address.
        if (p >= b && p - b < runs[i].RegionSize)
            sawReservation = runs[i].State == MEM_RESERVE;
    }
    EXPECT_TRUE(sawReservation);
    ASSERT_TRUE(VirtualFree(base, 0, MEM_RELEASE));
}
