/*
 * Appends meshes to temporary files of this process and hands out table indexes through which a
 * stream can name a stored mesh state. Writing a reference asks the mesh's dependency for a
 * snapshot, which stores the mesh only when its cache slot is out of date, and then registers it.
 * Reading looks the index up and restores the mesh unless its current snapshot is that very one
 * and still valid. Slot, folder, current file and table sit in one static state, and each stored
 * snapshot shares ownership of its file.
 */
#include "model/exchange/MSnapshotSystem.h"
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <vector>
#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MProcessSlots.h"
#include "kernel/formats/MStlFileIO.h"
#include "platform/win/CodePage.h"

namespace MSnapshotSystem {

namespace {

constexpr uint64_t kDefaultFileLimit = 100000000;
constexpr const char* kMutexBase = "StlSnapshotMutex";
constexpr const char* kFilePrefix = "~SnapshotSystemFile_";

// Used only by the thread that runs the model.
struct State {
    bool slotClaimed = false;
    uint32_t slot = 1;
    std::string folder;
    uint32_t fileCounter = 0;
    std::shared_ptr<SnapshotFile> current;
    bool cleaned = false;
    // Entries are only ever appended, so an index keeps its meaning for the life of the process.
    // Each entry also keeps its snapshot, and with it the temporary file, alive.
    std::vector<std::shared_ptr<ISnapshot>> table;
    uint64_t limit = kDefaultFileLimit;
};

State& S()
{
    static State state;
    return state;
}

std::string Padded(uint32_t v, size_t width)
{
    // Pads but does not cut: 7 at width 2 gives 07, while 123 stays 123.
    std::string s = std::to_string(v);
    return s.size() < width ? std::string(width - s.size(), '0') + s : s;
}

} // namespace

SnapshotFile::SnapshotFile(const std::wstring& name, std::unique_ptr<MFile> file)
    : m_name(name), m_file(std::move(file))
{
}

SnapshotFile::~SnapshotFile()
{
    // The file is dereferenced unchecked, so a SnapshotFile has to be built with a non-null one.
    // It is closed before its name is removed.
    m_file->CLOSE();
    m_file.reset();
    StlProcessSlots::RemoveOwnFile(hvn::win::WideToUtf8(m_name));
}

std::string GetSnapshotFolder()
{
    State& s = S();
    // An empty answer is not kept, so a folder that could not be had is asked for again on the
    // next call.
    if (s.folder.empty())
        s.folder = StlProcessSlots::PrivateTempFolder("~StlSnapshot~");
    return s.folder;
}

uint32_t ClaimProcessSlot()
{
    State& s = S();
    if (s.slotClaimed)
        return s.slot;
    // Set before the claim, so a failed claim (slot 0) is remembered too and not tried again.
    s.slotClaimed = true;
    // A slot taken by another process between our look and our claim is skipped, so no
    // two live processes ever share one.
    s.slot = StlProcessSlots::ClaimSlot(GetSnapshotFolder(), kMutexBase);
    return s.slot;
}

uint32_t GetProcessSlot()
{
    return ClaimProcessSlot();
}

bool IsProcessSlotAlive(uint32_t slot)
{
    return StlProcessSlots::IsSlotAlive(GetSnapshotFolder(), kMutexBase, slot);
}

void CleanStaleSnapshotFiles()
{
    State& s = S();
    if (s.cleaned)
        return;
    s.cleaned = true;
    const std::string folder = GetSnapshotFolder();
    DIR* dir = folder.empty() ? nullptr : ::opendir(folder.c_str());
    if (!dir)
        return;
    const uint32_t own = ClaimProcessSlot();
    while (dirent* e = ::readdir(dir)) {
        uint32_t slot, number;
        // Names that do not parse are not ours to judge.
        if (!StlProcessSlots::ParseSlotFileName(e->d_name, kFilePrefix, slot, number, ".tmp"))
            continue;
        // This process numbers its files upward from 0, so own-slot files at or above the counter
        // are left from an earlier holder: with the counter at 3, file 2 stays and file 3 goes.
        // For another slot, all depends on whether a process still holds it.
        const bool stale = slot == own ? number >= s.fileCounter : !IsProcessSlotAlive(slot);
        if (stale)
            StlProcessSlots::RemoveOwnFile(folder + e->d_name);
    }
    ::closedir(dir);
}

namespace {

std::shared_ptr<SnapshotFile> CreateSnapshotFile()
{
    State& s = S();
    const uint32_t slot = ClaimProcessSlot();
    const std::string folder = GetSnapshotFolder();
    if (!slot || folder.empty())
        return nullptr;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // The counter moves on with each attempt, so a taken name leads to the next number. Slot 1
        // and counter 0 give ~SnapshotSystemFile_01_00000.tmp.
        const std::string path =
            folder + kFilePrefix + Padded(slot, 2) + "_" + Padded(s.fileCounter++, 5) + ".tmp";
        // Created here and now, or not used: a file of that name is someone else's business.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return nullptr;
        }
        ::close(fd);
        const std::wstring wide = hvn::win::Utf8ToWide(path);
        auto file = std::make_unique<MFile>(0x40000);
        // The empty file already exists on disk here, so a failed open has to remove it again.
        if (!file->OPEN_UPDATE(MFileName(wide.c_str()))) {
            StlProcessSlots::RemoveOwnFile(path);
            return nullptr;
        }
        return std::make_shared<SnapshotFile>(wide, std::move(file));
    }
    return nullptr;
}

} // namespace

std::shared_ptr<SnapshotFile> GetCurrentSnapshotFile()
{
    State& s = S();
    uint64_t size = 0;
    if (s.current) {
        MFile& f = s.current->GetFile();
        // When the end cannot be found, the size counts as the limit, which forces a new file. The
        // limit is tested before a mesh is appended, so the last mesh in a file may carry it past
        // the limit.
        size = f.SEEK(0, 2) ? uint64_t(f.TELL()) : s.limit;
    }
    if (!s.current || size >= s.limit) {
        CleanStaleSnapshotFiles();
        // A failed creation leaves null, so the next call tries again. The file replaced here
        // lives on while snapshots hold it.
        s.current = CreateSnapshotFile();
    }
    return s.current;
}

void SetSnapshotFileLimit(uint64_t bytes)
{
    S().limit = bytes ? bytes : kDefaultFileLimit;
}

int32_t SnapshotStl::Store()
{
    m_file = GetCurrentSnapshotFile();
    if (!m_file || !m_mesh)
        return NATIVE_FORMAT;
    MFile& f = m_file->GetFile();
    // A Restore may have left the position anywhere in the shared file, so appending seeks the end
    // first. The offset noted next is where Restore begins.
    if (!f.SEEK(0, 2))
        return NATIVE_FORMAT;
    m_offset = f.TELL();
    MStlFileIO io;
    io.BindMesh(m_mesh);
    io.SetStream(&f);
    return io.Write();
}

int32_t SnapshotStl::Restore(MStlBase* mesh)
{
    if (!m_file || m_offset < 0 || !mesh)
        return NATIVE_FORMAT;
    MFile& f = m_file->GetFile();
    f.FLUSH();
    if (!f.SEEK(m_offset, 0))
        return NATIVE_FORMAT;
    MStlFileIO io;
    io.BindMesh(mesh);
    io.SetStream(&f);
    // The parts are read in file order: header, options from version 1.4 on, then the mesh. The
    // first error ends the restore.
    if (int32_t e = io.ReadHeader())
        return e;
    if (io.IsVersionAtLeast(1, 4))
        if (int32_t e = io.ReadOptions())
            return e;
    return io.ReadMesh(mesh);
}

SnapshotStlDependency::SnapshotStlDependency(MStlBase* mesh) : IStlDependency(nullptr), m_mesh(mesh)
{
    if (mesh)
        m_slot.RegisterCacheSlot(&mesh->GetTracker(TrackGeometry), L"SnapShot");
}

SnapshotStlDependency::~SnapshotStlDependency()
{
    m_current.reset();
    m_slot.UnregisterCacheSlot();
}

std::shared_ptr<SnapshotStl> SnapshotStlDependency::GetSnapshot()
{
    if (!m_mesh)
        return nullptr;
    if (!m_slot.IsValid()) {
        auto snapshot = std::make_shared<SnapshotStl>(m_mesh);
        if (snapshot->Store() != NATIVE_OK)
            return nullptr;
        // Replaced only after a successful store, so a failure keeps the earlier snapshot and
        // leaves the slot invalid for another try.
        m_current = std::move(snapshot);
        // Writing may have refreshed cached values of the mesh; that is no change.
        m_slot.Validate();
    }
    return m_current;
}

int32_t RegisterSnapshot(const std::shared_ptr<ISnapshot>& snapshot)
{
    State& s = S();
    s.table.push_back(snapshot);
    return int32_t(s.table.size() - 1);
}

std::shared_ptr<ISnapshot> GetRegisteredSnapshot(int32_t index)
{
    State& s = S();
    if (index < 0 || size_t(index) >= s.table.size())
        return nullptr;
    return s.table[size_t(index)];
}

size_t GetRegisteredSnapshotCount()
{
    return S().table.size();
}

namespace {
SnapshotStlDependency* DependencyOf(MStlBase* mesh)
{
    auto* entry = MStlDependency<SnapshotStlDependency>::GetOrCreate(mesh);
    return entry ? entry->data : nullptr;
}
} // namespace

bool WriteSnapshotReference(MFile& stream, MStlBase* mesh)
{
    if (!mesh)
        return false;
    const int64_t p0 = stream.TELL();
    // Holds the record's place until the index is known. With p0 at 100 the stream then stands at
    // 108, the position stored as the second number and returned to at the end.
    const int32_t zeros[2] = {0, 0};
    if (p0 < 0 || stream.WRITE(zeros, 2) != 2)
        return false;
    SnapshotStlDependency* dependency = DependencyOf(mesh);
    std::shared_ptr<SnapshotStl> snapshot = dependency ? dependency->GetSnapshot() : nullptr;
    if (!snapshot)
        return false;
    const int64_t p1 = stream.TELL();
    if (!stream.SEEK(p0, 0))
        return false;
    // Every reference gets an entry of its own, also for a snapshot already in the table.
    const int32_t record[2] = {RegisterSnapshot(snapshot), int32_t(uint32_t(uint64_t(p1)))};
    return stream.WRITE(record, 2) == 2 && stream.SEEK(p1, 0);
}

int32_t ReadSnapshotReference(MFile& stream, MStlBase* mesh)
{
    int32_t record[2];
    if (!mesh || stream.READ(record, 2) != 2)
        return NATIVE_FORMAT;
    // A stream of another process or a damaged one names no entry of ours.
    auto snapshot = std::dynamic_pointer_cast<SnapshotStl>(GetRegisteredSnapshot(record[0]));
    if (!snapshot)
        return NATIVE_FORMAT;
    // The stream goes on right after the record: the recorded end position holds only
    // the low 32 bits of it.
    SnapshotStlDependency* dependency = DependencyOf(mesh);
    if (!dependency)
        return NATIVE_FORMAT;
    // Both tests are needed: a valid slot says only that the mesh equals its newest snapshot,
    // while the reference may name an older one.
    if (!dependency->IsCurrentValid() || dependency->GetCurrent() != snapshot)
        return snapshot->Restore(mesh);
    return NATIVE_OK;
}

} // namespace MSnapshotSystem
