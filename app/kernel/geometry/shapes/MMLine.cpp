/*
 * Relates lines and planes through normalised directions, cross products and plane intersections.
 * IntersectLines rests on GetClosestPoints, which first rules out parallel lines and then cuts
 * each line with a plane built on the other. IsPointOnLine takes the distance test from IsNearLine
 * and adds the limits of the segment.
 */
#include "kernel/geometry/shapes/MMLine.h"

#include <cmath>

MMPoint3d<double> LineDirection(const MMLine& line)
{
    MMPoint3d<double> d = line.B - line.A;
    NormalizeVector(d);
    return d;
}

bool IntersectPlaneLine(const MMPlane& plane, double& t, MMPoint3d<double>& point, const MMPoint3d<double>& linePoint,
                        const MMPoint3d<double>& direction)
{
    // The equation form is normal . p + offset = 0, so the offset is minus the normal's product
    // with a point of the plane.
    const MMPlaneEquation eq{plane.normal, -DotProduct(plane.normal, plane.point)};
    return IntersectPlaneLine(eq, t, point, linePoint, direction);
}

bool IntersectLinePlane(const MMPoint3d<double>& linePoint, const MMPoint3d<double>& normal,
                        const MMPoint3d<double>& planePoint, const MMPoint3d<double>& direction,
                        MMPoint3d<double>& point)
{
    const double along = DotProduct(normal, direction);
    if (std::fabs(along) < kLinePlaneParallel)
        return false;
    const double t = DotProduct(normal, planePoint - linePoint) / along;
    point = linePoint + direction * t;
    return true;
}

bool MMPlane::IsParallel(const MMPlane& other, double tolerance) const
{
    const MMPoint3d<double>& n = normal;
    const MMPoint3d<double>& m = other.normal;
    const double g =
        std::fabs(n.y * m.z - n.z * m.y) + std::fabs(n.z * m.x - n.x * m.z) + std::fabs(n.x * m.y - n.y * m.x);
    // Both comparisons are strict, so with a tolerance of 0 even identical planes are not
    // parallel.
    return -tolerance < g && g < tolerance;
}

bool AreParallel(const MMLine& l1, const MMLine& l2, double tolerance)
{
    const MMPoint3d<double> u1 = LineDirection(l1), u2 = LineDirection(l2);
    // For unit directions this length is the sine of the angle between the lines, so opposite
    // directions count as parallel too; 0.001 is about 0.06 degrees.
    return VectorLength(Cross(u2, u1)) < tolerance;
}

bool GetClosestPoints(const MMLine& p, const MMLine& q, MMLine& out, double tolerance)
{
    if (AreParallel(q, p, tolerance))
        return false;
    const MMPoint3d<double> uP = LineDirection(p), uQ = LineDirection(q);
    const MMPoint3d<double> n = Cross(uP, uQ);
    // A tolerance of 0 lets exactly parallel lines past the test above; they have no common
    // perpendicular to build the planes from.
    if (n == MMPoint3d<double>())
        return false;
    // This plane holds p and the common perpendicular n, so q crosses it where it is nearest to p.
    // With p on the x axis and q along y through (3, 0, 5), it is y = 0 and gives (3, 0, 5);
    // plane2 is x = 3 and gives (3, 0, 0).
    const MMPlane plane1(p.A, Cross(n, uP));
    const MMPlane plane2(q.A, Cross(n, uQ));
    double t = 0.0;
    MMPoint3d<double> hit;
    if (IntersectPlaneLine(plane1, t, hit, q.A, q.B - q.A))
        out.A = hit;
    if (IntersectPlaneLine(plane2, t, hit, p.A, p.B - p.A))
        out.B = hit;
    return true;
}

bool IntersectLines(const MMLine& p, const MMLine& q, MMPoint3d<double>& out, double maxDistance)
{
    MMLine closest;
    if (!GetClosestPoints(p, q, closest, 0.001))
        return false;
    if (closest.A.Distance(closest.B) > maxDistance)
        return false;
    out = closest.A;
    return true;
}

bool IsNearLine(const MMPoint3d<double>& u, const MMPoint3d<double>& a, const MMPoint3d<double>& x, double tolerance)
{
    const MMPoint3d<double> w = a - x;
    // Taking off the part along u leaves the perpendicular offset, which holds for a unit u.
    const MMPoint3d<double> r = w - u * DotProduct(w, u);
    return VectorLength2(r) < tolerance * tolerance;
}

bool IsPointOnLine(const MMLine& line, const MMPoint3d<double>& x, bool segmentOnly, double tolerance)
{
    const MMPoint3d<double> u = LineDirection(line);
    if (!IsNearLine(u, line.A, x, tolerance))
        return false;
    if (!segmentOnly)
        return true;
    // The vectors from the two ends oppose each other between A and B. On a segment from 0 to 10,
    // x = 4 gives 4 * -6 = -24 and x = 12 gives 12 * 2 = 24; an end itself gives 0 and counts as
    // on it.
    return DotProduct(x - line.A, x - line.B) <= 0.0;
}
