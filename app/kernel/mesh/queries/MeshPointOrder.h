#pragma once
// The order of a mesh's point list, its free points (used by no triangle) and a box tree of
// its points, cached with the mesh until its points or geometry change, so that queries can
// find the points near a line and report them in list order without walking the list.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "kernel/geometry/trees/BoxTree.h"
#include "kernel/mesh/tracking/MChangeTracker.h"
#include "kernel/mesh/tracking/MStlDependency.h"

class MStlBase;
struct MStlPoint;

namespace MeshQueries {

struct MeshPointOrder {
    std::unordered_map<const MStlPoint*, uint32_t> position;
    // In list order.
    std::vector<MStlPoint*> freePoints;
    std::unique_ptr<BoxTree<MStlPoint>> tree;
    // The list position; points not in the list go last.
    uint32_t PositionOf(const MStlPoint* p) const
    {
        const auto it = position.find(p);
        return it == position.end() ? UINT32_MAX : it->second;
    }
    // The points within `margin` of the unbounded line, into `out` (emptied first), in no
    // particular order.
    void CollectNearLine(const double origin[3], const double direction[3], double margin,
                         std::vector<MStlPoint*>& out) const;
};

class MeshPointOrderProperty : public IStlDependency {
public:
    explicit MeshPointOrderProperty(MStlBase* mesh);
    std::shared_ptr<MeshPointOrder> order;
    MCacheSlotSet slot;
};

// Made on first use and again after the mesh's points or triangles changed.
std::shared_ptr<const MeshPointOrder> GetPointOrder(MStlBase* mesh);

} // namespace MeshQueries
