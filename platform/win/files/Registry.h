#pragma once
// The registry: a file-backed key store with the Win32 calls over it.
// HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE are each a tree of keys with typed values;
// HKEY_CLASSES_ROOT opens a key from the user's "SOFTWARE\Classes" when that holds it,
// else from the machine's, else from a tree of its own (where keys made through it go);
// names of keys and values compare without letter case. Each tree is one file under
// $CORVAN_REGISTRY_DIR, else <user configuration folder>/registry, saved atomically
// (write, fsync, rename) after every change; changes by other processes are picked up,
// and writers serialise through a lock file, so parallel processes lose no update.
//
// String values (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) pass through these calls as
// wchar_t arrays whose byte sizes count two bytes per character, as on Windows, so
// "(length + 1) * 2" and "size / 2 characters" hold for callers.
// All calls return Windows error numbers (ERROR_SUCCESS, ERROR_FILE_NOT_FOUND,
// ERROR_MORE_DATA, ERROR_NO_MORE_ITEMS, ERROR_INVALID_HANDLE, ERROR_ACCESS_DENIED, ...).
#include <cstdint>
#include <string>

#include "platform/win/Errors.h"
#include "platform/win/Export.h"
#include "platform/win/Types.h"

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u)))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000003u)))

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_DWORD_BIG_ENDIAN 5
#define REG_MULTI_SZ 7
#define REG_QWORD 11

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_EXECUTE 0x20019
#define KEY_ALL_ACCESS 0xF003F

#ifndef MAXIMUM_ALLOWED
#define MAXIMUM_ALLOWED 0x02000000
#endif
#ifndef ERROR_BAD_PATHNAME
#define ERROR_BAD_PATHNAME 161L
#endif

#define REG_OPTION_NON_VOLATILE 0x0000
#define REG_OPTION_VOLATILE 0x0001
#define REG_CREATED_NEW_KEY 0x0001
#define REG_OPENED_EXISTING_KEY 0x0002

// Handles carry the access they were opened with: a value is read only through a
// handle with KEY_QUERY_VALUE, written through one with KEY_SET_VALUE, sub-keys listed
// through one with KEY_ENUMERATE_SUB_KEYS (ERROR_ACCESS_DENIED otherwise). An empty or
// null sub-key opens a new handle to the same key. Handles belong to the process.
extern "C" {
HVN_PLATFORM_API LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);
HVN_PLATFORM_API LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                                      REGSAM access, void* security, PHKEY result, LPDWORD disposition);
HVN_PLATFORM_API LONG RegCloseKey(HKEY key);
HVN_PLATFORM_API LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                       LPDWORD dataBytes);
HVN_PLATFORM_API LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                                     DWORD dataBytes);
HVN_PLATFORM_API LONG RegDeleteValueW(HKEY key, LPCWSTR valueName);
// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED otherwise, as Windows).
HVN_PLATFORM_API LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey);
// Deletes a key with all its subkeys and values.
HVN_PLATFORM_API LONG RegDeleteTreeW(HKEY key, LPCWSTR subKey);
HVN_PLATFORM_API LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameChars, LPDWORD reserved,
                                    LPWSTR keyClass, LPDWORD classChars, void* lastWriteTime);
HVN_PLATFORM_API LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameChars, LPDWORD reserved,
                                    LPDWORD type, LPBYTE data, LPDWORD dataBytes);
HVN_PLATFORM_API LONG RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classChars, LPDWORD reserved,
                                       LPDWORD subKeys, LPDWORD maxSubKeyChars, LPDWORD maxClassChars,
                                       LPDWORD values, LPDWORD maxValueNameChars, LPDWORD maxValueBytes,
                                       LPDWORD securityDescriptorBytes, void* lastWriteTime);
HVN_PLATFORM_API LONG RegFlushKey(HKEY key);
// The plain calls open and create with all access; an empty or null sub-key gives back
// the handle passed in, as Windows does.
HVN_PLATFORM_API LONG RegOpenKeyW(HKEY key, LPCWSTR subKey, PHKEY result);
HVN_PLATFORM_API LONG RegCreateKeyW(HKEY key, LPCWSTR subKey, PHKEY result);
HVN_PLATFORM_API LONG RegEnumKeyW(HKEY key, DWORD index, LPWSTR name, DWORD nameChars);
}

namespace hvn::win {
// Points the store at another folder (tests); the next call loads from there.
HVN_PLATFORM_API void SetRegistryFolder(const std::string& fsFolder);
HVN_PLATFORM_API std::string RegistryFolder();
// Makes a root tree refuse every change with ERROR_ACCESS_DENIED (tests: a user without
// rights on HKEY_LOCAL_MACHINE); reading goes on.
HVN_PLATFORM_API void SetRegistryWriteDenied(HKEY root, bool denied);
// Upper case of one character as key, value, section and entry names compare.
HVN_PLATFORM_API wchar_t NameUpcase(wchar_t c);
// A string value (REG_SZ or REG_EXPAND_SZ) under the sub-key of `key` (null or empty: the
// key itself), without trailing nulls; false, `text` untouched, when the key or the value is
// missing or no string.
HVN_PLATFORM_API bool ReadRegistryString(HKEY key, const wchar_t* subKey, const wchar_t* valueName,
                                         std::wstring& text);
// Grows with every change of the store: each one this process saves and each tree loaded
// anew because another process (or the folder) changed it. A value read while it stays the
// same is still the stored one, as far as this process has looked.
HVN_PLATFORM_API uint64_t RegistryChangeCount();
} // namespace hvn::win
