/*
 * Checks the contract between a change tracker and the slots that guard cached results.
 * MarkChanged makes the tracker unclean, asking a slot for its validity passes the change on, and
 * Validate makes that one slot valid again until the next change. The later tests cover slots that
 * lose their tracker or are copied, and a set that is up to date while its entries are.
 */
#include <gtest/gtest.h>
#include <memory>
#include "kernel/mesh/tracking/MChangeTracker.h"

TEST(MChangeTracker, NewSlotOnNewTrackerIsInvalidAndPropagates)
{
    MChangeTracker t;
    MCacheSlot s(&t, L"x");
    EXPECT_FALSE(t.IsClean());
    // The query does the work here: IsValid passes the pending change on to the slots, which is
    // why the tracker counts as clean right after it.
    EXPECT_FALSE(s.IsValid());
    EXPECT_TRUE(t.IsClean());
}

TEST(MChangeTracker, ValidUntilNextChangeAndFalseOncePerRecompute)
{
    MChangeTracker t;
    MCacheSlot s(&t);
    s.Validate();
    EXPECT_TRUE(s.IsValid());
    t.MarkChanged();
    t.MarkChanged();
    EXPECT_FALSE(s.IsValid());
    s.Validate();
    EXPECT_TRUE(s.IsValid());
}

TEST(MChangeTracker, ValidatingOneSlotLeavesTheOtherInvalid)
{
    MChangeTracker t;
    MCacheSlot a(&t), b(&t);
    a.Validate();
    b.Validate();
    t.MarkChanged();
    a.Validate();
    EXPECT_TRUE(a.IsValid());
    EXPECT_FALSE(b.IsValid());
}

TEST(MChangeTracker, SlotsOutliveTheirTracker)
{
    MCacheSlot s;
    {
        MChangeTracker t;
        s.RegisterCacheSlot(&t);
        s.Validate();
    }
    // The dying tracker unregisters the slot but leaves its validity as it was.
    EXPECT_FALSE(s.IsRegistered());
    EXPECT_TRUE(s.IsValid());
}

TEST(MChangeTracker, RegisteringNullOnlyUnregisters)
{
    MChangeTracker t;
    MCacheSlot s(&t);
    s.Validate();
    s.RegisterCacheSlot(nullptr);
    EXPECT_FALSE(s.IsRegistered());
    EXPECT_EQ(t.GetSlotCount(), 0u);
    EXPECT_TRUE(s.IsValid());
}

TEST(MChangeTracker, SlotSetChecksEveryEntry)
{
    MChangeTracker t1, t2;
    MCacheSlotSet set;
    EXPECT_TRUE(set.CheckEntriesUpToDate());
    set.AddSlot(&t1);
    set.AddSlot(&t2);
    set.ValidateAll();
    EXPECT_TRUE(set.CheckEntriesUpToDate());
    t2.MarkChanged();
    EXPECT_FALSE(set.CheckEntriesUpToDate());
    set.ValidateAll();
    set.InvalidateAll();
    EXPECT_FALSE(set.CheckEntriesUpToDate());
}

TEST(MChangeTracker, CopiedSlotIsInvalidOnTheSameTracker)
{
    MChangeTracker t;
    MCacheSlot s(&t);
    s.Validate();
    MCacheSlot copy(s);
    EXPECT_EQ(copy.GetTracker(), &t);
    EXPECT_FALSE(copy.IsValid());
    MCacheSlot other;
    other.Validate();
    // Assignment overwrites the validity that other had gained on its own, and that of s is not
    // carried over.
    other = s;
    EXPECT_EQ(other.GetTracker(), &t);
    EXPECT_FALSE(other.IsValid());
    EXPECT_EQ(t.GetSlotCount(), 3u);
}
