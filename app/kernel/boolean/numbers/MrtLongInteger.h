#pragma once
// Signed multi-precision integers of the exact boolean: 32-bit limbs, least significant
// first, in one pool block with their record. Values are not kept trimmed: leading zero
// limbs are allowed everywhere, and a sign of 0 means zero whatever the limbs hold.
#include <cstdint>
#include <memory>

struct MrtLongInteger;

// Releases a value back to the current pool.
struct MrtLongIntegerRelease {
    void operator()(MrtLongInteger* x) const noexcept;
};
// An owned value; every operation that makes a value returns one.
using MrtLongIntegerPtr = std::unique_ptr<MrtLongInteger, MrtLongIntegerRelease>;

struct MrtLongInteger {
    uint32_t* limbs;
    int8_t sign;    // -1, 0, +1
    uint8_t count;  // limbs in use, 1 .. 255
    uint8_t capacity; // limbs the block holds (a trimmed result may use fewer)

    static constexpr unsigned kMaxLimbs = 255;

    // Sign 0, `count` limbs not cleared; a count outside 1 .. 255 throws std::length_error.
    static MrtLongIntegerPtr Create(unsigned count);
    static void Release(MrtLongInteger* x) noexcept;

    bool IsZero() const { return sign == 0; }

    // The sign of |b| - |a|: -1, 0, +1.
    static int CompareMagnitude(const MrtLongInteger& a, const MrtLongInteger& b);

    static MrtLongIntegerPtr FromInt32(int32_t i);
    static MrtLongIntegerPtr FromInt64(int64_t i);
    // Without leading zero limbs.
    static MrtLongIntegerPtr FromInt128(__int128 i);
    // Without leading zero limbs; zero is one limb 0.
    static MrtLongIntegerPtr Trimmed(const MrtLongInteger& x);
    static MrtLongIntegerPtr Clone(const MrtLongInteger& x);
    static MrtLongIntegerPtr Negated(const MrtLongInteger& x);
    // Drops leading zero limbs of x itself (its block keeps its size); zero is one limb 0.
    static void TrimInPlace(MrtLongInteger& x);

    // Same counts.
    static void CopyInto(MrtLongInteger& target, const MrtLongInteger& source);
    // a + b written into target, cut to target's count; the limbs above the sum cleared.
    static void AddInto(MrtLongInteger& target, const MrtLongInteger& a, const MrtLongInteger& b);
    // x := Trimmed(x * factor).
    static void MultiplyInPlace(MrtLongIntegerPtr& x, const MrtLongInteger& factor);

    // Sized so that nothing is cut: max(counts), plus one when a top limb has its high bit.
    static MrtLongIntegerPtr Add(const MrtLongInteger& a, const MrtLongInteger& b);
    // count(a) + count(b) limbs; a unit factor copies the other, zero gives one limb 0.
    static MrtLongIntegerPtr Multiply(const MrtLongInteger& a, const MrtLongInteger& b);
    // a * b written into target with count(a) + count(b) limbs, which its capacity must hold.
    static void MultiplyInto(MrtLongInteger& target, const MrtLongInteger& a, const MrtLongInteger& b);
    static MrtLongIntegerPtr Sum(const MrtLongInteger& a, const MrtLongInteger& b);
    static MrtLongIntegerPtr Difference(const MrtLongInteger& minuend, const MrtLongInteger& subtrahend);
    static MrtLongIntegerPtr Product(const MrtLongInteger& a, const MrtLongInteger& b);
    static bool IsUnit(const MrtLongInteger& x);
    // p1 q1 + p2 q2 + p3 q3 into target (at least three limbs); |q| below 2^32 and the sum
    // below 2^(32 count) or std::overflow_error.
    static void SumOfThreeProducts(MrtLongInteger& target, int64_t p1, int64_t q1, int64_t p2, int64_t q2,
                                   int64_t p3, int64_t q3);

    // Index of the highest non-zero limb, -1 for a value whose limbs are all zero.
    int TopLimb() const
    {
        int k = count - 1;
        while (k >= 0 && limbs[k] == 0)
            --k;
        return k;
    }
};

// A value whose limbs live in the object itself: temporaries of a fixed bound that need no
// pool (and leave nothing behind when an exception passes).
template <unsigned N>
struct MrtLongIntegerBuffer {
    static_assert(N >= 1 && N <= MrtLongInteger::kMaxLimbs);
    MrtLongIntegerBuffer() : value{storage, 0, 1, uint8_t(N)} { storage[0] = 0; }
    MrtLongIntegerBuffer(const MrtLongIntegerBuffer&) = delete;
    MrtLongIntegerBuffer& operator=(const MrtLongIntegerBuffer&) = delete;

    uint32_t storage[N];
    MrtLongInteger value;
};

inline void MrtLongIntegerRelease::operator()(MrtLongInteger* x) const noexcept
{
    MrtLongInteger::Release(x);
}
