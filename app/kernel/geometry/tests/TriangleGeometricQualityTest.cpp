/*
 * Checks TriangleGeometricQuality numerically, one code at a time. The first test runs
 * hand-computed values over five triangles, from equilateral down to a single point, and expects
 * exactly 0 for a list of other codes. The second feeds one scalene triangle in different corner
 * orders and expects the same rating.
 */
#include "kernel/geometry/shapes/TriangleGeometricQuality.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

struct Triangle {
    const char* name;
    double p[3][3];
    std::map<int, double> expected; // code -> value
};

double Rate(int code, const Triangle& t)
{
    return TriangleGeometricQuality(code, t.p[0], t.p[1], t.p[2]);
}

} // namespace

TEST(TriangleGeometricQuality, CodesByTheirTable)
{
    const double side = 1000 * std::sqrt(2.0);
    // The distance from corner (0, 10) to (5, 5*sqrt(3)), the apex of an equilateral triangle on
    // the edge (0, 0)-(10, 0): about 5.18.
    const double apexMiss = std::sqrt((10 - 5 * std::sqrt(3.0)) * (10 - 5 * std::sqrt(3.0)) + 25);
    const Triangle cases[] = {
        {"equilateral",
         {{1000, 0, 0}, {0, 1000, 0}, {0, 0, 1000}},
         {{1, 1}, {2, 1}, {3, 1}, {4, 0.8660254037844386}, {5, 0}, {6, 1}, {7, 1}, {8, 1}, {9, 60}, {10, 60},
          {11, side * std::sqrt(3.0) / 2}, {12, side}, {13, 1}, {14, 1}, {15, 1}, {16, side}, {20, 1}}},
        {"an edge shorter than 1",
         {{0, 0, 0}, {0.5, 0, 0}, {0, 100, 0}},
         {{1, 0}, {3, 0}, {4, 0}, {6, 0}, {11, 0}, {2, 0.5 / std::hypot(0.5, 100)}, {14, 0.5 / std::hypot(0.5, 100)},
          {12, 0.5}, {16, std::hypot(0.5, 100)}}},
        {"right isosceles",
         {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}},
         {{9, 45}, {10, 90}, {13, 0.5}, {7, 0.75}, {8, 0.75}, {15, 0.75}, {4, 0.5}, {11, 10 / std::sqrt(2.0)},
          {2, 1 / std::sqrt(2.0)}, {5, apexMiss}}},
        {"collinear",
         {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}},
         {{1, 0}, {3, 0}, {6, 0}, {11, 0}, {7, 0}, {9, 0}, {10, 180}, {8, 0}, {13, 0}, {2, 0.5}}},
        {"one point", {{5, 5, 5}, {5, 5, 5}, {5, 5, 5}}, {{2, 0}, {9, 0}, {10, 0}, {20, 0}, {12, 0}, {16, 0}}},
    };
    for (const Triangle& t : cases) {
        SCOPED_TRACE(t.name);
        for (const auto& [code, value] : t.expected) {
            SCOPED_TRACE(code);
            // The tolerance is relative above 1 and absolute below it, so an expected 0 still gets
            // a margin of 1e-9.
            EXPECT_NEAR(Rate(code, t), value, 1e-9 * std::max(1.0, std::fabs(value)));
        }
        // Codes without a corner-only measure rate 0.
        for (int code : {0, 17, 18, 19, 21, 22, 25, 26, 27, 32, 33, -1})
            EXPECT_EQ(Rate(code, t), 0.0) << code;
    }
}

TEST(TriangleGeometricQuality, CornerOrderDoesNotMatterForSymmetricCodes)
{
    const double a[3] = {3, 1, 0}, b[3] = {40, 7, 2}, c[3] = {11, 30, 9};
    // Code 5 is left out of this list; the first test covers it.
    for (int code : {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20}) {
        SCOPED_TRACE(code);
        const double v = TriangleGeometricQuality(code, a, b, c);
        // A rotation of the corners here and a reversal below: combined, these two generate all
        // six orders.
        EXPECT_NEAR(TriangleGeometricQuality(code, b, c, a), v, 1e-12 * std::max(1.0, v));
        EXPECT_NEAR(TriangleGeometricQuality(code, c, b, a), v, 1e-12 * std::max(1.0, v));
    }
}
