/*
 * Gives writers and readers a staging folder of their own, and supplies the temporary path,
 * entry-name conversion and number formatting used around it. BaseFolder places a per-user folder
 * under GetWindowsTempDirectory; _Initialize takes a free number in it by locking a file, and
 * CleanUp undoes those steps. The lock comes before any change to a numbered folder, because its
 * files may belong to a running writer. m_lockFd ties the steps together: at -1 nothing is held
 * and CleanUp returns at once.
 */
#include "xmlpersist/SAXUtilities.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/CodePage.h"
#include "platform/win/Errors.h"
#include "platform/win/files/LockFile.h"
#include "platform/win/files/Paths.h"

std::wstring HvnSAXUtilities::GetWindowsTempDirectory()
{
#ifdef HVN_SAX_PROGRAM_BUILD
    // The folder the system reports for the user's temporary files.
    const char* names[] = {"TMPDIR"};
#else
    const char* names[] = {"TEMP", "TMP", "TMPDIR"};
#endif
    std::string dir;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        // An empty variable counts as unset: with TEMP set to "" and TMP set to "/var/t", the
        // result is "/var/t/".
        if (value && *value) {
            dir = value;
            break;
        }
    }
    if (dir.empty())
        dir = "/tmp";
    std::wstring wide = hvn::win::Utf8ToWide(dir);
    if (wide.back() != L'/' && wide.back() != L'\\')
        wide.push_back(L'/');
    return wide;
}

std::string HvnSAX::EntryNameFromWide(const std::wstring& name)
{
#ifdef HVN_SAX_PROGRAM_BUILD
    return hvn::win::WideToUtf8(name);
#else
    return hvn::win::WideToAnsi(name);
#endif
}

std::wstring HvnSAX::EntryNameToWide(const std::string& name)
{
#ifdef HVN_SAX_PROGRAM_BUILD
    return hvn::win::Utf8ToWide(name);
#else
    return hvn::win::AnsiToWide(name);
#endif
}

namespace {

// A folder of ours: a real directory (not a link), owned by this user, private.
bool IsOwnPrivateFolder(const std::string& path)
{
    struct stat st;
    // lstat examines a link itself, so a link that points to a folder fails the S_ISDIR test.
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return false;
    // A mode of 0755 leaves 055 under the mask and is tightened to 0700; a folder already at 0700
    // is not touched.
    if ((st.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0)
        return false;
    return true;
}

// Deletes every entry but sub-folders, without following links.
bool DeleteFilesIn(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    // On success the DIR takes over fd, and closedir closes both; just the failed branch has to
    // close fd itself.
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return false;
    }
    bool ok = true;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st;
        if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // A sub-folder left here makes the later rmdir in CleanUp fail, so the numbered folder
        // then stays behind.
        if (S_ISDIR(st.st_mode))
            continue;
        if (unlinkat(fd, name.c_str(), 0) != 0) {
            ok = false;
            break;
        }
    }
    closedir(dir);
    return ok;
}

std::string BaseFolder()
{
    std::string temp = hvn::win::ToFsPath(HvnSAXUtilities::GetWindowsTempDirectory());
    if (temp.empty() || temp.back() != '/')
        temp.push_back('/');
#ifdef HVN_SAX_PROGRAM_BUILD
    return temp + "corvan-sax-" + std::to_string(getuid());
#else
    return temp + "hvn-sax-" + std::to_string(getuid());
#endif
}

} // namespace

namespace HvnSAX {

TempSAXDirectory::TempSAXDirectory() : m_lockFd(-1)
{
    _Initialize();
}

TempSAXDirectory::~TempSAXDirectory()
{
    CleanUp();
}

void TempSAXDirectory::Reset()
{
    CleanUp();
    _Initialize();
}

void TempSAXDirectory::_Initialize()
{
    m_path.clear();
    const std::string base = BaseFolder();
    bool remade = false;
    for (int n = 0; n < kMaxTries; ++n) {
        // Repeated for each number, since another writer's CleanUp may have removed the base
        // folder since the last round.
        if (mkdir(base.c_str(), 0700) != 0 && errno != EEXIST)
            return;
        if (!IsOwnPrivateFolder(base))
            return;
        const std::string name = "Hvn_Writing_" + std::to_string(n);
        const std::string lockPath = base + "/" + name + ".lock";
        DWORD error = 0;
        const int fd = hvn::win::OpenLockFile(hvn::win::Utf8ToWide(lockPath), error);
        if (fd < 0) {
            // The base folder went with the end of the last writer, just after we made it.
            if ((error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND) && !remade) {
                remade = true;
                // Cancels the loop's increment, so the same number is tried again after a new
                // mkdir; the flag allows this once and keeps the loop finite.
                --n;
            }
            continue;
        }
        const std::string folder = base + "/" + name;
        bool taken = false;
        if (mkdir(folder.c_str(), 0700) == 0)
            taken = true;
        else if (errno == EEXIST)
            taken = IsOwnPrivateFolder(folder) && DeleteFilesIn(folder);
        if (!taken) {
            // Gives the number back before moving on; otherwise the lock would stay held with no
            // member to release it.
            hvn::win::CloseLockFile(fd);
            continue;
        }
        // The members are set together once lock and folder are both held; each earlier exit
        // leaves m_path empty, which IsValid reports.
        m_lockFd = fd;
        m_lockPath = lockPath;
        m_path = hvn::win::Utf8ToWide(folder + "/");
        return;
    }
}

void TempSAXDirectory::CleanUp()
{
    if (m_lockFd < 0)
        return;
    if (!m_path.empty()) {
        std::string folder = hvn::win::ToFsPath(m_path);
        if (!folder.empty() && folder.back() == '/')
            folder.pop_back();
        if (DeleteFilesIn(folder))
            rmdir(folder.c_str());
        m_path.clear();
    }
    // The lock file goes while it is held, and then the base folder when no other writer
    // keeps a file in it: a program that is done leaves nothing in the temporary folder.
    hvn::win::ReleaseLockFile(hvn::win::Utf8ToWide(m_lockPath), m_lockFd);
    m_lockFd = -1;
    // Cutting at the last slash turns ".../hvn-sax-1000/Hvn_Writing_0.lock" into the base folder,
    // so this has to come before m_lockPath is cleared.
    rmdir(m_lockPath.substr(0, m_lockPath.rfind('/')).c_str());
    m_lockPath.clear();
}

} // namespace HvnSAX

void HvnSAX::AppendDecimal(std::wstring& out, int64_t value)
{
    wchar_t digits[24];
    wchar_t* const end = digits + 24;
    wchar_t* p = end;
    // Negation in unsigned arithmetic also covers INT64_MIN, giving 9223372036854775808 where a
    // signed negation would overflow.
    uint64_t v = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    // Digits are filled in from the end: -305 stores 5, 0, 3 and then the sign. The body runs at
    // least once, so 0 yields "0".
    do {
        *--p = static_cast<wchar_t>(L'0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (value < 0)
        *--p = L'-';
    out.append(p, end);
}
