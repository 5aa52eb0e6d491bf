#include "kernel/mesh/queries/TrappedVolumes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <limits>
#include <tuple>
#ifdef _OPENMP
#include <omp.h>
#endif

#include "kernel/geometry/Saturate.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/queries/M3DTriangleTree.h"
#include "kernel/mesh/queries/TriangleBoxTree.h"

namespace MeshQueries {

namespace {

// Irrational fractions of a unit: mesh corners lie on integers, so a row of centres never
// passes through one, and shared edges are the only ties left (settled below).
constexpr double kCentreShift[3] = {0.3183098861837907, 0.6180339887498949, 0.1415926535897932};

enum : uint8_t {
    kMaterial = 1,
    kClosedX = 2, // the way from this cell to its +X neighbour crosses the surface
    kClosedY = 4,
    kClosedZ = 8,
    kSeen = 16
};

// Where a row meets the surface, and which way the triangle faces along the row.
struct Crossing {
    double t;
    bool forward;
};

// The two trees the rows run through: both hold nodes with the union of their triangles'
// boxes (a unit of margin each), up to three children packed from the first slot, and
// leaves holding a range of the tree's triangle order.
struct BoxTreeNodes {
    using Tree = TriangleBoxTree;
    using Node = TriangleBoxTree::Node;
    static size_t Count(const Tree& tree) { return tree.GetTriangleCount(); }
    static const Node* Root(const Tree& tree) { return tree.GetRoot(); }
    static const int32_t* Box(const Node* node) { return node->m_box; }
    static const Node* Child(const Node* node, int k) { return node->m_children[k]; }
    static uint32_t Begin(const Node* node) { return node->m_begin; }
    static uint32_t End(const Node* node) { return node->m_end; }
};

struct CachedTreeNodes {
    using Tree = M3DTriangleTree;
    using Node = M3DTriangleTree::Node;
    static size_t Count(const Tree& tree) { return tree.CountTriangles(); }
    static const Node* Root(const Tree& tree) { return tree.CountTriangles() ? tree.GetRoot() : nullptr; }
    static const int32_t* Box(const Node* node) { return node->box; }
    static const Node* Child(const Node* node, int k) { return node->children[k]; }
    static uint32_t Begin(const Node* node) { return node->first; }
    static uint32_t End(const Node* node) { return node->last; }
};

// Crossings of an axis-parallel line with the triangles. Along axis a, the line sits at
// (qb, qc) on the other two axes b and c.
template <class Nodes>
class RowCaster {
public:
    using Node = typename Nodes::Node;

    RowCaster(const typename Nodes::Tree& tree, int axis)
        : m_tree(tree), m_a(axis), m_b((axis + 1) % 3), m_c((axis + 2) % 3)
    {
    }

    void Collect(double qb, double qc, std::vector<Crossing>& out, std::vector<const Node*>& stack) const
    {
        out.clear();
        const Node* root = Nodes::Root(m_tree);
        if (!root)
            return;
        stack.assign(1, root);
        while (!stack.empty()) {
            const Node* node = stack.back();
            stack.pop_back();
            const int32_t* box = Nodes::Box(node);
            if (qb < box[2 * m_b] || qb > box[2 * m_b + 1] || qc < box[2 * m_c] || qc > box[2 * m_c + 1])
                continue;
            if (!node->IsLeaf()) {
                for (int k = 0; k < 3 && Nodes::Child(node, k); ++k)
                    stack.push_back(Nodes::Child(node, k));
                continue;
            }
            for (uint32_t i = Nodes::Begin(node); i < Nodes::End(node); ++i) {
                Crossing x;
                if (Cross(*m_tree.GetTriangle(i), qb, qc, x))
                    out.push_back(x);
            }
        }
        std::sort(out.begin(), out.end(), [](const Crossing& l, const Crossing& r) {
            return std::tie(l.t, l.forward) < std::tie(r.t, r.forward);
        });
        // A triangle given twice meets the row twice at one place facing one way: one wall.
        // (Walls that touch face opposite ways there and both count.)
        out.erase(std::unique(out.begin(), out.end(),
                              [](const Crossing& l, const Crossing& r) {
                                  return l.forward == r.forward && r.t - l.t <= 1e-6 * std::max(1.0, std::abs(l.t));
                              }),
                  out.end());
    }

private:
    // Whether the line meets the triangle's projection, and where along the axis. A point
    // on an edge is claimed by exactly one of the two triangles that share the edge when
    // the surface passes through there, and by both or neither where it folds back, so the
    // parity of a closed surface holds on every row.
    bool Cross(const MStlTriangle& triangle, double qb, double qc, Crossing& crossing) const
    {
        const int32_t* p[3] = {&triangle.points[0]->x, &triangle.points[1]->x, &triangle.points[2]->x};
        const int64_t pb[3] = {p[0][m_b], p[1][m_b], p[2][m_b]};
        const int64_t pc[3] = {p[0][m_c], p[1][m_c], p[2][m_c]};
        if (qb < double(std::min({pb[0], pb[1], pb[2]})) || qb > double(std::max({pb[0], pb[1], pb[2]})) ||
            qc < double(std::min({pc[0], pc[1], pc[2]})) || qc > double(std::max({pc[0], pc[1], pc[2]})))
            return false;
        const __int128 area = __int128(pb[1] - pb[0]) * (pc[2] - pc[0]) - __int128(pc[1] - pc[0]) * (pb[2] - pb[0]);
        if (area == 0)
            return false; // seen edge-on: its neighbours decide
        const int s = area > 0 ? 1 : -1;
        double g[3];
        for (int k = 0; k < 3; ++k) {
            const int n = (k + 1) % 3;
            // The edge function of the edge's lower end to its upper end, computed the same
            // way from whichever triangle asks, so both sides see the same number.
            const bool forward = pb[k] < pb[n] || (pb[k] == pb[n] && pc[k] < pc[n]);
            const int lo = forward ? k : n, hi = forward ? n : k;
            const double f =
                double(pb[hi] - pb[lo]) * (qc - double(pc[lo])) - double(pc[hi] - pc[lo]) * (qb - double(pb[lo]));
            const int sigma = forward ? s : -s;
            if (sigma > 0 ? f < 0 : f >= 0)
                return false;
            g[k] = forward ? f : -f;
        }
        const double sum = g[0] + g[1] + g[2];
        if (sum == 0)
            return false;
        crossing.t = (g[1] * p[0][m_a] + g[2] * p[1][m_a] + g[0] * p[2][m_a]) / sum;
        crossing.forward = s > 0; // the projected area is the normal's part along the row
        return true;
    }

    const typename Nodes::Tree& m_tree;
    int m_a, m_b, m_c;
};


template <class Nodes>
TrappedVolumeStatus Detect(const typename Nodes::Tree& tree, const TrappedVolumeRequest& request,
                           std::vector<TrappedVolume>& out, TrappedVolumeGrid* gridInfo)
{
    out.clear();
    if (gridInfo)
        *gridInfo = TrappedVolumeGrid{};
    if (request.step < 1)
        return TrappedVolumeStatus::BadStep;
    if (Nodes::Count(tree) == 0)
        return TrappedVolumeStatus::Done;

    // The root's box is the corners' box with the tree's unit of margin on every side.
    const int32_t* rootBox = Nodes::Box(Nodes::Root(tree));
    int64_t lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        lo[a] = int64_t(rootBox[2 * a]) + 1;
        hi[a] = int64_t(rootBox[2 * a + 1]) - 1;
    }

    // One empty layer of cells beyond the part on every side: the border drains.
    const int64_t step = request.step;
    int64_t origin[3], count[3];
    uint64_t cells = 1;
    for (int a = 0; a < 3; ++a) {
        origin[a] = lo[a] - step;
        count[a] = (hi[a] - lo[a]) / step + 3;
        cells *= uint64_t(count[a]);
        if (count[a] > INT32_MAX || cells > kMaxTrappedVolumeCells)
            return TrappedVolumeStatus::GridTooLarge;
    }
    double centre[3];
    for (int a = 0; a < 3; ++a)
        centre[a] = double(origin[a]) + 0.5 * double(step) + kCentreShift[a];
    const int64_t nx = count[0], ny = count[1], nz = count[2];
    const int64_t stride[3] = {1, nx, nx * ny};

    std::vector<uint8_t> grid(cells, 0);
    std::atomic<bool> stop{false};
    std::atomic<int64_t> rowsDone{0};
    const int64_t rowsTotal = nx * ny + ny * nz + nz * nx;
    int64_t unpaired = 0;

    for (int a = 0; a < 3 && !stop; ++a) {
        const int b = (a + 1) % 3, c = (a + 2) % 3;
        const uint8_t closed = uint8_t(kClosedX << a);
        const RowCaster<Nodes> caster(tree, a);
        const int64_t rows = count[b] * count[c];
        int64_t odd = 0;
#pragma omp parallel reduction(+ : odd)
        {
            std::vector<Crossing> crossings;
            std::vector<const typename Nodes::Node*> stack;
            int64_t ownRows = 0;
#pragma omp for schedule(dynamic, 16)
            for (int64_t r = 0; r < rows; ++r) {
                if (stop.load(std::memory_order_relaxed))
                    continue;
                const int64_t jb = r % count[b], jc = r / count[b];
                caster.Collect(centre[b] + double(jb * step), centre[c] + double(jc * step), crossings, stack);
                const int64_t base = jb * stride[b] + jc * stride[c];
                const bool paired = crossings.size() % 2 == 0;
                odd += paired ? 0 : 1;
                for (const Crossing& x : crossings) {
                    const double i = std::floor((x.t - centre[a]) / double(step));
                    if (i >= 0 && i < double(count[a] - 1))
                        grid[size_t(base + int64_t(i) * stride[a])] |= closed;
                }
                // Material is read from one axis only; a row whose crossings do not pair
                // up is left empty.
                if (a == 0 && paired)
                    for (size_t m = 0; m + 1 < crossings.size(); m += 2) {
                        // Centres above the entering crossing and not above the leaving one.
                        const int64_t first = int64_t(std::floor((crossings[m].t - centre[a]) / double(step))) + 1;
                        const int64_t last = int64_t(std::floor((crossings[m + 1].t - centre[a]) / double(step)));
                        for (int64_t i = std::max<int64_t>(first, 0); i <= std::min(last, count[a] - 1); ++i)
                            grid[size_t(base + i * stride[a])] |= kMaterial;
                    }
                const int64_t done = rowsDone.fetch_add(1, std::memory_order_relaxed) + 1;
#ifdef _OPENMP
                const bool master = omp_get_thread_num() == 0;
#else
                const bool master = true;
#endif
                if (master && request.progress && ++ownRows % 32 == 0 &&
                    !request.progress(0.8 * double(done) / double(rowsTotal)))
                    stop = true;
            }
        }
        unpaired += odd;
    }
    if (stop)
        return TrappedVolumeStatus::Cancelled;

    // Drain from the border: the corner cell is empty and the whole outer layer joins it.
    // First in, first out: the queue holds the fill's front, far fewer cells than a stack
    // would gather over open space.
    std::deque<uint32_t> pending;
    size_t peak = 0;
    auto spread = [&](uint32_t from, bool checkEdges, auto&& visit) {
        pending.assign(1, from);
        grid[from] |= kSeen;
        while (!pending.empty()) {
            peak = std::max(peak, pending.size());
            const uint32_t p = pending.front();
            pending.pop_front();
            visit(p);
            int64_t at[3] = {0, 0, 0};
            if (checkEdges)
                at[0] = p % nx, at[1] = (p / nx) % ny, at[2] = p / (nx * ny);
            for (int a = 0; a < 3; ++a) {
                const uint8_t closed = uint8_t(kClosedX << a);
                if ((!checkEdges || at[a] + 1 < count[a]) && !(grid[p] & closed)) {
                    const uint32_t q = uint32_t(p + stride[a]);
                    if (!(grid[q] & (kMaterial | kSeen))) {
                        grid[q] |= kSeen;
                        pending.push_back(q);
                    }
                }
                if ((!checkEdges || at[a] > 0) && !(grid[p - stride[a]] & closed)) {
                    const uint32_t q = uint32_t(p - stride[a]);
                    if (!(grid[q] & (kMaterial | kSeen))) {
                        grid[q] |= kSeen;
                        pending.push_back(q);
                    }
                }
            }
        }
    };
    spread(0, true, [](uint32_t) {});
    if (request.progress && !request.progress(0.9))
        return TrappedVolumeStatus::Cancelled;

    const double cellVolume = double(step) * double(step) * double(step);
    for (uint64_t p = 0; p < cells; ++p) {
        if (grid[p] & (kMaterial | kSeen))
            continue;
        int64_t cmin[3] = {INT64_MAX, INT64_MAX, INT64_MAX}, cmax[3] = {INT64_MIN, INT64_MIN, INT64_MIN};
        int64_t n = 0;
        // A pocket never reaches the border, so its cells' neighbours all exist.
        spread(uint32_t(p), false, [&](uint32_t q) {
            ++n;
            const int64_t at[3] = {q % nx, (q / nx) % ny, q / (nx * ny)};
            for (int a = 0; a < 3; ++a) {
                cmin[a] = std::min(cmin[a], at[a]);
                cmax[a] = std::max(cmax[a], at[a]);
            }
        });
        TrappedVolume v;
        v.cells = n;
        v.volume = double(n) * cellVolume;
        if (v.volume < request.minimalVolume)
            continue;
        v.layers = geo::SaturateToInt32(cmax[2] - cmin[2] + 1);
        for (int a = 0; a < 3; ++a) {
            v.box[2 * a] = geo::SaturateToInt32(origin[a] + cmin[a] * step);
            v.box[2 * a + 1] = geo::SaturateToInt32(origin[a] + (cmax[a] + 1) * step);
        }
        out.push_back(v);
    }
    std::sort(out.begin(), out.end(), [](const TrappedVolume& l, const TrappedVolume& r) {
        if (l.cells != r.cells)
            return l.cells > r.cells;
        return std::tie(l.box[4], l.box[2], l.box[0]) < std::tie(r.box[4], r.box[2], r.box[0]);
    });

    if (gridInfo) {
        for (int a = 0; a < 3; ++a) {
            gridInfo->counts[a] = int32_t(count[a]);
            gridInfo->centre[a] = centre[a];
        }
        gridInfo->step = request.step;
        gridInfo->bytes = grid.size() + peak * sizeof(uint32_t);
        gridInfo->unpairedRows = unpaired;
    }
    if (request.progress)
        request.progress(1.0);
    return TrappedVolumeStatus::Done;
}

} // namespace

TrappedVolumeStatus FindTrappedVolumes(const TriangleBoxTree& tree, const TrappedVolumeRequest& request,
                                       std::vector<TrappedVolume>& out, TrappedVolumeGrid* grid)
{
    return Detect<BoxTreeNodes>(tree, request, out, grid);
}

TrappedVolumeStatus FindTrappedVolumes(MStlBase& mesh, const TrappedVolumeRequest& request,
                                       std::vector<TrappedVolume>& out, TrappedVolumeGrid* grid)
{
    // The mesh's cached tree, built again only after the mesh changed.
    const std::shared_ptr<M3DTriangleTree> tree = GetTriangleTree(&mesh);
    return Detect<CachedTreeNodes>(*tree, request, out, grid);
}

} // namespace MeshQueries
