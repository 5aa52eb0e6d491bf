/*
 * Builds integer rings for the boolean tests and works out in exact rationals, by brute force,
 * what their edges must give. The expected side runs from rings through EdgesOf to crossing points
 * and winding numbers. The graph's side runs through ExactOf and BesideLeft into the same QPoint
 * type, so both can be sorted and compared with == and need no tolerance. No state is kept between
 * calls.
 */
#pragma once
// Integer borders and exact checks for the tests of the 2D boolean.
#include <boost/multiprecision/cpp_int.hpp>
#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>
#include "kernel/polygon2d/M2dBoolean.h"

namespace booltest {

using Q = boost::multiprecision::cpp_rational;
using XY = std::pair<int32_t, int32_t>;

// The data values tag the points by index; points beyond the end of data get the tag 0.
inline MIntBorderContour* AddRing(MIntBorder& b, const std::vector<XY>& pts, bool closed = true,
                                  std::vector<intptr_t> data = {})
{
    MIntBorderContour* c = b.AddContour();
    c->closed = closed ? 1 : 0;
    for (size_t i = 0; i < pts.size(); ++i)
        c->AddPoint(reinterpret_cast<void*>(i < data.size() ? data[i] : intptr_t(0)), pts[i].first, pts[i].second);
    return c;
}

// The points of a contour in ring order from its head.
inline std::vector<XY> PointsOf(const MIntBorderContour* c)
{
    std::vector<XY> v;
    const MIntBorderPoint* p = c->head;
    for (uint32_t i = 0; i < c->pointCount; ++i, p = MIntBorderContour::Next(p))
        v.push_back({p->x, p->y});
    return v;
}

inline std::vector<XY> Sorted(std::vector<XY> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

inline std::vector<XY> Reversed(std::vector<XY> v)
{
    std::reverse(v.begin(), v.end());
    return v;
}

// Clockwise (y up) square with lower left corner (x, y).
inline std::vector<XY> Square(int32_t x, int32_t y, int32_t a)
{
    return {{x, y}, {x, y + a}, {x + a, y + a}, {x + a, y}};
}

// Nothing keeps points from repeating or edges from crossing. The braces fix the order of the
// draws, x before y.
inline std::vector<XY> RandomPolygon(std::mt19937& rng, int n, int32_t x0, int32_t y0, int32_t size)
{
    std::uniform_int_distribution<int32_t> d(0, size);
    std::vector<XY> v;
    for (int i = 0; i < n; ++i)
        v.push_back({x0 + d(rng), y0 + d(rng)});
    return v;
}

struct QPoint {
    Q x, y;
    bool operator<(const QPoint& o) const { return x != o.x ? x < o.x : y < o.y; }
    bool operator==(const QPoint& o) const { return x == o.x && y == o.y; }
};

// Both fractions share the denominator d, which must not be 0: x = 3, fx = 1, d = 4 gives 13/4.
inline QPoint ExactOf(const M2dGraphPoint& p)
{
    return {Q(p.x) + Q(p.fx) / Q(p.d), Q(p.y) + Q(p.fy) / Q(p.d)};
}

struct Edge {
    XY a, b;
};

// The modulo closes each ring, and edges of no length are left out: the ring A, A, B gives A-B and
// B-A.
inline std::vector<Edge> EdgesOf(const std::vector<std::vector<XY>>& rings)
{
    std::vector<Edge> edges;
    for (const auto& r : rings)
        for (size_t i = 0; i < r.size(); ++i)
            if (r[i] != r[(i + 1) % r.size()])
                edges.push_back({r[i], r[(i + 1) % r.size()]});
    return edges;
}

// Crossing points of the edges that are not end points of either edge.
inline std::vector<QPoint> ExpectedCuts(const std::vector<Edge>& edges)
{
    std::vector<QPoint> out;
    for (size_t i = 0; i < edges.size(); ++i)
        for (size_t j = i + 1; j < edges.size(); ++j) {
            const Edge& p = edges[i];
            const Edge& q = edges[j];
            const Q rx = p.b.first - p.a.first, ry = p.b.second - p.a.second;
            const Q sx = q.b.first - q.a.first, sy = q.b.second - q.a.second;
            const Q D = rx * sy - ry * sx;
            // Parallel edges give no point, even where they overlap.
            if (D == 0)
                continue;
            const Q wx = q.a.first - p.a.first, wy = q.a.second - p.a.second;
            // For (0,0)-(4,4) and (0,4)-(4,0), D = -32 and t = u = 1/2, so the point is (2, 2).
            const Q t = (wx * sy - wy * sx) / D, u = (wx * ry - wy * rx) / D;
            if (t < 0 || t > 1 || u < 0 || u > 1)
                continue;
            out.push_back({Q(p.a.first) + t * rx, Q(p.a.second) + t * ry});
        }
    return out;
}

// Winding number at q, clockwise counted +1 (the graph's convention).
inline int WindingAt(const QPoint& q, const std::vector<Edge>& edges)
{
    int w = 0;
    for (const Edge& e : edges) {
        const Q ax = e.a.first, ay = e.a.second, bx = e.b.first, by = e.b.second;
        const Q side = (bx - ax) * (q.y - ay) - (by - ay) * (q.x - ax);
        // Each edge owns its lower end but not its upper one, so a vertex level with q is not
        // counted twice and horizontal edges never count.
        if (ay <= q.y) {
            if (by > q.y && side > 0)
                ++w;
        } else if (by <= q.y && side < 0) {
            --w;
        }
    }
    // The loop counts counter-clockwise as +1, hence the sign: for the clockwise square
    // (0,0)-(10,10) and q = (5, 5), the right side gives w = -1 and the result is 1.
    return -w;
}

// A point just left of the middle of a line.
inline QPoint BesideLeft(const M2dGraphLine& l)
{
    // The step aside is 2^-80 of the line's length, which a rational holds without rounding it
    // away.
    const QPoint a = ExactOf(*l.start), b = ExactOf(*l.end);
    const Q delta = Q(1) / (Q(boost::multiprecision::cpp_int(1) << 80));
    return {(a.x + b.x) / 2 - (b.y - a.y) * delta, (a.y + b.y) / 2 + (b.x - a.x) * delta};
}

inline std::vector<M2dGraphLine*> LinesOf(M2dGraph& g)
{
    std::vector<M2dGraphLine*> v;
    for (auto* n = g.lines.head; n; n = n->next)
        v.push_back(&n->value);
    return v;
}

} // namespace booltest
