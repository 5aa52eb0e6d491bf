#pragma once
// Conversions between wide text and the ANSI code page (CP_ACP), and duplication
// into new heap arrays. Null source pointers read as the empty text.
#include <string>

#include "common/CommonExport.h"

class MString;

namespace CharacterSetConversions {

// Each returns true on success with `dst` a new array (free it with delete[]) and `size`
// its element count including the terminator; on failure both are left unchanged.
HVN_COMMON_API bool CopyToNewMBCS(char*& dst, unsigned& size, const char* src);
// Characters the code page cannot hold become *defaultChar (none given: '?').
HVN_COMMON_API bool CopyToNewMBCS(char*& dst, unsigned& size, const wchar_t* src, const char* defaultChar = nullptr);
HVN_COMMON_API bool CopyToNewMBCS(char*& dst, unsigned& size, const MString& src);
HVN_COMMON_API bool CopyToNewMBCS(char*& dst, unsigned& size, const std::wstring& src);

HVN_COMMON_API bool CopyToNewWCS(wchar_t*& dst, unsigned& size, const wchar_t* src);
HVN_COMMON_API bool CopyToNewWCS(wchar_t*& dst, unsigned& size, const char* src);
HVN_COMMON_API bool CopyToNewWCS(wchar_t*& dst, unsigned& size, const MString& src);
HVN_COMMON_API bool CopyToNewWCS(wchar_t*& dst, unsigned& size, const std::wstring& src);

// The program's character type is wide: TCS is WCS.
inline bool CopyToNewTCS(wchar_t*& dst, unsigned& size, const wchar_t* src) { return CopyToNewWCS(dst, size, src); }
inline bool CopyToNewTCS(wchar_t*& dst, unsigned& size, const char* src) { return CopyToNewWCS(dst, size, src); }

// An owned, converted copy of a text; null when the conversion failed.
template <class T>
class String;

template <>
class HVN_COMMON_API String<char>
{
public:
    explicit String(const MString& text);
    explicit String(const std::wstring& text);
    String(const wchar_t* text, char defaultChar = '?');
    String(const char* text);
    ~String();
    String(const String&) = delete;
    String& operator=(const String&) = delete;

    const char* c_str() const { return m_text; }
    operator const char*() const { return m_text; }

private:
    char* m_text = nullptr;
};

template <>
class HVN_COMMON_API String<wchar_t>
{
public:
    explicit String(const MString& text);
    explicit String(const std::wstring& text);
    String(const wchar_t* text, char unused = 0);
    String(const char* text);
    ~String();
    String(const String&) = delete;
    String& operator=(const String&) = delete;

    const wchar_t* c_str() const { return m_text; }
    operator const wchar_t*() const { return m_text; }

private:
    wchar_t* m_text = nullptr;
};

} // namespace CharacterSetConversions

// Whole-string conversions; empty when the conversion fails.
HVN_COMMON_API std::wstring ConvertAnsiToUnicode(const char* text);
HVN_COMMON_API std::wstring ConvertAnsiToUnicode(const std::string& text);
HVN_COMMON_API std::string ConvertUnicodeToAnsi(const wchar_t* text);
HVN_COMMON_API std::string ConvertUnicodeToAnsi(const std::wstring& text);
// Wide text is already the program's Unicode form: these copy unchanged.
HVN_COMMON_API std::wstring ConvertUnicodeToUtf16(const wchar_t* text);
HVN_COMMON_API std::wstring ConvertUnicodeToUtf16(const std::wstring& text);
HVN_COMMON_API std::wstring ConvertUtf16ToUnicode(const wchar_t* text);
HVN_COMMON_API std::wstring ConvertUtf16ToUnicode(const std::wstring& text);

// printf-style formatting with the Windows rules (%s wide, %S narrow); an invalid
// format gives the empty text.
HVN_COMMON_API std::wstring FormatString(std::wstring format, ...);
