#pragma once
// Search tree over the triangles of one mesh for tree-against-tree intersection queries of
// two placed meshes. Nodes split at the middle of their box on cycling axes into the
// triangles below, those straddling the value and those above; a straddling run remembers
// the axis, and a node whose axes are all used up stays a leaf. The tree of a mesh is
// built on first use and cached with the mesh until the mesh changes; builds and look-ups
// share one process-wide recursive mutex.
#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/geometry/trees/M2DTriangleTree.h"
#include "kernel/mesh/tracking/MChangeTracker.h"
#include "kernel/mesh/tracking/MStlDependency.h"
#include "kernel/mesh/core/MStlHandle.h"
#include "kernel/geometry/transforms/MMTransform.h"

namespace MeshQueries {

// Triangles closer than this count as touching.
inline constexpr double TRIANGLE_TOUCH_TOLERANCE = 1.4901161193847656e-8; // 2^-26

// Told of every intersecting pair (triangle of the first mesh, triangle of the second).
class CollisionPredicate {
public:
    virtual void operator()(MStlTriangle* first, MStlTriangle* second) = 0;
    virtual ~CollisionPredicate() = default;
    // A parallel predicate is called from several threads, one call at a time.
    virtual bool IsParallel() const { return false; }
};

class M3DTriangleTree {
public:
    using Handle = HvnMesh::StlBase::Handle::StlConstHandle;

    // Carried settings: the second is the leaf size, the third the cache of triangle boxes.
    struct Settings {
        int32_t first = 1;
        int32_t leafSize = 30;
        int32_t cacheBoxes = 1;
        int32_t fourth = 10;
    };

    struct Node {
        // x min, x max, y min, y max, z min, z max.
        int32_t box[6];
        uint32_t first = 0, last = 0;
        // Null-terminated.
        Node* children[3] = {nullptr, nullptr, nullptr};
        uint8_t nextAxis = 0;
        // A bit per axis that a straddling run has used.
        uint8_t exhausted = 0;
        bool IsLeaf() const { return children[0] == nullptr; }
        uint32_t Count() const { return last - first; }
    };

    explicit M3DTriangleTree(const Handle& mesh);
    M3DTriangleTree(const Handle& mesh, const Settings& settings);
    M3DTriangleTree(const M3DTriangleTree&) = delete;
    M3DTriangleTree& operator=(const M3DTriangleTree&) = delete;

    // From the mesh's triangles as they are now.
    void Build();

    const Handle& GetHandle() const { return m_mesh; }
    const Settings& GetSettings() const { return m_settings; }
    const Node* GetRoot() const { return m_root; }
    uint32_t CountTriangles() const { return uint32_t(m_triangles.size()); }
    MStlTriangle* GetTriangle(uint32_t index) const { return m_triangles[index]; }
    // The padded box of the triangle at the index (computed when boxes are not cached).
    void GetTriangleBox(uint32_t index, int32_t box[6]) const;
    size_t CountNodes() const { return m_nodes.GetLiveCount(); }
    // The indices of the triangles whose boxes the unbounded line through `origin` along
    // `direction` passes (both ways), in tree order, into `out` (emptied first). Boxes are
    // taken a unit wider, so a triangle that the line touches within rounding is among them.
    void CollectAlongLine(const double origin[3], const double direction[3], std::vector<uint32_t>& out) const;
    // The triangles whose boxes, widened by `margin` on every side, the line meets (every
    // triangle within `margin` of the line is among them), in the order of the mesh's
    // triangle list, for callers whose ties go to the triangle a walk of the mesh meets first.
    void CollectNearLineInListOrder(const double origin[3], const double direction[3], double margin,
                                    std::vector<uint32_t>& out) const;
    // The indices of the triangles whose boxes meet the box (x min, x max, y min, y max,
    // z min, z max, bounds inclusive), in tree order, into `out` (emptied first).
    void CollectInBox(const int32_t box[6], std::vector<uint32_t>& out) const;
    uint64_t GetBuildCount() const { return m_builds; }

private:
    // The triangles whose boxes `meets` accepts, pruning nodes whose boxes it refuses.
    template <class Meets>
    void CollectWhere(const Meets& meets, std::vector<uint32_t>& out) const;
    void Split(Node* node, std::vector<Node*>& next);
    void UniteBoxes(Node* node) const;

    Handle m_mesh;
    Settings m_settings;
    std::vector<MStlTriangle*> m_triangles;
    std::vector<int32_t> m_boxes;
    // The mesh-list position of the triangle at each tree index.
    std::vector<uint32_t> m_listOrder;
    MFixedPool<Node> m_nodes;
    Node* m_root = nullptr;
    uint64_t m_builds = 0;
};

// The cached tree of a mesh, its cache slot bound to the mesh's trackers.
class M3DTriangleTreeProperty : public IStlDependency {
public:
    explicit M3DTriangleTreeProperty(MStlBase* mesh);
    std::shared_ptr<M3DTriangleTree> tree;
    MCacheSlotSet slot;
    bool valid = false;
};

// The mesh's tree, built on first use and again after the mesh changed.
std::shared_ptr<M3DTriangleTree> GetTriangleTree(MStlBase* mesh);
// Whether the mesh holds a cached tree (for tests and diagnostics).
bool HasCachedTriangleTree(MStlBase* mesh);

// With a predicate: every intersecting pair goes to it and the result is true. Without
// one: true when at least one pair intersects (the search stops at the first). B's mesh
// coordinates are mapped into A's by inverse(transform A) x transform B.
bool IntersectTrees(const MMTransformMatrix& transformA, CollisionPredicate* predicate, const M3DTriangleTree& treeA,
                    const M3DTriangleTree& treeB, const MMTransformMatrix& transformB);

// Whether the line o + t d for some real t passes the box (x min, x max, y min, y max,
// z min, z max) widened by `margin` on every side.
bool LineMeetsBox(const int32_t box[6], const double o[3], const double d[3], double margin);

// Separating-axis test of two triangles given by their corners and unit normals, in one
// coordinate frame; touching within the tolerance counts as intersecting.
bool TrianglesIntersect(const double a[3][3], const double normalA[3], const double b[3][3], const double normalB[3],
                        double tolerance = TRIANGLE_TOUCH_TOLERANCE);

} // namespace MeshQueries
