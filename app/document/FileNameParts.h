#pragma once
// The parts of a file name as the project and import code compare them: the name after the
// last '\' or '/', its extension from the last '.' (with the dot), the title before it; and
// the two halves of a file-type entry of the language library ("Projects (*.corvan)|*.corvan").
#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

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

// What a file-type entry says to a person (the save lists name their types by it): the text
// before the first '|', all of it without one.
inline std::wstring FilterDescription(const std::wstring& entry)
{
    return entry.substr(0, entry.find(L'|'));
}

// The patterns of a file-type entry: the text between its first and second '|', split at
// ';'; none for a bare description.
inline std::vector<std::wstring> FilterPatterns(const std::wstring& entry)
{
    std::vector<std::wstring> patterns;
    const size_t bar = entry.find(L'|');
    if (bar == std::wstring::npos)
        return patterns;
    const std::wstring list = entry.substr(bar + 1, entry.find(L'|', bar + 1) - bar - 1);
    for (size_t at = 0; at <= list.size();) {
        const size_t end = std::min(list.find(L';', at), list.size());
        if (end > at)
            patterns.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    return patterns;
}

} // namespace filenameparts
