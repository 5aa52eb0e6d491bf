#pragma once
// Memory for large arrays of the mesh kernel: mapped directly, with the system asked to back
// it with huge pages, so that millions of elements cost few page faults and few TLB misses.
#include <sys/mman.h>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// Zero-filled memory of at least `bytes`; std::bad_alloc when none is to be had.
inline void* LargeAllocate(size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    if (bytes >= (size_t(2) << 20))
        madvise(p, bytes, MADV_HUGEPAGE);
#endif
    return p;
}

inline void LargeFree(void* p, size_t bytes)
{
    if (p && bytes)
        munmap(p, bytes);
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
