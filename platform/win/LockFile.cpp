/*
 * Opens a file as an exclusive lock between processes: the returned descriptor is the lock, and
 * CloseLockFile ends it while the file itself stays on disk. A second open of a locked path fails
 * at once with ERROR_SHARING_VIOLATION.
 */
#include "platform/win/files/LockFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/win/Errors.h"
#include "platform/win/files/Paths.h"

namespace hvn::win {

int OpenLockFile(const std::wstring& path, DWORD& error)
{
    std::string fsPath = ToFsPath(std::wstring_view(path));
    int fd = ::open(fsPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = ErrnoToWin32(errno);
        // Zero means success to the caller, so a failure that maps to zero is reported as
        // ERROR_INVALID_FUNCTION.
        if (error == 0)
            error = ERROR_INVALID_FUNCTION;
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Kept before close, which may overwrite errno.
        int err = errno;
        ::close(fd);
        error = (err == EWOULDBLOCK || err == EAGAIN) ? DWORD(ERROR_SHARING_VIOLATION) : ErrnoToWin32(err);
        if (error == 0)
            error = ERROR_INVALID_FUNCTION;
        return -1;
    }
    error = 0;
    return fd;
}

DWORD CloseLockFile(int fd)
{
    if (fd < 0)
        return 0;
    if (::close(fd) != 0) {
        DWORD e = ErrnoToWin32(errno);
        return e ? e : DWORD(ERROR_INVALID_FUNCTION);
    }
    return 0;
}

} // namespace hvn::win
