/*
 * Converts text between wide characters and the system's ANSI code page, either into new arrays
 * handed to the caller, into the String holders that free their array, or into standard strings.
 * The array functions build the copy with a local helper and pass it through Deliver, so the
 * outputs change only on success. Conversions to another character type call the Windows API
 * twice, first for the length and then for the text. A null text pointer counts as empty text.
 */
#include "common/strings/CharacterSetConversions.h"

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <optional>

#include "common/strings/MString.h"
#include "platform/win/CodePage.h"
#include "platform/win/Format.h"

namespace {

// Wide to ANSI into a new array, terminator included; null when the conversion reports 0.
char* NewAnsi(const wchar_t* src, const char* defaultChar, unsigned& size)
{
    if (!src)
        src = L"";
    // The length -1 makes the API count the terminator too, so "abc" gives n = 4 and an empty text
    // gives 1; a result of 0 therefore means failure, not emptiness.
    const int n = WideCharToMultiByte(CP_ACP, 0, src, -1, nullptr, 0, defaultChar, nullptr);
    if (n <= 0)
        return nullptr;
    auto* out = new char[static_cast<size_t>(n)];
    // The second pass must write exactly the measured n characters, otherwise the array is freed
    // and null is returned, with size left as it was.
    if (WideCharToMultiByte(CP_ACP, 0, src, -1, out, n, defaultChar, nullptr) != n) {
        delete[] out;
        return nullptr;
    }
    size = static_cast<unsigned>(n);
    return out;
}

// ANSI to wide into a new array, terminator included; null when the conversion reports 0.
wchar_t* NewWide(const char* src, unsigned& size)
{
    if (!src)
        src = "";
    const int n = MultiByteToWideChar(CP_ACP, 0, src, -1, nullptr, 0);
    if (n <= 0)
        return nullptr;
    auto* out = new wchar_t[static_cast<size_t>(n)];
    if (MultiByteToWideChar(CP_ACP, 0, src, -1, out, n) != n) {
        delete[] out;
        return nullptr;
    }
    size = static_cast<unsigned>(n);
    return out;
}

// length excludes the terminator while size includes it: length 3 allocates 4 elements and sets
// size to 4. Exactly length elements are copied, so a null character inside that range does not
// end the copy.
template <class C>
C* Duplicate(const C* src, size_t length, unsigned& size)
{
    auto* out = new C[length + 1];
    std::memcpy(out, src, length * sizeof(C));
    out[length] = 0;
    size = static_cast<unsigned>(length + 1);
    return out;
}

char* DuplicateNarrow(const char* src, unsigned& size)
{
    if (!src)
        src = "";
    return Duplicate(src, std::strlen(src), size);
}

wchar_t* DuplicateWide(const wchar_t* src, unsigned& size)
{
    if (!src)
        src = L"";
    return Duplicate(src, std::wcslen(src), size);
}

// Takes over made. When it is null, dst and size keep their values; on success dst is overwritten
// without freeing what it held, and the caller must release the new array with delete[].
template <class C>
bool Deliver(C* made, unsigned madeSize, C*& dst, unsigned& size)
{
    if (!made)
        return false;
    dst = made;
    size = madeSize;
    return true;
}

} // namespace

namespace CharacterSetConversions {

bool CopyToNewMBCS(char*& dst, unsigned& size, const char* src)
{
    unsigned n = 0;
    auto* made = DuplicateNarrow(src, n);
    return Deliver(made, n, dst, size);
}

bool CopyToNewMBCS(char*& dst, unsigned& size, const wchar_t* src, const char* defaultChar)
{
    unsigned n = 0;
    auto* made = NewAnsi(src, defaultChar, n);
    return Deliver(made, n, dst, size);
}

bool CopyToNewMBCS(char*& dst, unsigned& size, const MString& src)
{
    unsigned n = 0;
    auto* made = NewAnsi(src.C_STR(), nullptr, n);
    return Deliver(made, n, dst, size);
}

bool CopyToNewMBCS(char*& dst, unsigned& size, const std::wstring& src)
{
    unsigned n = 0;
    auto* made = NewAnsi(src.c_str(), nullptr, n);
    return Deliver(made, n, dst, size);
}

bool CopyToNewWCS(wchar_t*& dst, unsigned& size, const wchar_t* src)
{
    unsigned n = 0;
    auto* made = DuplicateWide(src, n);
    return Deliver(made, n, dst, size);
}

bool CopyToNewWCS(wchar_t*& dst, unsigned& size, const char* src)
{
    unsigned n = 0;
    auto* made = NewWide(src, n);
    return Deliver(made, n, dst, size);
}

// Takes the length from LEN(), whereas the std::wstring overload measures up to the first null
// character.
bool CopyToNewWCS(wchar_t*& dst, unsigned& size, const MString& src)
{
    unsigned n = 0;
    auto* made = Duplicate(src.C_STR(), src.LEN(), n);
    return Deliver(made, n, dst, size);
}

bool CopyToNewWCS(wchar_t*& dst, unsigned& size, const std::wstring& src)
{
    unsigned n = 0;
    auto* made = DuplicateWide(src.c_str(), n);
    return Deliver(made, n, dst, size);
}

// A failed conversion leaves m_text null rather than pointing at an empty text.
String<char>::String(const MString& text)
{
    unsigned n = 0;
    m_text = NewAnsi(text.C_STR(), nullptr, n);
}

String<char>::String(const std::wstring& text)
{
    unsigned n = 0;
    m_text = NewAnsi(text.c_str(), nullptr, n);
}

String<char>::String(const wchar_t* text, char defaultChar)
{
    unsigned n = 0;
    // defaultChar is a by-value parameter, so its address stays valid for both API passes inside
    // NewAnsi.
    m_text = NewAnsi(text, &defaultChar, n);
}

String<char>::String(const char* text)
{
    unsigned n = 0;
    m_text = DuplicateNarrow(text, n);
}

String<char>::~String()
{
    delete[] m_text;
    m_text = nullptr;
}

String<wchar_t>::String(const MString& text)
{
    unsigned n = 0;
    m_text = Duplicate(text.C_STR(), text.LEN(), n);
}

String<wchar_t>::String(const std::wstring& text)
{
    unsigned n = 0;
    m_text = DuplicateWide(text.c_str(), n);
}

// The replacement character is ignored, since a wide copy has nothing to replace.
String<wchar_t>::String(const wchar_t* text, char)
{
    unsigned n = 0;
    m_text = DuplicateWide(text, n);
}

String<wchar_t>::String(const char* text)
{
    unsigned n = 0;
    m_text = NewWide(text, n);
}

String<wchar_t>::~String()
{
    delete[] m_text;
    m_text = nullptr;
}

} // namespace CharacterSetConversions

std::wstring ConvertAnsiToUnicode(const char* text)
{
    if (!text)
        return {};
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 0)
        return {};
    std::wstring out(static_cast<size_t>(n), L'\0');
    if (MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), n) != n)
        return {};
    // Drops the terminator counted in n, so the string's size is the text length alone: n = 4 for
    // "abc" becomes size 3.
    out.resize(static_cast<size_t>(n) - 1);
    return out;
}

std::wstring ConvertAnsiToUnicode(const std::string& text)
{
    // A length of 0 makes the API fail, and its length parameter is an int, so both cases return
    // before the call.
    if (text.empty() || text.size() > INT32_MAX)
        return {};
    const int length = static_cast<int>(text.size());
    const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
    if (n <= 0)
        return {};
    std::wstring out(static_cast<size_t>(n), L'\0');
    if (MultiByteToWideChar(CP_ACP, 0, text.data(), length, out.data(), n) != n)
        return {};
    // An explicit length adds no terminator to n, so nothing is trimmed here and embedded null
    // characters survive.
    return out;
}

std::string ConvertUnicodeToAnsi(const wchar_t* text)
{
    if (!text)
        return {};
    const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return {};
    std::string out(static_cast<size_t>(n), '\0');
    if (WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), n, nullptr, nullptr) != n)
        return {};
    out.resize(static_cast<size_t>(n) - 1);
    return out;
}

std::string ConvertUnicodeToAnsi(const std::wstring& text)
{
    if (text.empty() || text.size() > INT32_MAX)
        return {};
    const int length = static_cast<int>(text.size());
    const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return {};
    std::string out(static_cast<size_t>(n), '\0');
    if (WideCharToMultiByte(CP_ACP, 0, text.data(), length, out.data(), n, nullptr, nullptr) != n)
        return {};
    return out;
}

std::wstring ConvertUtf16ToUnicode(const wchar_t* text) { return text ? std::wstring(text) : std::wstring(); }
std::wstring ConvertUtf16ToUnicode(const std::wstring& text) { return text; }
std::wstring ConvertUnicodeToUtf16(const wchar_t* text) { return ConvertUtf16ToUnicode(text); }
std::wstring ConvertUnicodeToUtf16(const std::wstring& text) { return ConvertUtf16ToUnicode(text); }

// format is taken by value because va_start on a reference parameter is undefined. A failed format
// gives the empty text, which a caller cannot tell from a format that produced nothing.
std::wstring FormatString(std::wstring format, ...)
{
    va_list args;
    va_start(args, format);
    std::optional<std::wstring> text = hvn::win::TryVFormatW(format.c_str(), args);
    va_end(args);
    return text ? std::move(*text) : std::wstring();
}
