#include "kernel/repair/TriangleSweepGrid.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <cmath>

#include "kernel/boolean/MrtSweepOrder.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/repair/PairSearchTriangleCollection.h"

uint32_t TriangleSweepGrid::CellCount(uint32_t maxActive)
{
    uint32_t root = uint32_t(std::sqrt(double(maxActive)));
    while (uint64_t(root) * root > maxActive)
        --root;
    while (uint64_t(root + 1) * (root + 1) <= maxActive)
        ++root;
    const uint32_t g = root / 5;
    return g < 2 ? 1 : g;
}

void TriangleSweepGrid::Build(PairSearchTriangleCollection& collection)
{
    order.clear();
    order.reserve(collection.Size());
    maxActive = 0;
    for (size_t i = 0; i < collection.Size(); ++i)
        collection[i].visits = 1;

    const std::vector<MStlBase*>& meshes = collection.GetMeshes();
    std::vector<std::unique_ptr<MStlFansForWalk>> fans;
    std::vector<std::vector<MStlPoint*>> points(meshes.size());
    for (size_t m = 0; m < meshes.size(); ++m) {
        fans.push_back(std::make_unique<MStlFansForWalk>(meshes[m]));
        points[m] = MrtOrderedPoints(meshes[m], true);
    }
    int64_t x0 = INT64_MAX, x1 = INT64_MIN, y0 = INT64_MAX, y1 = INT64_MIN;
    uint32_t open = 0;
    MrtMergePointLists(points, [&](MStlPoint* p, unsigned mesh) {
        bool used = false;
        for (uint32_t k = 0; p->fan && k < p->fanCount; ++k) {
            const uint32_t i = collection.IndexOf(mesh, p->fan[k]);
            if (i == PairSearchTriangleCollection::kNone)
                continue;
            used = true;
            uint8_t& visits = collection[i].visits;
            if (visits >= 4)
                continue;
            if (++visits == 2) {
                order.push_back(i);
                maxActive = std::max(maxActive, ++open);
            } else if (visits == 4) {
                --open;
            }
        }
        if (used) {
            x0 = std::min<int64_t>(x0, p->x);
            x1 = std::max<int64_t>(x1, p->x);
            y0 = std::min<int64_t>(y0, p->y);
            y1 = std::max<int64_t>(y1, p->y);
        }
    });
    cells = CellCount(maxActive);
    if (order.empty()) {
        minX = maxX = minY = maxY = 0;
        cellWidth = cellHeight = 1;
        return;
    }
    minX = x0 - 10;
    maxX = x1 + 10;
    minY = y0 - 10;
    maxY = y1 + 10;
    cellWidth = (maxX - minX) / cells + 1;
    cellHeight = (maxY - minY) / cells + 1;
}
