#pragma once
// A short list of 32-bit numbers (a point's triangles, an edge side's triangles) that
// holds its first N in place. A field keeps one per point and two per edge: as vectors
// each cost a heap block of its own (most of them holding six numbers or fewer), which
// made the lists a large part of a big field's memory and most of its allocations. Past N
// the numbers move to one heap block that grows by doubling.
//
// It reads like a std::vector<uint32_t> (contiguous, pointer iterators) and turns into one
// where a caller wants a copy it may change while the field changes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <vector>

template <uint32_t N>
class M2dFieldIndexList {
    static_assert(N >= 2 && N % 2 == 0, "the in-place room shares its bytes with a pointer");

public:
    using value_type = uint32_t;
    using iterator = uint32_t*;
    using const_iterator = const uint32_t*;
    using size_type = size_t;

    M2dFieldIndexList() = default;
    M2dFieldIndexList(std::initializer_list<uint32_t> values) { assign(values.begin(), values.end()); }
    M2dFieldIndexList(const M2dFieldIndexList& o) { assign(o.begin(), o.end()); }
    M2dFieldIndexList(M2dFieldIndexList&& o) noexcept { Take(o); }
    M2dFieldIndexList& operator=(const M2dFieldIndexList& o)
    {
        if (this != &o)
            assign(o.begin(), o.end());
        return *this;
    }
    M2dFieldIndexList& operator=(M2dFieldIndexList&& o) noexcept
    {
        if (this != &o) {
            Free();
            Take(o);
        }
        return *this;
    }
    M2dFieldIndexList& operator=(const std::vector<uint32_t>& v)
    {
        assign(v.data(), v.data() + v.size());
        return *this;
    }
    ~M2dFieldIndexList() { Free(); }

    operator std::vector<uint32_t>() const { return std::vector<uint32_t>(begin(), end()); }

    size_t size() const { return Size(); }
    size_t capacity() const { return Capacity(); }
    bool empty() const { return Size() == 0; }
    uint32_t* data() { return OnHeap() ? HeapBlock() : m_inline; }
    const uint32_t* data() const { return OnHeap() ? HeapBlock() : m_inline; }
    uint32_t* begin() { return data(); }
    uint32_t* end() { return data() + Size(); }
    const uint32_t* begin() const { return data(); }
    const uint32_t* end() const { return data() + Size(); }
    uint32_t& operator[](size_t k) { return data()[k]; }
    const uint32_t& operator[](size_t k) const { return data()[k]; }
    uint32_t& front() { return data()[0]; }
    const uint32_t& front() const { return data()[0]; }
    uint32_t& back() { return data()[Size() - 1]; }
    const uint32_t& back() const { return data()[Size() - 1]; }

    void push_back(uint32_t v)
    {
        const uint32_t n = Size();
        if (n == Capacity())
            Grow(size_t(n) * 2);
        data()[n] = v;
        SetSize(n + 1);
    }
    void pop_back() { SetSize(Size() - 1); }
    void clear() { SetSize(0); }
    void reserve(size_t n)
    {
        if (n > Capacity())
            Grow(n);
    }
    template <class It>
    void assign(It first, It last)
    {
        const size_t n = size_t(std::distance(first, last));
        SetSize(0);
        reserve(n);
        std::copy(first, last, data());
        SetSize(n);
    }
    uint32_t* erase(const uint32_t* at) { return erase(at, at + 1); }
    uint32_t* erase(const uint32_t* first, const uint32_t* last)
    {
        uint32_t* d = data();
        const size_t from = size_t(first - d), to = size_t(last - d);
        const size_t size = Size();
        std::memmove(d + from, d + to, (size - to) * sizeof(uint32_t));
        SetSize(size - (to - from));
        return d + from;
    }
    // Back into the in-place room, or a heap block no larger than the numbers held.
    void shrink_to_fit()
    {
        if (!OnHeap() || Size() == Capacity())
            return;
        M2dFieldIndexList smaller(*this);
        *this = std::move(smaller);
    }
    // Back into the in-place room once the numbers fit there again, and into a smaller heap
    // block once they fill half of theirs or less. A point's fan grows past its room for a
    // moment while its triangles are remade (a reduction adds the new ones before the old
    // go), and kept on the heap such fans were most of a reduced field's; the wide fans of
    // a pass's field that lost its hidden triangles kept twice the room they used. The
    // smaller block has room for half as many again (eight at least), so that a fan going
    // up and down round one size is not copied at every step: it is copied again only
    // after it has grown by that much or lost a quarter.
    void GiveBackRoom()
    {
        if (!OnHeap())
            return;
        const size_t size = Size();
        if (size <= N) {
            shrink_to_fit();
            return;
        }
        const size_t room = size + std::max<size_t>(8, size / 2);
        if (2 * size <= Capacity() && room < Capacity())
            Move(room);
    }
    // Removes the numbers for which `remove` holds, keeping the others' order; the count
    // removed.
    template <class Predicate>
    size_t EraseIf(Predicate remove)
    {
        uint32_t* d = data();
        const size_t size = Size();
        uint32_t* kept = std::remove_if(d, d + size, remove);
        const size_t n = size_t(d + size - kept);
        SetSize(size_t(kept - d));
        return n;
    }

    friend bool operator==(const M2dFieldIndexList& a, const M2dFieldIndexList& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const M2dFieldIndexList& a, const std::vector<uint32_t>& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    // Whether a list on the heap keeps its count and room in the in-place room.
    static constexpr bool kCountsInPlace = N * sizeof(uint32_t) >= sizeof(uint32_t*) + 2 * sizeof(uint32_t) && N < 255;
    static constexpr uint8_t kOnHeap = 0xFF;

    bool OnHeap() const
    {
        if constexpr (kCountsInPlace)
            return m_place.tag == kOnHeap;
        else
            return m_counts.capacity > N;
    }
    uint32_t Size() const
    {
        if constexpr (kCountsInPlace)
            return OnHeap() ? m_heapPart.size : m_place.tag;
        else
            return m_counts.size;
    }
    void SetSize(size_t n)
    {
        if constexpr (kCountsInPlace) {
            if (OnHeap())
                m_heapPart.size = uint32_t(n);
            else
                m_place.tag = uint8_t(n);
        } else {
            m_counts.size = uint32_t(n);
        }
    }
    uint32_t Capacity() const
    {
        if constexpr (kCountsInPlace)
            return OnHeap() ? m_heapPart.capacity : N;
        else
            return m_counts.capacity;
    }
    uint32_t* HeapBlock() const
    {
        if constexpr (kCountsInPlace)
            return m_heapPart.block;
        else
            return m_heapPart;
    }
    // Onto the heap block of room n holding `size` numbers; a block held before is the
    // caller's to free.
    void SetHeap(uint32_t* block, size_t n, size_t size)
    {
        if constexpr (kCountsInPlace) {
            m_heapPart.block = block;
            m_heapPart.size = uint32_t(size);
            m_heapPart.capacity = uint32_t(n);
            m_place.tag = kOnHeap;
        } else {
            m_heapPart = block;
            m_counts.size = uint32_t(size);
            m_counts.capacity = uint32_t(n);
        }
    }
    // In place and empty; a block held before is the caller's to free.
    void SetEmptyInPlace()
    {
        if constexpr (kCountsInPlace) {
            m_place.tag = 0;
        } else {
            m_counts.size = 0;
            m_counts.capacity = N;
        }
    }
    void Grow(size_t n)
    {
        if (n <= N)
            return;
        if (n > UINT32_MAX)
            throw std::length_error("too many numbers in a field list");
        uint32_t* block = new uint32_t[n];
        const size_t size = Size();
        std::memcpy(block, data(), size * sizeof(uint32_t));
        Free();
        SetHeap(block, n, size);
    }
    // Into a heap block of room n (held numbers fit), in place of the one held.
    void Move(size_t n)
    {
        uint32_t* block = new uint32_t[n];
        const size_t size = Size();
        std::memcpy(block, HeapBlock(), size * sizeof(uint32_t));
        delete[] HeapBlock();
        SetHeap(block, n, size);
    }
    void Free()
    {
        if (OnHeap())
            delete[] HeapBlock();
        SetEmptyInPlace();
    }
    // Leaves `o` empty, in place.
    void Take(M2dFieldIndexList& o)
    {
        if (o.OnHeap()) {
            SetHeap(o.HeapBlock(), o.Capacity(), o.Size());
        } else {
            std::memcpy(m_inline, o.m_inline, sizeof m_inline);
            SetEmptyInPlace();
            SetSize(o.Size());
        }
        o.SetEmptyInPlace();
    }

    struct HeapCounts {
        uint32_t* block;
        uint32_t size;
        uint32_t capacity;
    };
    struct SeparateCounts {
        uint32_t size = 0;
        uint32_t capacity = N;
    };
    struct PlaceTag {
        uint8_t tag = 0; // the count in place, or kOnHeap
    };
    struct Nothing {};

    // The counts of a list that keeps them apart come first, as they always did.
    [[no_unique_address]] std::conditional_t<kCountsInPlace, Nothing, SeparateCounts> m_counts;
    // Zeroed so that the compiler can see every byte set, whichever member is live.
    union {
        uint32_t m_inline[N] = {};
        std::conditional_t<kCountsInPlace, HeapCounts, uint32_t*> m_heapPart;
    };
    [[no_unique_address]] std::conditional_t<kCountsInPlace, PlaceTag, Nothing> m_place;
};
