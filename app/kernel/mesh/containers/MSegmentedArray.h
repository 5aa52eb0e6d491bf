#pragma once
// An ordered array of small records held in segments of fixed size, so inserting or
// erasing in the middle moves at most one segment's records and one pointer of the
// segment table, never the whole array. The sorted bucket indexes of the kernel's
// linked lists keep their buckets in it.
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

template <class E, uint32_t SEG_CAP = 512>
class MSegmentedArray {
    static_assert(std::is_trivially_copyable_v<E>, "records are moved with memmove");
    static_assert(SEG_CAP >= 2);

public:
    struct Pos {
        uint32_t seg;
        uint32_t i;
    };

    MSegmentedArray() = default;
    MSegmentedArray(const MSegmentedArray&) = delete;
    MSegmentedArray& operator=(const MSegmentedArray&) = delete;
    ~MSegmentedArray() { Clear(); }

    void Clear()
    {
        for (Segment* s : m_segs)
            delete s;
        m_segs.clear();
        m_total = 0;
    }
    bool Empty() const { return m_total == 0; }
    uint32_t Size() const { return m_total; }

    E& At(Pos p) { return m_segs[p.seg]->e[p.i]; }
    const E& At(Pos p) const { return m_segs[p.seg]->e[p.i]; }
    // Not on an empty array.
    Pos FirstPos() const { return {0, 0}; }
    Pos LastPos() const { return {uint32_t(m_segs.size() - 1), m_segs.back()->n - 1}; }
    bool Next(Pos& p) const
    {
        if (p.i + 1 < m_segs[p.seg]->n) {
            ++p.i;
            return true;
        }
        if (p.seg + 1 < m_segs.size()) {
            ++p.seg;
            p.i = 0;
            return true;
        }
        return false;
    }
    bool Prev(Pos& p) const
    {
        if (p.i > 0) {
            --p.i;
            return true;
        }
        if (p.seg > 0) {
            --p.seg;
            p.i = m_segs[p.seg]->n - 1;
            return true;
        }
        return false;
    }
    // Position of the record with running number k (walks the segment table).
    Pos PosOf(uint32_t k) const
    {
        for (uint32_t s = 0; s < m_segs.size(); ++s) {
            if (k < m_segs[s]->n)
                return {s, k};
            k -= m_segs[s]->n;
        }
        return {uint32_t(m_segs.size()), 0};
    }
    bool Valid(Pos p) const { return p.seg < m_segs.size() && p.i < m_segs[p.seg]->n; }
    // Running number of a position (walks the segment table).
    uint32_t IndexOf(Pos p) const
    {
        uint32_t k = p.i;
        for (uint32_t s = 0; s < p.seg; ++s)
            k += m_segs[s]->n;
        return k;
    }

    void PushBack(const E& record)
    {
        if (m_segs.empty() || m_segs.back()->n == SEG_CAP)
            m_segs.push_back(new Segment());
        Segment* s = m_segs.back();
        s->e[s->n++] = record;
        ++m_total;
    }
    // Inserts after p; returns the new record's position.
    Pos InsertAfter(Pos p, const E& record)
    {
        Segment* s = m_segs[p.seg];
        if (s->n == SEG_CAP) {
            // A full segment splits in halves; only the segment table moves, by one pointer.
            auto* upper = new Segment();
            const uint32_t half = SEG_CAP / 2;
            upper->n = SEG_CAP - half;
            std::memcpy(static_cast<void*>(upper->e), s->e + half, sizeof(E) * upper->n);
            s->n = half;
            m_segs.insert(m_segs.begin() + p.seg + 1, upper);
            if (p.i >= half) {
                ++p.seg;
                p.i -= half;
                s = upper;
            }
        }
        std::memmove(static_cast<void*>(s->e + p.i + 2), s->e + p.i + 1, sizeof(E) * (s->n - p.i - 1));
        s->e[p.i + 1] = record;
        ++s->n;
        ++m_total;
        return {p.seg, p.i + 1};
    }
    void Erase(Pos p)
    {
        Segment* s = m_segs[p.seg];
        std::memmove(static_cast<void*>(s->e + p.i), s->e + p.i + 1, sizeof(E) * (s->n - p.i - 1));
        --s->n;
        --m_total;
        if (s->n == 0 && m_segs.size() > 1) {
            delete s;
            m_segs.erase(m_segs.begin() + p.seg);
        }
    }

    // Binary search over the records in order: `sign(record)` tells where the sought
    // value lies against the record (> 0 after it, 0 equal, < 0 before). Returns the
    // last record not after the value (the first record when every record is after it)
    // and sets `equal` when a record equal to the value was met. Not on an empty array.
    template <class Sign>
    Pos SearchLastNotAfter(Sign&& sign, bool& equal) const
    {
        equal = false;
        size_t lo = 0, hi = m_segs.size();
        while (hi - lo > 1) {
            const size_t mid = (lo + hi) / 2;
            const int c = sign(m_segs[mid]->e[0]);
            if (c == 0) {
                equal = true;
                return {uint32_t(mid), 0};
            }
            if (c > 0)
                lo = mid;
            else
                hi = mid;
        }
        const Segment* s = m_segs[lo];
        uint32_t l = 0, h = s->n;
        while (h - l > 1) {
            const uint32_t mid = (l + h) / 2;
            const int c = sign(s->e[mid]);
            if (c == 0) {
                equal = true;
                return {uint32_t(lo), mid};
            }
            if (c > 0)
                l = mid;
            else
                h = mid;
        }
        equal = sign(s->e[l]) == 0;
        return {uint32_t(lo), l};
    }

private:
    struct Segment {
        uint32_t n = 0;
        E e[SEG_CAP];
    };
    std::vector<Segment*> m_segs;
    uint32_t m_total = 0;
};
