#pragma once
// Triangulation of a set of planar contours with holes by bridges and ear clipping. Outer
// contours run clockwise (y upwards, a trapezoid sum of 0 or more); a counter-clockwise
// contour of the same group is a hole, joined to the first outer contour that admits a
// bridge. The result is the payloads of the triangles' corners, three per triangle.
//
// Works on any M3dBorder whose contours have `outer` and `group` bytes and whose points
// carry x, y, a payload `data` and a `tag`; the contours' points are used up (every
// clipped point goes back to its contour's pool).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <unordered_map>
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

// The segments of a contour set (a point and the one after it) in a uniform grid of about
// one cell per point, each listed in every cell its box touches, so that a crossing test
// looks only at the segments near the tested one.
template <class P>
class ContourSegmentGrid {
public:
    template <class Border>
    explicit ContourSegmentGrid(const Border& set)
    {
        Build([&](auto visit) {
            for (auto* c = set.head; c; c = c->next)
                visit(*c);
        });
    }
    // Over one contour whose points go one by one (Remove) while the segment before each
    // gone point changes (Update).
    struct OneContour {};
    template <class Contour>
    ContourSegmentGrid(OneContour, const Contour& contour, uint32_t fewestPoints) : m_tracked(true)
    {
        if (contour.pointCount >= fewestPoints)
            Build([&](auto visit) { visit(contour); });
    }

    // The point is gone: its segment is asked no more.
    void Remove(const P* point)
    {
        if (const auto it = m_ids.find(point); it != m_ids.end())
            m_removed[it->second] = 1;
    }
    // The segment from the point to its next one is listed where it now runs.
    void Update(const P* point)
    {
        const auto it = m_ids.find(point);
        if (!m_ready || it == m_ids.end())
            return;
        const P* e = static_cast<const P*>(point->next);
        ForCells(point->x, point->y, e->x, e->y, 0, [&](size_t cell) {
            m_cells[cell].push_back({point, it->second});
            return true;
        });
    }

    // Whether `hit` holds for a segment listed near the segment from (ax, ay) to (bx, by):
    // every segment that could cross it is asked, each once.
    template <class F>
    bool AnyNear(double ax, double ay, double bx, double by, F hit)
    {
        ++m_query;
        return !ForCells(ax, ay, bx, by, 1, [&](size_t cell) {
            for (const auto& [segment, id] : m_cells[cell]) {
                if (m_stamps[id] == m_query || m_removed[id])
                    continue;
                m_stamps[id] = m_query;
                if (hit(segment))
                    return false;
            }
            return true;
        });
    }
    bool IsReady() const { return m_ready; }

private:
    template <class Visit>
    void Build(Visit contours)
    {
        size_t n = 0;
        contours([&](const auto& c) {
            const P* r = c.head;
            for (uint32_t k = 0; k < c.pointCount; ++k, r = static_cast<const P*>(r->next)) {
                m_minX = std::min(m_minX, double(r->x)), m_maxX = std::max(m_maxX, double(r->x));
                m_minY = std::min(m_minY, double(r->y)), m_maxY = std::max(m_maxY, double(r->y));
                ++n;
            }
        });
        if (n == 0 || !(m_maxX >= m_minX) || !(m_maxY >= m_minY))
            return;
        const double side = std::max(1.0, std::ceil(std::sqrt(double(n))));
        m_cell = std::max(m_maxX - m_minX, m_maxY - m_minY) / std::min(side, 4096.0);
        if (!(m_cell > 0) || !std::isfinite(m_cell))
            m_cell = 1;
        m_nx = Index(m_maxX, m_minX) + 1;
        m_ny = Index(m_maxY, m_minY) + 1;
        m_cells.assign(size_t(m_nx) * size_t(m_ny), {});
        uint32_t id = 0;
        contours([&](const auto& c) {
            const P* r = c.head;
            for (uint32_t k = 0; k < c.pointCount; ++k, r = static_cast<const P*>(r->next), ++id) {
                const P* e = static_cast<const P*>(r->next);
                if (m_tracked)
                    m_ids.emplace(r, id);
                ForCells(r->x, r->y, e->x, e->y, 0, [&](size_t cell) {
                    m_cells[cell].push_back({r, id});
                    return true;
                });
            }
        });
        m_stamps.assign(id, 0);
        m_removed.assign(id, 0);
        m_ready = true;
    }

    // The cells the segment passes through, column by column from its first end
    // (`columnSlack` more on either side), each column's rows widened by one against the
    // rounding of its span's ends, while `f` asks for more. False when `f` stopped.
    template <class F>
    bool ForCells(double ax, double ay, double bx, double by, int32_t columnSlack, F f) const
    {
        const double lx = std::min(ax, bx), hx = std::max(ax, bx);
        const int32_t c0 = std::max(Index(lx, m_minX) - columnSlack, 0);
        const int32_t c1 = std::min(Index(hx, m_minX) + columnSlack, m_nx - 1);
        const bool forward = ax <= bx;
        for (int32_t step = 0; step <= c1 - c0; ++step) {
            const int32_t col = forward ? c0 + step : c1 - step;
            // The segment's y over the column's x span (at its nearer end where it misses).
            double ya = ay, yb = by;
            if (ax != bx) {
                const double sx0 = std::clamp(m_minX + col * m_cell, lx, hx);
                const double sx1 = std::clamp(m_minX + (col + 1) * m_cell, lx, hx);
                ya = ay + (by - ay) * ((sx0 - ax) / (bx - ax));
                yb = ay + (by - ay) * ((sx1 - ax) / (bx - ax));
            }
            const int32_t r0 = std::max(Index(std::min(ya, yb), m_minY) - 1, 0);
            const int32_t r1 = std::min(Index(std::max(ya, yb), m_minY) + 1, m_ny - 1);
            // Rows from the end nearer the first end too.
            const bool up = ay <= by;
            for (int32_t k = 0; k <= r1 - r0; ++k)
                if (!f(size_t(up ? r0 + k : r1 - k) * size_t(m_nx) + size_t(col)))
                    return false;
        }
        return true;
    }

    int32_t Index(double v, double origin) const
    {
        const double i = std::floor((v - origin) / m_cell);
        return i <= 0 ? 0 : i >= 1e9 ? 1000000000 : int32_t(i);
    }

    double m_minX = std::numeric_limits<double>::max(), m_maxX = -std::numeric_limits<double>::max();
    double m_minY = std::numeric_limits<double>::max(), m_maxY = -std::numeric_limits<double>::max();
    double m_cell = 1;
    int32_t m_nx = 0, m_ny = 0;
    std::vector<std::vector<std::pair<const P*, uint32_t>>> m_cells;
    std::vector<uint32_t> m_stamps;
    std::vector<uint8_t> m_removed;
    std::unordered_map<const P*, uint32_t> m_ids; // while points are tracked
    uint32_t m_query = 0;
    bool m_tracked = false;
    bool m_ready = false;
};

template <class P>
bool BridgeCrossesSegment(const P* p, const P* s, const P* r)
{
    if (r == p || r == p->previous || r == s || r == s->previous)
        return false;
    const P* n = static_cast<const P*>(r->next);
    return SegmentsCross<double>(p->x, p->y, s->x, s->y, r->x, r->y, n->x, n->y);
}

template <class Border, class P>
bool BridgeCrossesContours(const P* p, const P* s, const Border& set, ContourSegmentGrid<P>& grid)
{
    if (grid.IsReady())
        return grid.AnyNear(p->x, p->y, s->x, s->y, [&](const P* r) { return BridgeCrossesSegment(p, s, r); });
    for (auto* c = set.head; c; c = c->next) {
        const P* r = c->head;
        for (uint32_t k = 0; k < c->pointCount; ++k, r = static_cast<const P*>(r->next))
            if (BridgeCrossesSegment(p, s, r))
                return true;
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
    // The set stays as it is until a bridge is made: one grid serves every candidate.
    ContourSegmentGrid<P> grid(set);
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
            if (BridgeCrossesContours(p, s, set, grid))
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
    // Small rings are scanned whole; larger ones look up the segments near each new edge.
    ContourSegmentGrid<P> grid(typename ContourSegmentGrid<P>::OneContour{}, c, 64);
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
                    // No segment of the ring may cross the new edge (those at its ends aside).
                    const auto crosses = [&](const P* o) {
                        const P* on = static_cast<const P*>(o->next);
                        auto same = [](const P* a, const P* b) { return a->x == b->x && a->y == b->y; };
                        if (same(o, h) || same(o, sn) || same(on, h) || same(on, sn))
                            return false;
                        return SegmentsCross<double>(h->x, h->y, sn->x, sn->y, o->x, o->y, on->x, on->y);
                    };
                    if (grid.IsReady()) {
                        accept = !grid.AnyNear(h->x, h->y, sn->x, sn->y, crosses);
                    } else {
                        const P* o = h;
                        for (uint32_t k = 0; k < n && accept; ++k, o = static_cast<const P*>(o->next))
                            accept = !crosses(o);
                    }
                }
                clip = accept && (i >= n || t0 != 2);
            }
            if (clip) {
                out.push_back(h->data);
                out.push_back(s->data);
                out.push_back(sn->data);
                c.head = h;
                grid.Remove(s);
                c.RemovePoint(s);
                grid.Update(h);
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
