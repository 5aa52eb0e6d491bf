#include "common/files/FolderListing.h"

#include <cwctype>

#include "platform/win/files/FindFiles.h"

namespace hvn {

namespace {

bool SameExtension(const std::wstring& name, size_t dot, const std::wstring& extension)
{
    if (name.size() - dot != extension.size())
        return false;
    for (size_t i = 0; i < extension.size(); ++i)
        if (std::towlower(wint_t(name[dot + i])) != std::towlower(wint_t(extension[i])))
            return false;
    return true;
}

} // namespace

std::wstring PathInFolder(const std::wstring& folder, const std::wstring& name)
{
    const bool separated = folder.empty() || folder.back() == L'\\' || folder.back() == L'/';
    return folder + (separated ? L"" : L"\\") + name;
}

std::vector<std::wstring> FilesWithExtension(const std::wstring& folder, const std::wstring& extension)
{
    std::vector<std::wstring> names;
    if (folder.empty() || extension.empty())
        return names;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(PathInFolder(folder, L"*" + extension).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        std::wstring name(found.cFileName);
        const size_t dot = name.rfind(L'.');
        if (dot == std::wstring::npos || dot == 0 || !SameExtension(name, dot, extension))
            continue;
        names.push_back(std::move(name));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

} // namespace hvn
