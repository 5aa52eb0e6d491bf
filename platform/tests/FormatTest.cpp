/*
 * Checks printf-style formatting by Windows rules, for wide and narrow output. Most tests build a
 * table whose rows are formatted as they are constructed, then compare the results in a loop that
 * names the failing format. The Try functions answer nullopt for a refused format, where FormatW
 * and FormatA give an empty string. One test switches the process locale and then the thread
 * locale, so it collects its results first and judges them after both are restored.
 */
#include "platform/tests/TempFolder.h"
#include "platform/win/Format.h"
#include "platform/win/FormatExponent.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <locale.h>

#include <gtest/gtest.h>

using hvn::win::FormatA;
using hvn::win::FormatW;

extern char** environ;

namespace {

// Wraps the va_list form so that a test can tell a refusal from an empty result. The result is
// kept in out because va_end has to run before the function returns.
std::optional<std::wstring> TryW(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    auto out = hvn::win::TryVFormatW(format, args);
    va_end(args);
    return out;
}

std::optional<std::string> TryA(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    auto out = hvn::win::TryVFormatA(format, args);
    va_end(args);
    return out;
}

// The text is produced while the row is built, so arguments of differing types need no storage;
// format is kept for the failure message.
struct WideCase {
    const wchar_t* format;
    std::wstring got;
    const wchar_t* want;
};
// Needs at least one argument after the format, so rows without a conversion pass an unused 0.
#define WCASE(want, format, ...) WideCase{format, FormatW(format, __VA_ARGS__), want}

struct NarrowCase {
    const char* format;
    std::string got;
    const char* want;
};
#define ACASE(want, format, ...) NarrowCase{format, FormatA(format, __VA_ARGS__), want}

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(Format, WideStringsAndCharacters)
{
    const char* nullNarrow = nullptr;
    const wchar_t* nullWide = nullptr;
    // In the wide formatter plain %s and %c take wide arguments and %S and %C narrow ones; h
    // forces narrow, l and w force wide. Narrow byte 0x80 becomes the euro sign. A precision cuts
    // the text for a null pointer as well, so %.3s gives "(nu", and %05s pads with zeros.
    const WideCase cases[] = {
        WCASE(L"a|b|c", L"%s|%ls|%ws", L"a", L"b", L"c"),
        WCASE(L"caf\u00e9 \u20ac", L"%S %hs", "caf\xE9", "\x80"),
        WCASE(L"\u4e2d\U0001F600", L"%s%s", L"\u4e2d", L"\U0001F600"),
        WCASE(L"\u00e9\u20ac\u4e2d", L"%c%lc%wc", L'\u00e9', L'\u20ac', L'\u4e2d'),
        WCASE(L"A\u20ac\u00e9", L"%C%hc%hC", 'A', '\x80', '\xE9'),
        WCASE(L"x", L"%lC", L'x'),
        WCASE(L"narrow", L"%hS", "narrow"),
        WCASE(L"(null)|(null)", L"%s|%S", nullWide, nullNarrow),
        WCASE(L"(nu", L"%.3s", nullWide),
        WCASE(L"   ab|ab   |000ab", L"%5s|%-5s|%05s", L"ab", L"ab", L"ab"),
        WCASE(L"abc|de", L"%.3s|%.2S", L"abcdef", "def"),
        WCASE(L"  x|y  ", L"%3c|%-3C", L'x', 'y'),
        WCASE(L"100% sure", L"100%% sure", 0),
        WCASE(L"no conversions", L"no conversions", 0),
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want) << c.format;
}

TEST(Format, NarrowStringsAndCharacters)
{
    const char* nullNarrow = nullptr;
    // Here the meanings swap: %s is narrow and %S wide. A wide character without a narrow
    // counterpart, such as U+4E2D, turns into "?". Precision acts before width: %4.2S cuts "abc"
    // to "ab", then pads it to four characters.
    const NarrowCase cases[] = {
        ACASE("caf\xE9|x", "%s|%hs", "caf\xE9", "x"),
        ACASE("caf\xE9\x80?|a|b", "%S|%ls|%ws", L"caf\u00e9\u20ac\u4e2d", L"a", L"b"),
        ACASE("x\x80?", "%c%C%lc", 'x', L'\u20ac', L'\u4e2d'),
        ACASE("(null)", "%s", nullNarrow),
        ACASE("  ab", "%4.2S", L"abc"),
        ACASE("-12 18446744073709551615 2.50", "%d %I64u %.2f", -12, UINT64_MAX, 2.5),
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want) << c.format;
}

TEST(Format, Integers)
{
    // The %p rows expect 16 hex digits, which holds for 8-byte pointers only.
    static_assert(sizeof(void*) == 8);
    // By Windows rules l means 32 bits, hence int32_t for %ld. Short sizes truncate: 70000 as %hd
    // is 70000 - 65536 = 4464, and 257 as %hhu is 1. A zero value with precision 0 prints no
    // digits, so %+.0d leaves just "+". The 0x prefix counts towards the width: %#08x of 255 is
    // 0x0000ff. Taken from an argument, a width of -5 means left-aligned in 5, while a precision
    // of -1 counts as none given.
    const WideCase cases[] = {
        WCASE(L"-42|42", L"%d|%i", -42, 42),
        WCASE(L"   -5|-5   |-0005|00005", L"%5d|%-5d|%05d|%05d", -5, -5, -5, 5),
        WCASE(L"+5| 5|+0|  -003", L"%+d|% d|%+d|%6.3d", 5, 5, 0, -3),
        WCASE(L"||+|0|7", L"%.0d|%.0x|%+.0d|%#.0o|%.0d", 0, 0, 0, 0, 7),
        WCASE(L"-9223372036854775808", L"%I64d", INT64_MIN),
        WCASE(L"9223372036854775807|-1", L"%lld|%lli", INT64_MAX, -1LL),
        WCASE(L"4294967295|4294967295|-1", L"%lu|%u|%ld", 0xFFFFFFFFu, 0xFFFFFFFFu, int32_t{-1}),
        WCASE(L"4294967295|-2147483648", L"%I32u|%I32d", 0xFFFFFFFFu, INT32_MIN),
        WCASE(L"18446744073709551615|18446744073709551615", L"%Iu|%zu", SIZE_MAX, SIZE_MAX),
        WCASE(L"-1|-1|-1", L"%Id|%td|%jd", ptrdiff_t{-1}, ptrdiff_t{-1}, intmax_t{-1}),
        WCASE(L"4464|-1|1|255", L"%hd|%hhd|%hhu|%hhu", 70000, 255, 257, -1),
        WCASE(L"65535|ffff", L"%hu|%hx", -1, -1),
        WCASE(L"ff|FF|0xff|0XFF|0", L"%x|%X|%#x|%#X|%#x", 255, 255, 255, 255, 0),
        WCASE(L"10|010|0|0x0000ff|  0x00ff", L"%o|%#o|%#o|%#08x|%#8.4x", 8, 8, 0, 255, 255),
        WCASE(L"fffffffffffffffe|FFFFFFFF", L"%I64x|%X", uint64_t{0xFFFFFFFFFFFFFFFE}, -1),
        WCASE(L"   42|42   |42   ", L"%*d|%-*d|%-*d", 5, 42, 5, 42, -5, 42),
        WCASE(L"42   |00042", L"%*d|%.*d", -5, 42, 5, 42),
        WCASE(L"42", L"%.*d", -1, 42),
        WCASE(L"0000000000000000|0000000000ABCDEF|  0000000000000001",
              L"%p|%p|%18p", nullptr, reinterpret_cast<void*>(0xABCDEF), reinterpret_cast<void*>(1)),
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want) << c.format;
}

TEST(Format, FloatingPoint)
{
    // %Lf takes a plain double, as long double is no wider under Windows rules. %g changes to
    // exponent form below 1e-4, so 0.0001 stays as it is and 0.00001 becomes 1e-05. The # flag
    // keeps the point or the trailing zeros, and the letter's case carries over to INF and NAN.
    // Exponents have at least two digits here, unlike those of FormatThreeDigitExponentA.
    const WideCase cases[] = {
        WCASE(L"1.234568e+04|1.234568E+04", L"%e|%E", 12345.678, 12345.678),
        WCASE(L"3.141590|3.14|3|3.", L"%f|%.2f|%.0f|%#.0f", 3.14159, 3.14159, 3.14159, 3.14159),
        WCASE(L"  25| 25.4|25.4", L"%4.2g|%5.3g|%g", 25.4, 25.4, 25.4),
        WCASE(L" 25|25.4", L"%3.2g|%.3g", 25.4, 25.4),
        WCASE(L"0.0001|1e-05|1E+20|1.00000", L"%g|%g|%G|%#g", 0.0001, 0.00001, 1e20, 1.0),
        WCASE(L"+1.5|-1.5| 1.5|001.5|1.5  ", L"%+.1f|%+.1f|% .1f|%05.1f|%-5.1f", 1.5, -1.5, 1.5, 1.5, 1.5),
        WCASE(L"2.500000|2.50|2.50", L"%lf|%.2Lf|%.*f", 2.5, 2.5, 2, 2.5),
        WCASE(L"inf|-inf|INF|  inf", L"%f|%f|%F|%5g", kInf, -kInf, kInf, kInf),
        WCASE(L"nan|NAN|nan", L"%f|%E|%g", kNaN, kNaN, kNaN),
        WCASE(L"0x1p+0|0X1.8P+1", L"%a|%A", 1.0, 3.0),
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want) << c.format;
    // Longer than any small buffer.
    const std::wstring big = FormatW(L"%.0f|%300.1f", 1e300, 1.0);
    // 1e300 has 301 digits before the point; the bar and the field of 300 follow.
    EXPECT_EQ(big.size(), 301u + 1u + 300u);
    EXPECT_EQ(big.substr(0, 2), L"10");
    EXPECT_EQ(big.substr(big.size() - 5), L"  1.0");
}

TEST(Format, InvalidFormatsAreRefused)
{
    // Still holding 77 afterwards proves that %n stored nothing through the pointer.
    int written = 77;
    EXPECT_EQ(TryW(L"abc%n", &written), std::nullopt);
    EXPECT_EQ(TryA("abc%n", &written), std::nullopt);
    EXPECT_EQ(written, 77);
    // The "abc" before the bad conversion is dropped too: a refusal leaves no partial text.
    EXPECT_EQ(FormatW(L"abc%n", &written), L"");
    EXPECT_EQ(FormatA("abc%n", &written), "");

    // Covers formats that break off early, unknown letters, positional arguments, size prefixes
    // that do not suit their conversion, and widths or precisions that are too large, one of them
    // beyond any integer type.
    const wchar_t* bad[] = {
        L"%", L"abc%", L"%y", L"%5", L"%.", L"%-", L"%l", L"%I", L"%I6d", L"%1$d", L"%hhs",
        L"%Ld", L"%wd", L"%hf", L"%I64f", L"%llc", L"%lp", L"%l%", L"%Z",
        L"%2000000d", L"%.2000000f", L"%99999999999999999999d",
    };
    for (const wchar_t* format : bad) {
        EXPECT_EQ(TryW(format, 1, 2, 3), std::nullopt) << format;
        // Copying character by character is enough because all these formats are ASCII, so one
        // list serves both functions.
        std::string narrow(format, format + std::wcslen(format));
        EXPECT_EQ(TryA(narrow.c_str(), 1, 2, 3), std::nullopt) << narrow;
    }
    // A negative width normally means left-aligned with its absolute value, but the smallest int
    // has no positive counterpart, so it is refused.
    EXPECT_EQ(TryW(L"%*d", std::numeric_limits<int>::min(), 1), std::nullopt);
    EXPECT_EQ(TryW(nullptr), std::nullopt);
    EXPECT_EQ(TryA(nullptr), std::nullopt);
    EXPECT_EQ(TryW(L"%s and %d", L"ok", 5), L"ok and 5");
}

TEST(Format, PrecisionBoundsAnUnterminatedString)
{
    // Neither array ends in a zero. The formatter has to stop after three elements without looking
    // at a fourth.
    const char narrow[3] = {'a', 'b', 'c'};
    const wchar_t wide[3] = {L'x', L'y', L'z'};
    EXPECT_EQ(FormatW(L"%.3S%.3s", narrow, wide), L"abcxyz");
    EXPECT_EQ(FormatA("%.3s%.3S", narrow, wide), "abcxyz");
}

TEST(Format, VaListCanBeCopiedForASecondPass)
{
    auto twice = [](const wchar_t* format, ...) {
        va_list args;
        va_start(args, format);
        // The copy must be taken before the first pass, because formatting uses up args.
        va_list copy;
        va_copy(copy, args);
        std::wstring first = hvn::win::VFormatW(format, args);
        std::wstring second = hvn::win::VFormatW(format, copy);
        va_end(copy);
        va_end(args);
        return first + L"/" + second;
    };
    EXPECT_EQ(twice(L"%d-%s", 7, L"x"), L"7-x/7-x");
}

TEST(Format, DecimalPointIgnoresTheLocale)
{
    // A locale with ',' as decimal point: an installed one, or one built for the test.
    namespace fs = std::filesystem;
    // Copied into a string, since later setlocale calls may overwrite the buffer that the returned
    // pointer refers to.
    const std::string previousGlobal = std::setlocale(LC_NUMERIC, nullptr);
    bool set = false;
    for (const char* candidate : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
        if ((set = std::setlocale(LC_NUMERIC, candidate) != nullptr))
            break;
    if (!set) {
        const testsupport::TempFolder temp("hvn-format-locale-");
        const fs::path dir = temp.Path();
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before localedef reads it.
        std::ofstream(dir / "comma.src") << "LC_NUMERIC\ndecimal_point \"<U002C>\"\n"
                                            "thousands_sep \"<U002E>\"\ngrouping 3\nEND LC_NUMERIC\n";
        const std::string src = (dir / "comma.src").string();
        const std::string out = (dir / "comma").string();
        // -c makes localedef write its output despite warnings, which a source defining LC_NUMERIC
        // alone provokes. The array points into src and out, so both strings have to outlive the
        // spawn.
        char* argv[] = {const_cast<char*>("localedef"), const_cast<char*>("-c"), const_cast<char*>("-i"),
                        const_cast<char*>(src.c_str()), const_cast<char*>(out.c_str()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Keeps localedef's messages out of the test output.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        if (posix_spawnp(&pid, "localedef", &actions, nullptr, argv, environ) == 0) {
            int status = 0;
            // Waits so that the compiled locale exists before it is loaded. The exit status is not
            // examined; whether setlocale succeeds decides instead.
            waitpid(pid, &status, 0);
        }
        posix_spawn_file_actions_destroy(&actions);
        // setlocale rather than newlocale: glibc's newlocale leaks its copy of LOCPATH.
        setenv("LOCPATH", dir.c_str(), 1);
        set = std::setlocale(LC_NUMERIC, "comma") != nullptr;
        // Removed straight away, so that later locale lookups use the normal folders again.
        unsetenv("LOCPATH");
    }
    if (!set)
        GTEST_SKIP() << "no locale with a decimal comma available";

    // The C library's own output shows whether the decimal comma is really in force. Without that
    // proof, a "1.50" from FormatW would say nothing.
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    const std::wstring globalWide = FormatW(L"%.2f %g %e", 1.5, 0.25, 1.5);
    const std::string globalNarrow = FormatA("%.2f", 1.5);

    // The same locale for this thread only.
    const locale_t comma = duplocale(LC_GLOBAL_LOCALE);
    // The global locale goes back first, after its copy was taken, so that only uselocale can
    // bring in the comma for the next call.
    std::setlocale(LC_NUMERIC, previousGlobal.c_str());
    ASSERT_NE(comma, static_cast<locale_t>(nullptr));
    const locale_t previousThread = uselocale(comma);
    const std::wstring threadWide = FormatW(L"%.2f", 1.5);
    // The thread must stop using the locale before it is freed.
    uselocale(previousThread);
    freelocale(comma);

    ASSERT_STREQ(probe, "1,5") << "the test locale does not use a decimal comma";
    EXPECT_EQ(globalWide, L"1.50 0.25 1.500000e+00");
    EXPECT_EQ(globalNarrow, "1.50");
    EXPECT_EQ(threadWide, L"1.50");
}

TEST(Format, ThreeDigitExponentsAsWindowsPrintsThem)
{
    // Exponents are padded to three digits, 1e-7 giving 1e-007, and one that already has three
    // stays unchanged. With # and precision 8, %g keeps eight significant digits, so 12.5 prints
    // as 12.500000. Values without an exponent, infinity included, pass through.
    const struct {
        const char* format;
        double value;
        const char* expected;
    } cases[] = {
        {"%#.8g ", 1e-5, "1.0000000e-005 "},
        {"%#.8g", 0.5, "0.50000000"},
        {"%#.8g", 12.5, "12.500000"},
        {"%#.8g", 1.0, "1.0000000"},
        {"%.3E", -2.5e120, "-2.500E+120"},
        {"%e", 1.5, "1.500000e+000"},
        {"%g", 1e300, "1e+300"},
        {"%g", 1e-7, "1e-007"},
        {"x%.0e y", 7e9, "x7e+009 y"},
        {"%f", 1.5, "1.500000"},
        {"%g", INFINITY, "inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hvn::win::FormatThreeDigitExponentA(c.format, c.value), c.expected) << c.format;
    // Text around the numbers is left alone, also where it looks like an exponent.
    EXPECT_EQ(hvn::win::FormatThreeDigitExponentA("%s %g", "Ke-1", 2e-5), "Ke-1 2e-005");
}
