#include "kernel/geometry/VectorMath.h"
#include "kernel/geometry/transforms/MMTransform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
using P = MMPoint3d<double>;
using Plane = MMPlaneEq<double>;
constexpr double kTol = 1.4901161193847656e-08; // what every caller passes

MMTransformMatrix Translation(const P& t)
{
    MMTransformMatrix m;
    m.SetTranslation(t);
    return m;
}
MMTransformMatrix Scale(double sx, double sy, double sz)
{
    MMTransformMatrix m;
    m.SetScale(sx, sy, sz);
    return m;
}
} // namespace

TEST(PlaneEquation, TransformRoundsToSinglePrecision)
{
    // (1, 2, 2) has length 3: the nearest point (1/3, 2/3, 2/3) is not a float.
    Plane plane{P(1, 2, 2), -3};
    plane.Transform(MMTransformMatrix());
    EXPECT_EQ(plane.normal, P(1.0 / 3, 2.0 / 3, 2.0 / 3));
    const double px = float(1.0 / 3), py = float(2.0 / 3);
    EXPECT_EQ(plane.offset, -(1.0 / 3 * px + 2.0 / 3 * py + 2.0 / 3 * py));
    EXPECT_NE(plane.offset, -1.0);

    Plane z1{P(0, 0, 1), -1};
    z1.Transform(Translation(P(0, 0, 2)));
    EXPECT_EQ(z1.normal, P(0, 0, 1));
    EXPECT_EQ(z1.offset, -3.0);
}

TEST(PlaneEquation, TransformOfDegenerateNormals)
{
    Plane collapsed{P(0, 0, 1), -1};
    collapsed.Transform(Scale(1, 1, 0));
    EXPECT_EQ(collapsed.normal, P(0, 0, 0));
    EXPECT_EQ(collapsed.offset, 0.0);

    // Nothing to divide by: the plane is left as it came.
    Plane zero{P(0, 0, 0), 5};
    zero.Transform(Translation(P(1, 2, 3)));
    EXPECT_EQ(zero.normal, P(0, 0, 0));
    EXPECT_EQ(zero.offset, 5.0);
}

TEST(PlaneEquation, IntersectTable)
{
    const P untouched(-7, -7, -7);
    const double s = 1.0 / std::sqrt(1 + kTol * kTol);
    struct Case {
        Plane first, second;
        int result;
        P point, direction;
    } cases[] = {
        // x = 1 and y = 2 meet on the line through (1, 2, 0).
        {{P(1, 0, 0), -1}, {P(0, 1, 0), -2}, 1, P(1, 2, 0), P(0, 0, 1)},
        // No xy determinant: the point with y = 0; then the one with x = 0.
        {{P(0, 1, 0), -2}, {P(0, 0, 1), -3}, 1, P(0, 2, 3), P(1, 0, 0)},
        // An xy determinant equal to the tolerance does not count (strict).
        {{P(1, 0, 0), -1}, {P(0, kTol, 1), -3}, 1, P(1, 0, 3), P(0, -s, kTol * s)},
        // Coincident, with equal and with opposite normals.
        {{P(0, 0, 1), -1}, {P(0, 0, 1), -1}, 2, untouched, P(0, 0, 0)},
        {{P(0, 0, 1), -1}, {P(0, 0, -1), 1}, 2, untouched, P(0, 0, 0)},
        // Parallel and distinct; an offset difference equal to the tolerance is distinct.
        {{P(0, 0, 1), -1}, {P(0, 0, 1), -2}, 0, untouched, P(0, 0, 0)},
        {{P(0, 0, 1), 0}, {P(0, 0, 1), kTol}, 0, untouched, P(0, 0, 0)},
        // Zero normal: s is 0, never coincident.
        {{P(0, 0, 0), 0}, {P(0, 0, 1), 0}, 0, untouched, P(0, 0, 0)},
    };
    for (const Case& c : cases) {
        P point = untouched, direction(9, 9, 9);
        EXPECT_EQ(c.first.Intersect(point, direction, c.second, kTol), c.result);
        EXPECT_EQ(point, c.point);
        EXPECT_NEAR(direction.x, c.direction.x, 1e-15);
        EXPECT_NEAR(direction.y, c.direction.y, 1e-15);
        EXPECT_NEAR(direction.z, c.direction.z, 1e-15);
    }
}

TEST(PlaneEquation, PointNormalizeHasNoThreshold)
{
    P zero(0, 0, 0);
    zero.Normalize();
    EXPECT_EQ(zero, P(0, 0, 0));
    P v(3, 0, 4);
    v.Normalize();
    EXPECT_DOUBLE_EQ(v.x, 0.6);
    EXPECT_EQ(v.y, 0.0);
    EXPECT_DOUBLE_EQ(v.z, 0.8);
    P tiny(1e-20, 0, 0); // far below the 2^-26 of NormalizeVector
    tiny.Normalize();
    EXPECT_EQ(tiny, P(1, 0, 0));
}
