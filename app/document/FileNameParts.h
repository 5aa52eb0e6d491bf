#pragma once
// The parts of a file name as the project and import code compare them: the name after the
// last '\' or '/', its extension from the last '.' (with the dot), the title before it.
#include <algorithm>
#include <cwctype>
#include <string>

namespace filenameparts {

inline std::wstring NameOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

inline std::wstring ExtensionOf(const std::wstring& path)
{
    const std::wstring name = NameOf(path);
    const size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : name.substr(dot);
}

inline std::wstring TitleOf(const std::wstring& path)
{
    const std::wstring name = NameOf(path);
    const size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

inline bool EqualsNoCase(const std::wstring& a, const std::wstring& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(wint_t(x)) == std::towlower(wint_t(y));
           });
}

} // namespace filenameparts
