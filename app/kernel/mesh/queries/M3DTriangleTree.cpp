/*
 * Sorts the triangles of a mesh into a tree of integer boxes, walks that tree for lines and boxes,
 * and finds the triangle pairs of two placed meshes that cross. Build fills parallel arrays of
 * triangles, boxes and list positions, and Split reorders them together so that a node is just a
 * range of indices. GetTriangleTree keeps one tree per mesh and rebuilds it in place under a lock,
 * so nodes and indices from before a rebuild no longer hold. IntersectTrees maps the second mesh
 * into the first one's frame and descends both trees together, with TrianglesIntersect deciding at
 * the leaves.
 */
#include "kernel/mesh/queries/M3DTriangleTree.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cmath>
#include <mutex>
#include <thread>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/geometry/trees/BoxOverlap.h"
#include "kernel/geometry/Parallel.h"

namespace MeshQueries {

namespace {

std::recursive_mutex& TreeCacheLock()
{
    // Allocated once and never deleted, so the lock still exists for a look-up made while static
    // objects are being destroyed.
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

// The triangle's bounds widened by one unit on each side: corners at x 3, 7 and 5 give 2 to 8. The
// sums are made in 64 bits and clamped, so a corner at INT32_MAX keeps that bound instead of
// wrapping round.
void PaddedBox(const MStlTriangle* t, int32_t box[6])
{
    const int32_t x[3] = {t->points[0]->x, t->points[1]->x, t->points[2]->x};
    const int32_t y[3] = {t->points[0]->y, t->points[1]->y, t->points[2]->y};
    const int32_t z[3] = {t->points[0]->z, t->points[1]->z, t->points[2]->z};
    const int32_t* axes[3] = {x, y, z};
    for (int a = 0; a < 3; ++a) {
        const int64_t low = std::min({axes[a][0], axes[a][1], axes[a][2]});
        const int64_t high = std::max({axes[a][0], axes[a][1], axes[a][2]});
        box[2 * a] = int32_t(std::max<int64_t>(low - 1, INT32_MIN));
        box[2 * a + 1] = int32_t(std::min<int64_t>(high + 1, INT32_MAX));
    }
}

} // namespace

// ---- building ----

M3DTriangleTree::M3DTriangleTree(const Handle& mesh) : m_mesh(mesh) {}

M3DTriangleTree::M3DTriangleTree(const Handle& mesh, const Settings& settings) : m_mesh(mesh), m_settings(settings) {}

// The index is a position in tree order. Split swaps m_boxes along with m_triangles, so the same
// index fits both; without cached boxes the box is worked out again from the corners.
void M3DTriangleTree::GetTriangleBox(uint32_t index, int32_t box[6]) const
{
    if (!m_boxes.empty()) {
        std::copy_n(&m_boxes[size_t(index) * 6], 6, box);
        return;
    }
    PaddedBox(m_triangles[index], box);
}

void M3DTriangleTree::UniteBoxes(Node* node) const
{
    // Starts inside out, so that the first triangle's box replaces both bounds. A node without
    // triangles keeps the inverted box, which is why callers look at Count() first.
    for (int a = 0; a < 3; ++a) {
        node->box[2 * a] = INT32_MAX;
        node->box[2 * a + 1] = -INT32_MAX;
    }
    int32_t b[6];
    for (uint32_t i = node->first; i < node->last; ++i) {
        GetTriangleBox(i, b);
        for (int a = 0; a < 3; ++a) {
            node->box[2 * a] = std::min(node->box[2 * a], b[2 * a]);
            node->box[2 * a + 1] = std::max(node->box[2 * a + 1], b[2 * a + 1]);
        }
    }
}

void M3DTriangleTree::Build()
{
    // The root is dropped before the pool that owns the nodes is reset; node pointers taken from
    // an earlier build end here.
    m_root = nullptr;
    m_nodes.Reset();
    m_triangles.clear();
    m_boxes.clear();
    if (MStlBase* mesh = m_mesh.GetMesh())
        m_triangles.reserve(mesh->CountTriangles());
    for (auto it = m_mesh.TrianglesBegin(); it != m_mesh.TrianglesEnd(); ++it)
        m_triangles.push_back(*it);
    const int64_t n = int64_t(m_triangles.size());
    // Starts as 0, 1, 2 and so on, the order of the mesh's list. Split then carries each number
    // along with its triangle, which is what lets a query return to list order.
    m_listOrder.resize(size_t(n));
    for (int64_t i = 0; i < n; ++i)
        m_listOrder[size_t(i)] = uint32_t(i);
    if (m_settings.cacheBoxes) {
        m_boxes.resize(size_t(n) * 6);
#pragma omp parallel for schedule(static) if (n > 4096)
        // Each pass writes only its own six numbers, so the threads need no lock.
        for (int64_t i = 0; i < n; ++i)
            PaddedBox(m_triangles[size_t(i)], &m_boxes[size_t(i) * 6]);
    }
    // Clamped to 1 to 1000. An empty mesh asks for 1, because a root is made even then; it stays a
    // leaf with a count of zero.
    m_nodes.SetNextSize(std::clamp<size_t>(size_t(n), 1, 1000));
    m_root = m_nodes.New();
    m_root->first = 0;
    m_root->last = uint32_t(n);
    UniteBoxes(m_root);
    // Works level by level: Split appends children to `next` while `level` is being read, and the
    // two are swapped afterwards. An exhausted value of 7 has the bits of all three axes set, and
    // such a node must not reach Split.
    std::vector<Node*> level{m_root}, next;
    while (!level.empty()) {
        next.clear();
        for (Node* node : level)
            if (node->Count() > uint32_t(std::max(m_settings.leafSize, 1)) && node->exhausted != 7)
                Split(node, next);
        level.swap(next);
    }
    ++m_builds;
}

// Needs a node with at least one unused axis, or the search for an axis would not end. The node's
// box must fit its triangles tightly: then the one reaching the upper bound cannot fall below the
// middle, nor the one reaching the lower bound above it, so both outer runs are smaller than the
// node. A straddling run may keep every triangle, but it loses an axis, so splitting ends.
void M3DTriangleTree::Split(Node* node, std::vector<Node*>& next)
{
    int axis = node->nextAxis % 3;
    while (node->exhausted & (1 << axis))
        axis = (axis + 1) % 3;
    // The middle is taken in doubles, since two large int32 bounds could overflow when added.
    // Bounds of -1 and 10 split at 4.5.
    const double split = (double(node->box[2 * axis]) + double(node->box[2 * axis + 1])) / 2.0;
    const auto swapAt = [this](uint32_t i, uint32_t j) {
        if (i == j)
            return;
        // The arrays are indexed alike, so a swap in one has to be made in the others.
        std::swap(m_triangles[i], m_triangles[j]);
        std::swap(m_listOrder[i], m_listOrder[j]);
        if (!m_boxes.empty())
            std::swap_ranges(&m_boxes[size_t(i) * 6], &m_boxes[size_t(i) * 6 + 6], &m_boxes[size_t(j) * 6]);
    };
    // Three-way partition: below | straddling | above; every triangle is classified once,
    // and its box joins the box of its run then.
    int32_t boxes[3][6];
    for (auto& box : boxes)
        for (int a = 0; a < 3; ++a) {
            box[2 * a] = INT32_MAX;
            box[2 * a + 1] = -INT32_MAX;
        }
    const auto join = [](int32_t into[6], const int32_t b[6]) {
        for (int a = 0; a < 3; ++a) {
            into[2 * a] = std::min(into[2 * a], b[2 * a]);
            into[2 * a + 1] = std::max(into[2 * a + 1], b[2 * a + 1]);
        }
    };
    // During the loop [first, low) is below, [low, i) straddles, [i, high) is still unseen and
    // [high, last) is above.
    uint32_t low = node->first, i = node->first, high = node->last;
    int32_t b[6];
    while (i < high) {
        GetTriangleBox(i, b);
        // With a split at 4.5 on this axis, a box of 0 to 4 goes below, 5 to 9 above and 3 to 6
        // straddles. A box that just touches the value straddles too.
        if (double(b[2 * axis + 1]) < split) {
            join(boxes[0], b);
            // What comes from `low` is a straddling triangle already classified, or the same
            // triangle, so `i` may move on.
            swapAt(low++, i++);
        } else if (double(b[2 * axis]) > split) {
            join(boxes[2], b);
            // The triangle brought in from the back has not been looked at yet, so `i` stays where
            // it is.
            swapAt(i, --high);
        } else {
            join(boxes[1], b);
            ++i;
        }
    }
    // Only the straddling run marks the axis as used; the outer runs got smaller and may be split
    // on it again.
    const struct {
        uint32_t first, last;
        uint8_t exhausted;
        const int32_t* box;
    } runs[3] = {{node->first, low, node->exhausted, boxes[0]},
                 {low, high, uint8_t(node->exhausted | (1 << axis)), boxes[1]},
                 {high, node->last, node->exhausted, boxes[2]}};
    int k = 0;
    // Empty runs make no child, and the others fill the slots from 0 without gaps. IsLeaf and the
    // loops that stop at the first null child depend on that.
    for (const auto& run : runs) {
        if (run.first == run.last)
            continue;
        Node* child = m_nodes.New();
        child->first = run.first;
        child->last = run.last;
        child->exhausted = run.exhausted;
        child->nextAxis = uint8_t((axis + 1) % 3);
        std::copy_n(run.box, 6, child->box);
        node->children[k++] = child;
        next.push_back(child);
    }
}

// ---- lines ----

bool LineMeetsBox(const int32_t box[6], const double o[3], const double d[3], double margin)
{
    // Narrows the range of t in which the line is between the bounds of every axis so far. For a
    // box of 0 to 10 on each axis, margin 0, origin (-5, 5, 5) and direction (1, 0, 0), x leaves t
    // from 5 to 15 and the other axes only check the origin.
    double low = -HUGE_VAL, high = HUGE_VAL;
    for (int a = 0; a < 3; ++a) {
        const double b0 = double(box[2 * a]) - margin, b1 = double(box[2 * a + 1]) + margin;
        // A line parallel to these bounds never crosses them, and dividing by zero could give a
        // NaN for an origin lying on a bound.
        if (d[a] == 0) {
            if (o[a] < b0 || o[a] > b1)
                return false;
            continue;
        }
        double t0 = (b0 - o[a]) / d[a], t1 = (b1 - o[a]) / d[a];
        // A negative direction reaches the upper bound first.
        if (t0 > t1)
            std::swap(t0, t1);
        low = std::max(low, t0);
        high = std::min(high, t1);
        // Equal ends pass, so a line that only touches an edge or a corner of the widened box
        // still meets it.
        if (low > high)
            return false;
    }
    return true;
}

// `meets` is asked about node boxes and triangle boxes alike. It has to accept a box whenever it
// accepts one inside it, or the pruning would lose triangles.
template <class Meets>
void M3DTriangleTree::CollectWhere(const Meets& meets, std::vector<uint32_t>& out) const
{
    out.clear();
    if (!m_root || m_root->Count() == 0)
        return;
    // Kept per thread, so repeated queries reuse its memory and concurrent ones do not share it.
    thread_local std::vector<const Node*> stack;
    stack.assign(1, m_root);
    int32_t box[6];
    while (!stack.empty()) {
        const Node* node = stack.back();
        stack.pop_back();
        if (!meets(node->box))
            continue;
        if (!node->IsLeaf()) {
            for (const Node* child : node->children)
                if (child)
                    stack.push_back(child);
            continue;
        }
        for (uint32_t i = node->first; i < node->last; ++i) {
            GetTriangleBox(i, box);
            if (meets(box))
                out.push_back(i);
        }
    }
}

void M3DTriangleTree::CollectAlongLine(const double origin[3], const double direction[3],
                                       std::vector<uint32_t>& out) const
{
    // Comes on top of the unit already in the stored boxes: a triangle from x 3 to 7 has the box 2
    // to 8 and is tested as 1 to 9.
    constexpr double kMargin = 1.0;
    CollectWhere([&](const int32_t box[6]) { return LineMeetsBox(box, origin, direction, kMargin); }, out);
}

void M3DTriangleTree::CollectNearLineInListOrder(const double origin[3], const double direction[3], double margin,
                                                 std::vector<uint32_t>& out) const
{
    CollectWhere([&](const int32_t box[6]) { return LineMeetsBox(box, origin, direction, margin); }, out);
    // The walk yields tree indices in an order set by the splits. List positions are all
    // different, so the sorted result does not depend on the shape of the tree.
    std::sort(out.begin(), out.end(), [this](uint32_t a, uint32_t b) { return m_listOrder[a] < m_listOrder[b]; });
}

// The query box is used as given, while the triangle boxes carry their one-unit padding: a
// triangle ending at x 9 is returned for a query starting at 10. Callers that need the exact
// extent must test again.
void M3DTriangleTree::CollectInBox(const int32_t query[6], std::vector<uint32_t>& out) const
{
    CollectWhere(
        [query](const int32_t box[6]) {
            for (int a = 0; a < 3; ++a)
                if (box[2 * a] > query[2 * a + 1] || box[2 * a + 1] < query[2 * a])
                    return false;
            return true;
        },
        out);
}

// ---- the cache ----

M3DTriangleTreeProperty::M3DTriangleTreeProperty(MStlBase* mesh) : IStlDependency(mesh)
{
    // One entry for the geometry tracker and one for the point tracker; GetTriangleTree asks about
    // both at once.
    slot.AddSlot(&mesh->GetTracker(TrackGeometry), L"TriangleSearchTree");
    slot.AddSlot(&mesh->GetTracker(TrackPoints), L"TriangleSearchTree");
}

// The lock is held through Build, so a second thread asking for the same mesh waits for the
// finished tree. The shared pointer keeps the tree object alive, but a later call may rebuild that
// same object, so indices and nodes should not be kept across mesh changes. A null mesh gives a
// null tree.
std::shared_ptr<M3DTriangleTree> GetTriangleTree(MStlBase* mesh)
{
    if (!mesh)
        return nullptr;
    std::lock_guard<std::recursive_mutex> guard(TreeCacheLock());
    M3DTriangleTreeProperty* property = MStlDependency<M3DTriangleTreeProperty>::GetOrCreate(mesh)->data;
    if (!property->tree)
        property->tree = std::make_shared<M3DTriangleTree>(M3DTriangleTree::Handle(mesh));
    if (!property->slot.CheckEntriesUpToDate())
        property->valid = false;
    if (!property->valid) {
        property->tree->Build();
        // The slot and the flag are set only after Build has returned. If it throws, `valid` stays
        // false and the next call builds again.
        property->slot.ValidateAll();
        property->valid = true;
    }
    return property->tree;
}

// Only looks, and creates nothing. A tree that is out of date still counts as cached.
bool HasCachedTriangleTree(MStlBase* mesh)
{
    std::lock_guard<std::recursive_mutex> guard(TreeCacheLock());
    M3DTriangleTreeProperty* property = MStlDependency<M3DTriangleTreeProperty>::FindData(mesh);
    return property && property->tree;
}

// ---- triangle against triangle ----

namespace {

using Vec = std::array<double, 3>;

Vec Sub(const double a[3], const double b[3])
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec Cross(const Vec& a, const Vec& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const Vec& a, const double b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
double Length(const Vec& a)
{
    return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
}

// All three corners at least t on one side of the plane through `origin` with `normal`.
bool AllOnOneSide(const double normal[3], const double origin[3], const double corners[3][3], double t)
{
    // The distance along the normal is measured for each corner. With t at 2^-26, corners at 0.5,
    // 2 and 1e-9 do not count as one side, because the last is within the tolerance. A zero normal
    // separates nothing.
    const Vec n{normal[0], normal[1], normal[2]};
    int above = 0, below = 0;
    for (int k = 0; k < 3; ++k) {
        const double d = Dot(n, corners[k]) - Dot(n, origin);
        above += d >= t;
        below += d <= -t;
    }
    return above == 3 || below == 3;
}

void ProjectRange(const Vec& axis, const double corners[3][3], double& low, double& high)
{
    low = high = Dot(axis, corners[0]);
    for (int k = 1; k < 3; ++k) {
        const double v = Dot(axis, corners[k]);
        low = std::min(low, v);
        high = std::max(high, v);
    }
}

// An edge of `tri` whose in-plane normal has every corner of `other` at least t outside.
bool SeparatedByEdge(const double tri[3][3], const double normal[3], const double other[3][3], double t)
{
    const Vec n{normal[0], normal[1], normal[2]};
    for (int k = 0; k < 3; ++k) {
        const double* a = tri[k];
        const double* b = tri[(k + 1) % 3];
        const double* c = tri[(k + 2) % 3];
        // The edge crossed with the normal lies in the triangle's plane, at right angles to the
        // edge. For corners (0,0,0), (4,0,0), (0,3,0) and normal +z the first edge gives (0,-1,0),
        // turned to (0,1,0) because the third corner is at y 3; the other triangle is outside when
        // all its y are at most -t.
        Vec e = Cross(Sub(b, a), n);
        const double length = Length(e);
        // An edge of no length, or a zero normal, gives no direction to test.
        if (!(length > 0.0))
            continue;
        for (double& v : e)
            v /= length;
        // Oriented towards the third corner: "outside" is the other way.
        if (Dot(e, c) - Dot(e, a) < 0.0)
            for (double& v : e)
                v = -v;
        bool allOutside = true;
        for (int j = 0; j < 3 && allOutside; ++j)
            allOutside = Dot(e, other[j]) - Dot(e, a) <= -t;
        if (allOutside)
            return true;
    }
    return false;
}

} // namespace

// Tries the two planes first, which settles pairs lying clear of each other's plane. Crossing
// planes then need the nine edge-by-edge axes, nearly parallel ones the edge normals within the
// plane. The normals must have unit length, since distances along them are compared with t.
bool TrianglesIntersect(const double a[3][3], const double normalA[3], const double b[3][3], const double normalB[3],
                        double t)
{
    if (AllOnOneSide(normalA, a[0], b, t) || AllOnOneSide(normalB, b[0], a, t))
        return false;
    const Vec na{normalA[0], normalA[1], normalA[2]}, nb{normalB[0], normalB[1], normalB[2]};
    const Vec difference{na[0] - nb[0], na[1] - nb[1], na[2] - nb[2]};
    const Vec sum{na[0] + nb[0], na[1] + nb[1], na[2] + nb[2]};
    // Normals that are equal or opposite within t mean parallel planes. There the crossed edges
    // would all point along the normal and could not show a gap inside the plane.
    if (Length(difference) > t && Length(sum) > t) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                Vec axis = Cross(Sub(a[(i + 1) % 3], a[i]), Sub(b[(j + 1) % 3], b[j]));
                const double length = Length(axis);
                // Parallel edges have no common perpendicular of their own, so this pair gives no
                // axis.
                if (!(length > 0.0))
                    continue;
                for (double& v : axis)
                    v /= length;
                double a0, a1, b0, b1;
                ProjectRange(axis, a, a0, a1);
                ProjectRange(axis, b, b0, b1);
                // The axis has unit length, so the gap is a real distance; one of t or less still
                // counts as touching.
                if (b0 - a1 > t || a0 - b1 > t)
                    return false;
            }
        return true;
    }
    return !(SeparatedByEdge(a, normalA, b, t) || SeparatedByEdge(b, normalB, a, t));
}

// ---- tree against tree ----

namespace {

using Node = M3DTriangleTree::Node;
using NodePair = std::pair<const Node*, const Node*>;

void NodeBox(const Node* n, double out[6])
{
    for (int i = 0; i < 6; ++i)
        out[i] = double(n->box[i]);
}

// The work context of one thread: the trees, the relative transform and the last mapped
// triangle of B.
class TrianglesIntersectionChecker {
public:
    TrianglesIntersectionChecker(const M3DTriangleTree& a, const M3DTriangleTree& b, const MMTransformMatrix& r)
        : m_a(a), m_b(b), m_r(r)
    {
    }

    bool Overlap(const Node* na, const Node* nb) const
    {
        // An empty node has an inverted box, which must not go into the overlap test.
        if (na->Count() == 0 || nb->Count() == 0)
            return false;
        double boxA[6], boxB[6];
        NodeBox(na, boxA);
        NodeBox(nb, boxB);
        return BoxesOverlapUnderTransform(m_r, boxA, boxB);
    }

    // Expands the pair depth first; `emit` gets every intersecting triangle pair and
    // returns false to stop. False when stopped.
    template <class Emit>
    bool Traverse(NodePair start, Emit&& emit, const std::atomic<bool>* stop)
    {
        std::vector<NodePair> stack{start};
        while (!stack.empty()) {
            if (stop && stop->load(std::memory_order_relaxed))
                return false;
            const auto [na, nb] = stack.back();
            stack.pop_back();
            if (!Overlap(na, nb))
                continue;
            // Two inner nodes open together, giving up to nine pairs. When one is a leaf it waits
            // while the other is opened.
            if (!na->IsLeaf() && !nb->IsLeaf()) {
                for (int i = 0; i < 3 && na->children[i]; ++i)
                    for (int j = 0; j < 3 && nb->children[j]; ++j)
                        stack.emplace_back(na->children[i], nb->children[j]);
            } else if (!na->IsLeaf()) {
                for (int i = 0; i < 3 && na->children[i]; ++i)
                    stack.emplace_back(na->children[i], nb);
            } else if (!nb->IsLeaf()) {
                for (int j = 0; j < 3 && nb->children[j]; ++j)
                    stack.emplace_back(na, nb->children[j]);
            } else if (!Leaves(na, nb, emit)) {
                return false;
            }
        }
        return true;
    }

private:
    // B's triangles form the outer loop because mapping one costs a transform: each is mapped once
    // and then compared with the whole run of A. Returns false as soon as `emit` does.
    template <class Emit>
    bool Leaves(const Node* na, const Node* nb, Emit& emit)
    {
        for (uint32_t j = nb->first; j < nb->last; ++j) {
            MStlTriangle* tb = m_b.GetTriangle(j);
            Map(tb);
            for (uint32_t i = na->first; i < na->last; ++i) {
                int32_t box[6];
                m_a.GetTriangleBox(i, box);
                // Boxes that merely touch go on to the exact test, which decides.
                if (m_box[0] > box[1] || m_box[1] < box[0] || m_box[2] > box[3] || m_box[3] < box[2] ||
                    m_box[4] > box[5] || m_box[5] < box[4])
                    continue;
                MStlTriangle* ta = m_a.GetTriangle(i);
                double corners[3][3], normal[3];
                for (int k = 0; k < 3; ++k) {
                    corners[k][0] = ta->points[k]->x;
                    corners[k][1] = ta->points[k]->y;
                    corners[k][2] = ta->points[k]->z;
                    normal[k] = double(ta->normal[k]);
                }
                if (TrianglesIntersect(corners, normal, m_corners, m_normal) && !emit(ta, tb))
                    return false;
            }
        }
        return true;
    }

    // B's triangle in A's coordinates; the last one is kept.
    void Map(MStlTriangle* t)
    {
        // Pays off when a leaf of B with one triangle meets several leaves of A in a row. The
        // triangles must not move during the walk, or the kept corners would be out of date.
        if (t == m_cached)
            return;
        m_cached = t;
        for (int k = 0; k < 3; ++k) {
            const MMPoint3d<double> p =
                m_r.Transformed(MMPoint3d<double>(t->points[k]->x, t->points[k]->y, t->points[k]->z), false);
            m_corners[k][0] = p.x, m_corners[k][1] = p.y, m_corners[k][2] = p.z;
        }
        MMPoint3d<double> n = m_r.Transformed(MMPoint3d<double>(t->normal[0], t->normal[1], t->normal[2]), true);
        // Brought back to unit length after the transform, as TrianglesIntersect requires; a zero
        // normal is left as it is.
        const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (length > 0.0)
            n = MMPoint3d<double>(n.x / length, n.y / length, n.z / length);
        m_normal[0] = n.x, m_normal[1] = n.y, m_normal[2] = n.z;
        for (int a = 0; a < 3; ++a) {
            const double low = std::min({m_corners[0][a], m_corners[1][a], m_corners[2][a]});
            const double high = std::max({m_corners[0][a], m_corners[1][a], m_corners[2][a]});
            // Rounded outwards and widened by one: 2.3 to 5.2 becomes 1 to 7. Doubles hold mapped
            // coordinates beyond the int32 range.
            m_box[2 * a] = std::floor(low) - 1.0;
            m_box[2 * a + 1] = std::ceil(high) + 1.0;
        }
    }

    // Held by reference, so the trees and the matrix must outlive the checker.
    const M3DTriangleTree& m_a;
    const M3DTriangleTree& m_b;
    const MMTransformMatrix& m_r;
    MStlTriangle* m_cached = nullptr;
    double m_corners[3][3] = {};
    double m_normal[3] = {};
    double m_box[6] = {};
};

} // namespace

// Runs in one of three ways: a yes or no walk without a predicate, a walk on the calling thread,
// or pairs shared out between threads. If either tree has no root, the result is true with a
// predicate and false without.
bool IntersectTrees(const MMTransformMatrix& transformA, CollisionPredicate* predicate, const M3DTriangleTree& treeA,
                    const M3DTriangleTree& treeB, const MMTransformMatrix& transformB)
{
    const Node* rootA = treeA.GetRoot();
    const Node* rootB = treeB.GetRoot();
    if (!rootA || !rootB)
        return predicate != nullptr;
    MMTransformMatrix r = transformA;
    r.Invert();
    // With A moved by 4 along x and B by 10, the combined transform moves B's corners by 6.
    r.PostMultiply(transformB, false);

    // The question alone is one depth-first walk that ends at the first crossing pair:
    // sharing it out would first expand every overlapping node pair down to the threads'
    // share, and start the threads, before a single triangle is tested.
    if (!predicate) {
        TrianglesIntersectionChecker checker(treeA, treeB, r);
        // The callback refuses the first pair, so a walk that was stopped means a crossing was
        // found.
        return !checker.Traverse({rootA, rootB}, [](MStlTriangle*, MStlTriangle*) { return false; }, nullptr);
    }
    if (!predicate->IsParallel()) {
        TrianglesIntersectionChecker checker(treeA, treeB, r);
        checker.Traverse(
            {rootA, rootB},
            [predicate](MStlTriangle* a, MStlTriangle* b) {
                (*predicate)(a, b);
                return true;
            },
            nullptr);
        return true;
    }

    // Pairs are expanded here until they are small enough to share out between threads.
    const int processors = ProcessorCount();
    // With 79999 triangles and 8 processors the limit is 80000 / 8 / 4 = 2500. With fewer than 31
    // triangles it is 0, and pairs are then opened until a limit on the other side applies or both
    // are leaves.
    const uint32_t limitA = (rootA->Count() + 1) / uint32_t(processors) / 4;
    const uint32_t limitB = (rootB->Count() + 1) / uint32_t(processors) / 4;
    std::vector<NodePair> work, aside;
    {
        TrianglesIntersectionChecker checker(treeA, treeB, r);
        work.emplace_back(rootA, rootB);
        while (!work.empty()) {
            const auto [na, nb] = work.back();
            work.pop_back();
            if (!checker.Overlap(na, nb))
                continue;
            if (na->Count() < limitA || nb->Count() < limitB || (na->IsLeaf() && nb->IsLeaf())) {
                // Opening a node shares its triangles among its children without repeats, so no
                // triangle pair can turn up in two of these entries.
                aside.emplace_back(na, nb);
            } else if (!na->IsLeaf() && (nb->IsLeaf() || na->Count() >= nb->Count())) {
                // The larger node is opened, unless it is a leaf. In the remaining branch nb has
                // children, because a pair of leaves was set aside above.
                for (int i = 0; i < 3 && na->children[i]; ++i)
                    work.emplace_back(na->children[i], nb);
            } else {
                for (int j = 0; j < 3 && nb->children[j]; ++j)
                    work.emplace_back(na, nb->children[j]);
            }
        }
    }
    std::mutex calls;
    const int64_t count = int64_t(aside.size());
#pragma omp parallel num_threads(processors) if (count > 1)
    {
        // One per thread, since a checker keeps the last mapped triangle as its own state.
        TrianglesIntersectionChecker checker(treeA, treeB, r);
#pragma omp for schedule(dynamic, 1)
        // Entries differ widely in cost, so threads take them one at a time. The order in which
        // pairs reach the predicate is therefore not fixed.
        for (int64_t k = 0; k < count; ++k)
            checker.Traverse(
                aside[size_t(k)],
                [&](MStlTriangle* a, MStlTriangle* b) {
                    // Only the call is serialized; the geometric tests run outside the lock.
                    std::lock_guard<std::mutex> guard(calls);
                    (*predicate)(a, b);
                    return true;
                },
                nullptr);
    }
    return true;
}

} // namespace MeshQueries
