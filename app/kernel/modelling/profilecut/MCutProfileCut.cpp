// The cut of the working mesh along the profile's walls, its cut-face caps, the cut at a
// plane and Execute.
#include <algorithm>
#include <array>
#include <climits>
#include <iterator>
#include <map>
#include <string>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>
#include "kernel/mesh/containers/M3dBorder.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/elements/MStlScratchClaim.h"
#include "common/MInternalUnits.h"
#include "kernel/mesh/regions/MStlTriangleContainers.h"
#include "kernel/modelling/profilecut/CutCapOutlines.h"
#include "kernel/modelling/profilecut/CutProgress.h"
#include "kernel/modelling/profilecut/MCutProfile.h"
#include "kernel/modelling/profilecut/MTriangleTrimmer.h"
#include "kernel/polygon2d/MEarClipping.h"

namespace {

using Int = __int128;

int Sign(Int v)
{
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// Which side of the edge's line a point lies on: 1 left, -1 right (the profile's inside),
// 0 on the line.
int SideOf(const MCutEdge& e, int64_t x, int64_t y)
{
    return Sign(Int(e.deltaX) * (y - e.startY) - Int(e.deltaY) * (x - e.startX));
}

// a / b rounded to the nearest integer, b > 0.
Int RoundDiv(Int a, Int b)
{
    Int q = a / b, r = a % b;
    if (r < 0) {
        r += b;
        --q;
    }
    return 2 * r >= b ? q + 1 : q;
}

int32_t ToInt32(Int v)
{
    return int32_t(std::clamp<Int>(v, INT_MIN, INT_MAX));
}

// The box of a triangle or an edge, with its index in the sweep's list.
struct Box {
    int64_t minX, maxX, minY, maxY;
    uint32_t index;
};

Box TriangleBox(const MStlTriangle* t, uint32_t index)
{
    Box b{INT64_MAX, INT64_MIN, INT64_MAX, INT64_MIN, index};
    for (const MStlPoint* p : t->points) {
        b.minX = std::min<int64_t>(b.minX, p->x);
        b.maxX = std::max<int64_t>(b.maxX, p->x);
        b.minY = std::min<int64_t>(b.minY, p->y);
        b.maxY = std::max<int64_t>(b.maxY, p->y);
    }
    return b;
}

Box EdgeBox(const MCutEdge& e, uint32_t index)
{
    const int64_t x1 = e.startX + e.deltaX, y1 = e.startY + e.deltaY;
    return {std::min<int64_t>(e.startX, x1), std::max<int64_t>(e.startX, x1), std::min<int64_t>(e.startY, y1),
            std::max<int64_t>(e.startY, y1), index};
}

// Calls f(triangle index, edge index) for every pair whose boxes overlap, by a sweep in x
// over both lists sorted by their minimum x (edges first on a tie). False when the user
// cancelled; one progress step per box.
template <class F>
bool SweepPairs(std::vector<Box>& triangles, std::vector<Box>& edges, F&& f)
{
    const auto byMinX = [](const Box& a, const Box& b) { return a.minX != b.minX ? a.minX < b.minX : a.index < b.index; };
    std::sort(triangles.begin(), triangles.end(), byMinX);
    std::sort(edges.begin(), edges.end(), byMinX);
    CutProgressRange progress(double(triangles.size() + edges.size()));
    std::vector<Box> activeTriangles, activeEdges;
    const auto drop = [](std::vector<Box>& active, int64_t x) {
        active.erase(std::remove_if(active.begin(), active.end(), [x](const Box& b) { return b.maxX < x; }),
                     active.end());
    };
    const auto overlapY = [](const Box& a, const Box& b) { return a.maxY >= b.minY && b.maxY >= a.minY; };
    size_t i = 0, j = 0;
    while (i < triangles.size() || j < edges.size()) {
        if (j < edges.size() && (i == triangles.size() || edges[j].minX <= triangles[i].minX)) {
            const Box& e = edges[j++];
            drop(activeTriangles, e.minX);
            for (const Box& t : activeTriangles)
                if (overlapY(t, e))
                    f(t.index, e.index);
            activeEdges.push_back(e);
        } else {
            const Box& t = triangles[i++];
            drop(activeEdges, t.minX);
            for (const Box& e : activeEdges)
                if (overlapY(t, e))
                    f(t.index, e.index);
            activeTriangles.push_back(t);
        }
        if (!CutProgressRange::Step())
            return false;
    }
    return true;
}

// The exact normal of the triangle's corners, (p1 - p0) x (p2 - p0).
void ExactNormal(const MStlTriangle* t, Int n[3])
{
    const MStlPoint* p0 = t->points[0];
    const Int a[3] = {Int(t->points[1]->x) - p0->x, Int(t->points[1]->y) - p0->y, Int(t->points[1]->z) - p0->z};
    const Int b[3] = {Int(t->points[2]->x) - p0->x, Int(t->points[2]->y) - p0->y, Int(t->points[2]->z) - p0->z};
    n[0] = a[1] * b[2] - a[2] * b[1];
    n[1] = a[2] * b[0] - a[0] * b[2];
    n[2] = a[0] * b[1] - a[1] * b[0];
}

// The height of the triangle's plane above (x, y); the triangle must not be vertical.
int32_t PlaneZ(const MStlTriangle* t, const Int n[3], int64_t x, int64_t y)
{
    const MStlPoint* p0 = t->points[0];
    Int num = -(n[0] * (x - p0->x) + n[1] * (y - p0->y));
    Int den = n[2];
    if (den < 0) {
        num = -num;
        den = -den;
    }
    return ToInt32(p0->z + RoundDiv(num, den));
}

// The mesh point where the side a-b crosses the edge's line, the two ends taken in a fixed
// order so that both triangles of the side find the same point; `fromA` is the crossing's
// fraction along the side from a.
MStlPoint* SideCrossing(MStlBase& mesh, MStlPoint* a, MStlPoint* b, const MCutEdge& e, long double& fromA,
                        bool* onGrid = nullptr)
{
    const bool swapped = b < a;
    MStlPoint* lo = swapped ? b : a;
    MStlPoint* hi = swapped ? a : b;
    const Int d[3] = {Int(hi->x) - lo->x, Int(hi->y) - lo->y, Int(hi->z) - lo->z};
    // lo + s d on the line: s = cross(S - lo, D) / cross(d, D).
    Int num = (Int(e.startX) - lo->x) * e.deltaY - (Int(e.startY) - lo->y) * e.deltaX;
    Int den = d[0] * e.deltaY - d[1] * e.deltaX;
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const long double s = (long double)num / (long double)den;
    fromA = swapped ? 1 - s : s;
    if (onGrid)
        *onGrid = (num * d[0]) % den == 0 && (num * d[1]) % den == 0 && (num * d[2]) % den == 0;
    return mesh.AddPoint(ToInt32(lo->x + RoundDiv(num * d[0], den)), ToInt32(lo->y + RoundDiv(num * d[1], den)),
                         ToInt32(lo->z + RoundDiv(num * d[2], den)));
}

// The crossings of each side of the mesh with the walls, each made once for both triangles
// of the side. Two walls crossing a side within a grid unit of each other (beside the
// profile corner where they meet) can round onto points that turn the sliver between them
// over, so that their segments cross in the triangle beyond; the second then takes the
// first's point, and the sliver has no width.
class SideCrossings {
public:
    // `t` is the triangle asking, one of the two on the side.
    MStlPoint* At(MStlBase& mesh, const MStlTriangle* t, MStlPoint* a, MStlPoint* b, const MCutEdge& e,
                  long double& fromA)
    {
        const bool swapped = b < a;
        MStlPoint* lo = swapped ? b : a;
        MStlPoint* hi = swapped ? a : b;
        std::vector<Entry>& side = m_sides[{lo, hi}];
        for (const Entry& x : side)
            if (x.edge == &e) {
                fromA = swapped ? 1 - x.s : x.s;
                return x.point;
            }
        long double along = 0;
        bool onGrid = false;
        Entry made{&e, SideCrossing(mesh, lo, hi, e, along, &onGrid), along, 0};
        const Int d[3] = {Int(hi->x) - lo->x, Int(hi->y) - lo->y, Int(hi->z) - lo->z};
        const auto projection = [&](const MStlPoint* p) {
            return (Int(p->x) - lo->x) * d[0] + (Int(p->y) - lo->y) * d[1] + (Int(p->z) - lo->z) * d[2];
        };
        made.projection = projection(made.point);
        // Rounded past an end of the side, or rounded within two units of it: that end. The
        // corner cut off there would have no width, and its point could fall on the far side
        // of the crossing on the triangle's other side.
        const long double length = std::sqrt((long double)d[0] * d[0] + (long double)d[1] * d[1] + (long double)d[2] * d[2]);
        if (made.projection <= 0 || (!onGrid && made.s * length <= 2))
            made = {&e, lo, 0, 0};
        else if (made.projection >= projection(hi) || (!onGrid && (1 - made.s) * length <= 2))
            made = {&e, hi, 1, projection(hi)};
        else if (!onGrid)
            SnapToWallEnd(mesh, t, lo, hi, e, made, projection(hi));
        const Entry* nearest = nullptr;
        for (const Entry& x : side) {
            const int order = made.s < x.s ? -1 : made.s > x.s ? 1 : 0;
            const int placed = made.projection < x.projection ? -1 : made.projection > x.projection ? 1 : 0;
            if (x.point != made.point && (order != placed || std::fabs(x.s - made.s) * length <= 1) &&
                (!nearest || std::fabs(x.s - made.s) < std::fabs(nearest->s - made.s)))
                nearest = &x;
        }
        if (nearest)
            made = {&e, nearest->point, nearest->s, nearest->projection};
        side.push_back(made);
        fromA = swapped ? 1 - made.s : made.s;
        return made.point;
    }

private:
    struct Entry {
        const MCutEdge* edge;
        MStlPoint* point;
        long double s; // from the side's lower end
        Int projection;
    };

    // A crossing rounded to a grid point beside the wall's own end (a profile corner less
    // than a unit from the side) takes the corner's point instead. Otherwise the wall's
    // segment in the triangle holding the corner runs from the one point to the other, the
    // next wall starts at the corner, and the unit between them turns the piece there over.
    // The corner's height is that of the triangle it lies in, as the wall's end made there.
    static void SnapToWallEnd(MStlBase& mesh, const MStlTriangle* t, MStlPoint* lo, MStlPoint* hi, const MCutEdge& e,
                              Entry& made, Int hiProjection)
    {
        for (const bool atEnd : {false, true}) {
            const int64_t x = e.startX + (atEnd ? e.deltaX : 0), y = e.startY + (atEnd ? e.deltaY : 0);
            if (std::abs(made.point->x - x) > 1 || std::abs(made.point->y - y) > 1 ||
                (made.point->x == x && made.point->y == y))
                continue;
            // The triangle on the side whose inside (or edge) holds the corner: seen from
            // above, the corner on the same side of the line lo-hi as the triangle's third
            // corner.
            const auto sideOf = [&](const MStlPoint* p) {
                return Sign((Int(hi->x) - lo->x) * (Int(p->y) - lo->y) - (Int(hi->y) - lo->y) * (Int(p->x) - lo->x));
            };
            const int corner = Sign((Int(hi->x) - lo->x) * (y - lo->y) - (Int(hi->y) - lo->y) * (x - lo->x));
            const MStlTriangle* holder = nullptr;
            const auto consider = [&](const MStlTriangle* c) {
                if (holder || c->CornerOf(lo) < 0 || c->CornerOf(hi) < 0)
                    return;
                const MStlPoint* third = c->points[3 - c->CornerOf(lo) - c->CornerOf(hi)];
                if (corner == 0 || sideOf(third) == corner)
                    holder = c;
            };
            consider(t);
            for (uint32_t i = 0; i < lo->fanCount; ++i)
                consider(lo->fan[i]);
            if (!holder)
                return;
            Int n[3];
            ExactNormal(holder, n);
            if (n[2] == 0)
                return;
            MStlPoint* p = mesh.AddPoint(ToInt32(x), ToInt32(y), PlaneZ(holder, n, x, y));
            if (!p)
                return;
            const Int d[3] = {Int(hi->x) - lo->x, Int(hi->y) - lo->y, Int(hi->z) - lo->z};
            const Int at = (Int(p->x) - lo->x) * d[0] + (Int(p->y) - lo->y) * d[1] + (Int(p->z) - lo->z) * d[2];
            if (at <= 0 || at >= hiProjection)
                return;
            made.point = p;
            made.projection = at;
            made.s = (long double)at / (long double)hiProjection;
            return;
        }
    }

    struct PairHash {
        size_t operator()(const std::pair<const MStlPoint*, const MStlPoint*>& p) const
        {
            return std::hash<const void*>()(p.first) * 31 + std::hash<const void*>()(p.second);
        }
    };
    std::unordered_map<std::pair<const MStlPoint*, const MStlPoint*>, std::vector<Entry>, PairHash> m_sides;
};

struct WallEnd {
    MTrimEnd end;
    Int tNum = 0, tDen = 1; // position along the edge
};

// The segment an edge's wall draws on a triangle, directed so that the profile's inside
// lies on its right seen from the triangle's front. `split` is false for a segment along
// one of the triangle's sides: it bounds the cut face but splits nothing.
struct WallSegment {
    WallEnd start, end;
    int kind = 0;
    bool split = true;
    // The corner cut off when both crossings fell on one point: the sliver between has no
    // width on the grid, and the triangle becomes the rest with that point for the corner.
    int collapsedCorner = -1;
    // The wall ended inside the triangle on the very point where the grid put its crossing
    // of a side: no segment, only `start`, which tells that the point lies on that side.
    bool pointOnSide = false;
};

// Ends on one side's line (a corner lies on both of its sides) give a segment along that
// side: it bounds the cut face but divides nothing.
bool AlongOneSide(const MTrimEnd& a, const MTrimEnd& b)
{
    const auto on = [](const MTrimEnd& x, int k) {
        return x.side == k || (x.side >= 0 && x.along == 0 && (x.side + 2) % 3 == k);
    };
    for (int k = 0; k < 3; ++k)
        if (on(a, k) && on(b, k))
            return true;
    return false;
}

bool SegmentOnWall(MStlBase& mesh, MStlTriangle* t, const MCutEdge& e, MTriangleTrimmer& trimmer, SideCrossings& crossings,
                   WallSegment& out)
{
    Int n[3];
    ExactNormal(t, n);
    const int facing = Sign(n[2]);
    int side[3], raw[3];
    for (int k = 0; k < 3; ++k) {
        raw[k] = SideOf(e, t->points[k]->x, t->points[k]->y);
        // A corner on the line goes with the side that leaves a facing-down (or vertical)
        // triangle on the left and a facing-up one on the right: of two triangles meeting
        // along the wall only one draws the segment.
        side[k] = raw[k] != 0 ? raw[k] : facing > 0 ? -1 : 1;
    }
    if (side[0] == side[1] && side[1] == side[2])
        return false;
    WallEnd ends[2]; // [0] on the side running left to right, [1] right to left
    for (int k = 0; k < 3; ++k) {
        const int k1 = (k + 1) % 3;
        if (side[k] == side[k1])
            continue;
        WallEnd w;
        if (raw[k] == 0)
            w.end = trimmer.Corner(k);
        else if (raw[k1] == 0)
            w.end = trimmer.Corner(k1);
        else {
            // The crossing point is made only once the segment is kept (below): most pairs
            // the box sweep offers are refused by their fractions.
            w.end.point = nullptr;
            w.end.side = int8_t(k);
        }
        if (IntersectSideWithEdge(t->points[k], t->points[k1], e, w.tNum, w.tDen) == 0)
            return false;
        ends[side[k] > 0 ? 0 : 1] = w;
    }
    WallEnd b = ends[0], a = ends[1];
    const auto less = [](const WallEnd& x, const WallEnd& y) {
        return (long double)x.tNum / (long double)x.tDen < (long double)y.tNum / (long double)y.tDen;
    };
    const auto clip = [&](WallEnd& w, bool atEnd) {
        const int64_t x = e.startX + (atEnd ? e.deltaX : 0), y = e.startY + (atEnd ? e.deltaY : 0);
        w.tNum = atEnd ? 1 : 0;
        w.tDen = 1;
        MStlPoint* p = mesh.AddPoint(ToInt32(x), ToInt32(y), PlaneZ(t, n, x, y));
        w.end.point = p;
        w.end.side = -1;
        w.end.along = 0;
        for (int k = 0; k < 3; ++k)
            if (t->points[k] == p)
                w.end = trimmer.Corner(k);
    };
    if (facing == 0) {
        // Upright: the wall meets it along a vertical line, kept when it lies on the edge
        // (its end included, its start left to the edge before).
        if (!(b.tNum > 0 && b.tNum <= b.tDen))
            return false;
    } else {
        const bool increasing = facing > 0;
        WallEnd& lowT = increasing ? b : a;
        WallEnd& highT = increasing ? a : b;
        if (!less(lowT, highT) || highT.tNum <= 0 || lowT.tNum >= lowT.tDen)
            return false;
        if (lowT.tNum < 0)
            clip(lowT, false);
        if (highT.tNum > highT.tDen)
            clip(highT, true);
    }
    for (WallEnd* w : {&b, &a})
        if (!w->end.point && w->end.side >= 0) {
            const int k = w->end.side;
            long double along = 0;
            w->end.point = crossings.At(mesh, t, t->points[k], t->points[(k + 1) % 3], e, along);
            w->end.along = along;
            // A crossing rounded onto a corner is that corner.
            const int corner = t->CornerOf(w->end.point);
            if (corner >= 0)
                w->end = trimmer.Corner(corner);
        }
    if (b.end.point == a.end.point) {
        MStlPoint* p = b.end.point;
        const int sb = b.end.side, sa = a.end.side;
        if ((sb >= 0) != (sa >= 0) && t->CornerOf(p) < 0) {
            out.start = out.end = sb >= 0 ? b : a;
            out.pointOnSide = true;
            out.split = false;
            return true;
        }
        if (sb < 0 || sa < 0 || sb == sa || b.end.along == 0 || a.end.along == 0 || t->CornerOf(p) >= 0)
            return false;
        // Its neighbours across both sides are split at the point: so is the triangle.
        out.start = b;
        out.end = a;
        out.collapsedCorner = (sb + 1) % 3 == sa ? sa : sb;
        out.split = false;
        return true;
    }
    out.start = b;
    out.end = a;
    out.kind = facing < 0 ? 1 : facing > 0 ? 2 : 0;
    out.split = !AlongOneSide(b.end, a.end);
    return true;
}

void RecordOnEdge(MCutEdge& e, const WallSegment& s)
{
    D_LIST<MCutEdgeIntersection>::Node* node = e.segments.NewNode();
    if (!node)
        throw std::bad_alloc();
    MCutEdgeIntersection& r = node->value;
    r.kind = s.kind;
    r.startNum = double(s.start.tNum);
    r.startDen = double(s.start.tDen);
    r.startZ = s.start.end.point->z;
    r.endNum = double(s.end.tNum);
    r.endDen = double(s.end.tDen);
    r.endZ = s.end.end.point->z;
    r.startPoint = s.start.end.point;
    r.endPoint = s.end.end.point;
    e.segments.LinkTail(node);
}

std::vector<MCutEdge*> EdgeList(D_LIST<MCutEdge>* edges)
{
    std::vector<MCutEdge*> out;
    if (edges)
        for (auto* n = edges->head; n; n = n->next)
            out.push_back(&n->value);
    return out;
}

std::vector<Box> TriangleBoxes(const std::vector<MStlTriangle*>& triangles)
{
    std::vector<Box> out;
    out.reserve(triangles.size());
    for (uint32_t i = 0; i < triangles.size(); ++i)
        out.push_back(TriangleBox(triangles[i], i));
    return out;
}

std::vector<Box> EdgeBoxes(const std::vector<MCutEdge*>& edges)
{
    std::vector<Box> out;
    for (uint32_t i = 0; i < edges.size(); ++i)
        out.push_back(EdgeBox(*edges[i], i));
    return out;
}

std::vector<MStlTriangle*> TrianglesWith(MStlBase& mesh, uint8_t flag)
{
    std::vector<MStlTriangle*> out;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        if (flag == 0 ? t->attributes[3] == 0 : (t->attributes[3] & flag) != 0)
            out.push_back(t);
    });
    return out;
}

bool OnOneLine(const MStlPoint* a, const MStlPoint* b, const MStlPoint* c)
{
    const Int u[3] = {Int(b->x) - a->x, Int(b->y) - a->y, Int(b->z) - a->z};
    const Int v[3] = {Int(c->x) - a->x, Int(c->y) - a->y, Int(c->z) - a->z};
    return u[1] * v[2] - u[2] * v[1] == 0 && u[2] * v[0] - u[0] * v[2] == 0 && u[0] * v[1] - u[1] * v[0] == 0;
}

// A triangle left out for having its corners on one line: the triangles on its long side
// take its middle point instead, so that its two short sides are met.
void SplitLongSideAtMiddle(MStlBase& mesh, const std::array<MStlPoint*, 3>& f)
{
    for (int k = 0; k < 3; ++k) {
        MStlPoint* m = f[k];
        MStlPoint* p = f[(k + 1) % 3];
        MStlPoint* q = f[(k + 2) % 3];
        const Int toP = (Int(p->x) - m->x) * (Int(q->x) - m->x) + (Int(p->y) - m->y) * (Int(q->y) - m->y) +
                        (Int(p->z) - m->z) * (Int(q->z) - m->z);
        if (toP < 0) {
            mesh.SplitEdge(m, p, q);
            return;
        }
    }
}

// The new triangle of a split, taking the replaced one's flags, colour and attributes.
MStlTriangle* AddSplitPiece(MStlBase& mesh, MStlTriangle* from, MStlPoint* a, MStlPoint* b, MStlPoint* c)
{
    MStlTriangle* t = mesh.AddTriangle(a, b, c, StlContainerDetail::SurfaceOf(from));
    if (t) {
        CopyDerivedTriangleAttributes(from, t);
        NotifyTriangleDerived(&mesh, t, from);
    }
    return t;
}

// Splits the triangle at every point given that lies strictly inside one of its sides, and
// its pieces at the points left. Seen from above an upright triangle holds such a point on
// two sides, each at its own height: the piece that takes the first point is split again
// at the second, so that the pieces part along the corner's upright line.
void SplitAtPoints(MStlBase& mesh, MStlTriangle* t, const std::vector<const MCutEdge*>& at, size_t from)
{
    for (size_t i = from; i < at.size(); ++i) {
        const int64_t px = at[i]->startX, py = at[i]->startY;
        for (int k = 0; k < 3; ++k) {
            MStlPoint* lo = t->points[k];
            MStlPoint* hi = t->points[(k + 1) % 3];
            if (hi < lo)
                std::swap(lo, hi);
            const Int dx = Int(hi->x) - lo->x, dy = Int(hi->y) - lo->y;
            const Int vx = px - lo->x, vy = py - lo->y;
            const Int along = vx * dx + vy * dy, length = dx * dx + dy * dy;
            if (dx * vy - dy * vx != 0 || along <= 0 || along >= length)
                continue;
            MStlPoint* p = mesh.AddPoint(ToInt32(px), ToInt32(py),
                                         ToInt32(lo->z + RoundDiv(along * (Int(hi->z) - lo->z), length)));
            MStlPoint* c0 = t->points[k];
            MStlPoint* c1 = t->points[(k + 1) % 3];
            MStlPoint* c2 = t->points[(k + 2) % 3];
            MStlTriangle* first = AddSplitPiece(mesh, t, c1, c2, p);
            MStlTriangle* second = AddSplitPiece(mesh, t, c2, c0, p);
            mesh.RemoveTriangle(t);
            if (first)
                SplitAtPoints(mesh, first, at, 0);
            if (second)
                SplitAtPoints(mesh, second, at, 0);
            return;
        }
    }
}

// A point the cut put on a side of a triangle of the mesh before it was cut: `s` is its
// fraction along the side from `a`.
struct SidePoint {
    MStlPoint* a;
    MStlPoint* b;
    MStlPoint* point;
    long double s;
};

// Splits every triangle with a side along one of the mesh's former sides at the points the
// cut put on that side between the side's ends: a triangle that a wall passed by, or whose
// own crossings fell elsewhere, meets its neighbour's pieces point for point. A side split
// in pieces hands them round the triangle's third corner, with its flags.
void SplitAtNeighboursSidePoints(MStlBase& mesh, std::vector<SidePoint>& found)
{
    for (SidePoint& p : found)
        if (p.b < p.a) {
            std::swap(p.a, p.b);
            p.s = 1 - p.s;
        }
    std::sort(found.begin(), found.end(), [](const SidePoint& x, const SidePoint& y) {
        return x.a != y.a ? x.a < y.a : x.b != y.b ? x.b < y.b : x.s < y.s;
    });
    // Each former side as the chain of its points from one end to the other.
    std::vector<std::vector<MStlPoint*>> chains;
    std::unordered_map<const MStlPoint*, std::vector<std::pair<uint32_t, uint32_t>>> onChains;
    for (size_t i = 0; i < found.size();) {
        std::vector<MStlPoint*> chain{found[i].a};
        const MStlPoint* a = found[i].a;
        const MStlPoint* b = found[i].b;
        for (; i < found.size() && found[i].a == a && found[i].b == b; ++i)
            if (std::find(chain.begin(), chain.end(), found[i].point) == chain.end() && found[i].point != b)
                chain.push_back(found[i].point);
        chain.push_back(found[i - 1].b);
        if (chain.size() < 3)
            continue;
        for (uint32_t k = 0; k < chain.size(); ++k)
            onChains[chain[k]].emplace_back(uint32_t(chains.size()), k);
        chains.push_back(std::move(chain));
    }
    std::vector<MStlTriangle*> work;
    std::unordered_set<MStlTriangle*> live;
    for (const std::vector<MStlPoint*>& chain : chains)
        for (MStlPoint* p : chain)
            for (uint32_t i = 0; i < p->fanCount; ++i)
                if (live.insert(p->fan[i]).second)
                    work.push_back(p->fan[i]);
    std::vector<MStlPoint*> between;
    while (!work.empty()) {
        MStlTriangle* t = work.back();
        work.pop_back();
        if (!live.count(t))
            continue;
        for (int k = 0; k < 3; ++k) {
            MStlPoint* x = t->points[k];
            MStlPoint* y = t->points[(k + 1) % 3];
            const auto ox = onChains.find(x), oy = onChains.find(y);
            if (ox == onChains.end() || oy == onChains.end())
                continue;
            between.clear();
            for (const auto& [cx, ix] : ox->second)
                for (const auto& [cy, iy] : oy->second)
                    if (cx == cy && (ix > iy ? ix - iy : iy - ix) > 1) {
                        const std::vector<MStlPoint*>& chain = chains[cx];
                        if (ix < iy)
                            between.assign(chain.begin() + ix + 1, chain.begin() + iy);
                        else
                            between.assign(chain.rbegin() + long(chain.size() - ix), chain.rbegin() + long(chain.size() - 1 - iy));
                    }
            if (between.empty())
                continue;
            MStlPoint* c = t->points[(k + 2) % 3];
            MStlPoint* from = x;
            between.push_back(y);
            for (MStlPoint* to : between) {
                if (MStlTriangle* piece = AddSplitPiece(mesh, t, from, to, c))
                    if (live.insert(piece).second)
                        work.push_back(piece);
                from = to;
            }
            live.erase(t);
            mesh.RemoveTriangle(t);
            break;
        }
    }
}

// The mesh points on the upright lines through the profile's corners. A cap that runs
// along such a line passes through all of them, so the caps of the two walls meeting there,
// and the pieces of upright faces cut along it, share their vertices on it.
class CornerLines {
public:
    // Every mesh point standing on a corner's line, also where no wall drew a segment
    // there (a wall lying in an upright face, or meeting one at its start).
    void AddMeshPoints(MStlBase& mesh, const std::vector<MCutEdge*>& edges)
    {
        for (const MCutEdge* e : edges) {
            m_lines[{e->startX, e->startY}];
            m_lines[{e->startX + e->deltaX, e->startY + e->deltaY}];
        }
        for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next()) {
            const auto line = m_lines.find({p->x, p->y});
            if (line != m_lines.end())
                line->second.push_back(p);
        }
    }
    void Seal()
    {
        for (auto& [xy, points] : m_lines) {
            std::sort(points.begin(), points.end(), [](const MStlPoint* a, const MStlPoint* b) { return a->z < b->z; });
            points.erase(std::unique(points.begin(), points.end()), points.end());
        }
    }
    // A point made on a line afterwards, for the caps still to come.
    void Insert(MStlPoint* p)
    {
        const auto line = m_lines.find({p->x, p->y});
        if (line == m_lines.end())
            return;
        std::vector<MStlPoint*>& points = line->second;
        const auto at = std::lower_bound(points.begin(), points.end(), p->z,
                                         [](const MStlPoint* q, int32_t z) { return q->z < z; });
        if (at == points.end() || *at != p)
            points.insert(at, p);
    }
    // Appends the points strictly between `from` and `to`, in the order met going from one
    // to the other, when both lie on one such line.
    void Between(const MStlPoint* from, const MStlPoint* to, std::vector<MStlPoint*>& out) const
    {
        if (from->x != to->x || from->y != to->y || from == to)
            return;
        const auto line = m_lines.find({from->x, from->y});
        if (line == m_lines.end())
            return;
        const std::vector<MStlPoint*>& points = line->second;
        const int32_t lo = std::min(from->z, to->z), hi = std::max(from->z, to->z);
        const auto first = std::upper_bound(points.begin(), points.end(), lo,
                                            [](int32_t z, const MStlPoint* p) { return z < p->z; });
        const auto last = std::lower_bound(points.begin(), points.end(), hi,
                                           [](const MStlPoint* p, int32_t z) { return p->z < z; });
        if (first >= last)
            return;
        if (from->z < to->z)
            out.insert(out.end(), first, last);
        else
            out.insert(out.end(), std::make_reverse_iterator(last), std::make_reverse_iterator(first));
    }

private:
    std::map<std::pair<int64_t, int64_t>, std::vector<MStlPoint*>> m_lines;
};

// The outlines of the cut faces on one wall. Runs of segments that close on their own
// are outlines as they are; the others start and end where the wall ends (t = 0 or 1) and
// are joined along those vertical lines: at the wall's end a run arriving goes down to the
// nearest run leaving below it, at its start up to the nearest above, so that the material
// stays on the right. `open` counts the runs that could not be closed.
std::vector<std::vector<MStlPoint*>> CapRings(const MCutEdge& edge, const std::vector<const MCutEdgeIntersection*>& segs,
                                              const CornerLines& lines,
                                              uint32_t& open)
{
    std::unordered_map<const MStlPoint*, size_t> byStart;
    for (size_t i = 0; i < segs.size(); ++i)
        byStart.emplace(segs[i]->startPoint, i);
    std::vector<char> hasBefore(segs.size(), 0), used(segs.size(), 0);
    for (const MCutEdgeIntersection* s : segs) {
        const auto next = byStart.find(s->endPoint);
        if (next != byStart.end())
            hasBefore[next->second] = 1;
    }
    // A run's points, first to last, from segment h on until the run ends or closes.
    const auto follow = [&](size_t h, std::vector<MStlPoint*>& points, bool& closed) {
        size_t i = h;
        closed = false;
        while (true) {
            used[i] = 1;
            points.push_back(segs[i]->startPoint);
            const auto next = byStart.find(segs[i]->endPoint);
            if (next == byStart.end() || used[next->second]) {
                closed = next != byStart.end() && next->second == h;
                if (!closed)
                    points.push_back(segs[i]->endPoint);
                return i;
            }
            i = next->second;
        }
    };
    struct Run {
        std::vector<MStlPoint*> points;
        int startAt = -1, endAt = -1; // 0 or 1: on the wall's start or end line
        size_t next = SIZE_MAX;
        bool done = false;
    };
    // By the point rather than its fraction: a crossing just past the wall's end that the
    // grid puts on the corner's line ends the run there all the same.
    const auto lineOf = [&](double num, double den, const MStlPoint* p) {
        if (num == 0 || (p->x == edge.startX && p->y == edge.startY))
            return 0;
        if (num == den || (p->x == edge.startX + edge.deltaX && p->y == edge.startY + edge.deltaY))
            return 1;
        return -1;
    };
    std::vector<Run> runs;
    for (size_t h = 0; h < segs.size(); ++h)
        if (!hasBefore[h] && !used[h]) {
            Run r;
            bool closed = false;
            const size_t last = follow(h, r.points, closed);
            r.startAt = lineOf(segs[h]->startNum, segs[h]->startDen, segs[h]->startPoint);
            r.endAt = lineOf(segs[last]->endNum, segs[last]->endDen, segs[last]->endPoint);
            runs.push_back(std::move(r));
        }
    std::vector<std::vector<MStlPoint*>> rings;
    for (size_t h = 0; h < segs.size(); ++h)
        if (!used[h]) {
            std::vector<MStlPoint*> ring;
            bool closed = false;
            follow(h, ring, closed);
            if (closed && ring.size() >= 3)
                rings.push_back(std::move(ring));
            else
                ++open;
        }
    for (const int line : {0, 1}) {
        // Ends and starts on the line by height: down the end line, up the start line.
        std::vector<std::pair<size_t, bool>> at; // run, arriving
        for (size_t i = 0; i < runs.size(); ++i) {
            if (runs[i].endAt == line)
                at.emplace_back(i, true);
            if (runs[i].startAt == line)
                at.emplace_back(i, false);
        }
        const auto height = [&](const std::pair<size_t, bool>& a) {
            const Run& r = runs[a.first];
            return (a.second ? r.points.back() : r.points.front())->z;
        };
        std::stable_sort(at.begin(), at.end(), [&](const auto& a, const auto& b) {
            return line == 1 ? height(a) > height(b) : height(a) < height(b);
        });
        std::vector<size_t> waiting;
        for (const auto& a : at) {
            if (a.second)
                waiting.push_back(a.first);
            else if (!waiting.empty()) {
                runs[waiting.back()].next = a.first;
                waiting.pop_back();
            }
        }
    }
    for (size_t h = 0; h < runs.size(); ++h) {
        if (runs[h].done)
            continue;
        std::vector<MStlPoint*> ring;
        size_t i = h;
        bool closed = false;
        while (i != SIZE_MAX && !runs[i].done) {
            runs[i].done = true;
            const std::vector<MStlPoint*>& points = runs[i].points;
            auto from = points.begin();
            if (!ring.empty()) {
                lines.Between(ring.back(), points.front(), ring);
                if (ring.back() == points.front())
                    ++from;
            }
            ring.insert(ring.end(), from, points.end());
            i = runs[i].next;
            closed = i == h;
        }
        if (closed) {
            lines.Between(ring.back(), ring.front(), ring);
            if (ring.size() > 1 && ring.back() == ring.front())
                ring.pop_back();
        }
        if (closed && ring.size() >= 3)
            rings.push_back(std::move(ring));
        else
            ++open;
    }
    // A segment of the wall along an upright face runs up a corner's line from one point to
    // the next; another wall's cap may since have put a point between them.
    std::vector<MStlPoint*> filled;
    for (std::vector<MStlPoint*>& ring : rings) {
        filled.clear();
        for (size_t i = 0; i < ring.size(); ++i) {
            filled.push_back(ring[i]);
            lines.Between(ring[i], ring[(i + 1) % ring.size()], filled);
        }
        if (filled.size() != ring.size())
            ring.swap(filled);
    }
    return rings;
}

// Two walls that run out and back along one line (a spike narrower than the grid) cap the
// same face twice, and a wall along a triangle of the mesh caps that triangle: the cap and
// the face it doubles meet face to face in one part, enclose nothing there, and both go.
void DropCapsFaceToFace(MStlBase& mesh)
{
    std::vector<MStlTriangle*> caps;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        if (t->attributes[3] & CUT_TRIANGLE_CLOSING)
            caps.push_back(t);
    });
    MStlFansForWalk fans(&mesh);
    std::unordered_set<const MStlTriangle*> gone;
    std::vector<MStlTriangle*> drop;
    const uint8_t part = CUT_TRIANGLE_INSIDE | CUT_TRIANGLE_OUTSIDE;
    for (MStlTriangle* t : caps) {
        if (gone.count(t))
            continue;
        // The same corners the other way round, in the same part.
        MStlPoint* const* p = t->points;
        for (uint32_t i = 0; i < p[0]->fanCount; ++i) {
            MStlTriangle* other = p[0]->fan[i];
            const int c = other->CornerOf(p[0]);
            if (other == t || gone.count(other) || (other->attributes[3] & part) != (t->attributes[3] & part) ||
                other->points[(c + 1) % 3] != p[2] || other->points[(c + 2) % 3] != p[1])
                continue;
            gone.insert(t);
            gone.insert(other);
            drop.push_back(t);
            drop.push_back(other);
            break;
        }
    }
    for (MStlTriangle* t : drop)
        mesh.RemoveTriangle(t);
}

} // namespace

int IntersectSideWithEdge(const MStlPoint* a, const MStlPoint* b, const MCutEdge& e, __int128& num, __int128& den)
{
    if (b < a)
        std::swap(a, b);
    const Int dx = Int(b->x) - a->x, dy = Int(b->y) - a->y;
    den = dx * e.deltaY - dy * e.deltaX;
    if (den == 0)
        return 0;
    num = dx * (Int(a->y) - e.startY) - dy * (Int(a->x) - e.startX);
    if (den < 0) {
        num = -num;
        den = -den;
    }
    return num < 0 ? 1 : num <= den ? 2 : 3;
}

bool MCutProfile::TriangleCrossesEdge(const MStlTriangle* t, const MCutEdge& e)
{
    int side[3];
    for (int k = 0; k < 3; ++k)
        side[k] = SideOf(e, t->points[k]->x, t->points[k]->y);
    bool before = false, beyond = false;
    for (int k = 0; k < 3; ++k) {
        if (side[k] == side[(k + 1) % 3])
            continue;
        Int num, den;
        switch (IntersectSideWithEdge(t->points[k], t->points[(k + 1) % 3], e, num, den)) {
        case 2:
            return true;
        case 1:
            before = true;
            break;
        case 3:
            beyond = true;
            break;
        default:
            break;
        }
    }
    return before && beyond;
}

void MCutProfile::FindCrossedTriangles()
{
    std::vector<MStlTriangle*> triangles;
    workingMesh->ForEachTriangle([&](MStlTriangle* t) {
        t->attributes[3] = 0;
        triangles.push_back(t);
    });
    const std::vector<MCutEdge*> list = EdgeList(edges);
    // Only triangles within the profile's box can meet a wall.
    Box window{INT64_MAX, INT64_MIN, INT64_MAX, INT64_MIN, 0};
    std::vector<Box> edgeBoxes = EdgeBoxes(list);
    for (const Box& b : edgeBoxes) {
        window.minX = std::min(window.minX, b.minX);
        window.maxX = std::max(window.maxX, b.maxX);
        window.minY = std::min(window.minY, b.minY);
        window.maxY = std::max(window.maxY, b.maxY);
    }
    std::vector<Box> boxes;
    for (uint32_t i = 0; i < triangles.size(); ++i) {
        const Box b = TriangleBox(triangles[i], i);
        if (b.maxX >= window.minX && b.minX <= window.maxX && b.maxY >= window.minY && b.minY <= window.maxY)
            boxes.push_back(b);
    }
    if (!SweepPairs(boxes, edgeBoxes, [&](uint32_t ti, uint32_t ei) {
            MStlTriangle* t = triangles[ti];
            if (!(t->attributes[3] & CUT_TRIANGLE_CROSSED) && TriangleCrossesEdge(t, *list[ei]))
                t->attributes[3] |= CUT_TRIANGLE_CROSSED;
        })) {
        cancelled = true;
        return;
    }
    for (MStlTriangle* t : triangles)
        if (t->attributes[3] == 0) {
            t->attributes[3] = ClassifyTriangle(t);
            FloodClassification(t);
        }
}

void MCutProfile::SplitAtProfileVertices()
{
    const std::vector<MCutEdge*> list = EdgeList(edges);
    std::vector<MStlTriangle*> crossed = TrianglesWith(*workingMesh, CUT_TRIANGLE_CROSSED);
    std::vector<Box> boxes = TriangleBoxes(crossed), points;
    for (uint32_t i = 0; i < list.size(); ++i)
        points.push_back({list[i]->startX, list[i]->startX, list[i]->startY, list[i]->startY, i});
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    if (!SweepPairs(boxes, points, [&](uint32_t ti, uint32_t pi) { pairs.emplace_back(ti, pi); })) {
        cancelled = true;
        return;
    }
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const MCutEdge*> at;
    for (size_t i = 0; i < pairs.size();) {
        const uint32_t ti = pairs[i].first;
        at.clear();
        for (; i < pairs.size() && pairs[i].first == ti; ++i)
            at.push_back(list[pairs[i].second]);
        SplitAtPoints(*workingMesh, crossed[ti], at, 0);
    }
}

void MCutProfile::TrimCrossedTriangles()
{
    const std::vector<MCutEdge*> list = EdgeList(edges);
    std::vector<MStlTriangle*> crossed = TrianglesWith(*workingMesh, CUT_TRIANGLE_CROSSED);
    std::vector<Box> boxes = TriangleBoxes(crossed), edgeBoxes = EdgeBoxes(list);
    struct Found {
        uint32_t triangle;
        WallSegment segment;
    };
    std::vector<Found> found, collapsed;
    // Every point a wall put strictly inside a side: the triangles on both sides of it, cut
    // or not, end up with the point.
    std::vector<SidePoint> sidePoints;
    // Points on a side that a wall ending inside the triangle fell on: the segments of
    // other walls ending at such a point end on that side.
    std::vector<std::pair<uint32_t, MTrimEnd>> sideEnds;
    const auto onSide = [&](uint32_t ti, const MTrimEnd& end) {
        MStlTriangle* t = crossed[ti];
        if (end.side >= 0 && end.along > 0 && end.along < 1 && t->CornerOf(end.point) < 0)
            sidePoints.push_back({t->points[end.side], t->points[(end.side + 1) % 3], end.point, end.along});
    };
    SideCrossings crossings;
    MTriangleTrimmer trimmer;
    trimmer.sideClass[0] = CUT_TRIANGLE_INSIDE;
    trimmer.sideClass[1] = CUT_TRIANGLE_OUTSIDE;
    if (!SweepPairs(boxes, edgeBoxes, [&](uint32_t ti, uint32_t ei) {
            trimmer.Begin(crossed[ti]);
            WallSegment s;
            if (SegmentOnWall(*workingMesh, crossed[ti], *list[ei], trimmer, crossings, s)) {
                for (const WallEnd* w : {&s.start, &s.end})
                    onSide(ti, w->end);
                if (s.pointOnSide) {
                    sideEnds.push_back({ti, s.start.end});
                    return;
                }
                if (s.collapsedCorner >= 0) {
                    collapsed.push_back({ti, s});
                    return;
                }
                RecordOnEdge(*list[ei], s);
                if (s.split)
                    found.push_back({ti, s});
            }
        })) {
        cancelled = true;
        return;
    }
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.triangle < b.triangle; });
    std::stable_sort(sideEnds.begin(), sideEnds.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<MTrimEnd> onSides;
    std::vector<char> trimmed(crossed.size(), 0);
    std::vector<const WallSegment*> mine;
    std::vector<MStlTriangle*> flatPieces;
    for (size_t i = 0; i < found.size();) {
        const uint32_t ti = found[i].triangle;
        MStlTriangle* t = crossed[ti];
        mine.clear();
        for (; i < found.size() && found[i].triangle == ti; ++i)
            mine.push_back(&found[i].segment);
        // Two walls meeting at a corner inside the triangle whose crossings of one side fell
        // on the same grid point run out and back along one line: a spike of no width that
        // divides nothing, though the side keeps the point.
        for (size_t a = 0; a < mine.size(); ++a)
            for (size_t b = a + 1; a < mine.size() && b < mine.size(); ++b)
                if (mine[a]->start.end.point == mine[b]->end.end.point &&
                    mine[a]->end.end.point == mine[b]->start.end.point) {
                    mine.erase(mine.begin() + long(b));
                    mine.erase(mine.begin() + long(a));
                    b = a;
                }
        if (mine.empty())
            continue;
        onSides.clear();
        for (auto at = std::lower_bound(sideEnds.begin(), sideEnds.end(), ti,
                                        [](const auto& a, uint32_t i) { return a.first < i; });
             at != sideEnds.end() && at->first == ti; ++at)
            onSides.push_back(at->second);
        for (const WallSegment* w : mine)
            for (const WallEnd* x : {&w->start, &w->end})
                if (x->end.side >= 0)
                    onSides.push_back(x->end);
        // An end inside the triangle on a point that lies on a side is on that side.
        const auto placed = [&](MTrimEnd e) {
            if (e.side < 0)
                for (const MTrimEnd& s : onSides)
                    if (s.point == e.point)
                        return s;
            return e;
        };
        // Placed, a segment can turn out to run along one of the triangle's sides (a wall
        // ending a grid unit beside a side, on the point where the next wall crosses it):
        // like any segment along a side it bounds the cut face and divides nothing.
        trimmer.Begin(t);
        for (const WallSegment* w : mine) {
            const MTrimEnd a = placed(w->start.end), b = placed(w->end.end);
            if (!AlongOneSide(a, b))
                trimmer.AddSegment(a, b);
        }
        if (trimmer.SegmentCount() == 0)
            continue;
        if (!trimmer.Trim()) {
            // The wall still runs through the triangle: the cut is not closed there.
            if (trimmer.errors & 1)
                ++m_uncutTriangles;
            continue;
        }
        Int n[3];
        ExactNormal(t, n);
        if (n[2] == 0)
            // An upright triangle's pieces lie between walls that meet it along vertical
            // lines; where each lies decides its side, also beside a corner of the profile.
            for (const MTriangleTrimmer::Piece& piece : trimmer.pieces) {
                double cx = 0, cy = 0;
                for (const MStlPoint* p : piece.triangle->points) {
                    cx += p->x / 3.0;
                    cy += p->y / 3.0;
                }
                const uint8_t where = ClassifyPoint(cx, cy);
                if (where != 0)
                    piece.triangle->attributes[3] = where == 1 ? CUT_TRIANGLE_INSIDE : CUT_TRIANGLE_OUTSIDE;
            }
        // A piece the ear clipper made over three points on one line (a wall ending a grid
        // unit beside the line of the next) covers nothing: its long side's other
        // triangle takes the middle point, once all triangles are cut.
        for (const MTriangleTrimmer::Piece& piece : trimmer.pieces) {
            MStlPoint* const* q = piece.triangle->points;
            if (OnOneLine(q[0], q[1], q[2]))
                flatPieces.push_back(piece.triangle);
        }
        workingMesh->RemoveTriangle(t);
        trimmed[ti] = 1;
    }
    for (const Found& f : collapsed) {
        if (trimmed[f.triangle])
            continue;
        MStlTriangle* t = crossed[f.triangle];
        const int k = f.segment.collapsedCorner;
        MStlTriangle* rest =
            AddSplitPiece(*workingMesh, t, t->points[(k + 1) % 3], t->points[(k + 2) % 3], f.segment.start.end.point);
        if (rest)
            rest->attributes[3] = ClassifyCrossedTriangle(rest);
        workingMesh->RemoveTriangle(t);
        trimmed[f.triangle] = 1;
    }
    for (uint32_t i = 0; i < crossed.size(); ++i)
        if (!trimmed[i])
            crossed[i]->attributes[3] = ClassifyCrossedTriangle(crossed[i]);
    for (MStlTriangle* flat : flatPieces) {
        const std::array<MStlPoint*, 3> f{flat->points[0], flat->points[1], flat->points[2]};
        workingMesh->RemoveTriangle(flat);
        SplitLongSideAtMiddle(*workingMesh, f);
    }
    SplitAtNeighboursSidePoints(*workingMesh, sidePoints);
}

uint8_t MCutProfile::ClassifyCrossedTriangle(const MStlTriangle* t) const
{
    // A wall that met the triangle without dividing it cuts off at most a sliver narrower
    // than the grid at one corner: the other two decide.
    int votes[3] = {0, 0, 0};
    for (const MStlPoint* p : t->points)
        ++votes[ClassifyPoint(double(p->x), double(p->y))];
    return votes[1] > votes[2] ? CUT_TRIANGLE_INSIDE : votes[2] > votes[1] ? CUT_TRIANGLE_OUTSIDE : ClassifyTriangle(t);
}

uint8_t MCutProfile::Cut()
{
    if (!workingMesh || cancelled)
        return cancelled ? 2 : 0;
    MStlScratchClaim claim(workingMesh, MStlScratch::TriangleByte, "cut profile", this);
    m_uncutTriangles = 0;
    MStlFansForWalk fans(workingMesh);
    // Facings come from the exact integer normals; the stored ones are not read.
    FindCrossedTriangles();
    if (!cancelled)
        SplitAtProfileVertices();
    if (!cancelled)
        TrimCrossedTriangles();
    return cancelled ? 2 : 0;
}

uint32_t MCutProfile::CloseCut()
{
    using CapPoint = M3dBorderPoint<double, MStlPoint*>;
    using CapContour = M3dBorderContour<double, MStlPoint*, CapPoint>;
    using CapBorder = M3dBorder<double, MStlPoint*, CapContour>;
    uint32_t open = m_uncutTriangles;
    if (!workingMesh)
        return open;
    CornerLines lines;
    const std::vector<MCutEdge*> list = EdgeList(edges);
    lines.AddMeshPoints(*workingMesh, list);
    lines.Seal();
    for (MCutEdge* e : list) {
        std::vector<const MCutEdgeIntersection*> segs;
        for (auto* n = e->segments.head; n; n = n->next)
            segs.push_back(&n->value);
        if (segs.empty())
            continue;
        // The wall's own plane: along the edge and up, so that the material, on the right
        // of every segment, makes the cut faces clockwise.
        const long double len = std::sqrt((long double)e->deltaX * e->deltaX + (long double)e->deltaY * e->deltaY);
        const auto along = [&](const MStlPoint* p) {
            return double((((long double)p->x - e->startX) * e->deltaX + ((long double)p->y - e->startY) * e->deltaY) /
                          len);
        };
        // A cut through a ring's side splits the mesh edge under it, so that the pieces
        // beside the wall, and the caps of the wall meeting this one on a corner's line,
        // take the point too.
        CutCapOutlines outlines([&](MStlPoint* a, MStlPoint* b, double r) {
            MStlPoint* p = workingMesh->AddPoint(CutProfileCoordinate(a->x + r * (double(b->x) - a->x)),
                                                 CutProfileCoordinate(a->y + r * (double(b->y) - a->y)),
                                                 CutProfileCoordinate(a->z + r * (double(b->z) - a->z)));
            if (p && p != a && p != b) {
                workingMesh->SplitEdge(p, a, b);
                lines.Insert(p);
            }
            return p;
        });
        for (const std::vector<MStlPoint*>& ring : CapRings(*e, segs, lines, open)) {
            std::vector<CapVertex> vertices;
            for (MStlPoint* p : ring)
                vertices.push_back({along(p), double(p->z), p, 0});
            outlines.AddRing(vertices);
        }
        outlines.SplitAtHoles();
        outlines.LimitPoints(size_t(std::max<int32_t>(capPointLimit, 3)));
        CapBorder border;
        for (const CapRing& ring : outlines.Rings()) {
            if (ring.size() < 3)
                continue;
            CapContour* c = border.AddContour();
            for (const CapVertex& v : ring)
                c->AddPoint(v.point, v.x, v.y);
        }
        if (!border.head)
            continue;
        border.MarkOuterContours();
        // The ear clipper keeps the outlines' direction: clockwise in the wall's plane,
        // which faces the edge's left, out of the inside. That holds also for a sliver that
        // the grid tips over, which must still turn with its neighbours.
        std::vector<std::array<MStlPoint*, 3>> flat, cap;
        for (const auto& tri : Triangulate(border)) {
            if (OnOneLine(tri[0], tri[1], tri[2]))
                flat.push_back({tri[0], tri[1], tri[2]}); // no area in the wall
            else
                cap.push_back({tri[0], tri[1], tri[2]});
        }
        // Seen from the edge's left: the way the outlines turn. The swaps are judged where
        // the points are, which for a point rounded onto another is not where its outline
        // put it.
        const double wallNormal[3] = {double(e->deltaY / len), double(-e->deltaX / len), 0};
        UntipFlatTriangles(
            cap, [&](const MStlPoint* p) { return std::make_pair(along(p), double(p->z)); }, wallNormal);
        for (const auto& tri : cap) {
            MStlPoint* a = tri[0];
            MStlPoint* b = tri[1];
            MStlPoint* c = tri[2];
            if (MStlTriangle* in = workingMesh->AddTriangle(a, b, c, e->surface))
                in->attributes[3] = CUT_TRIANGLE_INSIDE | CUT_TRIANGLE_CLOSING;
            if (MStlTriangle* out = workingMesh->AddTriangle(a, c, b, e->surface))
                out->attributes[3] = CUT_TRIANGLE_OUTSIDE | CUT_TRIANGLE_CLOSING;
        }
        // A triangle of the outline with its corners on one line (a point the grid put on a
        // side a unit from a corner) is left out: the triangles on its long side take its
        // middle point instead, so that its two short sides are met.
        for (const auto& f : flat)
            SplitLongSideAtMiddle(*workingMesh, f);
    }
    DropCapsFaceToFace(*workingMesh);
    return open;
}

uint8_t MCutProfile::CutAtAxis(int32_t coordinate, int axis)
{
    if (axis != 2)
        return 1;
    if (!workingMesh)
        return 0;
    // The plane becomes the wall x = coordinate: (x, y, z) -> (z, x, y), a rotation.
    const auto rotate = [this](bool forward) {
        for (MStlPoint* p = workingMesh->GetPointContainer().GetHead(); p; p = p->Next()) {
            const int32_t x = p->x, y = p->y, z = p->z;
            if (forward) {
                p->x = z;
                p->y = x;
                p->z = y;
            } else {
                p->x = y;
                p->y = z;
                p->z = x;
            }
        }
        workingMesh->PointsMoved();
    };
    rotate(true);
    DeleteAllContours();
    AddContour();
    AppendPoint(coordinate, INT_MAX);
    AppendPoint(coordinate, INT_MIN);
    AppendPoint(INT_MIN, INT_MIN);
    AppendPoint(INT_MIN, INT_MAX);
    ResolveOpenCoordinates();
    BuildEdges();
    const uint8_t code = Cut();
    if (code != 0) {
        // A mesh of the caller's is left split but in place; only a copy of ours is dropped.
        if (ownsWorkingMesh)
            workingMesh->Clear(false);
    } else
        CloseCut();
    rotate(false);
    return code;
}

void MCutProfile::SpreadMarking(MStlBase& mesh)
{
    MStlFansForWalk fans(&mesh);
    MStlTriangleQueue queue;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        if (t->IsMarked())
            queue.Push(t);
    });
    while (!queue.Empty()) {
        MStlTriangle* t = queue.Pop();
        for (int k = 0; k < 3; ++k) {
            MStlTriangle* n = FindTriangleOnEdge(t->points[(k + 1) % 3], t->points[k]);
            if (n && !n->IsMarked()) {
                n->Mark();
                queue.Push(n);
            }
        }
    }
}

namespace {

bool KeptForOffsets(const MStlTriangle* t)
{
    return (t->attributes[3] & CUT_TRIANGLE_INSIDE) && !(t->attributes[3] & CUT_TRIANGLE_CLOSING);
}

} // namespace

bool MCutProfile::PointNormal(const MStlPoint* p, double normal[3])
{
    const double shortest = 0.1 * StdBase::MInternalUnits::Get();
    double sum[3] = {0, 0, 0}, total = 0;
    for (uint32_t i = 0; i < p->fanCount; ++i) {
        MStlTriangle* t = p->fan[i];
        if (!KeptForOffsets(t))
            continue;
        const int k = t->CornerOf(p);
        const MStlPoint* a = t->points[(k + 1) % 3];
        const MStlPoint* b = t->points[(k + 2) % 3];
        const double e1[3] = {double(a->x) - p->x, double(a->y) - p->y, double(a->z) - p->z};
        const double e2[3] = {double(b->x) - p->x, double(b->y) - p->y, double(b->z) - p->z};
        const double l1 = std::sqrt(e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2]);
        const double l2 = std::sqrt(e2[0] * e2[0] + e2[1] * e2[1] + e2[2] * e2[2]);
        if (l1 < shortest || l2 < shortest)
            continue;
        const double c = (e1[0] * e2[0] + e1[1] * e2[1] + e1[2] * e2[2]) / (l1 * l2);
        const double angle = std::acos(std::clamp(c, -1.0, 1.0));
        if (angle > 2.6179938779914944)
            continue;
        t->CalculateNormal();
        for (int j = 0; j < 3; ++j)
            sum[j] += angle * t->normal[j];
        total += angle;
    }
    if (total <= 0)
        return false;
    for (int j = 0; j < 3; ++j)
        normal[j] = sum[j] / total;
    return true;
}

uint8_t MCutProfile::BuildSupportBlock()
{
    if (!workingMesh)
        return 0;
    MStlBase& mesh = *workingMesh;
    if (mesh.CountTriangles() == 0)
        return 0; // nothing to stand a block under
    const double units = StdBase::MInternalUnits::Get();
    int32_t box[6] = {INT_MAX, INT_MIN, INT_MAX, INT_MIN, INT_MAX, INT_MIN};
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        int32_t b[6];
        t->GetBoundingBox(b);
        for (int k = 0; k < 6; k += 2) {
            box[k] = std::min(box[k], b[k]);
            box[k + 1] = std::max(box[k + 1], b[k + 1]);
        }
    });
    const int32_t x0 = CutProfileCoordinate(box[0] - units), x1 = CutProfileCoordinate(box[1] + units);
    const int32_t y0 = CutProfileCoordinate(box[2] - units), y1 = CutProfileCoordinate(box[3] + units);
    const int32_t floor = box[4] < blockFloor ? CutProfileCoordinate(box[4] - units) : blockFloor;
    const int32_t top = CutProfileCoordinate(box[5] + units);
    mesh.ForEachTriangle([](MStlTriangle* t) { t->Invert(0); });
    MStlPoint* A = mesh.AddPoint(x0, y0, floor);
    MStlPoint* B = mesh.AddPoint(x0, y1, floor);
    MStlPoint* C = mesh.AddPoint(x1, y0, floor);
    MStlPoint* D = mesh.AddPoint(x1, y1, floor);
    MStlPoint* E = mesh.AddPoint(x0, y0, top);
    MStlPoint* F = mesh.AddPoint(x0, y1, top);
    MStlPoint* G = mesh.AddPoint(x1, y0, top);
    MStlPoint* H = mesh.AddPoint(x1, y1, top);
    MStlPoint* const faces[12][3] = {{A, B, C}, {D, C, B}, {F, E, G}, {F, G, H}, {B, A, E}, {B, E, F},
                                     {C, D, G}, {G, D, H}, {A, C, E}, {E, C, G}, {B, F, D}, {D, F, H}};
    for (const auto& f : faces)
        mesh.AddTriangle(f[0], f[1], f[2]);

    ResolveOpenCoordinates();
    BuildEdges();
    const uint8_t code = Cut();
    if (code != 0) {
        if (ownsWorkingMesh)
            mesh.Clear(false);
        return code;
    }
    CloseCut();
    std::vector<MStlTriangle*> drop;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        if (t->attributes[3] & CUT_TRIANGLE_OUTSIDE)
            drop.push_back(t);
    });
    for (MStlTriangle* t : drop)
        mesh.RemoveTriangle(t);
    SpreadMarking(mesh);
    drop.clear();
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        if (!t->IsMarked())
            drop.push_back(t);
    });
    for (MStlTriangle* t : drop)
        mesh.RemoveTriangle(t);
    mesh.RemoveUnusedPointsAndUpdate(false);

    // Offsets from the triangles as the cut left them, before any point moves.
    MStlFansForWalk fans(&mesh);
    std::vector<std::pair<MStlPoint*, int32_t>> moves;
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next()) {
        int up = 0, down = 0;
        for (uint32_t i = 0; i < p->fanCount; ++i) {
            const MStlTriangle* t = p->fan[i];
            if (!KeptForOffsets(t))
                continue;
            Int n[3];
            ExactNormal(t, n);
            up += n[2] > 0;
            down += n[2] < 0;
        }
        int64_t offset = 0;
        if (up > 0 && down == 0 && upFacingDrop != 0) {
            offset = -int64_t(upFacingDrop);
            double normal[3];
            // Without a normal to measure (no corner counts) the slope term falls away.
            if (angleFactor != 0 && PointNormal(p, normal)) {
                const double angle = std::min(std::acos(std::clamp(normal[2], -1.0, 1.0)), maxAngle);
                offset -= int64_t(std::trunc(angle * angleFactor * 180.0 / 3.14159265358979323846));
            }
        } else if (up == 0 && down > 0 && p->z != blockFloor && downFacingOffset != 0)
            offset = downFacingOffset;
        if (offset != 0)
            moves.emplace_back(p, int32_t(std::clamp<int64_t>(offset, INT_MIN, INT_MAX)));
    }
    std::vector<MStlTriangle*> around;
    for (const auto& [p, offset] : moves) {
        MStlPoint* moved = mesh.AddPoint(p->x, p->y, ToInt32(Int(p->z) + offset));
        if (moved == p)
            continue;
        around.assign(p->fan, p->fan + p->fanCount);
        for (MStlTriangle* t : around)
            mesh.ReplaceCorner(p, moved, t); // a triangle that falls together goes
    }
    mesh.RemoveUnusedPointsAndUpdate(false);
    return 0;
}

uint8_t MCutProfile::Execute()
{
    uint8_t code = 0;
    switch (operation) {
    case OPERATION_CUT_AT_Z:
        CreateResultParts(true, true);
        code = CutAtAxis(level, 2);
        break;
    case OPERATION_SUPPORT_BLOCK:
        CreateResultParts(true, false);
        code = BuildSupportBlock();
        if (workingMesh && insidePart && code == 0) {
            // The block is the result as it stands; the run's flags stay behind.
            workingMesh->ForEachTriangle([](MStlTriangle* t) { t->attributes[3] = 0; });
            const std::wstring name = insidePart->GetName();
            workingMesh->MoveTo(insidePart);
            insidePart->SetName(name.c_str());
        }
        // Nothing is left in the working mesh to share out.
        return cancelled ? 2 : code;
    default:
        return 1;
    }
    if (cancelled)
        return 2;
    DistributeTriangles();
    return cancelled ? 2 : code;
}
