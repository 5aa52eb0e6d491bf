#pragma once
// Bounding-box hierarchy over a range of mesh triangles: nearest triangle to a point and
// first triangle hit by a ray. The tree is a BoxTree over the triangles' boxes (one unit of
// margin), so it is the same for any thread count and can answer box queries too.
// Read-only once built; the triangles must not change while it is used.
#include <cmath>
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

    // Nearest-first search with a query box (six doubles in Node::m_box order): every
    // triangle of a reached leaf, in leaf order, is rated by `rate(MStlTriangle*)` (a squared
    // distance); a finite rating not above `bound2` becomes the bound and its triangle
    // `best`. Children are entered in ascending box distance (ties keep the child order)
    // while that distance is finite and not above the current bound. The bound belongs to
    // the caller, so many threads may search one tree, each with its own.
    template <class Rate>
    void SearchNearestFirst(const double queryBox[6], double& bound2, MStlTriangle*& best, Rate&& rate) const
    {
        if (const Node* root = GetRoot())
            SearchNode(root, queryBox, bound2, best, rate);
    }
    // The query box of a triangle for SearchNearestFirst (its corners, no margin).
    static void TriangleQueryBox(const MStlTriangle& triangle, double box[6]);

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
    template <class Rate>
    void SearchNode(const Node* node, const double queryBox[6], double& bound2, MStlTriangle*& best,
                    Rate& rate) const;
};

// Squared distance of two boxes (six doubles each, minimum and maximum per axis); 0 when
// they overlap or touch.
double BoxSquaredDistance(const double queryBox[6], const double nodeBox[6]);
double BoxSquaredDistance(const double queryBox[6], const int32_t nodeBox[6]);

// Squared distance of two triangles (corners and normal each) and their closest points.
// A crossing answers 0 with both points at the first crossing found (B's edges against A
// before A's edges against B, edge by edge); otherwise the best of corner-to-triangle
// (which ends early once a corner pair is provably closest) and inner edge-to-edge pairs.
double ClosestPointsOfTriangles(const MMPoint3d<double> a[3], const MMPoint3d<double>& normalA,
                                const MMPoint3d<double> b[3], const MMPoint3d<double>& normalB,
                                MMPoint3d<double>& pointOnA, MMPoint3d<double>& pointOnB);
// The same on mesh triangles with their stored normals; null points are not filled, and a
// missing triangle answers 0.
double TriangleDistance(const MStlTriangle* t, const MStlTriangle* c, MMPoint3d<double>* pointOnT,
                        MMPoint3d<double>* pointOnC);
// True when the segment s -> e crosses the triangle (corners p, normal n) at an inner point
// `crossing`: a segment parallel to the plane (|(e - s).n| <= 2^-26) never crosses, nor does
// one through an edge or a corner.
bool SegmentCrossesTriangle(const MMPoint3d<double> p[3], const MMPoint3d<double>& n, const MMPoint3d<double>& s,
                            const MMPoint3d<double>& e, MMPoint3d<double>& crossing);

namespace trianglebox_detail {
// Up to three children ordered by key (ascending, stable); returns their count.
int SortChildren(const BoxTreeCore::Node* const children[3], const double keys[3], int order[3]);
} // namespace trianglebox_detail

template <class Rate>
void TriangleBoxTree::SearchNode(const Node* node, const double queryBox[6], double& bound2, MStlTriangle*& best,
                                 Rate& rate) const
{
    if (node->IsLeaf()) {
        for (uint32_t i = node->m_begin; i < node->m_end; ++i) {
            MStlTriangle* t = GetTriangle(i);
            const double r = rate(t);
            if (std::isfinite(r) && r <= bound2) {
                bound2 = r;
                best = t;
            }
        }
        return;
    }
    double keys[3] = {0.0, 0.0, 0.0};
    for (int k = 0; k < 3 && node->m_children[k]; ++k)
        keys[k] = BoxSquaredDistance(queryBox, node->m_children[k]->m_box);
    int order[3];
    const int n = trianglebox_detail::SortChildren(node->m_children, keys, order);
    for (int k = 0; k < n; ++k) {
        const double d2 = keys[order[k]];
        if (std::isfinite(d2) && d2 <= bound2)
            SearchNode(node->m_children[order[k]], queryBox, bound2, best, rate);
    }
}
