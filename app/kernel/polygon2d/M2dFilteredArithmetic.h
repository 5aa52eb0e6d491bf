#pragma once
// The exact sign and division tests of the 2D kernel on fractions (cut parameters, ray
// coordinates, directions), each in two forms: the exact one in 128-bit arithmetic, and a
// filtered one that decides in 64-bit integers whenever the operands' widths prove that
// nothing overflows there (on the boolean's short lines nearly always) and falls back to
// the exact form otherwise. The filtered answer is the exact answer: both forms are kept
// so that tests can hold one against the other on any operands. (Doubles would not be
// quicker: on these widths a 64-bit product is as cheap as a double one and needs no
// error bound.)
#include <cstdint>

namespace m2dexact {

using i128 = __int128;
using u128 = unsigned __int128;

inline int Sign(i128 v)
{
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

inline bool FitsInt64(i128 v)
{
    return v == i128(int64_t(v));
}

// Whether |v| < 2^31.
inline bool Below31(int64_t v)
{
    return uint64_t(v) + (uint64_t(1) << 31) < (uint64_t(1) << 32);
}

// ---- the exact forms ----

// sign(a d - b c): the side of (c, d) from (a, b), the order of the fractions a / b and
// c / d for b, d > 0 (as sign(a d - c b) with the arguments swapped accordingly).
inline int CrossSignExact(int64_t a, int64_t b, int64_t c, int64_t d)
{
    return Sign(i128(a) * d - i128(b) * c);
}

// Order of an / ad and bn / bd, ad, bd > 0, for operands whose products fit 127 bits.
inline int CompareQuotientsExact(i128 an, i128 ad, i128 bn, i128 bd)
{
    const i128 l = an * bd, r = bn * ad;
    return l < r ? -1 : l > r ? 1 : 0;
}

// Order of ar / ad and br / bd for unsigned 64-bit operands, ad, bd > 0.
inline int CompareUnsignedQuotientsExact(uint64_t ar, uint64_t ad, uint64_t br, uint64_t bd)
{
    const u128 l = u128(ar) * bd, r = u128(br) * ad;
    return l < r ? -1 : l > r ? 1 : 0;
}

// q = floor(num / den) and r = num - q den, 0 <= r < den, for den > 0.
inline void FloorDivideExact(i128 num, i128 den, i128& q, i128& r)
{
    q = num / den;
    r = num % den;
    if (r < 0) {
        r += den;
        --q;
    }
}

// ---- the filtered forms: the same answers ----

inline int CrossSign(int64_t a, int64_t b, int64_t c, int64_t d)
{
    // Operands below 2^31 make products below 2^62 and their difference below 2^63.
    if (Below31(a) && Below31(b) && Below31(c) && Below31(d)) {
        const int64_t l = a * d, r = b * c;
        return l < r ? -1 : l > r ? 1 : 0;
    }
    return CrossSignExact(a, b, c, d);
}

inline int CompareQuotients(i128 an, i128 ad, i128 bn, i128 bd)
{
    // Operands that fit 64 bits multiply in one widening step each.
    if (FitsInt64(an) && FitsInt64(ad) && FitsInt64(bn) && FitsInt64(bd)) {
        const i128 l = i128(int64_t(an)) * int64_t(bd), r = i128(int64_t(bn)) * int64_t(ad);
        return l < r ? -1 : l > r ? 1 : 0;
    }
    return CompareQuotientsExact(an, ad, bn, bd);
}

inline int CompareUnsignedQuotients(uint64_t ar, uint64_t ad, uint64_t br, uint64_t bd)
{
    if (((ar | ad | br | bd) >> 32) == 0) {
        const uint64_t l = ar * bd, r = br * ad;
        return l < r ? -1 : l > r ? 1 : 0;
    }
    return CompareUnsignedQuotientsExact(ar, ad, br, bd);
}

inline void FloorDivide(i128 num, i128 den, i128& q, i128& r)
{
    if (FitsInt64(num) && FitsInt64(den)) {
        // The hardware's 64-bit division instead of the 128-bit library call. num / den
        // overflows only for INT64_MIN / -1, which den > 0 rules out.
        const int64_t n = int64_t(num), d = int64_t(den);
        int64_t q64 = n / d, r64 = n % d;
        if (r64 < 0) {
            r64 += d;
            --q64;
        }
        q = q64;
        r = r64;
        return;
    }
    FloorDivideExact(num, den, q, r);
}

} // namespace m2dexact
