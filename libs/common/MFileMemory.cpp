/*
 * Keeps a file's content in one memory block and supplies the storage operations that the typed
 * transfers of MFile run on. The block is either owned, and then grows as it is written, or
 * belongs to the caller and stays at its size. The code keeps position <= size <= capacity; reads
 * and writes subtract these unsigned values and rely on that order. Closing changes the mode
 * alone, so written content can be reopened for reading with OPEN_READ(0, nullptr).
 */
#include "common/files/MFileMemory.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr uint64_t kMaxBlock = 0xFFFFFFFFull;
constexpr uint32_t kResultInvalidFunction = 1;
} // namespace

MFileMemory::MFileMemory() = default;

MFileMemory::~MFileMemory()
{
    _FreeBlock();
    m_mode = MODE_CLOSED;
}

void MFileMemory::_FreeBlock()
{
    // A caller's block is only let go. Ownership goes back to true below, so that a later write on
    // the empty file may allocate.
    if (m_ownsBlock)
        delete[] m_block;
    m_block = nullptr;
    m_capacity = 0;
    m_position = 0;
    m_size = 0;
    m_ownsBlock = true;
}

bool MFileMemory::OPEN_READ(int32_t size, unsigned char* data)
{
    const uint32_t bytes = size > 0 ? static_cast<uint32_t>(size) : 0u;
    if (bytes == 0 && data == nullptr) {
        // The content written so far, from its start.
        m_position = 0;
        m_mode = MODE_READ;
        return true;
    }
    // Ownership is left as it was, and the size is held to the capacity, so a larger size cannot
    // expose bytes beyond the block.
    if (data != nullptr && data == m_block) {
        // This file's own block handed back (GET_BUFFER): keep it, never free it first.
        m_size = std::min(bytes, m_capacity);
        m_position = 0;
        m_mode = MODE_READ;
        return true;
    }
    _FreeBlock();
    if (data != nullptr) {
        m_block = data;
        m_ownsBlock = false;
    } else {
        // Zero-filled, because all of it counts as content at once. OPEN_WRITE leaves its new
        // block unfilled, since its size starts at 0 and nothing can be read before it is written.
        m_block = new unsigned char[bytes]();
        m_ownsBlock = true;
    }
    m_size = bytes;
    m_capacity = bytes;
    m_position = 0;
    m_mode = MODE_READ;
    return true;
}

bool MFileMemory::OPEN_WRITE(int32_t capacity, unsigned char* data)
{
    const uint32_t bytes = capacity > 0 ? static_cast<uint32_t>(capacity) : 0u;
    if (data != nullptr && data == m_block) {
        // This file's own block handed back: write over it from the start.
        m_size = std::min(bytes, m_capacity);
        m_position = 0;
        m_mode = MODE_WRITE;
        return true;
    }
    _FreeBlock();
    if (data != nullptr) {
        m_block = data;
        m_ownsBlock = false;
        m_size = bytes;
    } else {
        m_block = new unsigned char[bytes];
        m_ownsBlock = true;
        m_size = 0;
    }
    m_capacity = bytes;
    m_position = 0;
    m_mode = MODE_WRITE;
    return true;
}

bool MFileMemory::IS_OPEN() const
{
    // A file opened by name has a mode but no block until its first write, and does not count as
    // open before that.
    return m_block != nullptr && m_mode != MODE_CLOSED;
}

void MFileMemory::CLOSE()
{
    m_mode = MODE_CLOSED;
}

void MFileMemory::FLUSH() {}

bool MFileMemory::_OPEN(const MFileName&, unsigned short mode)
{
    // The name is not used: the block, its size and the position stay as they are.
    m_mode = mode;
    return true;
}

bool MFileMemory::CHANGE_MODE(unsigned short mode)
{
    m_mode = mode;
    m_position = 0;
    return true;
}

__int64 MFileMemory::SIZE()
{
    return m_size;
}

__int64 MFileMemory::TELL() const
{
    return m_position;
}

bool MFileMemory::FEOF()
{
    return m_position >= m_size;
}

bool MFileMemory::SEEK(__int64 offset, int32_t origin)
{
    // Signed 64-bit, so that -size below is a real negative number. With size 100, origin 2 and
    // offset -10 the position becomes 90; a target past the end is refused, unlike on disk.
    const __int64 size = m_size;
    switch (origin) {
    case 0:
        if (offset < 0 || offset > size)
            return false;
        m_position = static_cast<uint32_t>(offset);
        return true;
    case 1: {
        __int64 target = 0;
        // The overflow check comes first, since a huge offset could otherwise wrap round into the
        // valid range.
        if (__builtin_add_overflow(static_cast<__int64>(m_position), offset, &target) || target < 0 ||
            target > size)
            return false;
        m_position = static_cast<uint32_t>(target);
        return true;
    }
    case 2:
        if (offset > 0 || offset < -size)
            return false;
        m_position = static_cast<uint32_t>(size + offset);
        return true;
    default: return true;
    }
}

bool MFileMemory::SET_BUFFER_SIZE(unsigned int size)
{
    // A caller's block cannot be replaced by a larger one, so that request fails and is recorded.
    if (!IS_OPEN() || (!m_ownsBlock && size >= m_capacity)) {
        _RECORD_RESULT(kResultInvalidFunction);
        return false;
    }
    if (size < m_capacity)
        return true;
    auto* block = new unsigned char[size];
    // Bytes past m_size hold no content and need no copy. The old block is freed only after the
    // new one exists, so a failed allocation leaves the file intact.
    std::memcpy(block, m_block, m_size);
    delete[] m_block;
    m_block = block;
    m_capacity = size;
    return true;
}

unsigned MFileMemory::_READ(unsigned char* buffer, unsigned count, unsigned size)
{
    if (m_block == nullptr || buffer == nullptr || size == 0)
        return 0;
    // The product is taken in 64 bits so it cannot wrap. With 10 bytes left, 3 elements of 4 bytes
    // copy 10 bytes and move the position by 10, but the result is 2 whole elements.
    const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(count) * size, m_size - m_position);
    std::memcpy(buffer, m_block + m_position, n);
    m_position += static_cast<uint32_t>(n);
    return static_cast<unsigned>(n / size);
}

unsigned MFileMemory::_WRITE(const unsigned char* buffer, unsigned count, unsigned size)
{
    if (buffer == nullptr || size == 0 || count == 0)
        return 0;
    uint64_t n = static_cast<uint64_t>(count) * size;
    // Filling the block exactly also counts as full, so an owned block grows one write early.
    if (m_position + n >= m_capacity) {
        if (m_ownsBlock) {
            // Sizes are 32-bit: the content stops short of 4 GiB.
            n = std::min<uint64_t>(n, kMaxBlock - m_position);
            const uint64_t needed = m_position + n;
            // Grows by half or to what is needed, whichever is more: capacity 100, position 90 and
            // 20 bytes give max(150, 110) = 150. This keeps many small writes from copying the
            // content each time.
            const uint64_t grown =
                std::min<uint64_t>(std::max<uint64_t>(uint64_t{m_capacity} + m_capacity / 2, needed), kMaxBlock);
            if (grown > m_capacity) {
                auto* block = new unsigned char[grown];
                if (m_block != nullptr)
                    std::memcpy(block, m_block, m_size);
                delete[] m_block;
                m_block = block;
                m_capacity = static_cast<uint32_t>(grown);
            }
        } else {
            n = m_capacity - m_position;
        }
    }
    if (n > 0)
        std::memcpy(m_block + m_position, buffer, n);
    m_position += static_cast<uint32_t>(n);
    // Overwriting in the middle leaves the size alone; only a write past the old end extends it.
    if (m_size < m_position)
        m_size = m_position;
    return static_cast<unsigned>(n / size);
}
