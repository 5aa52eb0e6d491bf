/*
 * Turns a collection of triangles into a sweep order and sizes a grid for it. The points of all
 * meshes first get ranks in one merged order, so each triangle becomes an interval from its lowest
 * to its highest corner rank. Opening and closing counts per rank then yield both the widest front
 * and a counting sort. The cell count depends on that front, so the grid comes last.
 */
#include "kernel/repair/overlaps/TriangleSweepGrid.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "kernel/boolean/sweep/MrtSweepOrder.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/repair/overlaps/PairSearchTriangleCollection.h"

uint32_t TriangleSweepGrid::CellCount(uint32_t maxActive)
{
    // The double root may round to either side, so the two loops settle the exact floor; the
    // products are taken in 64 bits because (root + 1) squared can reach 2^32. With maxActive =
    // 1000 the root is 31 and g is 6; up to 99 g stays 1.
    uint32_t root = uint32_t(std::sqrt(double(maxActive)));
    while (uint64_t(root) * root > maxActive)
        --root;
    while (uint64_t(root + 1) * (root + 1) <= maxActive)
        ++root;
    const uint32_t g = root / 5;
    return g < 2 ? 1 : g;
}

void TriangleSweepGrid::Build(const PairSearchTriangleCollection& collection)
{
    // Reset first, so an empty collection leaves a one-cell grid and nothing from an earlier call.
    order.clear();
    boxes.clear();
    maxActive = 0;
    cells = 1;
    minX = maxX = minY = maxY = 0;
    cellWidth = cellHeight = 1;
    const size_t n = collection.Size();
    if (n == 0)
        return;

    // Every point's rank in the merged (z, x, y) order, by the point's mask index per mesh.
    // Equal points of several meshes share a rank.
    const std::vector<MStlBase*>& meshes = collection.GetMeshes();
    std::vector<std::vector<MStlPoint*>> points(meshes.size());
    std::vector<std::vector<uint32_t>> rankOf(meshes.size());
    for (size_t m = 0; m < meshes.size(); ++m) {
        points[m] = MrtOrderedPoints(meshes[m], false);
        uint32_t highest = 0;
        for (const MStlPoint* p : points[m])
            highest = std::max(highest, p->index);
        rankOf[m].assign(size_t(highest) + 1, 0);
    }
    uint32_t ranks = 0;
    const MStlPoint* previous = nullptr;
    MrtMergePointLists(points, [&](MStlPoint* p, unsigned m) {
        // Only a strictly greater point starts a new rank, so ranks run from 0 without gaps.
        if (previous && MrtPointOrderLess(previous, p))
            ++ranks;
        previous = p;
        rankOf[m][p->index] = ranks;
    });
    ++ranks;
    points.clear();
    points.shrink_to_fit();

    // Lowest and highest corner rank and the box of every triangle, in collection order.
    std::vector<uint32_t> low(n), high(n);
    boxes.resize(n);
    std::vector<uint32_t> opens(size_t(ranks) + 1, 0), closes(size_t(ranks) + 1, 0);
    int64_t x0 = INT64_MAX, x1 = INT64_MIN, y0 = INT64_MAX, y1 = INT64_MIN;
    for (size_t i = 0; i < n; ++i) {
        const PairSearchTriangleCollection::Item& item = collection[i];
        const std::vector<uint32_t>& table = rankOf[item.mesh];
        uint32_t lo = UINT32_MAX, hi = 0;
        Box& b = boxes[i];
        b.box[0] = b.box[2] = b.box[4] = INT32_MAX;
        b.box[1] = b.box[3] = b.box[5] = INT32_MIN;
        b.group = item.group;
        for (const MStlPoint* p : item.triangle->points) {
            const uint32_t r = p->index < table.size() ? table[p->index] : 0;
            lo = std::min(lo, r);
            hi = std::max(hi, r);
            b.box[0] = std::min(b.box[0], p->x);
            b.box[1] = std::max(b.box[1], p->x);
            b.box[2] = std::min(b.box[2], p->y);
            b.box[3] = std::max(b.box[3], p->y);
            b.box[4] = std::min(b.box[4], p->z);
            b.box[5] = std::max(b.box[5], p->z);
        }
        x0 = std::min<int64_t>(x0, b.box[0]);
        x1 = std::max<int64_t>(x1, b.box[1]);
        y0 = std::min<int64_t>(y0, b.box[2]);
        y1 = std::max<int64_t>(y1, b.box[3]);
        low[i] = lo;
        high[i] = hi;
        ++opens[lo];
        ++closes[hi];
    }
    rankOf.clear();

    // Counting sort by the lowest rank (ties keep collection order); the open count at each
    // point takes the triangles opening there before those closing there.
    uint32_t open = 0;
    for (uint32_t r = 0; r < ranks; ++r) {
        // With intervals 0..2 and 2..3, rank 2 counts both: the front is 2, not 1.
        open += opens[r];
        maxActive = std::max(maxActive, open);
        open -= closes[r];
    }
    uint32_t start = 0;
    for (uint32_t r = 0; r <= ranks; ++r) {
        const uint32_t count = opens[r];
        // Counts become first slots: 2, 0, 1 turn into 0, 2, 2.
        opens[r] = start;
        start += count;
    }
    order.resize(n);
    {
        std::vector<Box> sorted(n);
        for (size_t i = 0; i < n; ++i) {
            const uint32_t k = opens[low[i]]++;
            order[k] = uint32_t(i);
            sorted[k] = boxes[i];
        }
        boxes.swap(sorted);
    }

    cells = CellCount(maxActive);
    minX = x0 - 10;
    maxX = x1 + 10;
    minY = y0 - 10;
    maxY = y1 + 10;
    // The + 1 keeps the far border inside the last cell: for corners from x = 0 to 100 and 2
    // cells, the span is 120 and the width 61, so offset 120 falls in cell 1; a width of 60 would
    // give cell 2.
    cellWidth = (maxX - minX) / cells + 1;
    cellHeight = (maxY - minY) / cells + 1;
}
