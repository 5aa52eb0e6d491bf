// Sorted insertion and removal through the bucket index of the kernel's lists.
#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include <set>
#include <vector>
#include "kernel/mesh/containers/DList.h"

namespace {

using List = D_LIST<int>;
using Node = List::Node;

int CompareInts(const int* data, const Node* node)
{
    return *data < node->value ? -1 : (*data > node->value ? 1 : 0);
}
// Never equal: an equal value goes before the nodes that hold it, as the profile edges do.
int CompareIntsNewFirst(const int* data, const Node* node)
{
    return *data > node->value ? 1 : -1;
}

std::vector<int> Values(const List& l)
{
    std::vector<int> v;
    for (const Node* n = l.head; n; n = n->next)
        v.push_back(n->value);
    return v;
}

// Keys are the first nodes of their buckets in list order, each bucket holds as many nodes
// as it counts (the last one also the end slot's count), and the end key is the tail.
void CheckIndex(const List& l)
{
    const SortedBucketIndex& idx = *l.bucketIndex;
    const int32_t buckets = idx.GetBucketCount();
    ASSERT_GE(buckets, 1);
    const SortedBucketIndex::Slot end = idx.GetSlot(buckets);
    int64_t sum = end.count;
    if (l.count == 0) {
        for (int32_t k = 0; k <= buckets; ++k)
            EXPECT_EQ(idx.GetSlot(k).count, 0);
        return;
    }
    ASSERT_EQ(idx.GetSlot(0).key, l.head);
    ASSERT_EQ(end.key, l.tail);
    const Node* n = l.head;
    for (int32_t k = 0; k < buckets; ++k) {
        const SortedBucketIndex::Slot s = idx.GetSlot(k);
        ASSERT_EQ(s.key, n) << "bucket " << k;
        EXPECT_LE(s.count, idx.GetThreshold());
        if (buckets > 1) {
            EXPECT_GT(s.count, 0);
        }
        sum += s.count;
        const int32_t physical = s.count + (k == buckets - 1 ? end.count : 0);
        for (int32_t i = 0; i < physical; ++i) {
            ASSERT_NE(n, nullptr);
            n = n->next;
        }
    }
    EXPECT_EQ(n, nullptr);
    EXPECT_EQ(sum, l.count);
}

TEST(SortedBucketIndex, FirstInsertsAndEqualElements)
{
    List l;
    ASSERT_EQ(l.EnableSortedIndex(&CompareInts), 0);
    EXPECT_EQ(l.EnableSortedIndex(&CompareInts), 1);
    Node* one = l.InsertSorted(1);
    l.InsertSorted(2);
    Node* three = l.InsertSorted(3);
    const SortedBucketIndex& idx = *l.bucketIndex;
    EXPECT_EQ(idx.GetBucketCount(), 1);
    EXPECT_EQ(idx.GetSlot(0).key, one);
    EXPECT_EQ(idx.GetSlot(0).count, 2);
    EXPECT_EQ(idx.GetSlot(1).key, three);
    EXPECT_EQ(idx.GetSlot(1).count, 1);
    EXPECT_EQ(l.current, three);

    // Equal to the head, the tail and an inner node: the existing node, nothing added.
    for (int v : {1, 3}) {
        Node* before = l.current;
        EXPECT_EQ(l.InsertSorted(v)->value, v);
        EXPECT_EQ(l.current, before);
    }
    Node* two = l.InsertSorted(2);
    EXPECT_EQ(two, one->next);
    EXPECT_EQ(l.current, two);
    EXPECT_EQ(l.count, 3u);
}

TEST(SortedBucketIndex, OverfullBucketSplitsTenAndEleven)
{
    List l;
    l.EnableSortedIndex(&CompareInts);
    // The first bucket: 22 ascending values, the 22nd counted as its 21st (the first
    // value is counted by the end slot).
    std::vector<Node*> nodes;
    for (int v = 0; v < 22; ++v)
        nodes.push_back(l.InsertSorted(v * 100));
    const SortedBucketIndex& idx = *l.bucketIndex;
    ASSERT_EQ(idx.GetBucketCount(), 2);
    EXPECT_EQ(idx.GetSlot(0).count, 10);
    EXPECT_EQ(idx.GetSlot(1).count, 11);
    EXPECT_EQ(idx.GetSlot(1).key, nodes[10]);
    CheckIndex(l);

    // A middle bucket: fill bucket 0 (keys 0..900) up to 21 from inside.
    for (int v = 1; v <= 11; ++v)
        l.InsertSorted(v); // between 0 and 100
    ASSERT_EQ(idx.GetBucketCount(), 3);
    EXPECT_EQ(idx.GetSlot(0).count, 10);
    EXPECT_EQ(idx.GetSlot(1).count, 11);
    // The 11th node of the old bucket: 0, 1, ..., 9, 10 -> the node holding 10.
    EXPECT_EQ(static_cast<Node*>(idx.GetSlot(1).key)->value, 10);
    CheckIndex(l);
}

TEST(SortedBucketIndex, Removals)
{
    List l;
    l.EnableSortedIndex(&CompareInts);
    Node* only = l.InsertSorted(5);
    EXPECT_EQ(l.Remove(only), 0);
    delete only;
    EXPECT_EQ(l.count, 0u);
    EXPECT_EQ(l.head, nullptr);
    EXPECT_EQ(l.bucketIndex->GetBucketCount(), 1);
    CheckIndex(l);

    for (int v = 0; v < 60; ++v)
        l.InsertSorted(v);
    ASSERT_GE(l.bucketIndex->GetBucketCount(), 3);
    // The first node of a middle bucket: the key moves to its successor.
    Node* key = static_cast<Node*>(l.bucketIndex->GetSlot(1).key);
    Node* successor = key->next;
    EXPECT_EQ(l.Remove(key), 0);
    delete key;
    EXPECT_EQ(l.bucketIndex->GetSlot(1).key, successor);
    EXPECT_EQ(l.current, l.head);
    CheckIndex(l);

    // A node of another list is refused and left as it was.
    List other;
    Node* stranger = other.InsertAfterCurrent(7) == 0 ? other.head : nullptr;
    other.InsertAfterCurrent(8);
    other.AddHead(6);
    ASSERT_EQ(stranger->value, 7);
    EXPECT_EQ(l.Remove(stranger), 1);
    EXPECT_EQ(stranger->previous->value, 6);
    EXPECT_EQ(stranger->next->value, 8);
    CheckIndex(l);

    l.Clear();
    EXPECT_EQ(l.bucketIndex, nullptr);
    EXPECT_EQ(l.compare, nullptr);
}

TEST(SortedBucketIndex, SlotArrayGrowth)
{
    struct Step {
        int32_t startCapacity;
        std::vector<std::pair<int32_t, int32_t>> grows; // bucket count before the split -> capacity
    };
    const Step steps[] = {{200, {{199, 400}, {399, 800}}}, {1000, {{999, 2000}, {1999, 3000}}}};
    for (const Step& s : steps) {
        List l;
        l.compare = &CompareInts;
        l.bucketIndex = std::make_unique<SortedBucketIndex>(s.startCapacity, 20);
        int v = 0;
        for (const auto& [before, capacity] : s.grows) {
            while (l.bucketIndex->GetBucketCount() < before)
                l.InsertSorted(v++);
            EXPECT_EQ(l.bucketIndex->GetCapacity(), before + 1);
            while (l.bucketIndex->GetBucketCount() == before)
                l.InsertSorted(v++);
            EXPECT_EQ(l.bucketIndex->GetCapacity(), capacity);
        }
        CheckIndex(l);
    }
}

// A random run of inserts and removals: the list stays in the order of a multiset of the
// same values and the index keeps its invariants, for a compare that reports equality and
// for one that never does.
TEST(SortedBucketIndex, RandomRunKeepsOrderAndInvariants)
{
    for (const bool ties : {false, true}) {
        SCOPED_TRACE(ties ? "never equal" : "equal reported");
        List l;
        l.EnableSortedIndex(ties ? &CompareIntsNewFirst : &CompareInts);
        std::multiset<int> model;
        std::vector<Node*> nodes;
        std::mt19937 rng(ties ? 7 : 3);
        for (int step = 0; step < 6000; ++step) {
            if (nodes.empty() || rng() % 5 < 3) {
                const int v = int(rng() % 500);
                const uint32_t before = l.count;
                Node* n = l.InsertSorted(v);
                ASSERT_EQ(n->value, v);
                if (l.count != before) {
                    model.insert(v);
                    nodes.push_back(n);
                } else {
                    ASSERT_FALSE(ties);
                }
            } else {
                const size_t k = rng() % nodes.size();
                Node* n = nodes[k];
                ASSERT_EQ(l.Remove(n), 0);
                model.erase(model.find(n->value));
                delete n;
                nodes[k] = nodes.back();
                nodes.pop_back();
            }
            if (step % 97 == 0) {
                ASSERT_EQ(Values(l), std::vector<int>(model.begin(), model.end()));
                CheckIndex(l);
            }
        }
        ASSERT_EQ(Values(l), std::vector<int>(model.begin(), model.end()));
        CheckIndex(l);
    }
}

TEST(SortedBucketIndex, SinglyLinkedListSortsToo)
{
    S_LIST<double> l;
    l.EnableSortedIndex([](const double* d, const S_LIST<double>::Node* n) {
        return *d < n->value ? -1 : (*d > n->value ? 1 : 0);
    });
    std::mt19937 rng(11);
    std::set<double> model;
    for (int i = 0; i < 3000; ++i) {
        const double v = double(rng() % 2000) / 8.0;
        l.InsertSorted(v);
        model.insert(v);
    }
    std::vector<double> got;
    for (auto* n = l.head; n; n = n->next)
        got.push_back(n->value);
    EXPECT_EQ(got, std::vector<double>(model.begin(), model.end()));
    EXPECT_EQ(l.tail->value, *model.rbegin());
    EXPECT_EQ(size_t(l.count), model.size());
}

} // namespace
