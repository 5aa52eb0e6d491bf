/*
 * Pins the text conversion helpers: Windows-1252 to wide and back, and printf-style wide
 * formatting whose failures come back as an empty string.
 */
#include <gtest/gtest.h>
#include <string>
#include "model/exchange/TextConversion.h"

TEST(TextConversion, AnsiAndWide)
{
    struct Case {
        std::string ansi;
        std::wstring wide;
    };
    const Case cases[] = {
        {"", L""},
        {"Slice 12", L"Slice 12"},
        {"K\xF6rper \x80", L"K\u00F6rper \u20AC"}, // Windows-1252 bytes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConvertAnsiToWide(c.ansi), c.wide);
        EXPECT_EQ(ConvertWideToAnsi(c.wide), c.ansi);
    }
}

TEST(TextConversion, StopsAtZeroAndReplacesWhatTheCodePageLacks)
{
    // The explicit length 5 carries the inner zero into the string; a plain literal would already
    // end at "ab" and test nothing.
    EXPECT_EQ(ConvertAnsiToWide(std::string("ab\0cd", 5)), L"ab");
    // Two characters outside the code page, one of them beyond U+FFFF, must give exactly one
    // question mark each.
    EXPECT_EQ(ConvertWideToAnsi(L"x\u4E2D\U0001F600y"), "x??y");
}

TEST(TextConversion, FormatWString)
{
    EXPECT_EQ(FormatWString(L"~SliceFile_%02d_%05d_%04d", 3, 42, 7), L"~SliceFile_03_00042_0007");
    // In a wide format %s takes wide text and %S narrow text.
    EXPECT_EQ(FormatWString(L"[%s|%S]", L"wide", "narrow"), L"[wide|narrow]");
    EXPECT_EQ(FormatWString(L"Zirov3I.AdditionalCommand%i", 4), L"Zirov3I.AdditionalCommand4");
    EXPECT_EQ(FormatWString(L"%.3f", 2.5), L"2.500");
    // Longer than any fixed buffer: sized from the measured length.
    const std::wstring big(100000, L'z');
    EXPECT_EQ(FormatWString(L"<%s>", big.c_str()), L"<" + big + L">");
    // An unusable format gives an empty string.
    EXPECT_EQ(FormatWString(L"%n"), L"");
    EXPECT_EQ(FormatWString(nullptr), L"");
}
