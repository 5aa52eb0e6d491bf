/*
 * Weighs a triangle's corners by ratios of signed areas or, when the area is too small to divide
 * by, by distance ratios along a segment, trying the flat cases in an order where each relies on
 * the earlier ones having returned.
 */
#include "kernel/geometry/predicates/Barycentric2D.h"
#include <cmath>

namespace {

double BarycentricCross2D(const MMPoint2dD& o, const MMPoint2dD& u, const MMPoint2dD& v)
{
    return (u.x - o.x) * (v.y - o.y) - (u.y - o.y) * (v.x - o.x);
}

double BarycentricSquaredDistance2D(const MMPoint2dD& u, const MMPoint2dD& v)
{
    const double dx = u.x - v.x, dy = u.y - v.y;
    return dx * dx + dy * dy;
}

} // namespace

std::array<double, 3> BarycentricInTriangle2D(const MMPoint2dD& a, const MMPoint2dD& b, const MMPoint2dD& c,
                                              const MMPoint2dD& p)
{
    const double area = BarycentricCross2D(a, b, c);
    if (std::fabs(area) > 2.220446e-16) {
        // For a (0,0), b (4,0), c (0,4) and p (1,1) the area is 16, giving weights 8/16, 4/16 and
        // the remaining 0.25.
        const double wa = BarycentricCross2D(p, b, c) / area;
        const double wb = BarycentricCross2D(a, p, c) / area;
        return {wa, wb, 1.0 - wa - wb};
    }
    if (a == b && b == c)
        return {1.0 / 3, 1.0 / 3, 1.0 / 3};
    // Two corners on one place: the far corner's share grows with the distance from the pair.
    const MMPoint2dD* corners[3] = {&a, &b, &c};
    for (int far = 0; far < 3; ++far) {
        const MMPoint2dD& s = *corners[(far + 1) % 3];
        if (s != *corners[(far + 2) % 3])
            continue;
        // The far corner differs from s, as three equal corners have already returned.
        const double t = std::sqrt(BarycentricSquaredDistance2D(p, s) / BarycentricSquaredDistance2D(*corners[far], s));
        std::array<double, 3> w{};
        w[size_t(far)] = t;
        w[size_t((far + 1) % 3)] = w[size_t((far + 2) % 3)] = (1.0 - t) / 2;
        return w;
    }
    // Three distinct points on a line: p goes on the longest side.
    int from = 0;
    double longest = -1;
    for (int k = 0; k < 3; ++k) {
        const double d = BarycentricSquaredDistance2D(*corners[k], *corners[(k + 1) % 3]);
        if (d > longest)
            longest = d, from = k;
    }
    const int to = (from + 1) % 3;
    // With corners at x = 0, 1 and 4 the longest side runs from c to a, so p at 3 gives t = 0.25
    // and weights 0.25, 0 and 0.75.
    const double t = std::sqrt(BarycentricSquaredDistance2D(p, *corners[from]) / longest);
    std::array<double, 3> w{};
    w[size_t(from)] = 1.0 - t;
    w[size_t(to)] = t;
    return w;
}
