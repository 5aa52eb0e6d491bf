#include "kernel/geometry/predicates/RobustPredicates.h"

#include <cfloat>
#include <cmath>
#include <utility>

// The exact stages rely on every operation being one correctly rounded double operation
// (round to nearest, ties to even): no extended-precision intermediates (so no precision
// control word to set, as x87 code needs) and no fused multiply-add (the kernel builds with
// -ffp-contract=off).
static_assert(FLT_EVAL_METHOD == 0, "double expressions must be evaluated in double precision");

namespace {

using P = MMPoint3d<double>;

// Half an ulp of 1, and the error bounds of the stages in units of the permanent (the sum
// of the absolute values of the determinant's terms), as derived for this determinant.
constexpr double kEps = 0x1p-53;
constexpr double kSplitter = 0x1p27 + 1.0;
constexpr double kBoundA = (7.0 + 56.0 * kEps) * kEps;
constexpr double kBoundB = (3.0 + 28.0 * kEps) * kEps;
constexpr double kBoundC = (26.0 + 288.0 * kEps) * kEps * kEps;
constexpr double kResultBound = (3.0 + 8.0 * kEps) * kEps;

// Expansions: a value held as a sum of doubles in order of increasing magnitude that do
// not overlap bitwise, so that the last component carries the sign of the whole. The
// building blocks below return the rounded result and its exact rounding error.

// x = fl(a + b), x + y = a + b.
inline void TwoSum(double a, double b, double& x, double& y)
{
    x = a + b;
    const double bVirtual = x - a;
    const double aVirtual = x - bVirtual;
    y = (a - aVirtual) + (b - bVirtual);
}

// The same when |a| >= |b|.
inline void FastTwoSum(double a, double b, double& x, double& y)
{
    x = a + b;
    y = b - (x - a);
}

// The error of x = fl(a - b).
inline double TwoDiffTail(double a, double b, double x)
{
    const double bVirtual = a - x;
    const double aVirtual = x + bVirtual;
    return (a - aVirtual) + (bVirtual - b);
}

// a = hi + lo with both halves of at most 26 significant bits.
inline void Split(double a, double& hi, double& lo)
{
    const double c = kSplitter * a;
    const double big = c - a;
    hi = c - big;
    lo = a - hi;
}

// x = fl(a * b), x + y = a * b, with b already split.
inline void TwoProductSplit(double a, double b, double bHi, double bLo, double& x, double& y)
{
    x = a * b;
    double aHi, aLo;
    Split(a, aHi, aLo);
    const double e1 = x - aHi * bHi;
    const double e2 = e1 - aLo * bHi;
    const double e3 = e2 - aHi * bLo;
    y = aLo * bLo - e3;
}

inline void TwoProduct(double a, double b, double& x, double& y)
{
    double bHi, bLo;
    Split(b, bHi, bLo);
    TwoProductSplit(a, b, bHi, bLo, x, y);
}

// h = (a1 + a0) - (b1 + b0) as four components (zeros kept), subtracting b0, then b1, each
// grown into the expansion from its smallest component up.
int TwoTwoDiff(double a1, double a0, double b1, double b0, double h[4])
{
    double q, m0, m1, m2;
    TwoSum(-b0, a0, q, m0);
    TwoSum(q, a1, m2, m1);
    TwoSum(-b1, m0, q, h[0]);
    TwoSum(q, m1, q, h[1]);
    TwoSum(q, m2, h[3], h[2]);
    return 4;
}

// h = e + f without zero components; h has room for ne + nf. The inputs are merged by
// magnitude and summed from the smallest up, each partial sum passing its error on.
int Sum(int ne, const double* e, int nf, const double* f, double* h)
{
    int i = 0, j = 0, k = 0;
    auto next = [&]() {
        if (j >= nf || (i < ne && std::fabs(e[i]) < std::fabs(f[j])))
            return e[i++];
        return f[j++];
    };
    if (ne + nf == 0)
        return 0;
    double q = next();
    while (i + j < ne + nf) {
        double err;
        TwoSum(q, next(), q, err);
        if (err != 0.0)
            h[k++] = err;
    }
    if (q != 0.0 || k == 0)
        h[k++] = q;
    return k;
}

// h = b * e without zero components; h has room for 2 ne.
int Scale(int ne, const double* e, double b, double* h)
{
    if (ne == 0)
        return 0;
    double bHi, bLo;
    Split(b, bHi, bLo);
    double q, err;
    int k = 0;
    TwoProductSplit(e[0], b, bHi, bLo, q, err);
    if (err != 0.0)
        h[k++] = err;
    for (int i = 1; i < ne; ++i) {
        double product, productErr, sum;
        TwoProductSplit(e[i], b, bHi, bLo, product, productErr);
        TwoSum(q, productErr, sum, err);
        if (err != 0.0)
            h[k++] = err;
        FastTwoSum(product, sum, q, err);
        if (err != 0.0)
            h[k++] = err;
    }
    if (q != 0.0 || k == 0)
        h[k++] = q;
    return k;
}

// h = e * f; h has room for 2 ne nf.
int Multiply(int ne, const double* e, int nf, const double* f, double* h)
{
    double part[64], acc[256], tmp[256];
    int n = 0;
    for (int j = 0; j < nf; ++j) {
        const int np = Scale(ne, e, f[j], part);
        n = Sum(n, acc, np, part, tmp);
        std::copy(tmp, tmp + n, acc);
    }
    std::copy(acc, acc + n, h);
    return n;
}

double Estimate(int n, const double* e)
{
    double s = 0.0;
    for (int i = 0; i < n; ++i)
        s += e[i];
    return s;
}

// a - b exactly, as an expansion of one or two components.
int Difference(double a, double b, double h[2])
{
    const double x = a - b;
    const double y = TwoDiffTail(a, b, x);
    int n = 0;
    if (y != 0.0)
        h[n++] = y;
    h[n++] = x;
    return n;
}

// u.x * v.y - u.y * v.x for exact two-component differences; h has room for 16.
int Minor(const int un[2], const double u[2][2], const int vn[2], const double v[2][2], double* h)
{
    double xy[8], yx[8];
    const int n1 = Multiply(un[0], u[0], vn[1], v[1], xy);
    const int n2 = Multiply(un[1], u[1], vn[0], v[0], yx);
    for (int i = 0; i < n2; ++i)
        yx[i] = -yx[i];
    return Sum(n1, xy, n2, yx, h);
}

// The determinant from the input coordinates with no rounding at all.
double Orient3dExact(const P& a, const P& b, const P& c, const P& d)
{
    // Rows a - d, b - d, c - d; per row the x, y, z differences as expansions.
    double rows[3][3][2];
    int lengths[3][3];
    const P* corners[3] = {&a, &b, &c};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            lengths[r][k] = Difference((*corners[r])[k], d[k], rows[r][k]);
    // adz (bdx cdy - cdx bdy) + bdz (cdx ady - adx cdy) + cdz (adx bdy - bdx ady)
    double total[192], scratch[192];
    int n = 0;
    for (int r = 0; r < 3; ++r) {
        const int u = (r + 1) % 3, v = (r + 2) % 3;
        double minor[16], term[64];
        const int m = Minor(lengths[u], rows[u], lengths[v], rows[v], minor);
        const int t = Multiply(m, minor, lengths[r][2], rows[r][2], term);
        n = Sum(n, total, t, term, scratch);
        std::copy(scratch, scratch + n, total);
    }
    return n ? total[n - 1] : 0.0;
}

double Orient3dAdapt(const P& a, const P& b, const P& c, const P& d, double permanent)
{
    // d on a corner (triangles sharing corners ask this all the time): exactly 0.
    if (d == a || d == b || d == c)
        return 0.0;
    const double adx = a.x - d.x, bdx = b.x - d.x, cdx = c.x - d.x;
    const double ady = a.y - d.y, bdy = b.y - d.y, cdy = c.y - d.y;
    const double adz = a.z - d.z, bdz = b.z - d.z, cdz = c.z - d.z;

    // The determinant of the rounded differences, exactly.
    auto minor = [](double ux, double uy, double vx, double vy, double h[4]) {
        double p1, p0, q1, q0;
        TwoProduct(ux, vy, p1, p0);
        TwoProduct(vx, uy, q1, q0);
        return TwoTwoDiff(p1, p0, q1, q0, h);
    };
    double bc[4], ca[4], ab[4], adet[8], bdet[8], cdet[8], abdet[16], fin[24];
    const int nbc = minor(bdx, bdy, cdx, cdy, bc);
    const int nca = minor(cdx, cdy, adx, ady, ca);
    const int nab = minor(adx, ady, bdx, bdy, ab);
    const int na = Scale(nbc, bc, adz, adet);
    const int nb = Scale(nca, ca, bdz, bdet);
    const int nc = Scale(nab, ab, cdz, cdet);
    const int nab2 = Sum(na, adet, nb, bdet, abdet);
    const int nfin = Sum(nab2, abdet, nc, cdet, fin);
    double det = Estimate(nfin, fin);
    double bound = kBoundB * permanent;
    if (det >= bound || -det >= bound)
        return det;

    const double adxt = TwoDiffTail(a.x, d.x, adx), bdxt = TwoDiffTail(b.x, d.x, bdx),
                 cdxt = TwoDiffTail(c.x, d.x, cdx);
    const double adyt = TwoDiffTail(a.y, d.y, ady), bdyt = TwoDiffTail(b.y, d.y, bdy),
                 cdyt = TwoDiffTail(c.y, d.y, cdy);
    const double adzt = TwoDiffTail(a.z, d.z, adz), bdzt = TwoDiffTail(b.z, d.z, bdz),
                 cdzt = TwoDiffTail(c.z, d.z, cdz);
    if (adxt == 0.0 && bdxt == 0.0 && cdxt == 0.0 && adyt == 0.0 && bdyt == 0.0 && cdyt == 0.0 && adzt == 0.0 &&
        bdzt == 0.0 && cdzt == 0.0)
        return det; // the differences were exact, and so is the expansion

    // First-order correction for the rounding of the differences: each term (u + ut)(v + vt)
    // contributes u vt + ut v; products of two tails stay below the bound.
    bound = kBoundC * permanent + kResultBound * std::fabs(det);
    det += (adz * ((bdx * cdyt + cdy * bdxt) - (bdy * cdxt + cdx * bdyt)) + adzt * (bdx * cdy - bdy * cdx)) +
           (bdz * ((cdx * adyt + ady * cdxt) - (cdy * adxt + adx * cdyt)) + bdzt * (cdx * ady - cdy * adx)) +
           (cdz * ((adx * bdyt + bdy * adxt) - (ady * bdxt + bdx * adyt)) + cdzt * (adx * bdy - ady * bdx));
    if (det >= bound || -det >= bound)
        return det;
    return Orient3dExact(a, b, c, d);
}

// The sign of [a, b, c, w] = -orient3d(a, b, c, w): +1 when w lies on the side that
// (b - a) x (c - a) points to.
int Side(const P& a, const P& b, const P& c, const P& w)
{
    const double o = orient3d(a, b, c, w);
    return o < 0.0 ? 1 : (o > 0.0 ? -1 : 0);
}

// Makes the corner of t that lies alone on its side of the other triangle's plane the first
// (cyclic order kept), then turns the other triangle so that this corner is on its positive
// side, or on its plane with the other two corners on the negative side.
void Arrange(const P* t[3], int s[3], const P* other[3], int otherSides[3])
{
    int first = -1;
    for (int i = 0; i < 3 && first < 0; ++i)
        if (s[i] != 0 && s[i] != s[(i + 1) % 3] && s[i] != s[(i + 2) % 3])
            first = i;
    for (int i = 0; i < 3 && first < 0; ++i)
        if (s[i] == 0)
            first = i;
    const P* rt[3] = {t[first], t[(first + 1) % 3], t[(first + 2) % 3]};
    const int rs[3] = {s[first], s[(first + 1) % 3], s[(first + 2) % 3]};
    for (int i = 0; i < 3; ++i) {
        t[i] = rt[i];
        s[i] = rs[i];
    }
    if (s[0] < 0 || (s[0] == 0 && s[1] > 0)) {
        std::swap(other[1], other[2]);
        std::swap(otherSides[1], otherSides[2]);
    }
}

// One triangle's plane in doubles, for the sides of the other triangle's three corners: the
// normal is taken once, each side is then a dot product. Every rounding step of a side
// distributes over the six products of three differences the exact side is the sum of, so
// its error stays below 7 rounding units of their magnitudes (bound here, with room, by
// `kPlaneBound` times the magnitude taken from the rounded factors). A side within that
// is left to orient3d.
struct Plane {
    P origin;
    double normal[3];
    double spread[3]; // per axis, the magnitudes of the normal component's two products
};

constexpr double kPlaneBound = 16.0 * kEps;

Plane PlaneOf(const P& a, const P& b, const P& c)
{
    const double u[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    const double v[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
    Plane p;
    p.origin = a;
    for (int k = 0; k < 3; ++k) {
        const int i = (k + 1) % 3, j = (k + 2) % 3;
        const double s = u[i] * v[j], t = u[j] * v[i];
        p.normal[k] = s - t;
        p.spread[k] = std::fabs(s) + std::fabs(t);
    }
    return p;
}

// The sides of t's corners of the plane through a, b, c, as Side gives them.
void Sides(const P& a, const P& b, const P& c, const P* const t[3], int s[3])
{
    const Plane plane = PlaneOf(a, b, c);
    for (int k = 0; k < 3; ++k) {
        const P& d = *t[k];
        const double w[3] = {d.x - plane.origin.x, d.y - plane.origin.y, d.z - plane.origin.z};
        const double det = w[0] * plane.normal[0] + w[1] * plane.normal[1] + w[2] * plane.normal[2];
        const double magnitude = std::fabs(w[0]) * plane.spread[0] + std::fabs(w[1]) * plane.spread[1] +
                                 std::fabs(w[2]) * plane.spread[2];
        const double bound = kPlaneBound * magnitude;
        s[k] = det > bound ? 1 : (det < -bound ? -1 : Side(a, b, c, d));
    }
}

} // namespace

double orient3d(const P& a, const P& b, const P& c, const P& d)
{
    const double adx = a.x - d.x, bdx = b.x - d.x, cdx = c.x - d.x;
    const double ady = a.y - d.y, bdy = b.y - d.y, cdy = c.y - d.y;
    const double adz = a.z - d.z, bdz = b.z - d.z, cdz = c.z - d.z;
    const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
    const double cdxady = cdx * ady, adxcdy = adx * cdy;
    const double adxbdy = adx * bdy, bdxady = bdx * ady;
    const double det = adz * (bdxcdy - cdxbdy) + bdz * (cdxady - adxcdy) + cdz * (adxbdy - bdxady);
    const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * std::fabs(adz) +
                             (std::fabs(cdxady) + std::fabs(adxcdy)) * std::fabs(bdz) +
                             (std::fabs(adxbdy) + std::fabs(bdxady)) * std::fabs(cdz);
    const double bound = kBoundA * permanent;
    if (det > bound || -det > bound)
        return det;
    return Orient3dAdapt(a, b, c, d, permanent);
}

bool TrianglesMayOverlap(const P& p1, const P& q1, const P& r1, const P& p2, const P& q2, const P& r2)
{
    const P* t1[3] = {&p1, &q1, &r1};
    const P* t2[3] = {&p2, &q2, &r2};
    // The corners of the second triangle against the first one's plane, then the reverse.
    int s2[3], s1[3];
    Sides(p1, q1, r1, t2, s2);
    if (s2[0] == s2[1] && s2[1] == s2[2])
        return s2[0] == 0; // coplanar: possibly overlapping; one side: apart
    Sides(p2, q2, r2, t1, s1);
    if (s1[0] == s1[1] && s1[1] == s1[2])
        return s1[0] == 0;

    // Both triangles cross the line where the planes meet; with the corners arranged, the
    // two intervals on that line overlap exactly when these two orientations agree.
    Arrange(t1, s1, t2, s2);
    Arrange(t2, s2, t1, s1);
    return orient3d(*t1[0], *t1[1], *t2[0], *t2[1]) >= 0.0 && orient3d(*t1[0], *t1[2], *t2[2], *t2[0]) >= 0.0;
}

double orient2d(const MMPoint2d<double>& a, const MMPoint2d<double>& b, const MMPoint2d<double>& c)
{
    // In the plane z = 0, seen from a point above it, counter-clockwise points have that
    // point on their normal's side, where orient3d is negative.
    return -orient3d(MMPoint3d<double>{a.x, a.y, 0}, MMPoint3d<double>{b.x, b.y, 0}, MMPoint3d<double>{c.x, c.y, 0},
                     MMPoint3d<double>{0, 0, 1});
}
