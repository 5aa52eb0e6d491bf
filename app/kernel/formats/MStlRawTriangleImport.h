#pragma once
// Binary STL streamed triangle by triangle from a source into a target that adds them to
// a mesh, with the header's material and flags handed back.
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include "kernel/formats/MStlFiles.h"

class MFile;
class MStlBase;
class IncrementalProgress;
class MStlBulkTriangleInsert;

struct StlRawTriangle {
    int32_t corners[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    uint32_t colour = 0x80FFFFFFu;
};

// Decodes `n` binary STL records (50 bytes each, little-endian) into internal corners, each
// coordinate as StlFileToInternal((value + offset) * units * scale) gives it, and their
// colours. `usable[i]` is false where a coordinate does not convert; that record's corners
// are then left undefined. Uses the processor's wide registers where it has them, with the
// same results bit for bit.
void DecodeBinaryStlRecords(const unsigned char* records, size_t n, const double offset[3], double units,
                            double scale, StlRawTriangle* out, bool* usable);

struct StlRawTriangleInfo {
    bool colourPresent = true;
    bool second = false;
    int32_t count = 0;
    bool boxValid = false;
    int32_t boxMin[3] = {INT_MAX, INT_MAX, INT_MAX};
    int32_t boxMax[3] = {INT_MIN, INT_MIN, INT_MIN};
};

struct StlImportPlacement {
    bool outOfRange = false;
    bool boxWanted = false;
    int32_t mode = 0; // 0 none, 1 always centre, 2 centre when out of range
    float target[3] = {0, 0, 0};
    float scale = 1.0f;
};

class IStlRawTriangleSource {
public:
    virtual ~IStlRawTriangleSource() = default;
    virtual void Begin(StlRawTriangleInfo& info) = 0;
    virtual bool Next(StlRawTriangle& t) = 0;
    virtual void End() = 0;
};

class IStlRawTriangleTarget {
public:
    virtual ~IStlRawTriangleTarget() = default;
    virtual void Begin(const StlRawTriangleInfo& info) = 0;
    virtual bool Add(const StlRawTriangle& t) = 0;
    virtual void End() = 0;
};

class MStlRawTriangleSourceBinaryStlFile : public IStlRawTriangleSource {
public:
    explicit MStlRawTriangleSourceBinaryStlFile(const std::wstring& fileName);
    explicit MStlRawTriangleSourceBinaryStlFile(MFile* file);
    ~MStlRawTriangleSourceBinaryStlFile() override;

    void Begin(StlRawTriangleInfo& info) override;
    bool Next(StlRawTriangle& t) override;
    void End() override;

    StlImportPlacement placement;
    // What the header says, once it was read (a file at position 0); null otherwise. The
    // mesh applies it by its one rule (MStlBase::ApplyHeaderAttributes).
    const StlHeaderAttributes* GetHeaderAttributes() const { return m_headerRead ? &m_attributes : nullptr; }
    int64_t GetRecordCount() const { return m_records; }
    // Whether the file was given open or could be opened.
    bool IsOpen() const { return m_open; }
    // The count at byte 80, and whether the file holds fewer whole records than it says.
    uint32_t GetCountField() const { return m_countField; }
    bool IsShorterThanCount() const { return m_shorterThanCount; }
    // Records read so far, and those of them left out for a coordinate the mesh cannot hold.
    int64_t GetRecordsRead() const { return m_index - m_unreadTail; }
    int64_t GetUnusableRecords() const { return m_unusable; }

private:
    bool ReadBlock();
    // Scans the records for their box, then judges the range and the centring offsets.
    void PlaceFromExtent(int64_t size);

    std::wstring m_name;
    MFile* m_file = nullptr;
    bool m_ownsFile = false;
    bool m_open = false;
    bool m_bufferWidened = false;
    int64_t m_records = 0;
    int64_t m_start = 0;
    unsigned char m_header[80] = {};
    StlHeaderAttributes m_attributes;
    bool m_headerRead = false;
    float m_offset[3] = {0, 0, 0};
    float m_scale = 1.0f;
    float m_boxMin[3] = {0, 0, 0}, m_boxMax[3] = {0, 0, 0};
    bool m_boxScanned = false;
    double m_units = 10000;
    int64_t m_index = 0;
    uint32_t m_countField = 0;
    bool m_shorterThanCount = false;
    int64_t m_unusable = 0;
    // Records counted but not in the file (it ended early).
    int64_t m_unreadTail = 0;
    // Records are read and decoded in blocks; m_blockPos/m_blockEnd count records of m_block.
    std::unique_ptr<unsigned char[]> m_block;
    std::unique_ptr<StlRawTriangle[]> m_decoded;
    std::unique_ptr<bool[]> m_usable;
    size_t m_blockPos = 0, m_blockEnd = 0;
};

// Adds raw triangles to a mesh in the standard storage state, all at once at the end: equal
// corners become one point (the mesh's own rule), whatever order they come in.
class MStlRawTriangleTargetStandard : public IStlRawTriangleTarget {
public:
    explicit MStlRawTriangleTargetStandard(MStlBase* mesh);
    ~MStlRawTriangleTargetStandard() override;
    void Begin(const StlRawTriangleInfo& info) override;
    bool Add(const StlRawTriangle& t) override;
    void End() override;

private:
    MStlBase* m_mesh;
    bool m_keepColours = false;
    std::unique_ptr<MStlBulkTriangleInsert> m_bulk;
};

// Adds raw triangles to a mesh in compact storage: three new points per triangle.
class MStlRawTriangleTargetCompact : public IStlRawTriangleTarget {
public:
    explicit MStlRawTriangleTargetCompact(MStlBase* mesh) : m_mesh(mesh) {}
    void Begin(const StlRawTriangleInfo& info) override;
    bool Add(const StlRawTriangle& t) override;
    void End() override;

private:
    MStlBase* m_mesh;
    bool m_keepColours = false;
};

// Writes raw triangles into the mesh's on-disk store: three new points per triangle.
class MStlRawTriangleTargetOnDisk : public IStlRawTriangleTarget {
public:
    explicit MStlRawTriangleTargetOnDisk(MStlBase* mesh) : m_mesh(mesh) {}
    void Begin(const StlRawTriangleInfo& info) override;
    bool Add(const StlRawTriangle& t) override;
    void End() override;

private:
    MStlBase* m_mesh;
    bool m_keepColours = false;
    bool m_open = false;
};

// Chooses the concrete target for the mesh's storage state at every Begin.
class MStlRawTriangleTargetStlBase : public IStlRawTriangleTarget {
public:
    explicit MStlRawTriangleTargetStlBase(MStlBase* mesh) : m_mesh(mesh) {}
    void Begin(const StlRawTriangleInfo& info) override;
    bool Add(const StlRawTriangle& t) override { return m_target && m_target->Add(t); }
    void End() override
    {
        if (m_target)
            m_target->End();
    }

private:
    MStlBase* m_mesh;
    std::shared_ptr<IStlRawTriangleTarget> m_target;
};

class MStlRawTriangleImporter {
public:
    void SetProgress(IncrementalProgress* progress) { m_progress = progress; }
    void SetTarget(std::shared_ptr<IStlRawTriangleTarget> target) { m_target = std::move(target); }
    void SetFile(MFile* file) { m_file = file; }
    void SetFileName(const std::wstring& name) { m_name = name; }
    void SetPlacement(const StlImportPlacement& p) { m_placement = p; }
    bool Run();
    MStlRawTriangleSourceBinaryStlFile* GetSource() const { return m_binary; }
    const StlImportPlacement& GetPlacement() const { return m_placement; }
    // Triangles the target did not take (two corners coincide).
    int64_t GetRefusedTriangles() const { return m_refused; }

private:
    IncrementalProgress* m_progress = nullptr;
    MFile* m_file = nullptr;
    std::wstring m_name;
    StlImportPlacement m_placement;
    std::shared_ptr<IStlRawTriangleTarget> m_target;
    std::shared_ptr<IStlRawTriangleSource> m_source;
    MStlRawTriangleSourceBinaryStlFile* m_binary = nullptr;
    int64_t m_refused = 0;
};
