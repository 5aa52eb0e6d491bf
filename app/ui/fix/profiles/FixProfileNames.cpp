#include "ui/fix/profiles/FixProfileNames.h"

#include <algorithm>
#include <cwctype>

#include "common/files/FolderListing.h"

namespace Corvan::Fix {

namespace {

std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = wchar_t(std::towlower(wint_t(c)));
    return text;
}

} // namespace

std::vector<std::wstring> ListFixProfileNames(const std::wstring& folder)
{
    // A missing or unreadable folder lists nothing; it is made on the first save.
    std::vector<std::wstring> names;
    for (std::wstring name : hvn::FilesWithExtension(folder, L".fix")) {
        name.resize(name.rfind(L'.'));
        if (Lower(name) != L"default")
            names.push_back(std::move(name));
    }
    // The folder's enumeration order is the file system's: the list shows names sorted.
    std::sort(names.begin(), names.end());
    return names;
}

bool IsValidFixProfileName(const std::wstring& name)
{
    const size_t first = name.find_first_not_of(L" \t");
    if (first == std::wstring::npos)
        return false;
    const size_t last = name.find_last_not_of(L" \t");
    const std::wstring trimmed = name.substr(first, last - first + 1);
    // The built-in profile's file is not the user's to overwrite.
    if (trimmed == L"." || trimmed == L".." || Lower(trimmed) == L"default")
        return false;
    return std::none_of(name.begin(), name.end(), [](wchar_t c) {
        return c < 32 || std::wstring_view(L"\\/:*?\"<>|").find(c) != std::wstring_view::npos;
    });
}

} // namespace Corvan::Fix
