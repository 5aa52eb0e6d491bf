/*
 * Pins down a wide string class through its text, length and buffer size. Much depends on the
 * mode: mode 1 fits the buffer to the text plus terminator in most operations, while mode 2 keeps
 * a buffer that is large enough. A string without a buffer (size 0) compares equal to an empty
 * text with a buffer (size 1), yet the two differ when written to a file. The later tests send
 * strings through a memory file, the registry and an ini file and read them back, with temporary
 * folders holding whatever reaches the disk.
 */
#include "common/strings/MString.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "common/files/MFileMemory.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Registry.h"

namespace {

// Copies the file's bytes so they can be compared as a whole. Callers flush the file first, so
// that what they wrote is in the buffer.
std::vector<unsigned char> Content(MFileMemory& file)
{
    const auto size = static_cast<size_t>(file.SIZE());
    return std::vector<unsigned char>(file.GET_BUFFER(), file.GET_BUFFER() + size);
}

// Builds a string in mode 2 with room for the given number of characters plus a terminator, so 100
// gives size 101. The reservation is closed with RELEASE before the text is assigned into the same
// buffer. Callers rely on both mode and size surviving the return by value.
MString Keep(const wchar_t* text, uint32_t room)
{
    MString s;
    s.RESERVE(room, true, 2);
    s.RELEASE();
    s = text;
    return s;
}

// A folder of its own for the files a test makes, removed afterwards.
class TempFolder
{
public:
    const std::string& path() const { return folder_.Path(); }
    std::wstring Wide(const std::string& name) const { return folder_.WFile(name); }

private:
    testsupport::TempFolder folder_{"mstring-"};
};

} // namespace

TEST(MString, DefaultIsTheEmptyText)
{
    const MString s;
    EXPECT_EQ(s.LEN(), 0u);
    EXPECT_EQ(s.SIZE(), 0u);
    EXPECT_EQ(s.GET_MODE(), 1u);
    // Even without a buffer the text pointer is usable, so callers need no null check.
    ASSERT_NE(s.C_STR(), nullptr);
    EXPECT_STREQ(s.C_STR(), L"");
    EXPECT_TRUE(s == L"");
    // A null pointer counts as the empty text in comparisons.
    EXPECT_TRUE(s == static_cast<const wchar_t*>(nullptr));
    EXPECT_TRUE(s == MString());
    EXPECT_FALSE(s < MString());
    EXPECT_EQ(s.INT(), 0);
    EXPECT_EQ(s.DOUBLE(), 0.0);
    EXPECT_EQ(s.FIND(L'a'), MString::NOT_FOUND);

    const MString copy(s);
    EXPECT_EQ(copy.SIZE(), 1u); // a copy always has a buffer
    EXPECT_TRUE(copy == s);
    EXPECT_EQ(MString(static_cast<const wchar_t*>(nullptr)).SIZE(), 1u);
}

TEST(MString, ExactModeAllocatesTheNeededSize)
{
    MString s(L"abcde");
    EXPECT_EQ(s.SIZE(), 6u);
    // Six characters plus the terminator need 7. Assigning the shorter text below also
    // reallocates, down to 3.
    s += L'f';
    EXPECT_EQ(s.LEN(), 6u);
    EXPECT_EQ(s.SIZE(), 7u);
    s = L"ab";
    EXPECT_EQ(s.SIZE(), 3u);
    s = static_cast<const wchar_t*>(nullptr); // clearing frees
    EXPECT_EQ(s.SIZE(), 0u);
    EXPECT_STREQ(s.C_STR(), L"");
    s.SET_MODE(0); // ignored
    EXPECT_EQ(s.GET_MODE(), 1u);
}

TEST(MString, KeepModeReusesTheBuffer)
{
    MString s = Keep(L"abc", 100);
    EXPECT_EQ(s.GET_MODE(), 2u);
    EXPECT_EQ(s.SIZE(), 101u);
    EXPECT_STREQ(s.C_STR(), L"abc");
    s += L"def";
    EXPECT_EQ(s.SIZE(), 101u);
    s = MString(); // a source without buffer clears but keeps the buffer
    EXPECT_EQ(s.LEN(), 0u);
    EXPECT_EQ(s.SIZE(), 101u);
    EXPECT_STREQ(s.C_STR(), L"");
    s = std::wstring(150, L'x').c_str(); // too small: replaced by the exact size
    EXPECT_EQ(s.SIZE(), 151u);
}

TEST(MString, AssignAndAppendFromTheOwnBuffer)
{
    // Both modes are run because they reach the result differently: mode 1 needs a buffer of a new
    // size, while mode 2 may work inside the old one.
    for (uint32_t mode : {1u, 2u}) {
        MString s(L"abcdef");
        s.SET_MODE(mode);
        s = s.C_STR(); // the buffer itself: nothing changes
        EXPECT_STREQ(s.C_STR(), L"abcdef");
        const MString& same = s; // self-assignment, through a name the compiler does not flag
        s = same;
        EXPECT_STREQ(s.C_STR(), L"abcdef");
        // The source lies inside the buffer being replaced, so the text has to be moved or copied
        // before that buffer is freed or overwritten.
        s = s.C_STR() + 2;
        EXPECT_STREQ(s.C_STR(), L"cdef") << mode;
        // The first appended character lands on the terminator of the source. The length must
        // therefore be fixed before copying, or the copy would not find its end. Four characters
        // become 8 here and 16 with the next append.
        s += s.C_STR();
        EXPECT_STREQ(s.C_STR(), L"cdefcdef") << mode;
        s += s;
        EXPECT_STREQ(s.C_STR(), L"cdefcdefcdefcdef") << mode;
        EXPECT_EQ(s.LEN(), 16u);
    }
}

TEST(MString, AppendingNothingChangesNothing)
{
    MString s(L"ab");
    s += static_cast<const wchar_t*>(nullptr);
    s += MString();
    EXPECT_STREQ(s.C_STR(), L"ab");
    EXPECT_EQ(s.SIZE(), 3u);
}

TEST(MString, Concatenation)
{
    const MString a(L"ab");
    EXPECT_TRUE(a + MString(L"cd") == L"abcd");
    EXPECT_TRUE(a + L"cd" == L"abcd");
    EXPECT_TRUE(L"cd" + a == L"cdab");
    EXPECT_TRUE(a + L'c' == L"abc");
    EXPECT_TRUE(L'c' + a == L"cab");
    // Neither operand has a buffer, and the result still compares equal to the empty text.
    EXPECT_TRUE(MString() + MString() == L"");
}

TEST(MString, ComparisonsAreOrdinal)
{
    struct Case
    {
        const wchar_t* a;
        const wchar_t* b;
        // The expected order of a against b as negative, zero or positive; the result of each
        // operator below follows from it.
        int sign;
    };
    const Case cases[] = {
        {L"abc", L"abc", 0}, {L"abc", L"abd", -1}, {L"abc", L"ab", 1},    {L"B", L"a", -1},
        {L"", nullptr, 0},   {L"a", nullptr, 1},   {L"\u00e9", L"z", 1}, {L"", L"a", -1},
    };
    for (const Case& c : cases) {
        const MString a(c.a);
        const MString b(c.b);
        // Keeps the raw pointer, so the null cases also reach the operators that take a pointer; b
        // has already turned null into a string.
        const wchar_t* text = c.b;
        EXPECT_EQ(a == b, c.sign == 0) << c.a;
        EXPECT_EQ(a != b, c.sign != 0) << c.a;
        EXPECT_EQ(a < b, c.sign < 0) << c.a;
        EXPECT_EQ(a > b, c.sign > 0) << c.a;
        EXPECT_EQ(a <= b, c.sign <= 0) << c.a;
        EXPECT_EQ(a >= b, c.sign >= 0) << c.a;
        EXPECT_EQ(a == text, c.sign == 0) << c.a;
        EXPECT_EQ(a != text, c.sign != 0) << c.a;
        EXPECT_EQ(a < text, c.sign < 0) << c.a;
        EXPECT_EQ(a > text, c.sign > 0) << c.a;
        EXPECT_EQ(a <= text, c.sign <= 0) << c.a;
        EXPECT_EQ(a >= text, c.sign >= 0) << c.a;
    }
}

TEST(MString, NumericConversions)
{
    struct Case
    {
        const wchar_t* text;
        int32_t i;
        double d;
        int16_t s;
        uint16_t us;
        uint32_t ul;
    };
    // INT stops at the int32 limits, while the other integer forms keep the low bits: 70000 -
    // 65536 gives 4464 as SHORT, and -17 gives 65536 - 17 = 65519 as USHORT. ULONG cannot be
    // derived from INT, since 2147483648 fits it but is cut to INT32_MAX there. Leading blanks are
    // skipped and reading stops at the first character that does not fit, so "1e3" is 1 as an
    // integer but 1000 as a double.
    const Case cases[] = {
        {L"42", 42, 42.0, 42, 42, 42},
        {L"  \t-17x", -17, -17.0, -17, 65519, 4294967279u},
        {L"+5", 5, 5.0, 5, 5, 5},
        {L"abc", 0, 0.0, 0, 0, 0},
        {L"", 0, 0.0, 0, 0, 0},
        {L"3.75", 3, 3.75, 3, 3, 3},
        {L"1e3", 1, 1000.0, 1, 1, 1},
        {L"70000", 70000, 70000.0, 4464, 4464, 70000},
        {L"-1", -1, -1.0, -1, 65535, 4294967295u},
        {L"99999999999", INT32_MAX, 99999999999.0, static_cast<int16_t>(99999999999 & 0xFFFF),
         static_cast<uint16_t>(99999999999 & 0xFFFF), static_cast<uint32_t>(99999999999 & 0xFFFFFFFF)},
        {L"-99999999999", INT32_MIN, -99999999999.0, static_cast<int16_t>(-99999999999 & 0xFFFF),
         static_cast<uint16_t>(-99999999999 & 0xFFFF), static_cast<uint32_t>(-99999999999 & 0xFFFFFFFF)},
        {L"2147483648", INT32_MAX, 2147483648.0, 0, 0, 2147483648u},
        {L"-2147483648", INT32_MIN, -2147483648.0, 0, 0, 2147483648u},
    };
    for (const Case& c : cases) {
        const MString s(c.text);
        EXPECT_EQ(s.INT(), c.i) << c.text;
        EXPECT_EQ(s.LONG(), c.i) << c.text;
        EXPECT_DOUBLE_EQ(s.DOUBLE(), c.d) << c.text;
        EXPECT_FLOAT_EQ(s.FLOAT(), static_cast<float>(c.d)) << c.text;
        EXPECT_EQ(s.SHORT(), c.s) << c.text;
        EXPECT_EQ(s.USHORT(), c.us) << c.text;
        EXPECT_EQ(s.ULONG(), c.ul) << c.text;
    }
}

TEST(MString, NumbersIgnoreTheGlobalLocale)
{
    const char* before = std::setlocale(LC_NUMERIC, nullptr);
    // The returned pointer may be overwritten by the next setlocale call, so the name is copied
    // before the locale changes.
    const std::string saved = before ? before : "C";
    // Takes the first installed locale that writes decimals with a comma. If none is installed,
    // the check below still runs, under the current locale.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name))
            break;
    }
    EXPECT_DOUBLE_EQ(MString(L"2.5").DOUBLE(), 2.5);
    // The locale belongs to the whole process and would otherwise affect later tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(MString, CaseChangesOnlyAsciiLetters)
{
    MString s(L"aBc-\u00e4\u00c4z1");
    s.TOUPPER();
    // Both umlauts keep their case in both directions; a locale-aware conversion would change one
    // of them each time.
    EXPECT_STREQ(s.C_STR(), L"ABC-\u00e4\u00c4Z1");
    s.TOLOWER();
    EXPECT_STREQ(s.C_STR(), L"abc-\u00e4\u00c4z1");
    MString none;
    none.TOUPPER();
    // Changing the case of a string without a buffer does not allocate one.
    EXPECT_EQ(none.SIZE(), 0u);
}

TEST(MString, Truncate)
{
    MString s(L"abcdef");
    // A length beyond the text is ignored rather than padding it.
    s.TRUNCATE(10);
    EXPECT_STREQ(s.C_STR(), L"abcdef");
    s.TRUNCATE(2);
    EXPECT_STREQ(s.C_STR(), L"ab");
    EXPECT_EQ(s.LEN(), 2u);
    // Truncating ends the text in place. Even in mode 1 the buffer keeps its 7 characters, unlike
    // with CROP.
    EXPECT_EQ(s.SIZE(), 7u);
}

TEST(MString, Crop)
{
    struct Case
    {
        const wchar_t* text;
        unsigned first, last;
        const wchar_t* expected;
    };
    // Both indexes count from zero and are inclusive, so 1..2 of "abcdef" is "bc". A last index
    // beyond the end is limited to the end, and a first index at or beyond the length gives the
    // empty text.
    const Case cases[] = {
        {L"abcdef", 1, 2, L"bc"},    {L"abcdef", 0, 5, L"abcdef"}, {L"abcdef", 2, 100, L"cdef"},
        {L"abcdef", 5, 5, L"f"},     {L"abcdef", 6, 9, L""},       {L"abcdef", 40, 50, L""},
        {L"", 0, 0, L""},
    };
    for (uint32_t mode : {1u, 2u}) {
        for (const Case& c : cases) {
            MString s(c.text);
            s.SET_MODE(mode);
            const uint32_t size = s.SIZE();
            s.CROP(c.first, c.last);
            EXPECT_STREQ(s.C_STR(), c.expected) << c.text << " " << c.first << ".." << c.last;
            EXPECT_EQ(s.LEN(), std::wcslen(c.expected));
            // Mode 1 shrinks the buffer to the remaining text, and mode 2 leaves it at the size
            // noted before the call.
            if (mode == 1)
                EXPECT_EQ(s.SIZE(), s.LEN() + 1);
            else
                EXPECT_EQ(s.SIZE(), size);
        }
        MString s(L"abcdef");
        s.SET_MODE(mode);
        s.CROP(3, 1); // frees whatever the mode
        EXPECT_EQ(s.SIZE(), 0u);
        EXPECT_EQ(s.LEN(), 0u);
        s.CROP(0, 3); // no buffer: nothing
        EXPECT_EQ(s.SIZE(), 0u);
    }
}

TEST(MString, Substring)
{
    const MString s(L"This is a string");
    // The indexes are inclusive as in CROP, but the result is a new string and the source stays as
    // it was.
    const MString part = s.SUBSTRING(5, 6);
    EXPECT_STREQ(part.C_STR(), L"is");
    EXPECT_EQ(part.GET_MODE(), 1u);
    EXPECT_STREQ(s.C_STR(), L"This is a string");
    EXPECT_STREQ(s.SUBSTRING(10, 99).C_STR(), L"string");
    // Reversed bounds give a string without a buffer, not just an empty text.
    EXPECT_EQ(s.SUBSTRING(3, 2).SIZE(), 0u);
    EXPECT_TRUE(MString().SUBSTRING(0, 5) == L"");
}

TEST(MString, TrimNoise)
{
    struct Case
    {
        const wchar_t* text;
        bool front, back;
        const wchar_t* expected;
    };
    // Each flag covers one end of the text; blanks between other characters stay. A text of
    // nothing but blanks becomes empty from either end.
    const Case cases[] = {
        {L"  ab  ", true, true, L"ab"}, {L"  ab  ", true, false, L"ab  "}, {L"  ab  ", false, true, L"  ab"},
        {L"    ", true, true, L""},     {L"    ", false, true, L""},       {L"a b", true, true, L"a b"},
        {L"", true, true, L""},
    };
    for (const Case& c : cases) {
        MString s(c.text);
        const uint32_t size = s.SIZE();
        s.TRIM_NOISE(c.front, c.back, isspace);
        EXPECT_STREQ(s.C_STR(), c.expected) << c.text;
        EXPECT_EQ(s.LEN(), std::wcslen(c.expected));
        EXPECT_EQ(s.SIZE(), size); // the buffer is kept
    }
    // A predicate that calls the terminator noise must not run away.
    MString s(L"xx");
    s.TRIM_NOISE(true, true, [](int) { return 1; });
    EXPECT_STREQ(s.C_STR(), L"");
}

TEST(MString, Replace)
{
    struct Case
    {
        const wchar_t* text;
        const wchar_t* what;
        const wchar_t* with;
        bool caseSensitive;
        bool replaced;
        const wchar_t* expected;
    };
    // Only the first match is replaced: in "abcb" the second b stays. An empty search text matches
    // at the start, so its replacement is inserted there, and a search text longer than the string
    // finds nothing.
    const Case cases[] = {
        {L"abcb", L"B", L"xx", false, true, L"axxcb"},
        {L"abcb", L"B", L"xx", true, false, L"abcb"},
        {L"abcb", L"b", L"", true, true, L"acb"},
        {L"ab", L"", L"x", true, true, L"xab"},
        {L"ab", L"ab", L"xyz", true, true, L"xyz"},
        {L"ab", L"abc", L"x", false, false, L"ab"},
        {L"a\u00c4b", L"\u00e4", L"x", false, false, L"a\u00c4b"}, // only ASCII folds
    };
    for (uint32_t mode : {1u, 2u}) {
        for (const Case& c : cases) {
            MString s = mode == 1 ? MString(c.text) : Keep(c.text, 50);
            EXPECT_EQ(s.REPLACE(c.what, c.with, c.caseSensitive), c.replaced) << c.text;
            EXPECT_STREQ(s.C_STR(), c.expected) << c.text;
            EXPECT_EQ(s.LEN(), std::wcslen(c.expected));
            // Mode 1 refits the buffer to the result, while the 50 reserved characters plus
            // terminator hold each of the results in mode 2.
            EXPECT_EQ(s.SIZE(), mode == 1 ? s.LEN() + 1 : 51u);
        }
    }
    MString none;
    // An empty search text matches in "ab" above, but without a buffer there is nothing to replace
    // in and the call reports false.
    EXPECT_FALSE(none.REPLACE(L"", L"x", true));
    MString self(L"abc");
    // The replacement is the string's own text, so it has to be preserved while the buffer is
    // rebuilt: a + abc + c gives "aabcc".
    EXPECT_TRUE(self.REPLACE(L"b", self.C_STR(), true));
    EXPECT_STREQ(self.C_STR(), L"aabcc");
}

TEST(MString, FindPattern)
{
    struct Case
    {
        const wchar_t* text;
        const wchar_t* pattern;
        uint32_t count;
        bool caseSensitive;
        uint32_t expected;
    };
    // The count limits how many pattern characters are compared: "bcz" with 2 searches for "bc"
    // and finds it at 1. 0xFFFF as count means the whole pattern and as result means not found;
    // zero or any other count above the pattern's length finds nothing. In "abababc" the attempt
    // at 0 fails on its last character, and the match at 2 overlaps it, so the search must not
    // skip past the failed part.
    const Case cases[] = {
        {L"aaab", L"Aab", 0xFFFF, false, 1},
        {L"aaab", L"Aab", 0xFFFF, true, 0xFFFF},
        {L"abc", L"b", 0xFFFF, true, 1},
        {L"ab", L"abc", 0xFFFF, true, 0xFFFF},
        {L"abc", L"", 0xFFFF, true, 0xFFFF},
        {L"abc", L"bc", 0, true, 0xFFFF},
        {L"abcd", L"bcz", 2, true, 1},
        {L"abcd", L"bc", 5, true, 0xFFFF}, // more than the pattern holds
        {L"abababc", L"ababc", 0xFFFF, true, 2},
        {L"xAbAbAbC", L"ababc", 0xFFFF, false, 3},
        {L"", L"a", 0xFFFF, true, 0xFFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MString(c.text).FIND(c.pattern, c.count, c.caseSensitive), c.expected)
            << c.text << " / " << c.pattern;
    EXPECT_EQ(MString().FIND(L"a"), 0xFFFFu);
    EXPECT_EQ(MString(L"a").FIND(static_cast<const wchar_t*>(nullptr)), 0xFFFFu);
}

TEST(MString, FindCharacter)
{
    const MString s(L"abcabc");
    EXPECT_EQ(s.FIND(L'b'), 1u);
    // The search runs from the end, but the index still counts from the start.
    EXPECT_EQ(s.RFIND(L'b'), 4u);
    EXPECT_EQ(s.FIND(L'z'), 0xFFFFu);
    EXPECT_EQ(s.RFIND(L'z'), 0xFFFFu);
    EXPECT_EQ(MString().RFIND(L'a'), 0xFFFFu);
}

TEST(MString, ReserveAndRelease)
{
    MString s(L"old");
    // Ten characters plus the terminator make 11. With true the buffer comes back zeroed, so
    // nothing of the old text remains.
    wchar_t* p = s.RESERVE(10, true);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(s.SIZE(), 11u);
    for (uint32_t i = 0; i < s.SIZE(); ++i)
        EXPECT_EQ(p[i], 0) << i;
    std::wcscpy(p, L"hello");
    // Writing through the pointer does not update the length; RELEASE determines it from the
    // terminator.
    s.RELEASE();
    EXPECT_STREQ(s.C_STR(), L"hello");
    EXPECT_EQ(s.LEN(), 5u);
    EXPECT_EQ(s.SIZE(), 6u); // exact mode shrinks to the text

    // Keep mode: the buffer stays; RELEASE ends the text at the last character at the latest.
    p = s.RESERVE(8, false, 2);
    EXPECT_EQ(s.GET_MODE(), 2u);
    EXPECT_EQ(s.SIZE(), 9u);
    // This overwrites the terminator's place too. RELEASE has to put one back at index 8, which
    // gives the length 8.
    for (uint32_t i = 0; i < s.SIZE(); ++i)
        p[i] = L'x';
    s.RELEASE();
    EXPECT_EQ(s.LEN(), 8u);
    EXPECT_EQ(s.SIZE(), 9u);
    EXPECT_EQ(s.RESERVE(4), p); // large enough: reused with the text kept
    EXPECT_EQ(s.LEN(), 8u);
    s.RELEASE(1);
    EXPECT_EQ(s.GET_MODE(), 1u);
    // Going back to exact mode needs no new buffer here, because 8 characters plus the terminator
    // already fill 9.
    EXPECT_EQ(s.SIZE(), 9u);

    // A smaller replacement never leaves the length beyond the buffer.
    MString t(L"abcdefgh");
    t.RESERVE(2);
    // The length staying below the size means that there is still room for the terminator. The
    // append that follows, made before RELEASE, depends on that.
    EXPECT_LT(t.LEN(), t.SIZE());
    t += L"z";
    t.RELEASE();
    EXPECT_LT(t.LEN(), t.SIZE());
}

TEST(MString, Format)
{
    MString s;
    // %s takes a wide and %S a narrow argument, as in Microsoft's wide printf functions; standard
    // C reads %s as narrow. The last number is above INT32_MAX and so shows that it is printed
    // unsigned.
    s.FORMAT(L"%d-%s-%S-%lu", 7, L"wide", "narrow", 4000000000u);
    EXPECT_STREQ(s.C_STR(), L"7-wide-narrow-4000000000");
    EXPECT_EQ(s.SIZE(), s.LEN() + 1);

    MString k = Keep(L"", 40);
    k.FORMAT(L"%05.1f", 2.5);
    // The width of 5 includes the decimal point and is filled with zeros: 2.5 becomes 002.5.
    EXPECT_STREQ(k.C_STR(), L"002.5");
    EXPECT_EQ(k.SIZE(), 41u);

    s.FORMAT(L"<%s>", s.C_STR()); // the argument may be the own text
    EXPECT_STREQ(s.C_STR(), L"<7-wide-narrow-4000000000>");

    s.APPEND(L"+%c", L'x');
    EXPECT_STREQ(s.C_STR(), L"<7-wide-narrow-4000000000>+x");

    // A null format clears the string and, in mode 1, frees its buffer.
    s.FORMAT(nullptr);
    EXPECT_EQ(s.SIZE(), 0u);
    // An unknown conversion gives the empty text, and mode 2 still keeps its buffer.
    k.FORMAT(L"%y");
    EXPECT_STREQ(k.C_STR(), L"");
    EXPECT_EQ(k.SIZE(), 41u);

    const MFormatString f(L"%s=%d", L"n", 5);
    EXPECT_STREQ(f.C_STR(), L"n=5");
    EXPECT_EQ(f.GET_MODE(), 1u);
    const MString copy(f);
    EXPECT_TRUE(copy == f);
}

TEST(MString, AbbreviatePath)
{
    const wchar_t* path = L"C:\\a\\bb\\ccc\\file.txt";
    MString s;
    s.ABREVIATE_PATH(path, 19, false);
    EXPECT_STREQ(s.C_STR(), L"C:\\...\\ccc\\file.txt");
    s.ABREVIATE_PATH(path, 20, false);
    EXPECT_STREQ(s.C_STR(), path);
    s.ABREVIATE_PATH(path, 15, false);
    EXPECT_STREQ(s.C_STR(), L"C:\\...\\file.txt");
    s.ABREVIATE_PATH(path, 13, false); // the drive no longer fits
    EXPECT_STREQ(s.C_STR(), L"\\...file.txt");
    s.ABREVIATE_PATH(path, 10, false); // nor the marker
    EXPECT_STREQ(s.C_STR(), L"file.txt");

    // With true the last component is treated as a folder name. The result takes 11 of the 12
    // characters allowed.
    s.ABREVIATE_PATH(L"C:\\a\\bb\\ccc\\dddd", 12, true); // a directory has no file part
    EXPECT_STREQ(s.C_STR(), L"C:\\...\\dddd");

    s.ABREVIATE_PATH_EX(path, 15);
    EXPECT_STREQ(s.C_STR(), L"C:\\...\\file.txt");
    s.ABREVIATE_PATH_EX(path, 25);
    EXPECT_STREQ(s.C_STR(), path);
    // The marker takes 3 of the 10 characters, which leaves the last 7 of the name. The other
    // function keeps the file name whole instead, as the limit of 10 above shows.
    s.ABREVIATE_PATH_EX(L"C:\\dir\\averyverylongname.txt", 10); // last component too long
    EXPECT_STREQ(s.C_STR(), L"...ame.txt");

    // Results stay within the 260-character working buffer.
    const std::wstring longPath = L"C:\\" + std::wstring(300, L'd') + L"\\" + std::wstring(300, L'f') + L".txt";
    // The path has 608 characters and is within this limit, so it is returned whole; the working
    // buffer matters only once something must be shortened.
    s.ABREVIATE_PATH(longPath.c_str(), 1000, false);
    EXPECT_STREQ(s.C_STR(), longPath.c_str());
    s.ABREVIATE_PATH(longPath.c_str(), 400, false);
    EXPECT_LE(s.LEN(), 259u);
    s.ABREVIATE_PATH(longPath.c_str(), 40, false);
    EXPECT_LE(s.LEN(), 259u);
    s.ABREVIATE_PATH_EX(longPath.c_str(), 400);
    // 259 characters plus the terminator fill the buffer. The last component alone has 304, within
    // the limit of 400 but not within the buffer, so its front is cut and the marker leads.
    EXPECT_EQ(s.LEN(), 259u);
    EXPECT_EQ(s.FIND(L"..."), 0u);
}

TEST(MString, WriteAndReadTheStringRecord)
{
    for (unsigned char order : {7, 0}) {
        MFileMemory file;
        file.SET_FILESWAP(order);
        ASSERT_TRUE(file.OPEN_WRITE(16, nullptr));
        EXPECT_TRUE(MString(L"\u00e9").WRITE(file));
        file.FLUSH();
        const std::vector<unsigned char> expected =
            order == 7 ? std::vector<unsigned char>{0x02, 0x00, 0xC3, 0xA9} : std::vector<unsigned char>{0x00, 0x02, 0xC3, 0xA9};
        EXPECT_EQ(Content(file), expected);

        // Size 0 and a null buffer reopen the content just written, so the same object serves both
        // directions.
        ASSERT_TRUE(file.OPEN_READ(0, nullptr));
        MString back(L"previous");
        ASSERT_TRUE(back.READ(file));
        EXPECT_STREQ(back.C_STR(), L"\u00e9");
        // Two bytes in the file become one character again.
        EXPECT_EQ(back.LEN(), 1u);
    }
}

TEST(MString, EmptyTextMakesAnEmptyRecord)
{
    MFileMemory file;
    ASSERT_TRUE(file.OPEN_WRITE(16, nullptr));
    EXPECT_FALSE(MString().WRITE(file)); // no buffer: nothing written
    // A one-character buffer holding just the terminator is enough to make a record, whose length
    // is zero. Reading it back gives such a buffer again, not a string without one.
    EXPECT_TRUE(MString(L"").WRITE(file));
    file.FLUSH();
    EXPECT_EQ(Content(file), (std::vector<unsigned char>{0, 0}));
    ASSERT_TRUE(file.OPEN_READ(0, nullptr));
    MString back(L"x");
    ASSERT_TRUE(back.READ(file));
    EXPECT_EQ(back.LEN(), 0u);
    EXPECT_EQ(back.SIZE(), 1u);
}

TEST(MString, BrokenRecordsAreRefused)
{
    struct Case
    {
        std::vector<unsigned char> bytes;
    };
    // These are an empty file, half of the two-byte length, and a length of 5 followed by only two
    // bytes.
    const Case cases[] = {{{}}, {{0x05}}, {{0x05, 0x00, 'a', 'b'}}};
    for (const Case& c : cases) {
        std::vector<unsigned char> bytes = c.bytes;
        bytes.push_back(0); // keeps data() valid for the empty case
        MFileMemory file;
        // The size passed is that of the original bytes, so the extra zero is not part of the
        // file.
        ASSERT_TRUE(file.OPEN_READ(static_cast<int32_t>(c.bytes.size()), bytes.data()));
        MString s(L"kept");
        EXPECT_FALSE(s.READ(file)) << c.bytes.size();
        // A failed read leaves the previous text alone, so the new text must not be stored before
        // the record proves complete.
        EXPECT_STREQ(s.C_STR(), L"kept");
    }
}

TEST(MString, TooLongTextIsNotWritten)
{
    struct Case
    {
        std::wstring text;
        bool written;
    };
    // The record's length has 16 bits, so 65535 bytes of UTF-8 are the most it can hold. The third
    // text has only 32768 characters, but at two bytes each it needs 65536.
    const Case cases[] = {
        {std::wstring(65535, L'a'), true},
        {std::wstring(65536, L'a'), false},
        {std::wstring(32768, L'\u00e9'), false}, // 65536 bytes of UTF-8
    };
    for (const Case& c : cases) {
        MFileMemory file;
        ASSERT_TRUE(file.OPEN_WRITE(16, nullptr));
        EXPECT_EQ(MString(c.text.c_str()).WRITE(file), c.written) << c.text.size();
        file.FLUSH();
        // A refused text leaves the file empty, without even the length. Counting characters as
        // bytes works here because the one text written is ASCII.
        EXPECT_EQ(file.SIZE(), c.written ? 2 + static_cast<int64_t>(c.text.size()) : 0);
    }
}

TEST(MString, RegistryStrings)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    // The folder setting is global, so the earlier value is kept and put back at the end.
    const std::string previous = hvn::win::RegistryFolder();
    hvn::win::SetRegistryFolder(folder.path());

    const wchar_t* key = L"Software\\Harrowgrove\\MStringTest";
    EXPECT_TRUE(MString(L"Gr\u00fc\u00dfe").SAVE_REG_STRING(HKEY_CURRENT_USER, key, L"Text"));
    // A string without a buffer is stored as an empty value, whereas in an ini file it removes the
    // key.
    EXPECT_TRUE(MString().SAVE_REG_STRING(HKEY_CURRENT_USER, key, L"Empty"));

    MString s(L"previous");
    EXPECT_TRUE(s.LOAD_REG_STRING(HKEY_CURRENT_USER, key, L"Text"));
    EXPECT_STREQ(s.C_STR(), L"Gr\u00fc\u00dfe");
    EXPECT_TRUE(s.LOAD_REG_STRING(HKEY_CURRENT_USER, key, L"Empty"));
    EXPECT_STREQ(s.C_STR(), L"");

    HKEY handle = nullptr;
    // The class saves only text through this call, so a value of another type is made with the
    // registry functions directly.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_WRITE, &handle), ERROR_SUCCESS);
    const DWORD number = 5;
    ASSERT_EQ(RegSetValueExW(handle, L"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number),
              ERROR_SUCCESS);
    RegCloseKey(handle);

    s = L"previous";
    // Neither a wrong type nor a missing value or key changes the string. A failed load from an
    // ini file, by contrast, empties it.
    EXPECT_FALSE(s.LOAD_REG_STRING(HKEY_CURRENT_USER, key, L"Number"));
    EXPECT_STREQ(s.C_STR(), L"previous");
    EXPECT_FALSE(s.LOAD_REG_STRING(HKEY_CURRENT_USER, key, L"Missing"));
    EXPECT_FALSE(s.LOAD_REG_STRING(HKEY_CURRENT_USER, L"Software\\Harrowgrove\\NoSuchKey", L"Text"));
    EXPECT_STREQ(s.C_STR(), L"previous");

    hvn::win::SetRegistryFolder(previous);
}

TEST(MString, IniStrings)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::wstring file = folder.Wide("test.ini");

    EXPECT_TRUE(MString(L"wide \u00e9").SAVE_INI_STRING(file.c_str(), L"Section", L"Wide"));
    EXPECT_TRUE(MString(L"narrow \u00e9").SAVE_INI_STRING(file.c_str(), "Section", "Narrow"));
    // The narrow form ends the text at the first character the code page cannot hold.
    EXPECT_TRUE(MString(L"cut\u4e00here").SAVE_INI_STRING(file.c_str(), "Section", "Cut"));

    MString s;
    EXPECT_TRUE(s.LOAD_INI_STRING(file.c_str(), L"Section", L"Wide"));
    EXPECT_STREQ(s.C_STR(), L"wide \u00e9");
    EXPECT_EQ(s.SIZE(), s.LEN() + 1);
    EXPECT_TRUE(s.LOAD_INI_STRING(file.c_str(), "Section", "Narrow"));
    EXPECT_STREQ(s.C_STR(), L"narrow \u00e9");
    // Section and key are found regardless of case, and the wide form reads what the narrow form
    // wrote.
    EXPECT_TRUE(s.LOAD_INI_STRING(file.c_str(), L"section", L"narrow"));
    EXPECT_STREQ(s.C_STR(), L"narrow \u00e9");
    EXPECT_TRUE(s.LOAD_INI_STRING(file.c_str(), "Section", "Cut"));
    EXPECT_STREQ(s.C_STR(), L"cut");

    // Missing keys: false, the empty text, in exact mode a one-character buffer.
    EXPECT_FALSE(s.LOAD_INI_STRING(file.c_str(), L"Section", L"Missing"));
    EXPECT_STREQ(s.C_STR(), L"");
    EXPECT_EQ(s.SIZE(), 1u);
    EXPECT_FALSE(s.LOAD_INI_STRING(file.c_str(), "Section", "Missing"));
    EXPECT_EQ(s.SIZE(), 1u);

    MString k = Keep(L"", 10);
    EXPECT_TRUE(k.LOAD_INI_STRING(file.c_str(), L"Section", L"Wide"));
    EXPECT_STREQ(k.C_STR(), L"wide \u00e9");
    // Loading needs room for 512 characters plus the terminator, so the smaller buffer of 11 is
    // replaced. Mode 2 then keeps the full size, while mode 1 shrinks to the text as checked
    // above.
    EXPECT_EQ(k.SIZE(), 513u);

    // Values are cut to 512 characters.
    const std::wstring longValue(600, L'v');
    EXPECT_TRUE(MString(longValue.c_str()).SAVE_INI_STRING(file.c_str(), L"Section", L"Long"));
    EXPECT_TRUE(s.LOAD_INI_STRING(file.c_str(), L"Section", L"Long"));
    EXPECT_EQ(s.LEN(), 512u);

    // A string without buffer removes the key, through either form.
    EXPECT_TRUE(MString().SAVE_INI_STRING(file.c_str(), L"Section", L"Wide"));
    EXPECT_FALSE(s.LOAD_INI_STRING(file.c_str(), L"Section", L"Wide"));
    EXPECT_TRUE(MString().SAVE_INI_STRING(file.c_str(), "Section", "Narrow"));
    EXPECT_FALSE(s.LOAD_INI_STRING(file.c_str(), L"Section", L"Narrow"));
}

// The class brings its own self-test, which reports a single result; a failure here does not tell
// which step went wrong.
TEST(MString, SelfExercise) { EXPECT_TRUE(MString::DO_TEST()); }
