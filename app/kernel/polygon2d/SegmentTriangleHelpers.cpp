/*
 * Measures how far apart two 3D segments are by limiting the closest-point parameters of their
 * lines to the segments, then comparing the two resulting points.
 */
#include "kernel/polygon2d/SegmentTriangleHelpers.h"
#include "kernel/geometry/VectorMath.h"

namespace {

MMPoint3d<double> Clamped(const MMPoint3d<double>& from, const MMPoint3d<double>& to, double t)
{
    // Past either end the end point itself is returned, so no rounding enters there.
    if (t <= 0)
        return from;
    if (t >= 1)
        return to;
    return from * (1 - t) + to * t;
}

} // namespace

double SegmentSquaredDistance(const MMPoint3d<double>& a1, MMPoint3d<double>* pointOnB, const MMPoint3d<double>& b1,
                              const MMPoint3d<double>& b0, const MMPoint3d<double>& a0)
{
    double s = 0, u = 0;
    SegmentClosestParameters(a0, u, b0, s, b1, a1);
    const MMPoint3d<double> onB = Clamped(b0, b1, s);
    const MMPoint3d<double> onA = Clamped(a0, a1, u);
    if (pointOnB)
        *pointOnB = onB;
    return VectorLength2(onB - onA);
}
