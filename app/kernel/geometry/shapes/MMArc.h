#pragma once
// Circles and circular arcs in space, their projection, angles and polylines,
// and the circle through three points of the plane.
#include "kernel/geometry/MMPoint.h"

#include <vector>

// The arc runs counter-clockwise seen from the tip of `normal`, from `start` to
// `end`; `end` equal to `start` is the full circle.
struct MMArc {
    MMPoint3d<double> centre;
    MMPoint3d<double> normal;
    double radius = 0.0;
    MMPoint3d<double> start;
    MMPoint3d<double> end;

    // Exact, value by value (a NaN is never equal, -0 equals 0); the radius is compared
    // right after the centre because it settles most differing picks soonest.
    bool operator==(const MMArc& o) const
    {
        return centre == o.centre && radius == o.radius && normal == o.normal && start == o.start && end == o.end;
    }
    bool operator!=(const MMArc& o) const { return !(*this == o); }

    void Set(const MMPoint3d<double>& centre, const MMPoint3d<double>& normal, double radius);
    void SetStart(const MMPoint3d<double>& p);
    void SetEnd(const MMPoint3d<double>& p);
    // Moves p onto the nearest point of the circle.
    void ProjectOntoCircle(MMPoint3d<double>& p) const;
    // Radians in (0, 2 pi] from `start` in the arc's direction.
    double AngleOf(const MMPoint3d<double>& p) const;
    // The angle from `start` to `end` (2 pi for the full circle).
    double Sweep() const;
    // Appends the polyline of the arc to `out`.
    void Tessellate(std::vector<MMPoint3d<double>>& out, double tolerance) const;
};

// The full circle about the centre with the normal (normalised here) and radius; its start
// lies at the radius perpendicular to the normal (centre + r (0, 1, 0) for +Z).
inline MMArc MakeCircle(const MMPoint3d<double>& centre, const MMPoint3d<double>& normal, double radius)
{
    MMArc circle;
    circle.Set(centre, normal, radius);
    return circle;
}

// The angle of `point` about the circle (centre, normal) from `start`, in
// [0, 2 pi): the start itself gives 0, and a point past the half turn (the
// cross product of start and point against the normal) 2 pi minus the arc
// cosine. The radius only scales the two vectors and is not needed. A point on
// the centre or a start on the centre gives 0.
double CircleArcAngle(const MMPoint3d<double>& centre, const MMPoint3d<double>& normal,
                      const MMPoint3d<double>& start, const MMPoint3d<double>& point);

// The angle of the point, projected onto the circle, from its start about its normal, in
// [0, 2 pi): MMArc::AngleOf with a full turn counted as none; 0 on a circle without radius.
double AngleOnCircle(const MMArc& circle, const MMPoint3d<double>& point);

// The largest number of chords an arc is ever cut into.
inline constexpr int kMaxArcSegments = 1 << 20;

// Chords whose sagitta stays within the tolerance; at least 1, at most
// kMaxArcSegments.
int ArcSegmentCount(double angle, double radius, double tolerance);

// True when the points are not collinear; the centre and radius are computed
// in every case.
bool CircleThrough3Points2D(const MMPoint2d<double>& p0, const MMPoint2d<double>& p1, const MMPoint2d<double>& p2,
                            double& radius, MMPoint2d<double>& centre, bool& collinear);
