/*
 * Stores a sequence in separately allocated blocks, reached through a vector of block pointers.
 * Growth adds blocks and may reallocate that vector, but it leaves the elements where they are.
 * Blocks are raw storage: the first m_size slots hold constructed elements and the rest of the
 * capacity holds none, so code that changes m_size must construct or destroy to match. Appending
 * goes through emplace_back, while clear and FitBlocksToSize are the two halves of teardown,
 * always in that order. Iterators hold the array and an index, so they follow positions in that
 * array object.
 */
#pragma once
// Arrays of elements in blocks of N: growing appends whole blocks, so an element never
// moves while the array lives and records may point at each other. Element i lives in
// block i / N at position i % N. Blocks come from an allocator, one allocation item per block.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

// Storage of one block: what the allocator hands out, one item per block.
template <class T, size_t N>
struct MBlockArrayAllocationItem {
    // Bytes only, so allocating a block constructs no T; alignas makes the first slot, and with it
    // the following ones, fit for T.
    alignas(T) unsigned char bytes[sizeof(T) * N];
};

template <class T, size_t N = 8192, class Alloc = std::allocator<MBlockArrayAllocationItem<T, N>>>
class MBlockArray {
    static_assert(N > 0, "blocks hold at least one element");
    using Item = MBlockArrayAllocationItem<T, N>;
    using ItemAlloc = typename std::allocator_traits<Alloc>::template rebind_alloc<Item>;
    using ItemTraits = std::allocator_traits<ItemAlloc>;

public:
    using value_type = T;
    using size_type = size_t;
    using difference_type = ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    static constexpr size_t BLOCK_SIZE = N;

    // Comparisons and differences look at the index alone and mean something only between
    // iterators of one array. Growth leaves an iterator usable, but an end() taken earlier then
    // denotes the first new element. After a swap or move, it still refers to the same array
    // object with its new contents.
    template <class A, class V>
    class Iter {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::remove_const_t<V>;
        using difference_type = ptrdiff_t;
        using pointer = V*;
        using reference = V&;

        Iter() = default;
        Iter(A* a, size_t i) : m_array(a), m_index(i) {}
        // Lets an iterator become a const_iterator but not the reverse, since a pointer to a const
        // array does not convert to a mutable one.
        template <class A2, class V2, class = std::enable_if_t<std::is_convertible_v<A2*, A*>>>
        Iter(const Iter<A2, V2>& o) : m_array(o.m_array), m_index(o.m_index)
        {
        }

        reference operator*() const { return (*m_array)[m_index]; }
        pointer operator->() const { return &(*m_array)[m_index]; }
        reference operator[](difference_type d) const { return (*m_array)[m_index + d]; }
        Iter& operator++() { ++m_index; return *this; }
        Iter operator++(int) { Iter t = *this; ++m_index; return t; }
        Iter& operator--() { --m_index; return *this; }
        Iter operator--(int) { Iter t = *this; --m_index; return t; }
        Iter& operator+=(difference_type d) { m_index += d; return *this; }
        Iter& operator-=(difference_type d) { m_index -= d; return *this; }
        friend Iter operator+(Iter i, difference_type d) { return i += d; }
        friend Iter operator+(difference_type d, Iter i) { return i += d; }
        friend Iter operator-(Iter i, difference_type d) { return i -= d; }
        friend difference_type operator-(const Iter& a, const Iter& b)
        {
            return difference_type(a.m_index) - difference_type(b.m_index);
        }
        friend bool operator==(const Iter& a, const Iter& b) { return a.m_index == b.m_index; }
        friend bool operator!=(const Iter& a, const Iter& b) { return a.m_index != b.m_index; }
        friend bool operator<(const Iter& a, const Iter& b) { return a.m_index < b.m_index; }
        friend bool operator>(const Iter& a, const Iter& b) { return a.m_index > b.m_index; }
        friend bool operator<=(const Iter& a, const Iter& b) { return a.m_index <= b.m_index; }
        friend bool operator>=(const Iter& a, const Iter& b) { return a.m_index >= b.m_index; }
        size_t Index() const { return m_index; }

    private:
        template <class, class>
        friend class Iter;
        A* m_array = nullptr;
        size_t m_index = 0;
    };
    using iterator = Iter<MBlockArray, T>;
    using const_iterator = Iter<const MBlockArray, const T>;

    MBlockArray() = default;
    explicit MBlockArray(const Alloc& a) : m_alloc(a) {}
    MBlockArray(const MBlockArray& o) : m_alloc(ItemTraits::select_on_container_copy_construction(o.m_alloc))
    {
        AppendFrom(o);
    }
    // From an array of any block size, element by element.
    template <size_t M, class A2>
    explicit MBlockArray(const MBlockArray<T, M, A2>& o)
    {
        AppendFrom(o);
    }
    // Takes a copy of the allocator and swaps with the still empty new array, so the source ends
    // up empty and pointers to its elements stay valid here.
    MBlockArray(MBlockArray&& o) noexcept : m_alloc(o.m_alloc) { swap(o); }
    ~MBlockArray()
    {
        clear();
        FitBlocksToSize();
    }

    MBlockArray& operator=(const MBlockArray& o)
    {
        if (this != &o) {
            // Keeps the blocks, so the copy reuses them and allocates only what is lacking. The
            // array also keeps its own allocator.
            clear();
            AppendFrom(o);
        }
        return *this;
    }
    template <size_t M, class A2>
    MBlockArray& operator=(const MBlockArray<T, M, A2>& o)
    {
        // No self check is needed: an array of the same type goes to the operator above, so o is
        // another object.
        clear();
        AppendFrom(o);
        return *this;
    }
    MBlockArray& operator=(MBlockArray&& o) noexcept
    {
        if (this != &o) {
            clear();
            // The old blocks have to be freed before the swap; otherwise they would pass to o and
            // live on there.
            FitBlocksToSize();
            swap(o);
        }
        return *this;
    }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    size_t capacity() const { return m_blocks.size() * N; }
    size_t GetBlockCount() const { return m_blocks.size(); }
    const ItemAlloc& get_allocator() const { return m_alloc; }

    // Unchecked, unlike at. With N = 8192, index 20000 is block 2, position 3616.
    T& operator[](size_t i) { return Block(i / N)[i % N]; }
    const T& operator[](size_t i) const { return Block(i / N)[i % N]; }
    T& at(size_t i)
    {
        if (i >= m_size)
            throw std::out_of_range("MBlockArray");
        return (*this)[i];
    }
    T& front() { return (*this)[0]; }
    // Needs a non-empty array: at size 0 the index would wrap to the largest size_t.
    T& back() { return (*this)[m_size - 1]; }
    const T& front() const { return (*this)[0]; }
    const T& back() const { return (*this)[m_size - 1]; }

    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, m_size); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, m_size); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    void reserve(size_t n)
    {
        if (n <= capacity())
            return;
        // Rounds up without adding to n, which could overflow. For N = 8192, n = 20000 gives 2 + 1
        // = 3 blocks, a capacity of 24576.
        const size_t blocks = n / N + (n % N ? 1 : 0);
        if (blocks > m_blocks.max_size())
            throw std::length_error("MBlockArray");
        // Grows the pointer vector by at least half, so that many small reserves do not each copy
        // all the pointers.
        m_blocks.reserve(std::max(blocks, m_blocks.size() + m_blocks.size() / 2));
        while (m_blocks.size() < blocks)
            AddBlock();
    }

    template <class... Args>
    T& emplace_back(Args&&... args)
    {
        if (m_size == capacity())
            GrowByOne();
        T* slot = &(*this)[m_size];
        new (slot) T(std::forward<Args>(args)...);
        // Counted only after the constructor has succeeded. If it throws, the size is unchanged
        // and a newly added block simply remains as capacity.
        ++m_size;
        return *slot;
    }
    // v may be an element of this array, because growing does not move it.
    void push_back(const T& v) { emplace_back(v); }
    void push_back(T&& v) { emplace_back(std::move(v)); }
    void pop_back()
    {
        // The array must not be empty. The block stays allocated even when its last element goes.
        --m_size;
        (*this)[m_size].~T();
    }

    void resize(size_t n) { ResizeImpl(n, nullptr); }
    void resize(size_t n, const T& fill) { ResizeImpl(n, &fill); }
    // Destroys the elements and keeps the blocks.
    void clear()
    {
        if constexpr (!std::is_trivially_destructible_v<T>) {
            for (size_t i = 0; i < m_size; ++i)
                (*this)[i].~T();
        }
        m_size = 0;
    }
    // Frees every block past the first ceil(size / N).
    void FitBlocksToSize()
    {
        const size_t needed = m_size / N + (m_size % N ? 1 : 0);
        while (m_blocks.size() > needed) {
            ItemTraits::deallocate(m_alloc, m_blocks.back(), 1);
            m_blocks.pop_back();
        }
        // pop_back leaves the vector's own storage in place; swapping with a temporary releases it
        // too.
        if (m_blocks.empty())
            std::vector<Item*>().swap(m_blocks);
    }
    // Empty with no block left.
    void Free()
    {
        clear();
        FitBlocksToSize();
    }

    void swap(MBlockArray& o) noexcept
    {
        using std::swap;
        m_blocks.swap(o.m_blocks);
        swap(m_size, o.m_size);
        // The allocators change places along with the blocks, so each block is later freed through
        // the allocator it came from.
        swap(m_alloc, o.m_alloc);
    }
    friend void swap(MBlockArray& a, MBlockArray& b) noexcept { a.swap(b); }

private:
    T* Block(size_t b) const { return reinterpret_cast<T*>(m_blocks[b]->bytes); }
    void AddBlock()
    {
        Item* item = ItemTraits::allocate(m_alloc, 1);
        // If the vector cannot take the pointer, the block is returned before the exception goes
        // on, as nothing else refers to it.
        try {
            m_blocks.push_back(item);
        } catch (...) {
            ItemTraits::deallocate(m_alloc, item, 1);
            throw;
        }
    }
    void GrowByOne()
    {
        // Raises the pointer capacity by half plus one, as in 0, 1, 2, 4, 7; the plus one gets it
        // going from 0 and 1.
        if (m_blocks.size() == m_blocks.capacity())
            m_blocks.reserve(m_blocks.size() + m_blocks.size() / 2 + 1);
        AddBlock();
    }
    void ResizeImpl(size_t n, const T* fill)
    {
        if (n < m_size) {
            if constexpr (!std::is_trivially_destructible_v<T>) {
                for (size_t i = n; i < m_size; ++i)
                    (*this)[i].~T();
            }
            m_size = n;
            return;
        }
        reserve(n);
        // The size advances with each element, so if a constructor throws, the elements already
        // built are counted and will be destroyed. Without a fill value T() is used, which makes
        // plain numbers 0.
        for (size_t i = m_size; i < n; ++i) {
            if (fill)
                new (&(*this)[i]) T(*fill);
            else
                new (&(*this)[i]) T();
            m_size = i + 1;
        }
    }
    template <class Other>
    void AppendFrom(const Other& o)
    {
        // Adds all needed blocks up front. The source is read only through size and operator[], so
        // its block size may differ.
        reserve(m_size + o.size());
        for (size_t i = 0; i < o.size(); ++i)
            emplace_back(o[i]);
    }

    std::vector<Item*> m_blocks;
    size_t m_size = 0;
    ItemAlloc m_alloc;
};
