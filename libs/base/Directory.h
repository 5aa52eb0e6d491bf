#pragma once
// Folder services: path helpers, typed C-stream reads and writes, the standard folders.
// Paths are Windows text ("\" separators, "/" accepted) until they reach the file system.
#include <cstdio>
#include <string>

#include "base/BaseExport.h"
#include "common/files/MFileName.h"
#include "platform/win/Types.h"

// A drive letter with ":\" or ":/", or two leading backslashes or slashes.
HVN_BASE_API bool IsAbsolutePath(const wchar_t* path);
// "/" becomes "\"; a non-empty path gets a trailing "\".
HVN_BASE_API void AssurePath(std::wstring& path);
HVN_BASE_API void AssurePathAppend(std::wstring& path, const wchar_t* part);
// Creates every missing folder along path; true when the whole chain exists afterwards.
HVN_BASE_API bool mkdirchain(const wchar_t* path);

HVN_BASE_API size_t fread_float(float* data, size_t size, size_t count, FILE* stream);
HVN_BASE_API size_t fread_long(int32_t* data, size_t size, size_t count, FILE* stream);
HVN_BASE_API size_t fread_long(uint32_t* data, size_t size, size_t count, FILE* stream);
HVN_BASE_API size_t fread_short(int16_t* data, size_t size, size_t count, FILE* stream);
HVN_BASE_API size_t fread_short(uint16_t* data, size_t size, size_t count, FILE* stream);
HVN_BASE_API size_t fwrite_float(const float* data, size_t size, size_t count, FILE* stream);
HVN_BASE_API size_t fwrite_long(const int32_t* data, size_t size, size_t count, FILE* stream);
HVN_BASE_API size_t fwrite_long(const uint32_t* data, size_t size, size_t count, FILE* stream);
HVN_BASE_API size_t fwrite_short(const int16_t* data, size_t size, size_t count, FILE* stream);
HVN_BASE_API size_t fwrite_short(const uint16_t* data, size_t size, size_t count, FILE* stream);

namespace MDirectory {
HVN_BASE_API bool GET_SPECIAL_FOLDER_PATH(wchar_t* buffer, HWND owner, int csidl);
HVN_BASE_API void GET_EXECUTABLE_DIRECTORY(MFileName& folder);
// The "WorkingDirectory" of section "Medrix" in the program folder's "material.ini".
HVN_BASE_API void GET_WORKING_DIRECTORY(MFileName& folder);
HVN_BASE_API void GET_PROJECT_DIRECTORY(MFileName& folder);
HVN_BASE_API std::wstring GetApplication();
HVN_BASE_API std::wstring GetCurrent();
HVN_BASE_API std::wstring GetStandard(int csidl, bool create);
HVN_BASE_API std::wstring GetPrograms(bool common);
HVN_BASE_API std::wstring GetProgramFiles(bool common);
HVN_BASE_API std::wstring GetDocuments(bool common);
HVN_BASE_API std::wstring GetApplicationData(bool common);
HVN_BASE_API std::wstring GetSystemDrive();
HVN_BASE_API std::wstring GetTemporary();
// A new empty file with a unique name in the temporary folder; empty on failure.
HVN_BASE_API std::wstring GetTemporaryFileName(const wchar_t* prefix);
HVN_BASE_API bool IsDirectoryEmpty(const std::wstring& folder);
HVN_BASE_API bool DirectoryHasAccess(const std::wstring& folder, DWORD access);
HVN_BASE_API bool CopyDirectoryContents(const std::wstring& from, const std::wstring& to, bool showProgress);
} // namespace MDirectory
