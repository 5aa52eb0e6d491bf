#include "model/operations/undo/UndoRecoveryManager.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "kernel/mesh/storage/MProcessSlots.h"
#include "platform/win/CodePage.h"
#include "platform/win/Errors.h"
#include "platform/win/files/LockFile.h"
#include "platform/win/files/Paths.h"
#include "platform/win/files/StateFolder.h"

namespace CorvanCore {

namespace {

constexpr const char* kMutexBase = "RPUndoMutex";
constexpr const char* kRecoveryPrefix = "CorvanRecoveryFile_";
constexpr const char* kUndoPrefix = "rps_";
constexpr const char* kExtension = ".tmp";
constexpr const char* kDamagedPrefix = "DamagedRecoveryFile_";
// Numbers beyond this are not looked at: no user runs that many instances.
constexpr uint32_t kMaxInstances = 100000;

std::string FsPath(const MFileName& name)
{
    return hvn::win::ToFsPath(std::wstring_view(name.GET()));
}

bool FileExists(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

// "<prefix><n><suffix>" with n plain decimal digits that fit in 32 bits.
bool ParseNumberedName(const char* name, const char* prefix, const char* suffix, uint32_t& number)
{
    const size_t p = std::strlen(prefix), s = std::strlen(suffix), n = std::strlen(name);
    if (n <= p + s || std::strncmp(name, prefix, p) != 0 || std::strcmp(name + n - s, suffix) != 0)
        return false;
    uint64_t v = 0;
    for (size_t i = p; i < n - s; ++i) {
        if (name[i] < '0' || name[i] > '9')
            return false;
        v = v * 10 + uint64_t(name[i] - '0');
        if (v > 0xFFFFFFFFu)
            return false;
    }
    number = uint32_t(v);
    return true;
}

std::vector<std::string> ListFolder(const std::string& folder)
{
    std::vector<std::string> names;
    if (folder.empty())
        return names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return names;
    while (dirent* e = ::readdir(dir))
        names.emplace_back(e->d_name);
    ::closedir(dir);
    return names;
}

} // namespace

UndoRecoveryManagerFile::UndoRecoveryManagerFile(std::unique_ptr<IRecoveryClient> client) : m_client(std::move(client))
{
    m_folder = hvn::win::PrivateStateFolder(FolderName);
    ChooseInstance();
    m_enabled = true;
}

UndoRecoveryManagerFile::~UndoRecoveryManagerFile()
{
    if (m_instance)
        DeleteInstanceFiles(m_instance);
    ReleaseNumber();
    m_client.reset();
}

MFileName UndoRecoveryManagerFile::RecoveryFileOf(uint32_t number) const
{
    const std::string path = m_folder + kRecoveryPrefix + std::to_string(number) + kExtension;
    return MFileName(hvn::win::Utf8ToWide(path).c_str());
}

bool UndoRecoveryManagerFile::TakeNumber(uint32_t number)
{
    DWORD error = 0;
    const int fd = hvn::win::OpenLockFile(hvn::win::Utf8ToWide(m_folder + kMutexBase + std::to_string(number) + ".lock"),
                                          error);
    if (fd < 0)
        return false;
    ReleaseNumber();
    m_instanceLock = fd;
    m_instance = number;
    m_recoveryFile = RecoveryFileOf(number);
    return true;
}

void UndoRecoveryManagerFile::ReleaseNumber()
{
    if (m_instanceLock >= 0)
        hvn::win::CloseLockFile(m_instanceLock);
    m_instanceLock = -1;
}

void UndoRecoveryManagerFile::ChooseInstance()
{
    ReleaseNumber();
    m_instance = 0;
    if (m_folder.empty())
        return;
    for (uint32_t n = 1; n < kMaxInstances; ++n) {
        // Held by a running instance: the lock refuses. Free but with a recovery file: a
        // crashed instance left it, and it stays for recovery.
        if (!TakeNumber(n))
            continue;
        if (!FileExists(FsPath(m_recoveryFile)))
            return;
        ReleaseNumber();
        m_instance = 0;
    }
}

uint32_t UndoRecoveryManagerFile::FindOrphanedInstance() const
{
    for (const std::string& name : ListFolder(m_folder)) {
        uint32_t n = 0;
        if (!ParseNumberedName(name.c_str(), kRecoveryPrefix, kExtension, n) || n == 0 || n == m_instance)
            continue;
        if (StlProcessSlots::IsSlotAlive(m_folder, kMutexBase, n))
            continue;
        // A run that ended before its first recovery point was written leaves the file
        // empty: there is no work to offer, and reading it would only fail at every start.
        struct stat st {};
        if (::stat((m_folder + name).c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0) {
            DeleteInstanceFiles(n);
            continue;
        }
        return n;
    }
    return 0;
}

void UndoRecoveryManagerFile::DeleteInstanceFiles(uint32_t number) const
{
    if (m_folder.empty() || number == 0)
        return;
    StlProcessSlots::RemoveOwnFile(FsPath(RecoveryFileOf(number)));
    // A point being written when the process died leaves its new file beside the old one,
    // and a client may keep notes beside it: both are named after it, with more after a dot.
    const std::string partial = std::string(kRecoveryPrefix) + std::to_string(number) + kExtension + ".";
    for (const std::string& name : ListFolder(m_folder)) {
        uint32_t a = 0, b = 0;
        if ((StlProcessSlots::ParseSlotFileName(name.c_str(), kUndoPrefix, a, b, kExtension) && a == number) ||
            name.compare(0, partial.size(), partial) == 0)
            StlProcessSlots::RemoveOwnFile(m_folder + name);
    }
}

void UndoRecoveryManagerFile::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (!enabled && m_instance)
        StlProcessSlots::RemoveOwnFile(FsPath(m_recoveryFile));
}

bool UndoRecoveryManagerFile::CheckForRecovery()
{
    if (!m_enabled || !m_client)
        return false;
    uint32_t found = FindOrphanedInstance();
    if (found == 0 || found == m_instance)
        return false;
    switch (m_client->AskToRecover()) {
    case RecoveryAnswer::Discard:
        DeleteInstanceFiles(found);
        return false;
    case RecoveryAnswer::Later:
        return false;
    case RecoveryAnswer::Recover:
        break;
    }
    if (!m_enabled)
        return false;
    found = FindOrphanedInstance();
    if (found == 0 || found == m_instance)
        return false;
    const uint32_t own = m_instance;
    if (!TakeNumber(found))
        return false;
    DeleteInstanceFiles(own);
    if (m_client->RestoreRecoveryFile(m_recoveryFile.GET()))
        return true;
    // Leaving it under its name would delete it at exit, or offer it at every start.
    const std::string kept = SetAsideUnreadable();
    m_client->ReportUnreadableRecoveryFile(hvn::win::Utf8ToWide(kept.empty() ? FsPath(m_recoveryFile) : kept));
    return false;
}

std::string UndoRecoveryManagerFile::SetAsideUnreadable() const
{
    const std::string from = FsPath(m_recoveryFile);
    for (uint32_t k = 1; k < kMaxInstances; ++k) {
        const std::string to =
            m_folder + kDamagedPrefix + std::to_string(m_instance) + "_" + std::to_string(k) + ".corvan";
        // Never over another kept file: link, then remove the old name.
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return to;
        }
        if (errno != EEXIST)
            return std::string();
    }
    return std::string();
}

bool UndoRecoveryManagerFile::SaveRecoveryPoint()
{
    if (!m_client || m_instance == 0)
        return false;
    // The file exists, for this user only, before the client writes into it (a project
    // writer truncating it keeps its mode); a link in its place is refused.
    const std::string path = FsPath(m_recoveryFile);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::fchmod(fd, 0600);
    ::close(fd);
    return m_client->SaveRecoveryFile(m_recoveryFile.GET());
}

bool UndoRecoveryManagerFile::GetNextUndoFileName(MFileName& name)
{
    if (m_folder.empty() || m_instance == 0)
        return false;
    const std::string path = m_folder + kUndoPrefix + std::to_string(m_instance) + "_" +
                             std::to_string(m_undoFileCounter++) + kExtension;
    name = MFileName(hvn::win::Utf8ToWide(path).c_str());
    return true;
}

} // namespace CorvanCore

namespace CorvanCore {

namespace {

class AbsentRecoveryClient : public IRecoveryClient {
public:
    bool SaveRecoveryFile(const std::wstring&) override { return false; }
    RecoveryAnswer AskToRecover() override { return RecoveryAnswer::Later; }
    bool RestoreRecoveryFile(const std::wstring&) override { return false; }
};

RecoveryClientFactory& Factory()
{
    static RecoveryClientFactory factory;
    return factory;
}

} // namespace

void SetRecoveryClientFactory(RecoveryClientFactory factory)
{
    Factory() = std::move(factory);
}

std::unique_ptr<IRecoveryClient> CreateRecoveryClient()
{
    if (Factory())
        if (std::unique_ptr<IRecoveryClient> client = Factory()())
            return client;
    return std::make_unique<AbsentRecoveryClient>();
}

} // namespace CorvanCore
