#include "kernel/mesh/storage/MStlOnDiskStore.h"
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include "kernel/mesh/containers/MLittleEndian.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MProcessSlots.h"
#include "platform/win/CodePage.h"
#include "platform/win/system/Environment.h"
#include "platform/win/Errors.h"
#include "platform/win/files/LockFile.h"

namespace {

std::recursive_mutex& StoreLock()
{
    static std::recursive_mutex lock;
    return lock;
}

uint32_t g_ownSlot = 0;
uint32_t g_serial = 0;
bool g_cleaned = false;

// "~StlOnDisk_<slot>_<serial>.tmp" with two plain decimal numbers, else false.
bool ParseName(const char* name, uint32_t& slot, uint32_t& serial)
{
    return StlProcessSlots::ParseSlotFileName(name, "~StlOnDisk_", slot, serial, ".tmp");
}

} // namespace

std::string GetStlOnDiskFolder()
{
    static std::string folder = StlProcessSlots::PrivateTempFolder("~StlOnDisk~");
    return folder;
}

namespace {
std::string RequireFolder()
{
    std::string folder = GetStlOnDiskFolder();
    if (folder.empty())
        throw MStlOnDiskError("no private folder for the on-disk mesh store");
    return folder;
}
} // namespace

std::string NextStlOnDiskFileName()
{
    std::lock_guard<std::recursive_mutex> guard(StoreLock());
    const uint32_t slot = AcquireStlOnDiskSlot();
    return RequireFolder() + "~StlOnDisk_" + std::to_string(slot) + "_" + std::to_string(++g_serial) + ".tmp";
}

uint32_t AcquireStlOnDiskSlot()
{
    std::lock_guard<std::recursive_mutex> guard(StoreLock());
    if (g_ownSlot)
        return g_ownSlot;
    // Held for the life of the process.
    g_ownSlot = StlProcessSlots::ClaimSlot(RequireFolder(), "StlOnDiskMutex");
    if (g_ownSlot)
        return g_ownSlot;
    throw MStlOnDiskError("no slot for the on-disk mesh store");
}

bool IsStlOnDiskSlotAlive(uint32_t slot)
{
    std::lock_guard<std::recursive_mutex> guard(StoreLock());
    return StlProcessSlots::IsSlotAlive(GetStlOnDiskFolder(), "StlOnDiskMutex", slot);
}

void CleanupStaleStlOnDiskFiles()
{
    std::lock_guard<std::recursive_mutex> guard(StoreLock());
    if (g_cleaned)
        return;
    g_cleaned = true;
    const std::string folder = GetStlOnDiskFolder();
    if (folder.empty())
        return;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (dirent* e = ::readdir(dir)) {
        uint32_t slot, serial;
        if (!ParseName(e->d_name, slot, serial))
            continue;
        if (!((slot == g_ownSlot && serial > g_serial) || (slot != g_ownSlot && !IsStlOnDiskSlotAlive(slot))))
            continue;
        // Only our own plain files: never a folder, a link or another user's file.
        StlProcessSlots::RemoveOwnFile(folder + e->d_name);
    }
    ::closedir(dir);
}

MStlOnDiskStore::MStlOnDiskStore(MStlBase* mesh) : m_mesh(mesh)
{
    ResetBox();
    if (mesh)
        validSlot.RegisterCacheSlot(&mesh->GetTracker(TrackGeometry), L"Stl OnDisk Store");
}

MStlOnDiskStore::~MStlOnDiskStore()
{
    validSlot.UnregisterCacheSlot();
    Clear();
}

void MStlOnDiskStore::Clear()
{
    Reset();
    try {
        CloseFiles();
    } catch (const MStlOnDiskError&) {
    }
    if (m_named)
        for (const std::string& n : m_names)
            ::unlink(n.c_str());
    m_named = false;
    validSlot.Invalidate();
}

void MStlOnDiskStore::Reset()
{
    m_surfaces.clear();
    m_surfaceOf.clear();
    m_contours.clear();
    m_contourOf.clear();
    m_graphs.clear();
    m_graphOf.clear();
    m_currentGraph = SIZE_MAX;
    m_edgeCount = 0;
    m_currentSurface = nullptr;
    m_pointCount = m_triangleCount = 0;
    m_hasColors = m_hasExtra = false;
    m_colorStart = m_extraStart = 0;
    inverted = false;
    ResetBox();
}

void MStlOnDiskStore::ResetBox()
{
    for (int k = 0; k < 3; ++k) {
        m_min[k] = INT32_MAX;
        m_max[k] = INT32_MIN;
    }
}

void MStlOnDiskStore::GetBox(int32_t mn[3], int32_t mx[3]) const
{
    for (int k = 0; k < 3; ++k) {
        mn[k] = m_min[k];
        mx[k] = m_max[k];
    }
}

void MStlOnDiskStore::AssignNames()
{
    if (m_named)
        return;
    std::lock_guard<std::recursive_mutex> guard(StoreLock());
    AcquireStlOnDiskSlot();
    CleanupStaleStlOnDiskFiles();
    for (int k = 0; k < 3; ++k) {
        // Created exclusively: a name that exists (a leftover nobody could delete) is skipped.
        for (int attempt = 0;; ++attempt) {
            const std::string name = NextStlOnDiskFileName();
            const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd >= 0) {
                ::close(fd);
                m_names[k] = name;
                break;
            }
            if (errno != EEXIST || attempt > 1000) {
                const std::string why = std::strerror(errno);
                for (int j = 0; j < k; ++j)
                    ::unlink(m_names[j].c_str());
                throw MStlOnDiskError("cannot create the on-disk store file " + name + ": " + why);
            }
        }
    }
    m_named = true;
}

void MStlOnDiskStore::Open(const char* mode)
{
    for (int k = 0; k < 3; ++k) {
        // Rewriting starts on a fresh file: truncating one that still has data would make the
        // file system flush it on close (its replace-by-truncate safeguard), a disk wait per
        // conversion.
        int fd;
        if (mode[0] == 'w') {
            ::unlink(m_names[k].c_str());
            fd = ::open(m_names[k].c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        } else
            fd = ::open(m_names[k].c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        FILE* f = fd >= 0 ? ::fdopen(fd, mode[0] == 'w' ? "w+b" : "rb") : nullptr;
        if (!f) {
            if (fd >= 0)
                ::close(fd);
            const std::string why = std::strerror(errno);
            for (int j = 0; j < k; ++j) {
                std::fclose(m_files[j]);
                m_files[j] = nullptr;
            }
            throw MStlOnDiskError("cannot open the on-disk store file " + m_names[k] + ": " + why);
        }
        m_buffers[k].resize(1 << 20);
        std::setvbuf(f, m_buffers[k].data(), _IOFBF, m_buffers[k].size());
        m_files[k] = f;
    }
    m_triangleCursor = m_pointCursor = -1;
}

void MStlOnDiskStore::OpenForWriting(bool shared)
{
    Reset();
    CloseFiles();
    AssignNames();
    Open("w");
    verticesShared = shared;
    m_mode = 2;
    m_triangleCursor = 0;
}

void MStlOnDiskStore::OpenForReading()
{
    CloseFiles();
    if (!m_named)
        throw MStlOnDiskError("the on-disk store holds no files");
    Open("r");
    m_mode = 1;
}

void MStlOnDiskStore::CloseFiles()
{
    bool failed = false;
    for (FILE*& f : m_files) {
        if (f && std::fclose(f) != 0)
            failed = true;
        f = nullptr;
    }
    for (auto& b : m_buffers)
        std::vector<char>().swap(b);
    m_mode = 0;
    if (failed)
        throw MStlOnDiskError("writing the on-disk store failed");
}

void MStlOnDiskStore::Write(int k, const void* data, size_t n)
{
    if (!m_files[k] || m_mode != 2 || std::fwrite(data, 1, n, m_files[k]) != n)
        throw MStlOnDiskError("writing the on-disk store failed");
}

void MStlOnDiskStore::Read(int k, void* data, size_t n)
{
    if (!m_files[k] || std::fread(data, 1, n, m_files[k]) != n)
        throw MStlOnDiskError("reading the on-disk store failed");
}

void MStlOnDiskStore::Seek(int k, int64_t position)
{
    ++m_seeks;
    if (!m_files[k] || position < 0 || fseeko(m_files[k], off_t(position), SEEK_SET) != 0)
        throw MStlOnDiskError("seeking in the on-disk store failed");
}

int64_t MStlOnDiskStore::Tell(int k)
{
    const off_t p = m_files[k] ? ftello(m_files[k]) : off_t(-1);
    if (p < 0)
        throw MStlOnDiskError("the on-disk store has no position");
    return int64_t(p);
}

void MStlOnDiskStore::WriteInt(int k, uint32_t v)
{
    unsigned char b[4];
    PutLE(b, v);
    Write(k, b, 4);
}

uint32_t MStlOnDiskStore::ReadInt(int k)
{
    unsigned char b[4];
    Read(k, b, 4);
    return GetLE(b);
}

uint32_t MStlOnDiskStore::WritePoint(int32_t x, int32_t y, int32_t z)
{
    unsigned char b[12];
    const uint32_t v[3] = {uint32_t(x), uint32_t(y), uint32_t(z)};
    for (int k = 0; k < 3; ++k)
        PutLE(b + 4 * k, v[k]);
    Write(0, b, 12);
    const int32_t p[3] = {x, y, z};
    for (int k = 0; k < 3; ++k) {
        m_min[k] = std::min(m_min[k], p[k]);
        m_max[k] = std::max(m_max[k], p[k]);
    }
    return m_pointCount++;
}

void MStlOnDiskStore::BeginSurface(const MStlSurface* s)
{
    // Other records (contours, graphs) may come between surfaces: keep the file position.
    m_surfaces.push_back(Group{s, 0, m_files[1] ? Tell(1) : int64_t(m_triangleCount) * 12});
    m_surfaceOf[s] = m_surfaces.size() - 1;
    m_currentSurface = &m_surfaces.back();
}

uint32_t MStlOnDiskStore::WriteTriangle(uint32_t a, uint32_t b, uint32_t c)
{
    if (!m_currentSurface)
        BeginSurface(nullptr);
    unsigned char buf[12];
    const uint32_t v[3] = {a, b, c};
    for (int k = 0; k < 3; ++k)
        PutLE(buf + 4 * k, v[k]);
    Write(1, buf, 12);
    ++m_currentSurface->count;
    return m_triangleCount++;
}

void MStlOnDiskStore::BeginColors()
{
    m_hasColors = true;
    m_colorStart = Tell(2);
}

void MStlOnDiskStore::WriteColor(uint32_t colour)
{
    WriteInt(2, colour);
}

void MStlOnDiskStore::BeginContour(const void* key)
{
    m_contours.push_back(Group{key, 0, Tell(1)});
    m_contourOf[key] = m_contours.size() - 1;
}

void MStlOnDiskStore::WriteContourIndex(int32_t index)
{
    if (m_contours.empty())
        throw MStlOnDiskError("contour index without a contour record");
    WriteInt(1, uint32_t(index));
    ++m_contours.back().count;
}

namespace {
void UnpackInPlace(uint32_t* v, size_t n);
} // namespace

bool MStlOnDiskStore::ReadContour(const void* key, std::vector<int32_t>& out)
{
    auto it = m_contourOf.find(key);
    if (it == m_contourOf.end())
        return false;
    const Group& g = m_contours[it->second];
    out.resize(size_t(std::max(0, g.count)));
    Seek(1, g.start);
    m_triangleCursor = -1;
    Read(1, out.data(), out.size() * 4);
    UnpackInPlace(reinterpret_cast<uint32_t*>(out.data()), out.size());
    return true;
}

void MStlOnDiskStore::BeginGraph(const void* key)
{
    m_graphs.push_back(Group{key, 0, Tell(1)});
    m_graphOf[key] = m_graphs.size() - 1;
    m_currentGraph = m_graphs.size() - 1;
}

uint32_t MStlOnDiskStore::WriteEdge(uint32_t a, uint32_t b)
{
    if (m_currentGraph >= m_graphs.size())
        throw MStlOnDiskError("graph edge without a graph record");
    const uint32_t v[2] = {a, b};
    WriteRecords(1, v, 2);
    ++m_graphs[m_currentGraph].count;
    return m_edgeCount++;
}

int32_t MStlOnDiskStore::SelectGraph(const void* key)
{
    auto it = m_graphOf.find(key);
    if (it == m_graphOf.end()) {
        m_currentGraph = SIZE_MAX;
        return 0;
    }
    m_currentGraph = it->second;
    return m_graphs[m_currentGraph].count;
}

void MStlOnDiskStore::ReadGraphEdges(uint32_t i, uint32_t n, uint32_t* ab)
{
    if (m_currentGraph >= m_graphs.size() || int64_t(i) + n > m_graphs[m_currentGraph].count)
        throw MStlOnDiskError("edge outside the graph record");
    const int64_t at = m_graphs[m_currentGraph].start + int64_t(i) * 8;
    if (at != m_triangleCursor)
        Seek(1, at);
    Read(1, ab, size_t(n) * 8);
    UnpackInPlace(ab, size_t(n) * 2);
    m_triangleCursor = at + int64_t(n) * 8;
}

void MStlOnDiskStore::BeginExtraBytes()
{
    m_hasExtra = true;
    m_extraStart = Tell(1);
}

void MStlOnDiskStore::WriteExtraByte(uint8_t b)
{
    Write(1, &b, 1);
}

void MStlOnDiskStore::ReadPoint(uint32_t i, int32_t& x, int32_t& y, int32_t& z)
{
    if (i >= m_pointCount)
        throw MStlOnDiskError("point index outside the on-disk store");
    if (int64_t(i) != m_pointCursor)
        Seek(0, int64_t(i) * 12);
    x = int32_t(ReadInt(0));
    y = int32_t(ReadInt(0));
    z = int32_t(ReadInt(0));
    m_pointCursor = int64_t(i) + 1;
}

int32_t MStlOnDiskStore::SelectSurface(const MStlSurface* s)
{
    auto it = m_surfaceOf.find(s);
    if (it == m_surfaceOf.end())
        return 0;
    m_currentSurface = &m_surfaces[it->second];
    if (m_mode == 1) {
        Seek(1, m_currentSurface->start);
        m_triangleCursor = m_currentSurface->start;
    }
    return m_currentSurface->count;
}

void MStlOnDiskStore::ReadSurfaceTriangle(uint32_t i, uint32_t& a, uint32_t& b, uint32_t& c)
{
    if (!m_currentSurface || int64_t(i) >= m_currentSurface->count)
        throw MStlOnDiskError("triangle outside the surface record");
    const int64_t at = m_currentSurface->start + int64_t(i) * 12;
    if (at != m_triangleCursor)
        Seek(1, at);
    unsigned char buf[12];
    Read(1, buf, 12);
    uint32_t v[3];
    for (int j = 0; j < 3; ++j)
        v[j] = GetLE(buf + 4 * j);
    a = inverted ? v[1] : v[0];
    b = inverted ? v[0] : v[1];
    c = v[2];
    m_triangleCursor = at + 12;
}

bool MStlOnDiskStore::RewindColors()
{
    if (m_hasColors)
        Seek(2, m_colorStart);
    return m_hasColors;
}

uint32_t MStlOnDiskStore::ReadNextColor()
{
    return ReadInt(2);
}

bool MStlOnDiskStore::RewindExtraBytes()
{
    if (m_hasExtra) {
        Seek(1, m_extraStart);
        m_triangleCursor = -1;
    }
    return m_hasExtra;
}

uint8_t MStlOnDiskStore::ReadNextExtraByte()
{
    uint8_t b;
    Read(1, &b, 1);
    return b;
}

namespace {

// Only a big-endian machine packs records.
[[maybe_unused]] void Pack(const uint32_t* v, size_t n, unsigned char* out)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, v, n * 4);
        return;
    }
    for (size_t i = 0; i < n; ++i)
        PutLE(out + 4 * i, v[i]);
}

// In place: the bytes read into v become the values they encode.
void UnpackInPlace(uint32_t* v, size_t n)
{
    if constexpr (std::endian::native == std::endian::little)
        return;
    auto* in = reinterpret_cast<unsigned char*>(v);
    for (size_t i = 0; i < n; ++i) {
        v[i] = GetLE(in + 4 * i);
    }
}

} // namespace

void MStlOnDiskStore::WriteRecords(int k, const uint32_t* v, size_t n)
{
    if constexpr (std::endian::native == std::endian::little) {
        Write(k, v, n * 4);
    } else {
        m_scratch.resize(n * 4);
        Pack(v, n, m_scratch.data());
        Write(k, m_scratch.data(), m_scratch.size());
    }
}

void MStlOnDiskStore::WritePoints(const int32_t* xyz, uint32_t n)
{
    WriteRecords(0, reinterpret_cast<const uint32_t*>(xyz), size_t(n) * 3);
    for (uint32_t i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) {
            m_min[k] = std::min(m_min[k], xyz[3 * i + k]);
            m_max[k] = std::max(m_max[k], xyz[3 * i + k]);
        }
    m_pointCount += n;
}

void MStlOnDiskStore::WriteTriangles(const uint32_t* abc, uint32_t n)
{
    if (!m_currentSurface)
        BeginSurface(nullptr);
    WriteRecords(1, abc, size_t(n) * 3);
    m_currentSurface->count += int32_t(n);
    m_triangleCount += n;
}

void MStlOnDiskStore::ReadPoints(uint32_t first, uint32_t n, int32_t* xyz)
{
    if (uint64_t(first) + n > m_pointCount)
        throw MStlOnDiskError("point index outside the on-disk store");
    if (int64_t(first) != m_pointCursor)
        Seek(0, int64_t(first) * 12);
    Read(0, xyz, size_t(n) * 12);
    UnpackInPlace(reinterpret_cast<uint32_t*>(xyz), size_t(n) * 3);
    m_pointCursor = int64_t(first) + n;
}

void MStlOnDiskStore::ReadSurfaceTriangles(uint32_t i, uint32_t n, uint32_t* abc)
{
    if (!m_currentSurface || int64_t(i) + n > m_currentSurface->count)
        throw MStlOnDiskError("triangle outside the surface record");
    const int64_t at = m_currentSurface->start + int64_t(i) * 12;
    if (at != m_triangleCursor)
        Seek(1, at);
    Read(1, abc, size_t(n) * 12);
    UnpackInPlace(abc, size_t(n) * 3);
    if (inverted)
        for (uint32_t t = 0; t < n; ++t)
            std::swap(abc[3 * t], abc[3 * t + 1]);
    m_triangleCursor = at + int64_t(n) * 12;
}
