/*
 * Keeps two forms of one colour and converts between them through a temporary MColorHLSRGB.
 * Writing a field does not update the other form: call UpdateHsl after changing red, green or
 * blue, and HslToRgb after changing hue, lightness or saturation.
 */
#include "model/scene/items/ColorRgbHsl.h"

#include <cmath>

#include "guicontrols/buttons/MColorHLSRGB.h"

namespace CorvanCore {

namespace {

float SnapToByte(float v)
{
    // Rounds to the nearest 255th: 0.5 gives 127.5, which rounds to 128, so the result is 128/255
    // or about 0.502.
    return float(int32_t(std::lround(double(v) * 255.0)) & 0xFF) / 255.0f;
}

} // namespace

ColorRgbHsl::ColorRgbHsl(float r, float g, float b) : red(SnapToByte(r)), green(SnapToByte(g)), blue(SnapToByte(b))
{
    UpdateHsl();
}

// The conversions are the controls library's HLS colour; this value keeps both halves.
void ColorRgbHsl::UpdateHsl()
{
    MColorHLSRGB c;
    c.SetRGB(red, green, blue);
    c.GetHLS(hue, lightness, saturation);
}

void ColorRgbHsl::HslToRgb()
{
    MColorHLSRGB c;
    c.SetHLS(hue, lightness, saturation);
    c.GetRGB(red, green, blue);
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
    MColorHLSRGB c;
    c.SetRGB(red, green, blue);
    return COLORREF(static_cast<unsigned long>(c));
}

} // namespace CorvanCore
