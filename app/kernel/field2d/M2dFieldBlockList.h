#pragma once
// A list held in blocks of 2^Shift items, read by number like a vector. A large field's
// edge or triangle list held in one block takes more than the heap hands out from
// the free room an earlier step left (glibc gives blocks of some megabytes pages of their
// own): it came as new pages on top of that room, which stayed resident and unused beside
// it. Blocks small enough for the heap's free pieces take that room instead, and adding an
// item never moves the items already held (no old and new block standing at once while it
// grows).
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

template <typename T, unsigned Shift>
class M2dFieldBlockList {
public:
    static constexpr size_t kBlock = size_t(1) << Shift;

    M2dFieldBlockList() = default;
    M2dFieldBlockList(const M2dFieldBlockList&) = default;
    M2dFieldBlockList& operator=(const M2dFieldBlockList&) = default;
    M2dFieldBlockList(M2dFieldBlockList&& o) noexcept : m_blocks(std::move(o.m_blocks)), m_size(o.m_size)
    {
        o.m_blocks.clear();
        o.m_size = 0;
    }
    M2dFieldBlockList& operator=(M2dFieldBlockList&& o) noexcept
    {
        if (this != &o) {
            m_blocks = std::move(o.m_blocks);
            m_size = o.m_size;
            o.m_blocks.clear();
            o.m_size = 0;
        }
        return *this;
    }
    friend void swap(M2dFieldBlockList& a, M2dFieldBlockList& b) noexcept
    {
        a.m_blocks.swap(b.m_blocks);
        std::swap(a.m_size, b.m_size);
    }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // The items the blocks have room for.
    size_t capacity() const
    {
        size_t n = 0;
        for (const std::vector<T>& b : m_blocks)
            n += b.capacity();
        return n;
    }
    T& operator[](size_t i) { return m_blocks[i >> Shift][i & (kBlock - 1)]; }
    const T& operator[](size_t i) const { return m_blocks[i >> Shift][i & (kBlock - 1)]; }

    // Room for n items in all, the last block no larger than its share of them.
    void reserve(size_t n)
    {
        const size_t blocks = (n + kBlock - 1) >> Shift;
        if (m_blocks.size() < blocks)
            m_blocks.resize(blocks);
        for (size_t b = 0; b < blocks; ++b)
            m_blocks[b].reserve(std::min(kBlock, n - b * kBlock));
    }
    void push_back(T&& v)
    {
        const size_t b = m_size >> Shift;
        if (b == m_blocks.size())
            m_blocks.emplace_back().reserve(kBlock);
        // A block reserved to what was left grows to a whole one at once, never past it.
        std::vector<T>& block = m_blocks[b];
        if (block.size() == block.capacity())
            block.reserve(kBlock);
        block.push_back(std::move(v));
        ++m_size;
    }
    void push_back(const T& v)
    {
        T copy = v;
        push_back(std::move(copy));
    }
    // [begin, end) added at the end, a block's share at a time.
    void Append(const T* begin, const T* end)
    {
        while (begin != end) {
            const size_t b = m_size >> Shift;
            if (b == m_blocks.size())
                m_blocks.emplace_back().reserve(kBlock);
            std::vector<T>& block = m_blocks[b];
            if (block.capacity() < kBlock)
                block.reserve(kBlock);
            const size_t n = std::min(size_t(end - begin), kBlock - block.size());
            block.insert(block.end(), begin, begin + n);
            begin += n;
            m_size += n;
        }
    }
    // Items [from, to) to `out`, a block's share at a time.
    T* CopyOut(size_t from, size_t to, T* out) const
    {
        while (from < to) {
            const size_t at = from & (kBlock - 1), n = std::min(to - from, kBlock - at);
            const T* block = m_blocks[from >> Shift].data();
            out = std::copy(block + at, block + at + n, out);
            from += n;
        }
        return out;
    }
    // The blocks past the items go, and the last one in use keeps no room beyond them.
    void shrink_to_fit()
    {
        const size_t used = (m_size + kBlock - 1) >> Shift;
        m_blocks.resize(used);
        if (used > 0)
            m_blocks.back().shrink_to_fit();
        m_blocks.shrink_to_fit();
    }
    // The items past the first n go, and so do the blocks they leave empty: a list cut to
    // half its length gives back half its room at once.
    void Truncate(size_t n)
    {
        if (n >= m_size)
            return;
        const size_t used = (n + kBlock - 1) >> Shift;
        m_blocks.resize(used);
        if (used > 0) {
            std::vector<T>& last = m_blocks.back();
            last.erase(last.begin() + ptrdiff_t(n - (used - 1) * kBlock), last.end());
        }
        m_size = n;
    }
    // The items go; the blocks stay for the next ones.
    void clear()
    {
        for (std::vector<T>& b : m_blocks)
            b.clear();
        m_size = 0;
    }
    // The items and the blocks go.
    void Release()
    {
        std::vector<std::vector<T>>().swap(m_blocks);
        m_size = 0;
    }

    template <typename List, typename Item>
    class Iterator {
    public:
        Iterator(List* list, size_t i) : m_list(list), m_i(i) {}
        Item& operator*() const { return (*m_list)[m_i]; }
        Item* operator->() const { return &(*m_list)[m_i]; }
        Iterator& operator++()
        {
            ++m_i;
            return *this;
        }
        bool operator==(const Iterator& o) const { return m_i == o.m_i; }
        bool operator!=(const Iterator& o) const { return m_i != o.m_i; }

    private:
        List* m_list;
        size_t m_i;
    };
    using iterator = Iterator<M2dFieldBlockList, T>;
    using const_iterator = Iterator<const M2dFieldBlockList, const T>;
    iterator begin() { return {this, 0}; }
    iterator end() { return {this, m_size}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_size}; }

private:
    // Every block before the last in use holds kBlock items.
    std::vector<std::vector<T>> m_blocks;
    size_t m_size = 0;
};
