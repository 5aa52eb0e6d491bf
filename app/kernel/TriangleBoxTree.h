#pragma once
// Bounding-box hierarchy over a range of mesh triangles: nearest triangle to a point and
// first triangle hit by a ray. Built level by level; every level's boxes and partitions
// run in OpenMP threads, each on its own disjoint range, so the tree is the same for any
// thread count. Read-only once built; the triangles must not change while it is used.
#include <cstdint>
#include <memory>
#include <vector>
#include "kernel/MBlockArray.h"
#include "kernel/MStlElements.h"
#include "kernel/geometry/MMPoint.h"

class MStlBase;

class TriangleBoxTree {
public:
    struct Node {
        // min x, max x, min y, max y, min z, max z of the node's triangle boxes.
        int32_t m_box[6];
        // Half-open range of the tree's triangle order.
        uint32_t m_begin, m_end;
        // Existing child groups (below, straddling, above) packed from the first slot.
        Node* m_children[3];
        bool IsLeaf() const { return m_children[0] == nullptr; }
    };
    // A triangle's box with one unit of margin on every side, in the order of Node::m_box.
    struct TriangleBox {
        int32_t v[6] = {INT32_MAX, -INT32_MAX, INT32_MAX, -INT32_MAX, INT32_MAX, -INT32_MAX};
    };
    struct RayHit {
        MStlTriangle* triangle = nullptr;
        double t = 0.0;            // along the unit direction
        MMPoint3d<double> point{}; // origin + t * unit direction
    };

    // `first`..`last` yield MStlTriangle pointers (a vector of them, a filtered view...).
    template <class It>
    TriangleBoxTree(It first, It last, bool parallel, bool precomputeBoxes, unsigned leafSize)
        : m_precompute_boxes(precomputeBoxes), m_leaf_size(leafSize)
    {
        for (; first != last; ++first)
            Append(*first);
        Build(parallel);
    }
    // Every triangle of the mesh, surface by surface.
    TriangleBoxTree(MStlBase& mesh, bool parallel, bool precomputeBoxes, unsigned leafSize);
    TriangleBoxTree(const TriangleBoxTree&) = delete;
    TriangleBoxTree& operator=(const TriangleBoxTree&) = delete;
    ~TriangleBoxTree();

    // The nearest triangle whose squared distance to `point` is at most `limit2` (the
    // caller's limit, squared); `limit2` drops to the squared distance found. Without one,
    // `result` is null and `limit2` unchanged.
    void FindNearest(const MMPoint3d<double>& point, double& limit2, MStlTriangle*& result) const;
    // The first triangle hit by the ray (both faces count). A miss, or a direction shorter
    // than 2^-26, leaves `hit` empty (null triangle, zero point); the result tells which.
    bool FindFirstHit(const MMPoint3d<double>& origin, const MMPoint3d<double>& direction, RayHit& hit) const;

    // Ray against one triangle: `unitDirection` normalised; a hit needs 0 <= t < maxT.
    // Points on edges and corners count; a ray parallel to the plane (|d| <= 2^-26) misses.
    static bool IntersectRayTriangle(const MStlTriangle& triangle, const MMPoint3d<double>& origin,
                                     const MMPoint3d<double>& unitDirection, double maxT, double& t);
    // Entry parameter of the ray into an integer box (Node::m_box order) within [0, maxT);
    // the largest double when it misses. A ray starting inside enters at 0.
    static double RayBoxEntry(const int32_t box[6], const MMPoint3d<double>& origin,
                              const MMPoint3d<double>& unitDirection, double maxT);
    static TriangleBox ComputeTriangleBox(const MStlTriangle& triangle);

    const Node* GetRoot() const { return m_root; }
    size_t GetTriangleCount() const { return m_triangles.size(); }
    // The tree's order of the triangles (nodes hold ranges of it).
    MStlTriangle* GetTriangle(size_t i) const { return m_triangles[i]; }
    unsigned GetLeafSize() const { return m_leaf_size; }
    size_t GetNodeCount() const { return m_node_count; }

private:
    struct WorkItem;
    struct RayQuery;
    void Append(MStlTriangle* t);
    void Build(bool parallel);
    Node* NewNode();
    TriangleBox BoxOf(size_t i) const;
    // Items above kLargeItem triangles are prepared in chunks of kChunk.
    static constexpr uint32_t kLargeItem = 1u << 17;
    static constexpr uint32_t kChunk = 1u << 15;
    void SwapEntries(uint32_t x, uint32_t y);
    void UniteBoxes(uint32_t begin, uint32_t end, double box[6]) const;
    void PartitionRange(uint32_t begin, uint32_t end, int axis, double split, uint32_t& lo, uint32_t& hi);
    bool ChooseSplit(WorkItem& item, double& split) const;
    void Prepare(WorkItem& item);
    void PrepareLarge(WorkItem& item, bool parallel);
    void Nearest(const Node* node, const MMPoint3d<double>& p, double& limit2, MStlTriangle*& result) const;
    void Cast(const Node* node, RayQuery& query, RayHit& hit) const;

    MBlockArray<MStlTriangle*, 1024> m_triangles;
    Node* m_root = nullptr;
    std::vector<std::unique_ptr<Node[]>> m_node_pool;
    size_t m_pool_used = 0; // nodes taken from the last pool block
    size_t m_node_count = 0;
    uint32_t m_block_size = 1;
    bool m_precompute_boxes;
    unsigned m_leaf_size;
    // Only while building.
    MBlockArray<TriangleBox, 1024> m_boxes;
    std::vector<MStlTriangle*> m_scratch_triangles;
    std::vector<TriangleBox> m_scratch_boxes;
};
