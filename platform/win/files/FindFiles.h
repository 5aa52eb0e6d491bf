#pragma once
// Folder listings with the Win32 calls FindFirstFileW, FindNextFileW and FindClose: the
// pattern's last level may hold the wildcards '*' and '?' (letter case ignored); folders
// are listed too, marked FILE_ATTRIBUTE_DIRECTORY, but never "." and "..". The listing is
// taken when the search starts, in the file system's order.
#include "platform/win/Errors.h"
#include "platform/win/Export.h"
#include "platform/win/Types.h"

#ifndef FILE_ATTRIBUTE_READONLY
#define FILE_ATTRIBUTE_READONLY 0x00000001u
#endif
#ifndef FILE_ATTRIBUTE_DIRECTORY
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#endif

struct _WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
};
using WIN32_FIND_DATAW = _WIN32_FIND_DATAW;

extern "C" {
// INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND when nothing matches, ERROR_PATH_NOT_FOUND
// when the folder does not exist. A name longer than the record holds is skipped.
HVN_PLATFORM_API HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data);
// FALSE with ERROR_NO_MORE_FILES after the last match.
HVN_PLATFORM_API BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* data);
HVN_PLATFORM_API BOOL FindClose(HANDLE search);
}
