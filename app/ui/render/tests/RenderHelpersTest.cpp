/*
 * Checks the result list through entries that count their own deletion, and the empty default
 * texts of the log provider. Levels walks the list in both directions, so a broken back link fails
 * as well as a wrong order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ui/render/RenderHelpers.h"

namespace {

// Counts its deletions, so that the list's removal is seen to delete through the base.
struct Counted : SectionResultEntry {
    Counted(uint32_t l, int& deleted) : deleted(deleted) { level = l; }
    ~Counted() override { ++deleted; }
    // The counter must outlive the list, whose destructor deletes the entries that are left; the
    // test declares it first.
    int& deleted;
};

std::vector<uint32_t> Levels(const SectionResultList& list)
{
    std::vector<uint32_t> levels;
    for (const SectionResultEntry* e = list.head; e; e = e->next)
        levels.push_back(e->level);
    std::vector<uint32_t> backwards;
    // Inserting at the front turns the backward walk into list order, ready to compare.
    for (const SectionResultEntry* e = list.tail; e; e = e->previous)
        backwards.insert(backwards.begin(), e->level);
    EXPECT_EQ(levels, backwards) << "links both ways";
    EXPECT_EQ(levels.size(), list.count);
    return levels;
}

} // namespace

TEST(RenderHelpers, LowLevelEntriesLeaveTheListInOrder)
{
    int deleted = 0;
    SectionResultList list;
    for (uint32_t level : {0u, 3u, 1u, 4u, 2u})
        list.Append(std::make_unique<Counted>(level, deleted));
    RemoveLowLevelEntries(list);
    EXPECT_EQ(Levels(list), (std::vector<uint32_t>{3, 4}));
    // Levels 0, 1 and 2 are gone.
    EXPECT_EQ(deleted, 3);

    SectionResultList empty;
    RemoveLowLevelEntries(empty);
    EXPECT_EQ(empty.head, nullptr);
    EXPECT_EQ(empty.count, 0u);

    SectionResultList low;
    for (uint32_t level : {2u, 0u})
        low.Append(std::make_unique<Counted>(level, deleted));
    RemoveLowLevelEntries(low);
    EXPECT_EQ(low.head, nullptr);
    EXPECT_EQ(low.tail, nullptr);
    // The counter runs on: 3 from the first list plus 2 here.
    EXPECT_EQ(deleted, 5);
}

TEST(RenderHelpers, LogProviderTextsAreEmptyUnlessGiven)
{
    struct Silent : ILogProvider {};
    Silent silent;
    EXPECT_EQ(silent.GetLogText(7), L"");
    EXPECT_EQ(silent.GetFullLogText(), L"");
}
