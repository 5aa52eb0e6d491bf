/*
 * Pins down conversions between code pages, UTF-8, UTF-16 and wide strings in which one character
 * holds a whole code point. Most texts go both through the Windows-style calls and through the
 * library's own helpers, and the two routes must agree. The local helpers make a sizing call and
 * then a converting call, which also checks that both report the same length. Malformed input
 * turns into U+FFFD by default, while the strict flags turn it into a failure with a last-error
 * code.
 */
#include "platform/win/CodePage.h"

#include <gtest/gtest.h>

#include "platform/win/Errors.h"

using namespace hvn::win;

namespace {

// Converts through the Windows call, sizing the buffer with a first call as callers do.
std::wstring MbToWide(UINT codePage, DWORD flags, std::string_view src)
{
    // The length is passed explicitly, so no terminator is counted and embedded zeros survive. An
    // empty source has length 0, which the call refuses, so it comes back as the failure marker.
    const int need = MultiByteToWideChar(codePage, flags, src.data(), static_cast<int>(src.size()), nullptr, 0);
    if (need == 0)
        return L"<fail>";
    std::wstring out(static_cast<size_t>(need), L'\0');
    const int got = MultiByteToWideChar(codePage, flags, src.data(), static_cast<int>(src.size()), out.data(), need);
    EXPECT_EQ(got, need);
    return out;
}

// Both pointers default to null because the UTF-8 code page refuses either of them. The default
// character goes to both calls, so sizing and converting work from the same settings.
std::string WideToMb(UINT codePage, std::wstring_view src, const char* defaultChar = nullptr,
                     BOOL* usedDefault = nullptr)
{
    const int size = static_cast<int>(src.size());
    const int need = WideCharToMultiByte(codePage, 0, src.data(), size, nullptr, 0, defaultChar, usedDefault);
    if (need == 0)
        return "<fail>";
    std::string out(static_cast<size_t>(need), '\0');
    EXPECT_EQ(WideCharToMultiByte(codePage, 0, src.data(), size, out.data(), need, defaultChar, usedDefault), need);
    return out;
}

} // namespace

TEST(CodePage, AnsiIsWindows1252)
{
    EXPECT_EQ(GetACP(), 1252u);
    std::string all;
    // Byte 0 is left out, so byte b lands at index b - 1: 0x80 is found at wide[127].
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    const std::wstring wide = MbToWide(CP_ACP, 0, all);
    ASSERT_EQ(wide.size(), 255u);
    // The page departs from Latin-1 between 0x80 and 0x9F, hence the euro sign at 0x80. Byte 0x81
    // has no printable character and maps to the control code of the same value, which lets it
    // survive the round trip.
    const struct { unsigned char byte; wchar_t cp; } samples[] = {
        {0x41, L'A'}, {0x7F, 0x7F}, {0x80, 0x20AC}, {0x81, 0x81}, {0x8A, 0x160}, {0x99, 0x2122},
        {0x9F, 0x178}, {0xA0, 0xA0}, {0xE9, 0xE9}, {0xFF, 0xFF},
    };
    for (const auto& s : samples)
        EXPECT_EQ(wide[s.byte - 1], s.cp) << int(s.byte);
    EXPECT_EQ(AnsiToWide(all), wide);

    // Every byte comes back, with nothing defaulted.
    BOOL usedDefault = TRUE;
    EXPECT_EQ(WideToMb(CP_ACP, wide, nullptr, &usedDefault), all);
    // The flag started as TRUE, so FALSE here proves that the call wrote it.
    EXPECT_EQ(usedDefault, FALSE);
    EXPECT_EQ(WideToAnsi(wide), all);
    EXPECT_EQ(MbToWide(CP_1252, 0, "\x80"), L"\u20ac");
}

TEST(CodePage, UnmappableCharactersUseTheDefault)
{
    // Three characters have no byte in the page: U+4E2D, the emoji and U+0080, since byte 0x80
    // belongs to the euro sign. The emoji is one wide character and so gives one default
    // character, not two.
    const std::wstring text = L"a\u4e2db\U0001F600\u0080\u20ac";
    BOOL usedDefault = FALSE;
    EXPECT_EQ(WideToMb(CP_ACP, text, nullptr, &usedDefault), "a?b??\x80");
    EXPECT_EQ(usedDefault, TRUE);
    const char hash = '#';
    EXPECT_EQ(WideToMb(CP_ACP, text, &hash, &usedDefault), "a#b##\x80");
    EXPECT_EQ(usedDefault, TRUE);
    EXPECT_EQ(WideToAnsi(text), "a?b??\x80");
    EXPECT_EQ(WideToAnsi(text, '*'), "a*b**\x80");
}

TEST(CodePage, Utf8RoundTrip)
{
    // Sequences of one, two, three, three and four bytes.
    const std::string utf8 = "A\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD\xF0\x9F\x98\x80";
    const std::wstring wide = L"A\u00e9\u20ac\u4e2d\U0001F600";
    EXPECT_EQ(MbToWide(CP_UTF8, 0, utf8), wide);
    EXPECT_EQ(MbToWide(CP_UTF8, MB_ERR_INVALID_CHARS, utf8), wide);
    EXPECT_EQ(Utf8ToWide(utf8), wide);
    EXPECT_EQ(WideToMb(CP_UTF8, wide), utf8);
    EXPECT_EQ(WideToUtf8(wide), utf8);
    // Highest and lowest of each sequence length.
    const std::wstring edges = L"\u007f\u0080\u07ff\u0800\uffff\U00010000\U0010FFFF";
    EXPECT_EQ(Utf8ToWide(WideToUtf8(edges)), edges);
}

TEST(CodePage, InvalidUtf8)
{
    // A lead byte with its valid continuations gives one U+FFFD, so E2 82 before 'x' yields one.
    // In E0 80 AF the 80 may not follow E0, so the three bytes are replaced one by one.
    const struct { const char* bytes; const wchar_t* wide; } cases[] = {
        {"\x80", L"\ufffd"},
        {"a\xC3", L"a\ufffd"},
        {"\xC3(", L"\ufffd("},
        {"\xC0\xAF", L"\ufffd\ufffd"},             // overlong '/'
        {"\xE0\x80\xAF", L"\ufffd\ufffd\ufffd"},   // overlong
        {"\xED\xA0\x80", L"\ufffd\ufffd\ufffd"},   // surrogate
        {"\xF4\x90\x80\x80", L"\ufffd\ufffd\ufffd\ufffd"}, // above U+10FFFF
        {"\xF5\x80", L"\ufffd\ufffd"},
        {"\xE2\x82x", L"\ufffdx"},                 // truncated, next byte kept
        {"\xF0\x9F\x98", L"\ufffd"},
        {"\xFF\xFE", L"\ufffd\ufffd"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToWide(c.bytes), c.wide) << c.bytes;
        EXPECT_EQ(MbToWide(CP_UTF8, 0, c.bytes), c.wide) << c.bytes;
        // Eight characters hold the longest result with its terminator, so the zero returned below
        // comes from the bad bytes and not from a short buffer.
        wchar_t buf[8];
        // Clears the code left by the previous row, which would otherwise satisfy the check.
        SetLastError(0);
        EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, c.bytes, -1, buf, 8), 0) << c.bytes;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    }
}

TEST(CodePage, NonScalarWideCharacters)
{
    // A lone surrogate and a value above U+10FFFF are not characters; each becomes EF BF BD, the
    // UTF-8 form of U+FFFD.
    const wchar_t lone[] = {L'a', static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000), 0};
    EXPECT_EQ(WideToUtf8(lone), "a\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(WideToMb(CP_UTF8, lone), "a\xEF\xBF\xBD\xEF\xBF\xBD");
    char buf[16];
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, -1, buf, 16, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(CodePage, SizesTerminatorAndShortBuffers)
{
    // -1 takes the terminator along.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "h\xC3\xA9", -1, nullptr, 0), 3);
    // The explicit length 3 counts bytes: 'h' plus the two bytes of U+00E9 make two characters,
    // with no terminator.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "h\xC3\xA9", 3, nullptr, 0), 2);
    wchar_t wide[3] = {L'x', L'x', L'x'};
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "h\xC3\xA9", -1, wide, 3), 3);
    // The explicit count keeps the final zero in the comparison. The buffer was filled with 'x',
    // so that zero must come from the call.
    EXPECT_EQ(std::wstring(wide, 3), std::wstring(L"h\u00e9\0", 3));

    // UTF-8 needs 1 + 2 + 1 bytes with the terminator; the ANSI page stores U+00E9 in one byte and
    // needs 3.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"h\u00e9", -1, nullptr, 0, nullptr, nullptr), 4);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"h\u00e9", -1, nullptr, 0, nullptr, nullptr), 3);
    char narrow[4];
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"h\u00e9", -1, narrow, 4, nullptr, nullptr), 3);
    EXPECT_STREQ(narrow, "h\xE9");

    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "h\xC3\xA9", -1, wide, 2), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"h\u00e9", 2, narrow, 2, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(CodePage, BadParameters)
{
    wchar_t wide[4];
    char narrow[4];
    BOOL usedDefault = FALSE;
    const char dflt = '?';
    // Each entry breaks one rule: zero or negative lengths other than -1, a null source, a null
    // output with a size, an unsupported code page, or a default argument given with UTF-8.
    const int results[] = {
        MultiByteToWideChar(CP_UTF8, 0, "abc", 0, wide, 4),
        MultiByteToWideChar(CP_UTF8, 0, nullptr, 3, wide, 4),
        MultiByteToWideChar(CP_UTF8, 0, "abc", -2, wide, 4),
        MultiByteToWideChar(CP_UTF8, 0, "abc", 3, nullptr, 4),
        MultiByteToWideChar(932, 0, "abc", 3, wide, 4),
        WideCharToMultiByte(CP_ACP, 0, L"abc", 0, narrow, 4, nullptr, nullptr),
        WideCharToMultiByte(CP_ACP, 0, L"abc", 3, narrow, -1, nullptr, nullptr),
        WideCharToMultiByte(CP_UTF8, 0, L"abc", 3, narrow, 4, nullptr, &usedDefault),
        WideCharToMultiByte(CP_UTF8, 0, L"abc", 3, narrow, 4, &dflt, nullptr),
        WideCharToMultiByte(437 + 1, 0, L"abc", 3, narrow, 4, nullptr, nullptr),
    };
    for (size_t i = 0; i < std::size(results); ++i)
        EXPECT_EQ(results[i], 0) << i;
    SetLastError(0);
    MultiByteToWideChar(CP_UTF8, 0, "abc", 0, wide, 4);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(CodePage, Utf16Helpers)
{
    const std::wstring wide = L"a\u00e9\U0001F600";
    const std::u16string units = u"a\u00e9\U0001F600";
    ASSERT_EQ(units.size(), 4u);
    EXPECT_EQ(WideToUtf16(wide), units);
    EXPECT_EQ(Utf16ToWide(units), wide);

    // The size 8 is needed because the literal contains zero bytes. U+1F600 is the pair D83D DE00,
    // stored low byte first as 3D D8 00 DE.
    const std::string le("a\0\xE9\0\x3D\xD8\x00\xDE", 8);
    EXPECT_EQ(WideToUtf16LE(wide), le);
    EXPECT_EQ(Utf16LEToWide(le), wide);
    EXPECT_EQ(Utf16LEToWide(le + "a"), wide + L"\ufffd"); // odd trailing byte

    // An unpaired surrogate costs one U+FFFD and the unit after it is still examined: in the last
    // row the second D83D pairs with DE00.
    const struct { std::u16string in; const wchar_t* out; } broken[] = {
        {u"\xD83D", L"\ufffd"},
        {std::u16string{0xDE00, u'a'}, L"\ufffda"},
        {std::u16string{0xD83D, u'a'}, L"\ufffda"},
        {std::u16string{0xD83D, 0xD83D, 0xDE00}, L"\ufffd\U0001F600"},
    };
    for (const auto& b : broken)
        EXPECT_EQ(Utf16ToWide(b.in), b.out);
    const wchar_t invalid[] = {static_cast<wchar_t>(0xDC00), static_cast<wchar_t>(0x110000), 0};
    EXPECT_EQ(WideToUtf16(invalid), u"\uFFFD\uFFFD");
}

TEST(CodePage, CompareUtf16OrdersByCodeUnits)
{
    // Checked against the order of the UTF-16 forms themselves.
    const std::wstring texts[] = {L"", L"a", L"ab", L"b", L"\uE000", L"\uFFFD", L"\U0001F600", L"\U0001F601",
                                  L"\U00010000x", L"A", L"\uD7FF"};
    for (const auto& a : texts)
        for (const auto& b : texts) {
            const std::u16string ua = WideToUtf16(a), ub = WideToUtf16(b);
            const int expected = ua < ub ? -1 : (ua == ub ? 0 : 1);
            const int got = CompareUtf16(a, b);
            // Reduces the result to its sign, so CompareUtf16 may return any positive or negative
            // number.
            EXPECT_EQ((got > 0) - (got < 0), expected) << "texts " << ua.size() << " " << ub.size();
            EXPECT_EQ(Utf16Less()(a, b), expected < 0);
        }
    // Code point order would put U+E000 first.
    EXPECT_TRUE(Utf16Less()(L"\U0001F600", L"\uE000"));
}
