#pragma once
// Box trees over what the nearest-point and nearest-segment searches of the picking tools
// look at on hover: the points and segments of the mesh's bad-edge border and the points
// no triangle uses. Each entry keeps its position in the plain walk (contour by contour,
// then the point list), so a search that meets entries in any order can still keep the
// first of equals. Cached with the mesh until its geometry, topology or points change.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "kernel/geometry/trees/BoxTree.h"
#include "kernel/mesh/tracking/MChangeTracker.h"
#include "kernel/mesh/tracking/MStlDependency.h"

class MStlBase;
struct MStlPoint;

namespace MeshQueries {

class NearestFeatureTree {
public:
    struct Entry {
        MStlPoint* first;
        // The segment's other end; null for a point.
        MStlPoint* second;
        // Their coordinates, copied so that a search reads no point it does not need.
        int32_t a[3], b[3];
        // Position in the plain walk of its kind.
        uint32_t order;
    };
    using Tree = BoxTree<const Entry>;

    // From the mesh's border (brought up to date) and points as they are now.
    explicit NearestFeatureTree(MStlBase& mesh);
    NearestFeatureTree(const NearestFeatureTree&) = delete;
    NearestFeatureTree& operator=(const NearestFeatureTree&) = delete;

    // Every point of every border contour, as often as the contours hold it.
    const Tree& BorderPoints() const { return *m_borderPointTree; }
    // Closed contours give n segments (the last closing the ring), open ones n - 1.
    const Tree& BorderSegments() const { return *m_segmentTree; }
    // Points with no triangle; their flags are read at search time, not cached.
    const Tree& FreePoints() const { return *m_freeTree; }
    int32_t CountMeshPoints() const { return m_meshPoints; }

private:
    std::vector<Entry> m_borderPoints, m_segments, m_free;
    std::unique_ptr<Tree> m_borderPointTree, m_segmentTree, m_freeTree;
    int32_t m_meshPoints;
};

class NearestFeatureTreeProperty : public IStlDependency {
public:
    explicit NearestFeatureTreeProperty(MStlBase* mesh);
    std::shared_ptr<NearestFeatureTree> tree;
    MCacheSlotSet slot;
};

// The mesh's trees, built on first use and again after the mesh changed; null without a mesh.
std::shared_ptr<const NearestFeatureTree> GetNearestFeatureTree(MStlBase* mesh);

// Visits the items of `tree` leaf by leaf, the leaves in the order of their lower bounds,
// smallest first, and stops once the next node's bound exceeds limit(). bound(box) must
// not exceed the value the visitor can find for any item in the box; limit() is read after
// every leaf, so a visitor that lowers its best answer prunes the rest at once. Nodes of
// equal bound are all visited: ties are the visitor's to settle. visit(item, box) gets
// the item's box too (from the tree's cache when it keeps one).
template <class T, class Bound, class Limit, class Visit>
void VisitNearestFirst(const BoxTree<T>& tree, Bound&& bound, Limit&& limit, Visit&& visit)
{
    using Node = BoxTreeCore::Node;
    using Queued = std::pair<double, const Node*>;
    const auto later = [](const Queued& a, const Queued& b) { return a.first > b.first; };
    const Node* root = tree.GetRoot();
    if (!root || root->m_begin == root->m_end)
        return;
    std::vector<Queued> open;
    open.reserve(64);
    open.emplace_back(bound(root->m_box), root);
    while (!open.empty()) {
        std::pop_heap(open.begin(), open.end(), later);
        const auto [lower, node] = open.back();
        open.pop_back();
        if (lower > limit())
            break;
        if (node->IsLeaf()) {
            for (uint32_t i = node->m_begin; i < node->m_end; ++i)
                visit(tree.GetItem(i), tree.BoxAt(i).v);
            continue;
        }
        for (int k = 0; k < 3 && node->m_children[k]; ++k) {
            const Node* child = node->m_children[k];
            if (child->m_begin == child->m_end)
                continue;
            const double b = bound(child->m_box);
            if (!(b > limit())) {
                open.emplace_back(b, child);
                std::push_heap(open.begin(), open.end(), later);
            }
        }
    }
}

} // namespace MeshQueries
