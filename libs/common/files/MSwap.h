#pragma once
// Byte-order codes and in-place conversion of arrays between two codes.
//
// A code's three low bits say how multi-byte values are laid out: bit 0 the two
// bytes inside each 16-bit unit, bit 1 the two 16-bit halves inside each 32-bit
// unit, bit 2 the two 32-bit halves inside each 64-bit unit. Code 7 is this
// machine's (little-endian) order; against it, code 0 is big-endian. Converting
// depends only on the difference d = machine XOR file: inside an element of
// 2, 4 or 8 bytes the byte at offset i moves to i XOR (d AND size-1). The step is
// its own inverse. Single bytes are never converted.
//
// wchar_t is 4 bytes here, while the files hold 2-byte characters: there is no
// SWAP(wchar_t*); convert UTF-16 code units as char16_t.
#include <cstddef>
#include <cstdint>

#include "common/CommonExport.h"

class HVN_COMMON_API MSwap
{
public:
    static constexpr unsigned char MACHINE_ORDER = 7;

    MSwap() : m_machineSwap(MACHINE_ORDER), m_fileSwap(MACHINE_ORDER) {}
    explicit MSwap(unsigned char fileOrder) : m_machineSwap(MACHINE_ORDER), m_fileSwap(fileOrder) {}

    void SET_FILESWAP(unsigned char order) { m_fileSwap = order; }
    unsigned char GET_FILESWAP() const { return m_fileSwap; }
    void SET_MACHINESWAP(unsigned char order) { m_machineSwap = order; }
    unsigned char GET_MACHINESWAP() const { return m_machineSwap; }

    // Single bytes: nothing to convert.
    void SWAP(char*, unsigned) const {}
    void SWAP(signed char*, unsigned) const {}
    void SWAP(unsigned char*, unsigned) const {}
    void SWAP(bool*, unsigned) const {}
    // 2 bytes.
    void SWAP(int16_t* values, unsigned count) const { SwapArray(values, count, 2, _Difference()); }
    void SWAP(uint16_t* values, unsigned count) const { SwapArray(values, count, 2, _Difference()); }
    void SWAP(char16_t* values, unsigned count) const { SwapArray(values, count, 2, _Difference()); }
    // 4 bytes.
    void SWAP(int32_t* values, unsigned count) const { SwapArray(values, count, 4, _Difference()); }
    void SWAP(uint32_t* values, unsigned count) const { SwapArray(values, count, 4, _Difference()); }
    void SWAP(float* values, unsigned count) const { SwapArray(values, count, 4, _Difference()); }
    // 8 bytes.
    void SWAP(int64_t* values, unsigned count) const { SwapArray(values, count, 8, _Difference()); }
    void SWAP(uint64_t* values, unsigned count) const { SwapArray(values, count, 8, _Difference()); }
    void SWAP(double* values, unsigned count) const { SwapArray(values, count, 8, _Difference()); }

    // Converts `count` elements of `elementSize` bytes (1, 2, 4 or 8) in place by
    // the difference of two codes. Other element sizes are left alone.
    static void SwapArray(void* data, size_t count, unsigned elementSize, unsigned difference);
    // The same while copying: `dst` receives the converted elements of `src`
    // (the two must not overlap).
    static void SwapCopy(void* dst, const void* src, size_t count, unsigned elementSize,
                         unsigned difference);
    // The part of a difference that acts on elements of `elementSize` bytes; 0 when
    // nothing moves.
    static unsigned EffectiveDifference(unsigned elementSize, unsigned difference)
    {
        return elementSize >= 2 && elementSize <= 8 ? (difference & (elementSize - 1) & 7u) : 0u;
    }

protected:
    unsigned _Difference() const { return static_cast<unsigned>(m_machineSwap ^ m_fileSwap) & 7u; }

    unsigned char m_machineSwap;
    unsigned char m_fileSwap;
};
