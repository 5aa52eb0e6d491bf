#include "base/testing/TestMFilePartEx.h"

// Field by field, little-endian; the sums wrap as the fields' own widths do.
void TestMFilePartEx::SWAP_IN(unsigned char* bytes)
{
    const uint16_t word = static_cast<uint16_t>(bytes[1] | (bytes[2] << 8));
    uint32_t dword = 0;
    for (int i = 0; i < 4; ++i)
        dword |= static_cast<uint32_t>(bytes[3 + i]) << (8 * i);
    m_byte = static_cast<int8_t>(static_cast<uint8_t>(bytes[0] + 1u));
    m_word = static_cast<int16_t>(static_cast<uint16_t>(word + 1u));
    m_dword = static_cast<int32_t>(dword + 1u);
}

void TestMFilePartEx::SWAP_OUT(unsigned char* bytes)
{
    m_byte = static_cast<int8_t>(static_cast<uint8_t>(static_cast<uint8_t>(m_byte) - 1u));
    m_word = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint16_t>(m_word) - 1u));
    m_dword = static_cast<int32_t>(static_cast<uint32_t>(m_dword) - 1u);
    const uint16_t word = static_cast<uint16_t>(m_word);
    const uint32_t dword = static_cast<uint32_t>(m_dword);
    bytes[0] = static_cast<unsigned char>(m_byte);
    bytes[1] = static_cast<unsigned char>(word);
    bytes[2] = static_cast<unsigned char>(word >> 8);
    for (int i = 0; i < 4; ++i)
        bytes[3 + i] = static_cast<unsigned char>(dword >> (8 * i));
}
