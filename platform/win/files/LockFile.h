#pragma once
// Exclusive lock files: a file opened (created when missing) and held with flock, so the
// lock ends when the holder closes it or its process dies. Another holder, in this process
// or another, gets ERROR_SHARING_VIOLATION (32).
#include <string>

#include "platform/win/Export.h"
#include "platform/win/Types.h"

namespace hvn::win {
// The descriptor of the held lock file, or -1 with the Windows error in `error`.
// Symbolic links are not followed.
HVN_PLATFORM_API int OpenLockFile(const std::wstring& path, DWORD& error);
// 0, or the Windows error of the close.
HVN_PLATFORM_API DWORD CloseLockFile(int fd);
} // namespace hvn::win
