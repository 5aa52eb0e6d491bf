#include <gtest/gtest.h>
#include <array>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>
#include "kernel/polygon2d/M2dFilteredArithmetic.h"

using namespace m2dexact;

namespace {

// A signed value of about `bits` bits (1..63), either sign.
int64_t Signed(std::mt19937_64& rng, int bits)
{
    const uint64_t mask = bits >= 63 ? uint64_t(INT64_MAX) : (uint64_t(1) << bits) - 1;
    const int64_t v = int64_t(rng() & mask);
    return (rng() & 1) ? -v : v;
}

int64_t Positive(std::mt19937_64& rng, int bits)
{
    const int64_t v = Signed(rng, bits);
    return v == 0 ? 1 : v < 0 ? -v : v;
}

// The values around every width limit the filters test.
std::vector<int64_t> EdgeValues()
{
    std::vector<int64_t> v{0, 1, -1, 2, -2, INT64_MAX, INT64_MIN, INT64_MIN + 1};
    for (int b : {30, 31, 32, 62, 63})
        for (int64_t d : {-1, 0, 1}) {
            if (b < 63) {
                v.push_back((int64_t(1) << b) + d);
                v.push_back(-(int64_t(1) << b) + d);
            }
        }
    return v;
}

struct Pair {
    int64_t ax, ay, bx, by; // two directions, or two fractions (ax / ay, bx / by)
};

// Operands as the boolean meets them: directions of random, collinear (one a multiple of
// the other, either way round) and touching (sharing an axis) segments, random widths.
std::vector<Pair> GeometricPairs()
{
    std::mt19937_64 rng(332);
    std::vector<Pair> pairs;
    for (int bits = 1; bits <= 62; ++bits)
        for (int k = 0; k < 400; ++k) {
            const int64_t ax = Signed(rng, bits), ay = Signed(rng, bits);
            pairs.push_back({ax, ay, Signed(rng, bits), Signed(rng, bits)});
            // Collinear: the same direction scaled, so the cross product is exactly 0.
            const int s = 1 + int(rng() % 7);
            if (bits < 60)
                pairs.push_back({ax, ay, (rng() & 1 ? s : -s) * ax, (rng() & 1 ? s : -s) * ay});
            // Touching: one direction along an axis, the other ending on it.
            pairs.push_back({ax, 0, Signed(rng, bits), 0});
            pairs.push_back({0, ay, Signed(rng, bits), ay});
            // Equal fractions written differently.
            const int64_t n = Signed(rng, bits / 2), d = Positive(rng, bits / 2);
            pairs.push_back({n, d, n * s, d * s});
        }
    const std::vector<int64_t> edge = EdgeValues();
    for (int64_t a : edge)
        for (int64_t b : edge)
            for (int64_t c : {edge[1], edge[3], a, b, edge.back()})
                pairs.push_back({a, b, c, a});
    return pairs;
}

} // namespace

TEST(FilteredArithmetic, CrossSignsAreTheExactOnes)
{
    for (const Pair& p : GeometricPairs()) {
        ASSERT_EQ(CrossSign(p.ax, p.ay, p.bx, p.by), CrossSignExact(p.ax, p.ay, p.bx, p.by))
            << p.ax << " " << p.ay << " " << p.bx << " " << p.by;
        ASSERT_EQ(CrossSign(p.bx, p.by, p.ax, p.ay), -CrossSignExact(p.ax, p.ay, p.bx, p.by));
    }
    EXPECT_EQ(CrossSign(3, 6, 5, 10), 0);
    EXPECT_EQ(CrossSign(1, 0, 0, 1), 1);
    EXPECT_EQ(CrossSign(INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX - 1), -1);
}

TEST(FilteredArithmetic, QuotientOrdersAreTheExactOnes)
{
    // Fractions of every width with positive denominators, near-equal ones included:
    // a / b beside (a k + e) / (b k) for e in -1..1.
    std::mt19937_64 rng(17);
    for (int bits = 1; bits <= 62; ++bits)
        for (int k = 0; k < 300; ++k) {
            const int64_t an = Signed(rng, bits), ad = Positive(rng, bits);
            const int64_t s = 1 + int64_t(rng() % 5), e = int64_t(rng() % 3) - 1;
            const int64_t bn = Signed(rng, bits), bd = Positive(rng, bits);
            const i128 wide = i128(Signed(rng, 62)) * 3;
            const std::vector<std::array<i128, 4>> cases{
                {an, ad, bn, bd},
                {an, ad, i128(an) * s + e, i128(ad) * s},
                {wide, ad, wide + e, ad},
                {i128(an) * 4, ad, bn, bd}, // past 64 bits, the products within 127
            };
            for (const auto& c : cases)
                ASSERT_EQ(CompareQuotients(c[0], c[1], c[2], c[3]), CompareQuotientsExact(c[0], c[1], c[2], c[3]));
            const uint64_t ur = uint64_t(an < 0 ? -an : an), ud = uint64_t(ad), vr = uint64_t(bn < 0 ? -bn : bn),
                           vd = uint64_t(bd);
            for (const auto& u : std::vector<std::array<uint64_t, 4>>{
                     {ur, ud, vr, vd}, {ur, ud, ur * uint64_t(s), ud * uint64_t(s)}, {ur, ud, ur + 1, ud}})
                ASSERT_EQ(CompareUnsignedQuotients(u[0], u[1], u[2], u[3]),
                          CompareUnsignedQuotientsExact(u[0], u[1], u[2], u[3]));
        }
    const uint64_t top = uint64_t(1) << 32;
    for (uint64_t a : {top - 1, top, top + 1})
        for (uint64_t b : {uint64_t(1), top - 1, top})
            EXPECT_EQ(CompareUnsignedQuotients(a, b, a - 1, b), CompareUnsignedQuotientsExact(a, b, a - 1, b));
    EXPECT_EQ(CompareQuotients(1, 3, 2, 6), 0);
    EXPECT_EQ(CompareQuotients(-1, 3, 0, 6), -1);
}

TEST(FilteredArithmetic, FloorDivisionsAreTheExactOnes)
{
    std::mt19937_64 rng(5);
    std::vector<std::pair<i128, i128>> cases;
    for (int bits = 1; bits <= 63; ++bits)
        for (int k = 0; k < 300; ++k) {
            const int64_t d = Positive(rng, 1 + int(rng() % uint64_t(bits)));
            const int64_t n = Signed(rng, bits);
            cases.push_back({n, d});
            cases.push_back({i128(n / d) * d, d}); // exact multiples, either sign
            cases.push_back({i128(n) * 4096 + 7, d});  // beyond 64 bits
        }
    for (int64_t n : EdgeValues())
        for (int64_t d : EdgeValues())
            if (d > 0)
                cases.push_back({n, d});
    for (const auto& [n, d] : cases) {
        i128 q, r, qe, re;
        FloorDivide(n, d, q, r);
        FloorDivideExact(n, d, qe, re);
        ASSERT_TRUE(q == qe && r == re) << int64_t(n) << " / " << int64_t(d);
        ASSERT_TRUE(r >= 0 && r < d && q * d + r == n);
    }
}
