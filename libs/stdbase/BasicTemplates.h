#pragma once
// Small helpers of the library headers.
#include <cstddef>
#include <cstdint>

// The number of elements of a fixed-size array, as a compile-time value.
template <class T, std::size_t N>
constexpr std::size_t CountOf(const T (&)[N]) noexcept
{
    return N;
}

// A colour with float channels in 0..1.
struct FloatColor {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    // The low 8 bits of the truncation toward zero of value * (256 - 2^-15): 0.0 gives 0 and
    // 1.0 gives 255. NaN gives 0, and values too large for the truncation give 0 or 255 by
    // their sign instead of an undefined conversion.
    static unsigned char FloatToByte(float value)
    {
        const float scaled = value * 255.99996948242188f;
        if (!(scaled > -2147483648.0f && scaled < 2147483648.0f))
            return scaled > 0.0f ? 255 : 0;
        return static_cast<unsigned char>(static_cast<int32_t>(scaled) & 0xFF);
    }
};
