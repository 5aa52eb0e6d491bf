#pragma once
// Memory for large arrays of the mesh kernel: mapped directly, with the system asked to back
// it with huge pages, so that millions of elements cost few page faults and few TLB misses.
#include <sys/mman.h>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// Large mappings are whole huge pages long and start on a huge-page boundary. A mapping
// that starts between boundaries is backed by small pages up to the first one and after
// the last, each a page fault of its own: some hundreds per array, whatever its size.
constexpr size_t LARGE_HUGE_PAGE = size_t(2) << 20;

inline size_t LargeMappedBytes(size_t bytes)
{
    return bytes >= LARGE_HUGE_PAGE ? (bytes + LARGE_HUGE_PAGE - 1) & ~(LARGE_HUGE_PAGE - 1) : bytes;
}

// Zero-filled memory of at least `bytes`; std::bad_alloc when none is to be had.
inline void* LargeAllocate(size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    const size_t mapped = LargeMappedBytes(bytes);
    void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    if (bytes >= LARGE_HUGE_PAGE && (reinterpret_cast<uintptr_t>(p) & (LARGE_HUGE_PAGE - 1)) != 0) {
        // The system placed it off a boundary: a huge page more is mapped and trimmed to
        // the boundary inside.
        munmap(p, mapped);
        void* raw = mmap(nullptr, mapped + LARGE_HUGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED)
            throw std::bad_alloc();
        const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
        const uintptr_t aligned = (start + LARGE_HUGE_PAGE - 1) & ~uintptr_t(LARGE_HUGE_PAGE - 1);
        if (aligned > start)
            munmap(raw, aligned - start);
        munmap(reinterpret_cast<void*>(aligned + mapped), start + LARGE_HUGE_PAGE - aligned);
        p = reinterpret_cast<void*>(aligned);
    }
#ifdef MADV_HUGEPAGE
    if (bytes >= LARGE_HUGE_PAGE)
        madvise(p, mapped, MADV_HUGEPAGE);
#endif
    return p;
}

// Frees what LargeAllocate(bytes) gave, or a piece of it below a huge page.
inline void LargeFree(void* p, size_t bytes)
{
    if (p && bytes)
        munmap(p, LargeMappedBytes(bytes));
}

// A growable array of trivially copyable values (zero when new) in such memory.
template <class T>
class MLargeArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    MLargeArray() = default;
    explicit MLargeArray(size_t n) { Resize(n); }
    MLargeArray(const MLargeArray&) = delete;
    MLargeArray& operator=(const MLargeArray&) = delete;
    MLargeArray(MLargeArray&& o) noexcept { Swap(o); }
    MLargeArray& operator=(MLargeArray&& o) noexcept
    {
        Release();
        Swap(o);
        return *this;
    }
    ~MLargeArray() { Release(); }

    void Reserve(size_t n)
    {
        if (n <= m_capacity)
            return;
        T* data = static_cast<T*>(LargeAllocate(n * sizeof(T)));
        if (m_size)
            std::memcpy(static_cast<void*>(data), m_data, m_size * sizeof(T));
        LargeFree(m_data, m_capacity * sizeof(T));
        m_data = data;
        m_capacity = n;
    }
    // New elements are zero.
    void Resize(size_t n)
    {
        Reserve(n);
        if (n < m_size)
            std::memset(static_cast<void*>(m_data + n), 0, (m_size - n) * sizeof(T));
        m_size = n;
    }
    void PushBack(const T& v)
    {
        if (m_size == m_capacity)
            Reserve(m_capacity ? m_capacity * 2 : 1024);
        m_data[m_size++] = v;
    }
    void Release()
    {
        LargeFree(m_data, m_capacity * sizeof(T));
        m_data = nullptr;
        m_size = m_capacity = 0;
    }
    void Swap(MLargeArray& o) noexcept
    {
        std::swap(m_data, o.m_data);
        std::swap(m_size, o.m_size);
        std::swap(m_capacity, o.m_capacity);
    }

    T& operator[](size_t i) { return m_data[i]; }
    const T& operator[](size_t i) const { return m_data[i]; }
    T* Data() { return m_data; }
    size_t Size() const { return m_size; }
    bool Empty() const { return m_size == 0; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_size; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_size; }

private:
    T* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};
