#pragma once
// Integers as little-endian bytes in buffers bound for files and blobs.
#include <cstdint>
#include <cstring>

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

// A 32-bit float by its IEEE bits.
inline void PutLEFloat(uint8_t* at, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutLE(at, v);
}

inline float GetLEFloat(const uint8_t* at)
{
    const uint32_t v = GetLE(at);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}
