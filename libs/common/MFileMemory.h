#pragma once
// An MFile whose content lives in one memory block: either owned (it grows as
// needed and is freed here) or the caller's (fixed size, never freed here).
// Sizes are 32-bit: content stops growing at 4 GiB - 1 bytes (writes are cut).
#include <cstdint>

#include "common/files/MFile.h"

class HVN_COMMON_API MFileMemory : public MFile
{
public:
    MFileMemory();
    ~MFileMemory() override;

    using MFile::OPEN_READ;
    using MFile::OPEN_WRITE;
    // size 0 and no data: reopens the current content for reading. Otherwise
    // reads the caller's block of `size` bytes, or a new owned block of `size`
    // bytes when `data` is null. A negative size counts as 0.
    bool OPEN_READ(int32_t size, unsigned char* data);
    // With `data`: writes into the caller's block (size = capacity = `capacity`,
    // writes cut at its end). Without: a new owned block of that capacity, empty.
    bool OPEN_WRITE(int32_t capacity, unsigned char* data);
    // The block; the content is its first SIZE() bytes.
    unsigned char* GET_BUFFER() const { return m_block; }
    // Usable bytes of the block.
    uint32_t GET_CAPACITY() const { return m_capacity; }

    bool SET_BUFFER_SIZE(unsigned int size) override;
    bool FEOF() override;
    bool SEEK(__int64 offset, int32_t origin) override;
    __int64 TELL() const override;
    void FLUSH() override;
    void CLOSE() override;
    bool CHANGE_MODE(unsigned short mode) override;
    __int64 SIZE() override;
    bool IS_OPEN() const override;

protected:
    unsigned _READ(unsigned char* buffer, unsigned count, unsigned size) override;
    unsigned _WRITE(const unsigned char* buffer, unsigned count, unsigned size) override;
    bool _OPEN(const MFileName& name, unsigned short mode) override;

private:
    void _FreeBlock();

    unsigned char* m_block = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_position = 0;
    bool m_ownsBlock = true;
    uint32_t m_size = 0;
};
