#pragma once
// Environment variables as wide text, serialised against each other (the C library's
// environment is process-wide and not thread-safe), and the temporary folder.
#include <string>

#include "platform/win/Export.h"
#include "platform/win/Types.h"

extern "C" {
// Characters copied without the terminator; with too small a buffer the size needed
// (terminator included); 0 with ERROR_ENVVAR_NOT_FOUND (203) when not set.
HVN_PLATFORM_API DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
// A null value removes the variable.
HVN_PLATFORM_API BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value);
// TMP, else TEMP, else TMPDIR, else /tmp, ending in a separator.
HVN_PLATFORM_API DWORD GetTempPathW(DWORD size, LPWSTR buffer);
// Creates a new empty file "<prefix up to 3 chars><hex>.tmp" in path; unique 0 lets the
// system choose the number. Returns the number used, 0 on failure.
HVN_PLATFORM_API UINT GetTempFileNameW(LPCWSTR path, LPCWSTR prefix, UINT unique, LPWSTR tempFileName);
}

#ifndef ERROR_ENVVAR_NOT_FOUND
#define ERROR_ENVVAR_NOT_FOUND 203L
#endif

namespace hvn::win {
// Creates a new empty file of a name nobody can guess ("corvan-" and 16 random hex digits,
// then `extension`, e.g. ".txt") in `folder`, exclusively and readable by the user alone;
// its path goes to `path`. False with the error set when it cannot be created.
HVN_PLATFORM_API bool CreateUniqueFile(const std::wstring& folder, const std::wstring& extension, std::wstring& path);
// The variable's value; false when it is not set.
HVN_PLATFORM_API bool GetEnv(const std::wstring& name, std::wstring& value);
HVN_PLATFORM_API bool SetEnv(const std::wstring& name, const std::wstring* value);
} // namespace hvn::win
