/*
 * Builds mutexes and events shared between processes out of flock and small files whose paths come
 * from NamedObjectPath. A mutex is one locked descriptor plus a recursion count kept in the
 * object. An event uses two files: the guard tells whether a handle is alive, and the state file
 * holds two characters, '0' or '1' for the signal and 'm' or 'a' for manual or automatic reset.
 * The constructor settles the guard first, since that decides whether existing state is kept or
 * overwritten.
 */
#include "platform/win/system/NamedObjects.h"

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

#include "platform/win/CodePage.h"
#include "platform/win/Errors.h"
#include "platform/win/files/Paths.h"

namespace hvn::win {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Real time, whatever the process clock: another process sets what we wait for.
void Pause()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

bool Expired(SteadyClock::time_point start, DWORD ms)
{
    // INFINITE never expires. With 0 the first check already expires, and as the wait loops check
    // only after an attempt, a zero wait still tries once.
    return ms != INFINITE && SteadyClock::now() - start >= std::chrono::milliseconds(ms);
}

int OpenFile(const std::string& path)
{
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

// flock retried across signals.
int Flock(int fd, int op)
{
    int r;
    do
        r = ::flock(fd, op);
    while (r != 0 && errno == EINTR);
    return r;
}

} // namespace

std::string NamedObjectPath(const std::wstring& name, const char* suffix)
{
    const std::string folder = UserConfigFolder() + "/objects";
    MakeFolders(folder);
    // Every character that is not plainly safe becomes its hexadecimal code, so distinct
    // names stay distinct and none reaches another folder.
    std::string file;
    // A space becomes "%20.". The dot ends the code, as the number of digits varies: without it,
    // character 2 followed by the digit 0 would read the same as a space.
    for (wchar_t c : name) {
        if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_' || c == L'-')
            file += char(c);
        else {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%%%X.", unsigned(c));
            file += buf;
        }
    }
    // A file name has room for 255 bytes: a long name keeps its start and a hash of the rest.
    if (file.size() > 160) {
        uint64_t hash = 14695981039346656037ull; // FNV-1a over the whole encoded name
        for (unsigned char c : file)
            hash = (hash ^ c) * 1099511628211ull;
        char tail[24];
        std::snprintf(tail, sizeof tail, "~%016llx", static_cast<unsigned long long>(hash));
        // 128 characters, the '~' and 16 hexadecimal digits make 145, which leaves room for the
        // suffix. A '~' in a name is itself encoded, so a shortened name cannot equal a short one.
        file = file.substr(0, 128) + tail;
    }
    return folder + "/" + file + suffix;
}

// ---------------------------------------------------------------- NamedMutex

NamedMutex::NamedMutex(const std::wstring& name)
{
    m_fd = OpenFile(NamedObjectPath(name, ".mutex"));
    if (m_fd < 0)
        SetLastError(ErrnoToWin32(errno));
}

NamedMutex::~NamedMutex()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// The lock belongs to the descriptor this object opened, so two objects of the same name exclude
// each other even within one process.
DWORD NamedMutex::Lock(DWORD ms)
{
    if (m_fd < 0)
        return WAIT_FAILED;
    // Already held here: only the count grows, and as many Unlock calls are needed before the file
    // lock is released.
    if (m_count > 0) {
        ++m_count;
        return WAIT_OBJECT_0;
    }
    if (ms == INFINITE) {
        if (Flock(m_fd, LOCK_EX) != 0)
            return WAIT_FAILED;
        m_count = 1;
        return WAIT_OBJECT_0;
    }
    const auto start = SteadyClock::now();
    for (;;) {
        if (Flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            m_count = 1;
            return WAIT_OBJECT_0;
        }
        // EWOULDBLOCK means another holder and is worth another try; other errors end the wait.
        if (errno != EWOULDBLOCK)
            return WAIT_FAILED;
        if (Expired(start, ms))
            return WAIT_TIMEOUT;
        Pause();
    }
}

bool NamedMutex::Unlock()
{
    if (m_fd < 0 || m_count == 0)
        return false;
    if (--m_count == 0)
        Flock(m_fd, LOCK_UN);
    return true;
}

// ---------------------------------------------------------------- NamedEvent

NamedEvent::NamedEvent(const std::wstring& name, bool manualReset, bool initialState)
    : m_statePath(NamedObjectPath(name, ".event")), m_guardPath(NamedObjectPath(name, ".users"))
{
    m_guard = OpenFile(m_guardPath);
    if (m_guard < 0) {
        SetLastError(ErrnoToWin32(errno));
        return;
    }
    // Alone on the guard: no live handle, so whatever state file lies there is stale.
    const bool alone = Flock(m_guard, LOCK_EX | LOCK_NB) == 0;
    char state = 0, mode = 0;
    // An event counts as existing only if another handle holds the guard and both state characters
    // can be read. Otherwise the arguments of this call define it.
    m_existed = !alone && ReadState(state, mode);
    if (!m_existed)
        WriteState(initialState ? '1' : '0', manualReset ? 'm' : 'a');
    // Every handle holds the guard shared (a conversion from the exclusive lock when alone).
    Flock(m_guard, LOCK_SH);
    SetLastError(m_existed ? ERROR_ALREADY_EXISTS : 0);
}

NamedEvent::~NamedEvent()
{
    if (m_guard < 0)
        return;
    // The last handle removes the files.
    if (Flock(m_guard, LOCK_EX | LOCK_NB) == 0) {
        ::unlink(m_statePath.c_str());
        ::unlink(m_guardPath.c_str());
    }
    ::close(m_guard);
}

bool NamedEvent::WriteState(char state, char mode) const
{
    const int fd = OpenFile(m_statePath);
    if (fd < 0)
        return false;
    Flock(fd, LOCK_EX);
    const char bytes[2] = {state, mode};
    const bool ok = ::pwrite(fd, bytes, 2, 0) == 2;
    ::close(fd);
    return ok;
}

bool NamedEvent::ReadState(char& state, char& mode) const
{
    const int fd = ::open(m_statePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    Flock(fd, LOCK_SH);
    char bytes[2] = {0, 0};
    // A file with fewer than two bytes counts as unreadable, which makes Set and Reset fail rather
    // than guess the mode.
    const bool ok = ::pread(fd, bytes, 2, 0) == 2;
    ::close(fd);
    state = bytes[0];
    mode = bytes[1];
    return ok;
}

bool NamedEvent::Set()
{
    // The state is read first only to learn the mode, which must be written back unchanged beside
    // the new signal.
    char state = 0, mode = 'm';
    if (m_guard < 0 || !ReadState(state, mode))
        return false;
    return WriteState('1', mode);
}

bool NamedEvent::Reset()
{
    char state = 0, mode = 'm';
    if (m_guard < 0 || !ReadState(state, mode))
        return false;
    return WriteState('0', mode);
}

bool NamedEvent::IsSignalled() const
{
    // Looking does not consume the signal, even of an auto-reset event; only Wait does.
    char state = 0, mode = 0;
    return m_guard >= 0 && ReadState(state, mode) && state == '1';
}

DWORD NamedEvent::Wait(DWORD ms)
{
    if (m_guard < 0)
        return WAIT_FAILED;
    const auto start = SteadyClock::now();
    for (;;) {
        const int fd = ::open(m_statePath.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            return WAIT_FAILED;
        // Test and (for an auto-reset event) reset under one lock, so one waiter wins.
        Flock(fd, LOCK_EX);
        char bytes[2] = {0, 0};
        bool signalled = ::pread(fd, bytes, 2, 0) == 2 && bytes[0] == '1';
        if (signalled && bytes[1] == 'a') {
            const char cleared = '0';
            // Only the first byte is replaced, so the mode at offset 1 survives. If the write
            // fails the signal is not taken, and the loop goes on as if unsignalled.
            signalled = ::pwrite(fd, &cleared, 1, 0) == 1;
        }
        ::close(fd);
        if (signalled)
            return WAIT_OBJECT_0;
        if (Expired(start, ms))
            return WAIT_TIMEOUT;
        Pause();
    }
}

bool NamedEventExists(const std::wstring& name)
{
    const std::string guard = NamedObjectPath(name, ".users");
    const int fd = ::open(guard.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // Live handles hold the guard shared, so an exclusive lock is refused while one exists. A
    // guard file without a holder does not count as an event, and a lock gained by this test ends
    // with the close.
    const bool inUse = Flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return inUse;
}

} // namespace hvn::win
