#include <gtest/gtest.h>
#include "kernel/reduction/MStlBaseOperatorReduceEx.h"

TEST(ReduceParams, Builds)
{
    MStlReduceParams set;
    EXPECT_EQ(set.GetName(), L"MStlBaseOperatorReduceEx");
}
