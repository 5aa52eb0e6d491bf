#pragma once
// The shell's special folders (CSIDL) as folders under one home root: $CORVAN_SHELL_ROOT,
// else $HOME. Paths come back as file-system paths.
#include <string>

#include "platform/win/Export.h"
#include "platform/win/Types.h"

#define CSIDL_PROGRAMS 0x0002
#define CSIDL_PERSONAL 0x0005
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_COMMON_PROGRAMS 0x0017
#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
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
// The root under which the special folders lie.
HVN_PLATFORM_API std::string ShellRoot();
// The folder's path, existing or not; empty for an unknown folder.
HVN_PLATFORM_API std::string SpecialFolderPath(int csidl);
} // namespace hvn::win
