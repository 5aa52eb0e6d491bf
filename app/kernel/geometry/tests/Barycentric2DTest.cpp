/*
 * Runs BarycentricInTriangle2D over a table of proper, clockwise and degenerate triangles and
 * compares the three weights with values worked out by hand.
 */
#include <gtest/gtest.h>
#include "kernel/geometry/predicates/Barycentric2D.h"

namespace {

TEST(BarycentricInTriangle2D, ProperAndFlatTriangles)
{
    struct Case {
        const char* name;
        MMPoint2dD a, b, c, p;
        double wa, wb, wc;
    };
    // A flat triangle takes its weights from distance along a longest side: in the last case p is
    // 2 from a and the side a-b is 4 long, so b gets 2 / 4. Corners in one place share their
    // weight evenly, as 0.75 becomes 0.375 twice.
    const Case cases[] = {
        {"a corner", {0, 0}, {2, 0}, {0, 2}, {2, 0}, 0, 1, 0},
        {"the centroid", {0, 0}, {3, 0}, {0, 3}, {1, 1}, 1.0 / 3, 1.0 / 3, 1.0 / 3},
        {"outside: unclamped", {0, 0}, {1, 0}, {0, 1}, {2, 0}, -1, 2, 0},
        {"clockwise alike", {0, 0}, {0, 1}, {1, 0}, {0.25, 0.5}, 0.25, 0.5, 0.25},
        {"a point", {1, 1}, {1, 1}, {1, 1}, {5, 5}, 1.0 / 3, 1.0 / 3, 1.0 / 3},
        {"a and b on one place", {0, 0}, {0, 0}, {4, 0}, {1, 0}, 0.375, 0.375, 0.25},
        {"b and c on one place", {4, 0}, {0, 0}, {0, 0}, {0, 3}, 0.75, 0.125, 0.125},
        {"collinear: longest side c-a", {0, 0}, {1, 0}, {4, 0}, {1, 0}, 0.75, 0, 0.25},
        {"collinear: off the line by distance", {0, 0}, {4, 0}, {1, 0}, {0, 2}, 0.5, 0.5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto w = BarycentricInTriangle2D(c.a, c.b, c.c, c.p);
        EXPECT_NEAR(w[0], c.wa, 1e-12);
        EXPECT_NEAR(w[1], c.wb, 1e-12);
        EXPECT_NEAR(w[2], c.wc, 1e-12);
    }
}

} // namespace
