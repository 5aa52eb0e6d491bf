#pragma once
// Box trees over the triangles and the points of a mesh's compact storage, for queries that
// look for the records near a line (a cursor's line taken into the mesh) without walking
// every record. Results come in record order, so callers that keep the first of equal
// candidates find what a walk of the records finds. Cached with the mesh until its
// geometry or points change; shared by every placement of the mesh.
#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/geometry/trees/BoxTree.h"
#include "kernel/mesh/tracking/MChangeTracker.h"
#include "kernel/mesh/tracking/MStlDependency.h"

class MStlBase;
class MStlCompact;

namespace MeshQueries {

class CompactPickTree {
public:
    // From the compact records as they are now.
    explicit CompactPickTree(const MStlCompact& compact);
    CompactPickTree(const CompactPickTree&) = delete;
    CompactPickTree& operator=(const CompactPickTree&) = delete;

    // The indices of the triangles (points) whose boxes, widened by `margin`, the unbounded
    // line through `origin` along `direction` meets, ascending, into `out` (emptied first).
    void CollectTrianglesNearLine(const double origin[3], const double direction[3], double margin,
                                  std::vector<uint32_t>& out) const;
    void CollectPointsNearLine(const double origin[3], const double direction[3], double margin,
                               std::vector<uint32_t>& out) const;
    uint32_t CountTriangles() const { return m_triangleCount; }
    uint32_t CountPoints() const { return m_pointCount; }
    // Bytes held by both trees and their item lists.
    size_t GetMemoryUsage() const;

private:
    using Tree = BoxTree<const uint32_t>;
    static void Collect(const Tree& tree, const double origin[3], const double direction[3], double margin,
                        std::vector<uint32_t>& out);

    uint32_t m_triangleCount;
    uint32_t m_pointCount;
    // Record numbers 0 .. max count - 1; the trees hold pointers into it.
    std::vector<uint32_t> m_numbers;
    std::unique_ptr<Tree> m_triangles;
    std::unique_ptr<Tree> m_points;
};

class CompactPickTreeProperty : public IStlDependency {
public:
    explicit CompactPickTreeProperty(MStlBase* mesh);
    std::shared_ptr<CompactPickTree> tree;
    MCacheSlotSet slot;
};

// The trees of the mesh's compact storage; null outside the compact state or without
// records. Built on first use and again after the compact records changed.
std::shared_ptr<const CompactPickTree> GetCompactPickTree(MStlBase* mesh);

} // namespace MeshQueries
