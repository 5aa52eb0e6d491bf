#pragma once
// Integer model coordinates are 32-bit; sums, differences and products of them are taken in
// 64 bits and brought back with the nearest representable value rather than wrapping.
#include <algorithm>
#include <cstdint>
#include <limits>

namespace geo {

constexpr int32_t SaturateToInt32(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace geo
