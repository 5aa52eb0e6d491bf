#pragma once
// A kernel point as four integers (X, Y, Z, W), W > 0: a rational point lends its own, an
// integer point gets new one-limb values (W = 1) that the form holds in itself.
#include <cstdint>

#include "kernel/boolean/numbers/MrtLongInteger.h"

class MrtRationalStlPoint;

class MrtHomogeneousPoint {
public:
    explicit MrtHomogeneousPoint(const MrtRationalStlPoint& p);
    MrtHomogeneousPoint(const MrtHomogeneousPoint&) = delete;
    MrtHomogeneousPoint& operator=(const MrtHomogeneousPoint&) = delete;
    ~MrtHomogeneousPoint() { Clear(); }

    const MrtLongInteger& Get(int axis) const { return *m_c[axis]; }
    const MrtLongInteger& W() const { return *m_c[3]; }
    // The values belong to the form (an integer point's), not to a point.
    bool IsOwned() const { return m_owned; }
    // The form is empty afterwards.
    void Clear() noexcept;

private:
    const MrtLongInteger* m_c[4] = {nullptr, nullptr, nullptr, nullptr};
    bool m_owned = false;
    uint32_t m_limbs[4] = {0, 0, 0, 0};
    MrtLongInteger m_own[4] = {};
};
