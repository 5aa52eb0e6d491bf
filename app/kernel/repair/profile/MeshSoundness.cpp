#include "kernel/repair/profile/MeshSoundness.h"

#include <omp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <numeric>
#include <unordered_map>
#include <utility>

#include "kernel/boolean/arrangement/MrtPredicates.h"
#include "kernel/boolean/operator/MrtOperatorMarkIntersections.h"
#include "kernel/boolean/sweep/MrtOperandSet.h"
#include "kernel/geometry/FixedOrderSum.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/geometry/predicates/RobustPredicates.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/elements/MStlTriangleList.h"
#include "kernel/mesh/features/MStlSurface.h"

namespace {

// A step may change the enclosed volume of a sound part by this share at most.
constexpr double kVolumeTolerance = 0.01;
// A part with at most this share of its edges open counts as nearly closed: the volume of a
// part with more holes depends on where the origin lies.
constexpr double kNearlyClosedShare = 0.001;

// Triangles per parallel chunk of the edge count.
constexpr int64_t kChunk = 4096;
// Below this many triangles the counts run on one thread: waking a team of threads costs
// more than the work, above all on a busy machine.
constexpr int64_t kParallelTriangles = 60000;

// A corner's place, copied out of the point for the pair tests.
struct Corner {
    int32_t x, y, z;
    int32_t On(int axis) const { return axis == 0 ? x : axis == 1 ? y : z; }
};

// A triangle as the pair tests read it: the corners' places beside the points themselves
// (which only say which corners two triangles share), one cache line a triangle. The
// proof makes these once; its pair loop then reads one line per triangle instead of the
// triangle and three points scattered over the heap.
struct alignas(64) PackedTriangle {
    Corner corner[3];
    const MStlPoint* point[3];
};

PackedTriangle Packed(const MStlTriangle& t)
{
    PackedTriangle p;
    for (int k = 0; k < 3; ++k) {
        const MStlPoint* c = t.points[k];
        p.corner[k] = Corner{c->x, c->y, c->z};
        p.point[k] = c;
    }
    return p;
}

MMPoint3d<double> At(const Corner* p)
{
    return MMPoint3d<double>(p->x, p->y, p->z);
}

int Sign(__int128 v)
{
    return (v > 0) - (v < 0);
}

// The exact sign of the orientation of d against the plane through a, b, c (integer
// corners: every product fits 128 bits), with the sign convention of orient3d.
int Orient(const Corner* a, const Corner* b, const Corner* c, const Corner* d)
{
    const int64_t ax = int64_t(a->x) - d->x, ay = int64_t(a->y) - d->y, az = int64_t(a->z) - d->z;
    const int64_t bx = int64_t(b->x) - d->x, by = int64_t(b->y) - d->y, bz = int64_t(b->z) - d->z;
    const int64_t cx = int64_t(c->x) - d->x, cy = int64_t(c->y) - d->y, cz = int64_t(c->z) - d->z;
    const __int128 m0 = __int128(by) * cz - __int128(bz) * cy;
    const __int128 m1 = __int128(bx) * cz - __int128(bz) * cx;
    const __int128 m2 = __int128(bx) * cy - __int128(by) * cx;
    return Sign(ax * m0 - ay * m1 + az * m2);
}

// The plane's normal axis least foreshortened: dropping it keeps the plane's points'
// orientations (all flipped alike when its normal component is negative).
int DroppedAxis(const Corner* a, const Corner* b, const Corner* c)
{
    const __int128 ux = int64_t(b->x) - a->x, uy = int64_t(b->y) - a->y, uz = int64_t(b->z) - a->z;
    const __int128 vx = int64_t(c->x) - a->x, vy = int64_t(c->y) - a->y, vz = int64_t(c->z) - a->z;
    const __int128 n[3] = {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
    const auto mag = [](__int128 v) { return v < 0 ? -v : v; };
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (mag(n[k]) > mag(n[axis]))
            axis = k;
    return axis;
}

// Exact side of c against the line a b, in the plane with `axis` dropped.
int Side2d(int axis, const Corner* a, const Corner* b, const Corner* c)
{
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    const int64_t bu = int64_t(b->On(u)) - a->On(u), bv = int64_t(b->On(v)) - a->On(v);
    const int64_t cu = int64_t(c->On(u)) - a->On(u), cv = int64_t(c->On(v)) - a->On(v);
    return Sign(__int128(bu) * cv - __int128(bv) * cu);
}

// Whether the line through an edge p q of a plane triangle has the triangle's third corner
// strictly on one side and every given point strictly on the other. With `apexOnly` the
// triangles share the corner p, and a point may also lie on the line on the far side of p
// from q: the triangle meets the line only in its edge, the others only from p away.
bool EdgeLineSeparates(int axis, const Corner* p, const Corner* q, const Corner* third,
                       const Corner* const* points, int count, bool apexOnly = false)
{
    const int own = Side2d(axis, p, q, third);
    if (own == 0)
        return false;
    for (int i = 0; i < count; ++i) {
        const int side = Side2d(axis, p, q, points[i]);
        if (side == -own)
            continue;
        if (side != 0 || !apexOnly)
            return false;
        const Corner* r = points[i];
        const __int128 along = __int128(int64_t(q->x) - p->x) * (int64_t(r->x) - p->x) +
                               __int128(int64_t(q->y) - p->y) * (int64_t(r->y) - p->y) +
                               __int128(int64_t(q->z) - p->z) * (int64_t(r->z) - p->z);
        if (along >= 0)
            return false;
    }
    return true;
}

// Whether the points lie strictly on one side of the plane through a, b, c.
bool PlaneSeparates(const Corner* a, const Corner* b, const Corner* c, const Corner* const* points,
                    int count)
{
    const int first = Orient(a, b, c, points[0]);
    if (first == 0)
        return false;
    for (int i = 1; i < count; ++i)
        if (Orient(a, b, c, points[i]) != first)
            return false;
    return true;
}

// True when the two (non-degenerate) triangles certainly meet in nothing but the corners
// or the edge they share; false when they might cross, touch elsewhere or coincide.
bool ProvablyApart(const PackedTriangle& t, const PackedTriangle& o)
{
    int shared = 0;
    int mine[3] = {-1, -1, -1}; // o's corner at t's corner k, or -1
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j)
            if (t.point[k] == o.point[j]) {
                mine[k] = j;
                ++shared;
            }
    const Corner* const tp[3] = {&t.corner[0], &t.corner[1], &t.corner[2]};
    const Corner* const op[3] = {&o.corner[0], &o.corner[1], &o.corner[2]};
    if (shared == 3)
        return false;
    if (shared == 0) {
        if (PlaneSeparates(tp[0], tp[1], tp[2], op, 3) || PlaneSeparates(op[0], op[1], op[2], tp, 3))
            return true;
        bool coplanar = true;
        for (int j = 0; j < 3 && coplanar; ++j)
            coplanar = Orient(tp[0], tp[1], tp[2], op[j]) == 0;
        if (!coplanar)
            return !TrianglesMayOverlap(At(tp[0]), At(tp[1]), At(tp[2]), At(op[0]), At(op[1]), At(op[2]));
        // Two convex figures of one plane are apart when a line through an edge parts them.
        const int axis = DroppedAxis(tp[0], tp[1], tp[2]);
        for (int k = 0; k < 3; ++k) {
            if (EdgeLineSeparates(axis, tp[k], tp[(k + 1) % 3], tp[(k + 2) % 3], op, 3) ||
                EdgeLineSeparates(axis, op[k], op[(k + 1) % 3], op[(k + 2) % 3], tp, 3))
                return true;
        }
        return false;
    }
    // t's corners not shared, and o's.
    const Corner* tFree[2];
    const Corner* oFree[2];
    int nt = 0, no = 0;
    for (int k = 0; k < 3; ++k)
        if (mine[k] < 0)
            tFree[nt++] = tp[k];
    for (int j = 0; j < 3; ++j)
        if (o.point[j] != t.point[0] && o.point[j] != t.point[1] && o.point[j] != t.point[2])
            oFree[no++] = op[j];
    if (shared == 2) {
        // Across a shared edge two triangles out of one plane meet only on that edge; in one
        // plane they must lie on the two sides of it.
        const Corner* a = nullptr;
        const Corner* b = nullptr;
        for (int k = 0; k < 3; ++k)
            if (mine[k] >= 0)
                (a ? b : a) = tp[k];
        if (Orient(a, b, tFree[0], oFree[0]) != 0)
            return true;
        const int axis = DroppedAxis(a, b, tFree[0]);
        const int st = Side2d(axis, a, b, tFree[0]);
        const int so = Side2d(axis, a, b, oFree[0]);
        return st != 0 && so == -st;
    }
    // One shared corner a: apart when either triangle's other corners lie strictly on one
    // side of the other's plane.
    const Corner* a = nullptr;
    for (int k = 0; k < 3; ++k)
        if (mine[k] >= 0)
            a = tp[k];
    const int ot[2] = {Orient(tp[0], tp[1], tp[2], oFree[0]),
                       Orient(tp[0], tp[1], tp[2], oFree[1])};
    if (ot[0] != 0 && ot[0] == ot[1])
        return true;
    const int to[2] = {Orient(op[0], op[1], op[2], tFree[0]),
                       Orient(op[0], op[1], op[2], tFree[1])};
    if (to[0] != 0 && to[0] == to[1])
        return true;
    // Outside the closed corner of a triangle at a: a line through one of its edges at a
    // has the point strictly on the side away from the triangle.
    const auto outsideCorner = [a](int axis, const Corner* const* free, const Corner* p) {
        return EdgeLineSeparates(axis, a, free[0], free[1], &p, 1, true) ||
               EdgeLineSeparates(axis, a, free[1], free[0], &p, 1, true);
    };
    if (ot[0] == 0 && ot[1] == 0) {
        // In one plane: apart when a line through an edge at a parts them.
        const int axis = DroppedAxis(tp[0], tp[1], tp[2]);
        return EdgeLineSeparates(axis, a, tFree[0], tFree[1], oFree, 2, true) ||
               EdgeLineSeparates(axis, a, tFree[1], tFree[0], oFree, 2, true) ||
               EdgeLineSeparates(axis, a, oFree[0], oFree[1], tFree, 2, true) ||
               EdgeLineSeparates(axis, a, oFree[1], oFree[0], tFree, 2, true);
    }
    // One corner in the other's plane and one off it: the triangle meets that plane only in
    // its edge from a to that corner.
    if ((ot[0] == 0) != (ot[1] == 0))
        return outsideCorner(DroppedAxis(tp[0], tp[1], tp[2]), tFree, ot[0] == 0 ? oFree[0] : oFree[1]);
    if ((to[0] == 0) != (to[1] == 0))
        return outsideCorner(DroppedAxis(op[0], op[1], op[2]), oFree, to[0] == 0 ? tFree[0] : tFree[1]);
    // Each crosses the other's plane: both meet the planes' common line in a piece from a,
    // and they meet beyond a when o's piece, ending at Q on o's far edge d e, enters t's
    // corner. Within t's plane the plane through a, an edge end f of t and d parts the sides
    // of the edge line a f, and Q = d + s (e - d) with s > 0 lies on the side of e.
    const Corner* d = oFree[0];
    const Corner* e = oFree[1];
    for (int k = 0; k < 2; ++k) {
        const int own = Orient(a, tFree[k], d, tFree[1 - k]);
        const int q = Orient(a, tFree[k], d, e);
        if (own != 0 && q == -own)
            return true;
    }
    return false;
}

// Whether the edge k of t is the first use of its edge in the walked fan: the edge's uses
// are counted once, by that use. `other` is the last other triangle met on the edge. The
// walk ends at the first other use met before t's own: the uses are then not wanted.
bool FirstUse(const MStlTriangle* t, int k, const MStlPoint* a, const MStlPoint* b, EdgeUses& uses,
              const MStlTriangle*& other)
{
    const MStlPoint* walked = a->fanCount <= b->fanCount ? a : b;
    bool seenSelf = false;
    for (uint32_t i = 0; i < walked->fanCount; ++i) {
        const MStlTriangle* o = walked->fan[i];
        for (int j = 0; j < 3; ++j) {
            const MStlPoint* p = o->points[j];
            const MStlPoint* q = o->points[(j + 1) % 3];
            if (p == a && q == b)
                ++uses.along;
            else if (p == b && q == a)
                ++uses.against;
            else
                continue;
            if (o == t && j == k) {
                seenSelf = true;
                continue;
            }
            if (!seenSelf)
                return false;
            other = o;
        }
    }
    return true;
}

} // namespace

namespace {

// Each triangle's number in the list the measure walks. The table is one block probed
// linearly from a hash of the address: a node per triangle, as a node-based map takes,
// costs an allocation and a free each, which on a large part is a good share of the whole
// measure. Read-only once filled, so the parallel walk looks up without locks. A large
// list is entered on all cores, each triangle claiming its slot: the list holds every
// triangle once, so which thread probes first changes only where a triangle lies, not the
// number it is found with.
class TriangleNumbers {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    explicit TriangleNumbers(const std::vector<MStlTriangle*>& tris)
    {
        size_t size = 16;
        m_shift = 60;
        while (size < 2 * tris.size()) {
            size *= 2;
            --m_shift;
        }
        m_mask = size - 1;
        m_slots.assign(size, Slot{});
        const int64_t n = int64_t(tris.size());
#pragma omp parallel for schedule(static) if (n >= kParallelTriangles)
        for (int64_t i = 0; i < n; ++i) {
            const MStlTriangle* t = tris[size_t(i)];
            for (size_t at = Hash(t);; at = (at + 1) & m_mask) {
                std::atomic_ref<const MStlTriangle*> slot(m_slots[at].triangle);
                const MStlTriangle* held = nullptr;
                if (slot.compare_exchange_strong(held, t, std::memory_order_relaxed)) {
                    m_slots[at].number = uint32_t(i);
                    break;
                }
                if (held == t)
                    break;
            }
        }
    }

    // kNone for a triangle not in the list.
    uint32_t Of(const MStlTriangle* t) const
    {
        for (size_t at = Hash(t);; at = (at + 1) & m_mask) {
            const Slot& slot = m_slots[at];
            if (slot.triangle == t)
                return slot.number;
            if (!slot.triangle)
                return kNone;
        }
    }

private:
    struct Slot {
        const MStlTriangle* triangle = nullptr;
        uint32_t number = 0;
    };
    size_t Hash(const MStlTriangle* t) const
    {
        // Triangles lie a few dozen bytes apart: the top bits of the product mix all of them.
        return size_t((uint64_t(reinterpret_cast<uintptr_t>(t)) * 0x9E3779B97F4A7C15ull) >> m_shift);
    }

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    int m_shift = 60;
};

enum class Proof { Free, Doubt, Refused };

// The pairwise proof over a grid. With `doubtful` every triangle of a pair not proved apart
// (and every zero-area one) is flagged there, and the search goes on through all pairs;
// without it the first doubt ends it. Refused: the grid would be too fine for the
// triangles, nothing is flagged. With `fresh` the others are known to be free of crossings
// among themselves: only the fresh ones and the pairs with one of them are judged.
Proof ProveApart(const std::vector<MStlTriangle*>& triangles, std::vector<std::atomic<uint8_t>>* doubtful,
                 const std::vector<uint8_t>* fresh = nullptr)
{
    const int64_t n = int64_t(triangles.size());
    if (n == 0)
        return Proof::Free;
    const bool parallel = n >= kParallelTriangles;
    std::atomic<bool> doubt{false};
    // Every pair is searched only when the doubtful ones are collected.
    const auto stop = [&doubt, doubtful] { return !doubtful && doubt.load(std::memory_order_relaxed); };
    const auto flag = [&doubt, doubtful](uint32_t i) {
        doubt.store(true, std::memory_order_relaxed);
        if (doubtful)
            (*doubtful)[i].store(1, std::memory_order_relaxed);
    };
    // The triangles' boxes (minimum x, y, z, maximum x, y, z), and the mean largest extent.
    // Left unset until the walk below fills every one: zeroing them first is a serial pass
    // over as much memory again.
    const std::unique_ptr<std::array<int32_t, 6>[]> boxes(new std::array<int32_t, 6>[size_t(n)]);
    // With fresh triangles only their few pairs are judged: they pack their triangles as
    // they go.
    const std::unique_ptr<PackedTriangle[]> packed(fresh ? nullptr : new PackedTriangle[size_t(n)]);
    int64_t extent = 0;
#pragma omp parallel for schedule(static) reduction(+ : extent) if (parallel)
    for (int64_t i = 0; i < n; ++i) {
        const MStlTriangle* t = triangles[size_t(i)];
        if ((!fresh || (*fresh)[size_t(i)]) && MrtCollinear(t->points[0], t->points[1], t->points[2]))
            flag(uint32_t(i));
        std::array<int32_t, 6>& b = boxes[size_t(i)];
        const MStlPoint* const* c = t->points;
        b = {std::min({c[0]->x, c[1]->x, c[2]->x}), std::min({c[0]->y, c[1]->y, c[2]->y}),
             std::min({c[0]->z, c[1]->z, c[2]->z}), std::max({c[0]->x, c[1]->x, c[2]->x}),
             std::max({c[0]->y, c[1]->y, c[2]->y}), std::max({c[0]->z, c[1]->z, c[2]->z})};
        if (!fresh)
            packed[size_t(i)] = Packed(*t);
        extent += std::max({int64_t(b[3]) - b[0], int64_t(b[4]) - b[1], int64_t(b[5]) - b[2]});
    }
    if (stop())
        return Proof::Doubt;
    // A regular grid of cells about a mean triangle wide, with at most a few cells per
    // triangle in all: each triangle is listed in every cell its box meets.
    // The walks over every box run on all cores: on a large part they took as long as the
    // pair tests. Minima, maxima, sums and counts come out the same in any order.
    int64_t low[3] = {INT64_MAX, INT64_MAX, INT64_MAX}, high[3] = {INT64_MIN, INT64_MIN, INT64_MIN};
#pragma omp parallel for schedule(static) reduction(min : low[:3]) reduction(max : high[:3]) if (parallel)
    for (int64_t i = 0; i < n; ++i) {
        const std::array<int32_t, 6>& b = boxes[size_t(i)];
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min<int64_t>(low[k], b[size_t(k)]);
            high[k] = std::max<int64_t>(high[k], b[size_t(k) + 3]);
        }
    }
    int64_t cell = std::max<int64_t>(1, extent / n);
    int64_t dims[3];
    for (;;) {
        double cells = 1;
        for (int k = 0; k < 3; ++k) {
            dims[k] = (high[k] - low[k]) / cell + 1;
            cells *= double(dims[k]);
        }
        if (cells <= 4.0 * double(n))
            break;
        cell *= 2;
    }
    const auto cellOf = [&](int k, int64_t v) { return (v - low[k]) / cell; };
    const int64_t cellCount = dims[0] * dims[1] * dims[2];
    // Counting sort of (cell, triangle) entries by cell.
    std::vector<uint32_t> start(static_cast<size_t>(cellCount) + 1, 0);
    // Each box's first and last cell on each axis, worked out once: the pair loop compares
    // them where it would otherwise divide for every pair whose boxes meet. A cell's number
    // on an axis is below the number of cells, at most four a triangle.
    const std::unique_ptr<std::array<uint32_t, 6>[]> spans(new std::array<uint32_t, 6>[size_t(n)]);
    int64_t entries = 0;
#pragma omp parallel for schedule(static) reduction(+ : entries) if (parallel)
    for (int64_t i = 0; i < n; ++i) {
        const std::array<int32_t, 6>& b = boxes[size_t(i)];
        std::array<uint32_t, 6>& s = spans[size_t(i)];
        for (int k = 0; k < 6; ++k)
            s[size_t(k)] = uint32_t(cellOf(k % 3, b[size_t(k)]));
        entries += (int64_t(s[3]) - s[0] + 1) * (int64_t(s[4]) - s[1] + 1) * (int64_t(s[5]) - s[2] + 1);
    }
    // Very large triangles over a fine grid: the exact count is the cheaper way.
    if (entries > 64 * n + 1024)
        return Proof::Refused;
    const auto forCells = [&](int64_t i, auto&& visit) {
        const std::array<uint32_t, 6>& s = spans[size_t(i)];
        for (int64_t x = s[0]; x <= s[3]; ++x)
            for (int64_t y = s[1]; y <= s[4]; ++y)
                for (int64_t z = s[2]; z <= s[5]; ++z)
                    visit((x * dims[1] + y) * dims[2] + z);
    };
    // With fresh triangles only they are listed, and every triangle looks for them in the
    // cells its box meets: the serial fill is then a small one.
    const auto listedHere = [fresh](int64_t i) { return !fresh || (*fresh)[size_t(i)]; };
#pragma omp parallel for schedule(static) if (parallel)
    for (int64_t i = 0; i < n; ++i)
        if (listedHere(i))
            forCells(i, [&](int64_t c) {
#pragma omp atomic
                ++start[size_t(c) + 1];
            });
    for (size_t c = 1; c < start.size(); ++c)
        start[c] += start[c - 1];
    std::vector<uint32_t> listed(start.back());
    {
        std::vector<uint32_t> fill(start.begin(), start.end() - 1);
        for (int64_t i = 0; i < n; ++i)
            if (listedHere(i))
                forCells(i, [&](int64_t c) { listed[fill[size_t(c)]++] = uint32_t(i); });
    }
    // The cell of the lowest corner of two boxes' overlap: the cells only grow with the place.
    const auto homeOf = [&](uint32_t i, uint32_t j) {
        const std::array<uint32_t, 6>& a = spans[i];
        const std::array<uint32_t, 6>& b = spans[j];
        return (int64_t(std::max(a[0], b[0])) * dims[1] + std::max(a[1], b[1])) * dims[2] + std::max(a[2], b[2]);
    };
    const auto overlap = [](const std::array<int32_t, 6>& a, const std::array<int32_t, 6>& b) {
        return !(a[0] > b[3] || b[0] > a[3] || a[1] > b[4] || b[1] > a[4] || a[2] > b[5] || b[2] > a[5]);
    };
    if (fresh) {
#pragma omp parallel for schedule(dynamic, 1024) if (parallel)
        for (int64_t i = 0; i < n; ++i) {
            const bool freshI = (*fresh)[size_t(i)];
            const std::array<int32_t, 6>& a = boxes[size_t(i)];
            forCells(i, [&](int64_t c) {
                for (uint32_t x = start[size_t(c)]; x < start[size_t(c) + 1] && !stop(); ++x) {
                    const uint32_t j = listed[x];
                    // Two fresh ones are judged once, from the first of them.
                    if (freshI && j <= uint32_t(i))
                        continue;
                    const std::array<int32_t, 6>& b = boxes[j];
                    if (overlap(a, b) && homeOf(uint32_t(i), j) == c &&
                        !ProvablyApart(Packed(*triangles[size_t(i)]), Packed(*triangles[j]))) {
                        flag(uint32_t(i));
                        flag(j);
                    }
                }
            });
        }
        return doubt.load() ? Proof::Doubt : Proof::Free;
    }
#pragma omp parallel for schedule(dynamic, 256) if (parallel)
    for (int64_t c = 0; c < cellCount; ++c) {
        for (uint32_t x = start[size_t(c)]; x < start[size_t(c) + 1] && !stop(); ++x) {
            const std::array<int32_t, 6>& a = boxes[listed[x]];
            for (uint32_t y = x + 1; y < start[size_t(c) + 1]; ++y) {
                const std::array<int32_t, 6>& b = boxes[listed[y]];
                // A pair is judged once: in the cell of the lowest corner of its boxes' overlap.
                if (overlap(a, b) && homeOf(listed[x], listed[y]) == c &&
                    !ProvablyApart(packed[listed[x]], packed[listed[y]])) {
                    flag(listed[x]);
                    flag(listed[y]);
                    if (!doubtful)
                        break;
                }
            }
        }
    }
    return doubt.load() ? Proof::Doubt : Proof::Free;
}

// The exact marker's count over the triangles it is given: those marked crossing, and with
// `degenerate` those of zero area too; -1 when it failed.
int64_t MarkerCount(MStlBase& mesh, bool degenerate)
{
    MrtOperandSet set;
    set.AddMesh(&mesh, true, false, 255);
    MrtOperatorMarkIntersections marker;
    marker.SetOperandSet(&set);
    marker.SetProgressEnabled(false);
    if (marker.Execute() != MrtOperatorBoolean::kDone)
        return -1;
    return int64_t(marker.GetMarkedCount()) + (degenerate ? int64_t(marker.GetDegenerateCount()) : 0);
}

// The exact count over the triangles the proof doubts alone: a triangle crosses another or
// has no area only where the proof doubts it, and the pair is then doubted as a whole. The
// doubted triangles are copied with their corners kept apart as in the mesh (points at one
// place that are not one point stay two). The whole mesh is counted when most of it is in
// doubt or the proof refused.
int64_t CountInDoubt(MStlBase& mesh, bool degenerate)
{
    std::vector<MStlTriangle*> tris;
    tris.reserve(mesh.CountTriangles());
    mesh.ForEachTriangle([&](MStlTriangle* t) { tris.push_back(t); });
    std::vector<std::atomic<uint8_t>> doubtful(tris.size());
    const Proof proof = ProveApart(tris, &doubtful);
    if (proof == Proof::Free)
        return 0;
    size_t inDoubt = 0;
    for (const std::atomic<uint8_t>& d : doubtful)
        inDoubt += d.load(std::memory_order_relaxed);
    if (proof == Proof::Refused || 2 * inDoubt > tris.size())
        return MarkerCount(mesh, degenerate);
    MStlBase part;
    std::unordered_map<const MStlPoint*, MStlPoint*> copyOf;
    const auto copy = [&](const MStlPoint* p) {
        auto [it, added] = copyOf.emplace(p, nullptr);
        if (added)
            it->second = part.AddPoint(p->x, p->y, p->z, true);
        return it->second;
    };
    for (size_t i = 0; i < tris.size(); ++i) {
        if (!doubtful[i].load(std::memory_order_relaxed))
            continue;
        const MStlTriangle* t = tris[i];
        MStlPoint* a = copy(t->points[0]);
        MStlPoint* b = copy(t->points[1]);
        MStlPoint* c = copy(t->points[2]);
        // A triangle the copy cannot hold is counted with the whole mesh.
        if (!a || !b || !c || !part.AddTriangle(a, b, c))
            return MarkerCount(mesh, degenerate);
    }
    return MarkerCount(part, degenerate);
}

} // namespace

bool ProvablyFreeOfCrossings(const std::vector<MStlTriangle*>& triangles)
{
    return ProveApart(triangles, nullptr) == Proof::Free;
}

int64_t CountCrossingTriangles(MStlBase& mesh)
{
    return CountInDoubt(mesh, true);
}

int CountMarkedCrossings(MStlBase& mesh)
{
    return int(CountInDoubt(mesh, false));
}

bool MeshSoundness::VolumeTrusted() const
{
    return triangles > 0 && nonManifoldEdges == 0 && misorientedEdges == 0 && crossingTriangles == 0 &&
           double(openEdges) <= kNearlyClosedShare * double(edges);
}

bool MeshSoundness::Sound() const
{
    return triangles > 0 && openEdges == 0 && nonManifoldEdges == 0 && misorientedEdges == 0 &&
           crossingTriangles == 0 && volume > 0;
}

EdgeUses CountEdgeUses(const MStlPoint* a, const MStlPoint* b)
{
    return CountEdgeUsesExcept(a, b, [](const MStlTriangle*) { return false; });
}

struct SoundnessRecord::Data {
    // The triangles of the measured list by their numbers there; those added since are
    // numbered on after them.
    TriangleNumbers numbers;
    std::unordered_map<const MStlTriangle*, uint32_t> later;
    // By number: the corners and six-fold signed volume as last measured, the body (found
    // through `parent`), and whether the triangle is still in the part.
    std::vector<std::array<const MStlPoint*, 3>> corners;
    std::vector<double> six;
    std::vector<uint32_t> body;
    std::vector<uint8_t> alive;
    // By body: joined bodies point to the one they went into; a root holds the six-fold
    // volume and the triangle count of all of them.
    std::vector<uint32_t> parent;
    std::vector<double> bodySix;
    std::vector<int64_t> bodyTriangles;
    int64_t liveBodies = 0;
    int64_t edges = 0, open = 0, nonManifold = 0, misoriented = 0;
    double totalSix = 0;

    explicit Data(const std::vector<MStlTriangle*>& tris) : numbers(tris) {}

    uint32_t Of(const MStlTriangle* t) const
    {
        if (!later.empty())
            if (auto it = later.find(t); it != later.end() && alive[it->second])
                return it->second;
        const uint32_t i = numbers.Of(t);
        return i != TriangleNumbers::kNone && alive[i] ? i : TriangleNumbers::kNone;
    }
    uint32_t Root(uint32_t b)
    {
        while (parent[b] != b)
            b = parent[b] = parent[parent[b]];
        return b;
    }
};

SoundnessRecord::SoundnessRecord() = default;
SoundnessRecord::~SoundnessRecord() = default;

void SoundnessRecord::Clear()
{
    m_data.reset();
}

namespace {

double SixFold(const MStlPoint* const* c)
{
    const double ax = c[0]->x, ay = c[0]->y, az = c[0]->z;
    const double bx = c[1]->x, by = c[1]->y, bz = c[1]->z;
    const double cx = c[2]->x, cy = c[2]->y, cz = c[2]->z;
    return ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx);
}

// The crossing count of a measure: the proof first, the exact count only on doubt.
int64_t MeasuredCrossings(MStlBase& mesh, const std::vector<MStlTriangle*>& tris, const TriangleNumbers& number,
                          bool freeOfCrossings, bool countCrossings, const std::vector<const MStlTriangle*>* changed)
{
    const int64_t n = int64_t(tris.size());
    if (n == 0 || freeOfCrossings)
        return 0;
    // Almost every part the repair sees is free of crossings; proving it pair by pair is far
    // cheaper than the exact cut of every pair, which then only runs on doubt.
    std::vector<uint8_t> fresh;
    if (changed) {
        fresh.assign(size_t(n), 0);
        for (const MStlTriangle* t : *changed)
            if (const uint32_t j = number.Of(t); j != TriangleNumbers::kNone)
                fresh[j] = 1;
    }
    if (ProveApart(tris, nullptr, changed ? &fresh : nullptr) == Proof::Free)
        return 0;
    return countCrossings ? CountCrossingTriangles(mesh) : MeshSoundness::kUncounted;
}

} // namespace

MeshSoundness MeasureSoundness(MStlBase& mesh, bool freeOfCrossings, bool countCrossings,
                               const std::vector<const MStlTriangle*>* changed, SoundnessRecord* keep)
{
    MeshSoundness s;
    const bool hadFans = mesh.GetKeepFans();
    if (!hadFans)
        mesh.SetKeepFans(true);
    std::vector<MStlTriangle*> tris;
    tris.reserve(mesh.CountTriangles());
    mesh.ForEachTriangle([&](MStlTriangle* t) { tris.push_back(t); });
    const int64_t n = int64_t(tris.size());
    s.triangles = n;
    if (keep)
        keep->m_data.reset();
    std::unique_ptr<SoundnessRecord::Data> record = std::make_unique<SoundnessRecord::Data>(tris);
    const TriangleNumbers& number = record->numbers;
    // Each triangle's six-fold signed volume, and the manifold edges that join two
    // triangles into one body, per thread.
    std::vector<double> sixOf(static_cast<size_t>(n), 0.0);
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> joins(size_t(std::max(1, omp_get_max_threads())));
    int64_t edges = 0, open = 0, nonManifold = 0, misoriented = 0;
#pragma omp parallel for schedule(dynamic, kChunk) reduction(+ : edges, open, nonManifold, misoriented) if (n >= kParallelTriangles)
    for (int64_t i = 0; i < n; ++i) {
        const MStlTriangle* t = tris[size_t(i)];
        const MStlPoint* const* c = t->points;
        sixOf[size_t(i)] = SixFold(c);
        for (int k = 0; k < 3; ++k) {
            const MStlPoint* a = c[k];
            const MStlPoint* b = c[(k + 1) % 3];
            if (a == b)
                continue;
            EdgeUses uses;
            const MStlTriangle* other = nullptr;
            if (!FirstUse(t, k, a, b, uses, other))
                continue;
            const uint32_t total = uses.along + uses.against;
            if (total == 2 && other && other != t) {
                const uint32_t j = number.Of(other);
                if (j != TriangleNumbers::kNone)
                    joins[size_t(omp_get_thread_num())].emplace_back(uint32_t(i), j);
            }
            ++edges;
            open += total == 1;
            nonManifold += total > 2;
            misoriented += total == 2 && uses.along != 1;
        }
    }
    s.edges = edges;
    s.openEdges = open;
    s.nonManifoldEdges = nonManifold;
    s.misorientedEdges = misoriented;
    // Summed in fixed blocks, the blocks in order: the same last bits on any number of
    // threads, so that a step is judged alike on every machine.
    const double six = SumInFixedBlocks(n, [&](int64_t i) { return sixOf[size_t(i)]; });
    s.volume = six / 6.0;
    // Bodies: triangles joined across manifold edges; each body's volume counts unsigned.
    std::vector<uint32_t> parent(static_cast<size_t>(n));
    for (size_t i = 0; i < parent.size(); ++i)
        parent[i] = uint32_t(i);
    const auto root = [&parent](uint32_t i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    for (const auto& list : joins)
        for (const auto& [x, y] : list) {
            const uint32_t rx = root(x), ry = root(y);
            if (rx != ry)
                parent[std::max(rx, ry)] = std::min(rx, ry);
        }
    // Each triangle's body, numbered in the order of the bodies' first triangles; the
    // volumes are summed in triangle order, as one running sum per body.
    std::vector<uint32_t> bodyOf(static_cast<size_t>(n));
    std::vector<double> bodySix;
    for (size_t i = 0; i < size_t(n); ++i) {
        const uint32_t r = root(uint32_t(i));
        if (r == i) {
            bodyOf[i] = uint32_t(bodySix.size());
            bodySix.push_back(0.0);
        } else {
            bodyOf[i] = bodyOf[r];
        }
        bodySix[bodyOf[i]] += sixOf[i];
    }
    const size_t bodyCount = bodySix.size();
    // Each body's box: minimum x, y, z, maximum x, y, z. Minima and maxima come out the same
    // in any order: the corners are read on all cores, each thread keeping boxes of its own
    // while there are few bodies.
    struct BodyBox {
        int32_t v[6] = {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MIN};
        void Widen(const MStlTriangle* t)
        {
            for (const MStlPoint* p : t->points) {
                const int32_t c[3] = {p->x, p->y, p->z};
                for (int k = 0; k < 3; ++k) {
                    v[k] = std::min(v[k], c[k]);
                    v[k + 3] = std::max(v[k + 3], c[k]);
                }
            }
        }
        void Widen(const BodyBox& o)
        {
            for (int k = 0; k < 3; ++k) {
                v[k] = std::min(v[k], o.v[k]);
                v[k + 3] = std::max(v[k + 3], o.v[k + 3]);
            }
        }
    };
    std::vector<BodyBox> boxes(bodyCount);
    constexpr size_t kBoxesPerThread = 4096;
    if (n >= kParallelTriangles && bodyCount <= kBoxesPerThread) {
#pragma omp parallel
        {
            std::vector<BodyBox> own(bodyCount);
#pragma omp for schedule(static) nowait
            for (int64_t i = 0; i < n; ++i)
                own[bodyOf[size_t(i)]].Widen(tris[size_t(i)]);
#pragma omp critical(MeasureSoundnessBodyBoxes)
            for (size_t b = 0; b < bodyCount; ++b)
                boxes[b].Widen(own[b]);
        }
    } else {
        for (size_t i = 0; i < size_t(n); ++i)
            boxes[bodyOf[i]].Widen(tris[i]);
    }
    double material = 0;
    bool outward = true;
    std::vector<uint32_t> bodies(bodyCount);
    for (size_t b = 0; b < bodyCount; ++b) {
        material += std::fabs(bodySix[b]);
        outward = outward && bodySix[b] > 0;
        bodies[b] = uint32_t(b);
    }
    s.material = material / 6.0;
    // Bodies in the order of their lowest x: a body's box meets a later one's only while
    // that one starts within its x range.
    std::sort(bodies.begin(), bodies.end(), [&](uint32_t x, uint32_t y) { return boxes[x].v[0] < boxes[y].v[0]; });
    bool apart = outward;
    for (size_t i = 0; i < bodies.size() && apart; ++i) {
        const BodyBox& a = boxes[bodies[i]];
        for (size_t j = i + 1; j < bodies.size() && apart && boxes[bodies[j]].v[0] <= a.v[3]; ++j) {
            const BodyBox& b = boxes[bodies[j]];
            apart = b.v[1] > a.v[4] || a.v[1] > b.v[4] || b.v[2] > a.v[5] || a.v[2] > b.v[5];
        }
    }
    s.outwardBodiesApart = apart;
    s.bodies = int64_t(bodies.size());
    if (!hadFans)
        mesh.SetKeepFans(false);
    s.crossingTriangles = MeasuredCrossings(mesh, tris, number, freeOfCrossings, countCrossings, changed);
    if (keep) {
        SoundnessRecord::Data& r = *record;
        r.corners.resize(size_t(n));
#pragma omp parallel for schedule(static) if (n >= kParallelTriangles)
        for (int64_t i = 0; i < n; ++i) {
            const MStlPoint* const* c = tris[size_t(i)]->points;
            r.corners[size_t(i)] = {c[0], c[1], c[2]};
        }
        r.six = std::move(sixOf);
        r.body = std::move(bodyOf);
        r.alive.assign(size_t(n), 1);
        r.parent.resize(bodyCount);
        r.bodyTriangles.assign(bodyCount, 0);
        for (size_t b = 0; b < bodyCount; ++b)
            r.parent[b] = uint32_t(b);
        for (const uint32_t b : r.body)
            ++r.bodyTriangles[b];
        r.bodySix = std::move(bodySix);
        r.liveBodies = int64_t(bodyCount);
        r.edges = edges;
        r.open = open;
        r.nonManifold = nonManifold;
        r.misoriented = misoriented;
        r.totalSix = six;
        keep->m_data = std::move(record);
    }
    return s;
}

namespace {

// The uses of one edge by triangles, each with its way (true: from the edge's first end).
struct EdgeUse {
    const MStlTriangle* triangle;
    bool along;
};
using EdgeUsers = std::vector<EdgeUse>;

// What an edge of these uses counts for: [counted, open, non-manifold, misoriented].
std::array<int64_t, 4> EdgeClass(const EdgeUsers& users)
{
    const size_t total = users.size();
    size_t along = 0;
    for (const EdgeUse& u : users)
        along += u.along;
    return {total > 0, total == 1, total > 2, total == 2 && along != 1};
}

// The two triangles an edge of two uses joins (the lower address first); none otherwise.
std::pair<const MStlTriangle*, const MStlTriangle*> JoinOf(const EdgeUsers& users)
{
    if (users.size() != 2 || users[0].triangle == users[1].triangle)
        return {nullptr, nullptr};
    return std::minmax(users[0].triangle, users[1].triangle);
}

void AddUses(const MStlTriangle* t, const MStlPoint* const* c, const MStlPoint* a, const MStlPoint* b,
             EdgeUsers& users)
{
    for (int j = 0; j < 3; ++j) {
        const MStlPoint* p = c[j];
        const MStlPoint* q = c[(j + 1) % 3];
        if (p == a && q == b)
            users.push_back({t, true});
        else if (p == b && q == a)
            users.push_back({t, false});
    }
}

} // namespace

// The triangles joined to t across its manifold edges, as the part stands.
template <class Visit>
void ForEachJoined(const MStlTriangle* t, Visit&& visit)
{
    for (int k = 0; k < 3; ++k) {
        const MStlPoint* a = t->points[k];
        const MStlPoint* b = t->points[(k + 1) % 3];
        if (a == b)
            continue;
        const MStlPoint* walked = a->fanCount <= b->fanCount ? a : b;
        int uses = 0;
        const MStlTriangle* other = nullptr;
        for (uint32_t i = 0; i < walked->fanCount; ++i) {
            const MStlTriangle* o = walked->fan[i];
            for (int j = 0; j < 3; ++j) {
                const MStlPoint* p = o->points[j];
                const MStlPoint* q = o->points[(j + 1) % 3];
                if ((p == a && q == b) || (p == b && q == a)) {
                    ++uses;
                    if (o != t)
                        other = o;
                }
            }
        }
        if (uses == 2 && other)
            visit(other);
    }
}

// Whether the bodies that lost joins still hang together, and where one came apart, the
// pieces as bodies of their own. Lost joins that meet (at a triangle on both, removed or
// not) make one place of the step; a body stays whole when at each such place the triangles
// still in the part on its lost joins are still joined to one another: every other path
// through the body went by them. Those sides are walked out from together, one triangle
// each in turn, and walks that meet become one; a walk that runs out of triangles before
// all have met has gone round a piece that came apart. Where nothing came apart the walking
// stops as soon as one walk is left, near the place, not having walked the body; where a
// piece did, the pieces are walked whole. False where a side is not in the record.
template <class InPart>
bool SplitPartedBodies(SoundnessRecord::Data& r,
                       const std::vector<std::pair<const MStlTriangle*, const MStlTriangle*>>& lost, InPart&& inPart)
{
    // The places: lost joins joined where they share a triangle.
    std::unordered_map<const MStlTriangle*, uint32_t> node;
    std::vector<uint32_t> up;
    const auto nodeOf = [&](const MStlTriangle* t) {
        auto [it, added] = node.emplace(t, uint32_t(up.size()));
        if (added)
            up.push_back(it->second);
        return it->second;
    };
    const auto top = [&up](uint32_t x) {
        while (up[x] != x)
            x = up[x] = up[up[x]];
        return x;
    };
    for (const auto& [x, y] : lost) {
        const uint32_t a = top(nodeOf(x)), b = top(nodeOf(y));
        if (a != b)
            up[std::max(a, b)] = std::min(a, b);
    }
    // The sides by their place.
    std::vector<std::pair<uint32_t, const MStlTriangle*>> sides;
    for (const auto& [t, n] : node)
        if (inPart(t)) {
            if (r.Of(t) == TriangleNumbers::kNone)
                return false;
            sides.emplace_back(top(n), t);
        }
    std::sort(sides.begin(), sides.end());
    for (size_t from = 0; from < sides.size();) {
        size_t to = from;
        while (to < sides.size() && sides[to].first == sides[from].first)
            ++to;
        const size_t walks = to - from;
        if (walks < 2) {
            from = to;
            continue;
        }
        // Each walk's queue and which walk it went into; every triangle met, by its walk.
        std::vector<std::vector<const MStlTriangle*>> queue(walks);
        std::vector<size_t> head(walks, 0);
        std::vector<uint32_t> into(walks);
        std::vector<uint8_t> done(walks, 0);
        std::unordered_map<const MStlTriangle*, uint32_t> walkOf;
        for (size_t w = 0; w < walks; ++w) {
            into[w] = uint32_t(w);
            queue[w].push_back(sides[from + w].second);
            walkOf.emplace(sides[from + w].second, uint32_t(w));
        }
        const auto find = [&into](uint32_t w) {
            while (into[w] != w)
                w = into[w] = into[into[w]];
            return w;
        };
        size_t going = walks; // walks neither merged into another nor run out
        std::vector<uint32_t> active(walks);
        std::iota(active.begin(), active.end(), 0u);
        // Once a piece has come apart, every piece of the place is walked out: the one
        // still going may share its body with a piece parted from it at another place.
        bool split = false;
        const auto more = [&] { return going > 1 || (split && going > 0); };
        while (more()) {
            // Those merged or run out since the last round leave the round.
            active.erase(std::remove_if(active.begin(), active.end(),
                                        [&](uint32_t w) { return into[w] != w || done[w]; }),
                         active.end());
            for (const uint32_t w : active) {
                if (!more())
                    break;
                if (into[w] != w || done[w])
                    continue;
                if (head[w] == queue[w].size()) {
                    done[w] = 1;
                    split = true;
                    --going;
                    continue;
                }
                const MStlTriangle* t = queue[w][head[w]++];
                ForEachJoined(t, [&](const MStlTriangle* o) {
                    // This walk may have gone into another on an earlier neighbour.
                    const uint32_t at = find(w);
                    auto [it, added] = walkOf.emplace(o, at);
                    if (added) {
                        queue[at].push_back(o);
                        return;
                    }
                    const uint32_t v = find(it->second);
                    if (v == at)
                        return;
                    // Two walks met: the one with more left to walk takes the other in.
                    uint32_t keep = at, gone = v;
                    if (queue[gone].size() - head[gone] > queue[keep].size() - head[keep])
                        std::swap(keep, gone);
                    queue[keep].insert(queue[keep].end(), queue[gone].begin() + std::ptrdiff_t(head[gone]),
                                       queue[gone].end());
                    queue[gone].clear();
                    head[gone] = 0;
                    into[gone] = keep;
                    --going;
                });
            }
        }
        if (!split) {
            from = to;
            continue;
        }
        // Each piece, walked whole, becomes a body of its own; the body it was in keeps
        // what no place walked.
        std::vector<uint32_t> newBody(walks, UINT32_MAX), oldBody(walks, UINT32_MAX);
        for (uint32_t w = 0; w < walks; ++w)
            if (into[w] == w) {
                oldBody[w] = r.Root(r.body[r.Of(sides[from + w].second)]);
                newBody[w] = uint32_t(r.parent.size());
                r.parent.push_back(newBody[w]);
                r.bodySix.push_back(0);
                r.bodyTriangles.push_back(0);
                ++r.liveBodies;
            }
        for (const auto& [t, w] : walkOf) {
            const uint32_t piece = find(w);
            const uint32_t b = newBody[piece];
            if (b == UINT32_MAX)
                continue;
            const uint32_t i = r.Of(t);
            if (i == TriangleNumbers::kNone)
                return false;
            r.body[i] = b;
            r.bodySix[b] += r.six[i];
            r.bodyTriangles[b] += 1;
            r.bodySix[oldBody[piece]] -= r.six[i];
            if (--r.bodyTriangles[oldBody[piece]] == 0)
                --r.liveBodies;
        }
        from = to;
    }
    return true;
}

bool MeasureEditedSoundness(MStlBase& mesh, SoundnessRecord& record, const std::vector<const MStlTriangle*>& edited,
                            MeshSoundness& out, bool freeOfCrossings, bool countCrossings,
                            const std::vector<const MStlTriangle*>* changed)
{
    if (!record.m_data || !mesh.GetKeepFans()) {
        record.Clear();
        return false;
    }
    SoundnessRecord::Data& r = *record.m_data;
    const auto refuse = [&record] {
        record.Clear();
        return false;
    };
    // Edits of a large share of the part cost more walked one by one than the whole walk.
    if (12 * edited.size() > r.corners.size() + 12 * 64)
        return refuse();
    std::vector<const MStlTriangle*> list = edited;
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    // The lists of the part's own surfaces: a triangle elsewhere (kept aside by the step's
    // record) is no longer in the part.
    std::vector<const MStlTriangleList*> own;
    mesh.GetSurfaceList().VisitSurfaces([&own](MStlSurface* f) { own.push_back(&f->GetTriangles()); });
    const auto inPart = [&own](const MStlTriangle* t) {
        return t->owner && std::find(own.begin(), own.end(), t->owner) != own.end();
    };
    // Each edited triangle as it was measured (old) and as it is now (new).
    std::vector<std::pair<const MStlTriangle*, uint32_t>> olds;
    std::vector<const MStlTriangle*> news;
    const auto twice = [](const MStlPoint* const* c) { return c[0] == c[1] || c[1] == c[2] || c[2] == c[0]; };
    for (const MStlTriangle* t : list) {
        if (const uint32_t i = r.Of(t); i != TriangleNumbers::kNone) {
            if (twice(r.corners[i].data()))
                return refuse();
            olds.emplace_back(t, i);
        }
        if (inPart(t)) {
            if (twice(t->points))
                return refuse();
            news.push_back(t);
        }
    }
    // The edges of both versions, each with the old version on it (or none for a new one),
    // sorted so that an edge's entries lie together.
    struct Entry {
        const MStlPoint* a;
        const MStlPoint* b;
        uint32_t old;
        bool operator<(const Entry& o) const { return a != o.a ? a < o.a : b != o.b ? b < o.b : old < o.old; }
    };
    constexpr uint32_t kNew = UINT32_MAX;
    std::vector<Entry> entries;
    entries.reserve(3 * (olds.size() + news.size()));
    const auto addEdges = [&entries](const MStlPoint* const* c, uint32_t old) {
        for (int k = 0; k < 3; ++k) {
            const auto [a, b] = std::minmax(c[k], c[(k + 1) % 3]);
            entries.push_back({a, b, old});
        }
    };
    for (size_t o = 0; o < olds.size(); ++o)
        addEdges(r.corners[olds[o].second].data(), uint32_t(o));
    for (const MStlTriangle* t : news)
        addEdges(t->points, kNew);
    std::sort(entries.begin(), entries.end());
    // Each edge's uses now, read from the fans, and as measured: those of the new versions
    // taken out and those of the old ones put in. A join an edge held that it no longer
    // holds may have parted a body: then the whole part is walked.
    std::array<int64_t, 4> delta{};
    std::vector<std::pair<const MStlTriangle*, const MStlTriangle*>> joins;
    // The joins the step took away.
    std::vector<std::pair<const MStlTriangle*, const MStlTriangle*>> lost;
    EdgeUsers now, was;
    for (size_t e = 0; e < entries.size();) {
        const MStlPoint* a = entries[e].a;
        const MStlPoint* b = entries[e].b;
        size_t end = e;
        while (end < entries.size() && entries[end].a == a && entries[end].b == b)
            ++end;
        now.clear();
        const MStlPoint* walked = a->fanCount <= b->fanCount ? a : b;
        for (uint32_t i = 0; i < walked->fanCount; ++i)
            AddUses(walked->fan[i], walked->fan[i]->points, a, b, now);
        was.clear();
        // A fan that holds a triangle outside the part's surfaces is not what the walk knows.
        for (const EdgeUse& u : now)
            if (!inPart(u.triangle))
                return refuse();
        for (const EdgeUse& u : now)
            if (!std::binary_search(news.begin(), news.end(), u.triangle))
                was.push_back(u);
        // An old version is listed once per edge it has (twice only with a corner twice,
        // which is refused above).
        for (size_t x = e; x < end; ++x)
            if (entries[x].old != kNew) {
                const auto& [t, i] = olds[entries[x].old];
                AddUses(t, r.corners[i].data(), a, b, was);
            }
        e = end;
        const auto joinWas = JoinOf(was), joinNow = JoinOf(now);
        if (joinWas.first && joinWas != joinNow)
            lost.push_back(joinWas);
        if (joinNow.first && joinNow != joinWas)
            joins.push_back(joinNow);
        const std::array<int64_t, 4> before = EdgeClass(was), after = EdgeClass(now);
        for (size_t k = 0; k < 4; ++k)
            delta[k] += after[k] - before[k];
    }
    // The edits applied: old versions out of their bodies, new ones in (a triangle already
    // measured stays in its body: none of its joins was lost), then the bodies the new
    // joins join.
    for (const auto& [t, i] : olds) {
        const uint32_t b = r.Root(r.body[i]);
        r.totalSix -= r.six[i];
        r.bodySix[b] -= r.six[i];
        if (--r.bodyTriangles[b] == 0)
            --r.liveBodies;
        r.alive[i] = 0;
    }
    for (const MStlTriangle* t : news) {
        const auto old = std::lower_bound(olds.begin(), olds.end(), t,
                                          [](const auto& o, const MStlTriangle* x) { return o.first < x; });
        uint32_t i = 0;
        if (old != olds.end() && old->first == t) {
            i = old->second;
        } else {
            i = uint32_t(r.corners.size());
            r.corners.emplace_back();
            r.six.push_back(0);
            r.alive.push_back(0);
            r.body.push_back(uint32_t(r.parent.size()));
            r.parent.push_back(uint32_t(r.parent.size()));
            r.bodySix.push_back(0);
            r.bodyTriangles.push_back(0);
            r.later[t] = i;
        }
        r.corners[i] = {t->points[0], t->points[1], t->points[2]};
        r.six[i] = SixFold(t->points);
        r.alive[i] = 1;
        const uint32_t b = r.Root(r.body[i]);
        if (r.bodyTriangles[b]++ == 0)
            ++r.liveBodies;
        r.bodySix[b] += r.six[i];
        r.totalSix += r.six[i];
    }
    for (const auto& [x, y] : joins) {
        const uint32_t ix = r.Of(x), iy = r.Of(y);
        if (ix == TriangleNumbers::kNone || iy == TriangleNumbers::kNone)
            return refuse();
        uint32_t bx = r.Root(r.body[ix]), by = r.Root(r.body[iy]);
        if (bx == by)
            continue;
        if (bx > by)
            std::swap(bx, by);
        r.parent[by] = bx;
        r.bodySix[bx] += r.bodySix[by];
        r.bodyTriangles[bx] += r.bodyTriangles[by];
        r.bodySix[by] = 0;
        r.bodyTriangles[by] = 0;
        --r.liveBodies;
    }
    if (!lost.empty() && !SplitPartedBodies(r, lost, inPart))
        return refuse();
    r.edges += delta[0];
    r.open += delta[1];
    r.nonManifold += delta[2];
    r.misoriented += delta[3];
    double material = 0;
    bool outward = true;
    for (size_t b = 0; b < r.parent.size(); ++b)
        if (r.parent[b] == b && r.bodyTriangles[b] > 0) {
            material += std::fabs(r.bodySix[b]);
            outward = outward && r.bodySix[b] > 0;
        }
    // Outward bodies are apart only where their boxes do not meet: boxes the record keeps
    // no track of.
    if (outward && r.liveBodies > 1)
        return refuse();
    MeshSoundness s;
    s.triangles = mesh.CountTriangles();
    s.edges = r.edges;
    s.openEdges = r.open;
    s.nonManifoldEdges = r.nonManifold;
    s.misorientedEdges = r.misoriented;
    s.volume = r.totalSix / 6.0;
    s.material = material / 6.0;
    s.outwardBodiesApart = outward;
    s.bodies = r.liveBodies;
    if (freeOfCrossings || s.triangles == 0) {
        s.crossingTriangles = 0;
    } else {
        std::vector<MStlTriangle*> tris;
        tris.reserve(size_t(s.triangles));
        mesh.ForEachTriangle([&](MStlTriangle* t) { tris.push_back(t); });
        s.crossingTriangles =
            MeasuredCrossings(mesh, tris, TriangleNumbers(tris), freeOfCrossings, countCrossings, changed);
    }
    out = s;
    return true;
}


SoundnessLoss CompareSoundness(const MeshSoundness& before, const MeshSoundness& after)
{
    if (after.openEdges > before.openEdges)
        return SoundnessLoss::OpenEdges;
    if (after.nonManifoldEdges > before.nonManifoldEdges)
        return SoundnessLoss::NonManifoldEdges;
    if (after.misorientedEdges > before.misorientedEdges)
        return SoundnessLoss::Orientation;
    const bool trusted = before.VolumeTrusted();
    if (trusted && before.volume > 0 && !(after.volume > 0))
        return SoundnessLoss::Orientation;
    // A check that no longer succeeds tells nothing good; crossings not counted are some.
    const int64_t was = before.crossingTriangles, now = after.crossingTriangles;
    constexpr int64_t kSome = MeshSoundness::kUncounted;
    if (now == -1 ? was >= 0 || was == kSome : was == 0 ? now != 0 : was > 0 && now > was)
        return SoundnessLoss::Crossings;
    // Turning a body over (inside out, or into a cavity of the body around it) changes the
    // sign of its volume, not the material.
    if (trusted && std::fabs(after.material - before.material) > kVolumeTolerance * before.material)
        return SoundnessLoss::Volume;
    return SoundnessLoss::None;
}
