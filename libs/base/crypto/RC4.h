#pragma once
// The RC4 stream cipher. A codec for data written in this form, not a protection for
// secrets. Encryption and decryption are the same call; successive calls continue one
// key stream.
#include <cstdint>

#include "base/BaseExport.h"

struct rc4_key {
    unsigned char state[256];
    unsigned char x;
    unsigned char y;
};

// The key schedule; both indices become 0. A key of length 0 cannot be scheduled: the
// key structure then holds the identity permutation.
HVN_BASE_API void prepare_key(const unsigned char* key, uint16_t keyLength, rc4_key* out);
HVN_BASE_API void rc4(unsigned char* buffer, uint32_t length, rc4_key* key);
