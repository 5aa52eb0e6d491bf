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

    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }
    uint32_t* data() { return OnHeap() ? m_heap : m_inline; }
    const uint32_t* data() const { return OnHeap() ? m_heap : m_inline; }
    uint32_t* begin() { return data(); }
    uint32_t* end() { return data() + m_size; }
    const uint32_t* begin() const { return data(); }
    const uint32_t* end() const { return data() + m_size; }
    uint32_t& operator[](size_t k) { return data()[k]; }
    const uint32_t& operator[](size_t k) const { return data()[k]; }
    uint32_t& front() { return data()[0]; }
    const uint32_t& front() const { return data()[0]; }
    uint32_t& back() { return data()[m_size - 1]; }
    const uint32_t& back() const { return data()[m_size - 1]; }

    void push_back(uint32_t v)
    {
        if (m_size == m_capacity)
            Grow(size_t(m_capacity) * 2);
        data()[m_size++] = v;
    }
    void pop_back() { --m_size; }
    void clear() { m_size = 0; }
    void reserve(size_t n)
    {
        if (n > m_capacity)
            Grow(n);
    }
    template <class It>
    void assign(It first, It last)
    {
        const size_t n = size_t(std::distance(first, last));
        m_size = 0;
        reserve(n);
        std::copy(first, last, data());
        m_size = uint32_t(n);
    }
    uint32_t* erase(const uint32_t* at) { return erase(at, at + 1); }
    uint32_t* erase(const uint32_t* first, const uint32_t* last)
    {
        uint32_t* d = data();
        const size_t from = size_t(first - d), to = size_t(last - d);
        std::memmove(d + from, d + to, (m_size - to) * sizeof(uint32_t));
        m_size -= uint32_t(to - from);
        return d + from;
    }
    // Back into the in-place room, or a heap block no larger than the numbers held.
    void shrink_to_fit()
    {
        if (!OnHeap() || m_size == m_capacity)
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
        if (m_size <= N) {
            shrink_to_fit();
            return;
        }
        const size_t room = size_t(m_size) + std::max<size_t>(8, m_size / 2);
        if (2 * size_t(m_size) <= m_capacity && room < m_capacity)
            Move(room);
    }
    // Removes the numbers for which `remove` holds, keeping the others' order; the count
    // removed.
    template <class Predicate>
    size_t EraseIf(Predicate remove)
    {
        uint32_t* d = data();
        uint32_t* kept = std::remove_if(d, d + m_size, remove);
        const size_t n = size_t(d + m_size - kept);
        m_size = uint32_t(kept - d);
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
    bool OnHeap() const { return m_capacity > N; }
    void Grow(size_t n)
    {
        if (n <= N)
            return;
        if (n > UINT32_MAX)
            throw std::length_error("too many numbers in a field list");
        uint32_t* block = new uint32_t[n];
        std::memcpy(block, data(), m_size * sizeof(uint32_t));
        Free();
        m_heap = block;
        m_capacity = uint32_t(n);
    }
    // Into a heap block of room n (held numbers fit), in place of the one held.
    void Move(size_t n)
    {
        uint32_t* block = new uint32_t[n];
        std::memcpy(block, m_heap, m_size * sizeof(uint32_t));
        delete[] m_heap;
        m_heap = block;
        m_capacity = uint32_t(n);
    }
    void Free()
    {
        if (OnHeap())
            delete[] m_heap;
        m_capacity = N;
    }
    // Leaves `o` empty, in place.
    void Take(M2dFieldIndexList& o)
    {
        m_size = o.m_size;
        m_capacity = o.m_capacity;
        if (o.OnHeap())
            m_heap = o.m_heap;
        else
            std::memcpy(m_inline, o.m_inline, sizeof m_inline);
        o.m_size = 0;
        o.m_capacity = N;
    }

    uint32_t m_size = 0;
    uint32_t m_capacity = N;
    // Zeroed so that the compiler can see every byte set, whichever member is live.
    union {
        uint32_t m_inline[N] = {};
        uint32_t* m_heap;
    };
};
