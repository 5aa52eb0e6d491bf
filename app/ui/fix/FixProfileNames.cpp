#include "ui/fix/FixProfileNames.h"

#include <algorithm>
#include <cwctype>
#include <system_error>

namespace Corvan::Fix {

namespace {

std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = wchar_t(std::towlower(wint_t(c)));
    return text;
}

} // namespace

std::vector<std::wstring> ListFixProfileNames(const std::filesystem::path& folder)
{
    std::vector<std::wstring> names;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    // A missing or unreadable folder lists nothing; it is made on the first save.
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        std::error_code kind;
        if (!it->is_regular_file(kind) || kind)
            continue;
        const std::filesystem::path& path = it->path();
        if (Lower(path.extension().wstring()) != L".fix")
            continue;
        std::wstring name = path.stem().wstring();
        if (name.empty() || Lower(name) == L"default")
            continue;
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
