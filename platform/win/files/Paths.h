#pragma once
// Windows paths at the file system: '\' and '/' are both accepted, '/' is used.
#include <string>
#include <string_view>

#include "platform/win/Export.h"

namespace hvn::win {
// A Windows-style wide path as a UTF-8 file-system path with '/' separators; a drive
// mapped with MapDriveRoot (DriveRoots.h) becomes its folder.
HVN_PLATFORM_API std::string ToFsPath(std::wstring_view path);
HVN_PLATFORM_API std::string ToFsPath(std::string_view path);
// The user's configuration folder for this program: $CORVAN_CONFIG_DIR, else
// $XDG_CONFIG_HOME/corvan, else $HOME/.config/corvan. Created on demand (mode 0700).
HVN_PLATFORM_API std::string UserConfigFolder();
// Windows wildcards: '*' matches any run, '?' one character; letter case is ignored.
// Linear in practice (greedy with one backtrack point), never exponential.
HVN_PLATFORM_API bool WildcardMatch(const wchar_t* pattern, const wchar_t* name);
// Creates every missing level of a folder; true when it exists afterwards.
HVN_PLATFORM_API bool MakeFolders(const std::string& fsPath, unsigned mode = 0700);
} // namespace hvn::win
