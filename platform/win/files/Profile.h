#pragma once
// INI files ("private profiles") with the Win32 calls. Files are real files in the
// Windows INI format: "[section]" lines and "key=value" lines, CRLF line ends.
// A file that begins with the UTF-16LE byte-order mark is read and written as UTF-16LE;
// one with the UTF-8 mark as UTF-8; any other, and a new file, in the ANSI code page.
// Section and key names compare without letter case. A file name without a folder
// lies in <user configuration folder>/ini, as Windows puts it in its own folder.
#include "platform/win/Export.h"
#include "platform/win/Types.h"

extern "C" {
// A null section lists the section names, a null key the keys of the section, each
// list as zero-terminated names followed by one more zero. The value is cut to size - 1
// characters (size - 2 for lists); returns the characters copied without the terminator.
HVN_PLATFORM_API DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue,
                                                LPWSTR buffer, DWORD size, LPCWSTR fileName);
HVN_PLATFORM_API DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                                                DWORD size, LPCSTR fileName);
// The lines of a section ("key=value", comments and blank lines left out) as zero-terminated
// texts followed by one more zero, cut as lists are; returns the characters copied.
HVN_PLATFORM_API DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR fileName);
HVN_PLATFORM_API UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName);
// A null key removes the section, a null value removes the key. TRUE on success.
HVN_PLATFORM_API BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName);
HVN_PLATFORM_API BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
}
