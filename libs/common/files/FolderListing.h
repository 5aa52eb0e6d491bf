#pragma once
// The files of one folder with a given extension: their names as the folder holds them, in the
// file system's order. A missing or unreadable folder lists nothing.
#include <string>
#include <vector>

#include "common/CommonExport.h"

namespace hvn {

// `extension` with its dot (".bmd"); it matches without regard to case. Folders are left
// out, and so is a name that is nothing but the extension.
HVN_COMMON_API std::vector<std::wstring> FilesWithExtension(const std::wstring& folder, const std::wstring& extension);

// The folder and a name in it, with one separator between them.
HVN_COMMON_API std::wstring PathInFolder(const std::wstring& folder, const std::wstring& name);

} // namespace hvn
