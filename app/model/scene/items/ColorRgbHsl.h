#pragma once
// One colour held both as red, green and blue and as hue, saturation and lightness (each
// 0 to 1; hue as a fraction of a full turn), for lightening, darkening and shifting colours.
#include <array>

#include "platform/win/Types.h"

namespace CorvanCore {

struct ColorRgbHsl {
    // No colour yet: red, green and blue -1, the HSL part unset.
    ColorRgbHsl() = default;
    // Each channel snapped to the 8-bit grid first, so the HSL part matches what is shown.
    ColorRgbHsl(float r, float g, float b);

    void UpdateHsl();
    void HslToRgb();
    // Lightness comes before saturation.
    void SetHsl(float h, float l, float s);
    void GetHsl(float& h, float& l, float& s) const;
    // Channels truncated to bytes, red in the low byte.
    COLORREF ToColorRef() const;
    std::array<float, 4> ToRgba() const { return {red, green, blue, 1.0f}; }

    float red = -1.0f;
    float green = -1.0f;
    float blue = -1.0f;
    float hue = 0.0f;
    float saturation = 0.0f;
    float lightness = 0.0f;
};

} // namespace CorvanCore
