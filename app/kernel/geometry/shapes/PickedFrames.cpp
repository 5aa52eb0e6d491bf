/*
 * Moves picked segments and plane frames through a transform, in place, and derives the tilt of a
 * plane from its normal. A frame's origin and direction are moved first, because its two other
 * points are then projected onto the plane they define.
 */
#include "kernel/geometry/shapes/PickedFrames.h"

#include <cmath>

#include "kernel/geometry/VectorMath.h"
#include "kernel/geometry/transforms/MMTransform.h"

namespace {

// The point moved along the normal onto the plane through `origin`.
MMPoint3d<double> OntoPlane(const MMPoint3d<double>& p, const MMPoint3d<double>& origin, const MMPoint3d<double>& normal)
{
    // The normal must have unit length, or the shift misses the plane.
    return p - normal * DotProduct(p - origin, normal);
}

} // namespace

void TransformSegment(MMLine& segment, const MMTransform& transform)
{
    transform.Transform(segment.A, segment.A, false);
    transform.Transform(segment.B, segment.B, false);
}

void TransformPlaneFrame(MMPlaneFrame& frame, const MMTransform& transform)
{
    transform.Transform(frame.origin, frame.origin, false);
    transform.Transform(frame.direction, frame.direction, true);
    NormalizeIfNonZero(frame.direction);
    transform.Transform(frame.first, frame.first, false);
    transform.Transform(frame.second, frame.second, false);
    frame.first = OntoPlane(frame.first, frame.origin, frame.direction);
    frame.second = OntoPlane(frame.second, frame.origin, frame.direction);
}

bool ReferencePlaneAngles(double& angle1, double& angle2, const MMPoint3d<double>& normal, double limitAngle)
{
    constexpr double kDegenerate = 1.4901161193847656e-08; // 2^-26
    constexpr double kDegreesPerRadian = 57.29577951308232;
    const double d = VectorLength(normal);
    // Written as a negation so that a NaN length also counts as degenerate.
    if (!(d >= kDegenerate)) {
        angle1 = angle2 = 0.0;
        return true;
    }
    MMPoint3d<double> n = normal * (1.0 / d);
    // A normal and its opposite describe the same plane; turning z downward gives both the same
    // angles.
    if (n.z > 0.0)
        n = -n;
    // How far the plane faces downward: 1 level, 0 upright.
    const double down = -n.z;
    // With a limit of 30 degrees the sine is 0.5, so a plane tilted more than 60 degrees from
    // level is refused.
    if (std::sin(limitAngle / kDegreesPerRadian) > down)
        return false;
    // The normal (0.6, 0, -0.8) gives 36.87 and 0 degrees.
    angle1 = std::asin(n.x) * kDegreesPerRadian;
    angle2 = std::asin(n.y) * kDegreesPerRadian;
    return true;
}
