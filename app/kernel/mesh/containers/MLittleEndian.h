#pragma once
// Integers as little-endian bytes in buffers bound for files and blobs.
#include <cstdint>

// The n (1 to 4) low bytes of v.
inline void PutLE(uint8_t* at, uint32_t v, uint32_t n = 4)
{
    for (uint32_t i = 0; i < n; ++i, v >>= 8)
        at[i] = uint8_t(v);
}

inline uint32_t GetLE(const uint8_t* at, uint32_t n = 4)
{
    uint32_t v = 0;
    for (uint32_t i = n; i-- > 0;)
        v = (v << 8) | at[i];
    return v;
}

inline int32_t GetLEInt32(const uint8_t* at)
{
    return int32_t(GetLE(at, 4));
}
