#pragma once
// Many triangles added to a standard mesh at once, given by their corner coordinates.
// Equal corners become one point, as adding them one by one with AddPoint does, but
// without a node per corner: the corners meet in a hash table as they come, the distinct
// positions are sorted once, their nodes are made in the point list's order (walks along
// the list then run through memory in order), and triangles and fans are linked in one
// pass. The mesh ends as AddPoint and AddTriangle on the default surface would leave it:
// the same points, triangles in the order given, fans in triangle order, events 17 and 1
// in the same order when someone listens.
#include <cstdint>
#include <memory>
#include <vector>
#include "kernel/mesh/containers/MLargeArray.h"
#include "kernel/mesh/elements/MStlElementStores.h"
#include "kernel/mesh/elements/MStlTriangleList.h"

class MStlBase;
class MStlSurface;

// The normal CalculateStlNormal gives, bit for bit, mostly in double arithmetic: the
// cross product is exact in 64-bit integers, and each component's quotient, off by a few
// units in the last place of a double, rounds to the same float as the extended-precision
// one unless it lies near a float midpoint; then, and for corners too far apart for
// exact products, the extended computation runs.
bool CalculateStlNormalQuickly(const int32_t a[3], const int32_t b[3], const int32_t c[3], float normal[3]);
// The same for `n` triangles: corners[i] holds triangle i's nine coordinates (corner 0
// first), normals[i] receives its normal. Four at a time where the processor has wide
// registers, bit for bit the same.
void CalculateStlNormalsQuickly(const int32_t* const* corners, float* const* normals, size_t n);

class MStlBulkTriangleInsert {
public:
    // `expected`: the triangles announced; slots for them are made up front.
    MStlBulkTriangleInsert(MStlBase& mesh, int64_t expected);
    MStlBulkTriangleInsert(const MStlBulkTriangleInsert&) = delete;
    MStlBulkTriangleInsert& operator=(const MStlBulkTriangleInsert&) = delete;
    // Triangles taken but not finished go back to the store.
    ~MStlBulkTriangleInsert();

    // The triangle on three corners (x, y, z each, corner 0 first), or null when two
    // corners coincide (nothing is taken then). Its normal is `normal` when given, else
    // computed from the corners; its mask index is valid at once, its corners only after
    // Finish.
    MStlTriangle* Add(const int32_t corners[9], const float* normal = nullptr);
    // Points, fans and lists: the triangles join `surface` (the default surface for null)
    // in the order they were added. The mesh's trackers hear one change.
    void Finish(MStlSurface* surface = nullptr);
    uint32_t GetCount() const { return m_pending.GetCount(); }
    uint32_t GetDistinctCorners() const { return m_distinct; }

private:
    struct Key {
        int32_t x, y, z;
    };
    // A table slot holds a point's number + 1 (0 for an empty slot) in its low half and bits
    // of its position's hash in its high half: eight slots share a cache line, and the
    // position (in m_keys) is fetched only when those bits match.
    using Slot = uint64_t;
    // A triangle whose corners wait for their point numbers.
    struct Waiting {
        MStlTriangle* t;
        int32_t corners[9];
        bool computeNormal;
    };
    struct Record {
        // Biased coordinates, most significant first in the list's order; once sorted, their
        // offsets from the smallest packed into one number (k[0] its highest bits).
        uint32_t k[3];
        uint32_t id;
    };
    static unsigned __int128 Packed(const Record& r)
    {
        return (static_cast<unsigned __int128>(r.k[0]) << 64) | (uint64_t(r.k[1]) << 32) | r.k[2];
    }
    // How the sorted records' numbers unpack: each coordinate's smallest value and width.
    uint32_t m_packLow[3] = {0, 0, 0};
    int m_packBits[3] = {0, 0, 0};
    static uint64_t Hash(const Key& k);
    uint32_t Resolve(const Key& k, uint64_t hash);
    void Grow();
    void Flush();
    void SortKeys(MLargeArray<Record>& sorted);
    // Sorts m distinct records in place, `spare` room for as many.
    static void SortRun(Record* data, Record* spare, size_t m);
    // `fanBlock` (made by Finish when the list is empty and fans are kept) holds every fan.
    void MakePoints(const MLargeArray<Record>& sorted, MStlTriangle** fanBlock);
    void LinkTriangles(MStlSurface* surface);

    MStlBase& m_mesh;
    // Taken slots wait here, their corners holding point numbers, until Finish.
    MStlTriangleList m_pending;
    // Distinct positions, numbered in the order they were met, and how many corners each has.
    uint32_t m_distinct = 0;
    MLargeArray<Key> m_keys;
    MLargeArray<uint32_t> m_uses;
    // Open addressing over the distinct positions.
    MLargeArray<Slot> m_table;
    int m_shift = 64;
    // Triangles are taken in batches: normals and hashes for a whole batch, then the
    // corners meet the table with its slots fetched ahead.
    std::vector<Waiting> m_batch;
    size_t m_waiting = 0;
    std::vector<uint64_t> m_hashes;
    // The batch's triangles that want a normal computed.
    std::vector<const int32_t*> m_normalCorners;
    std::vector<float*> m_normalTargets;
    // Recently met positions with their point numbers (or a wait mark within a batch);
    // per corner of the batch its number or wait mark; the corners sent to the full table
    // and the numbers they got there.
    struct Recent {
        Key key;
        uint32_t ref; // point number + 1, or a wait mark; 0 for an empty entry
    };
    std::vector<Recent> m_recent;
    std::vector<uint32_t> m_refs;
    std::vector<uint32_t> m_misses;
    std::vector<uint32_t> m_missIds;
    // Per point number after Finish made the points: the point and where its next fan
    // entry goes (null without fans).
    struct Target {
        MStlPoint* point;
        MStlTriangle** fan;
    };
    MLargeArray<Target> m_targets;
    std::vector<bool> m_announce;
    bool m_finished = false;
    // Backs the large arrays ahead of their use; last, so that it stops before they go.
    MStlMemoryBacker m_backer;
};
