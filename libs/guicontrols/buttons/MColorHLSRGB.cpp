#include "guicontrols/buttons/MColorHLSRGB.h"

#include <algorithm>

namespace {

long Byte(float channel)
{
    return long(channel * 255.0f + 0.5f);
}

float RoundedToByte(float channel)
{
    return float(Byte(channel) & 0xFF) / 255.0f;
}

} // namespace

MColorHLSRGB::MColorHLSRGB(const MColor& colour)
    : m_red(RoundedToByte(colour.red)), m_green(RoundedToByte(colour.green)), m_blue(RoundedToByte(colour.blue))
{
    _RGBtoHLS();
}

void MColorHLSRGB::SetRGB(long red, long green, long blue)
{
    SetRGB(float(red) / 255.0f, float(green) / 255.0f, float(blue) / 255.0f);
}

void MColorHLSRGB::SetRGB(float red, float green, float blue)
{
    m_red = red;
    m_green = green;
    m_blue = blue;
    _RGBtoHLS();
}

void MColorHLSRGB::SetCOLORREF(COLORREF colour)
{
    SetRGB(long(colour & 0xFF), long((colour >> 8) & 0xFF), long((colour >> 16) & 0xFF));
}

void MColorHLSRGB::SetHLS(long hue, long lightness, long saturation)
{
    SetHLS(float(hue) / 255.0f, float(lightness) / 255.0f, float(saturation) / 255.0f);
}

void MColorHLSRGB::SetHLS(long hueDegrees, float lightness, float saturation)
{
    SetHLS(float(hueDegrees) / 360.0f, lightness, saturation);
}

void MColorHLSRGB::SetHLS(float hue, float lightness, float saturation)
{
    m_hue = hue;
    m_lightness = lightness;
    m_saturation = saturation;
    _HLStoRGB();
}

void MColorHLSRGB::GetRGB(long& red, long& green, long& blue) const
{
    red = Byte(m_red);
    green = Byte(m_green);
    blue = Byte(m_blue);
}

void MColorHLSRGB::GetRGB(float& red, float& green, float& blue) const
{
    red = m_red;
    green = m_green;
    blue = m_blue;
}

void MColorHLSRGB::GetHLS(long& hue, long& lightness, long& saturation) const
{
    hue = Byte(m_hue);
    lightness = Byte(m_lightness);
    saturation = Byte(m_saturation);
}

void MColorHLSRGB::GetHLS(float& hue, float& lightness, float& saturation) const
{
    hue = m_hue;
    lightness = m_lightness;
    saturation = m_saturation;
}

long MColorHLSRGB::GetRedByte() const
{
    return Byte(m_red);
}

long MColorHLSRGB::GetGreenByte() const
{
    return Byte(m_green);
}

long MColorHLSRGB::GetBlueByte() const
{
    return Byte(m_blue);
}

MColorHLSRGB::operator unsigned long() const
{
    const auto truncated = [](float channel) { return (unsigned long)(long(channel * 255.0f)) & 0xFFul; };
    return truncated(m_red) | (truncated(m_green) << 8) | (truncated(m_blue) << 16);
}

MColor MColorHLSRGB::GetMColor() const
{
    return MColor(m_red, m_green, m_blue, 1.0f);
}

void MColorHLSRGB::_RGBtoHLS()
{
    const float top = std::max({m_red, m_green, m_blue});
    const float bottom = std::min({m_red, m_green, m_blue});
    m_lightness = (top + bottom) / 2.0f;
    if (top == bottom) {
        m_saturation = 0.0f;
        m_hue = 0.0f;
        return;
    }
    const float d = top - bottom;
    m_saturation = m_lightness <= 0.5f ? d / (top + bottom) : d / (2.0f - top - bottom);
    float sixths;
    if (m_red == top)
        sixths = (m_green - m_blue) / d;
    else if (m_green == top)
        sixths = 2.0f + (m_blue - m_red) / d;
    else
        sixths = 4.0f + (m_red - m_green) / d;
    float degrees = sixths * 60.0f;
    if (degrees < 0.0f)
        degrees += 360.0f;
    m_hue = degrees / 360.0f;
}

float MColorHLSRGB::_RGBValue(float m1, float m2, float hue)
{
    if (hue < 0.0f)
        hue += 360.0f;
    else if (hue > 360.0f)
        hue -= 360.0f;
    if (hue < 60.0f)
        return m1 + (m2 - m1) * hue / 60.0f;
    if (hue < 180.0f)
        return m2;
    if (hue < 240.0f)
        return m1 + (m2 - m1) * (240.0f - hue) / 60.0f;
    return m1;
}

void MColorHLSRGB::_HLStoRGB()
{
    const float m2 = m_lightness <= 0.5f ? m_lightness * (1.0f + m_saturation)
                                         : m_lightness + m_saturation - m_lightness * m_saturation;
    const float m1 = 2.0f * m_lightness - m2;
    if (m_saturation == 0.0f) {
        m_red = m_green = m_blue = m_lightness;
        return;
    }
    const float h = m_hue * 360.0f;
    m_red = _RGBValue(m1, m2, h + 120.0f);
    m_green = _RGBValue(m1, m2, h);
    m_blue = _RGBValue(m1, m2, h - 120.0f);
}
