/*
 * Reads a camera's angles back from a rotation matrix and maps points between window and viewport,
 * x and y independently, through one shared range helper.
 */
#include "kernel/geometry/transforms/ViewMapping.h"

#include "kernel/geometry/transforms/MMTransform.h"

void ExtractRotationAngles(const MMTransformMatrix& rotation, double& a1, double& a2, double& a3)
{
    rotation.GetAnglesZYX(a1, a2, a3);
}

namespace {

// Linear and unclamped, so values outside the source range extrapolate; a descending range works
// too: 2.5 from 0..10 onto 600..0 gives 600 + 2.5 * -600 / 10 = 450.
double MapRange(double v, double fromStart, double fromEnd, double toStart, double toEnd)
{
    const double span = fromEnd - fromStart;
    if (span == 0.0)
        return toStart;
    return toStart + (v - fromStart) * (toEnd - toStart) / span;
}

} // namespace

// Both arrays keep an axis's start at index i and its end at i + 2, which the mappings below rely
// on.
WindowViewportMapping::WindowViewportMapping(double xMin, double yMin, double xMax, double yMax, double left,
                                             double top, double right, double bottom)
    : m_window{xMin, yMin, xMax, yMax}, m_viewport{left, top, right, bottom}
{
}

MMPoint2d<double> WindowViewportMapping::WindowToViewport(const MMPoint2d<double>& p) const
{
    return {MapRange(p.x, m_window[0], m_window[2], m_viewport[0], m_viewport[2]),
            MapRange(p.y, m_window[1], m_window[3], m_viewport[1], m_viewport[3])};
}

MMPoint2d<double> WindowViewportMapping::ViewportToWindow(const MMPoint2d<double>& p) const
{
    // Undoes WindowToViewport up to rounding, unless a range is empty.
    return {MapRange(p.x, m_viewport[0], m_viewport[2], m_window[0], m_window[2]),
            MapRange(p.y, m_viewport[1], m_viewport[3], m_window[1], m_window[3])};
}
