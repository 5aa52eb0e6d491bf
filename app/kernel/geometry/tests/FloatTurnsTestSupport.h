#pragma once
// Checks on single-precision rigid transforms shared by the tests of turns and of frames.
#include <gtest/gtest.h>

#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/transforms/MMFloatTransform.h"

namespace floatturnstest {

using P = MMPoint3d<double>;

inline P Apply(const MMFloatTransform& t, const P& p)
{
    P r;
    for (int i = 0; i < 3; ++i)
        r[i] = t.linear[i][0] * p.x + t.linear[i][1] * p.y + t.linear[i][2] * p.z + t.translation[i];
    return r;
}

inline void ExpectNear(const P& a, const P& b, double tol = 1e-6)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// linear . inverseLinear is the identity, and linear is a rotation.
inline void ExpectRotationWithInverse(const MMFloatTransform& t, double tol = 1e-6)
{
    float product[3][3];
    MultiplyMatrixF(product, t.linear, t.inverseLinear);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(product[i][j], i == j ? 1.0 : 0.0, tol);
            EXPECT_NEAR(t.linear[i][j], t.inverseLinear[j][i], tol);
        }
}

} // namespace floatturnstest
