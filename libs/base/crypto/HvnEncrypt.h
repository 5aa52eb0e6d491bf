#pragma once
// The maker's lightweight cipher family, by the width of what it transforms. These are
// codecs for the maker's file formats, not protections for secrets.
// The 32-bit, byte and buffer forms and StringToULong are the word cipher that the XML
// persistence library also uses: one implementation (common/WordCipher.h) serves both.
#include <cstdint>

#include "base/BaseExport.h"

// A 16-byte value seen as four little-endian 32-bit words (w0 at the lowest address).
struct HVN_BASE_API ulong128 {
    unsigned char bytes[16];

    uint32_t Word(int index) const;
    void SetWord(int index, uint32_t value);
    bool operator==(const ulong128& other) const;
    bool operator!=(const ulong128& other) const { return !(*this == other); }
};

HVN_BASE_API uint32_t Encrypt(uint32_t value, uint32_t key);
HVN_BASE_API uint32_t Decrypt(uint32_t value, uint32_t key);
// The 8-bit step (there is no 8-bit Decrypt among the exports; see DecryptByte).
HVN_BASE_API unsigned char Encrypt(unsigned char value, uint32_t key);
HVN_BASE_API unsigned char DecryptByte(unsigned char value, uint32_t key);
// In place, any length and alignment.
HVN_BASE_API void Encrypt(unsigned char* data, uint32_t length, uint32_t key);
HVN_BASE_API void Decrypt(unsigned char* data, uint32_t length, uint32_t key);
// The low `width` bits (1 to 64) of value with the low `width` bits of key; the result
// has no higher bits. Other widths give the value unchanged.
HVN_BASE_API uint64_t Encrypt(uint64_t value, uint32_t width, uint64_t key);
HVN_BASE_API uint64_t Decrypt(uint64_t value, uint32_t width, uint64_t key);
// A 128-bit block built from the word cipher, each word keyed by its neighbour.
HVN_BASE_API ulong128 Encrypt(ulong128 value);
HVN_BASE_API ulong128 Decrypt(ulong128 value);
// A 32-bit key from a zero-terminated narrow text.
HVN_BASE_API uint32_t StringToULong(const char* text);
