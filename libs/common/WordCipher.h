#pragma once
// The maker's word cipher, in one place for every library that enciphers: the 32-bit
// block cipher with its 16- and 8-bit forms, the in-place buffer cipher and the key
// derived from a text. The constants are final: stored files depend on them.
// This is a codec for the maker's file formats, not a protection for secrets.
#include <cstdint>

#include "common/CommonExport.h"

namespace hvn::cipher {

HVN_COMMON_API uint32_t WordEncrypt(uint32_t value, uint32_t key);
HVN_COMMON_API uint32_t WordDecrypt(uint32_t value, uint32_t key);
// The short forms take the whole 32-bit key: an even key is made odd in 32 bits first.
HVN_COMMON_API uint16_t WordEncrypt16(uint16_t value, uint32_t key);
HVN_COMMON_API uint16_t WordDecrypt16(uint16_t value, uint32_t key);
HVN_COMMON_API uint8_t WordEncrypt8(uint8_t value, uint32_t key);
HVN_COMMON_API uint8_t WordDecrypt8(uint8_t value, uint32_t key);

// In place: little-endian 32-bit words each by itself, then a trailing pair of bytes
// with the 16-bit form and a trailing single byte with the 8-bit form. Any alignment.
HVN_COMMON_API void EncryptData(unsigned char* data, uint32_t length, uint32_t key);
HVN_COMMON_API void DecryptData(unsigned char* data, uint32_t length, uint32_t key);

// A key from a zero-terminated text: narrow characters as signed bytes, wide text by the
// low byte of each UTF-16 unit, so ASCII texts give the same key in both forms.
HVN_COMMON_API uint32_t KeyGen(const char* text);
HVN_COMMON_API uint32_t KeyGen(const wchar_t* text);

} // namespace hvn::cipher
