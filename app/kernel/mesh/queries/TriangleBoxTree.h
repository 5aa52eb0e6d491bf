#pragma once
// Bounding-box hierarchy over a range of mesh triangles: nearest triangle to a point and
// first triangle hit by a ray. The tree is a BoxTree over the triangles' boxes (one unit of
// margin), so it is the same for any thread count and can answer box queries too.
// Read-only once built; the triangles must not change while it is used.
#include <cstdint>
#include "kernel/geometry/trees/BoxTree.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/geometry/MMPoint.h"

class MStlBase;

class TriangleBoxTree : public BoxTree<MStlTriangle> {
public:
    using Node = BoxTreeCore::Node;
    // A triangle's box with one unit of margin on every side, in the order of Node::m_box.
    using TriangleBox = BoxTreeCore::Box;
    struct RayHit {
        MStlTriangle* triangle = nullptr;
        double t = 0.0;            // along the unit direction
        MMPoint3d<double> point{}; // origin + t * unit direction
    };

    // `first`..`last` yield MStlTriangle pointers (a vector of them, a filtered view...).
    template <class It>
    TriangleBoxTree(It first, It last, bool parallel, bool precomputeBoxes, unsigned leafSize)
        : BoxTree(&ComputeTriangleBoxOf, parallel, precomputeBoxes, leafSize)
    {
        for (; first != last; ++first)
            Append(*first);
        Finish();
    }
    // Every triangle of the mesh, surface by surface.
    TriangleBoxTree(MStlBase& mesh, bool parallel, bool precomputeBoxes, unsigned leafSize);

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

    // Null for an empty range.
    const Node* GetRoot() const { return GetItemCount() ? BoxTreeCore::GetRoot() : nullptr; }
    size_t GetTriangleCount() const { return GetItemCount(); }
    // The tree's order of the triangles (nodes hold ranges of it).
    MStlTriangle* GetTriangle(size_t i) const { return GetItem(i); }

private:
    struct RayQuery;
    static TriangleBox ComputeTriangleBoxOf(const MStlTriangle* triangle) { return ComputeTriangleBox(*triangle); }
    void Append(MStlTriangle* t) { BoxTreeCore::Append(t); }
    // Builds; the nearest and ray queries read the corners, so no box cache is kept.
    void Finish();
    void Nearest(const Node* node, const MMPoint3d<double>& p, double& limit2, MStlTriangle*& result) const;
    void Cast(const Node* node, RayQuery& query, RayHit& hit) const;
};
