#pragma once
// Triangulation of a set of planar contours with holes by bridges and ear clipping. Outer
// contours run clockwise (y upwards, a trapezoid sum of 0 or more); a counter-clockwise
// contour of the same group is a hole, joined to the first outer contour that admits a
// bridge. The result is the payloads of the triangles' corners, three per triangle.
//
// Works on any M3dBorder whose contours have `outer` and `group` bytes and whose points
// carry x, y, a payload `data` and a `tag`; the contours' points are used up (every
// clipped point goes back to its contour's pool).
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>
#include "kernel/field2d/M2dFieldGeometry.h"
#include "kernel/geometry/predicates/SegmentCrossing.h"
#include "kernel/polygon2d/M2dEdgeIndex.h"

namespace contourtri {

// The turn at o between a and b (PseudoAngle): 2 straight on, less to the right.
template <class P>
double Turn(const P* o, const P* a, const P* b)
{
    return PseudoAngle({o->x, o->y}, {a->x, a->y}, {b->x, b->y});
}

// The segment p-s meets the edge starting at r (none of the four at p and s).
template <class P>
bool BridgeMeetsEdge(const P* p, const P* s, const P* r)
{
    if (r == p || r == p->previous || r == s || r == s->previous)
        return false;
    const P* n = static_cast<const P*>(r->next);
    return SegmentsCross<double>(p->x, p->y, s->x, s->y, r->x, r->y, n->x, n->y);
}

// The segment p-s meets an edge of the indexed contours other than the four at p and s;
// the edge found is left in `witness`, and a witness given is tried first (an edge that
// blocked one bridge to s mostly blocks the next one too).
template <class P>
bool BridgeCrossesContours(const P* p, const P* s, const M2dEdgeIndex<P>& index, const P** witness = nullptr)
{
    if (witness && *witness && BridgeMeetsEdge(p, s, *witness))
        return true;
    return index.Query(p->x, p->y, s->x, s->y, [&](P* r) {
        if (!BridgeMeetsEdge(p, s, r))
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

// The first pair of an outer point and a hole point that see each other across both
// corners bridges the hole into the contour. The index holds every contour's edges and
// is kept up to date.
template <class Border, class P>
bool BridgeHole(Border& set, typename Border::ContourType& outer, typename Border::ContourType& hole,
                M2dEdgeIndex<P>& index)
{
    // Per hole point, the edge that last blocked a bridge to it (the edges do not change
    // while one hole is bridged).
    std::vector<const P*> witnesses(hole.pointCount, nullptr);
    P* p = outer.head;
    for (uint32_t i = 0; i < outer.pointCount; ++i, p = static_cast<P*>(p->next)) {
        const P* s = hole.head;
        for (uint32_t j = 0; j < hole.pointCount; ++j, s = static_cast<const P*>(s->next)) {
            const P* pp = static_cast<const P*>(p->previous);
            const P* sp = static_cast<const P*>(s->previous);
            if (Turn(p, pp, static_cast<const P*>(p->next)) < Turn(p, pp, s))
                continue;
            if (Turn(s, sp, static_cast<const P*>(s->next)) < Turn(s, sp, static_cast<const P*>(p)))
                continue;
            if (BridgeCrossesContours(p, s, index, &witnesses[j]))
                continue;
            std::vector<P*> made;
            made.reserve(hole.pointCount + 3);
            SpliceHole(p, outer, s, hole.pointCount, made);
            const P* h = hole.head;
            for (uint32_t k = 0; k < hole.pointCount; ++k, h = static_cast<const P*>(h->next))
                index.Remove(h);
            index.Touch(p);
            for (P* m : made)
                index.Append(m);
            set.RemoveContour(&hole, true);
            return true;
        }
    }
    return false;
}

template <class Border>
void ComputeContourOrientation(Border& set)
{
    for (auto* c = set.head; c; c = c->next)
        c->outer = c->pointCount == 0 || c->GetArea() >= 0 ? 1 : 0;
}

template <class Border>
void MergeHolesIntoContours(Border& set)
{
    using P = std::remove_pointer_t<decltype(set.head->head)>;
    ComputeContourOrientation(set);
    M2dEdgeIndex<P> index;
    std::vector<P*> points;
    for (auto* c = set.head; c; c = c->next) {
        P* q = c->head;
        for (uint32_t k = 0; k < c->pointCount; ++k, q = static_cast<P*>(q->next))
            points.push_back(q);
    }
    index.Build(points);
    for (auto* c = set.head; c; c = c->next) {
        if (!c->outer)
            continue;
        for (auto* h = set.head; h;) {
            if (h != c && !h->outer && h->group == c->group && BridgeHole(set, *c, *h, index))
                h = set.head; // the hole is gone: scan again from the start
            else
                h = h->next;
        }
    }
}

// Ear clipping of one contour; its triangles' payloads appended to `out`.
template <class Contour, class D>
void TriangulateContour(Contour& c, std::vector<D>& out)
{
    using P = std::remove_pointer_t<decltype(c.head)>;
    if (c.pointCount < 3)
        return;
    // The crossing test of a tried ear asks only the edges near its diagonal.
    M2dEdgeIndex<P> index;
    {
        std::vector<P*> ring;
        ring.reserve(c.pointCount);
        P* q = c.head;
        for (uint32_t k = 0; k < c.pointCount; ++k, q = static_cast<P*>(q->next))
            ring.push_back(q);
        index.Build(ring);
    }
    while (c.pointCount > 2) {
        const uint32_t n = c.pointCount;
        P* h = c.head;
        for (uint32_t i = 0;; ++i) {
            P* s = static_cast<P*>(h->next);
            P* sn = static_cast<P*>(s->next);
            const double t0 = Turn(s, h, sn);
            bool clip = t0 == 0; // a zero-length edge or a spike: at once
            if (!clip) {
                bool accept = t0 <= 2 || i >= 4 * n;
                if (i < 3 * n) {
                    const P* hp = static_cast<const P*>(h->previous);
                    const P* snn = static_cast<const P*>(sn->next);
                    const double hb = Turn(h, hp, s), nb = Turn(sn, s, snn);
                    const double ha = Turn(h, hp, sn), na = Turn(sn, h, snn);
                    accept = accept && na < nb && ha < hb && na != 0 && ha != 0;
                }
                if (i < 2 * n && accept) {
                    auto same = [](const P* a, const P* b) { return a->x == b->x && a->y == b->y; };
                    accept = !index.Query(h->x, h->y, sn->x, sn->y, [&](P* o) {
                        const P* on = static_cast<const P*>(o->next);
                        if (same(o, h) || same(o, sn) || same(on, h) || same(on, sn))
                            return false;
                        return SegmentsCross<double>(h->x, h->y, sn->x, sn->y, o->x, o->y, on->x, on->y);
                    });
                }
                clip = accept && (i >= n || t0 != 2);
            }
            if (clip) {
                out.push_back(h->data);
                out.push_back(s->data);
                out.push_back(sn->data);
                c.head = h;
                index.Remove(s);
                c.RemovePoint(s);
                index.Touch(h);
                break;
            }
            h = static_cast<P*>(h->next);
            c.head = h;
        }
    }
}

} // namespace contourtri

// Joins the holes, then clips every contour of more than two points; the payloads of
// the corners, three per triangle (empty when there is no triangle). Uses the contours up.
template <class Border>
auto TriangulateContourSet(Border& set)
{
    using Contour = typename Border::ContourType;
    using D = decltype(std::declval<Contour&>().head->data);
    contourtri::MergeHolesIntoContours(set);
    size_t total = 0;
    for (Contour* c = set.head; c; c = c->next)
        if (c->pointCount > 2)
            total += c->pointCount - 2;
    std::vector<D> out;
    out.reserve(total * 3);
    for (Contour* c = set.head; c; c = c->next)
        if (c->pointCount > 2)
            contourtri::TriangulateContour(*c, out);
    return out;
}
