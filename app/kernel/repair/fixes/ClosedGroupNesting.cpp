#include "kernel/repair/fixes/ClosedGroupNesting.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "kernel/geometry/trees/BoxTree.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/queries/M3DTriangleTree.h"
#include "kernel/mesh/queries/TriangleBoxTree.h"

namespace {

using Box = BoxTreeCore::Box;

// Triangles of a group tested against another group in one piece of work.
constexpr size_t kCrossingChunk = 2048;
// Below these the threads would take longer to start than the work: the trees of this many
// triangles in all, this many pieces of crossing work, this many groups to place.
constexpr size_t kParallelTriangles = size_t(1) << 15;
constexpr size_t kParallelPieces = 4;
constexpr size_t kParallelGroups = 256;

// A triangle's corners and unit normal for the separating-axis test; false for a triangle
// without area, which cuts nothing.
bool Prepare(const MStlTriangle* t, double corners[3][3], double normal[3])
{
    for (int k = 0; k < 3; ++k) {
        corners[k][0] = t->points[k]->x;
        corners[k][1] = t->points[k]->y;
        corners[k][2] = t->points[k]->z;
    }
    double u[3], v[3];
    for (int a = 0; a < 3; ++a) {
        u[a] = corners[1][a] - corners[0][a];
        v[a] = corners[2][a] - corners[0][a];
    }
    normal[0] = u[1] * v[2] - u[2] * v[1];
    normal[1] = u[2] * v[0] - u[0] * v[2];
    normal[2] = u[0] * v[1] - u[1] * v[0];
    const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    if (!(length > 0))
        return false;
    for (int a = 0; a < 3; ++a)
        normal[a] /= length;
    return true;
}

Box Intersection(const int32_t a[6], const int32_t b[6])
{
    Box box;
    for (int axis = 0; axis < 3; ++axis) {
        box.v[2 * axis] = std::max(a[2 * axis], b[2 * axis]);
        box.v[2 * axis + 1] = std::min(a[2 * axis + 1], b[2 * axis + 1]);
    }
    return box;
}

} // namespace

bool RayCrossesAlongX(const MStlTriangle* t, double px, double py, double pz)
{
    double y[3], z[3], x[3];
    for (int k = 0; k < 3; ++k)
        x[k] = t->points[k]->x, y[k] = t->points[k]->y, z[k] = t->points[k]->z;
    const double area = (y[1] - y[0]) * (z[2] - z[0]) - (z[1] - z[0]) * (y[2] - y[0]);
    if (area == 0)
        return false;
    const double w = area > 0 ? 1.0 : -1.0;
    double e[3];
    for (int k = 0; k < 3; ++k) {
        const int n = (k + 1) % 3;
        const double dy = (y[n] - y[k]) * w, dz = (z[n] - z[k]) * w;
        e[k] = dy * (pz - z[k]) - dz * (py - y[k]);
        if (e[k] < 0)
            return false;
        if (e[k] == 0 && !(dy > 0 || (dy == 0 && dz < 0)))
            return false;
    }
    const double sum = e[0] + e[1] + e[2];
    if (sum <= 0)
        return false;
    const double hitX = (e[0] * x[2] + e[1] * x[0] + e[2] * x[1]) / sum;
    return hitX > px;
}

struct ClosedGroupNesting::Group {
    uint32_t index = 0;
    MStlTriangle* const* first = nullptr;
    size_t count = 0;
    // Keeps the triangles' boxes: the queries test many more of them than they visit.
    std::unique_ptr<BoxTree<MStlTriangle>> tree;
    Box box; // empty for a group without triangles
};

class ClosedGroupNesting::GroupTree : public BoxTree<Group> {
public:
    explicit GroupTree(const std::vector<Group*>& groups)
        : BoxTree(groups.begin(), groups.end(), [](const Group* g) { return g->box; }, false, true, 8)
    {
    }
};

ClosedGroupNesting::ClosedGroupNesting(MStlTriangle* const* triangles, const std::vector<size_t>& begins)
{
    const uint32_t count = begins.empty() ? 0 : uint32_t(begins.size() - 1);
    m_groups.resize(count);
    m_cavity.assign(count, 0);
    m_crossesAny.assign(count, 0);
    for (uint32_t g = 0; g < count; ++g) {
        m_groups[g].index = g;
        m_groups[g].first = triangles + begins[g];
        m_groups[g].count = begins[g + 1] - begins[g];
    }
    // The trees are built side by side, each on one thread: a tree built level by level on
    // all threads waits at every level for the slowest, which on a busy machine costs more
    // than it saves.
    const size_t total = begins.empty() ? 0 : begins.back() - begins.front();
#pragma omp parallel for schedule(dynamic, 1) if (total >= kParallelTriangles)
    for (int64_t gi = 0; gi < int64_t(count); ++gi) {
        Group& g = m_groups[size_t(gi)];
        if (g.count == 0)
            continue;
        g.tree = std::make_unique<BoxTree<MStlTriangle>>(
            g.first, g.first + g.count,
            [](const MStlTriangle* t) { return TriangleBoxTree::ComputeTriangleBox(*t); }, false, true, 32);
        std::copy(g.tree->GetRoot()->m_box, g.tree->GetRoot()->m_box + 6, g.box.v);
    }
    if (count < 2)
        return;
    std::vector<Group*> nonEmpty;
    for (Group& g : m_groups)
        if (g.count)
            nonEmpty.push_back(&g);
    const GroupTree groups(nonEmpty);
    std::vector<std::pair<uint32_t, uint32_t>> candidates;
    for (const Group* g : nonEmpty)
        groups.Query(groups.GetRoot(), g->box, [&](const Group* h) {
            if (h->index > g->index)
                candidates.emplace_back(g->index, h->index);
        });
    std::sort(candidates.begin(), candidates.end());
    FindCrossings(candidates);
    FindCavities(groups);
}

ClosedGroupNesting::~ClosedGroupNesting() = default;

bool ClosedGroupNesting::Crosses(uint32_t g, uint32_t h) const
{
    const std::pair<uint32_t, uint32_t> key = g < h ? std::make_pair(g, h) : std::make_pair(h, g);
    return std::binary_search(m_crossing.begin(), m_crossing.end(), key);
}

void ClosedGroupNesting::FindCrossings(const std::vector<std::pair<uint32_t, uint32_t>>& candidates)
{
    // Each pair's triangles of the smaller group, in pieces, tested against the other's tree.
    struct Work {
        uint32_t pair;
        size_t begin, end;
    };
    std::vector<Work> work;
    for (uint32_t p = 0; p < candidates.size(); ++p) {
        const Group& a = m_groups[candidates[p].first];
        const Group& b = m_groups[candidates[p].second];
        const size_t n = std::min(a.count, b.count);
        for (size_t i = 0; i < n; i += kCrossingChunk)
            work.push_back({p, i, std::min(n, i + kCrossingChunk)});
    }
    std::vector<std::atomic<uint8_t>> found(candidates.size());
    for (auto& f : found)
        f.store(0, std::memory_order_relaxed);
#pragma omp parallel for schedule(dynamic, 1) if (work.size() >= kParallelPieces)
    for (int64_t w = 0; w < int64_t(work.size()); ++w) {
        const Work& item = work[size_t(w)];
        std::atomic<uint8_t>& hit = found[item.pair];
        const Group& a = m_groups[candidates[item.pair].first];
        const Group& b = m_groups[candidates[item.pair].second];
        const Group& small = a.count <= b.count ? a : b;
        const Group& other = a.count <= b.count ? b : a;
        // Only triangles where both groups are can cut the other group.
        const Box both = Intersection(a.box.v, b.box.v);
        double corners[3][3], normal[3], otherCorners[3][3], otherNormal[3];
        auto test = [&](const MStlTriangle* t, const Box& box) {
            if (hit.load(std::memory_order_relaxed) || !Prepare(t, corners, normal))
                return;
            other.tree->Query(other.tree->GetRoot(), box, [&](const MStlTriangle* u) {
                if (hit.load(std::memory_order_relaxed) || !Prepare(u, otherCorners, otherNormal))
                    return;
                if (MeshQueries::TrianglesIntersect(corners, normal, otherCorners, otherNormal))
                    hit.store(1, std::memory_order_relaxed);
            });
        };
        if (small.count <= kCrossingChunk) {
            // The small group's own tree finds its triangles in the common box.
            small.tree->Query(small.tree->GetRoot(), both,
                              [&](const MStlTriangle* t) { test(t, TriangleBoxTree::ComputeTriangleBox(*t)); });
            continue;
        }
        for (size_t i = item.begin; i < item.end && !hit.load(std::memory_order_relaxed); ++i) {
            const Box box = TriangleBoxTree::ComputeTriangleBox(*small.first[i]);
            if (BoxTreeCore::BoxesOverlap(box.v, both.v))
                test(small.first[i], box);
        }
    }
    for (uint32_t p = 0; p < candidates.size(); ++p)
        if (found[p].load(std::memory_order_relaxed)) {
            m_crossing.push_back(candidates[p]);
            m_crossesAny[candidates[p].first] = m_crossesAny[candidates[p].second] = 1;
        }
}

void ClosedGroupNesting::FindCavities(const GroupTree& groups)
{
    const int64_t count = int64_t(m_groups.size());
#pragma omp parallel for schedule(dynamic, 16) if (size_t(count) >= kParallelGroups)
    for (int64_t gi = 0; gi < count; ++gi) {
        const Group& g = m_groups[size_t(gi)];
        // Any point of the group tells whether the group lies in one it does not cross: the
        // surfaces neither cut nor touch, so the point lies on neither side's surface.
        const MStlTriangle* sample = nullptr;
        for (size_t i = 0; i < g.count && !sample; ++i) {
            double corners[3][3], normal[3];
            if (Prepare(g.first[i], corners, normal))
                sample = g.first[i];
        }
        if (!sample)
            continue;
        const MStlPoint* const* c = sample->points;
        const double px = (double(c[0]->x) + c[1]->x + c[2]->x) / 3;
        const double py = (double(c[0]->y) + c[1]->y + c[2]->y) / 3;
        const double pz = (double(c[0]->z) + c[1]->z + c[2]->z) / 3;
        Box ray;
        ray.v[0] = int32_t(std::floor(px)), ray.v[1] = INT32_MAX;
        ray.v[2] = int32_t(std::floor(py)), ray.v[3] = int32_t(std::ceil(py));
        ray.v[4] = int32_t(std::floor(pz)), ray.v[5] = int32_t(std::ceil(pz));
        uint32_t inside = 0;
        groups.Query(groups.GetRoot(), ray, [&](const Group* h) {
            if (h->index == g.index || Crosses(g.index, h->index))
                return;
            uint32_t crossings = 0;
            h->tree->Query(h->tree->GetRoot(), ray, [&](const MStlTriangle* t) {
                if (RayCrossesAlongX(t, px, py, pz))
                    ++crossings;
            });
            inside += crossings % 2;
        });
        m_cavity[size_t(gi)] = inside % 2;
    }
}
