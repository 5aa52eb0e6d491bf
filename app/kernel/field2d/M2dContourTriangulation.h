#pragma once
// Triangulation of a set of planar contours with holes by bridges and ear clipping. Outer
// contours run clockwise (y upwards, a trapezoid sum of 0 or more); a counter-clockwise
// contour of the same group is a hole, joined by a bridge to the outer contour around it.
// The result is the payloads of the triangles' corners, three per triangle. Both steps
// scale with large borders: bridges are found by rays and ears from a stack of corners,
// every crossing test asks an edge index (see MergeHolesIntoContours, TriangulateContour).
//
// Works on any M3dBorder whose contours have `outer` and `group` bytes and whose points
// carry x, y, a payload `data` and a `tag`; the contours' points are used up (every
// clipped point goes back to its contour's pool).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>
#include "kernel/field2d/M2dFieldGeometry.h"
#include "kernel/geometry/predicates/SegmentCrossing.h"
#include "kernel/polygon2d/M2dEdgeIndex.h"

namespace contourtri {

// How the triangulation reaches its points' exact values. Without them (DoublePoints) every
// sign is taken from the doubles. Field points are exact (integral or fractional), and a
// ring through several of them on one line has corners that are exactly straight while
// their doubles turn a hair either way: with ExactPoints every sign (a corner's turn,
// which side of a corner a point lies, whether two segments cross) is taken from the
// doubles only where their rounding cannot change it, else from the exact values. The
// doubles must be those values rounded.
struct DoublePoints {
    static constexpr bool kExact = false;
};

template <class F>
struct ExactPoints {
    static constexpr bool kExact = true;
    F value; // const P* -> M2dFieldPointValue
    // No coordinate of the points asked is larger (0: not known, each test measures its
    // own); a ring's clipping sets it once for all its tests.
    double reach = 0;
};

// The largest coordinate of a point in the ring.
template <class P>
double ReachOf(const P* head, uint32_t count)
{
    double m = 0;
    for (uint32_t k = 0; k < count; ++k, head = static_cast<const P*>(head->next))
        m = std::max({m, std::fabs(head->x), std::fabs(head->y)});
    return m;
}

template <class F>
ExactPoints<F> WithExactPoints(F value)
{
    return {std::move(value)};
}

// The side of c from the line through a and b: 1 left, -1 right, 0 on it.
template <class E, class P>
int SideOf(const E& e, const P* a, const P* b, const P* c)
{
    const double ux = b->x - a->x, uy = b->y - a->y, vx = c->x - a->x, vy = c->y - a->y;
    const double t = ux * vy - uy * vx;
    if constexpr (E::kExact) {
        // Each rounded coordinate is off by at most 2^-52 of the largest one, m: the legs
        // by 2^-50 m, the products and their difference (legs up to 2m) by less than
        // 2^-46 m^2.
        const double m = e.reach > 0 ? e.reach
                                     : std::max({std::fabs(a->x), std::fabs(a->y), std::fabs(b->x), std::fabs(b->y),
                                                 std::fabs(c->x), std::fabs(c->y)});
        if (!(std::fabs(t) > 2e-14 * m * m))
            return SideOfLine(e.value(a), e.value(b), e.value(c));
    }
    return t > 0 ? 1 : t < 0 ? -1 : 0;
}

// Of a, b on one line with o: 1 on the same side of o, -1 on opposite sides, 0 where one
// is at o. Rounding keeps the order of values along a line, so the doubles tell it.
template <class P>
int SideAlongLine(const P* o, const P* a, const P* b)
{
    const double d = (a->x - o->x) * (b->x - o->x) + (a->y - o->y) * (b->y - o->y);
    return d > 0 ? 1 : d < 0 ? -1 : 0;
}

// Which of the directions from o to x and to y comes first counter-clockwise from the
// direction from o to r (that one itself first): -1 x, 1 y, 0 neither.
template <class E, class P>
int FirstCounterClockwise(const E& e, const P* o, const P* r, const P* x, const P* y)
{
    const auto half = [&](const P* q) {
        const int s = SideOf(e, o, r, q);
        return s > 0 || (s == 0 && SideAlongLine(o, r, q) > 0) ? 0 : 1;
    };
    const int hx = half(x), hy = half(y);
    if (hx != hy)
        return hx < hy ? -1 : 1;
    return -SideOf(e, o, x, y);
}

// Turn(o, a, b) is 0: a leg without length, or the way on goes straight back.
template <class E, class P>
bool TurnsBack(const E& e, const P* o, const P* a, const P* b)
{
    const auto at = [&](const P* q) { return q->x == o->x && q->y == o->y; };
    return at(a) || at(b) || (SideOf(e, o, a, b) == 0 && SideAlongLine(o, a, b) > 0);
}

// The sign of Turn(o, a1, b1) - Turn(o, a2, b2), from sides only, for turns that share
// their way in (a1 == a2) or out (b1 == b2). The turn grows with the counter-clockwise
// angle from the way back (o to a) to the way on (o to b), from 0 for straight back.
template <class E, class P>
int CompareTurns(const E& e, const P* o, const P* a1, const P* b1, const P* a2, const P* b2)
{
    const bool z1 = TurnsBack(e, o, a1, b1), z2 = TurnsBack(e, o, a2, b2);
    if (z1 || z2)
        return z1 == z2 ? 0 : z1 ? -1 : 1;
    if (a1 == a2)
        return FirstCounterClockwise(e, o, a1, b1, b2);
    // The same way on: the angle from the way back to it is a full turn less the angle
    // from it to the way back.
    return -FirstCounterClockwise(e, o, b1, a1, a2);
}

// Segment a-b crosses segment c-d, as SegmentsCross tells it, from the four sides.
template <class E, class P>
bool SegmentsCrossOnSides(const E& e, const P* a, const P* b, const P* c, const P* d)
{
    const int o1 = SideOf(e, a, b, c), o2 = SideOf(e, a, b, d);
    if (o1 * o2 > 0 || (o1 == 0 && o2 == 0))
        return false;
    const int o3 = SideOf(e, c, d, a), o4 = SideOf(e, c, d, b);
    if (o3 * o4 > 0)
        return false;
    return !((o1 == 0 || o2 == 0) && (o3 == 0 || o4 == 0));
}

// The same, in doubles where each of SegmentsCross's products is clear of the bound it
// is compared with by more than the rounding of the points can move it.
template <class E, class P>
inline bool SegmentsCrossBySides(const E& e, const P* a, const P* b, const P* c, const P* d)
{
    {
        const double rx = b->x - a->x, ry = b->y - a->y, sx = d->x - c->x, sy = d->y - c->y;
        const double qx = c->x - a->x, qy = c->y - a->y;
        double den = rx * sy - ry * sx, s = qx * sy - qy * sx, t = qx * ry - qy * rx;
        const double m = e.reach > 0 ? e.reach
                                     : std::max({std::fabs(a->x), std::fabs(a->y), std::fabs(b->x), std::fabs(b->y),
                                                 std::fabs(c->x), std::fabs(c->y), std::fabs(d->x), std::fabs(d->y)});
        const double bound = 4e-14 * m * m; // twice SideOf's: s - den and t - den are two products each
        if (std::fabs(den) > bound) {
            if (den < 0) {
                den = -den;
                s = -s;
                t = -t;
            }
            if (s < -bound || s > den + bound || t < -bound || t > den + bound)
                return false;
            if (s > bound && s < den - bound && t > bound && t < den - bound)
                return true;
        }
    }
    return SegmentsCrossOnSides(e, a, b, c, d);
}

// The turn at o between a and b (PseudoAngle): 2 straight on, less to the right.
template <class P>
double Turn(const P* o, const P* a, const P* b)
{
    return PseudoAngle({o->x, o->y}, {a->x, a->y}, {b->x, b->y});
}

// Turn's value within 1e-14, from lengths by sqrt rather than hypot (a fraction of its
// cost); false where a leg is out of the range in which that bound holds.
template <class P>
bool RoughTurn(const P* o, const P* a, const P* b, double& turn)
{
    const double ux = o->x - a->x, uy = o->y - a->y, vx = b->x - o->x, vy = b->y - o->y;
    const double mu = std::max(std::fabs(ux), std::fabs(uy)), mv = std::max(std::fabs(vx), std::fabs(vy));
    if (!(mu >= 1e-60 && mu <= 1e120 && mv >= 1e-60 && mv <= 1e120))
        return false;
    const double cross = ux * vy - uy * vx, dot = ux * vx + uy * vy;
    if (cross == 0) {
        turn = dot < 0 ? 0 : 2;
        return true;
    }
    const double c = std::clamp(dot / (std::sqrt(ux * ux + uy * uy) * std::sqrt(vx * vx + vy * vy)), -1.0, 1.0);
    turn = cross < 0 ? 1 + c : 3 - c;
    return true;
}

// How far Turn(o, a, b) can move when its points are rounded to doubles: each by 2^-52
// of the largest coordinate m, which turns a leg of length l by 2^-51 m / l at most, and
// the turn changes by no more than the angle.
template <class P>
double RoundingSlack(const P* o, const P* a, const P* b, double reach)
{
    const double m = reach > 0 ? reach
                               : std::max({std::fabs(o->x), std::fabs(o->y), std::fabs(a->x), std::fabs(a->y),
                                           std::fabs(b->x), std::fabs(b->y)});
    const double l = std::min(std::max(std::fabs(o->x - a->x), std::fabs(o->y - a->y)),
                              std::max(std::fabs(b->x - o->x), std::fabs(b->y - o->y)));
    return 2e-15 * m / l;
}

// Turn(o1, a1, b1) is neither 0 nor as much as Turn(o2, a2, b2): the rough turns decide
// where they are clearly apart, the exact ones where they are close.
// With exact points (the two turns then share o and a way in or out) the rough turns
// decide only where the points' rounding cannot change the answer, else their sides do.
template <class E, class P>
bool TurnNonzeroAndBelow(const E& e, const P* o1, const P* a1, const P* b1, const P* o2, const P* a2, const P* b2)
{
    constexpr double margin = 1e-9;
    double r1, r2;
    if constexpr (E::kExact) {
        // The rough turns of the rounded points still decide where they are apart by more
        // than the rounding can move them, and t1 is clear of straight back on both sides.
        if (RoughTurn(o1, a1, b1, r1) && RoughTurn(o2, a2, b2, r2)) {
            const double slack = margin + RoundingSlack(o1, a1, b1, e.reach) + RoundingSlack(o2, a2, b2, e.reach);
            if (r1 > slack && r1 < 4 - slack && std::fabs(r1 - r2) > slack)
                return r1 < r2;
        }
        return !TurnsBack(e, o1, a1, b1) && CompareTurns(e, o1, a1, b1, a2, b2) < 0;
    }
    if (RoughTurn(o1, a1, b1, r1) && RoughTurn(o2, a2, b2, r2) && r1 > margin && std::fabs(r1 - r2) > margin)
        return r1 < r2;
    const double t1 = Turn(o1, a1, b1);
    return t1 != 0 && t1 < Turn(o2, a2, b2);
}

template <class P>
bool TurnNonzeroAndBelow(const P* o1, const P* a1, const P* b1, const P* o2, const P* a2, const P* b2)
{
    return TurnNonzeroAndBelow(DoublePoints{}, o1, a1, b1, o2, a2, b2);
}

// The segment p-s meets the edge starting at r (none of the four at p and s).
template <class E, class P>
bool BridgeMeetsEdge(const E& e, const P* p, const P* s, const P* r)
{
    if (r == p || r == p->previous || r == s || r == s->previous)
        return false;
    const P* n = static_cast<const P*>(r->next);
    if constexpr (E::kExact)
        return SegmentsCrossBySides(e, p, s, r, n);
    return SegmentsCross<double>(p->x, p->y, s->x, s->y, r->x, r->y, n->x, n->y);
}

// The segment p-s meets an edge of the indexed contours other than the four at p and s;
// the edge found is left in `witness`, and a witness given is tried first (an edge that
// blocked one bridge to s mostly blocks the next one too).
template <class E, class P>
bool BridgeCrossesContours(const E& e, const P* p, const P* s, const M2dEdgeIndex<P>& index,
                           const P** witness = nullptr)
{
    if (witness && *witness && BridgeMeetsEdge(e, p, s, *witness))
        return true;
    return index.Query(p->x, p->y, s->x, s->y, [&](P* r) {
        if (!BridgeMeetsEdge(e, p, s, r))
            return false;
        if (witness)
            *witness = r;
        return true;
    });
}

// Copies of s, its ring and s again, then p, right after p in C; the copies are appended
// to `made`.
template <class Contour, class P>
void SpliceHole(P* p, Contour& c, const P* s, uint32_t holeCount, std::vector<P*>& made)
{
    P* after = c.InsertPointAfter(*s, p);
    made.push_back(after);
    const P* h = static_cast<const P*>(s->next);
    for (uint32_t k = 1; k < holeCount; ++k, h = static_cast<const P*>(h->next)) {
        after = c.InsertPointAfter(*h, after);
        made.push_back(after);
    }
    after = c.InsertPointAfter(*s, after);
    made.push_back(after);
    made.push_back(c.InsertPointAfter(*p, after));
}

// s lies inside the corner of p's ring at p, and p inside the corner at s, as the turns
// measure them: the bridge p-s leaves both rings into the region between them.
template <class E, class P>
bool BridgeIsLocallyInside(const E& e, const P* p, const P* s)
{
    const P* pp = static_cast<const P*>(p->previous);
    const P* sp = static_cast<const P*>(s->previous);
    if constexpr (E::kExact)
        return CompareTurns(e, p, pp, static_cast<const P*>(p->next), pp, s) >= 0 &&
               CompareTurns(e, s, sp, static_cast<const P*>(s->next), sp, p) >= 0;
    return Turn(p, pp, static_cast<const P*>(p->next)) >= Turn(p, pp, s) &&
           Turn(s, sp, static_cast<const P*>(s->next)) >= Turn(s, sp, p);
}

// The first pair of an outer point and a hole point, in ring order, that see each other
// across both corners; null when there is none. Tries every pair: the fallback of the
// ray search below.
template <class E, class Contour, class P>
std::pair<P*, P*> ScanForBridge(const E& e, Contour& outer, Contour& hole, const M2dEdgeIndex<P>& index)
{
    // Per hole point, the edge that last blocked a bridge to it (the edges do not change
    // while one hole is bridged).
    std::vector<const P*> witnesses(hole.pointCount, nullptr);
    P* p = outer.head;
    for (uint32_t i = 0; i < outer.pointCount; ++i, p = static_cast<P*>(p->next)) {
        P* s = hole.head;
        for (uint32_t j = 0; j < hole.pointCount; ++j, s = static_cast<P*>(s->next))
            if (BridgeIsLocallyInside(e, p, s) && !BridgeCrossesContours(e, p, s, index, &witnesses[j]))
                return {p, s};
    }
    return {nullptr, nullptr};
}

// The outer contours of one group, with the holes joined to them so far: their edges
// indexed for the ray search, and the contour each of their points belongs to.
template <class Contour, class P>
struct BridgeTargets {
    M2dEdgeIndex<P> edges;
    polygon2d_detail::PointerSlots owners; // point -> position in `contours`, when more than one
    std::vector<Contour*> contours;

    // `joined`: the points the holes to be joined will bring.
    void Build(std::vector<Contour*> outers, size_t joined)
    {
        contours = std::move(outers);
        std::vector<P*> points;
        for (Contour* c : contours) {
            P* q = c->head;
            for (uint32_t k = 0; k < c->pointCount; ++k, q = static_cast<P*>(q->next))
                points.push_back(q);
        }
        if (contours.size() > 1) {
            owners.Reset(points.size() + joined);
            for (uint32_t i = 0, k = 0; i < contours.size(); ++i)
                for (uint32_t n = 0; n < contours[i]->pointCount; ++n)
                    owners.Put(points[k++], i);
        }
        edges.Build(points, joined);
    }
    // The contour of a point of the targets.
    Contour* OwnerOf(const P* p) const
    {
        if (contours.size() == 1)
            return contours[0];
        uint32_t i;
        return owners.Find(p, i) ? contours[i] : nullptr;
    }
    // q is a point of the same contour as p.
    void ShareOwner(const P* p, const P* q)
    {
        uint32_t owner = 0;
        if (contours.size() > 1 && owners.Find(p, owner))
            owners.Put(q, owner);
    }
};

// The bridge to the hole point m (the least x of its hole, then the least y) found by a
// ray straight to the left: the nearest edge it meets that runs upwards (the region lies
// to the right of every edge, so only such an edge faces m). Of the points in the
// triangle between m, the hit and the hit edge's left end, the ones seen at the flattest
// angle are tried first (one of them sees m unless rounding fooled the search); each is
// checked as the scan checks its pairs. `reach` is the first length of ray tried (the
// hole's width). Null when no candidate passes.
template <class E, class Contour, class P>
P* RayBridge(const E& e, const P* m, double reach, const BridgeTargets<Contour, P>& targets, const M2dEdgeIndex<P>& all,
             double leftLimit)
{
    const double mx = m->x, my = m->y;
    const P* hit = nullptr;
    double hitX = -std::numeric_limits<double>::infinity();
    // Near first: a ray of growing length, so that one among many holes in a row does not
    // visit every hole to its left. A hit within a length is the nearest one.
    for (double length = std::max(reach, 1.0);; length *= 4) {
        const double left = std::max(mx - length, leftLimit);
        targets.edges.Query(mx, my, left, my, [&](P* r) {
            const P* n = static_cast<const P*>(r->next);
            if (!(r->y <= my && my <= n->y && r->y < n->y))
                return false;
            const double x = r->x + (my - r->y) * (n->x - r->x) / (n->y - r->y);
            if (x <= mx && x >= left && x > hitX) {
                hitX = x;
                hit = r;
            }
            return false;
        });
        if (hit || left == leftLimit)
            break;
    }
    if (!hit)
        return nullptr;
    const P* hn = static_cast<const P*>(hit->next);
    const P* end = hit->x < hn->x ? hit : hn;
    const double minX = std::min(end->x, hitX), minY = std::min(my, end->y), maxY = std::max(my, end->y);
    // Twice the signed area of the triangle (a, b, c).
    const auto side = [](double ax, double ay, double bx, double by, double cx, double cy) {
        return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    };
    const double turn = side(mx, my, hitX, my, end->x, end->y);
    struct Candidate {
        double slope, x;
        P* p;
    };
    std::vector<Candidate> candidates;
    targets.edges.QueryBox(minX, minY, mx, maxY, [&](P* p) {
        if (p == end || (p->x < mx && (turn == 0 || (side(mx, my, hitX, my, p->x, p->y) * turn >= 0 &&
                                                     side(hitX, my, end->x, end->y, p->x, p->y) * turn >= 0 &&
                                                     side(end->x, end->y, mx, my, p->x, p->y) * turn >= 0))))
            candidates.push_back({p->x < mx ? std::fabs(my - p->y) / (mx - p->x) : 0, p->x, p});
        return false;
    });
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.slope != b.slope ? a.slope < b.slope : a.x > b.x;
    });
    // Rounding can at worst hide the right point among a few; past that, the scan.
    const size_t tries = std::min<size_t>(candidates.size(), 64);
    for (size_t i = 0; i < tries; ++i)
        if (BridgeIsLocallyInside(e, candidates[i].p, m) && !BridgeCrossesContours(e, candidates[i].p, m, all))
            return candidates[i].p;
    return nullptr;
}

// Splices the hole in after p of `outer`, keeping both indexes up to date, and deletes it.
template <class Border, class P>
void JoinHole(Border& set, typename Border::ContourType& outer, typename Border::ContourType& hole, P* p, const P* s,
              M2dEdgeIndex<P>& all, BridgeTargets<typename Border::ContourType, P>& targets)
{
    std::vector<P*> made;
    made.reserve(hole.pointCount + 3);
    SpliceHole(p, outer, s, hole.pointCount, made);
    // The copies of the hole's points run along its old edges, s's first copy and all:
    // the index of every contour takes them over in place, and gains only the two edges
    // back from the hole (from the second copy of s, and from the copy of p).
    const P* h = s;
    for (uint32_t k = 0; k < hole.pointCount; ++k, h = static_cast<const P*>(h->next))
        all.Replace(h, made[k]);
    all.Touch(p);
    all.Append(made[hole.pointCount]);
    all.Append(made[hole.pointCount + 1]);
    targets.edges.Touch(p);
    for (P* q : made) {
        targets.edges.Append(q);
        targets.ShareOwner(p, q);
    }
    // The hole came from the set: no search for it through the list.
    set.UnlinkContour(&hole);
    delete &hole;
}

template <class Border>
void ComputeContourOrientation(Border& set)
{
    for (auto* c = set.head; c; c = c->next)
        c->outer = c->pointCount == 0 || c->GetArea() >= 0 ? 1 : 0;
}

// Joins every hole to an outer contour of its group. The holes of a group go from left to
// right, each bridged by a ray from its leftmost point: whatever the ray meets on its way
// is an outer contour or a hole already joined, so nested regions find their own outer
// contour. A hole the ray cannot bridge gets the first pair, in the contours' order, of
// an outer point and a hole point that see each other; a hole without any stays as it is.
template <class Border, class E = DoublePoints>
void MergeHolesIntoContours(Border& set, const E& e = {})
{
    using Contour = typename Border::ContourType;
    using P = std::remove_pointer_t<decltype(set.head->head)>;
    ComputeContourOrientation(set);
    M2dEdgeIndex<P> all;
    std::vector<P*> points;
    double leftLimit = 0;
    for (Contour* c = set.head; c; c = c->next) {
        P* q = c->head;
        for (uint32_t k = 0; k < c->pointCount; ++k, q = static_cast<P*>(q->next)) {
            points.push_back(q);
            leftLimit = std::min(leftLimit, q->x);
        }
    }
    all.Build(points);
    leftLimit = leftLimit - 1 - std::fabs(leftLimit);
    std::vector<uint8_t> groupsDone;
    for (Contour* c = set.head; c; c = c->next) {
        if (!c->outer || std::find(groupsDone.begin(), groupsDone.end(), c->group) != groupsDone.end())
            continue;
        const uint8_t group = c->group;
        groupsDone.push_back(group);
        std::vector<Contour*> outers;
        struct Hole {
            double x, y, width;
            Contour* contour;
            P* leftmost;
        };
        std::vector<Hole> holes;
        for (Contour* h = set.head; h; h = h->next) {
            if (h->group != group || h->pointCount == 0)
                continue;
            if (h->outer) {
                outers.push_back(h);
                continue;
            }
            P* best = h->head;
            P* q = h->head;
            double right = q->x;
            for (uint32_t k = 0; k < h->pointCount; ++k, q = static_cast<P*>(q->next)) {
                if (q->x < best->x || (q->x == best->x && q->y < best->y))
                    best = q;
                right = std::max(right, q->x);
            }
            holes.push_back({best->x, best->y, right - best->x, h, best});
        }
        if (holes.empty())
            continue;
        std::stable_sort(holes.begin(), holes.end(),
                         [](const Hole& a, const Hole& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
        BridgeTargets<Contour, P> targets;
        size_t joined = 0;
        for (const Hole& h : holes)
            joined += h.contour->pointCount + 2;
        targets.Build(outers, joined);
        for (const Hole& h : holes) {
            if (P* p = RayBridge(e, h.leftmost, h.width, targets, all, leftLimit)) {
                JoinHole(set, *targets.OwnerOf(p), *h.contour, p, h.leftmost, all, targets);
                continue;
            }
            for (Contour* o : targets.contours) {
                const auto [p, s] = ScanForBridge(e, *o, *h.contour, all);
                if (p) {
                    JoinHole(set, *o, *h.contour, p, s, all, targets);
                    break;
                }
            }
        }
    }
}

// The tests of EarAccepted past the corner's own turn: the diagonal h-sn lies inside
// the corners at h and at sn and crosses no edge.
template <class P, class E>
inline bool EarDiagonalFits(const P* h, const P* s, const P* sn, uint32_t i, uint32_t n, const M2dEdgeIndex<P>& index,
                            const E& e)
{
    if (i < 3 * n) {
        const P* snn = static_cast<const P*>(sn->next);
        if (!TurnNonzeroAndBelow(e, sn, h, snn, sn, s, snn))
            return false;
        const P* hp = static_cast<const P*>(h->previous);
        if (!TurnNonzeroAndBelow(e, h, hp, sn, h, hp, s))
            return false;
    }
    if (i < 2 * n) {
        auto same = [](const P* a, const P* b) { return a->x == b->x && a->y == b->y; };
        return !index.Query(h->x, h->y, sn->x, sn->y, [&](P* o) {
            const P* on = static_cast<const P*>(o->next);
            if (same(o, h) || same(o, sn) || same(on, h) || same(on, sn))
                return false;
            if constexpr (E::kExact)
                return SegmentsCrossBySides(e, h, sn, static_cast<const P*>(o), on);
            return SegmentsCross<double>(h->x, h->y, sn->x, sn->y, o->x, o->y, on->x, on->y);
        });
    }
    return true;
}

// Whether the corner (h, s, sn) may be cut off at the i-th attempt of a search over a ring
// of n points. The tests are given up one by one as attempts fail: straight corners from
// n on, the crossing test from 2n, the turns at the neighbours from 3n, reflex corners
// from 4n, so that a search always ends. A spike or a zero-length edge goes at once.
// With exact points a straight corner is never cut (a piece without area): a ring always
// has a corner that is not straight, and the later rounds take any of them.
template <class P, class E = DoublePoints>
bool EarAccepted(const P* h, const P* s, const P* sn, uint32_t i, uint32_t n, const M2dEdgeIndex<P>& index,
                 const E& e = {})
{
    if constexpr (E::kExact) {
        const int side = SideOf(e, h, s, sn);
        if (side == 0)
            return TurnsBack(e, s, h, sn);
        if (side > 0 && i < 4 * n)
            return false;
        return EarDiagonalFits(h, s, sn, i, n, index, e);
    }
    // A corner clearly turning right, far from straight on and from straight back, has a
    // turn strictly between 0 and 2: none of the first tests below can take it.
    bool plainRightTurn = false;
    if (i < n) {
        // A corner turning left is refused in the first round whatever its measure (a
        // reflex or straight corner), so its turn needs no lengths; the same products as
        // PseudoAngle's, on coordinates far from overflow.
        const double ux = s->x - h->x, uy = s->y - h->y, vx = sn->x - s->x, vy = sn->y - s->y;
        const double big = 1e100;
        if ((ux != 0 || uy != 0) && (vx != 0 || vy != 0) && std::fabs(ux) < big && std::fabs(uy) < big &&
            std::fabs(vx) < big && std::fabs(vy) < big) {
            const double cross = ux * vy - uy * vx;
            if (cross > 0)
                return false;
            // |cos| below 1 by far more than the rounding of the lengths and their quotient.
            const double mu = std::max(std::fabs(ux), std::fabs(uy)), mv = std::max(std::fabs(vx), std::fabs(vy));
            if (cross < 0 && mu >= 1e-60 && mu <= 1e50 && mv >= 1e-60 && mv <= 1e50) {
                const double dot = ux * vx + uy * vy;
                plainRightTurn = dot * dot < (1 - 1e-6) * ((ux * ux + uy * uy) * (vx * vx + vy * vy));
            }
        }
    }
    const double t0 = plainRightTurn ? 1 : Turn(s, h, sn);
    if (t0 == 0)
        return true;
    // Each test only where the ones before it passed: they are costly, and a refused
    // corner needs none of them.
    if ((i < n && t0 == 2) || (t0 > 2 && i < 4 * n))
        return false;
    return EarDiagonalFits(h, s, sn, i, n, index, e);
}

// The ear clipper's lists and edge index. A reduction clips small contours by the
// million, so each thread keeps one set for them and reuses its room; a large contour
// gets its own, which goes with it rather than staying held by the thread.
template <class P>
struct ClipBuffers {
    static constexpr uint32_t kSharedUpTo = 4096;
    std::vector<P*> ring;
    std::vector<uint32_t> before, after, stack;
    M2dEdgeIndex<P> index;
};

// Ear clipping of one contour; its triangles' payloads appended to `out`.
//
// The corners that can have become ears are kept on a stack: at first every corner, in
// ring order from the head's successor; after a cut the two corners on either side of
// the cut one, the only corners whose tests read it. A corner that fails is dropped until
// a neighbour changes. When the stack runs dry, every corner is tried once more (an ear can also
// appear where a cut took away a point that blocked its diagonal); when such a round cuts
// nothing, one ear is found by the walk from the head that gives its tests up one by one
// (EarAccepted), and the stack goes on from there. Clipping costs about one try per
// corner, where a walk alone passes the same long straight stretches again and again.
//
// Corners are named by their place in the ring as it was at the start, with links to the
// places before and after them kept beside the ring's own: the stack, the edge index and
// the walk need no look-up from a point to its place.
template <class Contour, class D, class E = DoublePoints>
void TriangulateContour(Contour& c, std::vector<D>& out, const E& e = {})
{
    using P = std::remove_pointer_t<decltype(c.head)>;
    if (c.pointCount < 3)
        return;
    if constexpr (E::kExact)
        if (!(e.reach > 0)) {
            E bounded = e;
            bounded.reach = ReachOf(c.head, c.pointCount);
            if (bounded.reach > 0) {
                TriangulateContour(c, out, bounded);
                return;
            }
        }
    const uint32_t count = c.pointCount;
    thread_local ClipBuffers<P> shared;
    ClipBuffers<P> own;
    ClipBuffers<P>& buffers = count <= ClipBuffers<P>::kSharedUpTo ? shared : own;
    std::vector<P*>& ring = buffers.ring;
    ring.clear();
    {
        P* q = c.head;
        for (uint32_t k = 0; k < count; ++k, q = static_cast<P*>(q->next))
            ring.push_back(q);
    }
    std::vector<uint32_t>& before = buffers.before;
    std::vector<uint32_t>& after = buffers.after;
    before.resize(count);
    after.resize(count);
    for (uint32_t k = 0; k < count; ++k) {
        before[k] = k == 0 ? count - 1 : k - 1;
        after[k] = k + 1 == count ? 0 : k + 1;
    }
    // The crossing test of a tried ear asks only the edges near its diagonal.
    M2dEdgeIndex<P>& index = buffers.index;
    index.BuildByPosition(ring);
    uint32_t head = 0; // the place of c.head
    // Cuts the corner at place k off the ring: its triangle (k's predecessor, k, its
    // successor) appended to `out`; the predecessor becomes the head.
    const auto clip = [&](uint32_t k) {
        const uint32_t hk = before[k], nk = after[k];
        P* h = ring[hk];
        out.push_back(h->data);
        out.push_back(ring[k]->data);
        out.push_back(ring[nk]->data);
        c.head = h;
        c.RemovePoint(ring[k]);
        after[hk] = nk;
        before[nk] = hk;
        index.RemoveAndTouchAt(k, hk);
        head = hk;
    };
    std::vector<uint32_t>& stack = buffers.stack;
    const auto seed = [&] {
        stack.clear();
        stack.reserve(c.pointCount);
        // Popped in ring order, the head's successor first.
        uint32_t q = head;
        for (uint32_t k = 0; k < c.pointCount; ++k, q = before[q])
            stack.push_back(q);
    };
    seed();
    bool cutSinceSeed = false;
    while (c.pointCount > 3) {
        if (stack.empty()) {
            if (!cutSinceSeed) {
                // No corner passes every test: the walk from the head.
                const uint32_t n = c.pointCount;
                uint32_t h = head;
                for (uint32_t i = 0;; ++i, h = after[h]) {
                    const uint32_t s = after[h];
                    if (EarAccepted(ring[h], ring[s], ring[after[s]], i, n, index, e)) {
                        clip(s);
                        break;
                    }
                }
            }
            seed();
            cutSinceSeed = false;
            continue;
        }
        const uint32_t s = stack.back();
        stack.pop_back();
        if (!index.Edge(s))
            continue; // cut already
        const uint32_t h = before[s], sn = after[s];
        if (!EarAccepted(ring[h], ring[s], ring[sn], 0, c.pointCount, index, e))
            continue;
        clip(s);
        cutSinceSeed = true;
        stack.push_back(before[h]);
        stack.push_back(after[sn]);
        stack.push_back(h);
        stack.push_back(sn);
    }
    if (c.pointCount == 3)
        clip(after[head]);
}

} // namespace contourtri

// Joins the holes, then clips every contour of more than two points; the payloads of
// the corners, three per triangle (empty when there is no triangle). Uses the contours up.
template <class Border, class E = contourtri::DoublePoints>
auto TriangulateContourSet(Border& set, const E& e = {})
{
    using Contour = typename Border::ContourType;
    using D = decltype(std::declval<Contour&>().head->data);
    contourtri::MergeHolesIntoContours(set, e);
    size_t total = 0;
    for (Contour* c = set.head; c; c = c->next)
        if (c->pointCount > 2)
            total += c->pointCount - 2;
    std::vector<D> out;
    out.reserve(total * 3);
    for (Contour* c = set.head; c; c = c->next)
        if (c->pointCount > 2)
            contourtri::TriangulateContour(*c, out, e);
    return out;
}
