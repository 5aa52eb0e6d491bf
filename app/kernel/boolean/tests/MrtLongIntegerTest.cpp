/*
 * Compares the sign-and-magnitude integer with exact big integers, for value as well as for the
 * number of limbs each operation leaves. Limbs are 32 bits, lowest first, and the sign is held
 * apart from them. Fixed cases cover zero, units, padding and refused sizes; random rounds then
 * run the same operations on operands with extra leading zero limbs. Block counts taken while
 * known numbers are alive, or after all are gone, show that temporaries were released, also when a
 * call threw.
 */
#include <climits>
#include <stdexcept>

#include "ExactTestSupport.h"

using namespace exact_test;
using L = MrtLongInteger;

namespace {

class LongInteger : public PoolTest {};

// Copies all count limbs, leading zeros included, so a comparison also checks whether a result was
// trimmed.
std::vector<uint32_t> Limbs(const MrtLongInteger& x)
{
    return std::vector<uint32_t>(x.limbs, x.limbs + x.count);
}

} // namespace

TEST_F(LongInteger, EdgeCases)
{
    // The magnitude 2^31 does not fit an int32 but does fit an unsigned limb.
    auto m = L::FromInt32(INT_MIN);
    EXPECT_EQ(Limbs(*m), std::vector<uint32_t>{0x80000000u});
    EXPECT_EQ(m->sign, -1);
    EXPECT_EQ(L::FromInt32(0)->sign, 0);

    auto big = L::FromInt64(int64_t(1) << 32);
    EXPECT_EQ(Limbs(*big), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(big->sign, 1);
    EXPECT_EQ(ToBig(*L::FromInt64(INT64_MIN)), BigInt(INT64_MIN));
    EXPECT_EQ(L::FromInt64(-5)->count, 1);

    // The top limb has its high bit: the sum gets a limb for the carry.
    auto sum = L::Add(*L::FromInt64(0xFFFFFFFFll), *L::FromInt32(1));
    EXPECT_EQ(Limbs(*sum), (std::vector<uint32_t>{0, 1}));

    auto x = FromBig(BigInt("123456789012345678901234567890"));
    auto minusX = L::Negated(*x);
    // Just the sign and value are checked here: Add may leave several zero limbs, whereas
    // Difference below trims down to one.
    auto zero = L::Add(*x, *minusX);
    EXPECT_EQ(zero->sign, 0);
    EXPECT_EQ(ToBig(*zero), 0);

    auto d = L::Difference(*L::FromInt32(5), *L::FromInt32(7));
    EXPECT_EQ(d->sign, -1);
    EXPECT_EQ(Limbs(*d), std::vector<uint32_t>{2});
    auto z = L::Difference(*L::FromInt32(7), *L::FromInt32(7));
    EXPECT_EQ(z->sign, 0);
    EXPECT_EQ(Limbs(*z), std::vector<uint32_t>{0});

    auto x3 = FromBig(BigInt(-77), 3); // leading zero limbs are kept by unit products
    auto byMinusOne = L::Multiply(*L::FromInt32(-1), *x3);
    EXPECT_EQ(Limbs(*byMinusOne), Limbs(*x3));
    EXPECT_EQ(byMinusOne->sign, 1);
    auto byOne = L::Multiply(*x3, *L::FromInt32(1));
    EXPECT_EQ(byOne->count, 3);
    EXPECT_EQ(byOne->sign, -1);
    // A zero factor gives a single zero limb, not the three limbs of the other operand.
    auto byZero = L::Multiply(*L::FromInt32(0), *x3);
    EXPECT_EQ(byZero->sign, 0);
    EXPECT_EQ(Limbs(*byZero), std::vector<uint32_t>{0});

    auto five = FromBig(5, 3);
    EXPECT_EQ(Limbs(*L::Trimmed(*five)), std::vector<uint32_t>{5});
    // Neither leading zero limbs nor the sign affects a magnitude comparison.
    EXPECT_EQ(L::CompareMagnitude(*five, *L::FromInt32(5)), 0);
    EXPECT_EQ(L::CompareMagnitude(*L::FromInt32(-5), *five), 0);
    EXPECT_EQ(Limbs(*L::Trimmed(*FromBig(0, 4))), std::vector<uint32_t>{0});

    // Sign 0 is zero whatever the limbs say.
    auto junk = FromBig(99, 2);
    junk->sign = 0;
    EXPECT_EQ(L::CompareMagnitude(*junk, *L::FromInt32(0)), 0);
    // The result is 1 when the second operand is the larger, the reverse of the usual convention.
    EXPECT_EQ(L::CompareMagnitude(*junk, *L::FromInt32(1)), 1);
    EXPECT_EQ(ToBig(*L::Sum(*junk, *L::FromInt32(3))), 3);
    EXPECT_FALSE(L::IsUnit(*junk));
    EXPECT_TRUE(L::IsUnit(*FromBig(-1, 4)));
    // The limbs are 1, 0, 1, so looking at the lowest limb alone would wrongly find a unit.
    EXPECT_FALSE(L::IsUnit(*FromBig((BigInt(1) << 64) + 1)));

    // +a, -a and +b leave exactly b.
    auto t = L::Create(3);
    // 2^60 * 12345 is wider than 64 bits, so the cancelling terms must be carried through the
    // upper limbs.
    const int64_t a = int64_t(1) << 60;
    L::SumOfThreeProducts(*t, a, 12345, -a, 12345, 987654321, -3);
    EXPECT_EQ(ToBig(*t), BigInt(987654321) * -3);
    // The same target is used again; nothing of the previous sum may remain.
    L::SumOfThreeProducts(*t, a, 5, 0, 7, -a, 5);
    EXPECT_EQ(t->sign, 0);
}

TEST_F(LongInteger, RefusesCountsItCannotHold)
{
    EXPECT_THROW(L::Create(0), std::length_error);
    EXPECT_THROW(L::Create(256), std::length_error);
    // This number has 151 limbs, so its square would ask for 302, beyond what Create accepts.
    auto a = FromBig(BigInt(1) << (32 * 150));
    EXPECT_THROW(L::Multiply(*a, *a), std::length_error);
    MrtLongIntegerBuffer<3> small;
    // Two limbs times two limbs need four, and the buffer has three.
    EXPECT_THROW(L::MultiplyInto(small.value, *L::FromInt64(INT64_MAX), *L::FromInt64(INT64_MAX)), std::length_error);
    auto t = L::Create(3);
    const int64_t big = INT64_MAX;
    // Each product is just below 2^95; two still fit in 96 bits, the third does not.
    EXPECT_THROW(L::SumOfThreeProducts(*t, big, 0xFFFFFFFFll, big, 0xFFFFFFFFll, big, 0xFFFFFFFFll),
                 std::overflow_error);
    // The value 2^32 would fit the target, but the second factor of a product must itself fit in
    // one limb.
    EXPECT_THROW(L::SumOfThreeProducts(*t, 1, int64_t(1) << 32, 0, 0, 0, 0), std::overflow_error);
    EXPECT_EQ(manager.GetBlockCount(), 2u); // a and t, no temporary left over
}

TEST_F(LongInteger, RandomOperandsAgreeWithCppInt)
{
    std::mt19937_64 rng(50);
    for (int round = 0; round < 20000; ++round) {
        const BigInt av = RandomBig(rng, 8), bv = RandomBig(rng, 8);
        // The second argument pads the number with leading zero limbs when it is shorter, so
        // untrimmed operands are exercised as well.
        auto a = FromBig(av, unsigned(rng() % 11));
        auto b = FromBig(bv, unsigned(rng() % 11));
        SCOPED_TRACE(av.str() + " " + bv.str());

        auto sum = L::Add(*a, *b);
        ASSERT_EQ(ToBig(*sum), av + bv);
        if (av != 0 && bv != 0) {
            // Without a high bit in either top limb, the worst case is 2 * (2^31 - 1) + 1 = 2^32 -
            // 1, which still fits. With one, Add reserves a limb even if no carry comes:
            // 0x80000000 + 1 has two limbs.
            const bool high = (a->limbs[a->count - 1] | b->limbs[b->count - 1]) & 0x80000000u;
            EXPECT_EQ(sum->count, std::max(a->count, b->count) + (high ? 1 : 0));
        }
        auto trimmedSum = L::Sum(*a, *b);
        ASSERT_EQ(ToBig(*trimmedSum), av + bv);
        auto diff = L::Difference(*a, *b);
        ASSERT_EQ(ToBig(*diff), av - bv);
        for (const auto* v : {trimmedSum.get(), diff.get()})
            EXPECT_TRUE(v->count == 1 || v->limbs[v->count - 1] != 0);

        auto prod = L::Multiply(*a, *b);
        ASSERT_EQ(ToBig(*prod), av * bv);
        // Zero and unit factors are left out because their products keep other limb counts, as
        // EdgeCases shows.
        if (av != 0 && bv != 0 && abs(av) != 1 && abs(bv) != 1) {
            EXPECT_EQ(prod->count, a->count + b->count);
        }
        auto trimmedProd = L::Product(*a, *b);
        ASSERT_EQ(ToBig(*trimmedProd), av * bv);
        EXPECT_TRUE(trimmedProd->count == 1 || trimmedProd->limbs[trimmedProd->count - 1] != 0);

        const int cmp = L::CompareMagnitude(*a, *b);
        EXPECT_EQ(cmp, abs(bv) > abs(av) ? 1 : abs(bv) < abs(av) ? -1 : 0);
        EXPECT_EQ(ToBig(*L::Negated(*a)), -av);
        auto clone = L::Clone(*a);
        EXPECT_EQ(Limbs(*clone), Limbs(*a));
        EXPECT_EQ(ToBig(*clone), av);

        MrtLongIntegerBuffer<MrtLongInteger::kMaxLimbs> local;
        L::MultiplyInto(local.value, *a, *b);
        EXPECT_EQ(ToBig(local.value), av * bv);
        // Unlike Multiply, the count is the sum of both counts for zero and unit factors too.
        EXPECT_EQ(local.value.count, a->count + b->count);

        auto inPlace = L::Clone(*a);
        L::MultiplyInPlace(inPlace, *b);
        EXPECT_EQ(ToBig(*inPlace), av * bv);

        auto copy = L::Create(a->count);
        L::CopyInto(*copy, *a);
        EXPECT_EQ(ToBig(*copy), av);

        // AddInto cuts the sum to the target's count and clears what lies above it.
        const unsigned tc = 1 + unsigned(rng() % 10);
        auto target = L::Create(tc);
        // The filler makes any limb that AddInto fails to write show up in the value.
        std::fill(target->limbs, target->limbs + tc, 0xDEADBEEFu);
        L::AddInto(*target, *a, *b);
        const BigInt exact = av + bv;
        const BigInt cut = abs(exact) & ((BigInt(1) << (32 * tc)) - 1);
        if (exact == 0) {
            EXPECT_EQ(target->sign, 0);
        } else {
            // The sign is that of the full sum even if the cut leaves no bits: 2^32 into one limb
            // gives limb 0 with sign 1.
            EXPECT_EQ(target->sign, exact.sign());
            EXPECT_EQ(abs(ToBig(*target)), cut);
        }
    }
    // Every handle of a round has gone out of scope, so the block MultiplyInPlace started from
    // must have been released as well.
    EXPECT_EQ(manager.GetBlockCount(), 0u);
}

TEST_F(LongInteger, SumOfThreeProductsAgreesWithCppInt)
{
    std::mt19937_64 rng(51);
    auto t = L::Create(3);
    // At most 2^62 here and 2^31 in pick32: three products stay within 3 * 2^93, below 2^96, so no
    // round may throw.
    auto pick64 = [&rng] {
        switch (rng() % 5) {
        case 0: return int64_t(0);
        case 1: return (int64_t(1) << 62) - 1;
        case 2: return -(int64_t(1) << 62);
        default: return int64_t(rng()) >> 2;
        }
    };
    auto pick32 = [&rng] {
        switch (rng() % 5) {
        case 0: return int64_t(0);
        case 1: return int64_t(0x7FFFFFFF);
        case 2: return -int64_t(0x80000000ll);
        default: return int64_t(int32_t(rng()));
        }
    };
    for (int round = 0; round < 20000; ++round) {
        const int64_t p1 = pick64(), p2 = pick64(), p3 = pick64();
        const int64_t q1 = pick32(), q2 = pick32(), q3 = pick32();
        L::SumOfThreeProducts(*t, p1, q1, p2, q2, p3, q3);
        ASSERT_EQ(ToBig(*t), BigInt(p1) * q1 + BigInt(p2) * q2 + BigInt(p3) * q3)
            << p1 << " " << q1 << " " << p2 << " " << q2 << " " << p3 << " " << q3;
        // The target keeps its three limbs however small the sum is.
        EXPECT_EQ(t->count, 3);
    }
}
