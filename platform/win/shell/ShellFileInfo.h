#pragma once
// What the shell tells of a file: its icon in the system image lists (one of small 16 x 16
// icons, one of large 32 x 32 ones, made once for the process and never destroyed by their
// users), its display name, type name and attributes.
#include "platform/win/Export.h"
#include "platform/win/Types.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/shell/ShellNamespace.h"
#include "platform/win/window/Window.h"

#ifndef FILE_ATTRIBUTE_DIRECTORY
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#endif
#ifndef FILE_ATTRIBUTE_NORMAL
#define FILE_ATTRIBUTE_NORMAL 0x80u
#endif

#define SHGFI_LARGEICON 0x000000000
#define SHGFI_SMALLICON 0x000000001
#define SHGFI_OPENICON 0x000000002
#define SHGFI_PIDL 0x000000008
#define SHGFI_USEFILEATTRIBUTES 0x000000010
#define SHGFI_ICON 0x000000100
#define SHGFI_DISPLAYNAME 0x000000200
#define SHGFI_TYPENAME 0x000000400
#define SHGFI_ATTRIBUTES 0x000000800
#define SHGFI_SYSICONINDEX 0x000004000

struct SHFILEINFOW {
    HICON hIcon;
    int iIcon;
    DWORD dwAttributes;
    wchar_t szDisplayName[260];
    wchar_t szTypeName[80];
};

namespace hvn::win {
// The system icons, in both image lists at these indices.
enum SystemIcon { kIconFile = 0, kIconFolder = 1, kIconFolderOpen = 2, kIconDesktop = 3, kSystemIconCount = 4 };
} // namespace hvn::win

extern "C" {
// The item is a path, or with SHGFI_PIDL an absolute item list (a damaged list gives 0).
// With SHGFI_SYSICONINDEX the answer is the image list (small with SHGFI_SMALLICON) and
// iIcon the item's index in it; otherwise nonzero on success. A path that does not exist
// gives 0 unless SHGFI_USEFILEATTRIBUTES takes the kind from attributes; a bare drive
// root ("C:\") is a folder. SHGFI_ICON is not offered (hIcon stays null).
HVN_PLATFORM_API DWORD_PTR SHGetFileInfoW(LPCWSTR item, DWORD attributes, SHFILEINFOW* info, UINT size,
                                          UINT flags);
}
