/*
 * Gives integer and rational points one homogeneous form, so that exact formulas need not tell
 * them apart.
 */
#include "kernel/boolean/numbers/MrtHomogeneousPoint.h"

#include "kernel/boolean/numbers/MrtRationalStlPoint.h"

MrtHomogeneousPoint::MrtHomogeneousPoint(const MrtRationalStlPoint& p)
{
    if (!p.IsInteger()) {
        // These pointers borrow the point's own integers, so p must outlive the form.
        const auto& r = static_cast<const MrtRationalStlRationalPoint&>(p);
        for (int a = 0; a < 3; ++a)
            m_c[a] = &r.GetNumerator(a);
        m_c[3] = &r.GetDenominator();
        return;
    }
    const auto& ip = static_cast<const MrtRationalStlIntegerPoint&>(p);
    for (int a = 0; a < 4; ++a) {
        const int32_t c = a < 3 ? ip.Get(a) : 1;
        // Unsigned negation also covers INT32_MIN, whose magnitude 2^31 fits the limb.
        m_limbs[a] = c < 0 ? 0u - uint32_t(c) : uint32_t(c);
        m_own[a] = MrtLongInteger{&m_limbs[a], int8_t((c > 0) - (c < 0)), 1, 1};
        m_c[a] = &m_own[a];
    }
    m_owned = true;
}

void MrtHomogeneousPoint::Clear() noexcept
{
    for (auto& c : m_c)
        c = nullptr;
    m_owned = false;
}
