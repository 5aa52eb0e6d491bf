#pragma once
// Growable byte buffers. MBlobBuffer allocates in steps of 1024 bytes and keeps its array
// while a new size fits with at most 1024 bytes to spare.
#include <cstdint>

#include "base/BaseExport.h"
#include "platform/win/Types.h"

class HVN_BASE_API MBlobImpl {
public:
    MBlobImpl() = default;
    MBlobImpl(const MBlobImpl&) = delete;
    MBlobImpl& operator=(const MBlobImpl&) = delete;
    virtual ~MBlobImpl() { _Free(); }

    UINT GetSize() const { return m_size; }
    const unsigned char* GetData() const { return m_data; }

protected:
    void _Free();

    UINT m_size = 0;
    unsigned char* m_data = nullptr;
};

class HVN_BASE_API MBlobBuffer {
public:
    MBlobBuffer() = default;
    MBlobBuffer(const MBlobBuffer&) = delete;
    MBlobBuffer& operator=(const MBlobBuffer&) = delete;
    ~MBlobBuffer() { _Free(); }

    // A copy of size bytes of src; size 0 frees the buffer and gives null. A source that
    // is this very buffer at its size is returned unchanged; one inside it is copied
    // before the old array goes.
    unsigned char* Create(const void* src, UINT size);
    UINT GetCapacity() const { return m_capacity; }
    UINT GetSize() const { return m_size; }
    unsigned char* GetData() { return m_data; }

    // Sizes the buffer to size bytes (added to the current size with append); keep copies
    // the old bytes. Negative or overflowing sizes are refused: null, nothing changed.
    unsigned char* __Create_with_threshold(int size, int keep, int append);

protected:
    void _Free();

    UINT m_capacity = 0;
    unsigned char* m_data = nullptr;
    UINT m_size = 0;
};
