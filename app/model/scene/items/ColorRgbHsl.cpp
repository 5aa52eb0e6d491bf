#include "model/scene/items/ColorRgbHsl.h"

#include <algorithm>
#include <cmath>

namespace CorvanCore {

namespace {

float SnapToByte(float v)
{
    return float(int32_t(std::lround(double(v) * 255.0)) & 0xFF) / 255.0f;
}

// One channel at `h` degrees from the hue.
float Channel(float m1, float m2, float h)
{
    if (h < 0.0f)
        h += 360.0f;
    else if (h > 360.0f)
        h -= 360.0f;
    if (h < 60.0f)
        return m1 + (m2 - m1) * h / 60.0f;
    if (h < 180.0f)
        return m2;
    if (h < 240.0f)
        return m1 + (m2 - m1) * (240.0f - h) / 60.0f;
    return m1;
}

uint32_t ToByte(float v)
{
    return uint32_t(int32_t(v * 255.0f)) & 0xFF;
}

} // namespace

ColorRgbHsl::ColorRgbHsl(float r, float g, float b) : red(SnapToByte(r)), green(SnapToByte(g)), blue(SnapToByte(b))
{
    UpdateHsl();
}

void ColorRgbHsl::UpdateHsl()
{
    const float high = std::max({red, green, blue}), low = std::min({red, green, blue});
    lightness = (high + low) / 2.0f;
    if (high == low) {
        saturation = 0.0f;
        hue = 0.0f;
        return;
    }
    const float d = high - low;
    saturation = lightness <= 0.5f ? d / (high + low) : d / (2.0f - high - low);
    float h;
    if (red == high)
        h = (green - blue) / d;
    else if (green == high)
        h = 2.0f + (blue - red) / d;
    else
        h = 4.0f + (red - green) / d;
    h *= 60.0f;
    if (h < 0.0f)
        h += 360.0f;
    hue = h / 360.0f;
}

void ColorRgbHsl::HslToRgb()
{
    const float m2 =
        lightness <= 0.5f ? lightness * (1.0f + saturation) : lightness + saturation - lightness * saturation;
    const float m1 = 2.0f * lightness - m2;
    if (saturation == 0.0f) {
        red = green = blue = lightness;
        return;
    }
    const float h = hue * 360.0f;
    red = Channel(m1, m2, h + 120.0f);
    green = Channel(m1, m2, h);
    blue = Channel(m1, m2, h - 120.0f);
}

void ColorRgbHsl::SetHsl(float h, float l, float s)
{
    hue = h;
    lightness = l;
    saturation = s;
    HslToRgb();
}

void ColorRgbHsl::GetHsl(float& h, float& l, float& s) const
{
    h = hue;
    l = lightness;
    s = saturation;
}

COLORREF ColorRgbHsl::ToColorRef() const
{
    return ToByte(red) | (ToByte(green) << 8) | (ToByte(blue) << 16);
}

} // namespace CorvanCore
