#pragma once
// The shell's special folders (CSIDL) as the freedesktop folders of this user: one table
// (ShellFolders.cpp) says which base folder stands for which special folder. Paths come
// back as file-system paths with '/'.
//
// Base folders, in the order they are looked for:
// - $CORVAN_SHELL_ROOT set: that folder stands for the home folder and the XDG variables
//   are not read, so that a test sees only what it made.
// - $CORVAN_CONFIG_DIR set: every base folder is a sub-folder of it ("config", "data",
//   "cache", "Documents", "Desktop"), so that nothing reaches the real home.
// - otherwise $XDG_CONFIG_HOME, $XDG_DATA_HOME, $XDG_CACHE_HOME (absolute values only), the
//   user folders of $XDG_CONFIG_HOME/user-dirs.dirs, else their defaults below $HOME.
// The shared program files are the shipped data of the installation: $CORVAN_SHARE_DIR,
// else the "share" folder beside the program's "bin" folder; they are only read.
#include <string>

#include "platform/win/Export.h"
#include "platform/win/Types.h"

#define CSIDL_PROGRAMS 0x0002
#define CSIDL_PERSONAL 0x0005
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_COMMON_PROGRAMS 0x0017
#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_INTERNET_CACHE 0x0020
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_WINDOWS 0x0024
#define CSIDL_SYSTEM 0x0025
#define CSIDL_PROGRAM_FILES 0x0026
#define CSIDL_PROGRAM_FILES_COMMON 0x002b
#define CSIDL_COMMON_DOCUMENTS 0x002e
#define CSIDL_FLAG_CREATE 0x8000

extern "C" {
// The folder's path into path (at least MAX_PATH units); create makes it when missing.
// False for an unknown folder or when it does not exist (and is not to be created).
HVN_PLATFORM_API BOOL SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int csidl, BOOL create);
}

namespace hvn::win {
// The root under which the shell's namespace lies: $CORVAN_SHELL_ROOT, else $HOME.
HVN_PLATFORM_API std::string ShellRoot();
// The folder's path, existing or not; empty for an unknown folder and for the folders of
// Windows itself, which this system does not have.
HVN_PLATFORM_API std::string SpecialFolderPath(int csidl);
// Joins a folder and a relative part with one '/': either may use '\' or '/' (a part read
// from an older file may), the result uses '/' only; an empty folder gives the part.
HVN_PLATFORM_API std::wstring JoinPath(const std::wstring& folder, const std::wstring& part);
// Earlier versions kept their files in Windows-named folders of the home folder
// ("AppData/Roaming", "AppData/Local", "ProgramData"). Moves the program's own folders there
// into the folders that stand for them now; an entry whose name is taken there already
// stays where it is, so nothing is lost, and a folder left empty is removed. Does nothing while
// $CORVAN_CONFIG_DIR keeps the program away from the home folder. Returns the number of
// entries moved.
HVN_PLATFORM_API int MoveEarlierSpecialFolders();
// A path an earlier version stored that lies in one of those folders, in any separator
// form: where it is now (native), unless it is still there (its move was refused). Any
// other path comes back as it is.
HVN_PLATFORM_API std::wstring MovedEarlierPath(const std::wstring& path);
} // namespace hvn::win
