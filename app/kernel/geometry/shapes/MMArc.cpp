/*
 * Places points on circles, measures angles around them and cuts arcs into chords. MMArc::Set has
 * to run first: it fixes the centre, unit normal and radius that ProjectOntoCircle reads, and
 * SetStart and SetEnd replace the full circle it leaves with an arc. Sweep and AngleOf both
 * measure from `start`, and Tessellate turns the sweep into points through ArcSegmentCount.
 * CircleArcAngle and CircleThrough3Points2D work on bare points and need no arc.
 */
#include "kernel/geometry/shapes/MMArc.h"

#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/geometry/VectorMath.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kTwoPi = 6.283185307179586;
}

void MMArc::Set(const MMPoint3d<double>& c, const MMPoint3d<double>& n, double r)
{
    centre = c;
    radius = r;
    normal = n;
    NormalizeVector(normal);
    // The helper axis must not be parallel to the normal, or the cross product would vanish. With
    // |normal.x| up to 0.9 the x axis still leaves it a length of at least about 0.43.
    const MMPoint3d<double> w = std::fabs(normal.x) > 0.9 ? MMPoint3d<double>(0, 1, 0) : MMPoint3d<double>(1, 0, 0);
    start = centre + Cross(normal, w) * radius;
    // The cross product is shorter than 1 unless the helper axis is perpendicular to the normal,
    // so the projection brings the point out to the full radius.
    ProjectOntoCircle(start);
    end = start;
}

void MMArc::SetStart(const MMPoint3d<double>& p)
{
    start = p;
    ProjectOntoCircle(start);
}

void MMArc::SetEnd(const MMPoint3d<double>& p)
{
    end = p;
    ProjectOntoCircle(end);
}

void MMArc::ProjectOntoCircle(MMPoint3d<double>& p) const
{
    const double d = VectorLength(normal);
    if (d == 0.0) {
        p = centre;
        return;
    }
    // Dividing by d * d lets the normal have any length: with normal (0, 0, 2) and a point 3 above
    // the centre, m is 6, and 6 / 4 times the normal takes off exactly 3.
    const double m = DotProduct(normal, p) - DotProduct(normal, centre);
    p = p - normal * (m / (d * d));
    const MMPoint3d<double> v = p - centre;
    const double r = VectorLength(v);
    // A point on the axis has no nearest point on the circle and ends at the centre.
    if (r == 0.0)
        return;
    p = centre + v * (radius / r);
}

double MMArc::Sweep() const
{
    const MMPoint3d<double> s = start - centre, e = end - centre;
    const double x = std::clamp(DotProduct(s, e) / (radius * radius), -1.0, 1.0);
    // The arc cosine covers just the half turn, so the side of the cross product decides the rest.
    // About +Z from (1, 0) to (0, -1) the cosine is 0 and the cross product negative: 2 pi - pi /
    // 2 = 3 pi / 2. Equal ends give a zero cross product and so 2 pi.
    if (DotProduct(normal, Cross(s, e)) > 0.0)
        return std::acos(x);
    return kTwoPi - std::acos(x);
}

double MMArc::AngleOf(const MMPoint3d<double>& point) const
{
    MMPoint3d<double> p = point;
    ProjectOntoCircle(p);
    const MMPoint3d<double> s = start - centre, e = p - centre;
    const double x = std::clamp(DotProduct(s, e) / (radius * radius), -1.0, 1.0);
    if (DotProduct(normal, Cross(s, e)) > geo::kZeroLength)
        return std::acos(x);
    return kTwoPi - std::acos(x);
}

double AngleOnCircle(const MMArc& circle, const MMPoint3d<double>& point)
{
    if (!(circle.radius > 0.0))
        return 0.0;
    const double angle = circle.AngleOf(point);
    // AngleOf reports the start itself as 2 pi, which is folded to 0 here; the self-comparison
    // catches NaN.
    return angle >= kTwoPi || !(angle == angle) ? 0.0 : angle;
}

double CircleArcAngle(const MMPoint3d<double>& centre, const MMPoint3d<double>& normal,
                      const MMPoint3d<double>& start, const MMPoint3d<double>& point)
{
    const MMPoint3d<double> s = start - centre, e = point - centre;
    const double lengths = VectorLength(s) * VectorLength(e);
    if (!(lengths > 0.0))
        return 0.0;
    // Rounding can carry the quotient just past 1 for points on the start ray.
    const double angle = std::acos(std::clamp(DotProduct(s, e) / lengths, -1.0, 1.0));
    // The test for a positive angle keeps a point on the start ray at 0 when rounding tips the
    // cross product negative; it would become 2 pi otherwise.
    if (angle > 0.0 && DotProduct(normal, Cross(s, e)) < 0.0)
        return kTwoPi - angle;
    return angle;
}

// A chord spanning 2 theta has the sagitta r (1 - cos theta), which is solved for theta. Radius 10
// and tolerance 1 give cos theta = 0.9 and theta = 0.451, so a full circle needs 6.283 / 0.902 =
// 6.97, rounded up to 7 chords. A tolerance of 0 is taken as 1.
int ArcSegmentCount(double angle, double radius, double tolerance)
{
    if (radius == 0.0)
        return 1;
    if (tolerance == 0.0)
        tolerance = 1.0;
    radius = std::fabs(radius);
    angle = std::fabs(angle);
    tolerance = std::fabs(tolerance);
    if (!std::isfinite(radius) || !std::isfinite(angle) || !std::isfinite(tolerance))
        return 1;
    // A tolerance beyond the diameter allows any chord: the arc cosine is kept
    // within its domain.
    const double theta = std::acos(std::clamp((radius - tolerance) / radius, -1.0, 1.0));
    // A tolerance too small beside the radius rounds the quotient to 1 and theta to 0, which must
    // not reach the division.
    if (!(theta > 0.0))
        return kMaxArcSegments;
    const double count = std::ceil(angle / (2.0 * theta));
    if (!(count >= 1.0))
        return 1;
    // The cap is applied before the cast, because converting a double beyond the range of int is
    // undefined.
    if (count >= kMaxArcSegments)
        return kMaxArcSegments;
    return static_cast<int>(count);
}

void MMArc::Tessellate(std::vector<MMPoint3d<double>>& out, double tolerance) const
{
    const double sweep = Sweep();
    const unsigned n = static_cast<unsigned>(ArcSegmentCount(sweep, radius, tolerance));
    out.reserve(out.size() + n + 1);
    out.push_back(start);
    if (n > 1) {
        MMTransformMatrix t;
        t.SetIdentity();
        for (unsigned i = 1; i < n; ++i) {
            // Each inner point turns `start` by its own share of the sweep, not the previous
            // point, and both ends are pushed as stored, so they match the arc's ends exactly.
            t.SetRotationAroundAxis(centre, normal, sweep * i / n);
            MMPoint3d<double> p;
            t.Transform(p, start, false);
            out.push_back(p);
        }
    }
    out.push_back(end);
}

bool CircleThrough3Points2D(const MMPoint2d<double>& p0, const MMPoint2d<double>& p1, const MMPoint2d<double>& p2,
                            double& radius, MMPoint2d<double>& centre, bool& collinear)
{
    collinear = false;
    // Subtracting the circle equation at p0 from those at p1 and p2 leaves two linear equations a
    // x + b y + c = 0, solved by Cramer's rule. For (0, 0), (2, 0), (0, 2): det = 16, c1 = c2 =
    // -4, centre (1, 1).
    const double a1 = 2.0 * (p1.x - p0.x), b1 = 2.0 * (p1.y - p0.y);
    const double a2 = 2.0 * (p2.x - p0.x), b2 = 2.0 * (p2.y - p0.y);
    const double det = b2 * a1 - a2 * b1;
    if (std::fabs(det) < geo::kZeroLength2D)
        collinear = true;
    const double n0 = p0.x * p0.x + p0.y * p0.y;
    const double c1 = n0 - (p1.x * p1.x + p1.y * p1.y);
    const double c2 = n0 - (p2.x * p2.x + p2.y * p2.y);
    centre.x = -(c1 * b2 - b1 * c2) / det;
    centre.y = -(a1 * c2 - a2 * c1) / det;
    radius = (centre - p0).Length();
    return !collinear;
}
