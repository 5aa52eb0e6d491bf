#pragma once
// Walks the sweep order and yields every unordered pair of collected triangles of one group
// whose z ranges come within zTol and whose x-y boxes overlap after widening by the
// distance (strictly), each pair once.
//
// The open triangles wait in the cells of the sweep's grid that their widened boxes cover.
// A cell that grows crowded splits into halves along x and y while that separates its
// entries, so a dense spot (a pin standing on a wide plate, a fine fan) costs what its real
// neighbours cost, not every entry of its cell. A pair is met in the one leaf cell that
// holds the larger of the two boxes' first x and the larger of their first y. Entries whose
// z range has passed leave when met and at every purge (every ceil(n / 16) triangles). The
// entries' blocks come from the current exact-arithmetic pool.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kernel/boolean/numbers/HvnRationalMemory.h"
#include "kernel/repair/overlaps/TriangleSweepGrid.h"


// Positions in the sweep order (grid.order[first] is the collection index).
struct TrianglePair {
    uint32_t first;
    uint32_t second;
};

class TrianglePairCursor {
public:
    // The pool current now must stay current for the cursor's life.
    TrianglePairCursor(const TriangleSweepGrid& grid, int64_t zTol, double distance);
    TrianglePairCursor(const TrianglePairCursor&) = delete;
    TrianglePairCursor& operator=(const TrianglePairCursor&) = delete;

    // Appends pairs until the buffer holds `limit` or none is left; false when exhausted.
    bool Fill(std::vector<TrianglePair>& buffer, size_t limit);
    bool AtEnd() const { return m_position >= m_order.size() && m_pendingAt >= m_pending.size(); }

    // A leaf splits when it holds more entries than this.
    static constexpr uint32_t kSplitSize = 32;

    // For inspection: the cells made so far, top-level ones included.
    size_t GetCellCount() const { return m_nodes.size(); }

private:
    struct Entry {
        uint32_t position; // in the sweep order
        int32_t maxZ;
        int32_t box[4]; // minimum x, maximum x, minimum y, maximum y
        uint8_t group;
    };
    using EntryList = std::vector<Entry, HvnRational::PoolAllocator<Entry>>;
    struct Node {
        int64_t x0, x1, y0, y1; // inclusive
        uint32_t firstChild = kLeaf;
        uint8_t nx = 0, ny = 0;
        uint32_t splitAt = kSplitSize;
        EntryList entries;
    };
    static constexpr uint32_t kLeaf = 0xFFFFFFFFu;

    struct Range {
        int64_t x0, x1, y0, y1;
    };
    Range RangeOf(const int32_t box[4]) const;
    void NextSource();
    void Scan(uint32_t node, const Entry& source, const Range& range);
    void Insert(uint32_t node, const Entry& entry, const Range& range);
    void Split(uint32_t node);
    void Purge(int64_t lowZ);

    const std::vector<uint32_t>& m_order;
    const std::vector<TriangleSweepGrid::Box>& m_boxes;
    int64_t m_zTol;
    int64_t m_half;
    double m_distance;
    int64_t m_minX, m_maxX, m_minY, m_maxY;
    int64_t m_cellWidth, m_cellHeight;
    uint32_t m_cells;
    std::vector<Node> m_nodes;
    std::vector<uint32_t> m_toSplit;
    size_t m_position = 0;
    size_t m_period;
    size_t m_nextPurge;
    int64_t m_lowZ = 0;
    std::vector<TrianglePair> m_pending;
    size_t m_pendingAt = 0;
};
