/*
 * Builds exact crossing points from integer plane normals and homogeneous coordinates without
 * dividing: a result is three numerators over one common denominator. The helpers chain
 * pool-backed integers that are trimmed after each step, so lengths follow the actual values. Both
 * intersection routines rest on Cross and PlaneConstant and move their four integers into a new
 * rational point.
 */
#include "kernel/boolean/arrangement/MrtConstructions.h"

#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/boolean/numbers/MrtHomogeneousPoint.h"
#include "kernel/boolean/arrangement/MrtPredicates.h"

namespace {

using L = MrtLongInteger;
using LP = MrtLongIntegerPtr;

LP Mul(const L& a, const L& b)
{
    return L::Product(a, b);
}
LP Add(const L& a, const L& b)
{
    return L::Sum(a, b);
}
LP Sub(const L& a, const L& b)
{
    return L::Difference(a, b);
}

struct Vec3 {
    LP c[3];
    const L& operator[](int i) const { return *c[i]; }
};

Vec3 FromNormal(const int64_t n[3])
{
    return {{L::FromInt64(n[0]), L::FromInt64(n[1]), L::FromInt64(n[2])}};
}

Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {{Sub(*Mul(a[1], b[2]), *Mul(a[2], b[1])), Sub(*Mul(a[2], b[0]), *Mul(a[0], b[2])),
             Sub(*Mul(a[0], b[1]), *Mul(a[1], b[0]))}};
}

// n . p for an integer normal and a mesh point.
LP PlaneConstant(const int64_t n[3], const MStlPoint& p)
{
    // Three limbs hold a magnitude below 2^96; a larger sum throws std::overflow_error instead of
    // being cut. The sum fills all three limbs, hence the trimmed copy.
    LP d = L::Create(3);
    L::SumOfThreeProducts(*d, n[0], p.x, n[1], p.y, n[2], p.z);
    return L::Trimmed(*d);
}

LP Dot(const Vec3& a, const Vec3& b)
{
    return Add(*Add(*Mul(a[0], b[0]), *Mul(a[1], b[1])), *Mul(a[2], b[2]));
}

} // namespace

std::unique_ptr<MrtRationalStlRationalPoint> MrtMakeRationalPoint(__int128 x, __int128 y, __int128 z, __int128 w)
{
    return std::make_unique<MrtRationalStlRationalPoint>(L::FromInt128(x), L::FromInt128(y), L::FromInt128(z),
                                                         L::FromInt128(w));
}

std::unique_ptr<MrtRationalStlRationalPoint> MrtIntersectThreePlanes(const MStlPoint* const a[3],
                                                                     const MStlPoint* const b[3],
                                                                     const MrtGraphPlane& g)
{
    int64_t na[3], nb[3];
    MrtTriangleNormal(a[0], a[1], a[2], na[0], na[1], na[2]);
    MrtTriangleNormal(b[0], b[1], b[2], nb[0], nb[1], nb[2]);
    const Vec3 nA = FromNormal(na), nB = FromNormal(nb), nG = FromNormal(g.normal);
    const LP dA = PlaneConstant(na, *a[0]);
    const LP dB = PlaneConstant(nb, *b[0]);
    const LP dG = PlaneConstant(g.normal, *g.origin);

    // P = (dA (nB x nG) + dB (nG x nA) + dG (nA x nB)) / (nG . (nA x nB)), kept as the negated
    // numerators over the negated determinant.
    const Vec3 cAB = Cross(nA, nB), cBG = Cross(nB, nG), cGA = Cross(nG, nA);
    // For the planes x = 2, y = 3 and z = 4 with unit normals, cBG, cGA and cAB are the x, y and z
    // axes, so num is (-2, -3, -4) over w = -1: the point (2, 3, 4).
    LP num[3];
    for (int k = 0; k < 3; ++k) {
        LP s = Add(*Add(*Mul(*dG, cAB[k]), *Mul(*dB, cGA[k])), *Mul(*dA, cBG[k]));
        num[k] = L::Negated(*s);
    }
    // Nonzero as long as the three planes meet in one point; two parallel planes would make it
    // zero.
    LP w = L::Negated(*Dot(nG, cAB));
    return std::make_unique<MrtRationalStlRationalPoint>(std::move(num[0]), std::move(num[1]), std::move(num[2]),
                                                         std::move(w));
}

std::unique_ptr<MrtRationalStlRationalPoint> MrtIntersectConstraintSegments(const MrtGraphPlane& g,
                                                                            const MrtRationalStlPoint& p1,
                                                                            const MrtRationalStlPoint& p2,
                                                                            const MrtRationalStlPoint& q1,
                                                                            const MrtRationalStlPoint& q2)
{
    const int u = g.U(), v = g.V(), d = g.D();
    // Lines and their meeting point in the projective plane of (u, v, w).
    auto line = [u, v](const MrtRationalStlPoint& s, const MrtRationalStlPoint& t) {
        // Both forms must outlive the references taken from them below, because an integer point's
        // values live inside its form.
        const MrtHomogeneousPoint hs(s), ht(t);
        const L &su = hs.Get(u), &sv = hs.Get(v), &sw = hs.W();
        const L &tu = ht.Get(u), &tv = ht.Get(v), &tw = ht.W();
        return Vec3{{Sub(*Mul(sv, tw), *Mul(sw, tv)), Sub(*Mul(sw, tu), *Mul(su, tw)), Sub(*Mul(su, tv), *Mul(sv, tu))}};
    };
    const Vec3 l1 = line(p1, p2);
    const Vec3 l2 = line(q1, q2);
    // Segments (0,0)-(2,2) and (0,2)-(2,0) give the lines (-2, 2, 0) and (2, 2, -4), whose cross
    // product (-8, -8, -8) is the point (1, 1). M.w is zero only for parallel lines, which a
    // proper crossing rules out.
    const Vec3 m = Cross(l1, l2); // (M.u, M.v, M.w)

    // Lift onto n . x = n . origin: d = (c M.w - n_u M.u - n_v M.v) / (n_d M.w), all four
    // components carrying the factor M.w.
    const LP nu = L::FromInt64(g.normal[u]), nv = L::FromInt64(g.normal[v]), nd = L::FromInt64(g.normal[d]);
    const LP c = PlaneConstant(g.normal, *g.origin);
    // The lift divides by n_d, so the dropped axis must be one where the normal is not zero.
    const LP wnd = Mul(m[2], *nd);
    LP xyz[3];
    xyz[u] = Mul(m[0], *wnd);
    xyz[v] = Mul(m[1], *wnd);
    // Continuing with M = (-8, -8, -8) on the plane u + v + d = 3: lifted is -24 + 8 + 8 = -8 and
    // wnd is -8, so all four components become 64 and the point is (1, 1, 1).
    const LP lifted = Sub(*Sub(*Mul(*c, m[2]), *Mul(*nu, m[0])), *Mul(*nv, m[1]));
    xyz[d] = Mul(m[2], *lifted);
    LP w = Mul(m[2], *wnd);
    return std::make_unique<MrtRationalStlRationalPoint>(std::move(xyz[0]), std::move(xyz[1]), std::move(xyz[2]),
                                                         std::move(w));
}
