/*
 * Answers angle, parallelism and intersection questions about lines and planes. The functions
 * share no state, and the two intersections leave their outputs untouched when they return false.
 */
#include "kernel/geometry/shapes/LineRelations.h"

#include <cmath>

#include "kernel/geometry/VectorMath.h"

namespace {

constexpr double kLineRelationsPi = 3.14159265358979323846;

} // namespace

double OrientedAngleAboutAxis(const MMPoint3d<double>& axis, const MMPoint3d<double>& u, const MMPoint3d<double>& v)
{
    const double angle = std::acos(CosAngleBetweenVectors(v, u));
    // The arc cosine cannot tell the turning sense, so the cross product does. About z, v = (1, 0,
    // 0) and u = (0, -1, 0) give three quarters of a turn, not one.
    return DotProduct(Cross(v, u), axis) < 0.0 ? 2.0 * kLineRelationsPi - angle : angle;
}

bool IntersectLines2D(const MMPoint2d<double>& a1, const MMPoint2d<double>& a2, const MMPoint2d<double>& b1,
                      const MMPoint2d<double>& b2, MMPoint2d<double>& out)
{
    const double ax = a2.x - a1.x, ay = a2.y - a1.y;
    const double bx = b2.x - b1.x, by = b2.y - b1.y;
    const double det = ax * by - ay * bx;
    // The determinant grows with both lengths, so this bound is not purely an angle. Written
    // negated, it also rejects NaN.
    if (!(std::fabs(det) >= geo::kZeroLength))
        return false;
    // t is not limited to [0, 1]: the lines extend past their points.
    const double t = ((b1.x - a1.x) * by - (b1.y - a1.y) * bx) / det;
    out = MMPoint2d<double>(a1.x + t * ax, a1.y + t * ay);
    return true;
}

bool IsLineParallelToPlane(const MMLine& line, const MMPlane& plane, double tolerance)
{
    const double angle = std::acos(CosAngleBetweenVectors(plane.normal, LineDirection(line)));
    return std::fabs(angle - kLineRelationsPi / 2.0) < tolerance;
}

bool IntersectPlanes(const MMPlane& first, const MMPlane& second, double tolerance, MMPoint3d<double>& point,
                     MMPoint3d<double>& direction)
{
    const MMPoint3d<double>& n = first.normal;
    const MMPoint3d<double>& m = second.normal;
    // n . x = dn and m . x = dm.
    const double dn = DotProduct(n, first.point), dm = DotProduct(m, second.point);
    // The two free coordinates (i, j) and the one set to 0.
    const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    // Each determinant is, up to sign, a component of n x m, so all three fail only for nearly
    // parallel planes. For z = 2 and x = 3 the pair (0, 2) is the first to pass, giving (3, 0, 2).
    for (const auto& pair : pairs) {
        const int i = pair[0], j = pair[1];
        const double det = n[i] * m[j] - n[j] * m[i];
        if (!(std::fabs(det) > tolerance))
            continue;
        MMPoint3d<double> p(0, 0, 0);
        p[i] = (dn * m[j] - dm * n[j]) / det;
        p[j] = (n[i] * dm - m[i] * dn) / det;
        MMPoint3d<double> d = Cross(n, m);
        NormalizeVector(d);
        point = p;
        direction = d;
        return true;
    }
    return false;
}
