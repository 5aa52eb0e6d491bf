/*
 * Checks the milestone history: removal of duplicates, copying, nested event scopes, and the
 * lookup from event numbers to keys and display identifiers. The clock, the default user data and
 * the text provider are installed through free functions, so they are shared by the tests and
 * outlive any one of them. A guard object takes the fixed clock away again, and the text provider
 * is reset by hand.
 */
#include <gtest/gtest.h>
#include "kernel/MHistory.h"

namespace {

// Makes the history's clock return a constant while the object lives. The time is captured by
// value, so the installed function does not refer back to this object.
struct FixedClock {
    explicit FixedClock(int64_t t) { SetHistoryClock([t] { return t; }); }
    ~FixedClock() { SetHistoryClock({}); }
};

} // namespace

TEST(MHistory, DuplicatesByTimestampKeyAndCommentKeepTheFirst)
{
    MHistory h;
    MStlRevisionSystem::MGuid g;
    h.AddMilestone(L"Import", L"", L"c", 100, L"ann", L"pc", L"app", g);
    // Differs from the first milestone only in the user, which does not count for equality, so
    // this one goes and "ann" stays at index 0.
    h.AddMilestone(L"Import", L"", L"c", 100, L"bob", L"pc", L"app", g);
    h.AddMilestone(L"Import", L"", L"d", 100, L"bob", L"pc", L"app", g);
    h.AddMilestone(L"Import", L"", L"c", 99, L"bob", L"pc", L"app", g);
    h.RemoveDuplicates();
    ASSERT_EQ(h.GetCount(), 3u);
    EXPECT_EQ(h.Get(0)->user, L"ann");
    EXPECT_EQ(h.Get(1)->comment, L"d");
    EXPECT_EQ(h.Get(2)->timestamp, 99);
}

TEST(MHistory, CopiesKeepGuidAndTimestampNewMilestonesGetFreshOnes)
{
    SetHistoryDefaults(L"user", L"host", L"Corvan 1.0");
    MHistory h;
    MHistoryMilestone* a;
    {
        // The fixed time ends with this block, before the copy is made: a 1234 in the copy can
        // only come from the original milestone.
        FixedClock clock(1234);
        a = h.AddMilestone();
    }
    EXPECT_EQ(a->timestamp, 1234);
    EXPECT_EQ(a->user, L"user");
    EXPECT_TRUE(a->guid.IsSet());
    a->subEvents.push_back({L"h", L"c"});
    MHistory copy(h);
    ASSERT_EQ(copy.GetCount(), 1u);
    EXPECT_EQ(copy.Get(0)->guid, a->guid);
    EXPECT_EQ(copy.Get(0)->timestamp, 1234);
    EXPECT_EQ(copy.Get(0)->subEvents.size(), 1u);
    EXPECT_NE(copy.AddMilestone()->guid, a->guid);
    SetHistoryDefaults(L"", L"", L"");
}

TEST(MHistoryEventScope, NestedTopLevelScopesMakeOneMilestoneAndSubEventsAttach)
{
    MHistory h;
    {
        MHistoryEventScope outer(&h, MStlEventKeyGen(34));
        EXPECT_EQ(h.GetOpenDepth(), 1);
        outer.SetComment(L"mirrored");
        MHistoryEventScope inner(&h, MStlEventKeyGen(35));
        inner.SetComment(L"ignored");
        inner.Close();
        EXPECT_EQ(h.GetOpenDepth(), 2); // the inner scope made nothing and lowers nothing
        MHistoryEventScope sub(&h, MUserDefinedEventKeyGen(L"x"), true);
        sub.SetComment(L"detail");
        // Closes while the sub-event scope is still open. The destructors run afterwards in
        // reverse order of construction and must not add a second milestone.
        outer.Close();
    }
    ASSERT_EQ(h.GetCount(), 1u);
    EXPECT_EQ(h.Get(0)->key, L"Mirror");
    EXPECT_EQ(h.Get(0)->comment, L"mirrored");
    ASSERT_EQ(h.Get(0)->subEvents.size(), 1u);
    EXPECT_EQ(h.Get(0)->subEvents[0].comment, L"detail");
    MHistory empty;
    MHistoryEventScope orphan(&empty, MStlEventKeyGen(1), true);
    orphan.SetComment(L"nothing");
    EXPECT_EQ(empty.GetCount(), 0u);
}

TEST(MStlEventKeyGen, KeysAndDisplayIdentifiers)
{
    EXPECT_STREQ(MStlEventKeyGen(31).GetKey(), L"IvertMarked");
    EXPECT_STREQ(MStlEventKeyGen(91).GetKey(), L"AssemblySliceBasedStructuresParameters");
    EXPECT_STREQ(MStlEventKeyGen(0).GetKey(), L"");
    EXPECT_STREQ(MStlEventKeyGen(92).GetKey(), L"");
    // The identifiers are not a fixed offset from the event number: 1 to 20 is 19 events but only
    // 5 identifiers.
    EXPECT_EQ(MStlEventKeyGen::DisplayId(1), 11737u);
    EXPECT_EQ(MStlEventKeyGen::DisplayId(20), 11742u);
    EXPECT_EQ(MStlEventKeyGen::DisplayId(91), 11812u);
    SetHistoryTextProvider([](uint32_t id) { return id == 11734 ? std::wstring(L"Comment: ") : L""; });
    EXPECT_EQ(MUserDefinedEventKeyGen(L"hi").GetDisplayName(), L"Comment: hi");
    SetHistoryTextProvider({});
    EXPECT_EQ(MUserDefinedEventKeyGen(L"hi").GetDisplayName(), L"hi");
}
