#include "kernel/mesh/storage/MProcessSlots.h"
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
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
} // namespace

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
        ::mkdir(f.c_str(), 0700);
        struct stat st;
        if (::lstat(f.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0)
            return f + "/";
    }
    return std::string();
}

uint32_t ClaimSlot(const std::string& folder, const std::string& base)
{
    if (folder.empty())
        return 0;
    for (uint32_t n = 1; n < 100000; ++n) {
        DWORD error = 0;
        const int fd = hvn::win::OpenLockFile(hvn::win::Utf8ToWide(LockPath(folder, base, n)), error);
        if (fd >= 0)
            return n; // the descriptor stays open for the life of the process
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
        hvn::win::CloseLockFile(fd);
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
