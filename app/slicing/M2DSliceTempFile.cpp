#include "slicing/layers/M2DSliceTempFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "kernel/mesh/storage/MProcessSlots.h"
#include "platform/win/CodePage.h"
#include "platform/win/Format.h"

namespace {

constexpr const char* kSlotBase = "SliceStackMutex";
constexpr const char* kFolderName = "~SliceFile~";
constexpr const char* kFilePrefix = "~SliceFile_";

struct Registry {
    std::recursive_mutex mutex;
    bool folderKnown = false;
    std::string folder;
    bool instanceClaimed = false;
    uint32_t instance = 0;
    // File parts made by this process.
    std::set<std::wstring> names;
    // Files with an open stream, by access number.
    std::map<uint64_t, M2DSliceTempFile*> open;
    uint64_t accessCounter = 0;
    M2DSliceTempFile::Ptr currentShared;
    uint32_t sharedCount = 0;
    bool cleaned = false;
    bool exitHandler = false;
};

// Never destroyed: files held by objects of static storage may go after it would have.
Registry& R()
{
    static Registry* registry = new Registry;
    return *registry;
}

// "~SliceFile_<instance>_<strategy>_<index>.tmp" with plain decimal numbers.
bool ParseSliceFileName(const char* name, uint32_t& instance)
{
    const size_t n = std::strlen(name);
    const char* last = std::strrchr(name, '_');
    if (n < 5 || !last || std::strcmp(name + n - 4, ".tmp") != 0)
        return false;
    const char* p = last + 1;
    const char* end = name + n - 4;
    if (p == end)
        return false;
    for (; p < end; ++p)
        if (*p < '0' || *p > '9')
            return false;
    uint32_t strategy = 0;
    return StlProcessSlots::ParseSlotFileName(std::string(name, last).c_str(), kFilePrefix, instance, strategy, "");
}

void DropSharedFileAtExit()
{
    M2DSliceTempFile::Lock lock = M2DSliceTempFile::LockRegistry();
    R().currentShared.reset();
}

} // namespace

M2DSliceTempFile::Lock M2DSliceTempFile::LockRegistry()
{
    return Lock(R().mutex);
}

std::string M2DSliceTempFile::GetFolder()
{
    Lock lock = LockRegistry();
    Registry& r = R();
    if (!r.folderKnown) {
        r.folderKnown = true;
        r.folder = StlProcessSlots::PrivateTempFolder(kFolderName);
    }
    return r.folder;
}

uint32_t M2DSliceTempFile::GetInstanceNumber()
{
    Lock lock = LockRegistry();
    Registry& r = R();
    if (!r.instanceClaimed) {
        r.instanceClaimed = true;
        r.instance = StlProcessSlots::ClaimSlot(GetFolder(), kSlotBase);
    }
    return r.instance;
}

void M2DSliceTempFile::RemoveStaleSliceFiles()
{
    Lock lock = LockRegistry();
    Registry& r = R();
    if (r.cleaned)
        return;
    r.cleaned = true;
    const std::string folder = GetFolder();
    const uint32_t own = GetInstanceNumber();
    DIR* dir = folder.empty() ? nullptr : ::opendir(folder.c_str());
    if (!dir)
        return;
    while (dirent* e = ::readdir(dir)) {
        uint32_t instance = 0;
        // Names of other shapes are not ours to judge.
        if (!ParseSliceFileName(e->d_name, instance))
            continue;
        std::string part(e->d_name);
        part.resize(part.size() - 4);
        const bool stale = instance == own ? r.names.count(hvn::win::Utf8ToWide(part)) == 0
                                           : !StlProcessSlots::IsSlotAlive(folder, kSlotBase, instance);
        if (stale)
            StlProcessSlots::RemoveOwnFile(folder + e->d_name);
    }
    ::closedir(dir);
}

M2DSliceTempFile::Ptr M2DSliceTempFile::Create(uint32_t strategyNumber, uint32_t fileIndex)
{
    Lock lock = LockRegistry();
    RemoveStaleSliceFiles();
    Ptr file(new M2DSliceTempFile);
    const uint32_t instance = GetInstanceNumber();
    // Without a slot of our own the name could be another process's: such a file has no
    // path and never opens.
    if (instance != 0 && !GetFolder().empty()) {
        file->m_name = hvn::win::FormatW(L"~SliceFile_%02u_%05u_%04u", instance, strategyNumber, fileIndex);
        file->m_path = hvn::win::Utf8ToWide(GetFolder()) + file->m_name + L".tmp";
        R().names.insert(file->m_name);
    }
    return file;
}

M2DSliceTempFile::Ptr M2DSliceTempFile::GetCurrentSharedFile()
{
    Lock lock = LockRegistry();
    Registry& r = R();
    if (!r.exitHandler) {
        r.exitHandler = true;
        std::atexit(DropSharedFileAtExit);
    }
    if (!r.currentShared)
        r.currentShared = Create(SHARED_FILE_STRATEGY, r.sharedCount++);
    // Everything in the file went through this object, so its end is the file's length
    // without asking the file system each time a component is parked.
    if (r.currentShared->GetEnd() > int64_t(FILE_SIZE_LIMIT))
        r.currentShared = Create(SHARED_FILE_STRATEGY, r.sharedCount++);
    return r.currentShared;
}

M2DSliceTempFile::~M2DSliceTempFile()
{
    Lock lock = LockRegistry();
    // The file goes: what was gathered for it need not be written.
    m_gathered.clear();
    CloseStream();
    if (m_created)
        StlProcessSlots::RemoveOwnFile(hvn::win::WideToUtf8(m_path));
}

void M2DSliceTempFile::CloseStream()
{
    FlushGathered();
    m_gathered = {};
    m_window = {};
    if (m_accessNumber != 0)
        R().open.erase(m_accessNumber);
    m_accessNumber = 0;
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

bool M2DSliceTempFile::Access()
{
    Lock lock = LockRegistry();
    Registry& r = R();
    if (m_path.empty())
        return false;
    // Already the most recent one: nothing to reorder.
    if (m_fd >= 0 && m_accessNumber == r.accessCounter)
        return true;
    if (m_accessNumber != 0)
        r.open.erase(m_accessNumber);
    m_accessNumber = ++r.accessCounter;
    r.open.emplace(m_accessNumber, this);
    while (r.open.size() > MAX_OPEN_FILES)
        r.open.begin()->second->CloseStream();
    if (m_fd >= 0)
        return true;

    const std::string path = hvn::win::WideToUtf8(m_path);
    int fd = -1;
    if (!m_created) {
        // Made here and now or not at all: a file of that name is not ours to reuse.
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        m_created = fd >= 0;
    } else {
        // The folder is ours alone, so the name still leads to the file made before.
        fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) {
        CloseStream();
        return false;
    }
    m_fd = fd;
    return true;
}

bool M2DSliceTempFile::WriteThrough(int64_t position, const void* data, size_t bytes)
{
    const char* p = static_cast<const char*>(data);
    while (bytes > 0) {
        const ssize_t n = ::pwrite(m_fd, p, bytes, off_t(position));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        bytes -= size_t(n);
        position += n;
    }
    return true;
}

bool M2DSliceTempFile::ReadThrough(int64_t position, void* data, size_t bytes)
{
    char* p = static_cast<char*>(data);
    while (bytes > 0) {
        const ssize_t n = ::pread(m_fd, p, bytes, off_t(position));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        bytes -= size_t(n);
        position += n;
    }
    return true;
}

int64_t M2DSliceTempFile::ReadSome(int64_t position, void* data, size_t bytes)
{
    char* p = static_cast<char*>(data);
    size_t done = 0;
    while (done < bytes) {
        const ssize_t n = ::pread(m_fd, p + done, bytes - done, off_t(position + int64_t(done)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += size_t(n);
    }
    return int64_t(done);
}

bool M2DSliceTempFile::FlushGathered()
{
    if (m_gathered.empty())
        return !m_failed;
    if (m_failed || m_fd < 0 || !WriteThrough(m_gatheredAt, m_gathered.data(), m_gathered.size()))
        m_failed = true;
    m_gathered.clear();
    return !m_failed;
}

bool M2DSliceTempFile::Flush()
{
    Lock lock = LockRegistry();
    return FlushGathered();
}

void M2DSliceTempFile::DropWindowOver(int64_t position, size_t bytes)
{
    // The window holds bytes of the file; whatever these bytes replace goes from it.
    if (!m_window.empty() && position < m_windowAt + int64_t(m_window.size()) &&
        m_windowAt < position + int64_t(bytes))
        m_window.clear();
}

bool M2DSliceTempFile::WriteAt(int64_t position, const void* data, size_t bytes)
{
    Lock lock = LockRegistry();
    // Only small writes at the end are gathered.
    if (position != m_end || bytes >= BUFFER_SIZE)
        return WriteDirect(position, data, bytes);
    if (m_failed || !Access())
        return false;
    if (bytes == 0)
        return true;
    DropWindowOver(position, bytes);
    if (m_gathered.size() + bytes > BUFFER_SIZE && !FlushGathered())
        return false;
    if (m_gathered.empty()) {
        m_gathered.reserve(BUFFER_SIZE);
        m_gatheredAt = position;
    }
    const auto* p = static_cast<const unsigned char*>(data);
    m_gathered.insert(m_gathered.end(), p, p + bytes);
    m_end += int64_t(bytes);
    return true;
}

bool M2DSliceTempFile::WriteDirect(int64_t position, const void* data, size_t bytes)
{
    Lock lock = LockRegistry();
    if (position < 0 || m_failed || !Access())
        return false;
    if (bytes == 0)
        return true;
    DropWindowOver(position, bytes);
    if (!FlushGathered() || !WriteThrough(position, data, bytes))
        return false;
    m_end = std::max(m_end, position + int64_t(bytes));
    return true;
}

bool M2DSliceTempFile::ReadDirect(int64_t position, void* data, size_t bytes)
{
    Lock lock = LockRegistry();
    if (position < 0 || m_failed || !Access())
        return false;
    if (bytes == 0)
        return true;
    if (!m_gathered.empty() && position + int64_t(bytes) > m_gatheredAt && !FlushGathered())
        return false;
    return ReadThrough(position, data, bytes);
}

int64_t M2DSliceTempFile::Append(const void* data, size_t bytes)
{
    Lock lock = LockRegistry();
    const int64_t at = m_end;
    return WriteAt(at, data, bytes) ? at : -1;
}

bool M2DSliceTempFile::ReadAt(int64_t position, void* data, size_t bytes)
{
    Lock lock = LockRegistry();
    if (position < 0 || m_failed || !Access())
        return false;
    if (bytes == 0)
        return true;
    const int64_t last = position + int64_t(bytes);
    if (!m_gathered.empty() && last > m_gatheredAt && !FlushGathered())
        return false;
    if (!m_window.empty() && position >= m_windowAt && last <= m_windowAt + int64_t(m_window.size())) {
        std::memcpy(data, m_window.data() + (position - m_windowAt), bytes);
        return true;
    }
    // Large reads, and reads past what was written (which fail as short reads), go
    // straight to the file.
    if (bytes >= BUFFER_SIZE / 2 || last > m_end)
        return ReadThrough(position, data, bytes);
    // The window ends where the bytes still gathered begin.
    const int64_t onDisk = m_gathered.empty() ? m_end : m_gatheredAt;
    m_window.resize(size_t(std::min<int64_t>(onDisk - position, BUFFER_SIZE)));
    m_windowAt = position;
    if (!ReadThrough(position, m_window.data(), m_window.size())) {
        m_window.clear();
        return false;
    }
    std::memcpy(data, m_window.data(), bytes);
    return true;
}

const unsigned char* M2DSliceTempFile::View(int64_t position, size_t bytes)
{
    Lock lock = LockRegistry();
    if (position < 0 || bytes == 0 || bytes > BUFFER_SIZE || m_failed || !Access())
        return nullptr;
    const int64_t last = position + int64_t(bytes);
    if (last > m_end)
        return nullptr;
    if (!m_gathered.empty() && last > m_gatheredAt && !FlushGathered())
        return nullptr;
    if (m_window.empty() || position < m_windowAt || last > m_windowAt + int64_t(m_window.size())) {
        // The window ends where the bytes still gathered begin, or earlier where the file
        // does (it may have been cut short under us): what it got must hold the bytes.
        const int64_t onDisk = m_gathered.empty() ? m_end : m_gatheredAt;
        m_window.resize(size_t(std::min<int64_t>(onDisk - position, BUFFER_SIZE)));
        m_windowAt = position;
        const int64_t got = ReadSome(position, m_window.data(), m_window.size());
        m_window.resize(size_t(std::max<int64_t>(got, 0)));
        if (got < int64_t(bytes))
            return nullptr;
    }
    return m_window.data() + (position - m_windowAt);
}

int64_t M2DSliceTempFile::GetSize()
{
    Lock lock = LockRegistry();
    struct stat st {};
    if (!Access() || ::fstat(m_fd, &st) != 0)
        return -1;
    // Gathered bytes count: they are on their way.
    return std::max(int64_t(st.st_size), m_end);
}

size_t M2DSliceTempFile::GetOpenFileCount()
{
    Lock lock = LockRegistry();
    return R().open.size();
}
