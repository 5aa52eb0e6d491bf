/*
 * Carries out the Win32 file calls on POSIX descriptors. CreateFileW turns access and disposition
 * into open flags and wraps the descriptor in an object entered in a table under one mutex. The
 * calls that read, write, seek, measure or flush find it again through FileOf, and CloseHandle
 * takes it out of the table before closing and deleting it. Failures come back as FALSE or
 * INVALID_HANDLE_VALUE with errno translated into the last error. The test hooks keep shared state
 * of their own, which ReadFile, WriteFile and the folder branch of CreateFileW consult.
 */
#include "platform/win/files/FileHandle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

#include "platform/win/files/Paths.h"

namespace hvn::win {

// Defined out of line so that the class's vtable and type information come from this unit; the
// dynamic_cast in FileOf relies on them.
KernelObject::~KernelObject() = default;

namespace {

std::mutex& TableLock()
{
    static std::mutex lock;
    return lock;
}

std::unordered_map<HANDLE, KernelObject*>& Table()
{
    // Allocated once and never freed, so the map stays usable while other static objects are being
    // destroyed.
    static auto* table = new std::unordered_map<HANDLE, KernelObject*>;
    return *table;
}

std::atomic<DWORD> g_writeError{0};
std::atomic<unsigned> g_writeFailures{0};
std::atomic<DWORD> g_readError{0};
std::atomic<unsigned> g_readFailures{0};

// Uses up one pending failure, if there is one. With a count of 2, two calls take it to 1 and then
// 0 and return true; the third sees 0 and lets the real operation run.
bool TakeInjected(std::atomic<unsigned>& counter, std::atomic<DWORD>& error, DWORD& out)
{
    unsigned n = counter.load();
    while (n > 0 && error.load() != 0) {
        // A failed exchange reloads n with the current count, so threads racing for the last
        // failure cannot both take it or drive the count below zero.
        if (counter.compare_exchange_weak(n, n - 1)) {
            out = error.load();
            return true;
        }
    }
    return false;
}

// Owns one descriptor; -1 means it has been given up.
class FileObject : public KernelObject {
public:
    FileObject(int fd, bool appendOnly) : m_fd(fd), m_appendOnly(appendOnly) {}
    ~FileObject() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    BOOL Close() override
    {
        // Cleared whatever the outcome of the close: the destructor runs after Close and would
        // otherwise close the number again, by then perhaps another file's.
        const int fd = m_fd;
        m_fd = -1;
        if (fd >= 0 && ::close(fd) != 0) {
            SetLastError(ErrnoToWin32(errno));
            return FALSE;
        }
        return TRUE;
    }
    int Fd() const { return m_fd; }
    bool AppendOnly() const { return m_appendOnly; }

private:
    int m_fd;
    bool m_appendOnly;
};

// Null, with ERROR_INVALID_HANDLE already set, for a handle not in the table, one of another kind
// such as a folder search, or a closed descriptor; callers just return.
FileObject* FileOf(HANDLE handle)
{
    auto* file = dynamic_cast<FileObject*>(LookupKernelObject(handle));
    if (!file || file->Fd() < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return file;
}

DWORD WriteErrno(int err)
{
    return err == ENOSPC ? static_cast<DWORD>(ERROR_HANDLE_DISK_FULL) : ErrnoToWin32(err);
}

} // namespace

// The handle is the object's own address, so key and value name the same object. A null object is
// not entered and gives a null handle.
HANDLE RegisterKernelObject(KernelObject* object)
{
    if (!object)
        return nullptr;
    std::lock_guard<std::mutex> guard(TableLock());
    Table()[static_cast<HANDLE>(object)] = object;
    return static_cast<HANDLE>(object);
}

// The table keeps ownership: callers must not delete the object, and the pointer is good only
// until CloseHandle.
KernelObject* LookupKernelObject(HANDLE handle)
{
    std::lock_guard<std::mutex> guard(TableLock());
    auto it = Table().find(handle);
    return it == Table().end() ? nullptr : it->second;
}

void FailNextFileWrites(DWORD error, unsigned count)
{
    // The error is stored before the count, so a thread that sees the new count also finds its
    // error. A new call replaces what was left of the old count.
    g_writeError = error;
    g_writeFailures = error ? count : 0;
}

void FailNextFileReads(DWORD error, unsigned count)
{
    g_readError = error;
    g_readFailures = error ? count : 0;
}

namespace {
std::mutex& DeniedLock()
{
    static std::mutex m;
    return m;
}
std::set<std::string>& DeniedFolders()
{
    static std::set<std::string> folders;
    return folders;
}
// "/srv/data//" becomes "/srv/data"; the root "/" keeps its only slash.
std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}
// Refused by the test hook or by the real permissions. The hook compares text, so both sides lose
// their trailing slashes first.
bool FolderWriteDenied(const std::string& path)
{
    std::lock_guard<std::mutex> guard(DeniedLock());
    return DeniedFolders().count(WithoutTrailingSlash(path)) != 0 || ::access(path.c_str(), W_OK) != 0;
}
} // namespace

void DenyFolderWrites(LPCWSTR folder)
{
    std::lock_guard<std::mutex> guard(DeniedLock());
    if (!folder)
        DeniedFolders().clear();
    else
        DeniedFolders().insert(WithoutTrailingSlash(ToFsPath(std::wstring_view(folder))));
}

} // namespace hvn::win

using hvn::win::ErrnoToWin32;

extern "C" {

HANDLE CreateFileW(LPCWSTR fileName, DWORD access, DWORD /*shareMode*/, void* /*security*/, DWORD disposition,
                   DWORD fileFlags, HANDLE /*templateFile*/)
{
    if (!fileName || !*fileName) {
        SetLastError(fileName ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const bool read = (access & (GENERIC_READ | FILE_READ_DATA)) != 0;
    const bool write = (access & (GENERIC_WRITE | FILE_WRITE_DATA)) != 0;
    const bool append = (access & FILE_APPEND_DATA) != 0;
    int flags = O_CLOEXEC;
    if ((write || append) && read)
        flags |= O_RDWR;
    else if (write || append)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    // FILE_APPEND_DATA alone gives a handle that writes at the end; together with GENERIC_WRITE it
    // writes at the current position.
    const bool appendOnly = append && !write;
    switch (disposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING: flags |= O_TRUNC; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
    }
    // POSIX leaves O_TRUNC with O_RDONLY undefined, so CREATE_ALWAYS with only GENERIC_READ opens
    // for both. O_RDONLY is 0 on Linux, hence the comparison under the mask instead of a bit test.
    if ((flags & O_TRUNC) && (flags & O_ACCMODE) == O_RDONLY)
        flags = (flags & ~O_ACCMODE) | O_RDWR;
    const std::string path = hvn::win::ToFsPath(std::wstring_view(fileName));
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        // A folder opens only with backup semantics, never to be created or emptied, and
        // for writing only when the user may write it.
        const bool refused = !(fileFlags & FILE_FLAG_BACKUP_SEMANTICS) || (flags & (O_CREAT | O_TRUNC)) ||
                             ((write || append) && hvn::win::FolderWriteDenied(path));
        // Linux refuses to open a folder for writing, so the descriptor is read-only even when
        // write access was asked for; the permission was tested above.
        const int fd = refused ? -1 : ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        SetLastError(ERROR_SUCCESS);
        return hvn::win::RegisterKernelObject(new hvn::win::FileObject(fd, false));
    }
    // Must be asked before the open: with O_CREAT a successful open does not tell whether the file
    // was already there.
    const bool existed = ::access(path.c_str(), F_OK) == 0;
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) {
        const int err = errno;
        SetLastError(err == EEXIST ? static_cast<DWORD>(ERROR_FILE_EXISTS) : ErrnoToWin32(err));
        return INVALID_HANDLE_VALUE;
    }
    // As on Windows, opening over an existing file with CREATE_ALWAYS / OPEN_ALWAYS
    // succeeds and reports that the file was there.
    SetLastError((existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS)) ? ERROR_ALREADY_EXISTS
                                                                                           : ERROR_SUCCESS);
    return hvn::win::RegisterKernelObject(new hvn::win::FileObject(fd, appendOnly));
}

// Reads until count bytes are in or the file ends. Asking 16 bytes of a 10-byte file reads 10,
// then 0, and returns TRUE with *done at 10; at the end of the file the result is TRUE with 0.
BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* done, void* /*overlapped*/)
{
    if (done)
        *done = 0;
    auto* f = hvn::win::FileOf(file);
    if (!f)
        return FALSE;
    if (count > 0 && !buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Taken only after the handle and buffer checks, so a call with bad arguments does not use up
    // an injected failure.
    DWORD injected = 0;
    if (hvn::win::TakeInjected(hvn::win::g_readFailures, hvn::win::g_readError, injected)) {
        SetLastError(injected);
        return FALSE;
    }
    DWORD total = 0;
    auto* p = static_cast<unsigned char*>(buffer);
    while (total < count) {
        const ssize_t n = ::read(f->Fd(), p + total, count - total);
        if (n < 0) {
            // A signal came before any byte was read; nothing is lost by trying again.
            if (errno == EINTR)
                continue;
            SetLastError(ErrnoToWin32(errno));
            if (done)
                *done = total;
            return FALSE;
        }
        if (n == 0)
            break;
        total += static_cast<DWORD>(n);
    }
    if (done)
        *done = total;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* done, void* /*overlapped*/)
{
    if (done)
        *done = 0;
    auto* f = hvn::win::FileOf(file);
    if (!f)
        return FALSE;
    if (count > 0 && !buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD injected = 0;
    if (hvn::win::TakeInjected(hvn::win::g_writeFailures, hvn::win::g_writeError, injected)) {
        SetLastError(injected);
        return FALSE;
    }
    // With 100 bytes in the file and the position at 20, a 10-byte write lands at 100 to 109 and
    // leaves the position at 110.
    if (f->AppendOnly() && ::lseek(f->Fd(), 0, SEEK_END) < 0) {
        SetLastError(ErrnoToWin32(errno));
        return FALSE;
    }
    DWORD total = 0;
    const auto* p = static_cast<const unsigned char*>(buffer);
    // One write may take less than asked: if 1000 of 4096 bytes go in, the next turn offers the
    // other 3096 from p + 1000. After an error *done tells how many went in before it.
    while (total < count) {
        const ssize_t n = ::write(f->Fd(), p + total, count - total);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            SetLastError(hvn::win::WriteErrno(errno));
            if (done)
                *done = total;
            return FALSE;
        }
        total += static_cast<DWORD>(n);
    }
    if (done)
        *done = total;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// Distance is signed: -4 from FILE_END in a 100-byte file gives 96. A position past the end is
// accepted and does not lengthen the file by itself.
BOOL SetFilePointerEx(HANDLE file, LONGLONG distance, LONGLONG* newPosition, DWORD method)
{
    auto* f = hvn::win::FileOf(file);
    if (!f)
        return FALSE;
    int whence;
    switch (method) {
    case FILE_BEGIN: whence = SEEK_SET; break;
    case FILE_CURRENT: whence = SEEK_CUR; break;
    case FILE_END: whence = SEEK_END; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
    }
    const off_t at = ::lseek(f->Fd(), static_cast<off_t>(distance), whence);
    if (at < 0) {
        // The switch let only valid origins through, so EINVAL is taken to mean a target before
        // the start of the file.
        SetLastError(errno == EINVAL ? static_cast<DWORD>(ERROR_NEGATIVE_SEEK) : ErrnoToWin32(errno));
        return FALSE;
    }
    if (newPosition)
        *newPosition = static_cast<LONGLONG>(at);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// Asks the descriptor, not a name, so it leaves the position alone and still works after the file
// was renamed or removed.
BOOL GetFileSizeEx(HANDLE file, LONGLONG* size)
{
    auto* f = hvn::win::FileOf(file);
    if (!f)
        return FALSE;
    struct stat st {};
    if (::fstat(f->Fd(), &st) != 0) {
        SetLastError(ErrnoToWin32(errno));
        return FALSE;
    }
    if (size)
        *size = static_cast<LONGLONG>(st.st_size);
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE file)
{
    auto* f = hvn::win::FileOf(file);
    if (!f)
        return FALSE;
    // EINVAL and EROFS mean that this kind of file cannot be synchronised, which counts as
    // success.
    if (::fsync(f->Fd()) != 0 && errno != EINVAL && errno != EROFS) {
        SetLastError(ErrnoToWin32(errno));
        return FALSE;
    }
    return TRUE;
}

// Finding and erasing happen under one lock, so of two threads closing the same handle one gets
// the object and the other ERROR_INVALID_HANDLE. Close runs after the lock is dropped, so a slow
// close does not hold up other handles.
BOOL CloseHandle(HANDLE handle)
{
    hvn::win::KernelObject* object = nullptr;
    {
        std::lock_guard<std::mutex> guard(hvn::win::TableLock());
        auto it = hvn::win::Table().find(handle);
        if (it != hvn::win::Table().end()) {
            object = it->second;
            hvn::win::Table().erase(it);
        }
    }
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The object goes even when Close fails: the handle is dead either way and the call must not
    // be repeated.
    const BOOL ok = object->Close();
    delete object;
    return ok;
}

// Removes the name only; handles already open keep working on the file until they are closed. A
// folder is not removed by unlink and gives an error.
BOOL DeleteFileW(LPCWSTR fileName)
{
    if (!fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string path = hvn::win::ToFsPath(std::wstring_view(fileName));
    if (::unlink(path.c_str()) != 0) {
        SetLastError(ErrnoToWin32(errno));
        return FALSE;
    }
    return TRUE;
}

} // extern "C"
