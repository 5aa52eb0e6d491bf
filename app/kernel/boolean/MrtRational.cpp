#include "kernel/boolean/numbers/MrtRational.h"

#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

#include "kernel/boolean/numbers/MrtLongInteger.h"

namespace {

double Step(double v, int64_t ulps)
{
    return std::bit_cast<double>(std::bit_cast<int64_t>(v) + ulps);
}

// The top 32 bits of |x| and its bit length; x is not zero.
uint32_t TopWord(const MrtLongInteger& x, int& bitLength)
{
    const int k = x.TopLimb();
    const uint32_t limb = x.limbs[k];
    const int b = 32 - std::countl_zero(limb);
    uint32_t top = b == 32 ? limb : limb << (32 - b);
    if (k > 0 && b < 32)
        top |= x.limbs[k - 1] >> b;
    bitLength = b + 32 * k;
    return top;
}

// v * 2^e for a positive v, rounded down (roundUp false) or up, and kept inside the normal
// range: below it the bound is 0 or the smallest normal, above it DBL_MAX or infinity.
double Scale(double v, int e, bool roundUp)
{
    int ev = 0;
    std::frexp(v, &ev); // v = m 2^ev, 0.5 <= m < 1
    const long long top = (long long)ev + e;
    if (top < DBL_MIN_EXP)
        return roundUp ? DBL_MIN : 0.0;
    if (top > DBL_MAX_EXP)
        return roundUp ? std::numeric_limits<double>::infinity() : DBL_MAX;
    return std::ldexp(v, e);
}

} // namespace

namespace MrtExtended {

void TopWordBoundsExact(uint32_t tn, uint32_t td, double& lower, double& upper)
{
    using U128 = unsigned __int128;
    // 32 fraction bits of each quotient, truncated down and up; both fit 34 bits.
    const uint64_t q = uint64_t((U128(tn) << 32) / (U128(td) + 1));
    const U128 un = (U128(tn) + 1) << 32;
    const uint64_t r = uint64_t((un + td - 1) / td);
    lower = Step(std::ldexp(double(q), -32), -1);
    upper = Step(std::ldexp(double(r), -32), 1);
}

void TopWordBounds(uint32_t tn, uint32_t td, double& lower, double& upper)
{
#if defined(__x86_64__)
    const long double n = tn, d = td;
    lower = Step(double(n / (d + 1.0L)), -1);
    upper = Step(double((n + 1.0L) / d), 1);
#else
    TopWordBoundsExact(tn, td, lower, upper);
#endif
}

namespace {

int32_t Saturate(long double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0L)
        return INT32_MAX;
    if (v <= -2147483648.0L)
        return INT32_MIN;
    return int32_t(v);
}

// The exact error of a + b = s (no fused or wider arithmetic: the library builds with
// -ffp-contract=off, and SSE or the target's own doubles are used).
double TwoSumError(double a, double b, double s)
{
    const double bb = s - a;
    return (a - (s - bb)) + (b - bb);
}

// The sign of a + b + c, exactly: a non-overlapping expansion of the sum, whose largest
// non-zero component carries the sign.
int SignOfSum(double a, double b, double c)
{
    const double s = a + b;
    const double e = TwoSumError(a, b, s);
    const double q1 = c + e;
    const double h0 = TwoSumError(c, e, q1);
    const double h2 = q1 + s;
    const double h1 = TwoSumError(q1, s, h2);
    const double top = h2 != 0 ? h2 : h1 != 0 ? h1 : h0;
    return (top > 0) - (top < 0);
}

// floor((l + u + 1) / 2) for l + u >= 0: k with 2k - 1 <= l + u < 2k + 1.
double FloorHalfUp(double l, double u)
{
    double k = std::floor((l + u + 1) * 0.5);
    while (SignOfSum(l, u, -(2 * k + 1)) >= 0)
        k += 1;
    while (SignOfSum(l, u, -(2 * k - 1)) < 0)
        k -= 1;
    return k;
}

} // namespace

int32_t RoundMidpointExact(double lower, double upper)
{
    // Far outside the 32-bit range only the side matters.
    if (!std::isfinite(lower) || !std::isfinite(upper) || std::fabs(lower) > 0x1p40 || std::fabs(upper) > 0x1p40)
        return Saturate(((long double)lower + upper) * 0.5L);
    if (SignOfSum(lower, upper, 0) >= 0)
        return Saturate(FloorHalfUp(lower, upper));
    return Saturate(-FloorHalfUp(-lower, -upper));
}

int32_t RoundMidpoint(double lower, double upper)
{
#if defined(__x86_64__)
    const long double m = ((long double)lower + upper) * 0.5L;
    return Saturate(m >= 0 ? std::trunc(m + 0.5L) : std::trunc(m - 0.5L));
#else
    return RoundMidpointExact(lower, upper);
#endif
}

} // namespace MrtExtended

void ComputeRationalBounds(const MrtLongInteger& n, const MrtLongInteger& d, double& lower, double& upper)
{
    if (n.sign == 0 || n.TopLimb() < 0) {
        lower = upper = 0;
        return;
    }
    if (d.sign == 0 || d.TopLimb() < 0) {
        lower = -std::numeric_limits<double>::infinity();
        upper = std::numeric_limits<double>::infinity();
        return;
    }
    int bn = 0, bd = 0;
    const uint32_t tn = TopWord(n, bn);
    const uint32_t td = TopWord(d, bd);
    double lo = 0, hi = 0;
    MrtExtended::TopWordBounds(tn, td, lo, hi);
    // |n| / |d| lies in (lo, hi) * 2^(bn - bd); e is exact, however long the numbers.
    const int e = bn - bd;
    lo = Scale(lo, e, false);
    hi = Scale(hi, e, true);
    if (n.sign * d.sign < 0) {
        lower = -hi;
        upper = -lo;
    } else {
        lower = lo;
        upper = hi;
    }
}

int CompareIntegerWithRational(int32_t i, const MrtLongInteger& n, const MrtLongInteger& d, double lower)
{
    if (double(i) < lower)
        return -1;
    const int si = (i > 0) - (i < 0);
    if (si != n.sign)
        return si < n.sign ? -1 : 1;
    if (si == 0)
        return 0;
    MrtLongIntegerPtr id = MrtLongInteger::Multiply(*MrtLongInteger::FromInt32(i), d);
    id->sign = 1;
    // sign(i - n/d) = sign(n) * sign(|i| d - |n|)
    return n.sign * MrtLongInteger::CompareMagnitude(n, *id);
}

int CompareRationals(const MrtLongInteger& na, const MrtLongInteger& da, const MrtLongInteger& nb,
                     const MrtLongInteger& db, double lowerB, double upperB, double lowerA, double upperA)
{
    if (&na == &nb && &da == &db)
        return 0;
    if (upperA < lowerB)
        return 1;
    if (lowerA > upperB)
        return -1;
    if (nb.sign != na.sign)
        return nb.sign < na.sign ? -1 : 1;
    if (nb.sign == 0)
        return 0;
    const MrtLongIntegerPtr nadb = MrtLongInteger::Multiply(na, db);
    const MrtLongIntegerPtr nbda = MrtLongInteger::Multiply(nb, da);
    return nb.sign * MrtLongInteger::CompareMagnitude(*nadb, *nbda);
}
