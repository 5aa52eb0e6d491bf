// The boolean's thread team: every part runs once, a slot is never held by two threads at
// once (per-slot pools rely on it), failures reach the caller, and jobs may nest or run
// side by side without waiting for each other's helpers.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "kernel/boolean/sweep/MrtOperandThreads.h"

namespace {

// Runs one job and checks each part ran once, with slots below `threads` held by one
// thread at a time.
void ExpectEveryPartOnce(size_t parts, int threads)
{
    std::unique_ptr<std::atomic<int>[]> runs(new std::atomic<int>[parts]());
    std::vector<std::atomic<int>> held(size_t(std::max(threads, 1)));
    std::atomic<int> clashes{0}, badSlots{0};
    MrtRunParts(parts, threads, [&](size_t part, int slot) {
        if (slot < 0 || slot >= std::max(threads, 1)) {
            ++badSlots;
            return;
        }
        if (held[size_t(slot)].exchange(1) != 0)
            ++clashes;
        runs[part].fetch_add(1);
        // Long enough for the helpers to take parts of their own.
        volatile int spin = 0;
        for (int i = 0; i < 2000; ++i)
            spin = spin + i;
        held[size_t(slot)].store(0);
    });
    EXPECT_EQ(badSlots.load(), 0);
    EXPECT_EQ(clashes.load(), 0);
    size_t wrong = 0;
    for (size_t i = 0; i < parts; ++i)
        wrong += runs[i].load() != 1;
    EXPECT_EQ(wrong, 0u) << parts << " parts on " << threads << " threads";
}

TEST(MrtThreadTeam, EveryPartRunsOnceAndNoSlotIsShared)
{
    const struct {
        size_t parts;
        int threads;
    } cases[] = {{0, 8}, {1, 8}, {3, 8}, {7, 3}, {1000, 8}, {5000, 2}, {64, 1}, {200, 16}};
    // Jobs one after another reuse the sleeping helpers.
    for (int round = 0; round < 10; ++round)
        for (const auto& c : cases)
            ExpectEveryPartOnce(c.parts, c.threads);
}

TEST(MrtThreadTeam, FailureReachesTheCallerAndTheTeamGoesOn)
{
    std::atomic<int> after{0};
    EXPECT_THROW(MrtRunParts(500, 8,
                             [&](size_t part, int) {
                                 if (part == 37)
                                     throw std::runtime_error("part failed");
                             }),
                 std::runtime_error);
    MrtRunParts(500, 8, [&](size_t, int) { ++after; });
    EXPECT_EQ(after.load(), 500);
    EXPECT_THROW(MrtForEachOperand(4, 4,
                                   [](size_t i) {
                                       if (i == 3)
                                           throw std::runtime_error("operand failed");
                                   }),
                 std::runtime_error);
}

TEST(MrtThreadTeam, JobsNestAndRunSideBySide)
{
    std::atomic<long> total{0};
    auto job = [&total] {
        MrtRunParts(40, 4, [&total](size_t, int) {
            MrtRunParts(50, 3, [&total](size_t, int) { ++total; });
        });
    };
    std::vector<std::thread> callers;
    for (int i = 0; i < 3; ++i)
        callers.emplace_back(job);
    for (std::thread& t : callers)
        t.join();
    EXPECT_EQ(total.load(), 3L * 40 * 50);
}

} // namespace
