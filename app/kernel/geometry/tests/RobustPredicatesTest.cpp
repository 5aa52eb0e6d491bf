#include <gtest/gtest.h>

#include <boost/multiprecision/cpp_int.hpp>
#include <cmath>
#include <random>
#include <vector>
#include "kernel/geometry/predicates/RobustPredicates.h"

namespace {

using P = MMPoint3d<double>;
using Rational = boost::multiprecision::cpp_rational;

struct RP {
    Rational x, y, z;
};

RP R(const P& p)
{
    return {Rational(p.x), Rational(p.y), Rational(p.z)};
}

RP Sub(const RP& a, const RP& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

RP CrossR(const RP& a, const RP& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Rational DotR(const RP& a, const RP& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// (d - a) . ((b - a) x (c - a)): positive on the side the normal points to.
Rational Volume(const RP& a, const RP& b, const RP& c, const RP& d)
{
    return DotR(Sub(d, a), CrossR(Sub(b, a), Sub(c, a)));
}

int Sign(const Rational& v)
{
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

int Sign(double v)
{
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// orient3d(a, b, c, d) is the negated volume.
int ExactOrientSign(const P& a, const P& b, const P& c, const P& d)
{
    return -Sign(Volume(R(a), R(b), R(c), R(d)));
}

// The part of triangle t on the plane of `other`, as points of the line where the planes
// meet.
std::vector<RP> OnPlane(const RP t[3], const RP other[3])
{
    Rational v[3];
    for (int k = 0; k < 3; ++k)
        v[k] = Volume(other[0], other[1], other[2], t[k]);
    std::vector<RP> out;
    for (int k = 0; k < 3; ++k) {
        if (v[k] == 0)
            out.push_back(t[k]);
        const int n = (k + 1) % 3;
        if ((v[k] > 0 && v[n] < 0) || (v[k] < 0 && v[n] > 0)) {
            const Rational s = v[k] / (v[k] - v[n]);
            const RP d = Sub(t[n], t[k]);
            out.push_back({t[k].x + d.x * s, t[k].y + d.y * s, t[k].z + d.z * s});
        }
    }
    return out;
}

// Whether two triangles share a point, in exact arithmetic; `coplanar` set (and the answer
// meaningless) when all six corners lie in one plane.
bool ExactContact(const P a[3], const P b[3], bool& coplanar)
{
    const RP ta[3] = {R(a[0]), R(a[1]), R(a[2])};
    const RP tb[3] = {R(b[0]), R(b[1]), R(b[2])};
    coplanar = false;
    int sa[3], sb[3];
    for (int k = 0; k < 3; ++k) {
        sa[k] = Sign(Volume(tb[0], tb[1], tb[2], ta[k]));
        sb[k] = Sign(Volume(ta[0], ta[1], ta[2], tb[k]));
    }
    if ((sa[0] == 0 && sa[1] == 0 && sa[2] == 0) || (sb[0] == 0 && sb[1] == 0 && sb[2] == 0)) {
        coplanar = true;
        return true;
    }
    if ((sa[0] == sa[1] && sa[1] == sa[2]) || (sb[0] == sb[1] && sb[1] == sb[2]))
        return false;
    const std::vector<RP> ia = OnPlane(ta, tb), ib = OnPlane(tb, ta);
    // Along the line of the two planes, by its dominant coordinate.
    const RP u = CrossR(CrossR(Sub(ta[1], ta[0]), Sub(ta[2], ta[0])), CrossR(Sub(tb[1], tb[0]), Sub(tb[2], tb[0])));
    const Rational ax = abs(u.x), ay = abs(u.y), az = abs(u.z);
    auto key = [&](const RP& p) { return ax >= ay && ax >= az ? p.x : (ay >= az ? p.y : p.z); };
    auto range = [&](const std::vector<RP>& pts, Rational& lo, Rational& hi) {
        lo = hi = key(pts[0]);
        for (const RP& p : pts) {
            lo = std::min(lo, key(p));
            hi = std::max(hi, key(p));
        }
    };
    Rational loA, hiA, loB, hiB;
    range(ia, loA, hiA);
    range(ib, loB, hiB);
    return loA <= hiB && loB <= hiA;
}

P Pt(double x, double y, double z)
{
    return {x, y, z};
}

TEST(RobustPredicates, Orient3dSignConvention)
{
    const P a = Pt(0, 0, 0), b = Pt(1, 0, 0), c = Pt(0, 1, 0);
    EXPECT_GT(orient3d(a, b, c, Pt(0.3, 0.3, -1)), 0.0);
    EXPECT_LT(orient3d(a, b, c, Pt(0.3, 0.3, 1)), 0.0);
    EXPECT_EQ(orient3d(a, b, c, Pt(5, -7, 0)), 0.0);
    EXPECT_DOUBLE_EQ(orient3d(a, b, c, Pt(0, 0, -6)), 6.0);
}

// Nearly coplanar points in every form that defeats plain floating point: tiny offsets of
// a point on the plane, large coordinates with small differences, exact integer
// combinations far from the origin, and coordinates of mixed magnitude whose differences
// all round (these reach the fully exact stage).
TEST(RobustPredicates, Orient3dSignEqualsExactDeterminant)
{
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::uniform_int_distribution<int64_t> big(-(int64_t(1) << 30), int64_t(1) << 30), small(-4, 4);
    int naiveWrong = 0, zeros = 0;
    for (int i = 0; i < 6000; ++i) {
        P a, b, c, d;
        switch (i % 5) {
        case 0: { // a point near the plane, rounded, then nudged by a few ulps
            a = Pt(unit(rng), unit(rng), unit(rng));
            b = Pt(unit(rng), unit(rng), unit(rng));
            c = Pt(unit(rng), unit(rng), unit(rng));
            const double s = unit(rng), t = unit(rng);
            d = a + (b - a) * s + (c - a) * t;
            for (int k = 0; k < int(small(rng)); ++k)
                d.z = std::nextafter(d.z, 2.0);
            break;
        }
        case 1: { // large offsets, tiny extents: the differences round
            const double base = 1e6 + unit(rng);
            auto near = [&] { return Pt(base + unit(rng) * 1e-9, base + unit(rng) * 1e-9, base + unit(rng) * 1e-9); };
            a = near();
            b = near();
            c = near();
            d = a + (b - a) * 0.5 + (c - a) * 0.25;
            break;
        }
        case 2: { // integer points exactly in one plane, far out
            const P o = Pt(double(big(rng)), double(big(rng)), double(big(rng)));
            const P u = Pt(double(big(rng) >> 8), double(big(rng) >> 8), double(big(rng) >> 8));
            const P v = Pt(double(big(rng) >> 8), double(big(rng) >> 8), double(big(rng) >> 8));
            a = o;
            b = o + u;
            c = o + v;
            d = o + u * double(small(rng)) + v * double(small(rng));
            d.x += double(small(rng) / 4); // now and then one unit off the plane
            break;
        }
        case 3: { // the plane z = x with coordinates of mixed magnitude: no difference is exact
            auto mixed = [&] {
                const double x = std::ldexp(unit(rng), int(small(rng)) * 8);
                return Pt(x, std::ldexp(unit(rng), int(small(rng)) * 8), x);
            };
            a = mixed();
            b = mixed();
            c = mixed();
            d = mixed();
            if (i % 3 == 0)
                d.z = std::nextafter(d.z, small(rng) < 0 ? -1e300 : 1e300);
            break;
        }
        default: { // points on a line of a grid with power-of-two spacing
            const double e = std::ldexp(1.0, -48);
            a = Pt(0.5 + e * double(small(rng)), 0.5 + e * double(small(rng)), 0.5);
            b = Pt(12, 12, 12);
            c = Pt(24, 24, 24 + e * double(small(rng)));
            d = Pt(18 + e * double(small(rng)), 18, 18);
            break;
        }
        }
        const int exact = ExactOrientSign(a, b, c, d);
        ASSERT_EQ(Sign(orient3d(a, b, c, d)), exact) << i;
        const P ad = a - d, bd = b - d, cd = c - d;
        const double naive = ad.z * (bd.x * cd.y - cd.x * bd.y) + bd.z * (cd.x * ad.y - ad.x * cd.y) +
                             cd.z * (ad.x * bd.y - bd.x * ad.y);
        naiveWrong += Sign(naive) != exact;
        zeros += exact == 0;
    }
    // The cases are hard: plain evaluation gets many signs wrong, and many are exactly 0.
    EXPECT_GT(naiveWrong, 300);
    EXPECT_GT(zeros, 300);
}

struct OverlapCase {
    const char* what;
    P t1[3];
    P t2[3];
    bool mayOverlap;
};

// Points a few ulps off the line through (12, 12) and (24, 24), where the plain cross
// product's sign goes astray: the sign is the exact one, and swapping two points always
// turns it.
TEST(RobustPredicates, Orient2dSignEqualsExactDeterminant)
{
    EXPECT_GT(orient2d({0, 0}, {1, 0}, {0, 1}), 0.0);
    EXPECT_LT(orient2d({0, 0}, {0, 1}, {1, 0}), 0.0);
    EXPECT_EQ(orient2d({0, 0}, {1, 1}, {3, 3}), 0.0);
    int naiveWrong = 0;
    const MMPoint2d<double> b{12, 12}, c{24, 24};
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 64; ++j) {
            const MMPoint2d<double> a{0.5 + i * std::ldexp(1.0, -53), 0.5 + j * std::ldexp(1.0, -53)};
            const Rational exact = (Rational(b.x) - Rational(a.x)) * (Rational(c.y) - Rational(a.y)) -
                                   (Rational(b.y) - Rational(a.y)) * (Rational(c.x) - Rational(a.x));
            const int sign = exact > 0 ? 1 : exact < 0 ? -1 : 0;
            const double v = orient2d(a, b, c);
            ASSERT_EQ((v > 0) - (v < 0), sign) << i << " " << j;
            const double w = orient2d(b, a, c);
            ASSERT_EQ((w > 0) - (w < 0), -sign) << i << " " << j;
            const double naive = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            naiveWrong += ((naive > 0) - (naive < 0)) != sign;
        }
    EXPECT_GT(naiveWrong, 0) << "the cases reach what plain arithmetic gets wrong";
}

TEST(RobustPredicates, TrianglesMayOverlapTable)
{
    const OverlapCase cases[] = {
        {"coplanar, far apart", {Pt(0, 0, 0), Pt(1, 0, 0), Pt(0, 1, 0)}, {Pt(50, 50, 0), Pt(51, 50, 0), Pt(50, 51, 0)},
         true},
        {"all corners above", {Pt(0, 0, 0), Pt(10, 0, 0), Pt(0, 10, 0)}, {Pt(0, 0, 1), Pt(10, 0, 2), Pt(0, 10, 3)},
         false},
        {"all corners below", {Pt(0, 0, 0), Pt(10, 0, 0), Pt(0, 10, 0)}, {Pt(0, 0, -1), Pt(10, 0, -2), Pt(0, 1, -1)},
         false},
        {"touching at a corner", {Pt(0, 0, 0), Pt(10, 0, 0), Pt(0, 10, 0)}, {Pt(0, 0, 0), Pt(-5, 1, 5), Pt(-5, -1, 5)},
         true},
        {"corner on the face", {Pt(0, 0, 0), Pt(10, 0, 0), Pt(0, 10, 0)}, {Pt(2, 2, 0), Pt(2, 3, 5), Pt(3, 2, 5)},
         true},
        {"piercing", {Pt(0, 0, 0), Pt(10, 0, 0), Pt(0, 10, 0)}, {Pt(2, 2, -1), Pt(2, 3, 5), Pt(3, 2, 5)}, true},
        {"crossing edges", {Pt(0, 0, 0), Pt(10, 0, 0), Pt(0, 10, 0)}, {Pt(5, -5, -1), Pt(5, 5, 1), Pt(5, -5, 1)}, true},
        {"planes cross beside the triangle", {Pt(0, 0, 0), Pt(10, 0, 0), Pt(0, 10, 0)},
         {Pt(20, 0, -1), Pt(20, 0, 1), Pt(21, 5, 0)}, false},
        {"straddles the plane outside the face", {Pt(0, 0, 0), Pt(10, 0, 0), Pt(0, 10, 0)},
         {Pt(6, 6, -1), Pt(6, 6, 1), Pt(9, 9, 0)}, false},
        {"shared edge, folded", {Pt(0, 0, 0), Pt(10, 0, 0), Pt(0, 10, 0)}, {Pt(0, 0, 0), Pt(10, 0, 0), Pt(3, 0, 7)},
         true},
        {"edge touches the face edge", {Pt(0, 0, 0), Pt(10, 0, 0), Pt(0, 10, 0)},
         {Pt(5, 0, 0), Pt(5, -3, 4), Pt(6, -3, 4)}, true},
        {"edge one unit past", {Pt(0, 0, 0), Pt(10, 0, 0), Pt(0, 10, 0)}, {Pt(5, -1, 0), Pt(5, -3, 4), Pt(6, -3, 4)},
         false},
    };
    for (const OverlapCase& c : cases) {
        EXPECT_EQ(TrianglesMayOverlap(c.t1[0], c.t1[1], c.t1[2], c.t2[0], c.t2[1], c.t2[2]), c.mayOverlap) << c.what;
        // Neither the order of the triangles nor the direction of either matters.
        EXPECT_EQ(TrianglesMayOverlap(c.t2[0], c.t2[1], c.t2[2], c.t1[0], c.t1[1], c.t1[2]), c.mayOverlap) << c.what;
        EXPECT_EQ(TrianglesMayOverlap(c.t1[0], c.t1[2], c.t1[1], c.t2[1], c.t2[0], c.t2[2]), c.mayOverlap) << c.what;
        bool coplanar = false;
        const bool exact = ExactContact(c.t1, c.t2, coplanar);
        if (!coplanar) {
            EXPECT_EQ(exact, c.mayOverlap) << c.what;
        }
    }
}

// Random integer pairs up to 2^30, most of them built to touch: shared corners, corners on
// the other plane or on its edges, edges crossing edges.
TEST(RobustPredicates, TrianglesMayOverlapNeverMissesContact)
{
    std::mt19937_64 rng(7);
    const int64_t range = int64_t(1) << 30;
    std::uniform_int_distribution<int64_t> coord(-range, range), off(-(int64_t(1) << 12), int64_t(1) << 12),
        small(-3, 3), pick(0, 2);
    auto rand = [&] { return Pt(double(coord(rng)), double(coord(rng)), double(coord(rng))); };
    auto near = [&](const P& p) {
        return Pt(p.x + double(off(rng)), p.y + double(off(rng)), p.z + double(off(rng)));
    };
    int contacts = 0, apart = 0, coplanars = 0, extra = 0;
    for (int i = 0; i < 4000; ++i) {
        P a[3], b[3];
        a[0] = rand();
        a[1] = near(a[0]);
        a[2] = near(a[0]);
        const P u = a[1] - a[0], v = a[2] - a[0];
        // Integer points of a's plane, and points off it by a unit or two.
        auto inPlane = [&] { return a[0] + u * double(small(rng)) + v * double(small(rng)); };
        switch (i % 5) {
        case 0: // shares a corner
            b[0] = a[pick(rng)];
            b[1] = near(b[0]);
            b[2] = near(b[0]);
            break;
        case 1: // one corner in a's plane
            b[0] = inPlane();
            b[1] = near(b[0]);
            b[2] = near(b[0]);
            break;
        case 2: // an edge in a's plane, now and then the whole triangle
            b[0] = inPlane();
            b[1] = inPlane();
            b[2] = (i / 5) % 4 == 0 ? inPlane() : near(b[0]);
            break;
        case 3: // a corner at a corner's neighbourhood, a unit away or not
            b[0] = a[pick(rng)] + Pt(double(small(rng) / 2), double(small(rng) / 2), double(small(rng) / 2));
            b[1] = near(b[0]);
            b[2] = near(b[0]);
            break;
        default: // anywhere near
            b[0] = near(a[0]);
            b[1] = near(a[0]);
            b[2] = near(a[0]);
            break;
        }
        bool coplanar = false;
        const bool exact = ExactContact(a, b, coplanar);
        const bool filter = TrianglesMayOverlap(a[0], a[1], a[2], b[0], b[1], b[2]);
        if (exact) {
            ASSERT_TRUE(filter) << i;
        }
        coplanars += coplanar;
        if (!coplanar) {
            contacts += exact;
            apart += !exact;
            extra += filter && !exact;
        }
    }
    EXPECT_GT(contacts, 1000);
    EXPECT_GT(apart, 500);
    // Off the coplanar case the filter is exact.
    EXPECT_EQ(extra, 0);
    EXPECT_GT(coplanars, 100);
}

} // namespace

namespace {

// Pairs of triangles of doubles whose corners lie a few ulps off the other's plane, with
// coordinates whose differences round: the side of each corner must be the exact one.
TEST(RobustPredicates, TrianglesMayOverlapNearlyCoplanarDoubles)
{
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::uniform_int_distribution<int> ulps(-3, 3), scale(-2, 2), pick(0, 3);
    int contacts = 0, apart = 0;
    for (int i = 0; i < 4000; ++i) {
        const double base = pick(rng) == 0 ? 0.0 : 1e6 * unit(rng);
        const double extent = std::ldexp(1.0, 8 * scale(rng));
        auto rand = [&] {
            return Pt(base + extent * unit(rng), base + extent * unit(rng), base + extent * unit(rng));
        };
        P a[3] = {rand(), rand(), rand()};
        // b's corners on a's plane as doubles round them, then nudged along z; now and then
        // one corner far off, so that b crosses a's plane.
        P b[3];
        for (P& p : b) {
            const double s = unit(rng), t = unit(rng);
            p = a[0] + (a[1] - a[0]) * s + (a[2] - a[0]) * t;
            for (int k = ulps(rng); k != 0; k += k < 0 ? 1 : -1)
                p.z = std::nextafter(p.z, k < 0 ? -1e300 : 1e300);
        }
        if (i % 3 == 0)
            b[pick(rng) % 3].z += extent * (i % 2 ? 1 : -1);
        bool coplanar = false;
        const bool exact = ExactContact(a, b, coplanar);
        if (coplanar)
            continue;
        ASSERT_EQ(TrianglesMayOverlap(a[0], a[1], a[2], b[0], b[1], b[2]), exact) << i;
        ASSERT_EQ(TrianglesMayOverlap(b[0], b[1], b[2], a[0], a[1], a[2]), exact) << i;
        contacts += exact;
        apart += !exact;
    }
    EXPECT_GT(contacts, 500);
    EXPECT_GT(apart, 500);
}

} // namespace
