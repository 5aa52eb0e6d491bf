#pragma once
// Colours of four components in 0..1 packed into the renderers' 32-bit form: red in byte 0,
// then green, blue and alpha.
#include <cstdint>

namespace render_detail {
inline uint32_t PackComponent(float c)
{
    if (!(c > 0.0f)) // NaN too
        return 0;
    if (c >= 1.0f)
        return 255;
    return uint32_t(c * 255.0f + 0.5f);
}
} // namespace render_detail

// Each component rounded to the nearest of 0..255; out-of-range components are clamped and
// NaN counts as 0, so a bad colour never wraps into another. A negative alpha is the unset
// one and means opaque: packed as it stands it would draw nearly invisible.
inline uint32_t PackColorRGBA(const float rgba[4])
{
    using render_detail::PackComponent;
    const uint32_t alpha = rgba[3] < 0.0f ? 255u : PackComponent(rgba[3]);
    return PackComponent(rgba[0]) | PackComponent(rgba[1]) << 8 | PackComponent(rgba[2]) << 16 | alpha << 24;
}
