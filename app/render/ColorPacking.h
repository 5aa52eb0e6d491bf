#pragma once
// Colours of four components in 0..1 packed into the renderers' 32-bit form: red in byte 0,
// then green, blue and alpha.
#include <cstdint>

// One component rounded to the nearest of 0..255; out-of-range components are clamped and
// NaN (or an unset -1) counts as 0, so a bad colour never wraps into another.
inline uint8_t ColorComponentByte(float c)
{
    if (!(c > 0.0f)) // NaN too
        return 0;
    if (c >= 1.0f)
        return 255;
    return uint8_t(c * 255.0f + 0.5f);
}

// Each component as ColorComponentByte gives it. A negative alpha is the unset one and
// means opaque: packed as it stands it would draw nearly invisible.
inline uint32_t PackColorRGBA(const float rgba[4])
{
    const uint32_t alpha = rgba[3] < 0.0f ? 255u : ColorComponentByte(rgba[3]);
    return uint32_t(ColorComponentByte(rgba[0])) | uint32_t(ColorComponentByte(rgba[1])) << 8 |
           uint32_t(ColorComponentByte(rgba[2])) << 16 | alpha << 24;
}
