/*
 * Holds the buckets of a sorted list in step with its nodes. Callers change a slot's count, then
 * call Rebalance for an ordinary bucket, or RebalanceEnd once the end slot is empty.
 */
#include "kernel/mesh/containers/SortedBucketIndex.h"
#include <algorithm>

SortedBucketIndex::SortedBucketIndex(int32_t capacity, int32_t threshold)
    : m_initialCapacity(std::max(capacity, 2)), m_capacity(m_initialCapacity), m_threshold(std::max(threshold, 2))
{
    Init();
}

void SortedBucketIndex::Init()
{
    m_buckets.Clear();
    m_buckets.PushBack(Slot{});
    m_end = Slot{};
    m_capacity = m_initialCapacity;
}

SortedBucketIndex::Slot SortedBucketIndex::GetSlot(int32_t k) const
{
    if (k < 0 || k > GetBucketCount())
        return {};
    if (k == GetBucketCount())
        return m_end;
    return m_buckets.At(m_buckets.PosOf(uint32_t(k)));
}

void SortedBucketIndex::Rebalance(Pos p, NextFn next)
{
    Slot& b = m_buckets.At(p);
    if (b.count > m_threshold) {
        // With threshold 20, a bucket of 21 splits after 10 steps: it keeps 10 nodes, and the new
        // one starts at the eleventh with 11.
        const int32_t half = m_threshold / 2;
        void* key = b.key;
        for (int32_t i = 0; i < half && key; ++i)
            key = next(key);
        if (!key)
            return;
        if (GetBucketCount() >= m_capacity - 1)
            m_capacity = m_capacity >= 1000 ? m_capacity + 1000 : 2 * m_capacity;
        const Slot upper{key, b.count - half};
        // Written before InsertAfter, which may move b's slot to another segment.
        b.count = half;
        m_buckets.InsertAfter(p, upper);
    } else if (b.count == 0 && GetBucketCount() > 1) {
        m_buckets.Erase(p);
    }
}

void SortedBucketIndex::RebalanceEnd()
{
    if (m_end.count != 0)
        return;
    if (GetBucketCount() > 1) {
        // The last bucket's slot becomes the end slot.
        const Pos last = LastPos();
        m_end = m_buckets.At(last);
        m_buckets.Erase(last);
        return;
    }
    // The only bucket stays, emptied, because the index never drops to zero buckets.
    Slot& first = First();
    if (first.count != 0) {
        m_end = first;
        first.count = 0;
    }
}
