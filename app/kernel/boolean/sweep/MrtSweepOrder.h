#pragma once
// The order in which the candidate-pair sweep meets the operand triangles, and its grid:
// all operands' points are merged in the point order (z, x, y); a triangle opens at its
// lowest vertex and closes at its highest, and the widest front of open triangles sizes an
// n x n grid over x and y.
#include <cstdint>
#include <queue>
#include <vector>

#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/boolean/sweep/MrtOperandSet.h"

class MStlBase;
class MrtPlanarGraph;

// One participating triangle of the sweep.
// What a record has learnt of its triangle (which stays put during the sweeps).
enum : uint8_t {
    MRT_RECORD_BOX_KNOWN = 0x01,       // box, lowZ and highZ are set
    MRT_RECORD_COLLINEAR_KNOWN = 0x02, // the collinear bit is set
    MRT_RECORD_COLLINEAR = 0x04,
    MRT_RECORD_UNBALANCED_KNOWN = 0x08, // the unbalanced bit is set (can-be-booleaned check)
    MRT_RECORD_UNBALANCED = 0x10        // an edge of the triangle is open or unevenly used
};

struct MrtTriangleRecord {
    uint8_t x0 = 0, x1 = 0, y0 = 0, y1 = 0; // cell range, set when it becomes a source
    uint8_t label = 0; // the triangle's group label
    uint8_t known = 0; // MRT_RECORD_* bits
    // The triangle's x-y box (minimum x, maximum x, minimum y, maximum y), set with the cell
    // range: the pair filter reads it for every candidate.
    int32_t box[4] = {0, 0, 0, 0};
    // Its lowest and highest z: a later pass need not read the corners again.
    int32_t lowZ = 0, highZ = 0;
    MStlTriangle* triangle = nullptr;
    MrtPlanarGraph* graph = nullptr; // null until first needed and after deletion
};

// What the sweep order fills: records in order, the grid and the box of the vertices.
struct MrtGridSetup {
    std::vector<MrtTriangleRecord> records;
    uint32_t nx = 1, ny = 1; // at most 256: cell indices are bytes
    uint32_t cx = 1, cy = 1;
    int32_t minX = 2147483647, maxX = -2147483647 - 1;
    int32_t minY = 2147483647, maxY = -2147483647 - 1;
    int32_t minZ = 2147483647, maxZ = -2147483647 - 1;
    uint32_t maxOpen = 0;
    // The group-label limit G (the operand set's highest label).
    int8_t groupLimit = 0;
};

// The grid's cell count along x and y for a widest front of `maxOpen` triangles.
uint32_t MrtGridCellCount(uint32_t maxOpen);

// Fills `setup` from the operands (in operand order) whose triangles carry their group labels
// in `labels` (one mask per operand); `visits` (the winding-label bytes) end as 0 for
// triangles of label 0 and are used as visit counters otherwise. The operands must keep
// their point fans (MStlFansForWalk).
// `orderedPoints`, when given, holds each operand's points in the point order already (as
// MrtOrderedPoints gives them), so the point lists are not walked again. On more than one
// thread, long lists are walked in runs of positions side by side, with no walk of the
// triangles before; the result does not depend on it.
void MrtSweepPrepare(MrtGridSetup& setup, MStlBase* const* meshes, unsigned count,
                     MrtTriangleByteMask* const* labels, MrtTriangleByteMask* const* visits,
                     const std::vector<std::vector<MStlPoint*>>* orderedPoints = nullptr, int threads = 1);

// (z, x, y) order of two mesh points.
inline bool MrtPointOrderLess(const MStlPoint* a, const MStlPoint* b)
{
    if (a->z != b->z)
        return a->z < b->z;
    if (a->x != b->x)
        return a->x < b->x;
    return a->y < b->y;
}
// A mesh's points in that order (only those with triangles when `usedOnly`): the point
// list itself when it is kept in that order, else sorted once. A long list is read on up to
// `threads` threads; the result does not depend on it.
std::vector<MStlPoint*> MrtOrderedPoints(MStlBase* mesh, bool usedOnly, int threads = 1);

// Visits (point, list number) for the points of all lists, each list in the point order, in
// the merged point order; equal points in list order. A heap of the list heads: O(P log k).
template <class F>
void MrtMergePointLists(const std::vector<std::vector<MStlPoint*>>& lists, F&& visit)
{
    struct Head {
        MStlPoint* p;
        unsigned list;
        size_t next;
    };
    auto later = [](const Head& a, const Head& b) {
        if (MrtPointOrderLess(a.p, b.p))
            return false;
        if (MrtPointOrderLess(b.p, a.p))
            return true;
        return a.list > b.list;
    };
    // Points lie in no memory order: each list asks for its point a few places ahead.
    constexpr size_t kAhead = 8;
    if (lists.size() == 1) {
        const std::vector<MStlPoint*>& list = lists[0];
        for (size_t i = 0; i < list.size(); ++i) {
            if (i + kAhead < list.size())
                __builtin_prefetch(list[i + kAhead]);
            visit(list[i], 0u);
        }
        return;
    }
    if (lists.size() == 2) {
        // The usual pair of operands: a plain merge, without the heap's moves.
        const std::vector<MStlPoint*>& a = lists[0];
        const std::vector<MStlPoint*>& b = lists[1];
        size_t i = 0, j = 0;
        while (i < a.size() || j < b.size()) {
            const bool fromB = i == a.size() || (j < b.size() && MrtPointOrderLess(b[j], a[i]));
            if (fromB) {
                if (j + kAhead < b.size())
                    __builtin_prefetch(b[j + kAhead]);
                visit(b[j++], 1u);
            } else {
                if (i + kAhead < a.size())
                    __builtin_prefetch(a[i + kAhead]);
                visit(a[i++], 0u);
            }
        }
        return;
    }
    std::priority_queue<Head, std::vector<Head>, decltype(later)> heads(later);
    for (unsigned i = 0; i < lists.size(); ++i) {
        if (!lists[i].empty())
            heads.push({lists[i][0], i, 1});
    }
    while (!heads.empty()) {
        const Head h = heads.top();
        heads.pop();
        if (h.next < lists[h.list].size())
            heads.push({lists[h.list][h.next], h.list, h.next + 1});
        if (h.next + kAhead < lists[h.list].size())
            __builtin_prefetch(lists[h.list][h.next + kAhead]);
        visit(h.p, h.list);
    }
}
