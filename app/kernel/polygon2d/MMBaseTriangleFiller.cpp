/*
 * Turns contours with holes into triangles: holes are first spliced into outer contours, so that
 * each ring can then be clipped ear by ear on its own. Fill drives both phases, and contours move
 * between the `contours` and `holes` borders on the way. The functors judge an ear by corner
 * measures, where 0 is a zero corner and 2 a straight one. Edge indexes for large inputs are
 * locals of the phase that builds them, so pointers to them are cleared before it ends.
 */
#include "kernel/polygon2d/MMBaseTriangleFiller.h"
#include <memory_resource>
#include <set>
#include <vector>
#include "kernel/polygon2d/MEarClipping.h"

namespace {

using P = MMFillerPoint;

const P* Prev(const P* p)
{
    return static_cast<const P*>(p->previous);
}
const P* Next(const P* p)
{
    return static_cast<const P*>(p->next);
}
double Measure(const P* p)
{
    return CornerPseudoAngle(p, Prev(p), Next(p));
}

} // namespace

bool MMBaseTriangleFiller::MAngleFunctor::Test(const MMFillerPoint* ear)
{
    // The outer comparison flips the result when m_passWhenEqual is false: with (2.0, false) a
    // measure of 2.0 gives true == false and fails, 1.5 gives false == false and passes.
    return (Measure(ear) == m_value) == m_passWhenEqual;
}

bool MMBaseTriangleFiller::MAngleGreaterThanFunctor::Test(const MMFillerPoint* ear)
{
    return Measure(ear) <= m_value;
}

bool MMBaseTriangleFiller::MAngleTestFunctor::Test(const MMFillerPoint* ear)
{
    const P* p = Prev(ear);
    const P* n = Next(ear);
    double a = Measure(p);
    double c = Measure(n);
    // A zero corner at a neighbour counts as a full 4, as the test d >= a would otherwise turn
    // down every d from 0 up.
    if (a == 0)
        a = 4;
    if (c == 0)
        c = 4;
    // d and f are the corners p and n would have with the ear gone. With a = 1.5, d = 1.0 passes,
    // while d = 1.5 fails because the corner did not shrink.
    const double d = CornerPseudoAngle(p, Prev(p), n);
    const double f = CornerPseudoAngle(n, p, Next(n));
    return !(d == 0 || f == 0 || d >= a || f >= c);
}

bool MMBaseTriangleFiller::MIntersectionTestFunctor::Test(const MMFillerPoint* ear)
{
    return !polygon2d_detail::DiagonalCrossesRing(Prev(ear), Next(ear), m_index);
}

MMBaseTriangleFiller::MMBaseTriangleFiller()
{
    tests.push_back(std::make_unique<MAngleGreaterThanFunctor>(2.0));
    tests.push_back(std::make_unique<MAngleTestFunctor>());
    tests.push_back(std::make_unique<MIntersectionTestFunctor>());
    tests.push_back(std::make_unique<MAngleFunctor>(2.0, false));
}

bool MMBaseTriangleFiller::Fill()
{
    triangles.clear();
    PrepareContours();
    for (MMFillerContour* c = contours.head; c; c = c->next)
        FillContour(*c);
    return true;
}

void MMBaseTriangleFiller::FindExtremePoint(MMFillerContour& contour, int mode)
{
    P* best = contour.head;
    P* p = contour.head;
    for (uint32_t i = 0; i < contour.pointCount; ++i, p = static_cast<P*>(p->next)) {
        const bool better = mode == 0 ? (p->x < best->x || (p->x == best->x && p->y < best->y))
                                      : (p->y < best->y || (p->y == best->y && p->x < best->x));
        if (better)
            best = p;
    }
    contour.head = best;
}

void MMBaseTriangleFiller::PrepareContours()
{
    contours.MarkOuterContours();
    for (MMFillerContour* c = contours.head; c; c = c->next)
        FindExtremePoint(*c, 0);
    for (MMFillerContour* c = contours.head; c;) {
        MMFillerContour* next = c->next;
        if (c->outer == 0) {
            contours.UnlinkContour(c);
            holes.AppendContour(c);
        }
        c = next;
    }
    if (!holes.head)
        return;

    M2dEdgeIndex<P> index;
    std::vector<P*> all;
    for (MMFillerBorder* b : {&contours, &holes})
        for (MMFillerContour* c = b->head; c; c = c->next)
            polygon2d_detail::CollectRing(*c, all);
    const bool indexed = all.size() > polygon2d_detail::EDGE_INDEX_FROM;
    if (indexed)
        index.Build(all);
    m_bridgeIndex = indexed ? &index : nullptr;
    for (MMFillerContour* outer = contours.head; outer; outer = outer->next) {
        uint32_t tries = 0;
        // A hole that cannot be bridged goes to the back of the queue, and the search for this
        // outer contour ends once all remaining holes have failed in a row. A success resets the
        // count, because the longer ring offers new points to holes that failed before.
        while (holes.head && tries < holes.contourCount) {
            MMFillerContour* hole = holes.head;
            if (hole->group == outer->group && BridgeHole(*outer, hole)) {
                tries = 0;
                continue;
            }
            holes.UnlinkContour(hole);
            holes.AppendContour(hole);
            ++tries;
        }
    }
    m_bridgeIndex = nullptr;
    while (MMFillerContour* hole = holes.head) {
        holes.UnlinkContour(hole);
        contours.AppendContour(hole);
    }
}

bool MMBaseTriangleFiller::BridgeHole(MMFillerContour& outer, MMFillerContour* hole)
{
    FindExtremePoint(*hole, 0);
    if (BridgeFrom(outer, hole))
        return true;
    FindExtremePoint(*hole, 1);
    return BridgeFrom(outer, hole);
}

bool MMBaseTriangleFiller::BridgeFrom(MMFillerContour& outer, MMFillerContour* hole)
{
    P* r = hole->head;
    const double atR = Measure(r);
    P* s = outer.head;
    for (uint32_t i = 0; i < outer.pointCount; ++i, s = static_cast<P*>(s->next)) {
        // The angle from the previous point to r must fit within the corner at s; a larger one
        // means the bridge would leave s outside that corner. The next check asks the same at r.
        if (CornerPseudoAngle(s, Prev(s), r) > Measure(s))
            continue;
        if (CornerPseudoAngle(r, Prev(r), s) > atR)
            continue;
        const bool crosses = m_bridgeIndex ? polygon2d_detail::BridgeCrossesIndexed(*m_bridgeIndex, s, r)
                                           : BridgeCrossesContours(contours, s, r) || BridgeCrossesContours(holes, s, r);
        if (crosses)
            continue;
        // The splice changes the ring being walked and its point count, so the loop must not go on
        // after it.
        polygon2d_detail::SpliceHole(outer, s, *hole, r, m_bridgeIndex);
        holes.RemoveContour(hole, true);
        return true;
    }
    return false;
}

void MMBaseTriangleFiller::FillContour(MMFillerContour& contour)
{
    uint32_t n = contour.pointCount;
    if (n <= 2)
        return;
    // Contours with outer == 0, such as holes left unbridged, are turned round so that the same
    // corner tests fit them. emit swaps the first two corners of each triangle to give back the
    // original direction.
    const bool reversed = contour.outer == 0;
    if (reversed)
        ReverseContour(contour);
    const auto emit = [&](const P* p, const P* e, const P* nx) {
        if (reversed)
            triangles.push_back({e->data, p->data, nx->data});
        else
            triangles.push_back({p->data, e->data, nx->data});
    };

    M2dEdgeIndex<P> index;
    const bool indexed = n > polygon2d_detail::EDGE_INDEX_FROM;
    if (indexed) {
        std::vector<P*> ring;
        ring.reserve(n);
        polygon2d_detail::CollectRing(contour, ring);
        index.Build(ring);
    }
    zeroCornerTest.SetEdgeIndex(indexed ? &index : nullptr);
    for (auto& t : tests)
        t->SetEdgeIndex(indexed ? &index : nullptr);

    // With an evaluator the ears wait in score order: best first, then larger x, larger y,
    // earlier in the ring from its head (not by address, so that runs repeat). Each entry
    // carries its point's score, position and ring place, so that ordering reads no point
    // (on large contours the points lie far apart in memory). The ring place stands in the
    // points' tags meanwhile; the tags of the points left are given back at the end.
    struct Ear {
        double score, x, y;
        int32_t place;
        P* point;
    };
    const auto better = [](const Ear& a, const Ear& b) {
        if (a.score != b.score)
            return a.score > b.score;
        if (a.x != b.x)
            return a.x > b.x;
        if (a.y != b.y)
            return a.y > b.y;
        return a.place < b.place;
    };
    const auto ear = [](P* p) { return Ear{p->data.score, p->x, p->y, p->tag, p}; };
    std::pmr::unsynchronized_pool_resource nodes;
    std::pmr::set<Ear, decltype(better)> order(better, &nodes);
    std::vector<int32_t> tags;
    P* current = contour.head;
    if (evaluator) {
        tags.reserve(n);
        P* p = contour.head;
        for (uint32_t i = 0; i < n; ++i, p = static_cast<P*>(p->next)) {
            tags.push_back(p->tag);
            p->tag = int32_t(i);
            p->data.score = evaluator->Evaluate(p);
            order.insert(ear(p));
        }
        current = order.begin()->point;
    }

    size_t active = tests.size();
    uint32_t failures = 0;
    while (n > 3) {
        P* e = current;
        P* p = static_cast<P*>(e->previous);
        P* nx = static_cast<P*>(e->next);
        // A zero corner is cut at once, without asking the other tests, which clears spikes that
        // those might refuse.
        bool pass = zeroCornerTest.Test(e);
        if (!pass) {
            pass = true;
            for (size_t k = 0; pass && k < active; ++k)
                pass = tests[k]->Test(e);
        }
        if (!pass) {
            ++failures;
            if (evaluator) {
                // The score and tag of e are unchanged since it was inserted, so its key still
                // finds it. After the worst ear the walk wraps round to the best.
                auto it = order.find(ear(e));
                ++it;
                current = (it == order.end() ? order.begin() : it)->point;
            } else {
                current = nx;
            }
            // By now every ear has failed under the current tests. With n = 5 and four tests, 20
            // failures in a row leave none in force and the 21st try passes, so the loop cannot
            // get stuck.
            if (failures >= n) {
                failures = 0;
                if (active > 0)
                    --active;
                if (evaluator)
                    current = order.begin()->point;
            }
            continue;
        }
        emit(p, e, nx);
        if (evaluator) {
            // All three keys go before any score changes, since the lookup uses the score now held
            // in the point. p and nx return below with fresh scores, as their corners have
            // changed.
            order.erase(ear(p));
            order.erase(ear(e));
            order.erase(ear(nx));
        }
        if (indexed)
            index.Remove(e);
        contour.RemovePoint(e);
        if (indexed)
            index.Touch(p); // p's edge now runs to nx
        --n;
        if (evaluator) {
            p->data.score = evaluator->Evaluate(p);
            nx->data.score = evaluator->Evaluate(nx);
            order.insert(ear(p));
            order.insert(ear(nx));
            current = order.begin()->point;
        } else {
            current = nx;
        }
        failures = 0;
        active = tests.size();
    }
    if (evaluator) {
        P* p = contour.head;
        // The tag holds the original ring place, so the lookup stays right with gaps: if places 0,
        // 2 and 4 are left of five, they read tags 0, 2 and 4.
        for (uint32_t i = 0; i < contour.pointCount; ++i, p = static_cast<P*>(p->next))
            p->tag = tags[size_t(p->tag)];
    }
    const P* e = contour.head;
    // The last three points are taken without a test: six points give three cut ears and this one,
    // four triangles.
    emit(Prev(e), e, Next(e));
    zeroCornerTest.SetEdgeIndex(nullptr);
    for (auto& t : tests)
        t->SetEdgeIndex(nullptr);
}
