#include "platform/win/files/LockFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/Errors.h"
#include "platform/win/files/Paths.h"

namespace hvn::win {

namespace {
// Whether the name still leads to the open file (and not to a successor made after a
// holder removed it).
bool NameIsFile(const std::string& path, int fd)
{
    struct stat byName {};
    struct stat byFd {};
    return ::lstat(path.c_str(), &byName) == 0 && ::fstat(fd, &byFd) == 0 && byName.st_dev == byFd.st_dev &&
           byName.st_ino == byFd.st_ino;
}
} // namespace

int OpenLockFile(const std::wstring& path, DWORD& error)
{
    std::string fsPath = ToFsPath(std::wstring_view(path));
    // A file locked after its holder removed it is no lock anyone else sees: try the name anew.
    for (int attempt = 0; attempt < 16; ++attempt) {
        int fd = ::open(fsPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            error = ErrnoToWin32(errno);
            if (error == 0)
                error = ERROR_INVALID_FUNCTION;
            return -1;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            int err = errno;
            ::close(fd);
            error = (err == EWOULDBLOCK || err == EAGAIN) ? DWORD(ERROR_SHARING_VIOLATION) : ErrnoToWin32(err);
            if (error == 0)
                error = ERROR_INVALID_FUNCTION;
            return -1;
        }
        if (NameIsFile(fsPath, fd)) {
            error = 0;
            return fd;
        }
        ::close(fd);
    }
    error = ERROR_SHARING_VIOLATION;
    return -1;
}

DWORD ReleaseLockFile(const std::wstring& path, int fd)
{
    if (fd < 0)
        return 0;
    const std::string fsPath = ToFsPath(std::wstring_view(path));
    if (NameIsFile(fsPath, fd))
        ::unlink(fsPath.c_str());
    return CloseLockFile(fd);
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
