#include "platform/mfc/CString.h"

#include <algorithm>
#include <cstdarg>
#include <cwctype>

#include "platform/mfc/CWinApp.h"
#include "platform/win/CodePage.h"
#include "platform/win/Format.h"
#include "platform/win/modules/Module.h"

namespace {

bool InSet(wchar_t c, LPCWSTR set)
{
    for (; set && *set; ++set)
        if (*set == c)
            return true;
    return false;
}

int Sign(int v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

} // namespace

CString::CString(LPCSTR text)
{
    if (text && *text) {
        const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
        if (n > 0) {
            m_s.resize(static_cast<size_t>(n));
            MultiByteToWideChar(CP_ACP, 0, text, -1, m_s.data(), n);
            m_s.resize(static_cast<size_t>(n - 1));
        }
    }
}

LPWSTR CString::GetBuffer(int minLength)
{
    if (minLength > GetLength())
        m_s.resize(static_cast<size_t>(minLength));
    m_bufferOut = true;
    return m_s.data();
}

LPWSTR CString::GetBufferSetLength(int length)
{
    m_s.resize(static_cast<size_t>(std::max(length, 0)));
    m_bufferOut = true;
    return m_s.data();
}

void CString::ReleaseBuffer(int newLength)
{
    if (newLength < 0) {
        const size_t end = m_s.find(L'\0');
        if (end != std::wstring::npos)
            m_s.resize(end);
    } else {
        m_s.resize(std::min(static_cast<size_t>(newLength), m_s.size()));
    }
    m_bufferOut = false;
}

void CString::Truncate(int length)
{
    if (length >= 0 && static_cast<size_t>(length) < m_s.size())
        m_s.resize(static_cast<size_t>(length));
}

int CString::Compare(LPCWSTR other) const
{
    return Sign(m_s.compare(other ? other : L""));
}

int CString::CompareNoCase(LPCWSTR other) const
{
    const std::wstring b = other ? other : L"";
    const size_t n = std::min(m_s.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const wint_t x = std::towlower(m_s[i]), y = std::towlower(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return m_s.size() == b.size() ? 0 : (m_s.size() < b.size() ? -1 : 1);
}

CString CString::Left(int count) const
{
    return CString(m_s.substr(0, static_cast<size_t>(std::clamp(count, 0, GetLength()))));
}

CString CString::Right(int count) const
{
    const int n = std::clamp(count, 0, GetLength());
    return CString(m_s.substr(m_s.size() - static_cast<size_t>(n)));
}

CString CString::Mid(int first) const
{
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const
{
    first = std::clamp(first, 0, GetLength());
    count = std::clamp(count, 0, GetLength() - first);
    return CString(m_s.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::SpanIncluding(LPCWSTR set) const
{
    size_t n = 0;
    while (n < m_s.size() && InSet(m_s[n], set))
        ++n;
    return CString(m_s.substr(0, n));
}

CString CString::SpanExcluding(LPCWSTR set) const
{
    size_t n = 0;
    while (n < m_s.size() && !InSet(m_s[n], set))
        ++n;
    return CString(m_s.substr(0, n));
}

CString CString::Tokenize(LPCWSTR delimiters, int& start) const
{
    if (start < 0)
        return CString();
    size_t at = static_cast<size_t>(start);
    while (at < m_s.size() && InSet(m_s[at], delimiters))
        ++at;
    if (at >= m_s.size()) {
        start = -1;
        return CString();
    }
    size_t end = at;
    while (end < m_s.size() && !InSet(m_s[end], delimiters))
        ++end;
    start = static_cast<int>(std::min(end + 1, m_s.size() + 1));
    return CString(m_s.substr(at, end - at));
}

int CString::Find(wchar_t ch, int start) const
{
    if (start < 0 || start > GetLength())
        return -1;
    const size_t at = m_s.find(ch, static_cast<size_t>(start));
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::Find(LPCWSTR sub, int start) const
{
    if (!sub || start < 0 || start > GetLength())
        return -1;
    const size_t at = m_s.find(sub, static_cast<size_t>(start));
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(wchar_t ch) const
{
    const size_t at = m_s.rfind(ch);
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::FindOneOf(LPCWSTR set) const
{
    const size_t at = m_s.find_first_of(set ? set : L"");
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::Replace(wchar_t from, wchar_t to)
{
    int n = 0;
    for (auto& c : m_s)
        if (c == from) {
            c = to;
            ++n;
        }
    return n;
}

int CString::Replace(LPCWSTR from, LPCWSTR to)
{
    if (!from || !*from)
        return 0;
    const std::wstring f = from, t = to ? to : L"";
    int n = 0;
    for (size_t at = m_s.find(f); at != std::wstring::npos; at = m_s.find(f, at + t.size())) {
        m_s.replace(at, f.size(), t);
        ++n;
    }
    return n;
}

int CString::Remove(wchar_t ch)
{
    const size_t before = m_s.size();
    m_s.erase(std::remove(m_s.begin(), m_s.end(), ch), m_s.end());
    return static_cast<int>(before - m_s.size());
}

int CString::Insert(int index, wchar_t ch)
{
    m_s.insert(static_cast<size_t>(std::clamp(index, 0, GetLength())), 1, ch);
    return GetLength();
}

int CString::Insert(int index, LPCWSTR text)
{
    if (text)
        m_s.insert(static_cast<size_t>(std::clamp(index, 0, GetLength())), text);
    return GetLength();
}

int CString::Delete(int index, int count)
{
    if (index >= 0 && index < GetLength() && count > 0)
        m_s.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    return GetLength();
}

CString& CString::TrimLeft()
{
    size_t n = 0;
    while (n < m_s.size() && std::iswspace(m_s[n]))
        ++n;
    m_s.erase(0, n);
    return *this;
}

CString& CString::TrimRight()
{
    while (!m_s.empty() && std::iswspace(m_s.back()))
        m_s.pop_back();
    return *this;
}

CString& CString::TrimLeft(LPCWSTR set)
{
    size_t n = 0;
    while (n < m_s.size() && InSet(m_s[n], set))
        ++n;
    m_s.erase(0, n);
    return *this;
}

CString& CString::TrimRight(LPCWSTR set)
{
    while (!m_s.empty() && InSet(m_s.back(), set))
        m_s.pop_back();
    return *this;
}

CString& CString::TrimLeft(wchar_t ch)
{
    const wchar_t set[2] = {ch, 0};
    return TrimLeft(set);
}

CString& CString::TrimRight(wchar_t ch)
{
    const wchar_t set[2] = {ch, 0};
    return TrimRight(set);
}

CString& CString::Trim()
{
    return TrimRight().TrimLeft();
}

CString& CString::Trim(wchar_t ch)
{
    return TrimRight(ch).TrimLeft(ch);
}

CString& CString::Trim(LPCWSTR set)
{
    return TrimRight(set).TrimLeft(set);
}

CString& CString::MakeUpper()
{
    for (auto& c : m_s)
        c = static_cast<wchar_t>(std::towupper(c));
    return *this;
}

CString& CString::MakeLower()
{
    for (auto& c : m_s)
        c = static_cast<wchar_t>(std::towlower(c));
    return *this;
}

CString& CString::MakeReverse()
{
    std::reverse(m_s.begin(), m_s.end());
    return *this;
}

void CString::FormatV(LPCWSTR format, va_list args)
{
    m_s = hvn::win::VFormatW(format ? format : L"", args);
}

void CString::Format(LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::AppendFormat(LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    m_s += hvn::win::VFormatW(format ? format : L"", args);
    va_end(args);
}

BOOL CString::LoadString(HINSTANCE instance, UINT id)
{
    const wchar_t* text = nullptr;
    const int n = LoadStringW(instance, id, reinterpret_cast<LPWSTR>(&text), 0);
    if (!text || n <= 0) {
        m_s.clear();
        return FALSE;
    }
    m_s.assign(text, static_cast<size_t>(n));
    return TRUE;
}

BOOL CString::LoadString(UINT id)
{
    return LoadString(AfxFindStringResourceHandle(id), id);
}

CString operator+(const CString& a, const CString& b)
{
    return CString(a.str() + b.str());
}

CString operator+(const CString& a, LPCWSTR b)
{
    return CString(a.str() + (b ? b : L""));
}

CString operator+(LPCWSTR a, const CString& b)
{
    return CString((a ? std::wstring(a) : std::wstring()) + b.str());
}

CString operator+(const CString& a, wchar_t b)
{
    return CString(a.str() + b);
}

CString operator+(wchar_t a, const CString& b)
{
    return CString(std::wstring(1, a) + b.str());
}
