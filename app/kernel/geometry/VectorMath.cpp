/*
 * Provides the vector, plane and line helpers that the fitting, distance and grid code builds on.
 * Planes are stored as a normal and an offset, with normal · x + offset = 0 for points on them.
 * Functions that divide by a length mostly test it first and then report failure or give a neutral
 * result, so callers should know which value stands for a degenerate input.
 */
#include "kernel/geometry/VectorMath.h"

#include <algorithm>
#include <cmath>

#include "kernel/geometry/transforms/MMTransform.h"

// Returns false and leaves v untouched when it is too short to have a reliable direction.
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

// The normal follows the right-hand rule for a, b, c, so swapping two corners flips it. Corners on
// one line give the zero vector.
MMPoint3d<double> TriangleNormal(const MMPoint3d<double>& a, const MMPoint3d<double>& b, const MMPoint3d<double>& c)
{
    MMPoint3d<double> n = Cross(b - a, c - a);
    if (!NormalizeVector(n))
        return MMPoint3d<double>(0, 0, 0);
    return n;
}

// o is a point on the plane and x the point to project. The result is the signed distance,
// positive on the side n points to: o at the origin, x = (1, 2, 5) and n = (0, 0, 2) give 5 and
// (1, 2, 0).
double ProjectPointOnPlane(const MMPoint3d<double>& o, const MMPoint3d<double>& x, const MMPoint3d<double>& n,
                           MMPoint3d<double>& projected)
{
    MMPoint3d<double> u = n;
    NormalizeVector(u);
    const double s = DotProduct(u, x - o);
    projected = x - u * s;
    return s;
}

void NormalizeIfNonZero(MMPoint3d<double>& v)
{
    v.Normalize();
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

// Scales the vector so that its length becomes a multiple of step while the direction stays nearly
// the same. With step 5, (7, 0, 0) becomes (5, 0, 0) and (8, 0, 0) becomes (10, 0, 0), while (2,
// 0, 0) shrinks to zero.
MMPoint3d<int32_t> RoundToStep(const MMPoint3d<int32_t>& v, int32_t step)
{
    if (step <= 0)
        return v;
    const double x = v.x, y = v.y, z = v.z;
    const double len = std::sqrt(x * x + y * y + z * z);
    if (len < geo::kZeroLength2D)
        return v;
    // The length of an int32 vector stays below 2^33: 64-bit integers hold every step count.
    const int64_t s = step;
    const int64_t f = static_cast<int64_t>(len) / s;
    const double remainder = len - static_cast<double>(s * f);
    const double rounded = static_cast<double>(remainder > static_cast<double>(s / 2) ? s * (f + 1) : s * f);
    const double scale = rounded / len;
    // The rounded length exceeds the old by at most half a step, so a component can only
    // leave int32 range by less than a step; clamp rather than overflow.
    auto component = [scale](double c) {
        const double t = std::trunc(c * scale);
        return static_cast<int32_t>(std::clamp(t, -2147483648.0, 2147483647.0));
    };
    return {component(x), component(y), component(z)};
}

// Divides by a component of largest magnitude, so the quotient stays within -1..1 and the divisor
// is not zero. The result is not of unit length: (2, 0, 1) gives (-0.5, 0, 1).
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

// Gives 0 at a and 1 at c without clamping, so points beyond the ends fall outside 0..1. A segment
// too short to divide by yields its middle, 0.5.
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
    // Rounding can carry the quotient just past 1, where acos has no value.
    return std::clamp(DotProduct(a, b) / root, -1.0, 1.0);
}

// The angle runs from 0 to a full turn, counterclockwise as seen with axis pointing at the viewer.
// From x to y it is a quarter turn about +z and three quarters about -z.
double DirectedAngleBetweenVectors(const MMPoint3d<double>& from, const MMPoint3d<double>& to,
                                   const MMPoint3d<double>& axis)
{
    const double theta = std::acos(CosAngleBetweenVectors(from, to));
    MMPoint3d<double> normal;
    CrossProduct(normal, from, to);
    // A triple product that is not a number keeps the plain angle.
    return DotProduct(normal, axis) < 0 ? 6.283185307179586 - theta : theta;
}

// t counts in lengths of direction, which need not be a unit vector. For the plane z = 2 and a
// line from (0, 0, 5) along (0, 0, -1), t is 3. Only an exactly zero denominator counts as
// parallel, so an almost parallel line can give a very distant point.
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

// Rebuilds the plane from transformed points: its point nearest the origin, and the tip and foot
// of the normal. Subtracting the moved origin takes the translation out of the normal. A plane
// with a zero normal is left as it is.
template <class T>
void MMPlaneEq<T>::Transform(const MMTransform& t)
{
    const T len2 = normal.x * normal.x + normal.y * normal.y + normal.z * normal.z;
    if (len2 == T(0))
        return;
    const T k = -offset / len2;
    MMPoint3d<double> nearest, tip, origin;
    t.Transform(nearest, MMPoint3d<double>(normal * k), false);
    t.Transform(tip, MMPoint3d<double>(normal), false);
    t.Transform(origin, MMPoint3d<double>(), false);
    const auto single = [](double v) { return T(float(v)); };
    MMPoint3d<T> n(single(tip.x - origin.x), single(tip.y - origin.y), single(tip.z - origin.z));
    const MMPoint3d<T> p(single(nearest.x), single(nearest.y), single(nearest.z));
    const T r = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (r != T(0))
        n = n / r;
    normal = n;
    offset = -(n.x * p.x + n.y * p.y + n.z * p.z);
}

// Returns 1 for a line of intersection, 2 for the same plane and 0 for parallel planes that lie
// apart. point is written only in the first case.
template <class T>
int MMPlaneEq<T>::Intersect(MMPoint3d<T>& point, MMPoint3d<T>& direction, const MMPlaneEq& other, T tolerance) const
{
    const T a1 = normal.x, b1 = normal.y, c1 = normal.z, d1 = offset;
    const T a2 = other.normal.x, b2 = other.normal.y, c2 = other.normal.z, d2 = other.offset;
    direction = MMPoint3d<T>(b1 * c2 - b2 * c1, c1 * a2 - a1 * c2, a1 * b2 - b1 * a2);
    direction.Normalize();
    // Each attempt sets one coordinate to zero and solves for the other two, which works only if
    // the line is not parallel to that coordinate plane; hence the three tries.
    T det = b1 * a2 - b2 * a1;
    if (tolerance < std::abs(det)) {
        point = MMPoint3d<T>((b2 * d1 - b1 * d2) / det, (a1 * d2 - a2 * d1) / det, T(0));
        return 1;
    }
    det = c1 * a2 - a1 * c2;
    if (tolerance < std::abs(det)) {
        point = MMPoint3d<T>((c2 * d1 - c1 * d2) / det, T(0), (a1 * d2 - a2 * d1) / det);
        return 1;
    }
    det = b2 * c1 - b1 * c2;
    if (tolerance < std::abs(det)) {
        point = MMPoint3d<T>(T(0), (c2 * d1 - c1 * d2) / det, (b1 * d2 - b2 * d1) / det);
        return 1;
    }
    // The sign of s tells whether the normals agree. Opposite normals describe the same plane when
    // the offsets cancel, as in (0, 0, 1) with -2 and (0, 0, -1) with 2.
    const T s = a1 * a2 + b1 * b2 + c1 * c2;
    if ((s > T(0) && std::abs(d1 - d2) < tolerance) || (s < T(0) && std::abs(d1 + d2) < tolerance))
        return 2;
    return 0;
}

// The member bodies live in this source file, so a further type for T needs its own instantiation
// here.
template struct MMPlaneEq<double>;

void NormalizePlane(MMPlaneEquation& plane)
{
    const double len = VectorLength(plane.normal);
    if (len == 0.0)
        return;
    plane.normal = plane.normal / len;
    // The offset is divided as well, otherwise the plane would move: 2z - 4 = 0 becomes z - 2 = 0.
    plane.offset /= len;
}

void MakePlaneFromPointAndNormal(MMPlaneEquation& plane, const double point[3], const double normal[3])
{
    plane.normal = {normal[0], normal[1], normal[2]};
    plane.offset = -(point[0] * normal[0] + point[1] * normal[1] + point[2] * normal[2]);
    NormalizePlane(plane);
}

// s runs from q0 to q1 and u from p0 to p1. Both belong to the infinite lines and are not clamped,
// so callers that need points on the segments must limit them.
void SegmentClosestParameters(const MMPoint3d<double>& p0, double& u, const MMPoint3d<double>& q0, double& s,
                              const MMPoint3d<double>& q1, const MMPoint3d<double>& p1)
{
    const MMPoint3d<double> d1 = q1 - q0, d2 = p1 - p0, w = q0 - p0;
    const double a = DotProduct(d2, d2), b = DotProduct(d2, d1), c = DotProduct(d1, d1);
    const double det = a * c - b * b;
    // For parallel lines or a segment without length the system has no single solution. One
    // parameter is then fixed at 0 and the other is found on the longer segment.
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
    // Both derivatives of the squared distance are zero here. For q from (0, 0, 0) to (2, 0, 0)
    // and p from (1, -1, 3) to (1, 1, 3), det is 16 and both parameters are 0.5.
    s = (e * b - f * a) / det;
    u = (e * c - f * b) / det;
}
