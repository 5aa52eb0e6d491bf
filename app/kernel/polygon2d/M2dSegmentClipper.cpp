/*
 * Cuts a line into the stretches lying where a region's winding number is -1. The constructor
 * breaks the region's contours into edges and buckets them in a uniform grid. Clip breaks its line
 * up by the same subdivision, gathers nearby edges through the grid, notes exact contacts as
 * fractions along each piece, and walks from contact to contact. Plain crossings adjust the
 * running winding, while other contacts make it be cast afresh with a ray. Queries write to
 * scratch members (stamps, candidates, contacts, overlaps), so one object cannot run two Clip
 * calls at once.
 */
#include "kernel/polygon2d/M2dSegmentClipper.h"

#include <algorithm>
#include <cmath>
#include "kernel/polygon2d/M2dBoolean.h"
#include "kernel/polygon2d/M2dFilteredArithmetic.h"

namespace {

using i128 = __int128;

// floor(a / b), b != 0.
i128 FloorDiv(i128 a, i128 b)
{
    // Flipping both signs leaves the quotient as it is and gives FloorDivide a positive divisor: 7
    // / -2 becomes -7 / 2, which floors to -4.
    if (b < 0) {
        a = -a;
        b = -b;
    }
    i128 q, r;
    m2dexact::FloorDivide(a, b, q, r);
    return q;
}

// Calls `emit(x0, y0, x1, y1)` for the pieces the boolean's subdivision makes of a line, in
// order from its start: the same points.
template <class Emit>
void Subdivide(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Emit&& emit)
{
    // Points that round onto the previous point or onto the end are skipped, so a line with
    // distinct ends yields no zero-length piece. The last piece always ends exactly at (x1, y1).
    const uint32_t n = M2dGraph::SubdivisionCount(x0, y0, x1, y1, M2dBoolean::MAX_LINE_LENGTH);
    int32_t px = x0, py = y0;
    for (uint32_t j = 1; j < n; ++j) {
        int32_t mx, my;
        M2dGraph::SubdivisionPoint(x0, y0, x1, y1, j, n, mx, my);
        if ((mx == px && my == py) || (mx == x1 && my == y1))
            continue;
        emit(px, py, mx, my);
        px = mx;
        py = my;
    }
    emit(px, py, x1, y1);
}

// Sign of t1 / d1 - t2 / d2, found without dividing. It needs positive denominators, which is why
// TestPiece flips the signs of its fractions before storing them.
int CompareFractions(int64_t t1, int64_t d1, int64_t t2, int64_t d2)
{
    return m2dexact::CrossSign(t1, t2, d1, d2);
}

} // namespace

M2dSegmentClipper::M2dSegmentClipper(const MIntBorder& region)
{
    for (const MIntBorderContour* c = region.head; c; c = c->next) {
        if (c->pointCount == 0 || !c->head)
            continue;
        // An open contour bounds no area, so its winding means nothing. Its edges are still added;
        // only the flag records the case.
        if (!c->closed && c->pointCount > 1)
            m_usable = false;
        const MIntBorderPoint* first = c->head;
        const MIntBorderPoint* previous = first;
        const MIntBorderPoint* p = MIntBorderContour::Next(first);
        for (uint32_t i = 1; i < c->pointCount; ++i, p = MIntBorderContour::Next(p)) {
            // `previous` moves only when the position changes, so repeated points make no
            // zero-length edge: a closed ring A A B B A gives A-B and B-A and needs no closing
            // edge.
            if (p->x != previous->x || p->y != previous->y) {
                AddEdge(previous->x, previous->y, p->x, p->y);
                previous = p;
            }
        }
        if (c->closed && (previous->x != first->x || previous->y != first->y))
            AddEdge(previous->x, previous->y, first->x, first->y);
    }
    BuildGrid();
}

// Region lines go through the same subdivision as the line in Clip, because the rounded division
// points can lie slightly off the straight line and contacts must be found on the bent course.
void M2dSegmentClipper::AddEdge(int32_t ax, int32_t ay, int32_t bx, int32_t by)
{
    Subdivide(ax, ay, bx, by, [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        m_edges.push_back({x0, y0, x1, y1});
    });
}

// Buckets edge indices by cell in two flat arrays, as a counting sort does. With no edges the
// bounds and cell sizes stay unset, so queries must test for an empty m_edges first.
void M2dSegmentClipper::BuildGrid()
{
    const size_t n = m_edges.size();
    m_stamp.assign(n, 0);
    if (n == 0)
        return;
    m_minX = m_minY = INT64_MAX;
    m_maxX = m_maxY = INT64_MIN;
    for (const Edge& e : m_edges) {
        m_minX = std::min<int64_t>({m_minX, e.ax, e.bx});
        m_maxX = std::max<int64_t>({m_maxX, e.ax, e.bx});
        m_minY = std::min<int64_t>({m_minY, e.ay, e.by});
        m_maxY = std::max<int64_t>({m_maxY, e.ay, e.by});
    }
    // About one line per cell, the cells square; coarser where lines would fill too many
    // cells each (long slanted lines among many short ones).
    const double spanX = double(m_maxX - m_minX + 1), spanY = double(m_maxY - m_minY + 1);
    double side = std::max(1.0, std::sqrt(spanX * spanY / double(n)));
    // Reads m_cellW and m_cellH at the time of the call, so it is valid only after the loop below
    // has set them. An edge is entered in every cell of its bounding box, not just those it passes
    // through.
    const auto cellRange = [&](const Edge& e, int64_t& c0, int64_t& c1, int64_t& r0, int64_t& r1) {
        c0 = (std::min(e.ax, e.bx) - m_minX) / m_cellW;
        c1 = (std::max(e.ax, e.bx) - m_minX) / m_cellW;
        r0 = (std::min(e.ay, e.by) - m_minY) / m_cellH;
        r1 = (std::max(e.ay, e.by) - m_minY) / m_cellH;
    };
    for (;;) {
        m_cols = std::clamp<int64_t>(int64_t(spanX / side) + 1, 1, 4096);
        m_rows = std::clamp<int64_t>(int64_t(spanY / side) + 1, 1, 4096);
        // The added 1 keeps the size above zero and the highest coordinate inside the last cell: a
        // range of 999 in 11 columns gives width 91, and 999 / 91 = 10, the last index.
        m_cellW = (m_maxX - m_minX) / m_cols + 1;
        m_cellH = (m_maxY - m_minY) / m_rows + 1;
        uint64_t entries = 0;
        for (const Edge& e : m_edges) {
            int64_t c0, c1, r0, r1;
            cellRange(e, c0, c1, r0, r1);
            entries += uint64_t(c1 - c0 + 1) * uint64_t(r1 - r0 + 1);
        }
        if (entries <= 8 * uint64_t(n) + 1024 || (m_cols == 1 && m_rows == 1))
            break;
        side *= 2;
    }
    // Counts go one slot late, so the running sum turns them into starts, with each cell ending
    // where the next begins: counts 2, 0, 3 become 0, 2, 2, 5.
    m_cellStart.assign(size_t(m_cols * m_rows) + 1, 0);
    const auto forCells = [&](const Edge& e, auto&& f) {
        int64_t c0, c1, r0, r1;
        cellRange(e, c0, c1, r0, r1);
        for (int64_t r = r0; r <= r1; ++r)
            for (int64_t c = c0; c <= c1; ++c)
                f(size_t(r * m_cols + c));
    };
    for (const Edge& e : m_edges)
        forCells(e, [&](size_t cell) { ++m_cellStart[cell + 1]; });
    for (size_t k = 1; k < m_cellStart.size(); ++k)
        m_cellStart[k] += m_cellStart[k - 1];
    m_cellEdges.resize(m_cellStart.back());
    // A copy of the starts serves as write positions, leaving m_cellStart intact for queries.
    std::vector<uint32_t> at(m_cellStart.begin(), m_cellStart.end() - 1);
    for (uint32_t i = 0; i < n; ++i)
        forCells(m_edges[i], [&](size_t cell) { m_cellEdges[at[cell]++] = i; });
}

// Calls visit once per edge in the cell range, although an edge may be listed in several cells.
// The visitor must not start another walk, since that would change m_query under this one.
template <class Visit>
void M2dSegmentClipper::VisitCells(int64_t r0, int64_t r1, int64_t c0, int64_t c1, Visit&& visit)
{
    // When the counter wraps to 0, old stamps could equal a new query number and hide edges, so
    // all are cleared and numbering restarts at 1.
    if (++m_query == 0) {
        std::fill(m_stamp.begin(), m_stamp.end(), 0);
        m_query = 1;
    }
    for (int64_t r = r0; r <= r1; ++r)
        for (int64_t c = c0; c <= c1; ++c) {
            const size_t cell = size_t(r * m_cols + c);
            for (uint32_t k = m_cellStart[cell]; k < m_cellStart[cell + 1]; ++k) {
                const uint32_t i = m_cellEdges[k];
                if (m_stamp[i] != m_query) {
                    m_stamp[i] = m_query;
                    visit(i, m_edges[i]);
                }
            }
        }
}

// Fills m_candidates with the edges whose box meets the given one. Touching boxes count, so
// contacts at an end or along an axis-parallel line are not lost.
void M2dSegmentClipper::Candidates(int64_t minX, int64_t minY, int64_t maxX, int64_t maxY)
{
    m_candidates.clear();
    if (m_edges.empty() || maxX < m_minX || minX > m_maxX || maxY < m_minY || minY > m_maxY)
        return;
    const int64_t c0 = (std::max(minX, m_minX) - m_minX) / m_cellW, c1 = (std::min(maxX, m_maxX) - m_minX) / m_cellW;
    const int64_t r0 = (std::max(minY, m_minY) - m_minY) / m_cellH, r1 = (std::min(maxY, m_maxY) - m_minY) / m_cellH;
    VisitCells(r0, r1, c0, c1, [&](uint32_t i, const Edge& e) {
        if (std::max(e.ax, e.bx) >= minX && std::min(e.ax, e.bx) <= maxX && std::max(e.ay, e.by) >= minY &&
            std::min(e.ay, e.by) <= maxY)
            m_candidates.push_back(i);
    });
}

// Winding number at the exact point (xn / den, yn / den), den positive. The fraction lets a
// stretch's midpoint be tested without rounding it onto or across an edge.
int M2dSegmentClipper::WindingAt(i128 xn, i128 yn, i128 den)
{
    if (m_edges.empty())
        return 0;
    const i128 fy = FloorDiv(yn, den), fx = FloorDiv(xn, den);
    if (fy < m_minY || fy > m_maxY || fx > m_maxX)
        return 0;
    // A ray towards +x: only the cells of the point's row, from its column on.
    const int64_t r = (int64_t(fy) - m_minY) / m_cellH;
    const int64_t c0 = fx < m_minX ? 0 : (int64_t(fx) - m_minX) / m_cellW;
    int winding = 0;
    VisitCells(r, r, c0, m_cols - 1, [&](uint32_t, const Edge& e) {
        const i128 ay = i128(e.ay) * den, by = i128(e.by) * den;
        // The half-open range counts a vertex on the ray once where two edges pass through it, and
        // leaves horizontal edges out.
        const bool up = ay <= yn && yn < by, down = by <= yn && yn < ay;
        if (!up && !down)
            return;
        const i128 side = i128(int64_t(e.bx) - e.ax) * (yn - ay) - i128(int64_t(e.by) - e.ay) * (xn - i128(e.ax) * den);
        if (up && side > 0)
            ++winding;
        else if (down && side < 0)
            --winding;
    });
    return winding;
}

// The cases of the boolean's exact segment test, the piece A->B against the region line,
// each also noted as a contact with the winding change it brings.
void M2dSegmentClipper::TestPiece(int32_t ax, int32_t ay, int32_t bx, int32_t by, const Edge& e)
{
    // Solves A + (t / D) r = e.a + (u / D) s by cross products. For the piece (0,0)-(10,0) and the
    // line (4,-5)-(4,5), D = 100, t = 40 and u = 50: a crossing at 0.4 with change -1. Subdivision
    // and the box test in Candidates bound the differences multiplied here.
    const int64_t rx = int64_t(bx) - ax, ry = int64_t(by) - ay;
    const int64_t sx = int64_t(e.bx) - e.ax, sy = int64_t(e.by) - e.ay;
    const int64_t wx = int64_t(e.ax) - ax, wy = int64_t(e.ay) - ay;
    int64_t D = rx * sy - ry * sx;
    if (D != 0) {
        const bool aShared = (ax == e.ax && ay == e.ay) || (ax == e.bx && ay == e.by);
        const bool bShared = (bx == e.ax && by == e.ay) || (bx == e.bx && by == e.by);
        // Lines that are not parallel meet at one point at most, so a shared end is the whole
        // contact. Its change of 0 means the winding beyond cannot be told from this line alone.
        if (aShared || bShared) {
            if (aShared)
                m_contacts.push_back({0, 1, 0});
            if (bShared)
                m_contacts.push_back({1, 1, 0});
            return;
        }
        int64_t t = wx * sy - wy * sx;
        int64_t u = wx * ry - wy * rx;
        // A line crossing from the piece's right to its left lowers the count of a ray
        // towards the piece's end: the winding beyond is one less.
        const int change = D > 0 ? -1 : 1;
        if (D < 0) {
            D = -D;
            t = -t;
            u = -u;
        }
        if (t < 0 || t > D || u < 0 || u > D)
            return;
        const bool proper = t > 0 && t < D && u > 0 && u < D;
        m_contacts.push_back({t, D, proper ? change : 0});
        return;
    }
    if (wx * ry - wy * rx != 0)
        return;
    // Collinear: the region line's ends as parameters along the piece.
    const bool onX = rx != 0;
    // The piece must have length, or this denominator would be 0; Subdivide and the equal-ends
    // test in Clip see to that.
    int64_t den = onX ? rx : ry;
    int64_t ta = onX ? wx : wy;
    int64_t tb = onX ? int64_t(e.bx) - ax : int64_t(e.by) - ay;
    if (den < 0) {
        den = -den;
        ta = -ta;
        tb = -tb;
    }
    int64_t lo = std::min(ta, tb), hi = std::max(ta, tb);
    if (hi < 0 || lo > den)
        return;
    // Clamped to the piece: for a piece from x = 0 to 10 and a line from 15 to 6, the contacts are
    // 6/10 and 10/10 with an overlap between them. A mere touch leaves one contact and no overlap.
    lo = std::max<int64_t>(lo, 0);
    hi = std::min(hi, den);
    m_contacts.push_back({lo, den, 0});
    if (hi > lo) {
        m_contacts.push_back({hi, den, 0});
        m_overlaps.push_back({lo, den, hi, den});
    }
}

// Appends the kept runs to `out` in the line's direction, without clearing it. Stretches along a
// region line are dropped, whatever the winding beside them.
void M2dSegmentClipper::Clip(int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::vector<M2dClippedSegment>& out)
{
    if (x1 == x2 && y1 == y2)
        return;
    m_polyline.clear();
    m_polyline.push_back(x1);
    m_polyline.push_back(y1);
    Subdivide(x1, y1, x2, y2, [&](int32_t, int32_t, int32_t qx, int32_t qy) {
        m_polyline.push_back(qx);
        m_polyline.push_back(qy);
    });
    const size_t pieces = m_polyline.size() / 2 - 1;

    // Carries over from piece to piece: a region line touching the joint leaves a contact with
    // change 0, which resets it.
    bool known = false; // whether `winding` holds for the stretch being walked
    int winding = 0;
    bool open = false;  // a kept run waiting for its end
    int32_t runX = 0, runY = 0, endX = 0, endY = 0;
    for (size_t k = 0; k < pieces; ++k) {
        const int32_t ax = m_polyline[2 * k], ay = m_polyline[2 * k + 1];
        const int32_t bx = m_polyline[2 * k + 2], by = m_polyline[2 * k + 3];
        const int64_t rx = int64_t(bx) - ax, ry = int64_t(by) - ay;
        m_contacts.clear();
        m_overlaps.clear();
        Candidates(std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by));
        for (uint32_t i : m_candidates)
            TestPiece(ax, ay, bx, by, m_edges[i]);
        std::sort(m_contacts.begin(), m_contacts.end(),
                  [](const Contact& a, const Contact& b) { return CompareFractions(a.t, a.d, b.t, b.d) < 0; });

        const auto pointAt = [&](int64_t t, int64_t d, int32_t& x, int32_t& y) {
            x = int32_t(FloorDiv(i128(ax) * d + i128(rx) * t, d));
            y = int32_t(FloorDiv(i128(ay) * d + i128(ry) * t, d));
        };
        // The stretch from t0 / d0 to t1 / d1, with no contact inside.
        const auto stretch = [&](int64_t t0, int64_t d0, int64_t t1, int64_t d1) {
            // Overlap ends are contacts too, so a stretch lies wholly inside an overlap or wholly
            // outside it, and comparing its ends is enough.
            bool onRegionLine = false;
            for (const Overlap& o : m_overlaps)
                if (CompareFractions(o.t0, o.d0, t0, d0) <= 0 && CompareFractions(t1, d1, o.t1, o.d1) <= 0)
                    onRegionLine = true;
            bool keep = false;
            if (!onRegionLine) {
                if (!known) {
                    // The midpoint of the two fractions, off every region line: from 0/1 to 40/100
                    // it is 40/200.
                    const i128 tm = i128(t0) * d1 + i128(t1) * d0, dm = 2 * i128(d0) * d1;
                    winding = WindingAt(i128(ax) * dm + rx * tm, i128(ay) * dm + ry * tm, dm);
                    known = true;
                }
                keep = winding == -1;
            }
            if (keep) {
                if (!open) {
                    pointAt(t0, d0, runX, runY);
                    open = true;
                }
                // Only the end moves while stretches stay kept, so a run crossing several pieces
                // or contacts comes out as one segment.
                pointAt(t1, d1, endX, endY);
            } else if (open) {
                out.push_back({runX, runY, endX, endY});
                open = false;
            }
        };

        int64_t t = 0, d = 1;
        for (size_t c = 0; c < m_contacts.size();) {
            size_t group = c;
            int change = 0;
            bool simple = true;
            // Contacts at one position are taken together: plain crossings add up, but a single
            // contact with change 0 makes the sum unusable.
            while (group < m_contacts.size() &&
                   CompareFractions(m_contacts[group].t, m_contacts[group].d, m_contacts[c].t, m_contacts[c].d) == 0) {
                change += m_contacts[group].change;
                simple = simple && m_contacts[group].change != 0;
                ++group;
            }
            const Contact& at = m_contacts[c];
            if (CompareFractions(at.t, at.d, t, d) > 0) {
                stretch(t, d, at.t, at.d);
                t = at.t;
                d = at.d;
            }
            // If the winding was not known, this sum has no meaning, but `known` stays false and
            // the next stretch off the region lines replaces it.
            if (simple)
                winding += change;
            else
                known = false;
            c = group;
        }
        if (CompareFractions(t, d, 1, 1) < 0)
            stretch(t, d, 1, 1);
    }
    // A run still kept at the line's end has no later stretch to close it.
    if (open)
        out.push_back({runX, runY, endX, endY});
}
