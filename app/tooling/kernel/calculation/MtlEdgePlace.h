#pragma once
// Where a point along a field edge lies against a triangle, told cheaply when rounding
// cannot change the answer: the crossing search places each crossing against every
// triangle near it, and only the rare close calls need the exact classification.
#include <cmath>
#include <cstdint>
#include "kernel/field2d/M2dField.h"

// The point at n / d along an edge in extended precision, with how far its rounding may
// have moved it; and the same point rounded to double with its own, larger, bound. Made
// once for a crossing, then placed against every triangle near it.
struct RoundedPlace {
    long double px, py, off;
    double x, y, offD;
};

// The place n / d of the way from point `first` to point `second`.
inline RoundedPlace PlaceAlongSegment(const M2dField& f, uint32_t first, uint32_t second, int64_t n, int64_t d)
{
    const M2dFieldPoint &a = f.Point(first), &b = f.Point(second);
    const long double t = static_cast<long double>(n) / static_cast<long double>(d);
    const long double ax = a.numeratorX, ay = a.numeratorY;
    const long double dx = static_cast<long double>(b.numeratorX) - ax, dy = static_cast<long double>(b.numeratorY) - ay;
    // The place's error, generously: a few units in the last place of its parts.
    const long double px = ax + dx * t, py = ay + dy * t;
    const long double off = (std::fabs(ax) + std::fabs(ay) + 2 * (std::fabs(dx) + std::fabs(dy)) + 1) * 0x1p-56L;
    const double x = static_cast<double>(px), y = static_cast<double>(py);
    // Rounding to double moves each part by at most half a unit in its last place; the
    // extended bound, rounded to double, may come out a unit low.
    const double offD = static_cast<double>(off) * (1 + 0x1p-40) + (std::fabs(x) + std::fabs(y)) * 0x1p-52;
    return {px, py, off, x, y, offD};
}

inline RoundedPlace PlaceAlongEdge(const M2dField& f, uint32_t edge, int64_t n, int64_t d)
{
    const M2dFieldEdge& e = f.Edge(edge);
    return PlaceAlongSegment(f, e.first, e.second, n, d);
}

// Where a place lies against a triangle when double precision tells it surely: -1 outside
// (on the outer side of a side), 1 strictly inside (on the inner side of all three), each
// by more than the place's and the arithmetic's rounding could move it; 0 otherwise. The
// corners are the same numerators the exact classification reads.
inline int QuicklyPlaced(const M2dField& f, const RoundedPlace& at, uint32_t triangle)
{
    const double px = at.x, py = at.y, off = at.offD;
    const uint32_t* c = f.Triangle(triangle).corners;
    // Each part below is off from its exact value by a few units in the last place of the
    // sum of the magnitudes read (`s`), and the place's parts also by `off`; the products
    // add that error times the other factor, and their own rounding. Counted at 2^-50
    // (eight units) and then doubled, which also covers the bound's own rounding.
    constexpr double eps = 0x1p-50;
    const double sp = std::fabs(px) + std::fabs(py);
    int inner = 0;
    for (int i = 0; i < 3; ++i) {
        const M2dFieldPoint &p = f.Point(c[i]), &q = f.Point(c[i == 2 ? 0 : i + 1]);
        const double tx = static_cast<double>(p.numeratorX), ty = static_cast<double>(p.numeratorY);
        const double qx = static_cast<double>(q.numeratorX), qy = static_cast<double>(q.numeratorY);
        const double ex = qx - tx, ey = qy - ty, dx = px - tx, dy = py - ty;
        const double u = ex * dy, v = ey * dx;
        const double es = eps * (sp + std::fabs(tx) + std::fabs(ty) + std::fabs(qx) + std::fabs(qy));
        const double bound = 2 * ((std::fabs(ex) + std::fabs(ey)) * (off + es) +
                                  (std::fabs(dx) + std::fabs(dy) + 2 * (off + es)) * es + (std::fabs(u) + std::fabs(v)) * eps);
        // Clockwise: the inside lies where the cross product is negative.
        const double side = u - v;
        if (side > bound)
            return -1;
        if (side < -bound)
            ++inner;
    }
    return inner == 3 ? 1 : 0;
}

// The same in extended precision, for the places double precision left open.
inline int SurelyPlaced(const M2dField& f, const RoundedPlace& at, uint32_t triangle)
{
    const long double px = at.px, py = at.py, off = at.off;
    const uint32_t* c = f.Triangle(triangle).corners;
    int inner = 0;
    for (int i = 0; i < 3; ++i) {
        const M2dFieldPoint &p = f.Point(c[i]), &q = f.Point(c[(i + 1) % 3]);
        const long double tx = p.numeratorX, ty = p.numeratorY;
        const long double ex = static_cast<long double>(q.numeratorX) - tx, ey = static_cast<long double>(q.numeratorY) - ty;
        const long double u = ex * (py - ty), v = ey * (px - tx);
        const long double bound = (std::fabs(ex) + std::fabs(ey)) * off + (std::fabs(u) + std::fabs(v)) * 0x1p-56L;
        // Clockwise: the inside lies where the cross product is negative.
        if (u - v > bound)
            return -1;
        if (u - v < -bound)
            ++inner;
    }
    return inner == 3 ? 1 : 0;
}

// Double precision first, extended precision where it cannot tell.
inline int PlacedBeforeExact(const M2dField& f, const RoundedPlace& at, uint32_t triangle)
{
    const int quick = QuicklyPlaced(f, at, triangle);
    return quick != 0 ? quick : SurelyPlaced(f, at, triangle);
}
