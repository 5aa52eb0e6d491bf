#pragma once
// Triangulation of borders of closed double contours by ear clipping. Holes are first
// joined to outer contours of the same group by bridge edges; then every contour is cut
// ear by ear, the tests on an ear falling away one by one while the walk round the contour
// finds none (straight tips after n failures, the crossing test after 2n, the sharpening
// test after 3n, convexity after 4n), so a contour of n points always gives n - 2
// triangles. The material lies right of the direction of travel: outer contours run
// clockwise with y up, holes counter-clockwise.
//
// The crossing tests ask a spatial index of the edges (M2dEdgeIndex) for candidates and
// apply the exact test to those only; the answers, and so the ears cut, are those of a
// walk over every edge.
#include <array>
#include <cstdint>
#include <type_traits>
#include <vector>
#include "kernel/geometry/predicates/SegmentCrossing.h"
#include "kernel/polygon2d/M2dEdgeIndex.h"

// Measure of the corner at p on the way a -> p -> b, growing with the angle on the right
// of the travel: 0 when the path turns back (or a leg has length 0), below 2 for right
// turns, 2 straight on, above 2 for left turns; in [0, 4).
// Points on one line give exactly 2 (straight on) or 0 (back).
double CornerPseudoAngle(double px, double py, double ax, double ay, double bx, double by);

template <class P>
double CornerPseudoAngle(const P* p, const P* a, const P* b)
{
    return CornerPseudoAngle(p->x, p->y, a->x, a->y, b->x, b->y);
}

// The edge from e to its successor against the segment a-b (SegmentsCross of
// geometry/SegmentCrossing.h: parallel segments never cross, segments meeting only at an
// end point of each do not, an end point of one inside the other does).
// Integer rings are decided exactly (the products of 32-bit differences need 128 bits).
template <class P>
bool SegmentsCross(const P* e, const P* a, const P* b)
{
    if constexpr (std::is_integral_v<decltype(e->x)>)
        return SegmentsCross<__int128>(e->x, e->y, e->next->x, e->next->y, a->x, a->y, b->x, b->y);
    else
        return SegmentsCross<double>(e->x, e->y, e->next->x, e->next->y, a->x, a->y, b->x, b->y);
}

// A triangle as the payloads of its three corners.
template <class D>
using MPayloadTriangle = std::array<D, 3>;

namespace polygon2d_detail {

// Contours above this many points get an edge index for their crossing tests.
inline constexpr uint32_t EDGE_INDEX_FROM = 32;

template <class P>
bool SamePosition(const P* a, const P* b)
{
    return a->x == b->x && a->y == b->y;
}

// Whether the diagonal a-b crosses an edge of the ring holding a, leaving out the edges
// that start or end at the position of a or of b.
template <class P>
bool DiagonalCrossesRing(const P* a, const P* b, const M2dEdgeIndex<P>* index)
{
    const auto crosses = [&](const P* e) {
        const P* f = e->next;
        if (SamePosition(e, a) || SamePosition(e, b) || SamePosition(f, a) || SamePosition(f, b))
            return false;
        return SegmentsCross(e, a, b);
    };
    if (index)
        return index->Query(a->x, a->y, b->x, b->y, crosses);
    const P* e = a;
    do {
        if (crosses(e))
            return true;
        e = e->next;
    } while (e != a);
    return false;
}

// Every point of a ring, from its head.
template <class Contour, class P>
void CollectRing(const Contour& c, std::vector<P*>& out)
{
    P* p = c.head;
    for (uint32_t i = 0; i < c.pointCount; ++i, p = static_cast<P*>(p->next))
        out.push_back(p);
}

} // namespace polygon2d_detail

// Cuts one closed contour into triangles (appended to `out`, each wound like the contour);
// the clipped points are removed, two points remain. Returns the number of triangles:
// n - 2 for n points, 0 below three points. `edgeIndex` false walks every edge in the
// crossing tests instead (the same ears, slower on large contours).
template <class Contour, class D>
uint32_t EarClip(Contour& contour, std::vector<MPayloadTriangle<D>>& out, bool edgeIndex = true)
{
    using P = std::remove_pointer_t<decltype(contour.head)>;
    if (contour.pointCount < 3)
        return 0;
    M2dEdgeIndex<P> index;
    const bool indexed = edgeIndex && contour.pointCount > polygon2d_detail::EDGE_INDEX_FROM;
    if (indexed) {
        std::vector<P*> ring;
        ring.reserve(contour.pointCount);
        polygon2d_detail::CollectRing(contour, ring);
        index.Build(ring);
    }
    out.reserve(out.size() + contour.pointCount - 2);
    uint32_t made = 0;
    uint64_t i = 0; // failures since the last clip
    while (contour.pointCount > 2) {
        const uint64_t n = contour.pointCount;
        P* h = contour.head;
        P* q = static_cast<P*>(h->next);
        P* r = static_cast<P*>(q->next);
        const double a0 = CornerPseudoAngle(q, h, r);
        if (a0 != 0) {
            bool ok = true;
            if (i < 4 * n)
                ok = a0 <= 2.0;
            if (i < 3 * n && ok) {
                // Angles at both neighbours before and after q is cut away (a tip already
                // refused stays refused, so they are not needed then).
                const P* hp = static_cast<P*>(h->previous);
                const P* rn = static_cast<P*>(r->next);
                const double a1 = CornerPseudoAngle(h, hp, q);
                const double a2 = CornerPseudoAngle(r, q, rn);
                const double a3 = CornerPseudoAngle(h, hp, r);
                const double a4 = CornerPseudoAngle(r, h, rn);
                ok = a3 != 0 && a4 != 0 && a3 < a1 && a4 < a2;
            }
            if (i < 2 * n && ok)
                ok = !polygon2d_detail::DiagonalCrossesRing<P>(h, r, indexed ? &index : nullptr);
            if (!ok || (i < n && a0 == 2.0)) {
                contour.head = static_cast<P*>(h->next);
                ++i;
                continue;
            }
        }
        out.push_back({h->data, q->data, r->data});
        if (indexed) {
            index.Remove(q);
            index.Touch(h); // h's edge now runs to r
        }
        contour.RemovePoint(q);
        ++made;
        i = 0;
    }
    return made;
}

// Whether segment p-q crosses an edge e -> e.next of any contour of the border, other than
// the edges starting at p, p.previous, q and q.previous.
template <class Border, class P>
bool BridgeCrossesContours(const Border& border, const P* p, const P* q)
{
    for (auto* c = border.head; c; c = c->next) {
        const P* e = c->head;
        for (uint32_t k = 0; k < c->pointCount; ++k, e = static_cast<const P*>(e->next)) {
            if (e == p || e == p->previous || e == q || e == q->previous)
                continue;
            if (SegmentsCross(e, p, q))
                return true;
        }
    }
    return false;
}

namespace polygon2d_detail {

// The same question through an index of every edge of the border.
template <class P>
bool BridgeCrossesIndexed(const M2dEdgeIndex<P>& index, const P* p, const P* q)
{
    return index.Query(p->x, p->y, q->x, q->y, [&](const P* e) {
        if (e == p || e == p->previous || e == q || e == q->previous)
            return false;
        return SegmentsCross(e, p, q);
    });
}

// Splices the ring of `hole` into `outer` after `at`: copies of `from` and the hole's
// points round to it again, then a copy of `at`. The index (when given) follows: the
// hole's edges go, the copies' edges come, `at`'s edge changes.
template <class Contour, class P>
void SpliceHole(Contour& outer, P* at, const Contour& hole, P* from, M2dEdgeIndex<P>* index)
{
    P* last = at;
    std::vector<P*> added;
    const P* h = from;
    for (uint32_t k = 0; k <= hole.pointCount; ++k, h = static_cast<const P*>(h->next)) {
        last = outer.InsertPointAfter(*h, last);
        added.push_back(last);
    }
    added.push_back(outer.InsertPointAfter(*at, last));
    if (index) {
        const P* e = hole.head;
        for (uint32_t k = 0; k < hole.pointCount; ++k, e = static_cast<const P*>(e->next))
            index->Remove(e);
        index->Touch(at);
        for (P* a : added)
            index->Append(a);
    }
}

} // namespace polygon2d_detail

// Finds the first pair (p on the outer contour, p2 on the hole, both in ring order from
// their heads) whose bridge lies inside both corners and crosses no edge of the border,
// and splices the hole in there; the hole is then removed from the border and deleted.
// False, nothing changed, when no pair qualifies. `index` (optional) holds every edge of
// the border and is kept up to date.
template <class Border, class Contour, class P = std::remove_pointer_t<decltype(Contour::head)>>
bool BridgeHole(Border& border, Contour& outer, Contour* hole, M2dEdgeIndex<P>* index = nullptr)
{
    P* p = outer.head;
    for (uint32_t i = 0; i < outer.pointCount; ++i, p = static_cast<P*>(p->next)) {
        const P* pp = static_cast<const P*>(p->previous);
        const double atP = CornerPseudoAngle(p, pp, static_cast<const P*>(p->next));
        P* p2 = hole->head;
        for (uint32_t k = 0; k < hole->pointCount; ++k, p2 = static_cast<P*>(p2->next)) {
            if (atP < CornerPseudoAngle(p, pp, p2))
                continue;
            const P* p2p = static_cast<const P*>(p2->previous);
            if (CornerPseudoAngle(p2, p2p, static_cast<const P*>(p2->next)) < CornerPseudoAngle(p2, p2p, p))
                continue;
            const bool crosses = index ? polygon2d_detail::BridgeCrossesIndexed(*index, p, p2)
                                       : BridgeCrossesContours(border, p, p2);
            if (crosses)
                continue;
            polygon2d_detail::SpliceHole(outer, p, *hole, p2, index);
            border.RemoveContour(hole, true);
            return true;
        }
    }
    return false;
}

// Marks outer contours, then bridges every hole it can into an outer contour that
// `pairs` (outer, hole) allows; holes without a bridge stay as contours of their own.
// After a bridge the holes are tried again from the list's head, as the grown outer
// contour may now reach a hole that failed before; while none has failed since the last
// such restart, every candidate before the bridged hole is gone, so the scan goes on
// from there with the same result.
template <class Border, class Pairs>
void MergeHoles(Border& border, Pairs&& pairs)
{
    using Contour = std::remove_pointer_t<decltype(border.head)>;
    using P = std::remove_pointer_t<decltype(Contour::head)>;
    border.MarkOuterContours();
    bool anyHole = false;
    size_t points = 0;
    for (Contour* c = border.head; c; c = c->next) {
        anyHole = anyHole || c->outer == 0;
        points += c->pointCount;
    }
    if (!anyHole)
        return;
    M2dEdgeIndex<P> index;
    const bool indexed = points > polygon2d_detail::EDGE_INDEX_FROM;
    if (indexed) {
        std::vector<P*> all;
        all.reserve(points);
        for (Contour* c = border.head; c; c = c->next)
            polygon2d_detail::CollectRing(*c, all);
        index.Build(all);
    }
    for (Contour* c = border.head; c; c = c->next) {
        if (c->outer == 0)
            continue;
        Contour* k = border.head;
        bool failed = false;
        while (k) {
            if (k->outer != 0 || !pairs(*c, *k)) {
                k = k->next;
                continue;
            }
            Contour* after = k->next;
            if (BridgeHole(border, *c, k, indexed ? &index : nullptr)) {
                k = failed ? border.head : after;
                failed = false;
            } else {
                failed = true;
                k = after;
            }
        }
    }
}

// Holes join outer contours of the same group.
template <class Border>
void MergeHoles(Border& border)
{
    MergeHoles(border, [](const auto& outer, const auto& hole) { return outer.group == hole.group; });
}

// Merges the holes, then clips every contour of more than two points, in border order.
// The contours are consumed. Empty when no contour has three points.
template <class Border, class D = decltype(std::remove_pointer_t<decltype(Border::head)>::head->data)>
std::vector<MPayloadTriangle<D>> Triangulate(Border& border)
{
    MergeHoles(border);
    size_t total = 0;
    for (auto* c = border.head; c; c = c->next)
        if (c->pointCount > 2)
            total += c->pointCount - 2;
    std::vector<MPayloadTriangle<D>> out;
    out.reserve(total);
    for (auto* c = border.head; c; c = c->next)
        EarClip(*c, out);
    return out;
}
