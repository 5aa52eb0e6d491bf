#pragma once
// Whether a double is safely away from the halfway points between neighbouring floats, so
// that a value known only to within a few units of it rounds to the same float.
#include <bit>
#include <cstdint>

// True when every double within `slack` units in the last place of d rounds to the float d
// rounds to. Meant for zero and for doubles in the normal float range.
inline bool IsClearOfFloatMidpoints(double d, int64_t slack)
{
    const int64_t low = int64_t(std::bit_cast<uint64_t>(d) & ((uint64_t(1) << 29) - 1));
    const int64_t distance = low - (int64_t(1) << 28);
    return distance > slack || distance < -slack;
}
