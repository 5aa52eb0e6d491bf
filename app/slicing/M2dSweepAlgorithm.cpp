#include "slicing/sections/M2dSweepAlgorithm.h"
#include <algorithm>
#include "kernel/geometry/predicates/PlanarPredicates.h"

namespace {

// An event with the keys of its order copied in; only events at one point read their edges.
struct Event {
    MMPoint2d<double> point;
    uint32_t group;
    uint32_t code; // edge number x 2, + 1 for the end event
    uint32_t Edge() const { return code >> 1; }
    bool IsEnd() const { return code & 1; }
};

inline double Cross(const MMPoint2d<double>& a, const MMPoint2d<double>& b) { return a.x * b.y - a.y * b.x; }

// Groups in ascending order; within a group by X, then Y; at one point end events first,
// start events turning counter-clockwise, end events clockwise.
struct EventOrder {
    const std::vector<M2dSweepAlgorithmEdge*>& edges;

    bool operator()(const Event& a, const Event& b) const
    {
        if (a.group != b.group)
            return a.group < b.group;
        if (a.point.x != b.point.x)
            return a.point.x < b.point.x;
        if (a.point.y != b.point.y)
            return a.point.y < b.point.y;
        if (a.IsEnd() != b.IsEnd())
            return a.IsEnd();
        const M2dSweepAlgorithmEdge& ea = *edges[a.Edge()];
        const M2dSweepAlgorithmEdge& eb = *edges[b.Edge()];
        if (a.IsEnd())
            return Cross(ea.first - a.point, eb.first - b.point) < 0;
        return Cross(ea.second - a.point, eb.second - b.point) > 0;
    }
};

} // namespace

bool M2dSweepAlgorithmNotifierBase::OnRemoveEdge(const M2dSweepActiveEdges&, const M2dSweepAlgorithmEdge&)
{
    return true;
}

bool M2dSweepAlgorithmNotifierBase::OnGroupChange(const M2dSweepAlgorithmEdge*, const M2dSweepAlgorithmEdge*)
{
    return true;
}

bool M2dSweepAlgorithmNotifierBase::GetResult() { return true; }

bool EdgesShareEndPoint(const M2dSweepAlgorithmEdge& a, const M2dSweepAlgorithmEdge& b)
{
    return a.first == b.first || a.first == b.second || a.second == b.first || a.second == b.second;
}

bool M2dSweepAlgorithmNotifierIntersectionCheck::EdgesIntersect(const M2dSweepAlgorithmEdge& a,
                                                                const M2dSweepAlgorithmEdge& b)
{
    if (EdgesShareEndPoint(a, b))
        return false;
    return SegmentsIntersect2D(a.first, a.second, b.first, b.second, 3.140185e-16);
}

bool M2dSweepAlgorithmNotifierIntersectionCheck::OnInsertEdge(const M2dSweepActiveEdges& active,
                                                              const M2dSweepAlgorithmEdge& edge)
{
    for (const M2dSweepAlgorithmEdge* other : active)
        if (EdgesIntersect(edge, *other))
            return false;
    return true;
}

M2dSweepAlgorithm::~M2dSweepAlgorithm()
{
    for (M2dSweepAlgorithmEdge* e : m_edges)
        delete e;
}

bool M2dSweepAlgorithm::AddEdge(M2dSweepAlgorithmEdge* edge)
{
    m_edges.push_back(edge);
    return true;
}

bool M2dSweepAlgorithm::Run()
{
    // Events number their edges in 31 bits.
    if (!m_notifier || m_edges.size() >= (size_t(1) << 31))
        return false;
    const uint32_t n = uint32_t(m_edges.size());
    std::vector<Event> events;
    events.reserve(size_t(n) * 2);
    for (uint32_t i = 0; i < n; ++i) {
        const M2dSweepAlgorithmEdge& e = *m_edges[i];
        events.push_back({e.first, e.group, 2 * i});
        events.push_back({e.second, e.group, 2 * i + 1});
    }
    // A merge sort stays within bounds even when bad input (NaN, reversed edges) leaves the
    // order inconsistent.
    std::stable_sort(events.begin(), events.end(), EventOrder{m_edges});
    if (events.empty())
        return m_notifier->GetResult();

    // Where each edge stands in the active set: kNotActive before its start, kEnded after
    // its end.
    constexpr uint32_t kNotActive = 0xFFFFFFFFu, kEnded = 0xFFFFFFFEu;
    std::vector<uint32_t> slot(n, kNotActive);
    M2dSweepActiveEdges active;
    if (!m_notifier->OnGroupChange(nullptr, m_edges[events.front().Edge()]))
        return false;
    const M2dSweepAlgorithmEdge* previous = nullptr;
    for (const Event& e : events) {
        M2dSweepAlgorithmEdge* edge = m_edges[e.Edge()];
        if (previous && previous->group != edge->group && !m_notifier->OnGroupChange(previous, edge))
            return false;
        previous = edge;
        if (e.IsEnd()) {
            const uint32_t s = slot[e.Edge()];
            // A zero-length edge ends before it starts: it is then tested, never kept.
            if (s == kNotActive) {
                slot[e.Edge()] = kEnded;
                continue;
            }
            const uint32_t last = uint32_t(active.m_edges.size() - 1);
            active.m_edges[s] = active.m_edges[last];
            active.m_ids[s] = active.m_ids[last];
            slot[active.m_ids[s]] = s;
            slot[e.Edge()] = kEnded;
            active.m_edges.pop_back();
            active.m_ids.pop_back();
            if (!m_notifier->OnRemoveEdge(active, *edge))
                return false;
            continue;
        }
        if (!m_notifier->OnInsertEdge(active, *edge))
            return false;
        if (slot[e.Edge()] == kEnded) {
            if (!m_notifier->OnRemoveEdge(active, *edge))
                return false;
            continue;
        }
        slot[e.Edge()] = uint32_t(active.m_edges.size());
        active.m_edges.push_back(edge);
        active.m_ids.push_back(e.Edge());
    }
    if (!m_notifier->OnGroupChange(previous, nullptr))
        return false;
    return m_notifier->GetResult();
}
