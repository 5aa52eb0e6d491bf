#pragma once
// Clearance between placed meshes in standard or compact storage. A box tree over one
// mesh's triangles, in that mesh's own coordinates, is searched with the triangles of
// another mesh mapped into them; a search stops at the first triangle within the
// clearance. The collision set lists which pairs of its meshes come that close, testing
// from the largest mesh down so that each tree is built once, over the larger mesh.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/geometry/trees/BoxTree.h"

class MStlBase;
class MStlCompact;
struct MStlTriangle;

// The triangles of one mesh as the clearance searches read them: a standard mesh's in its
// triangle-list order, or every triangle of a compact representation by index. A compact
// triangle keeps no usable normal; nothing here reads a stored one.
class ClearanceTriangles {
public:
    explicit ClearanceTriangles(MStlBase& mesh);
    explicit ClearanceTriangles(const MStlCompact& compact);

    size_t Count() const { return m_compact ? m_compactCount : m_triangles.size(); }
    // The corners of the i-th triangle, as doubles.
    void Corners(size_t i, double out[3][3]) const;
    // What the tree holds for the i-th triangle (the triangle, or its compact record).
    const void* Item(size_t i) const;
    // The corners of an item of this mesh.
    void ItemCorners(const void* item, double out[3][3]) const;
    // A standard mesh's triangles in list order (empty for a compact one).
    const std::vector<MStlTriangle*>& Standard() const { return m_triangles; }

private:
    const MStlCompact* m_compact = nullptr;
    size_t m_compactCount = 0;
    std::vector<MStlTriangle*> m_triangles;
};

// One query triangle, already in the tree's coordinates.
struct TriangleClearanceQuery {
    double points[3][3] = {};
    // The corners' box, one unit wider on every side and truncated toward zero: the box
    // test stays conservative for the truncated coordinates.
    int32_t box[6] = {};
    double clearance = 0.0;
    // Set by the search once a triangle within the clearance was met.
    bool found = false;

    // Corners mapped by `transform` (null: as they are); the box follows. Throws what the
    // transform throws.
    void Set(const double corners[3][3], const MMTransformMatrix* transform);
};

class ClearanceTree {
public:
    // Boxes are kept per triangle and leaves hold at most `leafSize` triangles.
    explicit ClearanceTree(const ClearanceTriangles& triangles, unsigned leafSize = 10);
    ~ClearanceTree();
    ClearanceTree(const ClearanceTree&) = delete;
    ClearanceTree& operator=(const ClearanceTree&) = delete;

    // The caller sets `best` to the squared clearance (+infinity for no limit). A triangle
    // whose squared distance is finite and at most `best` lowers it and becomes `hit`; the
    // first one within the clearance ends the search (it is the first met, not always the
    // nearest). Children are entered nearest box first. False when nothing was hit.
    bool FindWithinClearance(TriangleClearanceQuery& query, double& best, const void*& hit) const;

    const BoxTreeCore::Node* GetRoot() const;
    size_t CountNodes() const;
    // The tree's order of the items (nodes hold ranges of it), for searches of their own.
    const void* GetItem(size_t i) const;

private:
    void Search(const BoxTreeCore::Node* node, TriangleClearanceQuery& query, double& best, const void*& hit) const;

    const ClearanceTriangles& m_triangles;
    std::unique_ptr<BoxTree<const void>> m_tree;
};

// Whether any triangle of `query` (placed by `queryToTree` into the tree's frame) lies
// within the clearance of the tree; the parallel loop ends once one does. An exception in a
// worker (a mapping that fails) ends the loop too and sets `failed`.
bool AnyTriangleWithinClearance(const ClearanceTree& tree, const ClearanceTriangles& query,
                                const MMTransformMatrix& queryToTree, double clearance, bool& failed);

class CompactCollisionSet {
public:
    // The new item's index.
    int32_t AddMesh(MStlBase* mesh, const MMTransformMatrix& transform);
    int32_t AddCompactMesh(const MStlCompact* compact, const MMTransformMatrix& transform);

    // Empties `pairs` and appends every pair of items within the clearance of each other:
    // (the item whose tree was searched, the item whose triangles met it). True, doing
    // nothing, when the set is empty; false otherwise. `Failed` tells afterwards whether a
    // placement could not be inverted or mapped, so that pairs may be missing.
    bool Run();
    bool Failed() const { return m_failed; }

    size_t CountItems() const { return m_items.size(); }

    std::vector<std::pair<int32_t, int32_t>> pairs;
    double clearance = 0.0;

private:
    struct Item {
        int kind = 0; // 0 standard, 1 compact
        MStlBase* mesh = nullptr;
        const MStlCompact* compact = nullptr;
        MMTransformMatrix transform;
    };
    int32_t Add(const Item& item);

    std::vector<Item> m_items;
    bool m_failed = false;
};
