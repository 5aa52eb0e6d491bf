#pragma once
// The on-disk store of a mesh: three temporary files (points, triangles, colours) of 32-bit
// little-endian records, named per process slot and serial in the user's temporary folder,
// created exclusively. Every write, read and seek is checked; a failure throws.
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>
#include "kernel/mesh/tracking/MChangeTracker.h"

class MStlBase;
class MStlSurface;

class MStlOnDiskError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The process's slot (from 1), held by a lock file for the life of the process.
uint32_t AcquireStlOnDiskSlot();
// Whether a running process holds the slot.
bool IsStlOnDiskSlotAlive(uint32_t slot);
// Deletes files of slots that no running process holds (first call in a process only).
void CleanupStaleStlOnDiskFiles();
// The storage folder, ending in a separator; created (mode 0700) when missing. Empty when
// no private folder can be had: the store then refuses to open.
std::string GetStlOnDiskFolder();
// The next store file name of this process ("~StlOnDisk_<slot>_<serial>.tmp", serials from 1).
std::string NextStlOnDiskFileName();

class MStlOnDiskStore {
public:
    struct Group {
        const void* key;
        int32_t count;
        int64_t start;
    };

    explicit MStlOnDiskStore(MStlBase* mesh);
    MStlOnDiskStore(const MStlOnDiskStore&) = delete;
    MStlOnDiskStore& operator=(const MStlOnDiskStore&) = delete;
    ~MStlOnDiskStore();

    void OpenForWriting(bool verticesShared);
    void OpenForReading();
    void CloseFiles();
    void Reset();
    // Drops the records and deletes the files.
    void Clear();
    int GetMode() const { return m_mode; }
    bool HasFiles() const { return m_named; }

    uint32_t WritePoint(int32_t x, int32_t y, int32_t z);
    // n points (x, y, z each) in one write.
    void WritePoints(const int32_t* xyz, uint32_t n);
    // n triangles of the current surface in one write.
    void WriteTriangles(const uint32_t* abc, uint32_t n);
    // Points first .. first + n - 1 in one read.
    void ReadPoints(uint32_t first, uint32_t n, int32_t* xyz);
    // Triangles i .. i + n - 1 of the selected surface, orientation applied.
    void ReadSurfaceTriangles(uint32_t i, uint32_t n, uint32_t* abc);
    void BeginSurface(const MStlSurface* s);
    uint32_t WriteTriangle(uint32_t a, uint32_t b, uint32_t c);
    void BeginColors();
    void WriteColor(uint32_t colour);
    // Contour records after the triangles: a border contour's point indices, int32 each
    // (-1 for a point without index).
    void BeginContour(const void* key);
    void WriteContourIndex(int32_t index);
    // The stored indices of the contour; false when it has no record.
    bool ReadContour(const void* key, std::vector<int32_t>& out);
    bool HasContour(const void* key) const { return m_contourOf.count(key) != 0; }
    // Graph records: a graph's edges as two int32 point indices each.
    void BeginGraph(const void* key);
    uint32_t WriteEdge(uint32_t a, uint32_t b);
    // The graph's edge count, its record made current; 0 without one.
    int32_t SelectGraph(const void* key);
    // Edges i .. i + n - 1 of the selected graph (a, b each).
    void ReadGraphEdges(uint32_t i, uint32_t n, uint32_t* ab);
    const std::vector<Group>& GetGraphGroups() const { return m_graphs; }
    uint32_t GetEdgeCount() const { return m_edgeCount; }
    void BeginExtraBytes();
    void WriteExtraByte(uint8_t b);

    // Point i; sequential reads seek only once.
    void ReadPoint(uint32_t i, int32_t& x, int32_t& y, int32_t& z);
    int32_t SelectSurface(const MStlSurface* s);
    void ReadSurfaceTriangle(uint32_t i, uint32_t& a, uint32_t& b, uint32_t& c);
    bool RewindColors();
    uint32_t ReadNextColor();
    bool RewindExtraBytes();
    uint8_t ReadNextExtraByte();

    uint32_t GetPointCount() const { return m_pointCount; }
    uint32_t GetTriangleCount() const { return m_triangleCount; }
    const std::vector<Group>& GetSurfaceGroups() const { return m_surfaces; }
    bool HasColors() const { return m_hasColors; }
    bool HasExtraBytes() const { return m_hasExtra; }
    void GetBox(int32_t mn[3], int32_t mx[3]) const;
    void ResetBox();

    bool verticesShared = true;
    bool inverted = false;
    // Valid while the stored data still describe the mesh (any geometry change ends it).
    MCacheSlot validSlot;
    bool IsValid() { return m_named && validSlot.IsValid(); }

    const std::string& GetFileName(int k) const { return m_names[k]; }
    uint64_t GetSeekCount() const { return m_seeks; }

private:
    void AssignNames();
    void Open(const char* mode);
    void Write(int k, const void* data, size_t n);
    void Read(int k, void* data, size_t n);
    void Seek(int k, int64_t position);
    int64_t Tell(int k);
    void WriteInt(int k, uint32_t v);
    // n 32-bit values in file byte order, in one write.
    void WriteRecords(int k, const uint32_t* v, size_t n);
    uint32_t ReadInt(int k);

    MStlBase* m_mesh;
    bool m_named = false;
    std::string m_names[3];
    FILE* m_files[3] = {nullptr, nullptr, nullptr};
    std::vector<char> m_buffers[3];
    int m_mode = 0;
    uint32_t m_pointCount = 0;
    uint32_t m_triangleCount = 0;
    bool m_hasColors = false;
    int64_t m_colorStart = 0;
    bool m_hasExtra = false;
    int64_t m_extraStart = 0;
    std::vector<Group> m_surfaces;
    std::unordered_map<const void*, size_t> m_surfaceOf;
    Group* m_currentSurface = nullptr;
    std::vector<Group> m_graphs;
    std::unordered_map<const void*, size_t> m_graphOf;
    size_t m_currentGraph = SIZE_MAX;
    uint32_t m_edgeCount = 0;
    std::vector<Group> m_contours;
    std::unordered_map<const void*, size_t> m_contourOf;
    int64_t m_triangleCursor = -1; // record index the triangle file is at
    int64_t m_pointCursor = -1;
    int32_t m_min[3], m_max[3];
    uint64_t m_seeks = 0;
    std::vector<unsigned char> m_scratch;
};
