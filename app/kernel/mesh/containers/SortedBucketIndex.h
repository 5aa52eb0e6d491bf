#pragma once
// The sort index of the kernel's linked lists: the list is cut into runs (buckets) of at
// most `threshold` nodes, and the index remembers the first node (key) and the node count
// of each run, plus an end slot whose key is the list's last node. A sorted insert
// binary-searches the keys and walks inside one bucket.
//
// Slot numbers are those of a flat slot array (bucket 0 .. bucketCount - 1, then the end
// slot at bucketCount), and `capacity` grows as such an array would (doubling below 1000
// slots, then by 1000); the buckets themselves live in a segmented array, so a split or a
// merge moves one segment, not every slot behind it.
#include <cstdint>
#include "kernel/mesh/containers/MSegmentedArray.h"

class SortedBucketIndex {
public:
    struct Slot {
        void* key = nullptr; // a list node
        int32_t count = 0;
    };
    using Pos = MSegmentedArray<Slot>::Pos;
    // The node after a node (the first word of every list node).
    using NextFn = void* (*)(void* node);

    static constexpr int32_t DEFAULT_CAPACITY = 200;
    static constexpr int32_t DEFAULT_THRESHOLD = 20;

    // A threshold below 2 would split buckets into empty ones; it is raised to 2.
    explicit SortedBucketIndex(int32_t capacity = DEFAULT_CAPACITY, int32_t threshold = DEFAULT_THRESHOLD);
    SortedBucketIndex(const SortedBucketIndex&) = delete;
    SortedBucketIndex& operator=(const SortedBucketIndex&) = delete;

    // One empty bucket, all counts 0, `capacity` as constructed.
    void Init();

    // Stays 0: no operation moves the first bucket.
    const int32_t firstBucket = 0;
    int32_t GetBucketCount() const { return int32_t(m_buckets.Size()); }
    int32_t GetCapacity() const { return m_capacity; }
    int32_t GetThreshold() const { return m_threshold; }
    // Slot k of the flat view: a bucket below GetBucketCount(), the end slot at it, else empty.
    Slot GetSlot(int32_t k) const;

    Pos FirstPos() const { return m_buckets.FirstPos(); }
    Pos LastPos() const { return m_buckets.LastPos(); }
    Slot& At(Pos p) { return m_buckets.At(p); }
    Slot& First() { return m_buckets.At(FirstPos()); }
    Slot& End() { return m_end; }
    bool Next(Pos& p) const { return m_buckets.Next(p); }
    bool IsLast(Pos p) const
    {
        Pos q = p;
        return !m_buckets.Next(q);
    }

    // The last bucket whose key the element does not come before (the first bucket when
    // it comes before every key); `equal` when that key compared equal.
    template <class Sign>
    Pos Search(Sign&& sign, bool& equal) const
    {
        return m_buckets.SearchLastNotAfter([&](const Slot& s) { return sign(s.key); }, equal);
    }

    // Splits the bucket at p when it holds more than `threshold` nodes (the new bucket
    // starts threshold / 2 nodes after the key), or removes it when it is empty (except
    // the only bucket).
    void Rebalance(Pos p, NextFn next);
    // The end slot's count dropped to 0 (the list's only node was removed).
    void RebalanceEnd();

private:
    MSegmentedArray<Slot> m_buckets;
    Slot m_end;
    int32_t m_initialCapacity;
    int32_t m_capacity;
    int32_t m_threshold;
};
