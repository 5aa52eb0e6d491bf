/*
 * Converts colours between red, green and blue and hue, lightness and saturation, and into packed
 * and float forms, checking each result against fixed numbers. Channels given to the constructor
 * are rounded to steps of 1/255, while channels set directly stay as they are, and the expected
 * values depend on which way was used.
 */
#include "model/scene/items/ColorRgbHsl.h"

#include <gtest/gtest.h>

using CorvanCore::ColorRgbHsl;

TEST(ColorRgbHsl, HslOfPrimariesAndMixesAndBack)
{
    struct Case {
        float r, g, b, hue, saturation, lightness;
    } cases[] = {
        {1, 0, 0, 0.0f, 1, 0.5f},       {0, 1, 0, 1.0f / 3, 1, 0.5f}, {0, 0, 1, 2.0f / 3, 1, 0.5f},
        {1, 1, 0, 1.0f / 6, 1, 0.5f},   {1, 0, 1, 5.0f / 6, 1, 0.5f}, // the negative sixth wraps round
        {0.5f, 0.5f, 0.5f, 0, 0, 0.5f}, {0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ColorRgbHsl colour(c.r, c.g, c.b);
        // GetHsl fills hue, lightness, saturation in that order, unlike the case table, which
        // lists saturation before lightness.
        float h, l, s;
        colour.GetHsl(h, l, s);
        EXPECT_NEAR(h, c.hue, 1e-6f) << c.r << c.g << c.b;
        EXPECT_NEAR(s, c.saturation, 1e-6f);
        EXPECT_NEAR(l, c.lightness, 3e-3f); // grey snaps to 128/255
        // Spoiling the channels shows that HslToRgb rebuilds them from the hue, lightness and
        // saturation held in the object.
        colour.red = colour.green = colour.blue = -1;
        colour.HslToRgb();
        EXPECT_NEAR(colour.red, ColorRgbHsl(c.r, c.g, c.b).red, 1e-6f);
        EXPECT_NEAR(colour.green, ColorRgbHsl(c.r, c.g, c.b).green, 1e-6f);
        EXPECT_NEAR(colour.blue, ColorRgbHsl(c.r, c.g, c.b).blue, 1e-6f);
    }
}

TEST(ColorRgbHsl, ConstructionSnapsAndColorRefTruncates)
{
    const ColorRgbHsl none;
    EXPECT_EQ(none.red, -1.0f);
    EXPECT_EQ(none.blue, -1.0f);

    const ColorRgbHsl snapped(0.999f, 0.5f, 0.0f);
    EXPECT_EQ(snapped.red, 1.0f);
    EXPECT_EQ(snapped.green, 128.0f / 255.0f);
    // Red sits in the lowest byte, green in the next and blue in the third.
    EXPECT_EQ(snapped.ToColorRef(), 0x0000FFu | (128u << 8));
    ColorRgbHsl raw;
    raw.red = 0.999f; // set directly, not snapped: 254.7 truncates
    raw.green = raw.blue = 0.0f;
    EXPECT_EQ(raw.ToColorRef(), 254u);
    EXPECT_EQ(ColorRgbHsl(0, 0, 1).ToColorRef(), 0xFF0000u);
    const std::array<float, 4> rgba = snapped.ToRgba();
    EXPECT_EQ(rgba[0], 1.0f);
    EXPECT_EQ(rgba[3], 1.0f);
}

TEST(ColorRgbHsl, SetHslTakesLightnessBeforeSaturation)
{
    ColorRgbHsl c;
    // Swapped arguments would mean lightness 1, which is white, so red would be 1 and not 0.5.
    c.SetHsl(0.0f, 0.25f, 1.0f); // dark, fully saturated red
    EXPECT_FLOAT_EQ(c.red, 0.5f);
    EXPECT_FLOAT_EQ(c.green, 0.0f);
    EXPECT_FLOAT_EQ(c.blue, 0.0f);
    float h, l, s;
    c.GetHsl(h, l, s);
    EXPECT_EQ(l, 0.25f);
    EXPECT_EQ(s, 1.0f);
}
