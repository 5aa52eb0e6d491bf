#pragma once
#include <cstdint>

// A colour as four floats, each meant in 0..1; persisted fonts and scenes keep it as is.
// Negative components mark "not set" in some owners, so nothing here clamps.

struct MColor {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 0.0f;

    constexpr MColor() = default;
    constexpr MColor(float r, float g, float b, float a) : red(r), green(g), blue(b), alpha(a) {}

    constexpr bool operator==(const MColor&) const = default;
};

// The GDI colour of red, green and blue (alpha ignored): each channel kept to 0..1 first, so
// none spills into its neighbour's byte, then times 255, rounded; red in the low byte, the
// top byte 0.
constexpr uint32_t ColorToColorref(const MColor& colour)
{
    auto byte = [](float c) -> uint32_t {
        const float kept = c > 1.0f ? 1.0f : c > 0.0f ? c : 0.0f; // NaN gives 0
        return uint32_t(kept * 255.0f + 0.5f) & 0xFFu;
    };
    return byte(colour.red) | byte(colour.green) << 8 | byte(colour.blue) << 16;
}

// The other way: red, green and blue from the low three bytes; the alpha stays, since a GDI
// colour has none.
constexpr void ColorrefToColor(MColor& colour, uint32_t colorref)
{
    colour.red = float(colorref & 0xFFu) / 255.0f;
    colour.green = float((colorref >> 8) & 0xFFu) / 255.0f;
    colour.blue = float((colorref >> 16) & 0xFFu) / 255.0f;
}
