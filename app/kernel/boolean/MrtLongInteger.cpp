/*
 * Implements exact integers as a sign and a magnitude of 32-bit limbs, lowest limb first, with
 * record and limbs in one block of the current pool. A sign of 0 means zero whatever the limbs
 * hold, so the sign is tested before limbs are read. Sum, Difference and Product allocate a
 * trimmed result on top of Add and Multiply, while the Into variants write into limbs the caller
 * provides. A block's size is worked out again from its capacity on release, so capacity must stay
 * as Create set it.
 */
#include "kernel/boolean/numbers/MrtLongInteger.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "kernel/boolean/numbers/HvnRationalMemory.h"

namespace {

constexpr size_t kRecordBytes = 16;
static_assert(sizeof(MrtLongInteger) <= kRecordBytes, "the limbs follow the record in its block");

size_t BlockBytes(unsigned capacity)
{
    return kRecordBytes + 4u * capacity;
}

// Returns the low half of |v| and puts the rest in high. Negating as unsigned keeps INT64_MIN
// right: its magnitude 2^63 gives low 0 and high 0x80000000.
uint32_t Magnitude32(int64_t v, uint64_t& high)
{
    const uint64_t m = v < 0 ? 0 - uint64_t(v) : uint64_t(v);
    high = m >> 32;
    return uint32_t(m);
}

int8_t SignOf(int64_t v)
{
    return int8_t((v > 0) - (v < 0));
}

} // namespace

// Drops leading zero limbs by lowering count alone: limbs 5, 0, 0 become count 1. Capacity is left
// as it is because Release needs it. Zero ends up as one zero limb with sign 0.
void MrtLongInteger::TrimInPlace(MrtLongInteger& x)
{
    const int k = x.sign == 0 ? -1 : x.TopLimb();
    if (k < 0) {
        x.sign = 0;
        x.count = 1;
        x.limbs[0] = 0;
    } else {
        x.count = uint8_t(k + 1);
    }
}

namespace {

// Create writes no limbs, so the single limb is set here; the sign is already 0.
MrtLongIntegerPtr Zero()
{
    MrtLongIntegerPtr z = MrtLongInteger::Create(1);
    z->limbs[0] = 0;
    return z;
}

MrtLongIntegerPtr CopyWithSign(const MrtLongInteger& x, int sign)
{
    MrtLongIntegerPtr c = MrtLongInteger::Create(x.count);
    std::memcpy(c->limbs, x.limbs, 4u * x.count);
    c->sign = int8_t(sign);
    return c;
}

// |a| + |b| (same signs) or |P| - |Q| with |P| >= |Q| into t, cut to t's count; limbs of
// an operand past its count are zero.
void AddMagnitudes(MrtLongInteger& t, const MrtLongInteger& p, const MrtLongInteger& q, bool subtract)
{
    // Subtraction adds the complement of q plus 1, which is the starting carry. For 2^32 - 1 the
    // limbs are (0, 1) and (1, 0): the low limb gives 0 + 0xFFFFFFFE + 1 = 0xFFFFFFFF, the next 1
    // + 0xFFFFFFFF = 0 with a carry, and the result is 0xFFFFFFFF.
    const unsigned m = std::max(p.count, q.count);
    const unsigned tc = t.count;
    unsigned i = 0;
    uint64_t carry = subtract ? 1 : 0;
    for (; i < m && i < tc; ++i) {
        const uint64_t pl = i < p.count ? p.limbs[i] : 0;
        uint64_t ql = i < q.count ? q.limbs[i] : 0;
        // The complement is taken in 32 bits, so no high bits leak into the sum. A limb that q
        // lacks turns into 0xFFFFFFFF, which is why the loop runs to the longer count.
        if (subtract)
            ql = ~uint32_t(ql);
        const uint64_t s = pl + ql + carry;
        t.limbs[i] = uint32_t(s);
        carry = s >> 32;
    }
    // A carry left after a subtraction is part of the complement method and is dropped; after an
    // addition it is a real limb if t has room for it.
    if (!subtract && carry && i < tc)
        t.limbs[i++] = 1;
    for (; i < tc; ++i)
        t.limbs[i] = 0;
}

// Schoolbook product of the magnitudes into r (ca + cb limbs), on pairs of limbs: one
// 64 x 64-bit product does the work of four 32 x 32-bit ones.
void MultiplyMagnitudes(uint32_t* r, const uint32_t* a, unsigned ca, const uint32_t* b, unsigned cb)
{
    using U128 = unsigned __int128;
    uint64_t wa[(MrtLongInteger::kMaxLimbs + 1) / 2], wb[(MrtLongInteger::kMaxLimbs + 1) / 2];
    uint64_t wr[MrtLongInteger::kMaxLimbs + 1];
    // Packs two limbs into a word; with an odd count the last word has a zero upper half, so 3
    // limbs become 2 words.
    auto load = [](uint64_t* w, const uint32_t* limbs, unsigned count) {
        const unsigned n = (count + 1) / 2;
        for (unsigned i = 0; i < n; ++i)
            w[i] = limbs[2 * i] | (2 * i + 1 < count ? uint64_t(limbs[2 * i + 1]) << 32 : 0);
        return n;
    };
    const unsigned na = load(wa, a, ca), nb = load(wb, b, cb);
    // Each row writes its top word fresh, so nothing is cleared beforehand.
    for (unsigned i = 0; i < nb; ++i) {
        const uint64_t bi = wb[i];
        uint64_t* ri = wr + i;
        uint64_t carry = 0;
        // The first row only writes, since wr holds nothing yet. A later row adds to words that
        // earlier rows have written, the highest of them being the previous row's final carry.
        if (i == 0) {
            for (unsigned j = 0; j < na; ++j) {
                const U128 t = U128(wa[j]) * bi + carry;
                ri[j] = uint64_t(t);
                carry = uint64_t(t >> 64);
            }
        } else if (bi != 0) {
            for (unsigned j = 0; j < na; ++j) {
                // Cannot overflow: (2^64 - 1)^2 + 2 (2^64 - 1) is exactly 2^128 - 1.
                const U128 t = U128(wa[j]) * bi + ri[j] + carry;
                ri[j] = uint64_t(t);
                carry = uint64_t(t >> 64);
            }
        }
        // Needed for a skipped zero word too, because the next row reads this position.
        ri[na] = carry;
    }
    // The product fits ca + cb limbs; the words above them are zero.
    const unsigned n = ca + cb;
    for (unsigned k = 0; k + 1 < n; k += 2) {
        r[k] = uint32_t(wr[k / 2]);
        r[k + 1] = uint32_t(wr[k / 2] >> 32);
    }
    // With 2 and 1 limbs the product has 3: the loop stores two from the first word and this takes
    // the low half of the second.
    if (n % 2)
        r[n - 1] = uint32_t(wr[n / 2]);
}

} // namespace

MrtLongIntegerPtr MrtLongInteger::Create(unsigned count)
{
    // Count and capacity are stored in one byte each, and a number has at least one limb.
    if (count < 1 || count > kMaxLimbs)
        throw std::length_error("exact integer of more than 255 limbs");
    void* block = HvnRational::AllocateFromCurrent(BlockBytes(count));
    MrtLongInteger* x = static_cast<MrtLongInteger*>(block);
    x->limbs = reinterpret_cast<uint32_t*>(static_cast<char*>(block) + kRecordBytes);
    x->sign = 0;
    x->count = uint8_t(count);
    x->capacity = uint8_t(count);
    return MrtLongIntegerPtr(x);
}

void MrtLongInteger::Release(MrtLongInteger* x) noexcept
{
    // Uses capacity, not count, because trimming lowers count. The pool the block came from must
    // be current again.
    if (x)
        HvnRational::DeallocateToCurrent(BlockBytes(x->capacity), x);
}

// Returns the sign of |b| - |a|, so 5 against 7 gives 1. Leading zero limbs are allowed: the
// longer operand's extra limbs decide only if one of them is nonzero.
int MrtLongInteger::CompareMagnitude(const MrtLongInteger& a, const MrtLongInteger& b)
{
    if (b.sign == 0)
        return a.sign == 0 ? 0 : -1;
    if (a.sign == 0)
        return 1;
    int ia = a.count - 1;
    int ib = b.count - 1;
    for (; ib > ia; --ib) {
        if (b.limbs[ib] != 0)
            return 1;
    }
    for (; ia > ib; --ia) {
        if (a.limbs[ia] != 0)
            return -1;
    }
    for (int k = ia; k >= 0; --k) {
        if (a.limbs[k] != b.limbs[k])
            return b.limbs[k] > a.limbs[k] ? 1 : -1;
    }
    return 0;
}

MrtLongIntegerPtr MrtLongInteger::FromInt32(int32_t i)
{
    MrtLongIntegerPtr x = Create(1);
    x->limbs[0] = i < 0 ? 0u - uint32_t(i) : uint32_t(i);
    x->sign = int8_t((i > 0) - (i < 0));
    return x;
}

MrtLongIntegerPtr MrtLongInteger::FromInt64(int64_t i)
{
    uint64_t high = 0;
    const uint32_t low = Magnitude32(i, high);
    MrtLongIntegerPtr x = Create(high ? 2 : 1);
    x->limbs[0] = low;
    if (high)
        x->limbs[1] = uint32_t(high);
    x->sign = SignOf(i);
    return x;
}

MrtLongIntegerPtr MrtLongInteger::FromInt128(__int128 i)
{
    using U = unsigned __int128;
    U m = i < 0 ? U(0) - U(i) : U(i);
    unsigned n = 1;
    // Counts the limbs needed, from 1 for magnitudes below 2^32 up to 4.
    for (U t = m >> 32; t != 0; t >>= 32)
        ++n;
    MrtLongIntegerPtr x = Create(n);
    for (unsigned k = 0; k < n; ++k, m >>= 32)
        x->limbs[k] = uint32_t(m);
    x->sign = int8_t((i > 0) - (i < 0));
    return x;
}

MrtLongIntegerPtr MrtLongInteger::Trimmed(const MrtLongInteger& x)
{
    const int k = x.sign == 0 ? -1 : x.TopLimb();
    if (k < 0)
        return Zero();
    MrtLongIntegerPtr t = Create(unsigned(k + 1));
    std::memcpy(t->limbs, x.limbs, 4u * unsigned(k + 1));
    t->sign = x.sign;
    return t;
}

MrtLongIntegerPtr MrtLongInteger::Clone(const MrtLongInteger& x)
{
    return CopyWithSign(x, x.sign);
}

// Also trims, unlike Clone, which keeps the count of its source. Zero stays zero, as its sign is
// 0.
MrtLongIntegerPtr MrtLongInteger::Negated(const MrtLongInteger& x)
{
    MrtLongIntegerPtr t = Trimmed(x);
    t->sign = int8_t(-t->sign);
    return t;
}

void MrtLongInteger::CopyInto(MrtLongInteger& target, const MrtLongInteger& source)
{
    target.sign = source.sign;
    std::memcpy(target.limbs, source.limbs, 4u * std::min(target.count, source.count));
}

// Writes a + b into the target without changing its count: missing high limbs are cut, surplus
// ones cleared. When the result is zero only the sign is set and the limbs keep their old content.
void MrtLongInteger::AddInto(MrtLongInteger& target, const MrtLongInteger& a, const MrtLongInteger& b)
{
    if (a.sign == 0 || b.sign == 0) {
        const MrtLongInteger& o = a.sign == 0 ? b : a;
        if (o.sign == 0) {
            target.sign = 0;
            return;
        }
        const unsigned n = std::min(target.count, o.count);
        std::memcpy(target.limbs, o.limbs, 4u * n);
        std::memset(target.limbs + n, 0, 4u * (target.count - n));
        target.sign = o.sign;
        return;
    }
    const int c = CompareMagnitude(b, a); // sign of |a| - |b|
    const bool subtract = a.sign != b.sign;
    if (c == 0 && subtract) {
        target.sign = 0;
        return;
    }
    // The larger magnitude goes first, so the subtraction cannot go below zero, and it gives the
    // sign: for 3 + (-5), p is -5 and q is 3, which makes -2.
    const MrtLongInteger& p = c < 0 ? b : a;
    const MrtLongInteger& q = c < 0 ? a : b;
    target.sign = p.sign;
    AddMagnitudes(target, p, q, subtract);
}

void MrtLongInteger::MultiplyInPlace(MrtLongIntegerPtr& x, const MrtLongInteger& factor)
{
    // The product is complete before x is replaced, so x is unchanged if the allocation throws.
    MrtLongIntegerPtr p = Product(*x, factor);
    x = std::move(p);
}

MrtLongIntegerPtr MrtLongInteger::Add(const MrtLongInteger& a, const MrtLongInteger& b)
{
    if (a.sign == 0 || b.sign == 0) {
        if (a.sign == 0 && b.sign == 0)
            return Zero();
        return Clone(a.sign == 0 ? b : a);
    }
    // Only a set top bit can carry into a new limb: 0x80000000 + 0x80000000 needs two limbs, while
    // two top limbs below 2^31 plus a carry stay below 2^32. The extra limb may turn out zero, and
    // Sum trims it.
    const bool high = (a.limbs[a.count - 1] | b.limbs[b.count - 1]) & 0x80000000u;
    MrtLongIntegerPtr r = Create(std::max(a.count, b.count) + (high ? 1u : 0u));
    AddInto(*r, a, b);
    if (r->sign == 0) {
        // x + (-x): the limbs were left alone.
        std::memset(r->limbs, 0, 4u * r->count);
    }
    return r;
}

MrtLongIntegerPtr MrtLongInteger::Multiply(const MrtLongInteger& a, const MrtLongInteger& b)
{
    if (a.sign == 0 || b.sign == 0)
        return Zero();
    const int s = a.sign * b.sign;
    // A factor of 1 or -1 needs no multiplication; the sign is already in s.
    if (IsUnit(a))
        return CopyWithSign(b, s);
    if (IsUnit(b))
        return CopyWithSign(a, s);
    MrtLongIntegerPtr r = Create(unsigned(a.count) + b.count);
    MultiplyMagnitudes(r->limbs, a.limbs, a.count, b.limbs, b.count);
    r->sign = int8_t(s);
    return r;
}

void MrtLongInteger::MultiplyInto(MrtLongInteger& target, const MrtLongInteger& a, const MrtLongInteger& b)
{
    const unsigned n = unsigned(a.count) + b.count;
    // Checked before anything is written, so the target is untouched when this throws. On success
    // its count becomes the sum of both counts, possibly with a leading zero limb.
    if (n > target.capacity)
        throw std::length_error("product longer than its target");
    target.count = uint8_t(n);
    target.sign = int8_t(a.sign * b.sign);
    if (target.sign == 0)
        std::memset(target.limbs, 0, 4u * n);
    else
        MultiplyMagnitudes(target.limbs, a.limbs, a.count, b.limbs, b.count);
}

MrtLongIntegerPtr MrtLongInteger::Sum(const MrtLongInteger& a, const MrtLongInteger& b)
{
    MrtLongIntegerPtr r = Add(a, b);
    MrtLongInteger::TrimInPlace(*r);
    return r;
}

MrtLongIntegerPtr MrtLongInteger::Difference(const MrtLongInteger& minuend, const MrtLongInteger& subtrahend)
{
    MrtLongInteger negated = subtrahend; // shares the limbs, only the sign differs
    negated.sign = int8_t(-subtrahend.sign);
    return Sum(minuend, negated);
}

MrtLongIntegerPtr MrtLongInteger::Product(const MrtLongInteger& a, const MrtLongInteger& b)
{
    if (a.sign == 0 || b.sign == 0)
        return Zero();
    // Trimmed operands give a product with at most one leading zero limb.
    const int ka = a.TopLimb(), kb = b.TopLimb();
    if (ka < 0 || kb < 0)
        return Zero();
    // These records share the operands' limbs and only shorten their own count, so a and b stay as
    // they are and leading zeros do not lengthen the product.
    MrtLongInteger ta = a, tb = b;
    ta.count = uint8_t(ka + 1);
    tb.count = uint8_t(kb + 1);
    MrtLongIntegerPtr r = Multiply(ta, tb);
    MrtLongInteger::TrimInPlace(*r);
    return r;
}

bool MrtLongInteger::IsUnit(const MrtLongInteger& x)
{
    if (x.sign == 0 || x.limbs[0] != 1)
        return false;
    for (unsigned k = 1; k < x.count; ++k) {
        if (x.limbs[k] != 0)
            return false;
    }
    return true;
}

void MrtLongInteger::SumOfThreeProducts(MrtLongInteger& target, int64_t p1, int64_t q1, int64_t p2, int64_t q2,
                                        int64_t p3, int64_t q3)
{
    using U128 = unsigned __int128;
    // Positive and negative products are summed apart so the arithmetic stays unsigned: 2*3 +
    // (-4)*5 + 1*1 gives 7 and 20, hence magnitude 13 and sign -1.
    U128 positive = 0, negative = 0;
    const int64_t ps[3] = {p1, p2, p3};
    const int64_t qs[3] = {q1, q2, q3};
    for (int k = 0; k < 3; ++k) {
        const int s = SignOf(ps[k]) * SignOf(qs[k]);
        if (s == 0)
            continue;
        const uint64_t pm = ps[k] < 0 ? 0 - uint64_t(ps[k]) : uint64_t(ps[k]);
        uint64_t qh = 0;
        const uint64_t qm = Magnitude32(qs[k], qh);
        if (qh != 0)
            throw std::overflow_error("factor above 32 bits");
        (s > 0 ? positive : negative) += U128(pm) * qm; // below 2^96 each, 2^98 together
    }
    U128 m;
    if (positive >= negative) {
        m = positive - negative;
        target.sign = m ? 1 : 0;
    } else {
        m = negative - positive;
        target.sign = -1;
    }
    for (unsigned k = 0; k < target.count; ++k) {
        // A 128-bit value has four limbs, and shifting by 128 or more would be undefined, so
        // higher limbs are zeroed directly. The count is not trimmed.
        target.limbs[k] = k < 4 ? uint32_t(m >> (32 * k)) : 0;
    }
    if (target.count < 4 && (m >> (32 * target.count)) != 0)
        throw std::overflow_error("sum of products above the target's limbs");
}
