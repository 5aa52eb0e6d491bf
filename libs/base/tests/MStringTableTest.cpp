/*
 * Tests a table of texts by number with two layers, in which a temporary text hides the permanent
 * one until ResetTemporary removes it. Copies must carry both layers and share nothing with their
 * source.
 */
#include <gtest/gtest.h>

#include "base/text/MStringTable.h"

namespace {

TEST(MStringTableTest, TemporaryTextWinsUntilReset)
{
    MStringTable table;
    table.SetMessageFor(5, L"A");
    table.SetMessageForTemporary(5, L"B");
    EXPECT_EQ(table.GetMessageFor(5), L"B");
    table.ResetTemporary(5);
    EXPECT_EQ(table.GetMessageFor(5), L"A");
    table.ResetTemporary(5); // nothing temporary: ignored
    EXPECT_EQ(table.GetMessageFor(5), L"A");
    // An unknown number gives an empty text, not an error.
    EXPECT_EQ(table.GetMessageFor(6), L"");
}

TEST(MStringTableTest, OrdinaryNumbersAndOverwrites)
{
    MStringTable table;
    // Zero, negative numbers and both limits are ordinary keys; none is reserved as a marker.
    for (int32_t id : {0, -1, INT32_MIN, INT32_MAX}) {
        table.SetMessageFor(id, L"first");
        table.SetMessageFor(id, L"second");
        EXPECT_EQ(table.GetMessageFor(id), L"second");
    }
    // An empty temporary text still lies over the permanent one.
    table.SetMessageForTemporary(0, L"");
    EXPECT_EQ(table.GetMessageFor(0), L"");
}

TEST(MStringTableTest, CopiesAreIndependent)
{
    MStringTable source;
    source.SetMessageFor(1, L"one");
    source.SetMessageForTemporary(2, L"two");
    MStringTable copy(source);
    copy.SetMessageFor(1, L"changed");
    EXPECT_EQ(source.GetMessageFor(1), L"one");
    MStringTable assigned;
    assigned.SetMessageFor(9, L"gone");
    assigned = source;
    // Assignment replaces the old contents instead of merging, so number 9 is gone.
    EXPECT_EQ(assigned.GetMessageFor(9), L"");
    EXPECT_EQ(assigned.GetMessageFor(2), L"two");
    const auto& same = assigned; // self-assignment, through a name the compiler does not flag
    assigned = same;
    EXPECT_EQ(assigned.GetMessageFor(1), L"one");
}

} // namespace
