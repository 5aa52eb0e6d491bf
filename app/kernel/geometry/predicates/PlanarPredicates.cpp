/*
 * Computes point-to-line distances, projections, angles and line or segment intersections in plain
 * rounded doubles. The functions keep no state and can be called in any order; a few build on
 * others, as FootOnSegment does on ProjectionParameter. A direction too short to divide by gets a
 * fallback value instead of an error. SegmentsIntersect2D has the longest path: bounding boxes
 * first, then side signs, then an overlap test for collinear segments.
 */
#include "kernel/geometry/predicates/PlanarPredicates.h"

#include "kernel/geometry/VectorMath.h"

#include <algorithm>
#include <cmath>

namespace {
// 2^-52, used as an absolute length: a direction no longer than this counts as zero and is not
// divided by.
constexpr double kEps = 2.220446049250313e-16;

double Dot2(const MMPoint2d<double>& u, const MMPoint2d<double>& v)
{
    return u.x * v.x + u.y * v.y;
}

double Cross2(const MMPoint2d<double>& u, const MMPoint2d<double>& v)
{
    return u.x * v.y - u.y * v.x;
}

// A value exactly at the tolerance still counts as 0, on the line.
int Side(double x, double tolerance)
{
    if (std::fabs(x) <= tolerance)
        return 0;
    return x < 0.0 ? -1 : 1;
}

MMPoint2d<double> Normalized(MMPoint2d<double> v)
{
    NormalizeVector2D(v);
    return v;
}
} // namespace

double DistanceToDirection2D(const MMPoint2d<double>& d, const MMPoint2d<double>& p)
{
    const double len = d.Length();
    if (len > kEps)
        return std::fabs(p.y * d.x - p.x * d.y) / len;
    // Here d is within kEps of the origin, so the distance to d stands in for the distance to the
    // origin.
    return (d - p).Length();
}

double DistanceToLine2D(const MMPoint2d<double>& p, const MMPoint2d<double>& d, const MMPoint2d<double>& o)
{
    const double len = d.Length();
    if (len > kEps) {
        const MMPoint2d<double> v = p - o;
        // Parallelogram area over base gives the height: d = (2, 0) and v = (5, 3) give |2*3 -
        // 5*0| / 2 = 3.
        return std::fabs(d.x * v.y - v.x * d.y) / len;
    }
    return (o - p).Length();
}

double DistanceToLine3D(const MMPoint3d<double>& p, const MMPoint3d<double>& d, const MMPoint3d<double>& o)
{
    const double len = VectorLength(d);
    if (len > kEps)
        return VectorLength(Cross(d, p - o)) / len;
    return VectorLength(o - p);
}

double PointLineDistance(const MMPoint3d<double>& x, const MMPoint3d<double>& q, const MMPoint3d<double>& d)
{
    const MMPoint3d<double> v = x - q;
    const double along = DotProduct(v, d);
    const double squared = VectorLength2(v) - along * along;
    // Rounding can take the difference slightly below zero; the cut-off keeps that away from sqrt.
    return squared < geo::kZeroLength ? 0.0 : std::sqrt(squared);
}

double ProjectionParameter(const MMPoint3d<double>& p, const MMPoint3d<double>& d, const MMPoint3d<double>& o)
{
    const double len = VectorLength(d);
    if (len > kEps)
        return DotProduct(p - o, d) / (len * len);
    return 0.0;
}

// t is not clamped, so on false the foot lies beyond an end. With a near zero d, t is 0, the foot
// is o and the result is true.
bool FootOnSegment(const MMPoint3d<double>& p, const MMPoint3d<double>& o, const MMPoint3d<double>& d, double& t,
                   MMPoint3d<double>& foot, double& distance)
{
    t = ProjectionParameter(p, d, o);
    foot = o + d * t;
    distance = VectorLength(foot - p);
    return t >= 0.0 && t <= 1.0;
}

double CosAngle2D(const MMPoint2d<double>& u, const MMPoint2d<double>& v)
{
    const double root = std::sqrt(Dot2(u, u) * Dot2(v, v));
    // The limit applies to the product of the two lengths; the 0.0 returned reads the same as a
    // right angle.
    if (root < geo::kZeroLength2D)
        return 0.0;
    return Dot2(u, v) / root;
}

double CosAngle2D(const MMPoint2d<double>& a, const MMPoint2d<double>& b, const MMPoint2d<double>& c,
                  const MMPoint2d<double>& d)
{
    return CosAngle2D(a - b, c - d);
}

bool LineIntersection2D(const double l1[4], const double l2[4], double tolerance, MMPoint2d<double>& out)
{
    const MMPoint2d<double> d1(l1[2] - l1[0], l1[3] - l1[1]);
    const MMPoint2d<double> d2(l2[2] - l2[0], l2[3] - l2[1]);
    // The cross product of the unnormalized directions, so the tolerance compares with a value
    // that grows with both lengths.
    const double det = d2.y * d1.x - d2.x * d1.y;
    if (std::fabs(det) < tolerance)
        return false;
    const double t = (d2.x * (l1[1] - l2[1]) - d2.y * (l1[0] - l2[0])) / det;
    out = MMPoint2d<double>(l1[0] + t * d1.x, l1[1] + t * d1.y);
    return true;
}

void LineEquation2D(const double l[4], double tolerance, double& a, double& b, double& c)
{
    const double x0 = l[0], y0 = l[1], x1 = l[2], y1 = l[3];
    // Tested first, so two points that coincide within the tolerance give a vertical line. For x0
    // = 4 the result is a = -0.25, c = 1.
    if (tolerance > std::fabs(x1 - x0)) {
        b = 0.0;
        if (tolerance > std::fabs(x0)) {
            a = 1.0;
            c = 0.0;
        } else {
            a = -1.0 / x0;
            c = 1.0;
        }
        return;
    }
    if (tolerance > std::fabs(y1 - y0)) {
        a = 0.0;
        if (tolerance > std::fabs(y0)) {
            b = 1.0;
            c = 0.0;
        } else {
            b = -1.0 / y0;
            c = 1.0;
        }
        return;
    }
    // Slope form: (1, 3) and (3, 7) give a = 2, b = -1, c = 1.
    a = (y1 - y0) / (x1 - x0);
    b = -1.0;
    c = y0 - x0 * a;
}

void SegmentBoxes2D(const MMPoint2d<double>& a0, const MMPoint2d<double>& a1, const MMPoint2d<double>& b0,
                    const MMPoint2d<double>& b1, double minX[2], double maxX[2], double minY[2], double maxY[2])
{
    minX[0] = std::min(a0.x, a1.x);
    maxX[0] = std::max(a0.x, a1.x);
    minY[0] = std::min(a0.y, a1.y);
    maxY[0] = std::max(a0.y, a1.y);
    minX[1] = std::min(b0.x, b1.x);
    maxX[1] = std::max(b0.x, b1.x);
    minY[1] = std::min(b0.y, b1.y);
    maxY[1] = std::max(b0.y, b1.y);
}

bool SegmentsIntersect2D(const MMPoint2d<double>& a0, const MMPoint2d<double>& a1, const MMPoint2d<double>& b0,
                         const MMPoint2d<double>& b1, double tolerance)
{
    double minX[2], maxX[2], minY[2], maxY[2];
    // The boxes must be compared before the collinear test below, whose absolute differences would
    // take a wide gap for an overlap.
    SegmentBoxes2D(a0, a1, b0, b1, minX, maxX, minY, maxY);
    // The boxes are enlarged by the tolerance, so that an end point within it of the other
    // segment is still found; the test is the same whichever segment comes first.
    if (minX[0] > maxX[1] + tolerance || minX[1] > maxX[0] + tolerance || minY[0] > maxY[1] + tolerance ||
        minY[1] > maxY[0] + tolerance)
        return false;

    const MMPoint2d<double> d = Normalized(a1 - a0);
    // With unit vectors the cross product is the sine of an angle, so the tolerance is angular
    // here but a length in the box tests.
    const int s0 = Side(Cross2(d, Normalized(b0 - a0)), tolerance);
    const int s1 = Side(Cross2(d, Normalized(b1 - a0)), tolerance);
    const MMPoint2d<double> f = Normalized(b1 - b0);
    const int t0 = Side(Cross2(f, Normalized(a0 - b0)), tolerance);
    const int t1 = Side(Cross2(f, Normalized(a1 - b0)), tolerance);

    if (s0 * s1 > 0 || t0 * t1 > 0)
        return false;
    // One segment has its ends strictly on both sides of the other's line, and the other at least
    // touches: a crossing or a T contact.
    if (s0 * s1 < 0 || t0 * t1 < 0)
        return true;
    // Each pair now holds at least one zero. Exactly two means the segments meet end to end at an
    // angle, which does not count; three or more means collinear.
    const int zeros = (s0 == 0) + (s1 == 0) + (t0 == 0) + (t1 == 0);
    if (zeros == 2)
        return false;
    // Collinear within the tolerance: an overlap no longer than it does not count.
    if (std::fabs(maxX[0] - minX[1]) >= tolerance && std::fabs(maxX[1] - minX[0]) >= tolerance)
        return true;
    // Vertical segments have no extent in x, so their overlap shows only in y.
    if (std::fabs(maxY[0] - minY[1]) >= tolerance && std::fabs(maxY[1] - minY[0]) >= tolerance)
        return true;
    return false;
}
