/*
 * Turns loops and fins into ordered sweep edges and answers the sweep's questions about them.
 * AddLoops gives each edge its loop, its index and its touching flags, and the intersection check
 * uses these to tell an allowed contact from a crossing. The containment check runs when an edge
 * is inserted and compares the loops along a vertical line through the edge's first point. It
 * relies on SetEnds having put the leftmost end first and on the outer loop being met before its
 * holes.
 */
#include "cad/correction/MCAD2dSweep.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "cad/loops/MCADLoopSegmentIterator.h"
#include "kernel/geometry/predicates/PlanarPredicates.h"

namespace {

bool Lower(const MCADUV& a, const MCADUV& b)
{
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}

bool Same(const MCADUV& a, const MCADUV& b)
{
    return a.x == b.x && a.y == b.y;
}

bool Touching(const MCADUVLoopPoint& p)
{
    return (p.GetPointFlags() & 0x2000000u) != 0;
}

} // namespace

MCAD2dEdge::MCAD2dEdge(const MCADUV& a, const MCADUV& b, bool closing, bool touchA, bool touchB, MCADLoop* loop,
                       int32_t segmentIndex)
    : m_closing(closing), m_loop(loop), m_segmentIndex(segmentIndex)
{
    group = 0;
    SetEnds(a, b, touchA, touchB);
}

void MCAD2dEdge::SetEnds(const MCADUV& a, const MCADUV& b, bool touchA, bool touchB)
{
    if (Lower(a, b)) {
        first = a;
        second = b;
        m_touchFirst = touchA;
        m_touchSecond = touchB;
    } else {
        first = b;
        second = a;
        m_touchFirst = touchB;
        m_touchSecond = touchA;
    }
}

// These edges carry no loop and the index -1, so the intersection check gives them the plain
// segment test even where they share an end. A fin with fewer than two points adds nothing.
void MCAD2dSweepAlgorithm::AddFin(const MCADFin& fin)
{
    const std::vector<MCADUVLoopPoint>& points = fin.Points();
    for (size_t i = 1; i < points.size(); ++i) {
        const MCADUVLoopPoint& a = points[i - 1];
        const MCADUVLoopPoint& b = points[i];
        // A repeated point whose flags differ still gets an edge, which then has no length.
        if (a.SameStrict(b) && a.GetPointFlags() == b.GetPointFlags())
            continue;
        AddEdge(new MCAD2dEdge({a.m_u, a.m_v}, {b.m_u, b.m_v}, false, false, false, nullptr, -1));
    }
}

void AddLoops(MCAD2dSweepAlgorithm& sweep, MCADLoopList& loops)
{
    for (AHandle<MCADLoop>& loop : loops) {
        if (!loop || !loop->HasAtLeastPoints(4))
            continue;
        MCAD2dEdge* last = nullptr;
        // Counts from 1 and goes up with each segment; the neighbour test in IntersectsLoopEdges
        // depends on these numbers having no gaps.
        int32_t index = 1;
        for (MCADLoopSegmentIterator s(loop.Get(), false); !s.IsAtEnd(); s.Next(), ++index) {
            const MCADUVLoopPoint& a = *s.Start();
            const MCADUVLoopPoint& b = *s.End();
            last = new MCAD2dEdge({a.m_u, a.m_v}, {b.m_u, b.m_v}, false, Touching(a), Touching(b), loop.Get(), index);
            sweep.AddEdge(last);
        }
        // The walk ends with the segment back to the loop's first point.
        if (last)
            last->m_closing = true;
    }
}

bool MCAD2dSweepAlgorithmNotifierIntersectionCheck::EdgesIntersect(const M2dSweepAlgorithmEdge& edge,
                                                                   const M2dSweepAlgorithmEdge& active)
{
    // An edge of another type has no loop data, so the pair goes to the base class's test.
    const auto* e = dynamic_cast<const MCAD2dEdge*>(&edge);
    const auto* a = dynamic_cast<const MCAD2dEdge*>(&active);
    if (!e || !a)
        return M2dSweepAlgorithmNotifierIntersectionCheck::EdgesIntersect(edge, active);
    return IntersectsLoopEdges(*e, *a);
}

bool MCAD2dSweepAlgorithmNotifierIntersectionCheck::IntersectsLoopEdges(const MCAD2dEdge& edge,
                                                                        const MCAD2dEdge& active) const
{
    constexpr double kTolerance = 3.140185e-16;
    const bool fromLoops = edge.m_segmentIndex != -1 && active.m_segmentIndex != -1;
    // The loop rules below only concern two loop edges that share an end; other pairs are tested
    // geometrically.
    if (!EdgesShareEndPoint(edge, active) || !fromLoops)
        return SegmentsIntersect2D(active.first, active.second, edge.first, edge.second, kTolerance);
    if (edge.m_loop == active.m_loop) {
        // The closing segment and segment 1 are neighbours although their indices are far apart:
        // in a loop of five segments, 5 and 1 differ by 4.
        const bool wrap =
            (edge.m_closing && active.m_segmentIndex == 1) || (active.m_closing && edge.m_segmentIndex == 1);
        if (wrap || std::abs(edge.m_segmentIndex - active.m_segmentIndex) == 1)
            return false;
    }
    // Loop edges that share an end without being neighbours count as crossing unless the flags of
    // edge mark the contact as touching. Where one edge starts at the other's end, both of its
    // flags must be set.
    bool touching = false;
    if (Same(active.first, edge.first))
        touching = edge.m_touchFirst;
    else if (Same(active.second, edge.first) || Same(edge.second, active.first))
        touching = edge.m_touchFirst && edge.m_touchSecond;
    else if (Same(edge.second, active.second))
        touching = edge.m_touchSecond;
    return !touching;
}

bool MCAD2dSweepAlgorithmNotifierContainmentCheck::OnInsertEdge(const M2dSweepActiveEdges& active,
                                                                const M2dSweepAlgorithmEdge& edge)
{
    const auto* e = dynamic_cast<const MCAD2dEdge*>(&edge);
    return !e || CheckContainment(active, *e);
}

bool MCAD2dSweepAlgorithmNotifierContainmentCheck::CheckContainment(const M2dSweepActiveEdges& active,
                                                                    const MCAD2dEdge& edge)
{
    // A loop is recorded only after it has passed, so its later edges skip the test.
    if (m_seenLoops.count(edge.m_loop))
        return true;
    const double u = edge.first.x;
    // (v, loop); a stable sort keeps equal values in the order met.
    std::vector<std::pair<double, const MCADLoop*>> crossings{{edge.first.y, edge.m_loop}, {edge.first.y, edge.m_loop}};
    for (const M2dSweepAlgorithmEdge* other : active) {
        const double ua = other->first.x, va = other->first.y, ub = other->second.x, vb = other->second.y;
        // A vertical edge has no single crossing with the line and would divide by zero below.
        if (ua == ub)
            continue;
        const auto* loopEdge = dynamic_cast<const MCAD2dEdge*>(other);
        // Interpolates v at u: an edge from (0, 0) to (4, 8) gives 2 at u = 1.
        crossings.emplace_back(va + (vb - va) / (ua - ub) * (ua - u), loopEdge ? loopEdge->m_loop : nullptr);
    }
    std::stable_sort(crossings.begin(), crossings.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const MCADLoop* outer = crossings.front().second;
    // The lowest and highest crossing must belong to the same loop, and to the one found before. A
    // second loop beside the outer one would be its own outermost loop and fails here.
    if (crossings.back().second != outer || (m_outerLoop && m_outerLoop != outer))
        return false;
    m_outerLoop = outer;
    const size_t inner = crossings.size() - 2;
    if (inner % 2 != 0)
        return false;
    for (size_t i = 1; i + 1 < crossings.size(); i += 2)
        if (crossings[i].second != crossings[i + 1].second)
            return false;
    m_seenLoops.insert(edge.m_loop);
    return true;
}
