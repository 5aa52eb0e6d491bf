#pragma once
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
