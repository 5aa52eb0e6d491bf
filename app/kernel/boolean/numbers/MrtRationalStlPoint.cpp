/*
 * Implements the two kinds of exact point and the order between them. An integer point holds
 * 32-bit coordinates and the mesh points that share its position; a rational point holds three
 * numerators over one common denominator, with a double interval per axis. Comparisons go axis by
 * axis and use those intervals to avoid exact products where they can. Owner and mesh point tables
 * grow into blocks of the current pool, so a point must be destroyed while that pool is current.
 */
#include "kernel/boolean/numbers/MrtRationalStlPoint.h"

#include <cstring>

#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/boolean/numbers/MrtRational.h"

MrtRationalStlPoint::~MrtRationalStlPoint()
{
    // The size must match the one allocated in SetOwner, as it selects the free list the block
    // returns to.
    if (m_ownerCount > kOwnSlots)
        HvnRational::DeallocateToCurrent(sizeof(MStlPoint*) * m_ownerCount, m_owners.many);
}

void MrtRationalStlPoint::SetOwner(unsigned operand, MStlPoint* point, unsigned operandCount)
{
    // The first accepted call fixes the table size; operandCount is ignored in later ones. A count
    // of 0 or above 65535 leaves the point without a table.
    if (m_ownerCount == 0) {
        if (operandCount == 0 || operandCount > 0xFFFF)
            return;
        if (operandCount > kOwnSlots) {
            m_owners.many =
                static_cast<MStlPoint**>(HvnRational::AllocateFromCurrent(sizeof(MStlPoint*) * operandCount));
            // A pool block may still hold old contents, so unset owners have to be cleared to
            // null.
            std::memset(m_owners.many, 0, sizeof(MStlPoint*) * operandCount);
        }
        // Set only after the allocation: if that throws, the count stays 0 and the destructor
        // frees nothing.
        m_ownerCount = uint16_t(operandCount);
    }
    if (operand < m_ownerCount)
        (m_ownerCount <= kOwnSlots ? m_owners.slots : m_owners.many)[operand] = point;
}

// ---------------------------------------------------------------------------------------

MrtRationalStlIntegerPoint::MrtRationalStlIntegerPoint(MStlPoint* first)
    : MrtRationalStlPoint(1), m_xyz{first->x, first->y, first->z}
{
    AddMeshPoint(first);
}

MrtRationalStlIntegerPoint::~MrtRationalStlIntegerPoint()
{
    // Capacity 0 means that no array was allocated and at most one pointer is held in place.
    if (m_meshPointCapacity)
        HvnRational::DeallocateToCurrent(sizeof(MStlPoint*) * m_meshPointCapacity, m_meshPoints.many);
}

void MrtRationalStlIntegerPoint::AddMeshPoint(MStlPoint* point)
{
    if (m_meshPointCount == 0) {
        m_meshPoints.one = point;
        m_meshPointCount = 1;
        return;
    }
    if (m_meshPointCount == 1 && m_meshPointCapacity == 0) {
        // A second operand's point at the same position: both move to an array.
        MStlPoint* first = m_meshPoints.one;
        m_meshPoints.many = static_cast<MStlPoint**>(HvnRational::AllocateFromCurrent(sizeof(MStlPoint*) * 2));
        m_meshPoints.many[0] = first;
        m_meshPointCapacity = 2;
    } else if (m_meshPointCount == m_meshPointCapacity) {
        // Capacities run 2, 4, 8 up to 32768; the next doubling, 65536, no longer fits 16 bits and
        // throws before anything has changed.
        const unsigned capacity = 2u * m_meshPointCapacity;
        if (capacity > 0xFFFF)
            throw HvnRational::BadAllocation();
        auto* grown = static_cast<MStlPoint**>(HvnRational::AllocateFromCurrent(sizeof(MStlPoint*) * capacity));
        std::memcpy(grown, m_meshPoints.many, sizeof(MStlPoint*) * m_meshPointCount);
        HvnRational::DeallocateToCurrent(sizeof(MStlPoint*) * m_meshPointCapacity, m_meshPoints.many);
        m_meshPoints.many = grown;
        m_meshPointCapacity = uint16_t(capacity);
    }
    m_meshPoints.many[m_meshPointCount++] = point;
}

void MrtRationalStlIntegerPoint::GetRoundedCoordinates(int32_t& x, int32_t& y, int32_t& z) const
{
    x = m_xyz[0];
    y = m_xyz[1];
    z = m_xyz[2];
}

void MrtRationalStlIntegerPoint::GetCoordinates(double& x, double& y, double& z) const
{
    x = m_xyz[0];
    y = m_xyz[1];
    z = m_xyz[2];
}

// ---------------------------------------------------------------------------------------

MrtRationalStlRationalPoint::MrtRationalStlRationalPoint(MrtLongIntegerPtr x, MrtLongIntegerPtr y,
                                                         MrtLongIntegerPtr z, MrtLongIntegerPtr w)
    : MrtRationalStlPoint(0), m_xyz{std::move(x), std::move(y), std::move(z)}, m_w(std::move(w))
{
    // Signs come first, because the bounds require a positive denominator.
    NormaliseSign();
    UpdateBounds();
}

void MrtRationalStlRationalPoint::NormaliseSign()
{
    // Negating both sides keeps the value: -3 / -2 becomes 3 / 2. A zero numerator keeps its sign
    // 0.
    if (m_w->sign < 0) {
        m_w->sign = 1;
        for (auto& c : m_xyz)
            c->sign = int8_t(-c->sign);
    }
}

void MrtRationalStlRationalPoint::UpdateBounds()
{
    for (int a = 0; a < 3; ++a)
        ComputeRationalBounds(*m_xyz[a], *m_w, m_lower[a], m_upper[a]);
}

void MrtRationalStlRationalPoint::GetRoundedCoordinates(int32_t& x, int32_t& y, int32_t& z) const
{
    // Rounds the middle of the interval, not the exact quotient; halves go away from zero, so 2.5
    // gives 3 and -2.5 gives -3.
    x = MrtExtended::RoundMidpoint(m_lower[0], m_upper[0]);
    y = MrtExtended::RoundMidpoint(m_lower[1], m_upper[1]);
    z = MrtExtended::RoundMidpoint(m_lower[2], m_upper[2]);
}

void MrtRationalStlRationalPoint::GetCoordinates(double& x, double& y, double& z) const
{
    x = Mid(0);
    y = Mid(1);
    z = Mid(2);
}

// ---------------------------------------------------------------------------------------

namespace {

// sign(i - r) on one axis.
int CompareIntegerAxis(int32_t i, const MrtRationalStlRationalPoint& r, int axis)
{
    // An int32_t converts to double exactly and upper is not below the quotient, so this answer is
    // certain. Equality proves nothing and goes on.
    if (double(i) > r.Upper(axis))
        return 1;
    return CompareIntegerWithRational(i, r.GetNumerator(axis), r.GetDenominator(), r.Lower(axis));
}

int CompareAxis(const MrtRationalStlPoint& a, const MrtRationalStlPoint& b, int axis)
{
    if (a.IsInteger()) {
        const int32_t ia = static_cast<const MrtRationalStlIntegerPoint&>(a).Get(axis);
        if (b.IsInteger()) {
            const int32_t ib = static_cast<const MrtRationalStlIntegerPoint&>(b).Get(axis);
            // A plain difference could overflow: 2000000000 - (-2000000000) does not fit 32 bits.
            return (ia > ib) - (ia < ib);
        }
        return CompareIntegerAxis(ia, static_cast<const MrtRationalStlRationalPoint&>(b), axis);
    }
    const auto& ra = static_cast<const MrtRationalStlRationalPoint&>(a);
    if (b.IsInteger())
        return -CompareIntegerAxis(static_cast<const MrtRationalStlIntegerPoint&>(b).Get(axis), ra, axis);
    // The numbers are passed a first, but the intervals b first; swapping either pair would break
    // the filter.
    const auto& rb = static_cast<const MrtRationalStlRationalPoint&>(b);
    // CompareRationals answers sign(b - a).
    return -CompareRationals(ra.GetNumerator(axis), ra.GetDenominator(), rb.GetNumerator(axis), rb.GetDenominator(),
                             rb.Lower(axis), rb.Upper(axis), ra.Lower(axis), ra.Upper(axis));
}

} // namespace

int ComparePoints(const MrtRationalStlPoint& a, const MrtRationalStlPoint& b)
{
    if (&a == &b)
        return 0;
    // z decides first, then x, then y: (5, 0, 1) comes before (0, 0, 2). An integer and a rational
    // point at the same position give 0.
    for (int axis : {2, 0, 1}) {
        if (const int c = CompareAxis(a, b, axis))
            return c;
    }
    return 0;
}
