/*
 * Checks the conversions between wide text and the ANSI code page, from the raw array functions
 * through the owning String class to the whole-string functions. The expected bytes are those of
 * Windows-1252, where the euro sign is 0x80 and e-acute is 0xE9. The array tests compare the full
 * reported size, so a missing or uncounted terminator fails them. They also free each array
 * themselves, as the functions hand over ownership.
 */
#include "common/strings/CharacterSetConversions.h"

#include <gtest/gtest.h>

#include <string>

#include "common/strings/MString.h"

using namespace CharacterSetConversions;

namespace {

// Built from the size, not up to the first zero, so the terminator takes part in the comparison.
std::string Bytes(const char* p, unsigned size) { return std::string(p, size); }
std::wstring Chars(const wchar_t* p, unsigned size) { return std::wstring(p, size); }

} // namespace

TEST(CharacterSetConversions, WideToAnsi)
{
    struct Case
    {
        const wchar_t* text;
        const char* defaultChar;
        std::string expected; // terminator included
    };
    const char hash = '#';
    // The explicit lengths take in the literal's own terminator: "a?b" with 4 is three characters
    // and the zero. "\x80" and "1" are separate literals because a hex escape would otherwise
    // swallow the 1 as a further digit.
    const Case cases[] = {
        {L"\u00e9", nullptr, std::string("\xE9", 2)},
        {L"\u20ac1", nullptr, std::string("\x80" "1", 3)},
        {L"a\u4e00b", nullptr, std::string("a?b", 4)},
        {L"a\u4e00b", &hash, std::string("a#b", 4)},
        {L"", nullptr, std::string(1, '\0')},
        {nullptr, nullptr, std::string(1, '\0')},
    };
    for (const Case& c : cases) {
        char* out = nullptr;
        unsigned size = 0;
        ASSERT_TRUE(CopyToNewMBCS(out, size, c.text, c.defaultChar));
        EXPECT_EQ(Bytes(out, size), c.expected);
        delete[] out;
    }
}

TEST(CharacterSetConversions, ToAnsiFromStrings)
{
    char* out = nullptr;
    unsigned size = 0;
    ASSERT_TRUE(CopyToNewMBCS(out, size, MString()));
    EXPECT_EQ(Bytes(out, size), std::string(1, '\0'));
    delete[] out;

    // The pointer still holds the freed array here. A failed call would leave it so, and the
    // ASSERT then returns before delete[] could free it twice.
    ASSERT_TRUE(CopyToNewMBCS(out, size, MString(L"caf\u00e9")));
    EXPECT_EQ(Bytes(out, size), std::string("caf\xE9", 5));
    delete[] out;

    ASSERT_TRUE(CopyToNewMBCS(out, size, std::wstring(L"x\u4e00")));
    EXPECT_EQ(Bytes(out, size), std::string("x?", 3));
    delete[] out;

    // A narrow source keeps its bytes: seven characters plus the terminator give 8.
    ASSERT_TRUE(CopyToNewMBCS(out, size, "narrow\xE9"));
    EXPECT_EQ(Bytes(out, size), std::string("narrow\xE9", 8));
    delete[] out;
}

TEST(CharacterSetConversions, ToWide)
{
    wchar_t* out = nullptr;
    unsigned size = 0;
    ASSERT_TRUE(CopyToNewWCS(out, size, "caf\xE9\x80"));
    EXPECT_EQ(Chars(out, size), std::wstring(L"caf\u00e9\u20ac", 6));
    delete[] out;

    ASSERT_TRUE(CopyToNewTCS(out, size, "a"));
    EXPECT_EQ(Chars(out, size), std::wstring(L"a", 2));
    delete[] out;

    // A wide source does not pass through the code page, so U+4E00 survives instead of becoming a
    // question mark.
    ASSERT_TRUE(CopyToNewTCS(out, size, L"\u4e00z"));
    EXPECT_EQ(Chars(out, size), std::wstring(L"\u4e00z", 3));
    delete[] out;

    ASSERT_TRUE(CopyToNewWCS(out, size, MString()));
    EXPECT_EQ(Chars(out, size), std::wstring(1, L'\0'));
    delete[] out;

    ASSERT_TRUE(CopyToNewWCS(out, size, MString(L"abc")));
    EXPECT_EQ(Chars(out, size), std::wstring(L"abc", 4));
    delete[] out;

    ASSERT_TRUE(CopyToNewWCS(out, size, std::wstring(L"w\u00e9")));
    EXPECT_EQ(Chars(out, size), std::wstring(L"w\u00e9", 3));
    delete[] out;
}

TEST(CharacterSetConversions, OwnedStrings)
{
    // The temporary String owns the array and lives to the end of the full expression, long enough
    // for the comparison.
    EXPECT_STREQ(String<char>(MString(L"\u00e9")).c_str(), "\xE9");
    EXPECT_STREQ(String<char>(MString()).c_str(), "");
    EXPECT_STREQ(String<char>(std::wstring(L"a\u4e00")).c_str(), "a?");
    EXPECT_STREQ(String<char>(L"a\u4e00", '_').c_str(), "a_");
    EXPECT_STREQ(String<char>("copy").c_str(), "copy");

    EXPECT_STREQ(String<wchar_t>(MString(L"m")).c_str(), L"m");
    EXPECT_STREQ(String<wchar_t>(std::wstring(L"\u4e00")).c_str(), L"\u4e00");
    // The second argument has no effect for wide text; it mirrors the default character of the
    // narrow class.
    EXPECT_STREQ(String<wchar_t>(L"w", 'x').c_str(), L"w");
    EXPECT_STREQ(String<wchar_t>("\xE9").c_str(), L"\u00e9");

    // A named object is needed here, since p is used in a later statement and points into the
    // array it owns.
    const String<char> narrow(L"n");
    const char* p = narrow;
    EXPECT_STREQ(p, "n");
}

TEST(CharacterSetConversions, FreeFunctions)
{
    EXPECT_EQ(ConvertAnsiToUnicode("caf\xE9\x80"), L"caf\u00e9\u20ac");
    // The std::string overload goes by length, so the text continues past the embedded zero.
    EXPECT_EQ(ConvertAnsiToUnicode(std::string("a\0b", 3)), std::wstring(L"a\0b", 3));
    EXPECT_EQ(ConvertAnsiToUnicode(std::string()), L"");
    // The cast selects the pointer overload; a bare nullptr would also fit std::string and be
    // ambiguous.
    EXPECT_EQ(ConvertAnsiToUnicode(static_cast<const char*>(nullptr)), L"");

    EXPECT_EQ(ConvertUnicodeToAnsi(L"caf\u00e9\u4e00"), "caf\xE9?");
    EXPECT_EQ(ConvertUnicodeToAnsi(std::wstring(L"\u20ac")), "\x80");
    EXPECT_EQ(ConvertUnicodeToAnsi(std::wstring()), "");
    EXPECT_EQ(ConvertUnicodeToAnsi(static_cast<const wchar_t*>(nullptr)), "");

    EXPECT_EQ(ConvertUnicodeToUtf16(L"\U0001F600x"), L"\U0001F600x");
    EXPECT_EQ(ConvertUtf16ToUnicode(std::wstring(L"y")), L"y");
    EXPECT_EQ(ConvertUnicodeToUtf16(static_cast<const wchar_t*>(nullptr)), L"");
}

TEST(CharacterSetConversions, FormatString)
{
    EXPECT_EQ(FormatString(L"%d-%s", 7, L"x"), L"7-x");
    // %S takes narrow text, and %5.2f pads 1.50 to five characters, hence the space after the bar.
    EXPECT_EQ(FormatString(L"%S|%5.2f|%%", "narrow", 1.5), L"narrow| 1.50|%");
    EXPECT_EQ(FormatString(L"plain"), L"plain");
    EXPECT_EQ(FormatString(L"%y"), L"");
}
