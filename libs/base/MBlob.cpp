#include "base/files/MBlob.h"

#include <algorithm>
#include <cstring>
#include <new>

void MBlobImpl::_Free()
{
    delete[] m_data;
    m_data = nullptr;
    m_size = 0;
}

void MBlobBuffer::_Free()
{
    delete[] m_data;
    m_data = nullptr;
    m_capacity = 0;
    m_size = 0;
}

unsigned char* MBlobBuffer::__Create_with_threshold(int size, int keep, int append)
{
    if (size < 0)
        return nullptr;
    int64_t wanted = size;
    if (append)
        wanted += m_size;
    // Capacities are 32-bit and grow by a step beyond the size.
    if (wanted > 0x7FFFFFFFLL - 1024)
        return nullptr;
    const UINT newSize = static_cast<UINT>(wanted);
    if (newSize == 0) {
        _Free();
        return nullptr;
    }
    if (m_data && m_capacity >= newSize && m_capacity - newSize <= 1024) {
        m_size = newSize;
        return m_data;
    }
    const UINT capacity = (newSize / 1024 + 1) * 1024;
    auto* fresh = new (std::nothrow) unsigned char[capacity];
    if (!fresh)
        return nullptr;
    if (keep && m_data)
        std::memcpy(fresh, m_data, std::min(m_size, newSize));
    delete[] m_data;
    m_data = fresh;
    m_capacity = capacity;
    m_size = newSize;
    return m_data;
}

unsigned char* MBlobBuffer::Create(const void* src, UINT size)
{
    if (size == 0) {
        _Free();
        return nullptr;
    }
    if (src && src == m_data && size == m_size)
        return m_data;
    if (size > 0x7FFFFFFFu - 1024)
        return nullptr;
    const auto* from = static_cast<const unsigned char*>(src);
    const bool inside = from && m_data && from >= m_data && from < m_data + m_capacity;
    if (inside) {
        // The source lives in the array that may be replaced: copy it out first.
        if (m_capacity >= size && m_capacity - size <= 1024 && from + size <= m_data + m_capacity) {
            std::memmove(m_data, from, size);
            m_size = size;
            return m_data;
        }
        auto* fresh = new (std::nothrow) unsigned char[(size / 1024 + 1) * 1024];
        if (!fresh)
            return nullptr;
        std::memcpy(fresh, from, std::min<size_t>(size, static_cast<size_t>(m_data + m_capacity - from)));
        delete[] m_data;
        m_data = fresh;
        m_capacity = (size / 1024 + 1) * 1024;
        m_size = size;
        return m_data;
    }
    unsigned char* p = __Create_with_threshold(static_cast<int>(size), 0, 0);
    if (p && from)
        std::memcpy(p, from, size);
    return p;
}
