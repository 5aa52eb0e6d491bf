#include "kernel/boolean/MrtHomogeneousPoint.h"

#include "kernel/boolean/MrtRationalStlPoint.h"

MrtHomogeneousPoint::MrtHomogeneousPoint(const MrtRationalStlPoint& p)
{
    if (!p.IsInteger()) {
        const auto& r = static_cast<const MrtRationalStlRationalPoint&>(p);
        for (int a = 0; a < 3; ++a)
            m_c[a] = &r.GetNumerator(a);
        m_c[3] = &r.GetDenominator();
        return;
    }
    const auto& ip = static_cast<const MrtRationalStlIntegerPoint&>(p);
    MrtLongIntegerPtr x = MrtLongInteger::FromInt32(ip.Get(0));
    MrtLongIntegerPtr y = MrtLongInteger::FromInt32(ip.Get(1));
    MrtLongIntegerPtr z = MrtLongInteger::FromInt32(ip.Get(2));
    MrtLongIntegerPtr w = MrtLongInteger::FromInt32(1);
    m_owned = true;
    m_c[0] = x.release();
    m_c[1] = y.release();
    m_c[2] = z.release();
    m_c[3] = w.release();
}

void MrtHomogeneousPoint::Clear() noexcept
{
    for (auto& c : m_c) {
        if (m_owned)
            MrtLongInteger::Release(const_cast<MrtLongInteger*>(c));
        c = nullptr;
    }
    m_owned = false;
}
