#include "kernel/modelling/profilecut/MTriangleTrimmer.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include "kernel/mesh/containers/M3dBorder.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/regions/MStlTriangleContainers.h"
#include "kernel/polygon2d/MEarClipping.h"

namespace {

using TrimPoint = M3dBorderPoint<double, MStlPoint*>;
using TrimContour = M3dBorderContour<double, MStlPoint*, TrimPoint>;
using TrimBorder = M3dBorder<double, MStlPoint*, TrimContour>;

struct V2 {
    long double x, y;
};

// The angle turned anticlockwise from a to b, in (0, 2 pi]; a reversal is pi.
long double TurnFrom(V2 a, V2 b)
{
    long double angle = std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
    if (angle <= 0)
        angle += 2 * 3.14159265358979323846264338327950288L;
    return angle;
}

// A side's end at fraction 1 is the next side's corner.
MTrimEnd Normalised(MTrimEnd e)
{
    if (e.side >= 0 && e.along >= 1) {
        e.side = int8_t((e.side + 1) % 3);
        e.along = 0;
    }
    return e;
}

// The unit normal of (b - a) x (c - a) in doubles; (0, 0, 0) for a triangle of no area.
void UnitNormal(const std::array<MStlPoint*, 3>& t, double n[3])
{
    const double u[3] = {double(t[1]->x) - t[0]->x, double(t[1]->y) - t[0]->y, double(t[1]->z) - t[0]->z};
    const double v[3] = {double(t[2]->x) - t[0]->x, double(t[2]->y) - t[0]->y, double(t[2]->z) - t[0]->z};
    n[0] = u[1] * v[2] - u[2] * v[1];
    n[1] = u[2] * v[0] - u[0] * v[2];
    n[2] = u[0] * v[1] - u[1] * v[0];
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int k = 0; k < 3; ++k)
        n[k] = len > 0 ? n[k] / len : 0;
}

// The cosine between a triangle's normal and `facing`; 0 for one of no area.
double Facing(const std::array<MStlPoint*, 3>& t, const double facing[3])
{
    double n[3];
    UnitNormal(t, n);
    return n[0] * facing[0] + n[1] * facing[1] + n[2] * facing[2];
}

} // namespace

// A plane frame in which the triangle runs anticlockwise seen from its front, with the
// triangle's own lengths and angles.
struct MTriangleTrimmer::Frame {
    long double ox, oy, oz;
    long double u[3], v[3];
    explicit Frame(const MStlTriangle* t)
    {
        const MStlPoint* p0 = t->points[0];
        ox = p0->x, oy = p0->y, oz = p0->z;
        long double a[3], b[3];
        for (int k = 0; k < 3; ++k) {
            a[k] = (&t->points[1]->x)[k] - (&p0->x)[k];
            b[k] = (&t->points[2]->x)[k] - (&p0->x)[k];
        }
        const long double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        const long double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
        for (int k = 0; k < 3; ++k)
            u[k] = la > 0 ? a[k] / la : 0;
        long double w[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
        const long double lw = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
        for (int k = 0; k < 3; ++k)
            v[k] = lw > 0 ? w[k] / lw : 0;
    }
    V2 At(const MStlPoint* p) const
    {
        const long double d[3] = {p->x - ox, p->y - oy, p->z - oz};
        return {d[0] * u[0] + d[1] * u[1] + d[2] * u[2], d[0] * v[0] + d[1] * v[1] + d[2] * v[2]};
    }
    V2 Direction(const MStlPoint* from, const MStlPoint* to) const
    {
        const V2 a = At(from), b = At(to);
        return {b.x - a.x, b.y - a.y};
    }
};

void MTriangleTrimmer::Begin(MStlTriangle* triangle)
{
    m_triangle = triangle;
    m_segments.clear();
    pieces.clear();
    errors = 0;
}

MTrimEnd MTriangleTrimmer::Corner(int k) const
{
    MTrimEnd e;
    e.point = m_triangle->points[k];
    e.side = int8_t(k);
    e.along = 0;
    return e;
}

bool MTriangleTrimmer::AddSegment(MTrimEnd start, MTrimEnd end)
{
    if (!start.point || !end.point || start.point == end.point)
        return false;
    // An end on a corner's point is that corner, whichever side it was found on.
    for (MTrimEnd* e : {&start, &end}) {
        const int corner = m_triangle->CornerOf(e->point);
        *e = corner >= 0 ? Corner(corner) : Normalised(*e);
    }
    for (const Segment& s : m_segments)
        if (s.start.point == start.point && s.end.point == end.point)
            return false;
    m_segments.push_back({start, end});
    return true;
}

bool MTriangleTrimmer::Trim()
{
    pieces.clear();
    errors = 0;
    if (!m_triangle || m_segments.empty())
        return false;
    const Frame frame(m_triangle);
    bool any = false;
    for (int side = 0; side < 2; ++side)
        any = TraceSide(side, frame) || any;
    if (any && (errors & 1) && !PiecesCover()) {
        // A region dropped on one side that the other does not make up for: the
        // triangle stays whole rather than lose surface.
        MStlBase* mesh = m_triangle->GetMesh();
        for (const Piece& p : pieces)
            mesh->RemoveTriangle(p.triangle);
        pieces.clear();
        return false;
    }
    return any;
}

namespace {

long double TwiceArea(const MStlTriangle* t)
{
    long double a[3], b[3];
    for (int k = 0; k < 3; ++k) {
        a[k] = (long double)(&t->points[1]->x)[k] - (&t->points[0]->x)[k];
        b[k] = (long double)(&t->points[2]->x)[k] - (&t->points[0]->x)[k];
    }
    const long double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    return std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

} // namespace

bool MTriangleTrimmer::PiecesCover() const
{
    long double covered = 0, perimeter = 0;
    for (const Piece& p : pieces)
        covered += TwiceArea(p.triangle);
    for (int k = 0; k < 3; ++k) {
        const MStlPoint* a = m_triangle->points[k];
        const MStlPoint* b = m_triangle->points[(k + 1) % 3];
        const long double d[3] = {(long double)b->x - a->x, (long double)b->y - a->y, (long double)b->z - a->z};
        perimeter += std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    }
    // Cut points lie on the grid, up to a unit off the triangle's sides.
    return covered >= TwiceArea(m_triangle) - 2 * perimeter;
}

bool MTriangleTrimmer::TraceSide(int side, const Frame& frame)
{
    std::vector<Segment> segs = m_segments;
    if (side == 1)
        for (Segment& s : segs)
            std::swap(s.start, s.end);
    const size_t n = segs.size();
    std::vector<char> used(n, 0);
    // A walk needs at most every segment and corner once; anything longer is going round
    // a region that never closes.
    const size_t limit = 4 * (n + m_segments.size()) + 8;

    const auto position = [](const MTrimEnd& e) { return e.side + e.along; };
    // How far back (clockwise round the outline) `to` lies from `from`, in (0, 3].
    const auto backFrom = [&](const MTrimEnd& from, const MTrimEnd& to) {
        long double d = position(from) - position(to);
        if (d <= 0)
            d += 3;
        return d;
    };

    TrimBorder border;
    for (size_t h = 0; h < n; ++h) {
        if (used[h])
            continue;
        used[h] = 1;
        std::vector<MStlPoint*> ring{segs[h].start.point, segs[h].end.point};
        MTrimEnd cur = segs[h].end;
        V2 in = frame.Direction(segs[h].start.point, segs[h].end.point);
        bool closed = false;
        for (size_t steps = 0; steps < limit; ++steps) {
            const V2 back{-in.x, -in.y};
            // Outgoing segments at this point and, on the outline, the way on clockwise:
            // the one turning furthest right keeps the region on the right.
            long double bestTurn = 10;
            size_t best = n;
            for (size_t i = 0; i < n; ++i)
                if ((!used[i] || i == h) && segs[i].start.point == cur.point) {
                    const long double turn =
                        TurnFrom(back, frame.Direction(segs[i].start.point, segs[i].end.point));
                    if (turn < bestTurn) {
                        bestTurn = turn;
                        best = i;
                    }
                }
            MTrimEnd corner;
            V2 along{0, 0};
            if (cur.side >= 0) {
                corner = Corner(cur.along > 0 ? cur.side : (cur.side + 2) % 3);
                along = frame.Direction(cur.point, corner.point);
            }
            if (best < n && (cur.side < 0 || bestTurn <= TurnFrom(back, along))) {
                if (best == h) {
                    closed = true;
                    break;
                }
                used[best] = 1;
                ring.push_back(segs[best].end.point);
                in = frame.Direction(segs[best].start.point, segs[best].end.point);
                cur = segs[best].end;
                continue;
            }
            if (cur.side < 0)
                break; // a dead end inside the triangle
            // On along the outline to the nearest segment start or corner.
            long double nearest = backFrom(cur, corner);
            MTrimEnd stop = corner;
            for (size_t i = 0; i < n; ++i)
                if ((!used[i] || i == h) && segs[i].start.side >= 0 && segs[i].start.point != cur.point) {
                    const long double d = backFrom(cur, segs[i].start);
                    if (d <= nearest) {
                        nearest = d;
                        stop = segs[i].start;
                    }
                }
            if (stop.point != cur.point) {
                in = frame.Direction(cur.point, stop.point);
                if (ring.back() != stop.point)
                    ring.push_back(stop.point);
            }
            cur = stop;
        }
        if (!closed) {
            errors |= 1;
            continue;
        }
        ring.pop_back(); // the head's start again
        ring.erase(std::unique(ring.begin(), ring.end()), ring.end());
        while (ring.size() > 1 && ring.back() == ring.front())
            ring.pop_back(); // the walk ended on the point it began with
        // A sliver whose ends fell on the same grid points has no area: it is neither a
        // region nor a hole that would call for the outline round it.
        if (ring.size() < 3)
            continue;
        TrimContour* c = border.AddContour();
        for (MStlPoint* p : ring) {
            const V2 q = frame.At(p);
            c->AddPoint(p, double(q.x), double(q.y));
        }
    }
    if (!border.head)
        return false;
    // Regions run clockwise in the frame; a side made of hole-like loops alone lies round
    // them, inside the outline.
    if (border.GetArea() <= 0) {
        TrimContour* c = border.AddContour();
        for (const int k : {0, 2, 1}) {
            const V2 q = frame.At(m_triangle->points[k]);
            c->AddPoint(m_triangle->points[k], double(q.x), double(q.y));
        }
    }
    border.MarkOuterContours();
    MStlBase* mesh = m_triangle->GetMesh();
    MStlSurface* surface = StlContainerDetail::SurfaceOf(m_triangle);
    std::vector<std::array<MStlPoint*, 3>> made;
    for (const auto& tri : Triangulate(border)) {
        MStlPoint* a = tri[0];
        MStlPoint* b = tri[1];
        MStlPoint* c = tri[2];
        const V2 pa = frame.At(a), pb = frame.At(b), pc = frame.At(c);
        const long double turn = (pb.x - pa.x) * (pc.y - pa.y) - (pb.y - pa.y) * (pc.x - pa.x);
        if (turn < 0)
            std::swap(b, c); // the pieces face as the triangle did
        made.push_back({a, b, c});
    }
    const std::array<MStlPoint*, 3> whole{m_triangle->points[0], m_triangle->points[1], m_triangle->points[2]};
    double normal[3];
    UnitNormal(whole, normal);
    UntipFlatTriangles(
        made,
        [&](const MStlPoint* p) {
            const V2 q = frame.At(p);
            return std::make_pair(double(q.x), double(q.y));
        },
        normal);
    for (const auto& tri : made) {
        MStlTriangle* piece = mesh->AddTriangle(tri[0], tri[1], tri[2], surface);
        if (!piece)
            continue;
        CopyDerivedTriangleAttributes(m_triangle, piece);
        piece->attributes[3] = sideClass[side];
        NotifyTriangleDerived(mesh, piece, m_triangle);
        pieces.push_back({piece, side});
    }
    return true;
}

void UntipFlatTriangles(std::vector<std::array<MStlPoint*, 3>>& triangles,
                        const std::function<std::pair<double, double>(const MStlPoint*)>& inPlane,
                        const double facing[3])
{
    const auto turn = [&](const std::array<MStlPoint*, 3>& t) {
        const auto a = inPlane(t[0]), b = inPlane(t[1]), c = inPlane(t[2]);
        return (b.first - a.first) * (c.second - a.second) - (b.second - a.second) * (c.first - a.first);
    };
    if (triangles.size() < 2)
        return;
    double total = 0;
    for (const auto& t : triangles)
        total += turn(t);
    if (total == 0)
        return;
    const double way = total > 0 ? 1 : -1;
    const double along[3] = {facing[0] * way, facing[1] * way, facing[2] * way};
    constexpr double kTipped = 0.5;
    std::vector<double> q(triangles.size());
    std::vector<size_t> tipped;
    for (size_t i = 0; i < triangles.size(); ++i)
        if ((q[i] = Facing(triangles[i], along)) < kTipped)
            tipped.push_back(i);
    if (tipped.empty())
        return; // the common case: nothing to look up
    // Directed side -> the triangle holding it.
    using Side = std::pair<const MStlPoint*, const MStlPoint*>;
    struct SideHash {
        size_t operator()(const Side& s) const
        {
            return std::hash<const void*>()(s.first) * 31 + std::hash<const void*>()(s.second);
        }
    };
    std::unordered_map<Side, size_t, SideHash> sides;
    sides.reserve(triangles.size() * 3);
    const auto enter = [&](size_t t, bool add) {
        for (int m = 0; m < 3; ++m) {
            const Side s{triangles[t][m], triangles[t][(m + 1) % 3]};
            if (add)
                sides[s] = t;
            else
                sides.erase(s);
        }
    };
    for (size_t i = 0; i < triangles.size(); ++i)
        enter(i, true);
    std::vector<char> listed(triangles.size(), 0);
    for (int pass = 0; pass < 32 && !tipped.empty(); ++pass) {
        std::vector<size_t> next;
        std::fill(listed.begin(), listed.end(), 0);
        const auto relist = [&](size_t t) {
            if (q[t] < kTipped && !listed[t]) {
                listed[t] = 1;
                next.push_back(t);
            }
        };
        bool swapped = false;
        for (const size_t i : tipped) {
            for (int k = 0; k < 3 && q[i] < kTipped; ++k) {
                // The side p -> n of triangle i, r its third corner; j holds n -> p.
                MStlPoint* p = triangles[i][k];
                MStlPoint* n = triangles[i][(k + 1) % 3];
                MStlPoint* r = triangles[i][(k + 2) % 3];
                const auto it = sides.find({n, p});
                if (it == sides.end() || it->second == i)
                    continue;
                const size_t j = it->second;
                MStlPoint* o = nullptr;
                for (int c = 0; c < 3; ++c)
                    if (triangles[j][c] == n && triangles[j][(c + 1) % 3] == p)
                        o = triangles[j][(c + 2) % 3];
                if (!o || o == r || sides.count({r, o}) || sides.count({o, r}))
                    continue; // the new side r - o must be new to the region
                const std::array<MStlPoint*, 3> a{p, o, r}, b{o, n, r};
                if (turn(a) * way <= 0 || turn(b) * way <= 0)
                    continue;
                const double qa = Facing(a, along), qb = Facing(b, along);
                if (std::min(qa, qb) <= std::min(q[i], q[j]))
                    continue;
                enter(i, false);
                enter(j, false);
                triangles[i] = a;
                triangles[j] = b;
                q[i] = qa;
                q[j] = qb;
                enter(i, true);
                enter(j, true);
                swapped = true;
                relist(j);
            }
            relist(i);
        }
        if (!swapped)
            break;
        tipped.swap(next);
    }
}
