#pragma once
// Small vector routines shared by the geometry code, the picking modes and the
// tools. Thresholds are literal: a vector counts as zero below 2^-26 when it is
// to be normalised.
#include "kernel/geometry/MMPoint.h"

namespace geo {
// 2^-26: below this length a vector is not normalised.
inline constexpr double kZeroLength = 1.4901161193847656e-08;
// sqrt(2) times the double epsilon: the 2D zero length.
inline constexpr double kZeroLength2D = 3.1401849173675503e-16;
// The double epsilon (2^-52).
inline constexpr double kEpsilon = 2.220446049250313e-16;
// The square root of the single-precision epsilon, as a double.
inline constexpr double kSqrtFloatEpsilon = 0.0003452669770922512;
} // namespace geo

inline double DotProduct(const MMPoint3d<double>& a, const MMPoint3d<double>& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline MMPoint3d<double> Cross(const MMPoint3d<double>& a, const MMPoint3d<double>& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// out = a x b (out may be a or b).
inline void CrossProduct(MMPoint3d<double>& out, const MMPoint3d<double>& a, const MMPoint3d<double>& b)
{
    out = Cross(a, b);
}

inline double VectorLength(const MMPoint3d<double>& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

inline double VectorLength2(const MMPoint3d<double>& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

// Divides v by its length; false, v unchanged, when the length is below 2^-26.
bool NormalizeVector(MMPoint3d<double>& v);

// The unit normal (b - a) x (c - a) of the triangle; the zero vector when the cross product
// is too short to normalise (a degenerate triangle).
MMPoint3d<double> TriangleNormal(const MMPoint3d<double>& a, const MMPoint3d<double>& b, const MMPoint3d<double>& c);

// The signed distance s = n.(x - o) of x from the plane through o with the normal n
// (normalised here unless shorter than 2^-26, then taken as it is); projected = x - s n.
double ProjectPointOnPlane(const MMPoint3d<double>& o, const MMPoint3d<double>& x, const MMPoint3d<double>& n,
                           MMPoint3d<double>& projected);

// Divides v by its length unless the length is exactly 0.
void NormalizeIfNonZero(MMPoint3d<double>& v);

// Divides v by its length; false, v unchanged, below 3.1401849173675503e-16.
bool NormalizeVector2D(MMPoint2d<double>& v);

// Scales the integer move v to the nearest multiple of `step` in length, a remainder of
// exactly half a step (integer half) rounding down; each component is truncated. A step
// of 0 or below, or a vector shorter than 3.1401849173675503e-16, leaves v as it is.
MMPoint3d<int32_t> RoundToStep(const MMPoint3d<int32_t>& v, int32_t step);

// A vector perpendicular to v, not normalised: (-z/x, 0, 1) when |x| is the
// strictly largest component, else (1, -x/y, 0) when |y| > |z|, else
// (0, 1, -y/z). The zero vector gives (0, 1, 0).
MMPoint3d<double> GetPerpendicular(const MMPoint3d<double>& v);

// Parameter of x along a->c: ((x - a).(c - a)) / |c - a|^2, or 0.5 when
// |c - a|^2 < 2^-26.
double SegmentParameter(const MMPoint3d<double>& x, const MMPoint3d<double>& a, const MMPoint3d<double>& c);

// Parameter of the projection of `point` on the line start -> end; 0.5 when the two line
// points coincide (unlike ProjectionParameter, which answers 0).
inline double ProjectionParameterOnLine(const MMPoint3d<double>& end, const MMPoint3d<double>& start,
                                        const MMPoint3d<double>& point)
{
    return SegmentParameter(point, start, end);
}

// Parameters s on Q0 -> Q1 and u on P0 -> P1 of the closest points of the two lines (not
// clamped). Lines whose determinant is below 2^-26 count as parallel: the shorter
// segment's start is projected on the other line and its own parameter is 0.
void SegmentClosestParameters(const MMPoint3d<double>& p0, double& u, const MMPoint3d<double>& q0, double& s,
                              const MMPoint3d<double>& q1, const MMPoint3d<double>& p1);

// (a.b) / sqrt(|a|^2 |b|^2) clamped to [-1, 1]; 0 when that root is below 2^-26.
double CosAngleBetweenVectors(const MMPoint3d<double>& a, const MMPoint3d<double>& b);
// The angle, 0 to 2 pi, by which `from` turns about `axis` (right hand, counter-clockwise
// seen from the axis tip) to reach `to`; only the sign of (from x to) . axis matters, so a
// zero axis, or the cross product itself, gives the plain angle 0 to pi.
double DirectedAngleBetweenVectors(const MMPoint3d<double>& from, const MMPoint3d<double>& to,
                                   const MMPoint3d<double>& axis);

class MMTransform;

// A plane as normal . p + offset = 0 (a, b, c, d in that order).
template <class T>
struct MMPlaneEq {
    MMPoint3d<T> normal;
    T offset = T(0);

    // Moves the plane by the transform: the point nearest the origin and the normal, taken
    // as the difference of two transformed points, are carried over and rounded to single
    // precision, so the result is only as accurate as a float. A zero normal leaves the
    // plane as it is.
    void Transform(const MMTransform& t);
    // The line in which this plane meets `other`: 1 with `point` on it (z = 0, else y = 0,
    // else x = 0, whichever determinant first exceeds the tolerance), 2 when the planes
    // coincide, 0 when they are parallel and distinct. `direction` (the unit cross product
    // of the normals) is always written, `point` only for 1. Comparisons are strict.
    int Intersect(MMPoint3d<T>& point, MMPoint3d<T>& direction, const MMPlaneEq& other, T tolerance) const;
};
extern template struct MMPlaneEq<double>;
using MMPlaneEquation = MMPlaneEq<double>;

// Divides normal and offset by the normal's length; unchanged when that length is 0.
void NormalizePlane(MMPlaneEquation& plane);
// The plane through `point` with `normal`: offset -(point . normal), then normalised.
void MakePlaneFromPointAndNormal(MMPlaneEquation& plane, const double point[3], const double normal[3]);

// Intersection of the line linePoint + t * direction with the plane. With
// n . direction exactly 0: t = 0, point = (0, 0, 0) and false.
bool IntersectPlaneLine(const MMPlaneEquation& plane, double& t, MMPoint3d<double>& point,
                        const MMPoint3d<double>& linePoint, const MMPoint3d<double>& direction);
