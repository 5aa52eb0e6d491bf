/*
 * Converts text between wide strings and UTF-8, Windows-1252 or UTF-16, both through the Windows
 * calls and through simpler helpers. Each path goes through single code points: one wchar_t holds
 * a whole one, which needs the 32-bit wchar_t of Linux. The Windows calls check their arguments,
 * build the full result in a temporary string and copy it only if it fits, so a failure leaves the
 * output buffer untouched. The helpers cannot report bad input; they put U+FFFD, or the default
 * character for Windows-1252, in its place.
 */
#include "platform/win/CodePage.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/win/Errors.h"

namespace {

// Windows-1252 0x80..0x9F; the five undefined bytes map to the C1 controls, as Windows does.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Takes an unsigned char because a negative char would miss the table range and turn into a huge
// code point.
char32_t AnsiToCodePoint(unsigned char c)
{
    if (c >= 0x80 && c < 0xA0)
        return kCp1252High[c - 0x80];
    return c;
}

// -1 when the code point has no Windows-1252 byte.
int CodePointToAnsi(char32_t cp)
{
    // The range 0x80 to 0x9F is left to the table: U+0081 is found there and gives byte 0x81, but
    // U+0080 has no byte. U+20AC sits at index 0 and gives 0x80.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == cp)
            return 0x80 + i;
    return -1;
}

// Surrogates and values above U+10FFFF are no characters of their own and cannot be encoded.
bool IsScalar(char32_t cp) { return cp < 0xD800 || (cp > 0xDFFF && cp <= 0x10FFFF); }

// Decodes one UTF-8 sequence at s[i..n); advances i. Returns false for an invalid sequence;
// i then advances past its maximal invalid subpart (at least one byte), so each broken
// sequence becomes one U+FFFD and never swallows the byte that follows it. Overlong forms,
// surrogates and values above U+10FFFF are caught at their second byte.
bool DecodeUtf8(const unsigned char* s, size_t n, size_t& i, char32_t& out)
{
    const unsigned char c = s[i];
    if (c < 0x80) { out = c; ++i; return true; }
    int len;
    char32_t cp;
    unsigned char lo = 0x80; // range of the second byte
    unsigned char hi = 0xBF;
    // Lead bytes 0xC0 and 0xC1 are left out because they could only encode values below 0x80 in an
    // overlong form.
    if (c >= 0xC2 && c <= 0xDF) { len = 2; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) {
        len = 3; cp = c & 0x0F;
        // A narrower second byte is what rules out bad values: after 0xE0 it starts at 0xA0 to
        // exclude overlong forms, and after 0xED it ends at 0x9F to exclude surrogates. 0xF0 and
        // 0xF4 do the same for overlong forms and the upper limit.
        if (c == 0xE0) lo = 0xA0;
        else if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4; cp = c & 0x07;
        if (c == 0xF0) lo = 0x90;
        else if (c == 0xF4) hi = 0x8F;
    } else { ++i; return false; }
    size_t j = i + 1;
    for (int k = 1; k < len; ++k, ++j) {
        // The offending byte is not consumed: in E2 82 41 the error stops at 41, which the next
        // call decodes as "A". A sequence cut off by the end of input fails here too.
        if (j >= n || s[j] < lo || s[j] > hi) { i = j; return false; }
        // Each byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (s[j] & 0x3F);
        // Only the second byte has a special range; later ones may be anything from 0x80 to 0xBF.
        lo = 0x80;
        hi = 0xBF;
    }
    i = j;
    out = cp;
    return true;
}

// Appends one to four bytes: U+1F600 becomes F0 9F 98 80. A value that is no scalar is written as
// U+FFFD, so the output is always valid UTF-8.
void EncodeUtf8(char32_t cp, std::string& out)
{
    if (!IsScalar(cp))
        cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsUtf8(UINT cp) { return cp == CP_UTF8; }
// All these names mean Windows-1252 here, in line with GetACP.
bool IsAnsi(UINT cp) { return cp == CP_ACP || cp == CP_OEMCP || cp == CP_THREAD_ACP || cp == CP_1252; }

} // namespace

extern "C" UINT GetACP() { return CP_1252; }

extern "C" int MultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcBytes,
                                   wchar_t* dst, int dstChars)
{
    if (!src || srcBytes == 0 || srcBytes < -1 || dstChars < 0 || (dstChars > 0 && !dst)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!IsUtf8(codePage) && !IsAnsi(codePage)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A length of -1 takes in the terminator, so "A" gives 2; with an explicit length no
    // terminator is added.
    const size_t n = srcBytes == -1 ? std::strlen(src) + 1 : static_cast<size_t>(srcBytes);
    std::wstring out;
    if (IsUtf8(codePage)) {
        const auto* s = reinterpret_cast<const unsigned char*>(src);
        size_t i = 0;
        while (i < n) {
            char32_t cp;
            if (!DecodeUtf8(s, n, i, cp)) {
                // Strict callers get an error at the first broken sequence; the others get U+FFFD
                // for it. The flag has no effect for Windows-1252, where every byte has a
                // character.
                if (flags & MB_ERR_INVALID_CHARS) {
                    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
                    return 0;
                }
                cp = 0xFFFD;
            }
            out += static_cast<wchar_t>(cp);
        }
    } else {
        out.reserve(n);
        for (size_t i = 0; i < n; ++i)
            out += static_cast<wchar_t>(AnsiToCodePoint(static_cast<unsigned char>(src[i])));
    }
    // A zero size asks for the length needed, after the whole conversion has run.
    if (dstChars == 0)
        return static_cast<int>(out.size());
    if (out.size() > static_cast<size_t>(dstChars)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(dst, out.data(), out.size() * sizeof(wchar_t));
    return static_cast<int>(out.size());
}

extern "C" int WideCharToMultiByte(UINT codePage, DWORD flags, const wchar_t* src, int srcChars,
                                   char* dst, int dstBytes, const char* defaultChar, BOOL* usedDefault)
{
    if (!src || srcChars == 0 || srcChars < -1 || dstBytes < 0 || (dstBytes > 0 && !dst)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const bool utf8 = IsUtf8(codePage);
    if (!utf8 && !IsAnsi(codePage)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // UTF-8 can encode every character, so a default character makes no sense there and is
    // refused, as on Windows.
    if (utf8 && (defaultChar || usedDefault)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const size_t n = srcChars == -1 ? std::wcslen(src) + 1 : static_cast<size_t>(srcChars);
    std::string out;
    bool defaulted = false;
    for (size_t i = 0; i < n; ++i) {
        const auto cp = static_cast<char32_t>(src[i]);
        if (utf8) {
            if (!IsScalar(cp) && (flags & WC_ERR_INVALID_CHARS)) {
                SetLastError(ERROR_NO_UNICODE_TRANSLATION);
                return 0;
            }
            EncodeUtf8(cp, out);
        } else {
            const int b = CodePointToAnsi(cp);
            if (b < 0) {
                defaulted = true;
                out += defaultChar ? *defaultChar : '?';
            } else {
                out += static_cast<char>(b);
            }
        }
    }
    // Set before the size checks, so a caller that only asks for the length also learns whether
    // characters were replaced.
    if (usedDefault)
        *usedDefault = defaulted ? TRUE : FALSE;
    if (out.size() > static_cast<size_t>(INT_MAX)) { // UTF-8 can outgrow the int result
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (dstBytes == 0)
        return static_cast<int>(out.size());
    if (out.size() > static_cast<size_t>(dstBytes)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(dst, out.data(), out.size());
    return static_cast<int>(out.size());
}

namespace hvn::win {

std::wstring Utf8ToWide(std::string_view utf8)
{
    std::wstring out;
    out.reserve(utf8.size());
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp;
        if (!DecodeUtf8(s, utf8.size(), i, cp))
            cp = 0xFFFD;
        out += static_cast<wchar_t>(cp);
    }
    return out;
}

std::string WideToUtf8(std::wstring_view wide)
{
    std::string out;
    out.reserve(wide.size());
    for (wchar_t c : wide)
        EncodeUtf8(static_cast<char32_t>(c), out);
    return out;
}

std::wstring AnsiToWide(std::string_view ansi)
{
    std::wstring out;
    out.reserve(ansi.size());
    for (char c : ansi)
        out += static_cast<wchar_t>(AnsiToCodePoint(static_cast<unsigned char>(c)));
    return out;
}

std::string WideToAnsi(std::wstring_view wide, char defaultChar)
{
    std::string out;
    out.reserve(wide.size());
    for (wchar_t c : wide) {
        const int b = CodePointToAnsi(static_cast<char32_t>(c));
        out += b < 0 ? defaultChar : static_cast<char>(b);
    }
    return out;
}

// Code points from U+10000 become two units: U+1F600 less 0x10000 is 0xF600, whose upper and lower
// ten bits give D83D and DE00.
std::u16string WideToUtf16(std::wstring_view wide)
{
    std::u16string out;
    out.reserve(wide.size());
    for (wchar_t c : wide) {
        auto cp = static_cast<char32_t>(c);
        if (!IsScalar(cp))
            cp = 0xFFFD;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

// Orders wide strings as their UTF-16 forms would sort, which differs from code point order:
// U+10000 starts with unit D800 and so comes before U+FFFD. If one string is a prefix of the
// other, the shorter comes first.
int CompareUtf16(std::wstring_view a, std::wstring_view b)
{
    // The first unit decides; the pair's second unit only matters between equal first
    // units, which two different code points share only when both lie above U+FFFF.
    auto first = [](char32_t c) -> char32_t { return c >= 0x10000 && c <= 0x10FFFF ? 0xD800 + ((c - 0x10000) >> 10) : c; };
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto x = static_cast<char32_t>(a[i]), y = static_cast<char32_t>(b[i]);
        if (x == y)
            continue;
        const char32_t fx = first(x), fy = first(y);
        if (fx != fy)
            return fx < fy ? -1 : 1;
        return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::wstring Utf16ToWide(std::u16string_view utf16)
{
    std::wstring out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t u = utf16[i];
        // A pair is joined only when a low half really follows: D83D DE00 gives U+1F600, and the
        // extra step skips the second unit. A half on its own, or in the wrong order, becomes
        // U+FFFD.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            u = 0x10000 + ((u - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            u = 0xFFFD;
        }
        out += static_cast<wchar_t>(u);
    }
    return out;
}

// The low byte goes first whatever the machine's own order, so U+20AC gives AC 20. No byte order
// mark is added.
std::string WideToUtf16LE(std::wstring_view wide)
{
    const std::u16string u = WideToUtf16(wide);
    std::string out;
    out.reserve(u.size() * 2);
    for (char16_t c : u) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

std::wstring Utf16LEToWide(std::string_view bytes)
{
    std::u16string u;
    u.reserve(bytes.size() / 2);
    // The casts to unsigned char matter where char is signed: a byte such as 0xAC would otherwise
    // extend its sign over the high byte. A leading byte order mark is kept as U+FEFF.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        u += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                   (static_cast<unsigned char>(bytes[i + 1]) << 8));
    std::wstring out = Utf16ToWide(u);
    if (bytes.size() % 2 != 0)
        out += L'\uFFFD'; // a truncated last unit
    return out;
}

} // namespace hvn::win
