/*
 * Fits a sphere to points and carries integer points through a transform. Three points with a
 * known radius are solved in a plane, three points alone by intersecting three planes, four points
 * by 4x4 determinants, and a larger set by its centroid and farthest point. The fits that can
 * return false write their result only after the last check, so a failed fit leaves the sphere as
 * it was.
 */
#include "kernel/geometry/shapes/MMSphere.h"

#include "kernel/geometry/solvers/MatrixSolvers.h"
#include "kernel/geometry/shapes/MMArc.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/geometry/VectorMath.h"

#include <cmath>
#include <limits>

// Reads the radius already stored in the sphere, so it must be set before the call. The points are
// projected along direction onto the plane through p0, and their offsets along it are dropped. The
// direction is not normalised here, so the last step moves the centre by h only when it is a unit
// vector.
bool MMSphere::SetFromThreePoints(const MMPoint3d<double>& p0, const MMPoint3d<double>& p1, const MMPoint3d<double>& p2,
                                  const MMPoint3d<double>& direction)
{
    MMPoint3d<double> e1 = Cross(p2 - p0, direction);
    if (!NormalizeVector(e1))
        return false;
    MMPoint3d<double> e2 = Cross(direction, e1);
    if (!NormalizeVector(e2))
        return false;
    const MMPoint3d<double> d1 = p1 - p0, d2 = p2 - p0;
    const MMPoint2d<double> q0(0.0, 0.0);
    const MMPoint2d<double> q1(DotProduct(d1, e1), DotProduct(d1, e2));
    const MMPoint2d<double> q2(DotProduct(d2, e1), DotProduct(d2, e2));
    double r = 0.0;
    MMPoint2d<double> c;
    bool collinear = false;
    if (!CircleThrough3Points2D(q0, q1, q2, r, c, collinear) || r > radius)
        return false;
    const MMPoint3d<double> onPlane = p0 + e1 * c.x + e2 * c.y;
    // The radius is the hypotenuse of a right triangle with legs r and h: radius 5 and r = 3 give
    // h = 4. The r > radius test above keeps the argument of the root from going negative.
    const double h = std::sqrt(radius * radius - r * r);
    centre = onPlane + direction * h;
    return true;
}

bool MMSphere::SetFromThreePoints(const std::vector<MMPoint3d<double>>& points, const MMPoint3d<double>& direction)
{
    // Points after the third are ignored.
    if (points.size() < 3)
        return false;
    return SetFromThreePoints(points[0], points[1], points[2], direction);
}

bool MMSphere::SetFromThreePoints(const MMPoint3d<double> points[3], const MMPoint3d<double>& direction)
{
    return SetFromThreePoints(points[0], points[1], points[2], direction);
}

bool MMSphere::SetCircumsphere(const MMPoint3d<double> points[3])
{
    return SetCircumsphere(points[0], points[1], points[2]);
}

namespace {
// The plane perpendicular to start->end through the midpoint, as (q, d).
void BisectorPlane(const MMPoint3d<double>& start, const MMPoint3d<double>& end, MMPoint3d<double>& q, double& d)
{
    q = end - start;
    const MMPoint3d<double> mid = (start + end) * 0.5;
    d = -DotProduct(q, mid);
    const double len = VectorLength(q);
    // Equal points leave q and d at zero, and that zero row makes the determinant in
    // SetCircumsphere zero, so the fit is refused.
    if (len != 0.0) {
        q = q / len;
        d /= len;
    }
}
} // namespace

// The centre is where the two bisector planes meet the plane of the points. For (0,0,0), (2,0,0),
// (2,2,0) the planes are x = 1, y = 1 and z = 0, which gives the centre (1,1,0) and the radius
// sqrt(2).
bool MMSphere::SetCircumsphere(const MMPoint3d<double>& p0, const MMPoint3d<double>& p1, const MMPoint3d<double>& p2)
{
    MMPoint3d<double> q0, q1;
    double d0 = 0.0, d1 = 0.0;
    BisectorPlane(p0, p1, q0, d0);
    BisectorPlane(p1, p2, q1, d1);
    MMPoint3d<double> n = Cross(p1 - p0, p2 - p0);
    NormalizeVector(n);
    double d = -DotProduct(n, p0);
    const double len = VectorLength(n);
    if (len != 0.0) {
        n = n / len;
        d /= len;
    }
    MMatrix3x3 system;
    const MMPoint3d<double> rows[3] = {q0, q1, n};
    for (int i = 0; i < 3; ++i) {
        system.m[i][0] = rows[i].x;
        system.m[i][1] = rows[i].y;
        system.m[i][2] = rows[i].z;
    }
    // The rows have unit length and n is perpendicular to the other two, so the magnitude is the
    // sine of the angle between the two edges, whatever their lengths. The negated comparison also
    // rejects NaN.
    if (!(std::fabs(Determinant3x3(system)) > 1e-10))
        return false;
    const MMatrix3x3 inv = InvertMatrix3x3(system);
    MMPoint3d<double> x;
    inv.MultiplyVector(x, MMPoint3d<double>(-d0, -d1, -d));
    centre = x;
    radius = x.Distance(p0);
    return true;
}

bool MMSphere::SetThroughFourPoints(const MMPoint3d<double>& p0, const MMPoint3d<double>& p1,
                                    const MMPoint3d<double>& p2, const MMPoint3d<double>& p3)
{
    const MMPoint3d<double> p[4] = {p0, p1, p2, p3};
    double r2[4];
    for (int i = 0; i < 4; ++i)
        r2[i] = p[i].x * p[i].x + p[i].y * p[i].y + p[i].z * p[i].z;
    // One row per point; columns chosen from (r^2, x, y, z, 1).
    auto det = [&](int c0, int c1, int c2, int c3) {
        MGeneralMatrix m(4, 4);
        const int cols[4] = {c0, c1, c2, c3};
        for (unsigned i = 0; i < 4; ++i) {
            const double values[5] = {r2[i], p[i].x, p[i].y, p[i].z, 1.0};
            for (unsigned j = 0; j < 4; ++j)
                m.Element(i, j) = values[cols[j]];
        }
        return m.Determinant(4);
    };
    // Six times the signed volume of the tetrahedron, hence zero for coplanar points. For the
    // origin and the points at 2 on each axis m11 = -8, m12 = -16, m13 = 16, m14 = -16 and m15 =
    // 0, so the centre is (1,1,1) and rr = 3.
    const double m11 = det(1, 2, 3, 4);
    if (std::fabs(m11) < geo::kSqrtFloatEpsilon)
        return false;
    const double m12 = det(0, 2, 3, 4);
    const double m13 = det(0, 1, 3, 4);
    const double m14 = det(0, 1, 2, 4);
    const double m15 = det(0, 1, 2, 3);
    const MMPoint3d<double> c(0.5 * m12 / m11, -0.5 * m13 / m11, 0.5 * m14 / m11);
    const double rr = VectorLength2(c) - m15 / m11;
    if (rr < geo::kSqrtFloatEpsilon)
        return false;
    centre = c;
    radius = std::sqrt(rr);
    return true;
}

// Encloses the points but is not the smallest such sphere: x values 0, 0, 3 on a line give centre
// 1 and radius 2, where 1.5 would do. An empty vector gives the default point with radius 0, and
// still true.
bool MMSphere::SetEnclosing(const std::vector<MMPoint3d<double>>& points)
{
    MMPoint3d<double> c;
    GetCentroid(points.data(), points.data() + points.size(), c);
    double r = 0.0;
    for (const auto& p : points)
        r = std::max(r, c.Distance(p));
    centre = c;
    radius = r;
    return true;
}

bool GetCentroid(const MMPoint3d<double>* first, const MMPoint3d<double>* last, MMPoint3d<double>& out)
{
    out = MMPoint3d<double>();
    if (first == last)
        return false;
    MMPoint3d<double> sum;
    std::size_t count = 0;
    for (const MMPoint3d<double>* p = first; p != last; ++p, ++count)
        sum += *p;
    out = sum / static_cast<double>(count);
    return true;
}

namespace {
int32_t RoundCoordinate(double v)
{
    if (std::isnan(v))
        return 0;
    // Must come before the narrowing to float, which is undefined for doubles beyond the float
    // range.
    if (std::fabs(v) > 3.0e9) // beyond any 32-bit coordinate
        return v > 0.0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
    // Float precision applies first, so 16777217 becomes 16777216. Halves then go away from zero:
    // 2.5 gives 3 and -2.5 gives -3.
    const double f = static_cast<float>(v);
    const double r = f >= 0.0 ? std::trunc(f + 0.5) : std::trunc(f - 0.5);
    if (r >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (r <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

void StoreRounded(const MMPoint3d<double>& p, MMPoint3d<int32_t>& point)
{
    point.x = RoundCoordinate(p.x);
    point.y = RoundCoordinate(p.y);
    point.z = RoundCoordinate(p.z);
}
} // namespace

void TransformIntegerPoint(const MMTransform& transform, MMPoint3d<int32_t>& point)
{
    const MMPoint3d<double> in(point);
    MMPoint3d<double> out = in;
    transform.Transform(out, in, false);
    StoreRounded(out, point);
}

void InverseTransformIntegerPoint(const MMTransform& transform, MMPoint3d<int32_t>& point)
{
    const MMPoint3d<double> in(point);
    MMPoint3d<double> out = in;
    transform.InverseTransform(out, in, false);
    StoreRounded(out, point);
}
