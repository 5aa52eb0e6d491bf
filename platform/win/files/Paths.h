#pragma once
// Windows paths at the file system: '\' and '/' are both accepted, '/' is used.
#include <cstdio>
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
// Opens an existing file to read ("rb", or "rb+" with `update`) without ever waiting on
// it: a folder, a named pipe, a device or a socket is refused at once (null, errno
// EACCES, as Windows refuses a folder), so that no reader blocks on a pipe or reads a
// device without end. Other failures leave the C library's errno.
HVN_PLATFORM_API std::FILE* OpenRegularFile(const std::string& fsPath, bool update = false);
// A new empty file beside `path` (the path with ".~" and a random tail), created
// exclusively so that nothing else can have it; empty with the last error set when none
// can be made. Writers fill it and put it in place with ReplaceWithSibling, so that a
// failed write never leaves the target half written.
HVN_PLATFORM_API std::wstring CreateSibling(const std::wstring& path);
// Renames the written sibling over `target`, giving it the permissions of the file it
// replaces; on failure the sibling is removed, the target stays and the last error is set.
HVN_PLATFORM_API bool ReplaceWithSibling(const std::wstring& sibling, const std::wstring& target);
// Exchanges the names of two existing files in one step where the file system can; else
// through an exclusively created name beside `a`, each rename undone when a later one
// fails, so that neither file is lost. False, with the last error set, when the files
// could not be exchanged (both then keep their names).
HVN_PLATFORM_API bool ExchangeFiles(const std::wstring& a, const std::wstring& b);
// The same by renames only (the route of file systems without the one-step exchange).
HVN_PLATFORM_API bool ExchangeFilesByRenames(const std::wstring& a, const std::wstring& b);
} // namespace hvn::win
