#pragma once
// A 7-byte record for the extended file's record tests: a signed byte, a 16-bit and a
// 32-bit integer, little-endian. Writing lowers each field of the record by one before it
// is stored and reading adds one back, so a test sees that both hooks ran.
#include <cstdint>

#include "base/BaseExport.h"
#include "base/files/MFileEx.h"

class HVN_BASE_API TestMFilePartEx : public MFilePartEx {
public:
    static constexpr unsigned int RECORD_SIZE = 7;

    TestMFilePartEx() = default;
    TestMFilePartEx(int8_t byte, int16_t word, int32_t dword) : m_byte(byte), m_word(word), m_dword(dword) {}

    MFilePartEx* GET_PART(unsigned int index) override { return this + index; }
    unsigned int GET_RECORD_SIZE() override { return RECORD_SIZE; }
    void SWAP_IN(unsigned char* bytes) override;
    void SWAP_OUT(unsigned char* bytes) override;

    bool operator==(const TestMFilePartEx& other) const
    {
        return m_byte == other.m_byte && m_word == other.m_word && m_dword == other.m_dword;
    }

    int8_t m_byte = 0;
    int16_t m_word = 0;
    int32_t m_dword = 0;
};
