#include "kernel/mesh/storage/MProcessSlots.h"
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <mutex>
#include <vector>
#include "platform/win/CodePage.h"
#include "platform/win/system/Environment.h"
#include "platform/win/Errors.h"
#include "platform/win/files/LockFile.h"

namespace StlProcessSlots {

namespace {
std::string LockPath(const std::string& folder, const std::string& base, uint32_t slot)
{
    return folder + base + std::to_string(slot) + ".lock";
}

// What the process has to give back as it ends. Never destroyed: the release runs after
// the static objects are.
struct Held {
    std::mutex mutex;
    std::vector<std::string> folders; // in the order they were first handed out
    std::vector<std::pair<std::string, int>> locks;
    // A forked child shares the parent's locks and folders but gives back none of them.
    pid_t owner = ::getpid();
};

Held* g_held = nullptr;
std::once_flag g_heldMade;

Held& H()
{
    std::call_once(g_heldMade, [] { g_held = new Held; });
    return *g_held;
}

void Remember(const std::string& folder)
{
    Held& h = H();
    std::lock_guard<std::mutex> lock(h.mutex);
    if (h.owner != ::getpid())
        return;
    for (const std::string& known : h.folders)
        if (known == folder)
            return;
    h.folders.push_back(folder);
}

// A function of the library's end runs after every handler the program's exit calls, the
// static objects' destructors among them.
__attribute__((destructor)) void ReleaseAtEnd()
{
    // A process that never claimed anything has nothing to give back; making the record
    // now, as the library is unloaded, would only leave it behind unreachable.
    if (g_held)
        ReleaseProcessSlots();
}

// Makes the folder (when missing) and tells whether it is ours alone.
bool MakeOwnFolder(const std::string& f)
{
    ::mkdir(f.c_str(), 0700);
    struct stat st;
    return ::lstat(f.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}
} // namespace

void ReleaseProcessSlots()
{
    Held& h = H();
    std::lock_guard<std::mutex> lock(h.mutex);
    if (h.owner != ::getpid())
        return;
    for (const auto& [path, fd] : h.locks)
        hvn::win::ReleaseLockFile(hvn::win::Utf8ToWide(path), fd);
    h.locks.clear();
    // Only an empty folder goes: another process's files keep it.
    for (auto it = h.folders.rbegin(); it != h.folders.rend(); ++it)
        ::rmdir(it->c_str());
    h.folders.clear();
}

std::string PrivateTempFolder(const std::string& name)
{
    wchar_t buffer[4096];
    const DWORD n = GetTempPathW(4096, buffer);
    std::string base = n > 0 && n < 4096 ? hvn::win::WideToUtf8(std::wstring(buffer, n)) : std::string("/tmp/");
    if (base.empty() || base.back() != '/')
        base += '/';
    // The shared temporary folder itself is never used: only a folder that is ours alone.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::string f = base + (attempt == 0 ? name : name + std::to_string(getuid()));
        if (MakeOwnFolder(f)) {
            Remember(f + "/");
            return f + "/";
        }
    }
    return std::string();
}

uint32_t ClaimSlot(const std::string& folder, const std::string& base)
{
    if (folder.empty())
        return 0;
    bool remade = false;
    for (uint32_t n = 1; n < 100000; ++n) {
        DWORD error = 0;
        const std::string path = LockPath(folder, base, n);
        const int fd = hvn::win::OpenLockFile(hvn::win::Utf8ToWide(path), error);
        if (fd >= 0) {
            // The descriptor stays open for the life of the process.
            Held& h = H();
            std::lock_guard<std::mutex> lock(h.mutex);
            if (h.owner == ::getpid())
                h.locks.emplace_back(path, fd);
            return n;
        }
        // The folder went with the end of the last process that used it, after we asked for it.
        if ((error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND) && !remade) {
            remade = true;
            std::string f = folder;
            f.pop_back();
            if (MakeOwnFolder(f)) {
                Remember(folder);
                --n;
                continue;
            }
        }
        if (error != ERROR_SHARING_VIOLATION)
            return 0;
    }
    return 0;
}

bool IsSlotAlive(const std::string& folder, const std::string& base, uint32_t slot)
{
    if (folder.empty())
        return false;
    const std::string path = LockPath(folder, base, slot);
    // No lock file: nobody ever held the slot (and asking leaves none behind).
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    DWORD error = 0;
    const int fd = hvn::win::OpenLockFile(hvn::win::Utf8ToWide(path), error);
    if (fd >= 0) {
        // Nobody's slot: its lock file need not stay.
        hvn::win::ReleaseLockFile(hvn::win::Utf8ToWide(path), fd);
        return false;
    }
    return error == ERROR_SHARING_VIOLATION;
}

bool ParseSlotFileName(const char* name, const char* prefix, uint32_t& a, uint32_t& b, const char* suffix)
{
    const size_t n = std::strlen(prefix);
    if (std::strncmp(name, prefix, n) != 0)
        return false;
    const char* p = name + n;
    auto number = [&p](uint32_t& out) {
        if (*p < '0' || *p > '9')
            return false;
        uint64_t v = 0;
        while (*p >= '0' && *p <= '9') {
            v = v * 10 + uint64_t(*p++ - '0');
            if (v > UINT32_MAX)
                return false;
        }
        out = uint32_t(v);
        return true;
    };
    if (!number(a) || *p++ != '_' || !number(b))
        return false;
    return std::strcmp(p, suffix) == 0;
}

bool RemoveOwnFile(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid() &&
           ::unlink(path.c_str()) == 0;
}

} // namespace StlProcessSlots
