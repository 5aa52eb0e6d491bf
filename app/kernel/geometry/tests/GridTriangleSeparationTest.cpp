// The quick test in doubles that two grid triangles are apart: it never calls a pair apart
// that the exact test says crosses, touches or overlaps (on near-degenerate pairs too, with
// shared corners and with large coordinates), and it settles the pairs whose planes cut each
// other but whose triangles pass beside each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "kernel/geometry/predicates/GridTriangleSeparation.h"
#include "GridTriangleTestSupport.h"

namespace {

using grid_triangle_test::T;

bool Apart(const T& a, const T& b)
{
    return GridTrianglesClearlyApart(a.data(), GridPlaneOf(a.data()), b.data(), GridPlaneOf(b.data()));
}

bool Flat(const T& t)
{
    return GridOrientation(t[0], t[1], t[2], {t[0][0] + 1, t[0][1], t[0][2]}) == 0 &&
           GridOrientation(t[0], t[1], t[2], {t[0][0], t[0][1] + 1, t[0][2]}) == 0 &&
           GridOrientation(t[0], t[1], t[2], {t[0][0], t[0][1], t[0][2] + 1}) == 0;
}

TEST(GridTriangleSeparation, SettlesPlanesCutButTrianglesBeside)
{
    const T base = {{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}};
    struct Case {
        std::string name;
        T other;
        bool apart; // what the quick test must answer; the exact test agrees where true
    };
    const Case cases[] = {
        {"planes cut, beside the long edge", {{{8, 8, -5}, {9, 8, 5}, {8, 9, 5}}}, true},
        {"planes cut, beyond a corner", {{{-3, -3, -5}, {-2, -4, 5}, {-4, -2, 5}}}, true},
        {"planes cut, the line through both, apart along it", {{{12, -1, -4}, {12, 4, 4}, {20, 1, 4}}}, true},
        {"sharing a corner, turned away", {{{0, 0, 0}, {-3, -3, -5}, {-3, -2, 5}}}, true},
        {"sharing a corner, the line through both, away", {{{0, 0, 0}, {-2, -4, -5}, {-4, -2, 5}}}, true},
        {"piercing", {{{2, 2, -5}, {3, 2, 5}, {2, 3, 5}}}, false},
        {"sharing a corner, folded through", {{{0, 0, 0}, {3, 3, -5}, {3, 3, 5}}}, false},
        {"a corner on the face", {{{2, 2, 0}, {3, 2, 5}, {2, 3, 5}}}, false},
        {"above, parallel", {{{0, 0, 5}, {10, 0, 5}, {0, 10, 5}}}, true},
        {"sharing an edge, bent", {{{10, 0, 0}, {0, 10, 0}, {10, 10, 4}}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid_triangle_test::ForEveryOrder(base, c.other, [&](const T& p, const T& q, int shift, int flip) {
            EXPECT_EQ(Apart(p, q), c.apart) << "shift " << shift << " flip " << flip;
            if (c.apart)
                EXPECT_FALSE(GridTrianglesCross(p.data(), q.data()));
        });
    }
}

// Pairs near the degenerate: small lattices (corners on planes and edges, coplanar and
// shared corners), corners taken from the other triangle, and large coordinates with
// corners one lattice step off the other's plane. The quick test calls none of them apart
// that cross, and settles most of the pairs apart.
TEST(GridTriangleSeparation, NeverApartWhereTheExactTestCrosses)
{
    std::mt19937 random(201);
    auto in = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
    const GridPosition p1{217303387, 231552496, 216715805}, p2{-64529698, -70157922, 242411425};
    // A position a*p1 + b*p2 (in the plane through the origin) moved `off` steps along q.
    const GridPosition q{-20973347, -22167993, -60584571};
    auto large = [&](int off) {
        const int s = in(-1, 1), t = in(-1, 1);
        GridPosition g;
        for (int k = 0; k < 3; ++k)
            g[k] = int32_t((int64_t(s) * p1[k] + int64_t(t) * p2[k]) / 2 + int64_t(off) * q[k] / 8 + in(-2, 2));
        return g;
    };
    struct Source {
        std::string name;
        std::function<GridPosition()> position;
    };
    const Source sources[] = {
        {"lattice of 3", [&] { return GridPosition{in(-1, 1), in(-1, 1), in(-1, 1)}; }},
        {"lattice of 7", [&] { return GridPosition{in(-3, 3), in(-3, 3), in(-3, 3)}; }},
        {"thin slab", [&] { return GridPosition{in(-1000, 1000), in(-1000, 1000), in(-1, 1)}; }},
        {"large, near one plane", [&] { return large(in(-1, 1)); }},
        {"large, anywhere",
         [&] { return GridPosition{in(-(1 << 30), 1 << 30), in(-(1 << 30), 1 << 30), in(-(1 << 30), 1 << 30)}; }},
    };
    for (const Source& source : sources) {
        SCOPED_TRACE(source.name);
        int apart = 0, settled = 0;
        for (int n = 0; n < 40000; ++n) {
            T a{source.position(), source.position(), source.position()}, b;
            for (int k = 0; k < 3; ++k)
                b[k] = source.position();
            // A third of the pairs share one corner, a third share two.
            for (int k = 0; k < n % 3; ++k)
                b[k] = a[(k + n / 3) % 3];
            std::shuffle(b.begin(), b.end(), random);
            if (Flat(a) || Flat(b))
                continue;
            const bool cross = GridTrianglesCross(a.data(), b.data());
            const bool quick = Apart(a, b);
            if (quick)
                ASSERT_FALSE(cross) << "pair " << n;
            apart += !cross;
            settled += quick;
        }
        EXPECT_GT(settled * 10, apart * 8) << settled << " of " << apart;
    }
}

} // namespace
