#pragma once
// Files by handle, with the Win32 calls: CreateFileW, ReadFile, WriteFile, positioning,
// size, flush and CloseHandle. Failures leave a Windows error number in GetLastError.
// Sharing modes are accepted and not enforced (the file system has no mandatory sharing).
#include "platform/win/Errors.h"
#include "platform/win/Export.h"
#include "platform/win/Types.h"

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_READ_DATA 0x0001u
#define FILE_WRITE_DATA 0x0002u
#define FILE_APPEND_DATA 0x0004u

#define FILE_SHARE_READ 0x1u
#define FILE_SHARE_WRITE 0x2u
#define FILE_SHARE_DELETE 0x4u

#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u

#define FILE_ATTRIBUTE_NORMAL 0x80u
// Lets a folder be opened: for writing only when it can be written.
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000u

#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u

#define ERROR_HANDLE_DISK_FULL 39L
#define ERROR_DISK_FULL 112L
#define ERROR_NEGATIVE_SEEK 131L

extern "C" {
// INVALID_HANDLE_VALUE on failure. A handle with FILE_APPEND_DATA but no FILE_WRITE_DATA
// writes at the end whatever its position.
HVN_PLATFORM_API HANDLE CreateFileW(LPCWSTR fileName, DWORD access, DWORD shareMode, void* security,
                                    DWORD disposition, DWORD flags, HANDLE templateFile);
HVN_PLATFORM_API BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* done, void* overlapped);
HVN_PLATFORM_API BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* done, void* overlapped);
// The position as one 64-bit number in place of LARGE_INTEGER.
HVN_PLATFORM_API BOOL SetFilePointerEx(HANDLE file, LONGLONG distance, LONGLONG* newPosition, DWORD method);
HVN_PLATFORM_API BOOL GetFileSizeEx(HANDLE file, LONGLONG* size);
HVN_PLATFORM_API BOOL FlushFileBuffers(HANDLE file);
// Closes any handle made by the platform's handle table (files and other kernel objects).
HVN_PLATFORM_API BOOL CloseHandle(HANDLE handle);
HVN_PLATFORM_API BOOL DeleteFileW(LPCWSTR fileName);
}

namespace hvn::win {

// A kernel object behind a HANDLE. Handles are checked against the table before use,
// so a stale or made-up handle gives ERROR_INVALID_HANDLE instead of a crash.
class HVN_PLATFORM_API KernelObject {
public:
    virtual ~KernelObject();
    // Releases what the object holds; FALSE with the last error set when that fails.
    virtual BOOL Close() { return TRUE; }
};

// Enters an object into the table and returns its handle (the table owns it).
HVN_PLATFORM_API HANDLE RegisterKernelObject(KernelObject* object);
// The object of a live handle, or null.
HVN_PLATFORM_API KernelObject* LookupKernelObject(HANDLE handle);

// Test hook: the next `count` WriteFile calls fail with `error` (0 turns it off).
HVN_PLATFORM_API void FailNextFileWrites(DWORD error, unsigned count = 1);
// Test hook: the next `count` ReadFile calls fail with `error` (0 turns it off).
HVN_PLATFORM_API void FailNextFileReads(DWORD error, unsigned count = 1);
// Test hook: opening the folder for writing answers ERROR_ACCESS_DENIED, as a folder the
// user may not write does (a null folder ends every such refusal).
HVN_PLATFORM_API void DenyFolderWrites(LPCWSTR folder);

} // namespace hvn::win
