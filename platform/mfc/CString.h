#pragma once
// The framework's wide string: a std::wstring with the members Windows code calls.
// Format follows the Windows wide rules of the one formatter (%s wide, %S narrow).
// GetBuffer hands out the characters to write into; ReleaseBuffer (-1: up to the first
// null) takes the new length back. LoadString reads the resource chain
// (AfxFindResourceHandle).
#include <cstdarg>
#include <string>
#include <string_view>

#include "platform/win/Export.h"
#include "platform/win/Types.h"

class HVN_PLATFORM_API CString {
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString(LPCWSTR text) : m_s(text ? text : L"") {}
    CString(LPCWSTR text, int length) : m_s(text ? std::wstring(text, static_cast<size_t>(length > 0 ? length : 0)) : std::wstring()) {}
    // Narrow text is taken as the ANSI code page (Windows-1252).
    CString(LPCSTR text);
    CString(wchar_t ch, int repeat = 1) : m_s(static_cast<size_t>(repeat > 0 ? repeat : 0), ch) {}
    CString(const std::wstring& text) : m_s(text) {}
    CString(std::wstring_view text) : m_s(text) {}

    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(LPCWSTR text)
    {
        m_s = text ? text : L"";
        return *this;
    }
    CString& operator=(const std::wstring& text)
    {
        m_s = text;
        return *this;
    }
    CString& operator=(wchar_t ch)
    {
        m_s.assign(1, ch);
        return *this;
    }

    int GetLength() const { return static_cast<int>(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    wchar_t GetAt(int index) const { return m_s.at(static_cast<size_t>(index)); }
    void SetAt(int index, wchar_t ch) { m_s.at(static_cast<size_t>(index)) = ch; }
    wchar_t operator[](int index) const { return GetAt(index); }
    operator LPCWSTR() const { return m_s.c_str(); }
    LPCWSTR GetString() const { return m_s.c_str(); }
    const std::wstring& str() const { return m_s; }

    // Room for at least minLength characters (and a terminator), valid until the next change.
    LPWSTR GetBuffer(int minLength = 0);
    LPWSTR GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);
    void Truncate(int length);

    CString& operator+=(const CString& other)
    {
        m_s += other.m_s;
        return *this;
    }
    CString& operator+=(LPCWSTR text)
    {
        if (text)
            m_s += text;
        return *this;
    }
    CString& operator+=(wchar_t ch)
    {
        m_s += ch;
        return *this;
    }
    void Append(LPCWSTR text) { *this += text; }
    void AppendChar(wchar_t ch) { m_s += ch; }

    int Compare(LPCWSTR other) const;
    int CompareNoCase(LPCWSTR other) const;
    int Collate(LPCWSTR other) const { return Compare(other); }
    int CollateNoCase(LPCWSTR other) const { return CompareNoCase(other); }

    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString SpanIncluding(LPCWSTR set) const;
    CString SpanExcluding(LPCWSTR set) const;
    // The next token after `start` (moved past it); -1 in start when none is left.
    CString Tokenize(LPCWSTR delimiters, int& start) const;

    int Find(wchar_t ch, int start = 0) const;
    int Find(LPCWSTR sub, int start = 0) const;
    int ReverseFind(wchar_t ch) const;
    int FindOneOf(LPCWSTR set) const;

    int Replace(wchar_t from, wchar_t to);
    int Replace(LPCWSTR from, LPCWSTR to);
    int Remove(wchar_t ch);
    int Insert(int index, wchar_t ch);
    int Insert(int index, LPCWSTR text);
    int Delete(int index, int count = 1);

    CString& Trim();
    CString& Trim(wchar_t ch);
    CString& Trim(LPCWSTR set);
    CString& TrimLeft();
    CString& TrimLeft(wchar_t ch);
    CString& TrimLeft(LPCWSTR set);
    CString& TrimRight();
    CString& TrimRight(wchar_t ch);
    CString& TrimRight(LPCWSTR set);
    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();

    void Format(LPCWSTR format, ...);
    void AppendFormat(LPCWSTR format, ...);
    void FormatV(LPCWSTR format, va_list args);
    // The string of the id from the resource chain; FALSE (and empty) when absent.
    BOOL LoadString(UINT id);
    BOOL LoadString(HINSTANCE instance, UINT id);

private:
    std::wstring m_s;
    bool m_bufferOut = false;
};

HVN_PLATFORM_API CString operator+(const CString& a, const CString& b);
HVN_PLATFORM_API CString operator+(const CString& a, LPCWSTR b);
HVN_PLATFORM_API CString operator+(LPCWSTR a, const CString& b);
HVN_PLATFORM_API CString operator+(const CString& a, wchar_t b);
HVN_PLATFORM_API CString operator+(wchar_t a, const CString& b);
inline bool operator==(const CString& a, const CString& b) { return a.str() == b.str(); }
inline bool operator==(const CString& a, LPCWSTR b) { return a.Compare(b) == 0; }
inline bool operator==(LPCWSTR a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return !(a == b); }
inline bool operator!=(const CString& a, LPCWSTR b) { return !(a == b); }
inline bool operator!=(LPCWSTR a, const CString& b) { return !(b == a); }
inline bool operator<(const CString& a, const CString& b) { return a.str() < b.str(); }
inline bool operator>(const CString& a, const CString& b) { return b.str() < a.str(); }
inline bool operator<=(const CString& a, const CString& b) { return !(b < a); }
inline bool operator>=(const CString& a, const CString& b) { return !(a < b); }

using CStringW = CString;
