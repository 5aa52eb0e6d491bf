/*
 * Narrows a general directory tree to the machine files lying directly in the library folder,
 * through the IsExcluded override, and shows them without extension or root item.
 */
#include "ui/machines/MachineLibraryTree.h"

#include <filesystem>
#include <system_error>

#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"

namespace fs = std::filesystem;

namespace machines_ui {

CMachineLibraryCtrlDirectory::CMachineLibraryCtrlDirectory(const std::wstring& libraryFolder)
{
    SetShowExtensions(false);
    SetShowRootItem(false);
    SetLibraryFolder(libraryFolder);
}

void CMachineLibraryCtrlDirectory::SetLibraryFolder(const std::wstring& libraryFolder)
{
    // An empty folder is passed on unconverted, so the tree is told that there is none.
    SetRootFolder(libraryFolder.empty() ? libraryFolder : hvn::win::Utf8ToWide(hvn::win::ToFsPath(libraryFolder)));
}

bool CMachineLibraryCtrlDirectory::IsExcluded(const std::wstring& name) const
{
    if (CTreeCtrlDirectory::IsExcluded(name))
        return true;
    const size_t dot = name.rfind(L'.');
    // The comparison is case-sensitive and covers the text from the last dot on: "a.mmcf" passes,
    // while "a.MMCF", "a.mmcf.bak" and a bare ".mmcf" are left out.
    if (dot == std::wstring::npos || dot == 0 || name.compare(dot, std::wstring::npos, L".mmcf") != 0)
        return true;
    std::error_code error;
    return fs::is_directory(fs::path(hvn::win::ToFsPath(GetRootFolder())) / hvn::win::WideToUtf8(name), error);
}

} // namespace machines_ui
