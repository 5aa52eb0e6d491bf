/*
 * Turns Windows-style paths into file-system paths and builds folder checks, name matching and
 * file replacement on them. The four stream openers share OpenPlainFile and report through errno,
 * while SiblingFile and the exchange functions set the last error. A SiblingFile is made beside
 * its target, filled, and then moved over it by ReplaceTarget, left to the caller by Keep, or
 * removed by Discard. ExchangeFiles swaps two names in one kernel call and falls back to three
 * renames, which borrow a SiblingFile's name.
 */
#include "platform/win/files/Paths.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cwctype>
#include <vector>

#include "platform/win/CodePage.h"
#include "platform/win/Errors.h"
#include "platform/win/Format.h"
#include "platform/win/files/DriveRoots.h"
#include "platform/win/files/NoFollow.h"
#include "platform/win/files/Registry.h"

namespace hvn::win {

// Two leading separators with at least one backslash mark a network path: "\\srv\share" goes to
// ResolveShareRoot as "//srv/share", while "//x" goes to ResolveDriveRoot. The test has to come
// before the loop, which wipes out the difference.
std::string ToFsPath(std::string_view path)
{
    std::string out(path);
    // A network path is written with backslashes; two slashes of our own paths (a folder
    // "/" joined to "/x") stay what Linux makes of them.
    const bool network = out.size() > 1 && (out[0] == '\\' || out[1] == '\\') && (out[0] == '/' || out[0] == '\\') &&
                         (out[1] == '/' || out[1] == '\\');
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return network ? ResolveShareRoot(out) : ResolveDriveRoot(out);
}

std::string ToFsPath(std::wstring_view path)
{
    return ToFsPath(WideToUtf8(path));
}

namespace {

// A plain file opened with the given access flags; opening a pipe waits for its writer
// unless the open does not block, so the flag goes again once the file is known to be a
// plain one.
std::FILE* OpenPlainFile(const std::string& fsPath, int flags, const char* mode, mode_t permissions = 0644)
{
    const int fd = ::open(fsPath.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, permissions);
    if (fd < 0)
        return nullptr;
    // The open descriptor is examined, not the name, so the file checked is the file used even if
    // the name changes hands meanwhile.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // Set after the close, which may change errno itself.
        errno = EACCES;
        return nullptr;
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return nullptr;
    }
    // From here the stream owns the descriptor and fclose closes it; only when fdopen fails is it
    // closed by hand.
    std::FILE* stream = ::fdopen(fd, mode);
    if (!stream) {
        const int err = errno;
        ::close(fd);
        errno = err;
    }
    return stream;
}

} // namespace

// Follows symbolic links, unlike the NoFollow openers. The file must exist even for update, and
// its contents are kept.
std::FILE* OpenRegularFile(const std::string& fsPath, bool update)
{
    return OpenPlainFile(fsPath, update ? O_RDWR : O_RDONLY, update ? "rb+" : "rb");
}

std::FILE* OpenRegularFileNoFollow(const std::string& fsPath)
{
    return OpenPlainFile(fsPath, O_RDONLY | O_NOFOLLOW, "rb");
}

std::FILE* CreateRegularFileNoFollow(const std::string& fsPath)
{
    // Emptied only once it is known to be a plain file: a pipe or device in the file's
    // place is left as it is.
    std::FILE* file = OpenPlainFile(fsPath, O_WRONLY | O_CREAT | O_NOFOLLOW, "wb");
    // Unlike fopen, fdopen with "wb" does not empty the file, so it is done here.
    if (file && ::ftruncate(::fileno(file), 0) != 0) {
        const int err = errno;
        std::fclose(file);
        errno = err;
        return nullptr;
    }
    return file;
}

std::FILE* CreatePrivateFileNoFollow(const std::string& fsPath)
{
    std::FILE* file = OpenPlainFile(fsPath, O_WRONLY | O_CREAT | O_NOFOLLOW, "wb", 0600);
    // The mode given to open counts only for a new file, so an existing one is changed here,
    // before any data is written. If that fails, its contents are still untouched.
    if (file && (::fchmod(::fileno(file), 0600) != 0 || ::ftruncate(::fileno(file), 0) != 0)) {
        const int err = errno;
        std::fclose(file);
        errno = err;
        return nullptr;
    }
    return file;
}

// Works on the text alone, without looking at links or whether anything exists. "C:\a\..\b"
// becomes "C:/b", "C:" becomes "C:/", and ".." at the root is dropped. Empty input, an embedded
// null or an unreadable working folder gives an empty result.
std::wstring FullPath(std::wstring_view path)
{
    if (path.empty() || path.find(L'\0') != std::wstring_view::npos)
        return {};
    std::wstring text(path);
    for (wchar_t& c : text)
        if (c == L'\\')
            c = L'/';
    std::wstring root;
    if (text.size() >= 2 && text[1] == L':' && iswalpha(text[0])) {
        root = text.substr(0, 2);
        text.erase(0, 2);
    } else if (text[0] != L'/') {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd))
            return {};
        text = Utf8ToWide(cwd) + L"/" + text;
    }
    std::vector<std::wstring> levels;
    size_t at = 0;
    // The bound includes text.size() so that an empty text still makes one harmless pass. In
    // "/a/b" the levels are "", "a" and "b"; then at is 5 and the loop ends.
    while (at <= text.size()) {
        const size_t end = std::min(text.find(L'/', at), text.size());
        const std::wstring level = text.substr(at, end - at);
        if (level == L"..") {
            if (!levels.empty())
                levels.pop_back();
        } else if (!level.empty() && level != L".") {
            levels.push_back(level);
        }
        at = end + 1;
    }
    std::wstring full = root;
    for (const std::wstring& level : levels)
        full += L"/" + level;
    return full.empty() || full == root ? root + L"/" : full;
}

bool IsFolder(const std::wstring& path)
{
    struct stat info{};
    return !path.empty() && stat(ToFsPath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool CanReadAndWriteFolder(const std::wstring& path)
{
    const std::string fs = ToFsPath(path);
    struct stat info{};
    if (path.empty() || stat(fs.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    if (faccessat(AT_FDCWD, fs.c_str(), R_OK | W_OK | X_OK, AT_EACCESS) != 0)
        return false;
    // Root passes the access test whatever the mode says; a folder with mode 0555, which has no
    // write bit at all, is still refused here.
    return (info.st_mode & 0444) != 0 && (info.st_mode & 0222) != 0;
}

// Calls mkdir at each slash after the first character and at the end: "/a/b" tries "/a/" and then
// "/a/b". Single results are ignored because a level may exist already; the final stat decides.
// The mode applies only to folders made here.
bool MakeFolders(const std::string& fsPath, unsigned mode)
{
    if (fsPath.empty())
        return false;
    std::string part;
    part.reserve(fsPath.size());
    for (size_t i = 0; i < fsPath.size(); ++i) {
        part += fsPath[i];
        if ((fsPath[i] == '/' && i > 0) || i + 1 == fsPath.size())
            ::mkdir(part.c_str(), mode);
    }
    struct stat st {};
    return ::stat(fsPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The first variable that is set and not empty wins. The name is returned even when the folder
// could not be made.
std::string UserConfigFolder()
{
    std::string folder;
    if (const char* v = std::getenv("CORVAN_CONFIG_DIR"); v && *v)
        folder = v;
    else if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        folder = std::string(x) + "/corvan";
    else if (const char* h = std::getenv("HOME"); h && *h)
        folder = std::string(h) + "/.config/corvan";
    else
        folder = "/tmp/corvan-config";
    MakeFolders(folder);
    return folder;
}

// Matches the whole name, going back only to the last '*'. With "*.txt" and "a.b.txt" the first
// dot fits but "b" does not fit "t", so the star takes in more until ".txt" lines up with the end.
bool WildcardMatch(const wchar_t* pattern, const wchar_t* name)
{
    const wchar_t* p = pattern ? pattern : L"";
    const wchar_t* n = name ? name : L"";
    const wchar_t* star = nullptr; // last '*' seen
    const wchar_t* resume = nullptr; // where the name resumes after that '*'
    while (*n) {
        if (*p == L'*') {
            star = p++;
            resume = n;
        } else if (*p && (*p == L'?' || NameUpcase(*p) == NameUpcase(*n))) {
            ++p;
            ++n;
        } else if (star) {
            p = star + 1;
            // The last star swallows one more character and the rest of the pattern starts over.
            n = ++resume;
        } else {
            return false;
        }
    }
    // Stars left over match nothing, so "a*" accepts "a".
    while (*p == L'*')
        ++p;
    return *p == 0;
}

// The file lies beside the target so that the later rename stays within one folder. O_EXCL
// guarantees that it is new, and the serial changes with each attempt, so names differ even when
// getrandom fails.
SiblingFile::SiblingFile(const std::wstring& target) : m_target(target)
{
    static std::atomic<uint32_t> serial{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        uint32_t random = 0;
        if (::getrandom(&random, sizeof random, 0) != sizeof random)
            random = uint32_t(::getpid()) * 2654435761u;
        const std::wstring name = target + FormatW(L".~%08X%X", random, unsigned(serial.fetch_add(1)));
        // The usual permissions of a new file (the process's mask applies).
        const int fd = ::open(ToFsPath(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            struct stat st {};
            ::fstat(fd, &st);
            m_fd = fd;
            m_name = name;
            // Device and inode identify the file later, when StillNamed asks whether the name
            // still leads to it.
            m_device = st.st_dev;
            m_inode = st.st_ino;
            return;
        }
        // Only a taken name is worth another try; other errors would come back the same.
        if (errno != EEXIST) {
            SetLastError(MapErrno(errno));
            return;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
}

SiblingFile::~SiblingFile()
{
    if (IsOpen())
        Discard();
}

void SiblingFile::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

// Leads to the open file whatever became of its name, but only within this process and until
// Close.
std::wstring SiblingFile::OpenPath() const
{
    return IsOpen() ? FormatW(L"/proc/self/fd/%d", m_fd) : std::wstring();
}

// Uses lstat, so a symbolic link put in the name's place does not count as our file.
bool SiblingFile::StillNamed() const
{
    struct stat st {};
    return !m_name.empty() && ::lstat(ToFsPath(m_name).c_str(), &st) == 0 && st.st_dev == m_device &&
           st.st_ino == m_inode;
}

// On failure the target keeps its old contents. The order matters: permissions, data to disk,
// rename, then the folder to disk.
bool SiblingFile::ReplaceTarget()
{
    if (!IsOpen()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // Checked just before the exchange: a rename by name cannot be tied to the file made.
    if (!StillNamed()) {
        Close();
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    const std::string from = ToFsPath(m_name);
    const std::string to = ToFsPath(m_target);
    struct stat old {};
    // The new file takes over the old one's permissions, so a target with mode 0600 stays private.
    // Needs the descriptor, hence before Close; the mask drops the file type bits.
    if (::stat(to.c_str(), &old) == 0)
        ::fchmod(m_fd, old.st_mode & 07777);
    // On the disk before its name moves, so that a power cut leaves the old file or the
    // whole new one, never a name on data that never arrived.
    if (::fsync(m_fd) != 0) {
        // Recorded before Discard, whose own calls may change errno.
        SetLastError(MapErrno(errno));
        Discard();
        return false;
    }
    Close();
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        SetLastError(MapErrno(errno));
        // Only the file made goes: its name may have been given to another's since.
        Discard();
        return false;
    }
    // And the rename itself.
    const size_t slash = to.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : to.substr(0, slash);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The target is already replaced at this point, so a folder that cannot be synchronised does
    // not turn the result into a failure.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// The file stays on disk and removing it becomes the caller's job.
std::wstring SiblingFile::Keep()
{
    Close();
    return m_name;
}

void SiblingFile::Discard()
{
    // Asked while the descriptor is open: until then the inode number cannot pass to another file,
    // so a match is surely ours.
    const bool ours = StillNamed();
    Close();
    if (ours)
        std::remove(ToFsPath(m_name).c_str());
}

// Moves a to a spare name, b to a, and the spare to b. Between the steps one of the names is
// missing, so others can see the exchange half done.
bool ExchangeFilesByRenames(const std::wstring& a, const std::wstring& b)
{
    const std::string fa = ToFsPath(a), fb = ToFsPath(b);
    struct stat st {};
    // Both must exist before anything moves.
    if (::stat(fa.c_str(), &st) != 0 || ::stat(fb.c_str(), &st) != 0) {
        SetLastError(MapErrno(errno));
        return false;
    }
    // A name of our own to move `a` to: the rename replaces the empty file made under it.
    SiblingFile placeholder(a);
    if (!placeholder.IsOpen())
        return false;
    const std::string ft = ToFsPath(placeholder.Keep());
    auto fail = [](int error) {
        SetLastError(MapErrno(error));
        return false;
    };
    if (std::rename(fa.c_str(), ft.c_str()) != 0) {
        const int error = errno;
        std::remove(ft.c_str());
        return fail(error);
    }
    if (std::rename(fb.c_str(), fa.c_str()) != 0) {
        const int error = errno;
        std::rename(ft.c_str(), fa.c_str());
        return fail(error);
    }
    if (std::rename(ft.c_str(), fb.c_str()) != 0) {
        // Here a holds b's file and the spare name holds a's, so the undo runs backwards. The
        // error is saved first because those renames may change errno.
        const int error = errno;
        std::rename(fa.c_str(), fb.c_str());
        std::rename(ft.c_str(), fa.c_str());
        return fail(error);
    }
    return true;
}

bool ExchangeFiles(const std::wstring& a, const std::wstring& b)
{
    if (::renameat2(AT_FDCWD, ToFsPath(a).c_str(), AT_FDCWD, ToFsPath(b).c_str(), RENAME_EXCHANGE) == 0)
        return true;
    // These errors mean that the exchange is not supported here, so plain renames are tried.
    // Others, such as a missing file, are reported at once.
    if (errno != EINVAL && errno != ENOSYS && errno != EXDEV && errno != EOPNOTSUPP) {
        SetLastError(MapErrno(errno));
        return false;
    }
    return ExchangeFilesByRenames(a, b);
}

} // namespace hvn::win
