/*
 * Lays a regular grid of cells over a box and walks the cells that a triangle reaches, one by one.
 * The walk is three nested loops over the axes, kept in the iterator so that it can stop after
 * each cell. Each inner range comes from clipping the triangle to the slab of the current outer
 * cells, so cells that only its bounding box touches are largely left out. BeginTriangleCells must
 * run first; NextTriangleCell then moves on until AtEnd.
 */
#include "kernel/geometry/trees/TriangleCells.h"

#include "kernel/geometry/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr double kTau = geo::kSqrtFloatEpsilon;
constexpr double kInf = std::numeric_limits<double>::infinity();
// Cutting a convex polygon with one plane adds at most one corner, so a triangle cut by six planes
// needs about nine; Add drops anything past the limit.
constexpr int kMaxPolygon = 32;

int32_t Saturate(int64_t v)
{
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

struct Polygon {
    MMPoint3d<double> v[kMaxPolygon];
    int n = 0;

    void Add(const MMPoint3d<double>& p)
    {
        if (n < kMaxPolygon)
            v[n++] = p;
    }
};

// Keeps the part of `in` on the inside of the plane x[axis] = plane; `upper`
// tells whether the inside lies below the plane (a high plane).
void ClipPolygon(const Polygon& in, Polygon& out, int axis, double plane, bool upper)
{
    // in and out must be different polygons, because out is emptied before in is read.
    out.n = 0;
    // Points up to kTau outside the plane still count as inside, so a corner lying on a cell
    // border is not lost to rounding.
    auto inside = [&](const MMPoint3d<double>& p) { return upper ? p[axis] - kTau < plane : p[axis] + kTau > plane; };
    for (int i = 0; i < in.n; ++i) {
        const MMPoint3d<double>& p = in.v[i];
        const MMPoint3d<double>& q = in.v[(i + 1) % in.n];
        const bool pin = inside(p), qin = inside(q);
        if (pin)
            out.Add(p);
        if (pin == qin)
            continue;
        // Ordering the ends by coordinate makes the cut point come out the same whichever way the
        // edge is walked.
        const MMPoint3d<double>& lo = p[axis] <= q[axis] ? p : q;
        const MMPoint3d<double>& hi = p[axis] <= q[axis] ? q : p;
        const double span = hi[axis] - lo[axis];
        // No new vertex near an end: the end itself already stands there.
        if (span > kTau && plane - lo[axis] > kTau && hi[axis] - plane > kTau)
            out.Add(lo + (hi - lo) * ((plane - lo[axis]) / span));
    }
}

void EmptyBox(double box[6])
{
    // Inverted infinities mark an empty box, since min <= max then fails, and also serve as the
    // start values for collecting a minimum and maximum.
    box[0] = box[1] = box[2] = kInf;
    box[3] = box[4] = box[5] = -kInf;
}

// The range of cells along level `level` of the axis order (1 middle, 2 inner)
// over the slab of the current outer (and middle) cell. False when the
// triangle does not reach the slab.
bool SetupRange(TriangleCellIterator& it, int level, bool lowerByTau)
{
    const CellGrid& g = it.grid;
    double low[3] = {-kInf, -kInf, -kInf};
    double high[3] = {kInf, kInf, kInf};
    // Only the axes outside this level are bounded; the others stay infinite and cause no
    // clipping.
    for (int l = 0; l < level; ++l) {
        const int ax = it.axisOrder[l];
        low[ax] = g.start[ax] + double(it.current[ax]) * g.size[ax] - g.margin[ax];
        // The sum is done in double, so the index plus one and the product cannot overflow an
        // int32.
        high[ax] = g.start[ax] + (double(it.current[ax]) + 1.0) * g.size[ax] + g.margin[ax];
    }
    double box[6];
    ClipTriangleToBox(box, it.corners[0], it.corners[1], it.corners[2], low, high);
    const int ax = it.axisOrder[level];
    double mn = box[ax];
    const double mx = box[ax + 3];
    if (!(mn <= mx)) {
        // The range 0..-1 holds no cell, so loops over it end at once.
        it.first[ax] = 0;
        it.last[ax] = -1;
        return false;
    }
    if (lowerByTau)
        mn -= kTau;
    it.first[ax] = CellOfCoordinate(g, ax, mn);
    it.last[ax] = CellOfCoordinate(g, ax, mx);
    return true;
}

void EndWalk(TriangleCellIterator& it)
{
    it.current[0] = it.current[1] = it.current[2] = -1;
}

// Moves the middle axis on (and the outer one when the middle is done) until a
// middle cell with a non-empty inner range is found, or the walk ends.
void AdvanceMiddle(TriangleCellIterator& it)
{
    const int o = it.axisOrder[0], m = it.axisOrder[1], i = it.axisOrder[2];
    for (;;) {
        ++it.current[m];
        while (it.current[m] > it.last[m]) {
            ++it.current[o];
            if (it.current[o] > it.last[o]) {
                EndWalk(it);
                return;
            }
            // The result can be ignored: an empty range gives first 0 and last -1, so the while
            // loop simply goes on to the next outer cell.
            SetupRange(it, 1, false);
            it.current[m] = it.first[m];
        }
        if (SetupRange(it, 2, false)) {
            it.current[i] = it.first[i];
            return;
        }
    }
}
} // namespace

void InitCellGrid(const MMPoint3d<int32_t>& upper, CellGrid& grid, const MMPoint3d<int32_t>& lower, int32_t sizeX,
                  int32_t sizeY, int32_t sizeZ)
{
    const int32_t sizes[3] = {sizeX, sizeY, sizeZ};
    for (int a = 0; a < 3; ++a) {
        // A size of zero or less becomes 1, which keeps the division valid.
        const int64_t size = std::max<int64_t>(sizes[a], 1);
        const int64_t low = lower[a], high = upper[a];
        const int64_t diff = high - low;
        // Rounds up so the cells cover the whole box. For 0 to 25 with size 10 there are 3 cells
        // with an extent of 30; around the centre 12 they run from -3 to 27.
        int64_t count = diff > 0 ? (diff + size - 1) / size : 0;
        // A flat or inverted box still gets one cell, so count - 1 remains a valid index.
        count = std::clamp<int64_t>(count, 1, std::numeric_limits<int32_t>::max());
        const int64_t centre = (high + low) / 2;
        const int64_t extent = count * size;
        grid.count[a] = static_cast<int32_t>(count);
        grid.size[a] = static_cast<int32_t>(size);
        grid.start[a] = Saturate(centre - extent / 2);
        // Taking extent - extent / 2 keeps the odd unit: an extent of 15 is split into 7 below and
        // 8 above.
        grid.end[a] = Saturate(centre + extent - extent / 2);
        grid.margin[a] = 0.0;
    }
}

// Clamps to 0..count - 1, so coordinates outside the grid land in the border cells. The negated
// test sends a value that is not a number to cell 0 before the cast.
int32_t CellOfCoordinate(const CellGrid& grid, int axis, double x)
{
    const double v = (x - grid.start[axis]) / grid.size[axis];
    if (!(v > 0.0))
        return 0;
    const int32_t top = grid.count[axis] - 1;
    if (v >= top)
        return top;
    return static_cast<int32_t>(v);
}

// Writes the bounds of the clipped triangle: the minima in box[0..2], the maxima in box[3..5].
void ClipTriangleToBox(double box[6], const MMPoint3d<double>& a, const MMPoint3d<double>& b,
                       const MMPoint3d<double>& c, const double low[3], const double high[3])
{
    double tmin[3], tmax[3];
    for (int ax = 0; ax < 3; ++ax) {
        tmin[ax] = std::min({a[ax], b[ax], c[ax]});
        tmax[ax] = std::max({a[ax], b[ax], c[ax]});
        if (tmax[ax] < low[ax] || tmin[ax] > high[ax]) {
            EmptyBox(box);
            return;
        }
    }
    Polygon p1, p2;
    p1.Add(a);
    p1.Add(b);
    p1.Add(c);
    Polygon* cur = &p1;
    Polygon* next = &p2;
    for (int ax = 0; ax < 3; ++ax) {
        // Only planes that the triangle crosses are cut. Each cut reads one buffer and writes the
        // other, then the pointers swap so cur holds the latest polygon.
        if (tmin[ax] < low[ax]) {
            ClipPolygon(*cur, *next, ax, low[ax], false);
            std::swap(cur, next);
        }
        if (tmax[ax] > high[ax]) {
            ClipPolygon(*cur, *next, ax, high[ax], true);
            std::swap(cur, next);
        }
    }
    // The bounds of a slanted triangle can overlap the box although the triangle itself passes by
    // a corner.
    if (cur->n == 0) {
        EmptyBox(box);
        return;
    }
    EmptyBox(box);
    for (int k = 0; k < cur->n; ++k)
        for (int ax = 0; ax < 3; ++ax) {
            box[ax] = std::min(box[ax], cur->v[k][ax]);
            box[ax + 3] = std::max(box[ax + 3], cur->v[k][ax]);
        }
}

void BeginTriangleCells(const MMPoint3d<double>& c, const MMPoint3d<double>& b, TriangleCellIterator& it,
                        const CellGrid& grid, const MMPoint3d<double>& a)
{
    it.grid = grid;
    it.corners[0] = a;
    it.corners[1] = b;
    it.corners[2] = c;
    double lo[3], hi[3], extent[3];
    for (int ax = 0; ax < 3; ++ax) {
        lo[ax] = std::min({a[ax], b[ax], c[ax]}) - grid.margin[ax];
        hi[ax] = std::max({a[ax], b[ax], c[ax]}) + grid.margin[ax];
        extent[ax] = hi[ax] - lo[ax];
        // A triangle wholly outside the grid, or with coordinates that are not numbers, ends the
        // walk before its first cell. Without this, the clamping in CellOfCoordinate would report
        // border cells.
        if (hi[ax] < grid.start[ax] || lo[ax] > grid.end[ax] || !(lo[ax] <= hi[ax])) {
            EndWalk(it);
            return;
        }
    }
    uint8_t order[3] = {0, 1, 2};
    // The axis of least extent goes outermost, so few slabs need clipping and the long runs fall
    // to the inner loop. Extents of 5, 1 and 9 give the order 1, 0, 2; ties keep x, y, z order.
    std::stable_sort(order, order + 3, [&](uint8_t x, uint8_t y) { return extent[x] < extent[y]; });
    std::copy(order, order + 3, it.axisOrder);
    const int o = order[0], m = order[1], i = order[2];
    it.first[o] = CellOfCoordinate(grid, o, lo[o]);
    it.last[o] = CellOfCoordinate(grid, o, hi[o]);
    it.current[o] = it.first[o];
    if (SetupRange(it, 1, true)) {
        it.current[m] = it.first[m];
        if (SetupRange(it, 2, true)) {
            it.current[i] = it.first[i];
            return;
        }
    } else {
        // Stands on the last middle cell of an empty range, so that AdvanceMiddle steps past it to
        // the next outer cell.
        it.current[m] = it.last[m];
    }
    AdvanceMiddle(it);
}

void NextTriangleCell(TriangleCellIterator& it)
{
    // Calls after the end change nothing.
    if (it.AtEnd())
        return;
    const int i = it.axisOrder[2];
    ++it.current[i];
    if (it.current[i] <= it.last[i])
        return;
    AdvanceMiddle(it);
}

void CopyTriangleCellIterator(TriangleCellIterator& to, const TriangleCellIterator& from)
{
    to = from;
}
