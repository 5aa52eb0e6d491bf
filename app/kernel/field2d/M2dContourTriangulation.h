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

namespace contourtri {

// The turn at o between a and b (PseudoAngle): 2 straight on, less to the right.
template <class P>
double Turn(const P* o, const P* a, const P* b)
{
    return PseudoAngle({o->x, o->y}, {a->x, a->y}, {b->x, b->y});
}

template <class Border, class P>
bool BridgeCrossesContours(const P* p, const P* s, const Border& set)
{
    for (auto* c = set.head; c; c = c->next) {
        const P* r = c->head;
        for (uint32_t k = 0; k < c->pointCount; ++k, r = static_cast<const P*>(r->next)) {
            if (r == p || r == p->previous || r == s || r == s->previous)
                continue;
            const P* n = static_cast<const P*>(r->next);
            if (SegmentsCross<double>(p->x, p->y, s->x, s->y, r->x, r->y, n->x, n->y))
                return true;
        }
    }
    return false;
}

// Copies of s, its ring and s again, then p, right after p in C.
template <class Contour, class P>
void SpliceHole(P* p, Contour& c, const P* s, uint32_t holeCount)
{
    P* after = c.InsertPointAfter(*s, p);
    const P* h = static_cast<const P*>(s->next);
    for (uint32_t k = 1; k < holeCount; ++k, h = static_cast<const P*>(h->next))
        after = c.InsertPointAfter(*h, after);
    after = c.InsertPointAfter(*s, after);
    c.InsertPointAfter(*p, after);
}

template <class Border>
bool BridgeHole(Border& set, typename Border::ContourType& outer, typename Border::ContourType& hole)
{
    using P = std::remove_pointer_t<decltype(outer.head)>;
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
            if (BridgeCrossesContours(p, s, set))
                continue;
            SpliceHole(p, outer, s, hole.pointCount);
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
    ComputeContourOrientation(set);
    for (auto* c = set.head; c; c = c->next) {
        if (!c->outer)
            continue;
        for (auto* h = set.head; h;) {
            if (h != c && !h->outer && h->group == c->group && BridgeHole(set, *c, *h))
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
                    const P* o = h;
                    for (uint32_t k = 0; k < n; ++k, o = static_cast<const P*>(o->next)) {
                        const P* on = static_cast<const P*>(o->next);
                        auto same = [](const P* a, const P* b) { return a->x == b->x && a->y == b->y; };
                        if (same(o, h) || same(o, sn) || same(on, h) || same(on, sn))
                            continue;
                        if (SegmentsCross<double>(h->x, h->y, sn->x, sn->y, o->x, o->y, on->x, on->y)) {
                            accept = false;
                            break;
                        }
                    }
                }
                clip = accept && (i >= n || t0 != 2);
            }
            if (clip) {
                out.push_back(h->data);
                out.push_back(s->data);
                out.push_back(sn->data);
                c.head = h;
                c.RemovePoint(s);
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
