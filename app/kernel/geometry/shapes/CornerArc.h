#pragma once
// Rounds the corner of a polyline: the arc of a given radius tangent to both segments at a
// corner, sampled so that the chord error stays within a tolerance. The radius shrinks so
// that the arc never takes more than half of either segment.
#include <vector>
#include "kernel/geometry/MMPoint.h"

class CornerArc {
public:
    // Inputs, set before each Compute. The defaults are the right-angle corner at the
    // origin between (1, 0, 0) and (0, 1, 0).
    MMPoint3d<double> corner{0.0, 0.0, 0.0};
    MMPoint3d<double> previous{1.0, 0.0, 0.0};
    MMPoint3d<double> next{0.0, 1.0, 0.0};
    double radius = 0.5;
    double tolerance = 0.01;

    CornerArc() { Compute(); }

    // Recomputes the points from the inputs: the arc from the tangent point on
    // previous -> corner to the one on corner -> next, or the corner alone when the
    // polyline goes straight on or turns back, or when the arc needs no chord.
    void Compute();

    int GetSegmentCount() const { return m_segments; }
    int GetPointCount() const { return m_segments + 1; }
    const MMPoint3d<double>& GetPoint(int i) const { return m_points[size_t(i)]; }
    // The radius used, after the shrink for short segments.
    double GetEffectiveRadius() const { return m_radius; }
    const MMPoint3d<double>& GetCentre() const { return m_centre; }
    // Radians turned at the corner, in (0, pi).
    double GetAngle() const { return m_angle; }

private:
    std::vector<MMPoint3d<double>> m_points = std::vector<MMPoint3d<double>>(1);
    int m_segments = 0;
    double m_radius = 0.0;
    double m_angle = 0.0;
    MMPoint3d<double> m_centre{};
};

// Chords for an arc of `angle` radians and `radius` whose sagitta stays within `tolerance`,
// rounded to the nearest count, so a small arc may need none (unlike ArcSegmentCount,
// which rounds up and answers at least 1). A tolerance of 0 counts as 1.0; radius 0
// gives 1. A tolerance beyond the diameter allows any chord and gives at least 1; inputs
// that are not finite give 0, and the count stops at kMaxArcSegments.
int CornerArcSegmentCount(double angle, double radius, double tolerance);
