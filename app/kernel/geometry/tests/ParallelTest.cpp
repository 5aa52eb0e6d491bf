#include <gtest/gtest.h>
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
