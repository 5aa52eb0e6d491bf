/*
 * Sweeps ascending parallel lines across a set of edges and pairs the crossings into hatch
 * segments. HatchContourList turns contours into line coordinates, feeds the edges to a
 * ScanLineSweep and turns each pair of crossings back into x and y. The sweep only moves its two
 * cursors forward, so a line below an earlier one would get wrong crossings.
 */
#include "kernel/polygon2d/ScanLines.h"

#include <algorithm>
#include <cmath>

namespace {

double Low(const ScanEdge& e) { return std::min(e.a0, e.a1); }
double High(const ScanEdge& e) { return std::max(e.a0, e.a1); }

constexpr uint32_t NOT_ACTIVE = ~0u;

} // namespace

ScanLineSweep::ScanLineSweep(std::vector<ScanEdge> edges) : m_edges(std::move(edges)), m_slot(m_edges.size(), NOT_ACTIVE)
{
    // Edges parallel to the lines are left out: their range is empty, and Advance would divide by
    // zero.
    for (uint32_t e = 0; e < m_edges.size(); ++e)
        if (m_edges[e].a0 != m_edges[e].a1)
            m_byLow.push_back(e);
    m_byHigh = m_byLow;
    std::sort(m_byLow.begin(), m_byLow.end(), [&](uint32_t x, uint32_t y) { return Low(m_edges[x]) < Low(m_edges[y]); });
    std::sort(m_byHigh.begin(), m_byHigh.end(),
              [&](uint32_t x, uint32_t y) { return High(m_edges[x]) < High(m_edges[y]); });
    m_crossings.reserve(200);
}

const std::vector<ScanCrossing>& ScanLineSweep::Advance(double line)
{
    // Edges join at Low <= line and leave at High <= line, so one from 0 to 10 is crossed at 0 but
    // not at 10.
    for (; m_nextLow < m_byLow.size() && Low(m_edges[m_byLow[m_nextLow]]) <= line; ++m_nextLow) {
        m_slot[m_byLow[m_nextLow]] = uint32_t(m_active.size());
        m_active.push_back(m_byLow[m_nextLow]);
    }
    // An edge that ends at or below the line was added above at the latest.
    for (; m_nextHigh < m_byHigh.size() && High(m_edges[m_byHigh[m_nextHigh]]) <= line; ++m_nextHigh) {
        const uint32_t e = m_byHigh[m_nextHigh];
        const uint32_t s = m_slot[e];
        // The last active edge fills the freed place: removing 4 from {4, 7, 9} gives {9, 7}. The
        // slot of e is cleared last, since e may itself be that last edge.
        m_slot[m_active.back()] = s;
        m_active[s] = m_active.back();
        m_active.pop_back();
        m_slot[e] = NOT_ACTIVE;
    }
    m_crossings.clear();
    for (uint32_t e : m_active) {
        const ScanEdge& g = m_edges[e];
        // Holds for falling edges too: from a0 = 10 to a1 = 0, the line at 4 gives t = 0.6.
        const double t = (line - g.a0) / (g.a1 - g.a0);
        m_crossings.push_back({g.b0 + t * (g.b1 - g.b0), g.owner});
    }
    std::sort(m_crossings.begin(), m_crossings.end(), [](const ScanCrossing& x, const ScanCrossing& y) {
        return x.at != y.at ? x.at < y.at : x.owner < y.owner;
    });
    return m_crossings;
}

bool HatchContourList(const LIST_CONTOUR& list, double dirX, double dirY, int32_t spacing,
                      std::vector<HatchSegment>& out)
{
    const double length = std::hypot(dirX, dirY);
    if (spacing < 1 || !(length > 0) || !std::isfinite(length))
        return false;
    const double dx = dirX / length, dy = dirY / length;
    // Along the lines u = p.d, across them v = p.n with n = d turned a quarter to the left.
    auto along = [&](const CONTOUR_POINT& p) { return p.x * dx + p.y * dy; };
    auto across = [&](const CONTOUR_POINT& p) { return -p.x * dy + p.y * dx; };

    std::vector<ScanEdge> edges;
    double lowest = INFINITY, highest = -INFINITY;
    for (const CONTOUR* c = list.contours.head; c; c = c->next) {
        if (!c->closed || c->count < 2 || !c->points)
            continue;
        for (int32_t i = 0; i < c->count; ++i) {
            const CONTOUR_POINT& p = c->points[i];
            const CONTOUR_POINT& q = c->points[(i + 1) % c->count];
            edges.push_back({across(p), across(q), along(p), along(q), 0});
            lowest = std::min(lowest, across(p));
            highest = std::max(highest, across(p));
        }
    }
    if (edges.empty())
        return true;
    // With spacing 10 and a span from -25 to 31, k runs from -2 to 3, giving lines at -20 to 30.
    const double first = std::ceil(lowest / spacing), last = std::floor(highest / spacing);
    if (last - first > double(1 << 24))
        return false;
    ScanLineSweep sweep(std::move(edges));
    for (double k = first; k <= last; ++k) {
        const double v = k * spacing;
        const std::vector<ScanCrossing>& crossings = sweep.Advance(v);
        // Crossings of all contours are paired together, so a hole cuts a gap: 0, 3, 7 and 10 give
        // 0 to 3 and 7 to 10.
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            const double u0 = crossings[i].at, u1 = crossings[i + 1].at;
            if (u0 == u1)
                continue;
            // Undoes the turn: the point is u times d plus v times n, with n = (-dy, dx).
            out.push_back({int32_t(std::lround(u0 * dx - v * dy)), int32_t(std::lround(u0 * dy + v * dx)),
                           int32_t(std::lround(u1 * dx - v * dy)), int32_t(std::lround(u1 * dy + v * dx))});
        }
    }
    return true;
}
