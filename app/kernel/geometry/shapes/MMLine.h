#pragma once
// Picked lines and planes, and the line constructions of the measuring and
// picking tools: parallelism, closest points of two lines, their
// intersection, and whether a point lies on a line or segment.
#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/VectorMath.h"

// A line through two points (also used as the segment A-B); direction B - A.
class MMLine {
public:
    MMPoint3d<double> A;
    MMPoint3d<double> B;

    MMLine() = default;
    MMLine(const MMPoint3d<double>& a, const MMPoint3d<double>& b) : A(a), B(b) {}
    MMLine(const MMLine&) = default;
    MMLine& operator=(const MMLine&) = default;
    virtual ~MMLine() = default;

    bool operator==(const MMLine& o) const { return A == o.A && B == o.B; }
    bool operator!=(const MMLine& o) const { return !(*this == o); }
};

// A plane through `point` with `normal` (unit length when set by a pick).
class MMPlane {
public:
    MMPoint3d<double> point;
    MMPoint3d<double> normal;

    MMPlane() = default;
    MMPlane(const MMPoint3d<double>& p, const MMPoint3d<double>& n) : point(p), normal(n) {}
    MMPlane(const MMPlane&) = default;
    MMPlane& operator=(const MMPlane&) = default;
    virtual ~MMPlane() = default;

    bool operator==(const MMPlane& o) const { return point == o.point && normal == o.normal; }
    bool operator!=(const MMPlane& o) const { return !(*this == o); }

    // Whether the L1 norm of the cross product of the two normals lies strictly inside
    // (-tolerance, tolerance); the normals are taken as they are.
    bool IsParallel(const MMPlane& other, double tolerance) const;
};

// A picked triangle is nine doubles, corner by corner. Equal only corner for corner in the
// same order, each value compared exactly (a NaN is never equal, -0 equals 0).
inline bool TrianglesEqual(const double a[9], const double b[9])
{
    for (int i = 0; i < 9; ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

// B - A normalised (left as it is below 2^-26).
MMPoint3d<double> LineDirection(const MMLine& line);

// Intersection of the line linePoint + t * direction with the plane.
bool IntersectPlaneLine(const MMPlane& plane, double& t, MMPoint3d<double>& point, const MMPoint3d<double>& linePoint,
                        const MMPoint3d<double>& direction);

// The point linePoint + t direction on the plane through planePoint with the normal; false
// (the point untouched) when |normal . direction| < kLinePlaneParallel, the line running
// along the plane. Neither vector needs unit length.
constexpr double kLinePlaneParallel = 0.001035800902172923;
bool IntersectLinePlane(const MMPoint3d<double>& linePoint, const MMPoint3d<double>& normal,
                        const MMPoint3d<double>& planePoint, const MMPoint3d<double>& direction,
                        MMPoint3d<double>& point);

// |u2 x u1| < tolerance for the unit directions (a zero-length line is
// parallel to every line).
bool AreParallel(const MMLine& l1, const MMLine& l2, double tolerance);
// out.A: the point of q closest to p; out.B: the point of p closest to q.
bool GetClosestPoints(const MMLine& p, const MMLine& q, MMLine& out, double tolerance);
// The point of q nearest to p when the lines come within maxDistance.
bool IntersectLines(const MMLine& p, const MMLine& q, MMPoint3d<double>& out, double maxDistance);
// Whether x lies within tolerance of the line through a with unit direction u.
bool IsNearLine(const MMPoint3d<double>& u, const MMPoint3d<double>& a, const MMPoint3d<double>& x, double tolerance);
bool IsPointOnLine(const MMLine& line, const MMPoint3d<double>& x, bool segmentOnly, double tolerance);
