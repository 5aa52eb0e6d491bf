/*
 * Sweeps a triangle's constraints through their points in the point order and collects the pairs
 * that share a point. Run merges the linked points with the crossings still queued and hands each
 * one to Event, which takes the segments through that point out of the status, reports their
 * meetings and puts back those that go on. CheckNeighbours then tests segments that have become
 * adjacent and may queue a crossing further ahead. The comparator reads the current point and
 * stamp from the sweep, so both must be set before the status is searched or changed.
 */
#include "kernel/boolean/arrangement/MrtContactSweep.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <stdexcept>

#include "kernel/boolean/arrangement/MrtPredicates.h"

// Bottom to top across the sweep line just after the current event; a point is equivalent
// to the segments that contain it.
struct MrtContactSweep::Order {
    using is_transparent = void;
    const MrtContactSweep* s;

    // -1 when p lies above r's line, +1 below, 0 on it.
    int Side(const Segment& r, const MrtRationalStlPoint& p) const
    {
        if (&p != s->m_point)
            return MrtOrientationOffEnds(p, *r.a, *r.b, s->m_g);
        // Segments begin with sideStamp 0 and the first event has stamp 1, so a side is computed
        // before it is ever reused.
        if (r.sideStamp != s->m_stamp) {
            // Cut points on the triangle's edges are the commonest points on a segment.
            const bool onEdge = s->m_pointEdge < 3 && r.c == s->m_edges[s->m_pointEdge];
            r.side = onEdge ? 0 : MrtOrientationOffEnds(p, *r.a, *r.b, s->m_g);
            r.sideStamp = s->m_stamp;
        }
        return r.side;
    }
    bool operator()(const Segment* r, const Segment* q) const
    {
        if (r == q)
            return false;
        const uint32_t now = s->m_stamp;
        const bool cr = r->stamp == now, cq = q->stamp == now;
        if (cr && cq) {
            // Both leave the event point: by direction, counter-clockwise is higher.
            const int o =
                r->b == q->b ? 0 : MrtOrientation(s->m_g.U(), s->m_g.V(), *s->m_point, *r->b, *q->b);
            // Overlapping segments have equal directions; without the number as tie-break the set
            // would take them as equivalent and refuse the second.
            return o != 0 ? o < 0 : r->number < q->number;
        }
        if (cr || cq) {
            // If r contains the event point and that point lies below q's line, Side gives +1 and
            // r sorts below q; with the roles swapped the sign is negated.
            const int o = cr ? Side(*q, *s->m_point) : -Side(*r, *s->m_point);
            return o != 0 ? o > 0 : r->number < q->number;
        }
        return MrtStatusLess(*r->c, *q->c, s->m_g);
    }
    bool operator()(const Segment* r, const MrtRationalStlPoint* p) const { return Side(*r, *p) < 0; }
    bool operator()(const MrtRationalStlPoint* p, const Segment* r) const { return Side(*r, *p) > 0; }
};

class MrtContactSweep::Status : public std::set<Segment*, Order, HvnRational::PoolAllocator<Segment*>> {
public:
    explicit Status(const MrtContactSweep* s) : std::set<Segment*, Order, HvnRational::PoolAllocator<Segment*>>(Order{s})
    {
    }
};

MrtContactSweep::MrtContactSweep(const MrtGraphPlane& g, const MrtPointLinksMap& links, size_t constraintCount,
                                 CrossingFunction crossing)
    : m_g(g), m_links(links), m_crossing(std::move(crossing))
{
    // Segments are referred to by address: no reallocation while the sweep runs.
    m_segments.reserve(constraintCount);
}

MrtContactSweep::~MrtContactSweep()
{
    delete m_status;
}

void MrtContactSweep::Run()
{
    m_status = new Status(this);
    auto link = m_links.begin();
    for (;;) {
        const bool haveLink = link != m_links.end();
        if (!haveLink && m_events.empty())
            break;
        // A queued crossing goes first only when it is strictly before the next linked point.
        // CheckNeighbours queues no crossing that is itself a linked point, so one point does not
        // come up twice.
        if (!m_events.empty() && (!haveLink || (*m_events.begin())->IsLess(*link->first))) {
            MrtRationalStlPoint* p = *m_events.begin();
            m_events.erase(m_events.begin());
            Event(p, nullptr);
        } else {
            Event(link->first, &link->second);
            ++link;
        }
    }
    // Overlapping constraints can be reported again at each event point they share, hence the
    // removal of duplicates.
    std::sort(m_pairs.begin(), m_pairs.end());
    m_pairs.erase(std::unique(m_pairs.begin(), m_pairs.end()), m_pairs.end());
}

namespace {

uint64_t PairKey(uint32_t n1, uint32_t n2)
{
    // Numbers 2 and 5 give 5 << 32 | 2 in either order. The widening must come before the shift,
    // which is undefined for a 32-bit value.
    return uint64_t(std::max(n1, n2)) << 32 | std::min(n1, n2);
}

} // namespace

mrt_constraint* MrtContactSweep::GetConstraint(uint32_t number) const
{
    return m_segments[number].c;
}

MrtRationalStlPoint* MrtContactSweep::FindCrossing(uint32_t n1, uint32_t n2) const
{
    const auto it = m_crossings.find(PairKey(n1, n2));
    return it == m_crossings.end() ? nullptr : it->second;
}

void MrtContactSweep::Report(const Segment& a, const Segment& b)
{
    if (a.c == b.c)
        return;
    m_pairs.push_back(PairKey(a.number, b.number));
}

void MrtContactSweep::Event(MrtRationalStlPoint* p, const MrtPointLinks* links)
{
    m_point = p;
    m_pointEdge = links ? links->cp->GetLocation() : 3;
    const uint32_t now = ++m_stamp;
    if (links) {
        // An entering constraint was numbered at its first point, which is earlier in the order,
        // so its index already leads to its segment.
        for (mrt_constraint* c : links->entering)
            m_segments[c->index].endStamp = now;
    }

    // The segments through the point, and their neighbours outside.
    auto [lo, hi] = m_status->equal_range(p);
    // Both neighbours are read before the erase, which invalidates lo when the range is not empty.
    Segment* below = lo == m_status->begin() ? nullptr : *std::prev(lo);
    Segment* above = hi == m_status->end() ? nullptr : *hi;
    m_through.clear();
    m_bundle.clear();
    for (auto it = lo; it != hi; ++it)
        ((*it)->endStamp == now ? m_bundle : m_through).push_back(*it);
    m_status->erase(lo, hi);

    m_starting.clear();
    const uint32_t firstNew = uint32_t(m_segments.size());
    if (links) {
        for (mrt_constraint* c : links->leaving) {
            // Throws instead of growing, as a reallocation would leave the status and the scratch
            // lists with dangling pointers.
            if (m_segments.size() == m_segments.capacity())
                throw std::logic_error("more constraints than counted");
            const uint32_t n = uint32_t(m_segments.size());
            m_segments.push_back(Segment{c, c->first->point, c->second->point, n});
            c->index = n;
            m_starting.push_back(&m_segments.back());
        }
    }

    // Whatever passes through the point meets everything else there; segments that only
    // start or end there share that end and nothing more, unless they overlap.
    for (size_t i = 0; i < m_through.size(); ++i) {
        // With two segments passing, one ending and one starting here, this reports 1 + 2 + 2 = 5
        // pairs; the ending and the starting one are not paired with each other.
        for (size_t j = i + 1; j < m_through.size(); ++j)
            Report(*m_through[i], *m_through[j]);
        for (Segment* e : m_bundle)
            Report(*m_through[i], *e);
        for (Segment* s : m_starting)
            Report(*m_through[i], *s);
    }
    if (links && links->leaving.empty() && links->entering.empty()) {
        for (Segment* t : m_through)
            m_isolated.emplace_back(p, t->c);
    }

    // Passing segments swap their order at the point, so they are inserted anew. The stamp is part
    // of the sort key and may change only while a segment is out of the status.
    for (Segment* t : m_through) {
        t->stamp = now;
        m_status->insert(t);
    }
    for (Segment* s : m_starting) {
        s->stamp = now;
        m_status->insert(s);
    }
    // Nothing goes on from here, so the segments below and above the point are now adjacent.
    if (m_through.empty() && m_starting.empty()) {
        CheckNeighbours(below, above, p);
        return;
    }
    auto [first, last] = m_status->equal_range(p);
    if (m_starting.size() > 1) {
        // Segments starting here in one direction overlap: runs of equal direction.
        for (auto run = first; run != last;) {
            // The status sorts segments at the point by direction, so those of equal direction lie
            // side by side. A shared second end settles the question without the exact test.
            auto end = std::next(run);
            while (end != last && ((*end)->b == (*run)->b ||
                                   MrtOrientation(m_g.U(), m_g.V(), *p, *(*run)->b, *(*end)->b) == 0))
                ++end;
            for (auto x = run; x != end; ++x) {
                for (auto y = std::next(x); y != end; ++y) {
                    // Pairs with a passing segment were reported above; only two that both start
                    // here are left.
                    if ((*x)->number >= firstNew && (*y)->number >= firstNew)
                        Report(**x, **y);
                }
            }
            run = end;
        }
    }
    // At least one segment was inserted at the point, so the range is not empty and both its ends
    // can be read.
    CheckNeighbours(below, *first, p);
    CheckNeighbours(*std::prev(last), above, p);
}

void MrtContactSweep::CheckNeighbours(Segment* below, Segment* above, MrtRationalStlPoint* p)
{
    if (!below || !above)
        return;
    const mrt_constraint& x = *below->c;
    const mrt_constraint& y = *above->c;
    // Constraints with a common end cannot cross properly elsewhere.
    if (x.first == y.first || x.first == y.second || x.second == y.first || x.second == y.second)
        return;
    const int o1 = MrtOrientationOffEnds(*above->a, *below->a, *below->b, m_g);
    const int o2 = MrtOrientationOffEnds(*above->b, *below->a, *below->b, m_g);
    // Sides 1 and -1 multiply to -1, a proper crossing of the line. A 0 means an end touches it,
    // and that contact is found at the end's own event.
    if (o1 * o2 != -1)
        return;
    const int p1 = MrtOrientationOffEnds(*below->a, *above->a, *above->b, m_g);
    const int p2 = MrtOrientationOffEnds(*below->b, *above->a, *above->b, m_g);
    if (p1 * p2 != -1)
        return;
    // Two segments can become neighbours again later; their crossing is made only once.
    if (FindCrossing(below->number, above->number))
        return;
    MrtRationalStlPoint* c = m_crossing(*below->c, *above->c);
    m_crossings.emplace(PairKey(below->number, above->number), c);
    // A crossing at or before p needs no event any more, and one on a linked point is handled when
    // that point's turn comes. Either way it stays on record for FindCrossing.
    if (!p->IsLess(*c) || m_links.count(c))
        return;
    m_events.insert(c);
}
