#include "kernel/geometry/VectorMath.h"

#include <algorithm>

bool NormalizeVector(MMPoint3d<double>& v)
{
    const double len = VectorLength(v);
    if (len < geo::kZeroLength)
        return false;
    v.x /= len;
    v.y /= len;
    v.z /= len;
    return true;
}

void NormalizeIfNonZero(MMPoint3d<double>& v)
{
    const double len = VectorLength(v);
    if (len == 0.0)
        return;
    v.x /= len;
    v.y /= len;
    v.z /= len;
}

bool NormalizeVector2D(MMPoint2d<double>& v)
{
    const double len = std::sqrt(v.x * v.x + v.y * v.y);
    if (len < geo::kZeroLength2D)
        return false;
    v.x /= len;
    v.y /= len;
    return true;
}

MMPoint3d<double> GetPerpendicular(const MMPoint3d<double>& v)
{
    const double ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    if (ax > ay && ax > az)
        return {-v.z / v.x, 0.0, 1.0};
    if (ay > az)
        return {1.0, -v.x / v.y, 0.0};
    if (v.z == 0.0) // only the zero vector gets here with z == 0
        return {0.0, 1.0, 0.0};
    return {0.0, 1.0, -v.y / v.z};
}

double SegmentParameter(const MMPoint3d<double>& x, const MMPoint3d<double>& a, const MMPoint3d<double>& c)
{
    const MMPoint3d<double> ac = c - a;
    const double len2 = VectorLength2(ac);
    if (len2 < geo::kZeroLength)
        return 0.5;
    return DotProduct(x - a, ac) / len2;
}

double CosAngleBetweenVectors(const MMPoint3d<double>& a, const MMPoint3d<double>& b)
{
    const double root = std::sqrt(VectorLength2(a) * VectorLength2(b));
    if (root < geo::kZeroLength)
        return 0.0;
    return std::clamp(DotProduct(a, b) / root, -1.0, 1.0);
}

bool IntersectPlaneLine(const MMPlaneEquation& plane, double& t, MMPoint3d<double>& point,
                        const MMPoint3d<double>& linePoint, const MMPoint3d<double>& direction)
{
    const double denom = DotProduct(plane.normal, direction);
    if (denom == 0.0) {
        t = 0.0;
        point = MMPoint3d<double>();
        return false;
    }
    t = -(DotProduct(plane.normal, linePoint) + plane.offset) / denom;
    point = linePoint + direction * t;
    return true;
}

void NormalizePlane(MMPlaneEquation& plane)
{
    const double len = VectorLength(plane.normal);
    if (len == 0.0)
        return;
    plane.normal = plane.normal / len;
    plane.offset /= len;
}

void MakePlaneFromPointAndNormal(MMPlaneEquation& plane, const double point[3], const double normal[3])
{
    plane.normal = {normal[0], normal[1], normal[2]};
    plane.offset = -(point[0] * normal[0] + point[1] * normal[1] + point[2] * normal[2]);
    NormalizePlane(plane);
}

void SegmentClosestParameters(const MMPoint3d<double>& p0, double& u, const MMPoint3d<double>& q0, double& s,
                              const MMPoint3d<double>& q1, const MMPoint3d<double>& p1)
{
    const MMPoint3d<double> d1 = q1 - q0, d2 = p1 - p0, w = q0 - p0;
    const double a = DotProduct(d2, d2), b = DotProduct(d2, d1), c = DotProduct(d1, d1);
    const double det = a * c - b * b;
    if (det < geo::kZeroLength) {
        if (a < c) {
            s = ProjectionParameterOnLine(q1, q0, p0);
            u = 0;
        } else {
            s = 0;
            u = ProjectionParameterOnLine(p1, p0, q0);
        }
        return;
    }
    const double e = DotProduct(w, d2), f = DotProduct(w, d1);
    s = (e * b - f * a) / det;
    u = (e * c - f * b) / det;
}
