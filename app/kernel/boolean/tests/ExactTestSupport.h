#pragma once
// Boost.Multiprecision as the reference for the exact numbers, and a current pool per test.
#include <boost/multiprecision/cpp_int.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <random>

#include <array>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/boolean/numbers/HvnRationalMemory.h"
#include "kernel/boolean/numbers/MrtLongInteger.h"
#include "kernel/boolean/numbers/MrtRationalStlPoint.h"

namespace exact_test {

using BigInt = boost::multiprecision::cpp_int;
using BigRat = boost::multiprecision::cpp_rational;

inline BigInt ToBig(const MrtLongInteger& x)
{
    BigInt r = 0;
    for (int k = x.count - 1; k >= 0; --k) {
        r <<= 32;
        r += x.limbs[k];
    }
    return x.sign < 0 ? BigInt(-r) : x.sign == 0 ? BigInt(0) : r;
}

// v in at least `count` limbs (leading zero limbs for the rest).
inline MrtLongIntegerPtr FromBig(const BigInt& v, unsigned count = 0)
{
    BigInt m = abs(v);
    unsigned needed = 1;
    for (BigInt t = m >> 32; t != 0; t >>= 32)
        ++needed;
    MrtLongIntegerPtr x = MrtLongInteger::Create(std::max(needed, count));
    for (unsigned k = 0; k < x->count; ++k) {
        x->limbs[k] = static_cast<uint32_t>(m & 0xFFFFFFFFu);
        m >>= 32;
    }
    x->sign = int8_t(v.sign());
    return x;
}

// The exact value of a double; infinities as +-2^20000, beyond every value the tests make.
inline BigRat ExactDouble(double d)
{
    if (std::isinf(d))
        return BigRat(d > 0 ? BigInt(1) << 20000 : -(BigInt(1) << 20000));
    int e = 0;
    const double m = std::frexp(d, &e);
    const BigInt mant = BigInt(static_cast<int64_t>(std::ldexp(m, 53)));
    e -= 53;
    return e >= 0 ? BigRat(mant << e) : BigRat(mant, BigInt(1) << -e);
}

inline int Sign(const BigRat& r)
{
    return r.sign();
}

// A random value of 1 to `maxLimbs` significant limbs, with random sign, held in up to two
// further leading zero limbs; about one in ten is zero.
inline BigInt RandomBig(std::mt19937_64& rng, int maxLimbs)
{
    if (rng() % 10 == 0)
        return 0;
    const int limbs = 1 + int(rng() % maxLimbs);
    BigInt v = 0;
    for (int k = 0; k < limbs; ++k) {
        v <<= 32;
        // Extreme limbs now and then: all ones, zero, high bit.
        switch (rng() % 6) {
        case 0: v += 0xFFFFFFFFu; break;
        case 1: break;
        case 2: v += 0x80000000u; break;
        default: v += static_cast<uint32_t>(rng()); break;
        }
    }
    if (v == 0)
        v = 1;
    return rng() % 2 ? BigInt(-v) : v;
}

// A current pool for each test; objects of the test die before it.
class PoolTest : public ::testing::Test {
protected:
    HvnRational::MemoryManager manager;
    HvnRational::CurrentScope scope{&manager};
};

// Mesh points that integer points stand on; addresses stay put.
class MeshPoints {
public:
    MStlPoint* Add(int32_t x, int32_t y, int32_t z)
    {
        MStlPoint& p = m_points.emplace_back();
        p.x = x;
        p.y = y;
        p.z = z;
        p.index = uint32_t(m_points.size() - 1);
        return &p;
    }

private:
    std::deque<MStlPoint> m_points;
};

// A rational point from exact values, its numbers scaled by `scale` (any non-zero factor,
// negative included, gives the same point).
inline std::unique_ptr<MrtRationalStlRationalPoint> MakeRational(const BigRat& x, const BigRat& y, const BigRat& z,
                                                                 const BigInt& scale = 1)
{
    const BigInt w = boost::multiprecision::lcm(boost::multiprecision::lcm(denominator(x), denominator(y)),
                                                denominator(z)) * scale;
    auto num = [&](const BigRat& c) { return FromBig(BigInt(numerator(c) * (w / denominator(c)))); };
    return std::make_unique<MrtRationalStlRationalPoint>(num(x), num(y), num(z), FromBig(w));
}

// The exact coordinate of any kernel point.
inline BigRat ExactCoordinate(const MrtRationalStlPoint& p, int axis)
{
    if (p.IsInteger())
        return BigRat(static_cast<const MrtRationalStlIntegerPoint&>(p).Get(axis));
    const auto& r = static_cast<const MrtRationalStlRationalPoint&>(p);
    return BigRat(ToBig(r.GetNumerator(axis)), ToBig(r.GetDenominator()));
}

// A closed tetrahedron with outward triangles.
inline void Tetrahedron(MStlBase& m, int32_t x, int32_t y, int32_t z, int32_t s)
{
    const std::array<int32_t, 3> p[4] = {{x, y, z}, {x + s, y, z}, {x, y + s, z}, {x, y, z + s}};
    auto t = [&](int a, int b, int c) { m.AddTriangle(p[a].data(), p[b].data(), p[c].data()); };
    t(0, 2, 1);
    t(0, 1, 3);
    t(1, 2, 3);
    t(0, 3, 2);
}

} // namespace exact_test
