/*
 * Checks the angular ordering of direction records and the comparison of 64-bit fractions against
 * exact big-number arithmetic. Dir builds a record, ExpectedOrder gives its place by angle alone,
 * and the tie rule decides between records that point the same way. The sort tests shuffle or
 * randomise a ring of records and expect a single strict order from (0, -1) counter-clockwise. All
 * random sequences have fixed seeds, so a failing run repeats.
 */
#include <algorithm>

#include "ExactTestSupport.h"
#include "kernel/boolean/labels/MrtDirectionOrder.h"
#include "kernel/boolean/arrangement/MrtPredicates.h"

using namespace exact_test;

namespace {

MrtDirectionRecord Dir(int64_t a, int64_t b, uint8_t forward = 0, int8_t group = 0, uint32_t key = 0,
                       uint64_t serial = 0)
{
    MrtDirectionRecord r;
    r.a = a;
    r.b = b;
    r.forward = forward;
    r.ownerGroup = group;
    r.ownerKey = key;
    r.ownerSerial = serial;
    return r;
}

// The half-open octant-free angle class from (0, -1) counter-clockwise: 0 for (0, -1), 1 for
// a > 0, 2 for (0, +1) and (0, 0), 3 for a < 0; then the exact cross product.
int ExpectedOrder(const MrtDirectionRecord& r, const MrtDirectionRecord& s)
{
    // Classes 1 and 3 are open half-planes, so two directions in one class are less than 180
    // degrees apart and the sign of their cross product is enough to order them.
    auto half = [](const MrtDirectionRecord& d) { return d.a == 0 ? (d.b < 0 ? 0 : 2) : d.a > 0 ? 1 : 3; };
    const int hr = half(r), hs = half(s);
    if (hr != hs)
        return hr < hs ? -1 : 1;
    // Same class: r first when s lies counter-clockwise of r.
    const BigInt cross = BigInt(r.a) * s.b - BigInt(r.b) * s.a;
    // BigInt is needed because each product can reach 2^126. For r = (1, 0) and s = (1, 1) the
    // cross is 1, so r comes first.
    return cross > 0 ? -1 : cross < 0 ? 1 : 0;
}

} // namespace

TEST(DirectionOrder, EightDirectionsSortCounterClockwiseFromDown)
{
    const std::vector<std::pair<int64_t, int64_t>> expected{{0, -1}, {1, -1}, {1, 0},  {1, 1},
                                                            {0, 1},  {-1, 1}, {-1, 0}, {-1, -1}};
    std::vector<MrtDirectionRecord> ring;
    for (size_t k = 0; k < expected.size(); ++k) {
        const int64_t scale = int64_t(k % 3) + 1; // the length does not matter
        // No two of these records share a direction, so flag and group must not influence the
        // order.
        ring.push_back(Dir(expected[k].first * scale, expected[k].second * scale, uint8_t(k % 2), int8_t(k), 0, k));
    }
    std::mt19937_64 rng(55);
    for (int round = 0; round < 20; ++round) {
        std::shuffle(ring.begin(), ring.end(), rng);
        std::sort(ring.begin(), ring.end(), MrtDirectionLess);
        for (size_t k = 0; k < ring.size(); ++k) {
            // Signs suffice to recognise a direction here, as the expected components are just -1,
            // 0 and 1 and the scale is positive.
            EXPECT_EQ(MrtSign64(ring[k].a), expected[k].first);
            EXPECT_EQ(MrtSign64(ring[k].b), expected[k].second);
        }
    }
}

TEST(DirectionOrder, TiesPutFlagZeroFirstThenOwners)
{
    for (int8_t g0 : {-5, 0, 7}) {
        for (int8_t g1 : {-5, 0, 7}) {
            // Same direction, since 3 * 8 - 4 * 6 = 0. The flag has to win over the groups in
            // either order, and over the larger key 9.
            const auto zero = Dir(3, 4, 0, g0, 9, 1), one = Dir(6, 8, 1, g1, 2, 2);
            EXPECT_TRUE(MrtDirectionLess(zero, one));
            EXPECT_FALSE(MrtDirectionLess(one, zero));
        }
    }
    // Flags 0: ascending labels, keys, serials; flags 1: descending.
    EXPECT_TRUE(MrtDirectionTieLess(Dir(1, 0, 0, 1), Dir(1, 0, 0, 2)));
    EXPECT_TRUE(MrtDirectionTieLess(Dir(1, 0, 1, 2), Dir(1, 0, 1, 1)));
    EXPECT_TRUE(MrtDirectionTieLess(Dir(1, 0, 0, 1, 0xFFFFFFF0u), Dir(1, 0, 0, 1, 0xFFFFFFF1u)));
    EXPECT_TRUE(MrtDirectionTieLess(Dir(1, 0, 1, 1, 7), Dir(1, 0, 1, 1, 3)));
    EXPECT_TRUE(MrtDirectionTieLess(Dir(1, 0, 0, 1, 3, 10), Dir(1, 0, 0, 1, 3, 11)));
    EXPECT_TRUE(MrtDirectionTieLess(Dir(1, 0, 1, 1, 3, 11), Dir(1, 0, 1, 1, 3, 10)));
    // A record is not less than itself; std::sort requires this of its comparison.
    EXPECT_FALSE(MrtDirectionTieLess(Dir(1, 0, 1, 1, 3, 10), Dir(1, 0, 1, 1, 3, 10)));
}

TEST(DirectionOrder, RandomDirectionsFollowTheAngle)
{
    std::mt19937_64 rng(56);
    // Mixes zeros, both int64 limits and small values with numbers of widely varying size, so that
    // near-parallel, axis-aligned and overflow-prone pairs all turn up.
    auto component = [&rng]() -> int64_t {
        switch (rng() % 6) {
        case 0: return 0;
        case 1: return INT64_MIN;
        case 2: return INT64_MAX;
        case 3: return int64_t(rng() % 7) - 3;
        default: return int64_t(rng()) >> int(rng() % 60);
        }
    };
    std::vector<MrtDirectionRecord> ring;
    for (int k = 0; k < 600; ++k) {
        MrtDirectionRecord r = Dir(component(), component(), uint8_t(rng() % 2), int8_t(rng() % 3), uint32_t(rng() % 3),
                                   uint64_t(k));
        // A null vector has no angle to sort by.
        if (r.a == 0 && r.b == 0)
            continue;
        ring.push_back(r);
        // The bounds keep the tripled components far inside int64.
        if (rng() % 4 == 0 && r.a > INT32_MIN && r.a < INT32_MAX && r.b > INT32_MIN && r.b < INT32_MAX) {
            r.a *= 3; // the same direction again
            r.b *= 3;
            // The original serials stay below 600, so the copy's serial is unique and the tie rule
            // can still separate the two.
            r.ownerSerial += 100000;
            ring.push_back(r);
        }
    }
    // Ordered pairs include both (r, s) and (s, r) as well as each record with itself, so
    // antisymmetry is covered too.
    for (const auto& r : ring) {
        for (const auto& s : ring) {
            const int e = ExpectedOrder(r, s);
            const bool less = e < 0 || (e == 0 && MrtDirectionTieLess(r, s));
            ASSERT_EQ(MrtDirectionLess(r, s), less) << r.a << " " << r.b << " / " << s.a << " " << s.b;
        }
    }
    std::sort(ring.begin(), ring.end(), MrtDirectionLess);
    EXPECT_TRUE(std::is_sorted(ring.begin(), ring.end(), MrtDirectionLess));
}

TEST(DirectionOrder, FractionsCompareExactly)
{
    // A zero denominator counts as infinite whatever the numerator, 0/0 included: equal to another
    // such fraction and above every finite one.
    EXPECT_EQ(MrtCompareFractions(5, 0, 7, 0), 0);
    EXPECT_EQ(MrtCompareFractions(0, 0, 1, 0), 0);
    EXPECT_EQ(MrtCompareFractions(5, 0, UINT64_MAX, 1), 1);
    EXPECT_EQ(MrtCompareFractions(UINT64_MAX, 1, 5, 0), -1);
    EXPECT_EQ(MrtCompareFractions(0, 5, 0, 9), 0);
    // With n = UINT64_MAX this is 1 + 1/(n-1) against 1 + 1/(n-2); the gap is near 2^-128, which
    // floating point would lose.
    EXPECT_EQ(MrtCompareFractions(UINT64_MAX, UINT64_MAX - 1, UINT64_MAX - 1, UINT64_MAX - 2), -1);
    std::mt19937_64 rng(57);
    auto pick = [&rng]() -> uint64_t {
        switch (rng() % 5) {
        case 0: return 0;
        case 1: return UINT64_MAX - rng() % 3;
        case 2: return rng() % 10;
        default: return rng() >> int(rng() % 64);
        }
    };
    // 2^70 stands in for infinity, as no finite fraction here reaches 2^64.
    auto value = [](uint64_t n, uint64_t d) { return d == 0 ? BigRat(BigInt(1) << 70) : BigRat(BigInt(n), BigInt(d)); };
    for (int round = 0; round < 50000; ++round) {
        uint64_t a = pick(), b = pick(), c = pick(), d = pick();
        if (round % 3 == 0) { // equal fractions in other terms
            // Terms below 2^50 times a factor of at most 1000 stay below 2^60, so the scaled
            // fraction is exact. c and d are taken before a and b are reduced, but from the same
            // remainders.
            const uint64_t k = 1 + rng() % 1000;
            c = a % (uint64_t(1) << 50) * k;
            d = b % (uint64_t(1) << 50) * k;
            a %= uint64_t(1) << 50;
            b %= uint64_t(1) << 50;
        }
        const int expected = b == 0 && d == 0 ? 0 : Sign(value(a, b) - value(c, d));
        ASSERT_EQ(MrtCompareFractions(a, b, c, d), expected) << a << "/" << b << " " << c << "/" << d;
    }
}
