#pragma once
// A kernel point as four integers (X, Y, Z, W), W > 0: a rational point lends its own, an
// integer point gets new ones (W = 1), released with the form.
#include "kernel/boolean/MrtLongInteger.h"

class MrtRationalStlPoint;

class MrtHomogeneousPoint {
public:
    explicit MrtHomogeneousPoint(const MrtRationalStlPoint& p);
    MrtHomogeneousPoint(const MrtHomogeneousPoint&) = delete;
    MrtHomogeneousPoint& operator=(const MrtHomogeneousPoint&) = delete;
    ~MrtHomogeneousPoint() { Clear(); }

    const MrtLongInteger& Get(int axis) const { return *m_c[axis]; }
    const MrtLongInteger& W() const { return *m_c[3]; }
    bool IsOwned() const { return m_owned; }
    // Releases owned values; the form is empty afterwards.
    void Clear() noexcept;

private:
    const MrtLongInteger* m_c[4] = {nullptr, nullptr, nullptr, nullptr};
    bool m_owned = false;
};
