/*
 * Checks quotient bounds, rounding, comparison and point order against Boost-style big integers
 * and rationals, which serve as the exact reference. Random values are drawn as big integers,
 * turned into the kernel's numbers with FromBig, and the kernel's answer is compared with the one
 * computed exactly. The double bounds from ComputeRationalBounds are checked first on their own
 * and then passed into the comparisons, which depend on them enclosing the value. Fixed cases
 * cover zero, ties, extreme sizes and equal values held in different numbers.
 */
#include <cfloat>

#include "ExactTestSupport.h"
#include "kernel/boolean/numbers/MrtRational.h"

using namespace exact_test;

namespace {

// Holds the random generator and the enclosure check that the bounds test calls. An ASSERT in the
// helper leaves only the helper, so the caller's loop goes on after a failure.
class Rational : public PoolTest {
protected:
    // Encloses n/d exactly.
    void ExpectEncloses(const BigInt& n, const BigInt& d)
    {
        auto nn = FromBig(n, unsigned(rng() % 3));
        auto dd = FromBig(d, unsigned(rng() % 3));
        double lo = 0, hi = 0;
        ComputeRationalBounds(*nn, *dd, lo, hi);
        // Both sides are compared as exact rationals, so the check itself adds no rounding that
        // could hide a bound off by one step.
        const BigRat exact(n, d);
        ASSERT_LE(ExactDouble(lo), exact) << n << "/" << d;
        ASSERT_GE(ExactDouble(hi), exact) << n << "/" << d;
        ASSERT_LE(lo, hi);
        // Zero is held to more than enclosure: both bounds must be exactly 0.
        if (n == 0) {
            EXPECT_EQ(lo, 0.0);
            EXPECT_EQ(hi, 0.0);
        }
    }

    // The seed is fixed and the test framework builds a new fixture for each test, so a failing
    // round comes back on the next run, whichever tests run before it.
    std::mt19937_64 rng{52};
};

BigInt RandomPositive(std::mt19937_64& rng, int limbs)
{
    BigInt v = abs(RandomBig(rng, limbs));
    // Zero becomes 1, because these values serve as denominators and as factors that must keep a
    // denominator nonzero.
    return v == 0 ? BigInt(1) : v;
}

} // namespace

TEST_F(Rational, BoundsEncloseTheQuotient)
{
    ExpectEncloses(1, 3);
    ExpectEncloses(-1, 3);
    ExpectEncloses(0, 7);
    using L = MrtLongInteger;
    auto one = L::FromInt32(1), three = L::FromInt32(3), minusOne = L::FromInt32(-1);
    double lo = 0, hi = 0, nlo = 0, nhi = 0;
    ComputeRationalBounds(*one, *three, lo, hi);
    ComputeRationalBounds(*minusOne, *three, nlo, nhi);
    // The inequalities are strict: the double nearest to 1/3 is not 1/3 itself, and the bounds
    // must lie on either side of it.
    EXPECT_LT(lo, 1.0 / 3);
    EXPECT_GT(hi, 1.0 / 3);
    // Negating the numerator swaps and negates the bounds, so the interval of -1/3 is the mirror
    // image of that of 1/3.
    EXPECT_EQ(nlo, -hi);
    EXPECT_EQ(nhi, -lo);

    for (int round = 0; round < 20000; ++round)
        ExpectEncloses(RandomBig(rng, 8), RandomPositive(rng, 8));
    // Far below 2^-128 and above 2^127, and beyond the double range.
    for (int shift : {100, 127, 128, 129, 200, 1000, 1021, 1022, 1023, 1024, 1030, 1074, 1100, 3000}) {
        for (int round = 0; round < 20; ++round) {
            const BigInt a = RandomBig(rng, 3), b = RandomPositive(rng, 3);
            ExpectEncloses(a, b << shift);
            ExpectEncloses(a << shift, b);
        }
    }
    // Numbers of 255 limbs.
    const BigInt huge = (BigInt(1) << (32 * 255)) - 1;
    ExpectEncloses(huge, 3);
    ExpectEncloses(-3, huge);
}

TEST_F(Rational, ExtendedStepsAgreeWithExactIntegerSteps)
{
    for (int round = 0; round < 5000; ++round) {
        // The top bit is forced on, so both words are at least 2^31, as the leading words of
        // normalised numbers are.
        const uint32_t tn = uint32_t(rng()) | 0x80000000u, td = uint32_t(rng()) | 0x80000000u;
        double lo = 0, hi = 0, elo = 0, ehi = 0;
        MrtExtended::TopWordBounds(tn, td, lo, hi);
        MrtExtended::TopWordBoundsExact(tn, td, elo, ehi);
        // A number with top word tn lies between tn and tn + 1 in units of that word, and likewise
        // for td. The quotient is thus smallest near tn / (td + 1) and largest near (tn + 1) / td.
        // The additions are done in BigInt, since 0xFFFFFFFF + 1 would wrap to 0.
        ASSERT_LE(ExactDouble(lo), BigRat(tn, BigInt(td) + 1));
        ASSERT_GE(ExactDouble(hi), BigRat(BigInt(tn) + 1, td));
        ASSERT_LE(ExactDouble(elo), BigRat(tn, BigInt(td) + 1));
        ASSERT_GE(ExactDouble(ehi), BigRat(BigInt(tn) + 1, td));
    }
    // Rounding half away from zero of the midpoint, ties included.
    const double cases[][3] = {{2.5, 2.5, 3},     {-2.5, -2.5, -3}, {2, 3, 3},       {-3, -2, -3},
                               {0.4, 0.6, 1},     {-0.6, -0.4, -1}, {-0.3, 0.2, 0},  {1e300, 1e300, INT32_MAX},
                               {-1e300, 0, INT32_MIN}, {2.9999999999999996, 3.0000000000000004, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(MrtExtended::RoundMidpoint(c[0], c[1]), c[2]) << c[0] << " " << c[1];
        EXPECT_EQ(MrtExtended::RoundMidpointExact(c[0], c[1]), c[2]) << c[0] << " " << c[1];
    }
    // The range is wider than that of int32_t, about 2.1e9 either way, so the clamping is
    // exercised as well.
    std::uniform_real_distribution<double> any(-3e9, 3e9);
    for (int round = 0; round < 10000; ++round) {
        double l = any(rng), u = l + std::ldexp(double(rng() % 1000), -int(rng() % 60));
        if (round % 3 == 0) { // exact halves
            l = std::floor(l) + 0.5;
            u = l;
        }
        const BigRat m = (ExactDouble(l) + ExactDouble(u)) / 2;
        // Adding a half away from zero and then truncating rounds ties outward: -2.5 becomes -3
        // and stays -3, while -2.4 becomes -2.9 and gives -2.
        BigRat r = m >= 0 ? m + BigRat(1, 2) : m - BigRat(1, 2);
        BigInt k = numerator(r) / denominator(r); // truncates toward zero
        if (k > INT32_MAX)
            k = INT32_MAX;
        if (k < INT32_MIN)
            k = INT32_MIN;
        ASSERT_EQ(MrtExtended::RoundMidpointExact(l, u), static_cast<int64_t>(k)) << l << " " << u;
        ASSERT_EQ(MrtExtended::RoundMidpoint(l, u), static_cast<int64_t>(k)) << l << " " << u;
    }
}

TEST_F(Rational, ComparisonsAgreeWithCppRational)
{
    std::uniform_int_distribution<int32_t> anyInt(INT32_MIN, INT32_MAX);
    for (int round = 0; round < 30000; ++round) {
        const BigInt na = RandomBig(rng, 6), da = RandomPositive(rng, 6);
        BigInt nb = RandomBig(rng, 6), db = RandomPositive(rng, 6);
        // Equal values have overlapping bounds, so the bounds cannot decide and the result must
        // come from the big numbers.
        if (round % 4 == 0) { // the same value in other numbers
            const BigInt k = RandomPositive(rng, 2);
            nb = na * k;
            db = da * k;
        }
        const BigRat a(na, da), b(nb, db);
        auto pna = FromBig(na, unsigned(rng() % 3)), pda = FromBig(da), pnb = FromBig(nb), pdb = FromBig(db);
        double la, ua, lb, ub;
        ComputeRationalBounds(*pna, *pda, la, ua);
        ComputeRationalBounds(*pnb, *pdb, lb, ub);
        // The sign is that of b - a: for a = 1/2 and b = 3/4 it is 1. The bounds of b go in before
        // those of a, the reverse of the order of the numbers.
        ASSERT_EQ(CompareRationals(*pna, *pda, *pnb, *pdb, lb, ub, la, ua), Sign(b - a)) << a << " " << b;

        int32_t i = anyInt(rng);
        // Takes the truncated value and moves it by -1, 0 or 1, so the integer falls right beside
        // the rational or on it.
        if (round % 3 == 0 && a >= INT32_MIN && a <= INT32_MAX) // near and at the value
            i = static_cast<int32_t>(BigInt(numerator(a) / denominator(a))) + int32_t(rng() % 3) - 1;
        if (round % 5 == 0)
            i = 0;
        ASSERT_EQ(CompareIntegerWithRational(i, *pna, *pda, la), Sign(BigRat(i) - a)) << i << " " << a;
    }
    auto n = MrtLongInteger::FromInt32(6), d = MrtLongInteger::FromInt32(3);
    // 6/3 is exactly 2 although the lower bound is only 1.9; the bound may not decide this case.
    EXPECT_EQ(CompareIntegerWithRational(2, *n, *d, 1.9), 0);
    // The bounds given contradict equality on purpose: 5 to 6 against 7 to 8. Identical objects
    // must compare equal all the same.
    EXPECT_EQ(CompareRationals(*n, *d, *n, *d, 5, 6, 7, 8), 0); // the same objects
    // Only n and d are still alive, so the comparisons must have returned all their working
    // numbers.
    EXPECT_EQ(manager.GetBlockCount(), 2u);
}

TEST_F(Rational, PointOrderAgreesWithCppRational)
{
    MeshPoints mesh;
    std::vector<std::unique_ptr<MrtRationalStlPoint>> points;
    std::vector<std::array<BigRat, 3>> exact;
    // Few distinct coordinates, so that many pairs tie on z or x and many points coincide.
    auto coordinate = [this] {
        // The base is one of -2000, -1000, 0, 1000 and 2000. The cases below return it as it is,
        // shifted by at most 1/3, or shifted by at most 3/7919.
        const int64_t base = int64_t(rng() % 5) * 1000 - 2000;
        switch (rng() % 3) {
        case 0: return BigRat(base);
        case 1: return BigRat(base * 3 + int64_t(rng() % 3) - 1, 3);
        default: return BigRat(BigInt(base) * 7919 + BigInt(int64_t(rng() % 7) - 3), 7919);
        }
    };
    for (int k = 0; k < 400; ++k) {
        std::array<BigRat, 3> c{coordinate(), coordinate(), coordinate()};
        const bool integral = denominator(c[0]) == 1 && denominator(c[1]) == 1 && denominator(c[2]) == 1;
        // About half of the integral positions become integer points and the rest rational ones,
        // so equal positions also meet across the two kinds.
        if (integral && rng() % 2) {
            points.push_back(std::make_unique<MrtRationalStlIntegerPoint>(
                mesh.Add(static_cast<int32_t>(numerator(c[0])), static_cast<int32_t>(numerator(c[1])),
                         static_cast<int32_t>(numerator(c[2])))));
        } else {
            // The scale runs from 1 to 5 with either sign and is never zero; it varies the numbers
            // while the position stays the same.
            const BigInt scale = BigInt(int64_t(rng() % 5) + 1) * (rng() % 2 ? 1 : -1);
            points.push_back(MakeRational(c[0], c[1], c[2], scale));
        }
        exact.push_back(c);
    }
    for (size_t i = 0; i < points.size(); ++i) {
        // The full square of pairs is run, so both directions of a pair and a point against itself
        // are covered.
        for (size_t j = 0; j < points.size(); ++j) {
            const auto& a = exact[i];
            const auto& b = exact[j];
            int expected = 0;
            // Points are ordered by z, then x, then y; the first axis that differs decides.
            for (int axis : {2, 0, 1}) {
                if (a[axis] != b[axis]) {
                    expected = a[axis] < b[axis] ? -1 : 1;
                    break;
                }
            }
            ASSERT_EQ(ComparePoints(*points[i], *points[j]), expected) << i << " " << j;
            ASSERT_EQ(points[i]->IsLess(*points[j]), expected < 0);
        }
    }
}

TEST_F(Rational, RationalPointsAtIntegerPositions)
{
    MeshPoints mesh;
    MrtRationalStlIntegerPoint ip(mesh.Add(4, -7, 9));
    auto rp = MakeRational(4, -7, 9, -13); // W negative before normalisation
    EXPECT_EQ(rp->GetDenominator().sign, 1);
    // Normalising flips the signs of all the numbers and does not reduce them: 4 / 1 is kept as 52
    // / 13, and -7 as -91 / 13.
    EXPECT_EQ(ToBig(rp->GetNumerator(0)), 52);
    EXPECT_EQ(ToBig(rp->GetNumerator(1)), -91);
    EXPECT_FALSE(ip.IsLess(*rp));
    EXPECT_FALSE(rp->IsLess(ip));
    EXPECT_EQ(ComparePoints(ip, *rp), 0);
    EXPECT_EQ(ComparePoints(*rp, ip), 0);
    EXPECT_EQ(ComparePoints(*rp, *rp), 0);
    EXPECT_FALSE(rp->IsLess(*rp));
    int32_t x, y, z;
    rp->GetRoundedCoordinates(x, y, z);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, -7);
    EXPECT_EQ(z, 9);

    auto thirds = MakeRational(BigRat(8, 3), BigRat(7, 3), BigRat(-8, 3));
    thirds->GetRoundedCoordinates(x, y, z);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(z, -3);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_LE(ExactDouble(thirds->GetLowerBound(axis)), ExactCoordinate(*thirds, axis));
        EXPECT_GE(ExactDouble(thirds->GetUpperBound(axis)), ExactCoordinate(*thirds, axis));
        // The approximate coordinate is by definition the middle of the two bounds, hence the
        // exact comparison of doubles.
        EXPECT_EQ(thirds->GetCoordinate(axis), (thirds->GetLowerBound(axis) + thirds->GetUpperBound(axis)) / 2);
        EXPECT_EQ(ip.GetLowerBound(axis), ip.GetUpperBound(axis));
    }
    double dx, dy, dz;
    thirds->GetCoordinates(dx, dy, dz);
    EXPECT_NEAR(dx, 8.0 / 3, 1e-8);
    EXPECT_NEAR(dz, -8.0 / 3, 1e-8);
}

TEST_F(Rational, IntegerPointKeepsItsMeshPointsAndOwners)
{
    MeshPoints mesh;
    MStlPoint* first = mesh.Add(1, 2, 3);
    MrtRationalStlIntegerPoint ip(first);
    std::vector<MStlPoint*> added{first};
    for (int k = 0; k < 6; ++k) {
        added.push_back(mesh.Add(1, 2, 3));
        ip.AddMeshPoint(added.back());
    }
    // The constructor's mesh point counts as the first, so six additions make seven.
    ASSERT_EQ(ip.GetMeshPointCount(), added.size());
    for (unsigned k = 0; k < added.size(); ++k)
        EXPECT_EQ(ip.GetMeshPoint(k), added[k]);
    EXPECT_EQ(ip.GetOwner(0), nullptr);
    // The operand count of 4 fixes entries 0 to 3. Entry 1 exists but is unset, entry 4 does not
    // exist, and both read as null.
    ip.SetOwner(2, added[3], 4);
    EXPECT_EQ(ip.GetOwner(2), added[3]);
    EXPECT_EQ(ip.GetOwner(1), nullptr);
    EXPECT_EQ(ip.GetOwner(4), nullptr);
    ip.SetOwner(9, added[1], 4); // beyond the operands: ignored
    EXPECT_EQ(ip.GetOwner(9), nullptr);
}
