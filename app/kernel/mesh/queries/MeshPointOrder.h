#pragma once
// The order of a mesh's point list and its free points (used by no triangle), cached with
// the mesh until its points or geometry change, so that queries that find points through
// the triangle tree can report them in list order without walking the list each time.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "kernel/mesh/tracking/MChangeTracker.h"
#include "kernel/mesh/tracking/MStlDependency.h"

class MStlBase;
struct MStlPoint;

namespace MeshQueries {

struct MeshPointOrder {
    std::unordered_map<const MStlPoint*, uint32_t> position;
    // In list order.
    std::vector<MStlPoint*> freePoints;
    // The list position; points not in the list go last.
    uint32_t PositionOf(const MStlPoint* p) const
    {
        const auto it = position.find(p);
        return it == position.end() ? UINT32_MAX : it->second;
    }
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
