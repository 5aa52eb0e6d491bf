/*
 * Rates a triangle by one of several measures selected by code. The side lengths, half perimeter
 * and Heron product are computed up front for every code, while the corner angles are worked out
 * just in the cases that need them. Measures that divide by a length, area or angle first return 0
 * for triangles where that divisor would vanish.
 */
#include "kernel/geometry/shapes/TriangleGeometricQuality.h"
#include <algorithm>
#include <cmath>
#include "kernel/geometry/VectorMath.h"

namespace {

using V3 = MMPoint3d<double>;

constexpr double kPi = 3.141592653589793;
constexpr double kSqrt3 = 1.7320508075688772;
constexpr double kDegrees = 57.29577951308232;
constexpr double kShortCornerEdge = 1.0 / 67108864.0; // 2^-26

double Clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

// Edge lengths a = |P1 - P0|, b = |P2 - P0|, c = |P1 - P2|, the half perimeter and Heron's
// product (which rounding may leave a little below 0 for a flat triangle).
struct Sides {
    double a, b, c, s, heron;
    double Shortest() const { return std::min({a, b, c}); }
    double Longest() const { return std::max({a, b, c}); }
    // A flat triangle's product can round below 0, and its square root would be NaN.
    double Area() const { return std::sqrt(std::max(heron, 0.0)); }
};

Sides SidesOf(const V3& p0, const V3& p1, const V3& p2)
{
    Sides d;
    d.a = VectorLength(p1 - p0);
    d.b = VectorLength(p2 - p0);
    d.c = VectorLength(p1 - p2);
    d.s = (d.a + d.b + d.c) / 2;
    d.heron = d.s * (d.s - d.a) * (d.s - d.b) * (d.s - d.c);
    return d;
}

// The smallest and largest corner angle in radians; false when an edge at a corner is
// shorter than 2^-26.
bool CornerAngles(const V3 p[3], double& smallest, double& largest)
{
    // Both start at the opposite end of the cosine's range, so the first corner sets them. The
    // cosine falls as the angle grows, hence the largest cosine belongs to the smallest angle.
    double cosMax = -1, cosMin = 1;
    for (int i = 0; i < 3; ++i) {
        const V3 u = p[(i + 1) % 3] - p[i], v = p[(i + 2) % 3] - p[i];
        const double lu = VectorLength(u), lv = VectorLength(v);
        if (lu < kShortCornerEdge || lv < kShortCornerEdge)
            return false;
        // Rounding can push the quotient just outside [-1, 1], where the arc cosine is NaN.
        const double c = std::clamp(DotProduct(u, v) / (lu * lv), -1.0, 1.0);
        cosMax = std::max(cosMax, c);
        cosMin = std::min(cosMin, c);
    }
    smallest = std::acos(cosMax);
    largest = std::acos(cosMin);
    return true;
}

} // namespace

double TriangleGeometricQuality(int code, const double q0[3], const double q1[3], const double q2[3])
{
    const V3 p[3] = {{q0[0], q0[1], q0[2]}, {q1[0], q1[1], q1[2]}, {q2[0], q2[1], q2[2]}};
    const Sides d = SidesOf(p[0], p[1], p[2]);
    // Besides rating tiny triangles 0, this keeps zero lengths out of the divisions in the cases
    // that test it.
    const bool shortEdge = d.Shortest() < 1;
    double smallest = 0, largest = 0;
    switch (code) {
    case 1:
        // An equilateral triangle of side 2 has s = 3 and gives 8 * 1 * 1 * 1 / 8 = 1.
        return shortEdge ? 0.0 : Clamp01(8 * (d.s - d.a) * (d.s - d.b) * (d.s - d.c) / (d.a * d.b * d.c));
    case 2:
    case 14:
        return d.Longest() > 0 ? d.Shortest() / d.Longest() : 0.0;
    case 3:
    case 4: {
        if (shortEdge)
            return 0.0;
        const double l = d.Longest();
        // The factor 4 / sqrt(3) brings an equilateral triangle to 1, so code 4 peaks at about
        // 0.866.
        const double v = Clamp01(d.Area() * 4 / kSqrt3 / (l * l));
        return code == 3 ? v : v * kSqrt3 / 2;
    }
    case 5: {
        const V3 base = p[1] - p[0];
        const double length = VectorLength(base);
        // Measured from the middle of the base, t is the apex's shift along it and h its height;
        // the ideal apex has t = 0 and h = sqrt(3) / 2 of the base. With base 2 and P2 at height
        // sqrt(3) above P0, t is -1, dh is 0 and the result 1.
        const V3 rel = p[2] - (p[0] + p[1]) * 0.5;
        // When P0 and P1 coincide there is no base direction, and the result is the distance from
        // P0 to P2.
        double t = 0, h = VectorLength(p[2] - p[0]);
        if (length > 0) {
            const V3 u = base / length;
            t = DotProduct(rel, u);
            h = VectorLength(Cross(p[2] - p[0], u));
        }
        const double dh = h - kSqrt3 / 2 * length;
        return std::sqrt(dh * dh + t * t);
    }
    case 6: {
        if (shortEdge || d.heron <= 0)
            return 0.0;
        const double area = d.Area();
        // The circumradius is abc / (4 area), which is why flat triangles leave before it; an
        // equilateral triangle in that circle has the area 3 sqrt(3) / 4 r^2.
        const double r = d.a * d.b * d.c / (4 * area);
        return Clamp01(area / (3 * kSqrt3 / 4 * r * r));
    }
    case 7:
        return CornerAngles(p, smallest, largest) ? Clamp01(smallest / (kPi / 3)) : 0.0;
    case 8:
        return CornerAngles(p, smallest, largest) ? Clamp01((kPi - largest) / (2 * kPi / 3)) : 0.0;
    case 9:
        return CornerAngles(p, smallest, largest) ? std::max(smallest * kDegrees, 0.0) : 0.0;
    case 10:
        return CornerAngles(p, smallest, largest) ? std::min(largest * kDegrees, 180.0) : 0.0;
    case 11:
        return shortEdge ? 0.0 : std::max(2 * d.Area() / d.Longest(), 0.0);
    case 12:
        return d.Shortest();
    case 13:
        return CornerAngles(p, smallest, largest) && largest > 0 ? Clamp01(smallest / largest) : 0.0;
    case 15:
        if (!CornerAngles(p, smallest, largest))
            return 0.0;
        // The worse of the two deviations from 60 degrees counts. Angles of 30, 60 and 90 give 30
        // / 120 = 0.25 and 30 / 60 = 0.5, so the rating is 0.5.
        return Clamp01(1 - std::max((largest - kPi / 3) / (2 * kPi / 3), (kPi / 3 - smallest) / (kPi / 3)));
    case 16:
        return d.Longest();
    case 20: {
        // Three coinciding corners have no inradius to compare.
        if (d.s <= 0)
            return 0.0;
        // The inradius is the area over s, with one s cancelled under the root. An equilateral
        // triangle of side l has l sqrt(3) / 6 and so rates 1.
        const double r = std::sqrt(std::max((d.s - d.a) * (d.s - d.b) * (d.s - d.c) / d.s, 0.0));
        return 2 * kSqrt3 * r / d.Longest();
    }
    default:
        return 0.0;
    }
}
