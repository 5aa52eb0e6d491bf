/*
 * Covers the text form of single values: FormatReal turns numbers into text, and MStreamTextIn
 * extracts booleans and numbers from it. Formatted numbers end in a space, so they can be joined
 * and read back one after another.
 */
#include <gtest/gtest.h>

#include "xmlpersist/MStreamText.h"

TEST(StreamText, BoolExtraction)
{
    const struct {
        const wchar_t* text;
        bool expected;
    } cases[] = {
        {L"true", true}, {L"false", false}, {L"1", true},    {L"0", false}, {L" TRUE ", true},
        {L"Yes", true},  {L"YES", true},    {L"False", false}, {L"no", false}, {L"2", false},
        {L"maybe", false}, {L"", false},
    };
    for (const auto& c : cases) {
        MStreamTextIn in(c.text);
        // Begins as the opposite of the expected value. Unknown words and even empty text must
        // therefore store false, not leave the variable alone.
        bool value = !c.expected;
        in >> value;
        EXPECT_EQ(value, c.expected) << std::wstring(c.text).size();
    }
}

TEST(StreamText, RealsWithShowPointAndFixed)
{
    // Without fixed notation the 6 counts significant digits, so 100.0 gets three decimals and 1.5
    // gets five.
    EXPECT_EQ(HvnSAX::FormatReal(1.5, 6, false), L"1.50000 ");
    EXPECT_EQ(HvnSAX::FormatReal(100.0, 6, false), L"100.000 ");
    EXPECT_EQ(HvnSAX::FormatReal(1.5, 6, true), L"1.500000 ");
    EXPECT_EQ(HvnSAX::FormatReal(static_cast<double>(1.5f), 6, false), L"1.50000 ");
}

TEST(StreamText, ThreeDigitExponentsOnlyWhenAsked)
{
    const struct {
        double value;
        const wchar_t* plain;
        const wchar_t* wide;
    } cases[] = {
        {1.5e20, L"1.5000000e+20 ", L"1.5000000e+020 "},
        {-2.5e-7, L"-2.5000000e-07 ", L"-2.5000000e-007 "},
        {1e300, L"1.0000000e+300 ", L"1.0000000e+300 "},
        {1.5, L"1.5000000 ", L"1.5000000 "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HvnSAX::FormatReal(c.value, 8, false), c.plain);
        // The fourth argument pads exponents to three digits: e+20 becomes e+020, while e+300 is
        // long enough already.
        const std::wstring wide = HvnSAX::FormatReal(c.value, 8, false, true);
        EXPECT_EQ(wide, c.wide);
        MStreamTextIn in(wide);
        double back = 0;
        in >> back;
        EXPECT_DOUBLE_EQ(back, c.value);
    }
    // Fixed notation has no exponent to widen.
    EXPECT_EQ(HvnSAX::FormatReal(1.5, 2, true, true), L"1.50 ");
}

TEST(StreamText, SeveralValuesReadBackInOrder)
{
    std::wstring text = HvnSAX::FormatReal(1.25, 6, false) + HvnSAX::FormatReal(-3.5, 6, false) +
                        HvnSAX::FormatReal(1e-3, 6, false);
    text.pop_back();
    // Zeros before the first significant digit do not count, so 0.001 needs eight decimals to show
    // six digits.
    EXPECT_EQ(text, L"1.25000 -3.50000 0.00100000");
    MStreamTextIn in(text);
    double a = 0, b = 0, c = 0;
    in >> a >> b >> c;
    EXPECT_DOUBLE_EQ(a, 1.25);
    EXPECT_DOUBLE_EQ(b, -3.5);
    EXPECT_DOUBLE_EQ(c, 1e-3);
}
