#pragma once
// Picked segments and plane frames moved with their part, and the tilt of a support
// reference plane.
#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/shapes/MMLine.h"

class MMTransform;

// A plane picked on a slice: its origin, its unit normal, and two further points that lie
// in the plane (the frame's axes are taken toward them).
struct MMPlaneFrame {
    MMPoint3d<double> origin;
    MMPoint3d<double> direction;
    MMPoint3d<double> first;
    MMPoint3d<double> second;
};

// Both end points of the segment, in place.
void TransformSegment(MMLine& segment, const MMTransform& transform);
// The origin as a point, the direction as a vector (normalised again), then the two
// further points, each put back onto the moved plane so rounding cannot lift them off it.
void TransformPlaneFrame(MMPlaneFrame& frame, const MMTransform& transform);

// The two tilt angles (degrees, about x and y) that turn the horizontal into the plane of
// the normal, taken facing downward. A degenerate normal gives 0, 0 and true. False (angles
// untouched) when the plane is steeper than 90 degrees less the limit angle (degrees).
bool ReferencePlaneAngles(double& angle1, double& angle2, const MMPoint3d<double>& normal, double limitAngle);
