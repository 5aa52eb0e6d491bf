/*
 * Decides on which side of a line a point lies, in a chosen pair of axes, and builds the sweep's
 * ordering of constraints on that answer. Integer points go straight to 128-bit arithmetic; with a
 * rational point a double estimate with an error bound is tried first, and long integers settle
 * what it leaves open. Two sign conventions coexist: the MrtOrientation family is positive
 * clockwise, while MrtOrientationQuick, MrtOrientationApprox and MrtIntegerCross2D are positive
 * counter-clockwise.
 */
#include "kernel/boolean/arrangement/MrtPredicates.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/boolean/arrangement/MrtConstraint.h"
#include "kernel/boolean/numbers/MrtHomogeneousPoint.h"
#include "kernel/boolean/numbers/MrtRationalStlPoint.h"

namespace {

constexpr double kEpsilon = 8.887205737259276e-16; // 2^-50
// Rational coordinates are interval midpoints: widths (at least 2^-33 of the value, from
// 32-bit top words) are taken this much wider, so that the midpoint's own rounding is
// covered as well.
constexpr double kWidthMargin = 1.0 + 0x1p-16;

inline double Coordinate(const MrtRationalStlPoint& p, int axis)
{
    // IsInteger tells which derived class the point is, so it must be asked before either static
    // cast.
    if (p.IsInteger())
        return static_cast<const MrtRationalStlIntegerPoint&>(p).Get(axis);
    return static_cast<const MrtRationalStlRationalPoint&>(p).Mid(axis);
}

inline double Width(const MrtRationalStlRationalPoint& p, int axis)
{
    // The added epsilon keeps the width above zero even when both bounds coincide.
    return (p.Upper(axis) - p.Lower(axis)) * kWidthMargin + kEpsilon;
}

using L = MrtLongInteger;
// The exact test's temporaries live on the stack: it runs for every undecided orientation.
using Local = MrtLongIntegerBuffer<MrtLongInteger::kMaxLimbs>;

// out := a b - c d, exact; t1, t2 are scratch.
void CrossTerm(L& out, const L& a, const L& b, const L& c, const L& d, Local& t1, Local& t2)
{
    L::MultiplyInto(t1.value, a, b);
    L::MultiplyInto(t2.value, c, d);
    // Flipping the sign of the second product turns the subtraction into the addition below. Both
    // scratch values are overwritten on each call, so they must hold nothing the caller still
    // needs.
    t2.value.sign = int8_t(-t2.value.sign);
    // One limb more than the longer product leaves room for the carry. The check has to come
    // before the narrowing to uint8_t, which would otherwise cut the count short.
    const unsigned n = std::max(t1.value.count, t2.value.count) + 1u;
    if (n > out.capacity)
        throw std::length_error("exact integer of more than 255 limbs");
    out.count = uint8_t(n);
    L::AddInto(out, t1.value, t2.value);
    L::TrimInPlace(out); // so that the products stay short
}

int IntegerOrientation(int u, int v, const MrtRationalStlIntegerPoint& p0, const MrtRationalStlIntegerPoint& p1,
                       const MrtRationalStlIntegerPoint& p2)
{
    // Widening comes before subtracting, as a difference of two 32-bit values can need 33 bits.
    // The product of two such differences can exceed 64 bits, hence the 128-bit determinant.
    const int64_t du1 = int64_t(p1.Get(u)) - p0.Get(u), du2 = int64_t(p2.Get(u)) - p0.Get(u);
    const int64_t dv1 = int64_t(p1.Get(v)) - p0.Get(v), dv2 = int64_t(p2.Get(v)) - p0.Get(v);
    const __int128 d = __int128(du2) * dv1 - __int128(du1) * dv2;
    return (d > 0) - (d < 0);
}

} // namespace

int MrtOrientationFilter(int u, int v, const MrtRationalStlPoint& p0, const MrtRationalStlPoint& p1,
                         const MrtRationalStlPoint& p2)
{
    const double v0 = Coordinate(p0, v), v1 = Coordinate(p1, v), v2 = Coordinate(p2, v);
    const double u0 = Coordinate(p0, u), u1 = Coordinate(p1, u), u2 = Coordinate(p2, u);
    const double dv1 = v1 - v0, dv2 = v2 - v0, du1 = u1 - u0, du2 = u2 - u0;
    const double e = std::max(std::fabs(dv1), std::fabs(dv2));
    const double f = std::max(std::fabs(du1), std::fabs(du2));
    // When the midpoints agree, or nearly so, along one axis, the doubles cannot tell a true zero
    // from a small turn. The filter leaves that case open and does not report collinear.
    if (!(e > 1e-146 && f > 1e-146)) // also NaN
        return kMrtUndecided;
    double gv = kEpsilon, hu = kEpsilon;
    for (const MrtRationalStlPoint* p : {&p0, &p1, &p2}) {
        if (!p->IsInteger()) {
            const auto& r = static_cast<const MrtRationalStlRationalPoint&>(*p);
            gv = std::max(gv, Width(r, v));
            hu = std::max(hu, Width(r, u));
        }
    }
    const double d = du2 * dv1 - du1 * dv2;
    // Each midpoint is off by at most half its interval, so a difference of two is off by at most
    // a full width: gv along v, hu along u. One product then errs by up to gv f + hu e + gv hu,
    // and D has two of them. The epsilon term covers the rounding of the double arithmetic.
    const double bound = 2 * (gv * f + hu * e + gv * hu) + kEpsilon * (e * f + 2 * (e + f) + 1);
    // For (0,0), (0,10), (10,0), D is 10 * 10 - 0 = 100, far over the bound, so the answer is 1,
    // clockwise. Zero is never returned from here, since collinearity needs the exact test.
    if (std::fabs(d) > bound)
        return d > 0 ? 1 : -1;
    return kMrtUndecided;
}

int MrtOrientation(int u, int v, const MrtRationalStlPoint& p0, const MrtRationalStlPoint& p1,
                   const MrtRationalStlPoint& p2)
{
    // Three input points: the exact 128-bit determinant costs less than the filter.
    if (p0.IsInteger() && p1.IsInteger() && p2.IsInteger()) {
        return IntegerOrientation(u, v, static_cast<const MrtRationalStlIntegerPoint&>(p0),
                                  static_cast<const MrtRationalStlIntegerPoint&>(p1),
                                  static_cast<const MrtRationalStlIntegerPoint&>(p2));
    }
    const int s = MrtOrientationFilter(u, v, p0, p1, p2);
    if (s != kMrtUndecided)
        return s;
    return MrtOrientationExact(u, v, p0, p1, p2);
}

int MrtOrientationExact(int u, int v, const MrtRationalStlPoint& p0, const MrtRationalStlPoint& p1,
                        const MrtRationalStlPoint& p2)
{
    if (p0.IsInteger() && p1.IsInteger() && p2.IsInteger()) {
        // Differences of 32-bit coordinates and their products fit 128 bits.
        return IntegerOrientation(u, v, static_cast<const MrtRationalStlIntegerPoint&>(p0),
                                  static_cast<const MrtRationalStlIntegerPoint&>(p1),
                                  static_cast<const MrtRationalStlIntegerPoint&>(p2));
    }
    const MrtHomogeneousPoint h0(p0), h1(p1), h2(p2);
    const L &u0 = h0.Get(u), &v0 = h0.Get(v), &w0 = h0.W();
    const L &u1 = h1.Get(u), &v1 = h1.Get(v), &w1 = h1.W();
    const L &u2 = h2.Get(u), &v2 = h2.Get(v), &w2 = h2.W();
    // (u2 w0 - u0 w2)(v1 w0 - v0 w1) - (u1 w0 - u0 w1)(v2 w0 - v0 w2) has the sign of D, as
    // the common factor w0^2 w1 w2 is positive.
    Local a, b, c, d, t1, t2;
    CrossTerm(a.value, u2, w0, u0, w2, t1, t2);
    CrossTerm(b.value, v1, w0, v0, w1, t1, t2);
    CrossTerm(c.value, u1, w0, u0, w1, t1, t2);
    CrossTerm(d.value, v2, w0, v0, w2, t1, t2);
    // D has the sign of ab - cd. If the signs of the two products differ, the larger sign decides
    // without multiplying: ab = 0 and cd negative gives 1.
    const int sab = a.value.sign * b.value.sign;
    const int scd = c.value.sign * d.value.sign;
    if (sab != scd)
        return sab > scd ? 1 : -1;
    if (sab == 0)
        return 0;
    // Both products now have the same non-zero sign, so only their sizes matter. With ab = -3 and
    // cd = -5 the difference is 2: for negative products the smaller magnitude wins.
    L::MultiplyInto(t1.value, a.value, b.value);
    L::MultiplyInto(t2.value, c.value, d.value);
    // sign(|ab| - |cd|), turned by the common sign.
    return -sab * L::CompareMagnitude(t1.value, t2.value);
}

double MrtOrientationApprox(const MrtRationalStlPoint& p0, const MrtRationalStlPoint& p1,
                            const MrtRationalStlPoint& p2, int u, int v, double& magnitude)
{
    const double u0 = Coordinate(p0, u), u1 = Coordinate(p1, u), u2 = Coordinate(p2, u);
    const double v0 = Coordinate(p0, v), v1 = Coordinate(p1, v), v2 = Coordinate(p2, v);
    // Shifting u by a constant leaves the sum unchanged, because the three v differences add up to
    // zero. Taking the minimum with 0 makes every shifted u non-negative, so the pairwise sums do
    // not cancel.
    const double m = std::min({u0, u1, u2, 0.0});
    const double a0 = u0 - m, a1 = u1 - m, a2 = u2 - m;
    const double s01 = a0 + a1, s12 = a1 + a2, s20 = a2 + a0;
    const double d10 = v1 - v0, d21 = v2 - v1, d02 = v0 - v2;
    double mag = 0;
    for (double x : {u0, u1, u2, v0, v1, v2, a0, a1, a2, s01, s12, s20, d10, d21, d02})
        mag = std::max(mag, std::fabs(x));
    magnitude = mag;
    // For (0,0), (4,0), (0,4) only the middle term counts: (4 / 2) * 4 = 8, the counter-clockwise
    // area, with magnitude 4.
    return (s01 / 2) * d10 + (s12 / 2) * d21 + (s20 / 2) * d02;
}

int MrtOrientationQuick(int v, const MrtRationalStlPoint& p0, const MrtRationalStlPoint& p1,
                        const MrtRationalStlPoint& p2, int u)
{
    // The margin m/256 covers the rounding of the sum for integer coordinates (below 2^43),
    // not the width of rational intervals: those go through the filtered exact test.
    if (p0.IsInteger() && p1.IsInteger() && p2.IsInteger()) {
        double m = 0;
        const double a = MrtOrientationApprox(p0, p1, p2, u, v, m);
        // The factor is 1/256: an area of 8 with magnitude 4 clears 0.0156 easily, while values
        // near zero fall through to the exact test.
        if (std::fabs(a) > m * 0.00390625)
            return a > 0 ? 1 : -1;
    }
    // Negated so that both paths answer counter-clockwise positive.
    return -MrtOrientation(u, v, p0, p1, p2);
}

int MrtOrientationOffEnds(const MrtRationalStlPoint& q, const MrtRationalStlPoint& a, const MrtRationalStlPoint& b,
                          const MrtGraphPlane& g)
{
    // An end of the segment lies on its line by definition, so identity spares the arithmetic. A
    // different object at the same place still gets 0 from the determinant.
    if (&q == &a || &q == &b)
        return 0;
    return MrtOrientation(g.U(), g.V(), a, b, q);
}

int MrtOrientationOffEnds(const MrtRationalStlPoint& q, const mrt_constraint& s, const MrtGraphPlane& g)
{
    // The sign follows the direction from first to second: swapping the ends would flip it.
    return MrtOrientationOffEnds(q, *s.first->point, *s.second->point, g);
}

namespace {

// The bounds of a point on an axis without a virtual call: the status order asks for them
// at every comparison.
inline void Bounds(const MrtRationalStlPoint& p, int axis, double& lower, double& upper)
{
    // An integer coordinate is exact, so its interval shrinks to a single value.
    if (p.IsInteger()) {
        lower = upper = static_cast<const MrtRationalStlIntegerPoint&>(p).Get(axis);
    } else {
        const auto& r = static_cast<const MrtRationalStlRationalPoint&>(p);
        lower = r.Lower(axis);
        upper = r.Upper(axis);
    }
}

} // namespace

int MrtCompareVRanges(const mrt_constraint& p, const mrt_constraint& q, const MrtGraphPlane& g)
{
    const int v = g.V();
    auto range = [v](const mrt_constraint& c, double& low, double& high) {
        double l1, h1, l2, h2;
        Bounds(*c.first->point, v, l1, h1);
        Bounds(*c.second->point, v, l2, h2);
        low = std::min(l1, l2);
        high = std::max(h1, h2);
    };
    double pLow, pHigh, qLow, qHigh;
    range(p, pLow, pHigh);
    range(q, qLow, qHigh);
    // The outer bounds are compared strictly, so a non-zero answer is certain, while touching
    // ranges give 0 and are left to the orientation test. For p in [0, 5] and q in [7, 9] the
    // result is -1.
    if (qLow > pHigh)
        return -1;
    if (qHigh < pLow)
        return 1;
    return 0;
}

bool MrtStatusLess(const mrt_constraint& p, const mrt_constraint& q, const MrtGraphPlane& g)
{
    // A constraint must not be less than itself, as an ordered set requires.
    if (&p == &q)
        return false;
    // With a common end, testing that end against the other's line would give 0 and say nothing,
    // so the free ends are compared instead.
    if (p.first == q.first || p.second == q.second)
        return MrtStatusLessSharedEnd(p, g, q);
    if (const int r = MrtCompareVRanges(p, q, g))
        return r == -1;
    // The start of one constraint is tested against the line of the other, and the roles follow
    // from IsLess rather than from the argument order. That way less(p, q) and less(q, p) judge
    // the same three points. With r from (0,0) to (10,0) and s starting at (4,3), o is 1 and r is
    // the lower.
    const bool pFirst = p.first->point->IsLess(*q.first->point);
    const mrt_constraint& r = pFirst ? p : q;
    const mrt_constraint& s = pFirst ? q : p;
    const int o = MrtOrientationQuick(g.V(), *r.first->point, *r.second->point, *s.first->point, g.U());
    // o = 1: s starts above r's line, so r is the lower one.
    return o >= 1 ? &p == &r : &p == &s;
}

bool MrtStatusLessSharedEnd(const mrt_constraint& p, const MrtGraphPlane& g, const mrt_constraint& q)
{
    // Seen from a common start, q above p is a counter-clockwise turn, hence -1. From a common
    // second end the view is backwards and the sign flips: end (10,0) with starts (0,0) and (0,5)
    // gives D = 50. Collinear constraints are not less either way.
    if (p.first == q.first)
        return MrtOrientation(g.U(), g.V(), *p.first->point, *p.second->point, *q.second->point) == -1;
    return MrtOrientation(g.U(), g.V(), *p.second->point, *p.first->point, *q.first->point) == 1;
}

void MrtTriangleNormal(const MStlPoint* a, const MStlPoint* b, const MStlPoint* c, int64_t& nx, int64_t& ny,
                       int64_t& nz)
{
    // Wrapping arithmetic: exact in range, no undefined behaviour outside it.
    const uint64_t bx = uint64_t(int64_t(b->x) - a->x), by = uint64_t(int64_t(b->y) - a->y),
                   bz = uint64_t(int64_t(b->z) - a->z);
    const uint64_t cx = uint64_t(int64_t(c->x) - a->x), cy = uint64_t(int64_t(c->y) - a->y),
                   cz = uint64_t(int64_t(c->z) - a->z);
    // The result is right modulo 2^64, so it is exact whenever the true component fits in 64 bits,
    // even if an intermediate product wraps.
    nx = int64_t(by * cz - cy * bz);
    ny = int64_t(cx * bz - bx * cz);
    nz = int64_t(bx * cy - cx * by);
}

void MrtTriangleNormal(const MStlTriangle& t, int64_t& nx, int64_t& ny, int64_t& nz)
{
    MrtTriangleNormal(t.points[0], t.points[1], t.points[2], nx, ny, nz);
}

bool MrtCollinear(const MStlPoint* a, const MStlPoint* b, const MStlPoint* c)
{
    const int64_t bx = int64_t(b->x) - a->x, by = int64_t(b->y) - a->y, bz = int64_t(b->z) - a->z;
    const int64_t cx = int64_t(c->x) - a->x, cy = int64_t(c->y) - a->y, cz = int64_t(c->z) - a->z;
    using W = __int128;
    // Each equality states that one component of the cross product is zero; all three are needed,
    // since a triangle seen edge-on along one axis passes one of them. Coinciding points count as
    // collinear.
    return W(bx) * cy == W(by) * cx && W(bz) * cy == W(cz) * by && W(cz) * bx == W(bz) * cx;
}

int MrtSharedVertexCount(const MStlTriangle& s, const MStlTriangle& t)
{
    int n = 0;
    // Vertices are matched by address, so equal coordinates in separate points do not count.
    for (const MStlPoint* p : s.points)
        n += (p == t.points[0] || p == t.points[1] || p == t.points[2]) ? 1 : 0;
    return n;
}

int32_t MrtCoordinate(const MStlPoint& p, int axis)
{
    // Any axis other than 0 or 1 reads z.
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

int MrtIntegerCross2D(const MStlPoint& a, const MStlPoint& b, const MStlPoint& c, int u, int v)
{
    const int64_t bu = int64_t(MrtCoordinate(b, u)) - MrtCoordinate(a, u);
    const int64_t bv = int64_t(MrtCoordinate(b, v)) - MrtCoordinate(a, v);
    const int64_t cu = int64_t(MrtCoordinate(c, u)) - MrtCoordinate(a, u);
    const int64_t cv = int64_t(MrtCoordinate(c, v)) - MrtCoordinate(a, v);
    // For (0,0), (1,0), (0,1) this is 1 * 1 - 0 = 1; exchanging u and v flips the sign.
    const __int128 d = __int128(bu) * cv - __int128(bv) * cu;
    return (d > 0) - (d < 0);
}
