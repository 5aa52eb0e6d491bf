#include "base/text/MLoadString.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <stdexcept>

#include "base/text/CHvnResource.h"
#include "platform/win/Format.h"
#include "platform/win/modules/Module.h"

namespace {

constexpr unsigned kFallbackArea = 200;

std::wstring Upper(std::wstring s)
{
    for (wchar_t& c : s)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return s;
}

bool IsSpace(wchar_t c)
{
    return std::iswspace(static_cast<wint_t>(c)) != 0;
}

} // namespace

wchar_t* hvn::base::LoadStringWithFallback(HINSTANCE module, unsigned int id, wchar_t* buffer, unsigned int capacity,
                                           bool& fallback)
{
    fallback = false;
    if (!buffer || capacity == 0)
        return buffer;
    buffer[0] = 0;
    if (id == 0)
        return buffer;
    if (LoadStringW(module, id, buffer, static_cast<int>(std::min<unsigned>(capacity, INT_MAX))) > 0)
        return buffer;
    fallback = true;
    wchar_t path[kFallbackArea] = {};
    if (GetModuleFileNameW(module, path, kFallbackArea) == 0)
        path[0] = 0;
    std::wstring text = hvn::win::FormatW(L"ID=%u: can't load string from module: '%s', h=%lX", id, path,
                                          static_cast<uint32_t>(reinterpret_cast<uintptr_t>(module)));
    if (text.size() > kFallbackArea - 1)
        text.resize(kFallbackArea - 1);
    const size_t n = std::min<size_t>(text.size(), capacity - 1);
    std::wmemcpy(buffer, text.c_str(), n);
    buffer[n] = 0;
    return buffer;
}

wchar_t* MLoadString(HINSTANCE module, unsigned int id, wchar_t* buffer, unsigned int capacity)
{
    bool fallback;
    return hvn::base::LoadStringWithFallback(module, id, buffer, capacity, fallback);
}

wchar_t* MLoadString(unsigned int id, wchar_t* buffer, unsigned int capacity)
{
    return MLoadString(CHvnResource::mh_AppInstance, id, buffer, capacity);
}

std::wstring& MLoadString(std::wstring& text, unsigned int id)
{
    text.clear();
    if (id == 0)
        return text;
    const wchar_t* direct = nullptr;
    const int length = LoadStringW(CHvnResource::mh_AppInstance, id, reinterpret_cast<LPWSTR>(&direct), 0);
    if (length > 0 && direct) {
        text.assign(direct, static_cast<size_t>(length));
        return text;
    }
    wchar_t buffer[kFallbackArea + 1];
    text = MLoadString(id, buffer, kFallbackArea + 1);
    return text;
}

// ---- miscstr -----------------------------------------------------------------------

int miscstr::CharAtIs(std::wstring s, int index, wchar_t c)
{
    if (index < 0)
        throw std::invalid_argument("CharAtIs: negative index");
    if (static_cast<size_t>(index) >= s.size())
        return 0;
    return s[static_cast<size_t>(index)] == c ? 1 : 0;
}

int miscstr::StartsWith(std::wstring s, std::wstring prefix, int caseSensitive)
{
    std::wstring head = s.substr(0, prefix.size());
    if (!caseSensitive) {
        head = Upper(head);
        prefix = Upper(prefix);
    }
    return head == prefix ? 1 : 0;
}

int miscstr::EndsWith(std::wstring s, std::wstring suffix, int caseSensitive)
{
    std::wstring tail = suffix.size() >= s.size() ? s : s.substr(s.size() - suffix.size());
    if (!caseSensitive) {
        tail = Upper(tail);
        suffix = Upper(suffix);
    }
    return tail == suffix ? 1 : 0;
}

void miscstr::Trim(std::wstring& s)
{
    while (!s.empty() && IsSpace(s.back()))
        s.pop_back();
    size_t lead = 0;
    while (lead < s.size() && IsSpace(s[lead]))
        ++lead;
    s.erase(0, lead);
}

void miscstr::AddDelimited(std::wstring& target, std::wstring value, std::wstring delimiter, std::wstring prefix,
                           std::wstring suffix)
{
    if (value.empty())
        return;
    if (!target.empty())
        target += delimiter;
    target += prefix + value + suffix;
}

std::wstring miscstr::QuoteVal(std::wstring value, const wchar_t* specials)
{
    if (!specials || !specials[0] || value.find_first_of(specials) == std::wstring::npos)
        return value;
    const wchar_t quote = specials[1];
    if (!quote)
        return value;
    std::wstring out(1, quote);
    for (wchar_t c : value) {
        if (c == quote)
            out += quote;
        out += c;
    }
    out += quote;
    return out;
}

int miscstr::GetNextVal(std::wstring line, int& position, std::wstring& value, const wchar_t* specials)
{
    value.clear();
    if (position < 0 || static_cast<size_t>(position) >= line.size() || !specials || !specials[0])
        return 0;
    const wchar_t delimiter = specials[0], quote = specials[1];
    bool quoted = quote && CharAtIs(line, position, quote);
    if (quoted)
        ++position;
    const int length = static_cast<int>(line.size());
    while (position < length) {
        const wchar_t c = line[static_cast<size_t>(position)];
        if (quoted && c == quote) {
            if (position + 1 < length && line[static_cast<size_t>(position) + 1] == quote) {
                ++position;
                value += quote;
            } else {
                quoted = false;
            }
        } else if (!quoted && c == delimiter) {
            ++position;
            break;
        } else {
            value += c;
        }
        ++position;
    }
    return 1;
}

int miscstr::str2int(const wchar_t* text, int& result)
{
    result = 0;
    if (!text)
        return 0;
    wchar_t* end = nullptr;
    errno = 0;
    const long long value = std::wcstoll(text, &end, 10);
    const bool inRange = errno == 0 && value >= INT32_MIN && value <= INT32_MAX;
    result = inRange ? static_cast<int>(value) : (value < 0 ? INT32_MIN : INT32_MAX);
    return end != text && inRange && end && *end == 0 ? 1 : 0;
}

std::wstring miscstr::str(const wchar_t* format, ...)
{
    if (!format)
        return std::wstring();
    va_list args;
    va_start(args, format);
    std::wstring text = hvn::win::VFormatW(format, args);
    va_end(args);
    return text;
}

int miscstr::ReverseFind(std::wstring s, std::wstring sub)
{
    size_t p = s.find(sub);
    int last = -1;
    while (p != std::wstring::npos) {
        last = static_cast<int>(p);
        if (p + 1 > s.size())
            break;
        p = s.find(sub, p + 1);
    }
    return last;
}

int miscstr::Split(std::wstring s, std::wstring separator, std::wstring& left, std::wstring& right, int fromEnd)
{
    left = s;
    right.clear();
    const std::wstring us = Upper(s), usep = Upper(separator);
    const int p = fromEnd ? ReverseFind(us, usep) : static_cast<int>(us.find(usep));
    const bool found = p >= 0 && !separator.empty();
    if (found) {
        right = s.substr(static_cast<size_t>(p) + separator.size());
        left = s.substr(0, static_cast<size_t>(p));
    }
    Trim(left);
    Trim(right);
    return found ? 1 : 0;
}

std::wstring miscstr::MakeStringSafe(const std::wstring& s, const std::wstring& allowed)
{
    static const wchar_t safeMarks[] = L"!#$%&'()-@^_`{}~";
    std::wstring out = s;
    for (wchar_t& c : out) {
        const bool alnum = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
        if (alnum || (c && std::wcschr(safeMarks, c)) || (c && allowed.find(c) != std::wstring::npos))
            continue;
        c = L'_';
    }
    return out;
}

void SplitPathParts(std::wstring path, std::wstring& folder, std::wstring& fileName)
{
    const size_t slash = path.find_last_of(L"\\/");
    size_t start = slash == std::wstring::npos ? 0 : slash + 1;
    // A drive without a folder ("C:name") keeps the drive in the folder part.
    if (slash == std::wstring::npos && path.size() >= 2 && path[1] == L':')
        start = 2;
    folder = path.substr(0, start);
    fileName = path.substr(start);
}
