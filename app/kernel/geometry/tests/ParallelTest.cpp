#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>
#include "kernel/geometry/Parallel.h"

TEST(Parallel, ProcessorCountIsAtLeastOneAndScopesNest)
{
    const int machine = ProcessorCount();
    EXPECT_GE(machine, 1);
    {
        ScopedProcessorCount one(1);
        EXPECT_EQ(ProcessorCount(), 1);
        {
            // An unknown count (0) reads as one processor, on every thread.
            ScopedProcessorCount none(0);
            int seen = -1;
            std::thread([&] { seen = ProcessorCount(); }).join();
            EXPECT_EQ(seen, 1);
            ScopedProcessorCount eight(8);
            EXPECT_EQ(ProcessorCount(), 8);
        }
        EXPECT_EQ(ProcessorCount(), 1);
    }
    EXPECT_EQ(ProcessorCount(), machine);
}

namespace {

// A loop over a team of four threads (however many processors there are); the sum of 0..n-1.
long long TeamSum(int n)
{
    long long sum = 0;
#pragma omp parallel for num_threads(4) reduction(+ : sum)
    for (int i = 0; i < n; ++i)
        sum += i;
    return sum;
}

} // namespace

// A child forked after the parent's loops ran on a team runs its own loops on its one
// thread, even those asking for a team, and ends; the parent's loops run as before.
TEST(Parallel, AForkedChildRunsItsLoopsOnItsOneThread)
{
    constexpr int kN = 100000;
    constexpr long long kSum = (long long)kN * (kN - 1) / 2;
    ASSERT_EQ(TeamSum(kN), kSum);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::alarm(60); // a loop waiting for the parent's team ends the child by the alarm
        const bool ok = ProcessorCount() == 1 && TeamSum(kN) == kSum && TeamSum(kN) == kSum;
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(TeamSum(kN), kSum);
    EXPECT_GE(ProcessorCount(), 1);
}
