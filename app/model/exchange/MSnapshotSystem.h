#pragma once
// Snapshots: copies of meshes in native mesh file form, appended to shared temporary files
// of the process, so that a binary stream can refer to a mesh's state by a table index.
// A mesh that has not changed since its last snapshot is not written again; reading a
// reference restores the mesh only when it no longer equals the snapshot. References are
// valid only inside the process that wrote them.
//
// Across processes each process holds a slot ("StlSnapshotMutex<n>", a lock file held for
// its life in a private temporary folder); files of slots nobody holds are stale and go.
#include <cstdint>
#include <memory>
#include <string>
#include "kernel/mesh/tracking/MChangeTracker.h"
#include "kernel/mesh/tracking/MStlDependency.h"

class MFile;
class MStlBase;

namespace MSnapshotSystem {

class ISnapshot {
public:
    virtual ~ISnapshot() = default;
    // Both answer a native mesh file error code (0 success).
    virtual int32_t Store() = 0;
    virtual int32_t Restore() = 0;
};

// One temporary file; closed and deleted when its last holder lets go.
class SnapshotFile {
public:
    SnapshotFile(const std::wstring& name, std::unique_ptr<MFile> file);
    ~SnapshotFile();
    SnapshotFile(const SnapshotFile&) = delete;
    SnapshotFile& operator=(const SnapshotFile&) = delete;

    const std::wstring& GetName() const { return m_name; }
    MFile& GetFile() { return *m_file; }

private:
    std::wstring m_name;
    std::unique_ptr<MFile> m_file;
};

class SnapshotStl : public ISnapshot {
public:
    explicit SnapshotStl(MStlBase* mesh) : m_mesh(mesh) {}
    // Appends the mesh to the current snapshot file.
    int32_t Store() override;
    int32_t Restore() override { return Restore(m_mesh); }
    // Reads the stored state into `mesh`.
    int32_t Restore(MStlBase* mesh);

    const std::shared_ptr<SnapshotFile>& GetFile() const { return m_file; }
    int64_t GetOffset() const { return m_offset; }

private:
    std::shared_ptr<SnapshotFile> m_file;
    int64_t m_offset = -1;
    MStlBase* m_mesh;
};

// A mesh's current snapshot and whether it still equals the mesh. Not in the mesh's
// dependency list and never saved with the mesh.
class SnapshotStlDependency : public IStlDependency {
public:
    explicit SnapshotStlDependency(MStlBase* mesh);
    ~SnapshotStlDependency() override;

    // The current snapshot, taken anew when the mesh changed since; null when it cannot be
    // stored.
    std::shared_ptr<SnapshotStl> GetSnapshot();
    const std::shared_ptr<SnapshotStl>& GetCurrent() const { return m_current; }
    // Whether the current snapshot still equals the mesh.
    bool IsCurrentValid() { return m_slot.IsValid(); }

private:
    MStlBase* m_mesh;
    MCacheSlot m_slot;
    std::shared_ptr<SnapshotStl> m_current;
};

// Run once at start-up (later calls answer the slot claimed); 0 when no slot can be had.
uint32_t ClaimProcessSlot();
uint32_t GetProcessSlot();
bool IsProcessSlotAlive(uint32_t slot);
// The private folder of snapshot files and slot locks, ending in '/'; empty when none.
std::string GetSnapshotFolder();
// Deletes files of slots no process holds, and this process's files from an earlier life
// of its slot; once per process.
void CleanStaleSnapshotFiles();
// The file new snapshots go to; a new one once the current one holds the size limit.
std::shared_ptr<SnapshotFile> GetCurrentSnapshotFile();

int32_t RegisterSnapshot(const std::shared_ptr<ISnapshot>& snapshot);
// Null for an index that names no entry.
std::shared_ptr<ISnapshot> GetRegisteredSnapshot(int32_t index);
size_t GetRegisteredSnapshotCount();

// Writes the reference record (int32 index, int32 end position) in the stream's byte
// order, storing the mesh first when it changed. False on a failure (nothing registered).
bool WriteSnapshotReference(MFile& stream, MStlBase* mesh);
// Reads a reference and restores the mesh from it unless the mesh still equals that
// snapshot. 0, 7 for a bad or unreadable reference, or the native reader's error code.
int32_t ReadSnapshotReference(MFile& stream, MStlBase* mesh);

// Size from which a new file is started (100,000,000 bytes); 0 restores the default.
void SetSnapshotFileLimit(uint64_t bytes);

} // namespace MSnapshotSystem
