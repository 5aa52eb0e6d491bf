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
// Integer rings are decided exactly: in 64 bits while every coordinate lies within 2^30 of
// zero (the products of the differences then stay below 2^62), else in 128 bits.
template <class P>
bool SegmentsCross(const P* e, const P* a, const P* b)
{
    if constexpr (std::is_integral_v<decltype(e->x)>) {
        const P* f = e->next;
        const auto small = [](int64_t v) { return uint64_t(v + (int64_t(1) << 30)) < (uint64_t(1) << 31); };
        if (small(e->x) && small(e->y) && small(f->x) && small(f->y) && small(a->x) && small(a->y) && small(b->x) &&
            small(b->y))
            return SegmentsCross<int64_t>(e->x, e->y, f->x, f->y, a->x, a->y, b->x, b->y);
        return SegmentsCross<__int128>(e->x, e->y, f->x, f->y, a->x, a->y, b->x, b->y);
    } else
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
        if (indexed)
            index.Remove(q);
        contour.RemovePoint(q);
        if (indexed)
            index.Touch(h); // h's edge now runs to r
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

// The edge that last blocked a bridge from p (see below), while it is still in the index.
template <class P>
const P* CachedBlocker(const M2dEdgeIndex<P>& index, const PointerSlots& blockers, const P* p)
{
    uint32_t at = 0;
    return blockers.Find(p, at) ? index.Edge(at) : nullptr;
}

// Whether that edge blocks p-q too.
template <class P>
bool BlockerCrosses(const P* e, const P* p, const P* q)
{
    return e && e != p && e != p->previous && e != q && e != q->previous && SegmentsCross(e, p, q);
}

// The same question through an index of every edge of the border. `blockers` (optional)
// keeps, per bridge start, where the edge that last blocked a bridge from it is kept: the
// walk over the outer ring tries the same points hole after hole, and what hid one hole
// from a point mostly hides the next one too. That edge is tried first, and only while it
// is still in the index, so the answer stays the index's.
template <class P>
bool BridgeCrossesIndexed(const M2dEdgeIndex<P>& index, const P* p, const P* q, PointerSlots* blockers = nullptr)
{
    const auto blocks = [&](const P* e) {
        if (e == p || e == p->previous || e == q || e == q->previous)
            return false;
        return SegmentsCross(e, p, q);
    };
    if (blockers && BlockerCrosses(CachedBlocker(index, *blockers, p), p, q))
        return true;
    uint32_t at = 0;
    const P* found = nullptr;
    const bool crosses = index.Query(p->x, p->y, q->x, q->y, [&](const P* e) {
        if (!blocks(e))
            return false;
        found = e;
        return true;
    });
    if (crosses && blockers && index.Position(found, at))
        blockers->Put(p, at);
    return crosses;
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
bool BridgeHole(Border& border, Contour& outer, Contour* hole, M2dEdgeIndex<P>* index = nullptr,
                polygon2d_detail::PointerSlots* blockers = nullptr)
{
    // The hole's own corners do not change while its bridge is sought.
    std::vector<double> corners(hole->pointCount);
    P* c = hole->head;
    for (uint32_t k = 0; k < hole->pointCount; ++k, c = static_cast<P*>(c->next))
        corners[k] = CornerPseudoAngle(c, static_cast<const P*>(c->previous), static_cast<const P*>(c->next));
    P* p = outer.head;
    for (uint32_t i = 0; i < outer.pointCount; ++i, p = static_cast<P*>(p->next)) {
        const P* pp = static_cast<const P*>(p->previous);
        double atP = -1; // taken when a pair first gets past the blocker
        const P* blocker = index && blockers ? polygon2d_detail::CachedBlocker(*index, *blockers, p) : nullptr;
        P* p2 = hole->head;
        for (uint32_t k = 0; k < hole->pointCount; ++k, p2 = static_cast<P*>(p2->next)) {
            // The three tests are independent: the cheap look at the last blocker goes first.
            if (polygon2d_detail::BlockerCrosses(blocker, p, p2))
                continue;
            if (atP < 0)
                atP = CornerPseudoAngle(p, pp, static_cast<const P*>(p->next));
            if (atP < CornerPseudoAngle(p, pp, p2))
                continue;
            if (corners[k] < CornerPseudoAngle(p2, static_cast<const P*>(p2->previous), p))
                continue;
            const bool crosses = index ? polygon2d_detail::BridgeCrossesIndexed(*index, p, p2, blockers)
                                       : BridgeCrossesContours(border, p, p2);
            if (crosses) {
                if (index && blockers)
                    blocker = polygon2d_detail::CachedBlocker(*index, *blockers, p);
                continue;
            }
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
    polygon2d_detail::PointerSlots blockers;
    const bool indexed = points > polygon2d_detail::EDGE_INDEX_FROM;
    if (indexed) {
        std::vector<P*> all;
        all.reserve(points);
        for (Contour* c = border.head; c; c = c->next)
            polygon2d_detail::CollectRing(*c, all);
        index.Build(all);
        blockers.Reset(points);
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
            if (BridgeHole(border, *c, k, indexed ? &index : nullptr, indexed ? &blockers : nullptr)) {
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

// Merges the holes (a hole joins an outer contour that `pairs` (outer, hole) accepts), then
// clips every contour of more than two points, in border order. The contours are consumed.
// Empty when no contour has three points.
template <class Border, class Pairs,
          class D = decltype(std::remove_pointer_t<decltype(Border::head)>::head->data)>
std::vector<MPayloadTriangle<D>> Triangulate(Border& border, Pairs&& pairs)
{
    MergeHoles(border, pairs);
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

// The same with holes joining outer contours of their own group.
template <class Border, class D = decltype(std::remove_pointer_t<decltype(Border::head)>::head->data)>
std::vector<MPayloadTriangle<D>> Triangulate(Border& border)
{
    return Triangulate(border, [](const auto& outer, const auto& hole) { return outer.group == hole.group; });
}
