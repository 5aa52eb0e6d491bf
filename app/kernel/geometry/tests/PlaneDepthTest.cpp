/*
 * Turns a plane, given by a normal and a point and seen through a transform, into a depth that is
 * linear in x and y, and checks it against points known to lie on the plane. A plane seen edge-on
 * has no such function and gets a fixed result.
 */
#include "kernel/geometry/transforms/PlaneDepth.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

TEST(PlaneDepth, DepthOfAPlaneAtEveryPixel)
{
    MMFloatTransform identity;
    identity.SetIdentity();
    MMFloatTransform turned;
    turned.SetIdentity();
    turned.RotateZYX(90, 0, 0); // y into z
    turned.translation[2] = 1;
    // Two points of each plane, both seen through t, must satisfy z = z0 + a·x + b·y.
    struct Case {
        const char* what;
        const MMFloatTransform* t;
        float normal[3], point[3], other[3];
    } cases[] = {
        {"level plane", &identity, {0, 0, 2}, {0, 0, 5}, {17, -3, 5}},
        {"tilted", &identity, {1, 0, 1}, {0, 0, 0}, {1, 5, -1}},
        {"turned and moved", &turned, {0, 1, 0}, {0, 3, 0}, {8, 3, -2}},
    };
    for (const Case& c : cases) {
        const DepthFunction f = PlaneToDepthFunction(c.normal, c.point, *c.t);
        for (const float* p : {c.point, c.other}) {
            // The point is transformed by hand, linear part first and then the translation, so the
            // check does not lean on the function under test.
            float q[3];
            MultiplyF(q, c.t->linear, p);
            for (int i = 0; i < 3; ++i)
                q[i] += c.t->translation[i];
            EXPECT_NEAR(f.z0 + f.a * q[0] + f.b * q[1], q[2], 1e-4f) << c.what;
        }
    }
    // The normal has length 2, which must not scale the depth.
    const DepthFunction level = PlaneToDepthFunction(cases[0].normal, cases[0].point, identity);
    EXPECT_EQ(level.z0, 5.0f);
    EXPECT_EQ(level.a, 0.0f);
    EXPECT_EQ(level.b, 0.0f);
}

TEST(PlaneDepth, APlaneAlongTheViewDirectionHasNoDepth)
{
    MMFloatTransform identity;
    identity.SetIdentity();
    const float normal[3] = {1, 0, 0}, point[3] = {3, 3, 3};
    const DepthFunction f = PlaneToDepthFunction(normal, point, identity);
    // With zero slopes the depth evaluates to FLT_MAX at any pixel.
    EXPECT_EQ(f.z0, FLT_MAX);
    EXPECT_EQ(f.a, 0);
    EXPECT_EQ(f.b, 0);
}

} // namespace
