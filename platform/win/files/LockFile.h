#pragma once
// Exclusive lock files: a file opened (created when missing) and held with flock, so the
// lock ends when the holder closes it or its process dies. Another holder, in this process
// or another, gets ERROR_SHARING_VIOLATION (32). A holder that is done may remove the file
// (ReleaseLockFile): whoever opened it just before still fails, or finds the name gone and
// takes a fresh file, so no two holders ever share a name.
#include <string>

#include "platform/win/Export.h"
#include "platform/win/Types.h"

namespace hvn::win {
// The descriptor of the held lock file, or -1 with the Windows error in `error`.
// Symbolic links are not followed.
HVN_PLATFORM_API int OpenLockFile(const std::wstring& path, DWORD& error);
// 0, or the Windows error of the close.
HVN_PLATFORM_API DWORD CloseLockFile(int fd);
// Removes the file while its lock is still held (only when the name still is the held file),
// then closes it; 0, or the Windows error of the close.
HVN_PLATFORM_API DWORD ReleaseLockFile(const std::wstring& path, int fd);
} // namespace hvn::win
