/*
 * Reports which pairs of placed meshes have triangles within a given clearance of each other. Run
 * wraps each item in a ClearanceTriangles, builds a box tree over the largest one left and tests
 * the smaller ones against it, with their triangles moved into the tree's frame. The search prunes
 * by squared box distance before it measures triangles. A ClearanceTree refers to its
 * ClearanceTriangles, and that to the mesh data, so both must outlive the tree and stay unchanged
 * meanwhile.
 */
#include "kernel/mesh/queries/CompactCollisionSet.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/queries/TriangleBoxTree.h"
#include "kernel/mesh/queries/TriangleClearance.h"
#include "kernel/mesh/storage/MStlCompact.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Truncated toward zero like the tree's own boxes, and kept inside 32 bits.
int32_t BoxBound(double v)
{
    const double t = std::trunc(v);
    // Written as a negation so that NaN also ends here; converting it to an integer would be
    // undefined.
    if (!(t > -2147483648.0))
        return INT32_MIN;
    return t < 2147483647.0 ? int32_t(t) : INT32_MAX;
}

BoxTreeCore::Box CornersBox(const double c[3][3])
{
    BoxTreeCore::Box b;
    // Bounds are stored as minimum and maximum per axis. The margin of 1 outweighs the truncation
    // toward zero: a coordinate of 2.7 gives 1 to 3, and -2.7 gives -3 to -1, so the corner stays
    // inside.
    for (int a = 0; a < 3; ++a) {
        b.v[2 * a] = BoxBound(std::min({c[0][a], c[1][a], c[2][a]}) - 1.0);
        b.v[2 * a + 1] = BoxBound(std::max({c[0][a], c[1][a], c[2][a]}) + 1.0);
    }
    return b;
}

double BoxGap2(const int32_t a[6], const int32_t b[6])
{
    // The squared distance between two boxes: gaps of 3, 4 and 0 give 25, and an axis on which
    // they overlap or touch adds nothing. Gaps are taken in double because the difference of two
    // 32-bit bounds can overflow.
    double sum = 0.0;
    for (int k = 0; k < 3; ++k) {
        double gap = 0.0;
        if (a[2 * k + 1] < b[2 * k])
            gap = double(b[2 * k]) - a[2 * k + 1];
        else if (b[2 * k + 1] < a[2 * k])
            gap = double(a[2 * k]) - b[2 * k + 1];
        sum += gap * gap;
    }
    return sum;
}

} // namespace

ClearanceTriangles::ClearanceTriangles(MStlBase& mesh)
{
    m_triangles.reserve(mesh.CountTriangles());
    mesh.ForEachTriangle([&](MStlTriangle* t) { m_triangles.push_back(t); });
}

ClearanceTriangles::ClearanceTriangles(const MStlCompact& compact)
    : m_compact(&compact), m_compactCount(compact.GetTriangleCount())
{
}

// The pointer has lost its type: it is a compact triangle or a mesh triangle depending on
// m_compact. It may therefore be passed only to ItemCorners of a set of the same kind, and for
// compact data of the same mesh, whose points the corner indexes refer to.
const void* ClearanceTriangles::Item(size_t i) const
{
    if (m_compact)
        return &m_compact->GetTriangle(uint32_t(i));
    return m_triangles[i];
}

void ClearanceTriangles::ItemCorners(const void* item, double out[3][3]) const
{
    for (int k = 0; k < 3; ++k) {
        int32_t x, y, z;
        if (m_compact) {
            const MStlCompactPoint& p = m_compact->GetPoint(static_cast<const MStlCompactTriangle*>(item)->corners[k]);
            x = p.x, y = p.y, z = p.z;
        } else {
            const MStlPoint* p = static_cast<const MStlTriangle*>(item)->points[k];
            x = p->x, y = p->y, z = p->z;
        }
        out[k][0] = x, out[k][1] = y, out[k][2] = z;
    }
}

void ClearanceTriangles::Corners(size_t i, double out[3][3]) const
{
    ItemCorners(Item(i), out);
}

void TriangleClearanceQuery::Set(const double corners[3][3], const MMTransformMatrix* transform)
{
    for (int k = 0; k < 3; ++k) {
        MMPoint3d<double> p(corners[k][0], corners[k][1], corners[k][2]);
        if (transform)
            p = transform->Transformed(p, false);
        points[k][0] = p.x, points[k][1] = p.y, points[k][2] = p.z;
    }
    // Built from the moved points, so the box is in the tree's frame like the boxes it is compared
    // with. The clearance is not touched here; the caller sets it separately.
    const BoxTreeCore::Box b = CornersBox(points);
    std::copy(b.v, b.v + 6, box);
    found = false;
}

ClearanceTree::ClearanceTree(const ClearanceTriangles& triangles, unsigned leafSize) : m_triangles(triangles)
{
    std::vector<const void*> items(triangles.Count());
    for (size_t i = 0; i < items.size(); ++i)
        items[i] = triangles.Item(i);
    const ClearanceTriangles* source = &triangles;
    m_tree = std::make_unique<BoxTree<const void>>(
        items.begin(), items.end(),
        [source](const void* item) {
            double c[3][3];
            source->ItemCorners(item, c);
            return CornersBox(c);
        },
        true, true, leafSize);
}

ClearanceTree::~ClearanceTree() = default;

const void* ClearanceTree::GetItem(size_t i) const
{
    return m_tree->GetItem(i);
}

const BoxTreeCore::Node* ClearanceTree::GetRoot() const
{
    // Null for an empty tree, which FindWithinClearance then answers with no hit.
    return m_tree->GetItemCount() ? m_tree->GetRoot() : nullptr;
}

size_t ClearanceTree::CountNodes() const
{
    return m_tree->GetNodeCount();
}

// On entry best is the largest squared distance to accept; on a hit it holds that triangle's
// squared distance. If it starts above the squared clearance, the search keeps narrowing toward
// nearer triangles and stops early once one lies within the clearance.
bool ClearanceTree::FindWithinClearance(TriangleClearanceQuery& query, double& best, const void*& hit) const
{
    hit = nullptr;
    if (const BoxTreeCore::Node* root = GetRoot())
        Search(root, query, best, hit);
    return hit != nullptr;
}

void ClearanceTree::Search(const BoxTreeCore::Node* node, TriangleClearanceQuery& query, double& best,
                           const void*& hit) const
{
    const double clearance2 = query.clearance * query.clearance;
    if (node->IsLeaf()) {
        for (uint32_t i = node->m_begin; i < node->m_end && !query.found; ++i) {
            // The padded boxes never lie further apart than the triangles.
            if (BoxGap2(query.box, m_tree->BoxAt(i).v) > best)
                continue;
            const void* item = m_tree->GetItem(i);
            double corners[3][3];
            m_triangles.ItemCorners(item, corners);
            const double d = TriangleDistance2(query.points, corners);
            // Equality passes, so with a clearance of 0 triangles that touch, at distance 0, still
            // count. A distance that is not finite is ignored.
            if (!std::isfinite(d) || d > best)
                continue;
            best = d;
            hit = item;
            query.found = d <= clearance2;
        }
        return;
    }
    // Children fill the slots from the front, so the loop ends at the first null one and the
    // unused keys stay infinite.
    double keys[3] = {kInfinity, kInfinity, kInfinity};
    for (int k = 0; k < 3 && node->m_children[k]; ++k)
        keys[k] = BoxGap2(query.box, node->m_children[k]->m_box);
    int order[3];
    const int n = trianglebox_detail::SortChildren(node->m_children, keys, order);
    // The key is compared with best only now, because searching an earlier child may have lowered
    // it since the keys were computed.
    for (int k = 0; k < n && !query.found; ++k)
        if (std::isfinite(keys[order[k]]) && keys[order[k]] <= best)
            Search(node->m_children[order[k]], query, best, hit);
}

bool AnyTriangleWithinClearance(const ClearanceTree& tree, const ClearanceTriangles& query,
                                const MMTransformMatrix& queryToTree, double clearance, bool& failed)
{
    // Written only from false to true; iterations that see it set do nothing.
    std::atomic<bool> found{false};
    std::atomic<bool> broken{false};
    const int64_t n = int64_t(query.Count());
#pragma omp parallel for schedule(dynamic, 100) if (n > 100)
    for (int64_t i = 0; i < n; ++i) {
        // An OpenMP loop cannot be left with break, so the remaining iterations run through empty
        // once a hit or a failure is known.
        if (found.load(std::memory_order_acquire) || broken.load(std::memory_order_relaxed))
            continue;
        // An exception must not leave the parallel region, so it is caught here and carried out as
        // a flag.
        try {
            double corners[3][3];
            query.Corners(size_t(i), corners);
            TriangleClearanceQuery q;
            q.Set(corners, &queryToTree);
            q.clearance = clearance;
            double best = std::isinf(clearance) ? kInfinity : clearance * clearance;
            const void* hit = nullptr;
            if (tree.FindWithinClearance(q, best, hit) && q.found)
                found.store(true, std::memory_order_release);
        } catch (...) {
            broken.store(true, std::memory_order_relaxed);
        }
    }
    // Only ever set, never cleared, so the caller can gather failures over several calls. A hit
    // found before the failure is still returned.
    if (broken.load())
        failed = true;
    return found.load();
}

int32_t CompactCollisionSet::AddMesh(MStlBase* mesh, const MMTransformMatrix& transform)
{
    return Add({0, mesh, nullptr, transform});
}

int32_t CompactCollisionSet::AddCompactMesh(const MStlCompact* compact, const MMTransformMatrix& transform)
{
    return Add({1, nullptr, compact, transform});
}

int32_t CompactCollisionSet::Add(const Item& item)
{
    m_items.push_back(item);
    // The index of the new item, which is also how pairs refers to it.
    return int32_t(m_items.size()) - 1;
}

bool CompactCollisionSet::Run()
{
    pairs.clear();
    m_failed = false;
    if (m_items.empty())
        return true;
    // A negative clearance keeps nothing apart that touching would not.
    const double reach = std::isnan(clearance) ? 0.0 : std::max(clearance, 0.0);
    // Runs parallel to m_items: an item without data gets a null entry so that the indexes still
    // match.
    std::vector<std::unique_ptr<ClearanceTriangles>> triangles;
    std::vector<std::pair<size_t, int32_t>> order;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const Item& item = m_items[i];
        if (item.kind == 0 && item.mesh)
            triangles.push_back(std::make_unique<ClearanceTriangles>(*item.mesh));
        else if (item.kind == 1 && item.compact)
            triangles.push_back(std::make_unique<ClearanceTriangles>(*item.compact));
        else
            triangles.push_back(nullptr);
        order.push_back({triangles.back() ? triangles.back()->Count() : 0, int32_t(i)});
    }
    // Ascending by count, so the back is the largest, and among equals the higher index. With
    // counts 5, 20 and 20 for items 0, 1 and 2, item 2 is tested against 0 and 1, then item 1
    // against 0. Each pair is met once, and its first member is the one that supplied the tree.
    std::sort(order.begin(), order.end());
    while (!order.empty()) {
        const int32_t a = order.back().second;
        order.pop_back();
        if (!triangles[size_t(a)] || triangles[size_t(a)]->Count() == 0)
            continue;
        MMTransformMatrix inverse = m_items[size_t(a)].transform;
        // A flattened placement brings nothing into its frame.
        if (!inverse.Invert()) {
            // Skips the pairs in which this item would be the tree; its tests against items taken
            // earlier have already run.
            m_failed = true;
            continue;
        }
        const ClearanceTree tree(*triangles[size_t(a)]);
        for (const auto& [count, j] : order) {
            if (count == 0)
                continue;
            // Leads from item j's own coordinates through the common space into the frame of item
            // a, so the tree needs no moving and serves all remaining items.
            MMTransformMatrix t = inverse;
            t.PostMultiply(m_items[size_t(j)].transform, false);
            if (AnyTriangleWithinClearance(tree, *triangles[size_t(j)], t, reach, m_failed))
                pairs.push_back({a, j});
        }
    }
    return false;
}
