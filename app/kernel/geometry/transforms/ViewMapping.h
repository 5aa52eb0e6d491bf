#pragma once
// What a camera needs of the transforms: the three angles back from a rotation, and the
// linear mapping between a view window and the viewport's pixels.
#include "kernel/geometry/MMPoint.h"

class MMTransformMatrix;

// The angles a1, a2, a3 (degrees) for which Rx(a1) Ry(a2) Rz(a3) is the rotation part of
// the matrix (its translation is not looked at): the form a camera's angles are set in.
void ExtractRotationAngles(const MMTransformMatrix& rotation, double& a1, double& a2, double& a3);

// The view window's x range onto the pixel rectangle's x range and the y range onto its y
// range, both ways. An empty range on either side maps everything onto its start.
class WindowViewportMapping {
public:
    WindowViewportMapping(double xMin, double yMin, double xMax, double yMax, double left, double top,
                          double right, double bottom);
    MMPoint2d<double> WindowToViewport(const MMPoint2d<double>& p) const;
    MMPoint2d<double> ViewportToWindow(const MMPoint2d<double>& p) const;

private:
    double m_window[4];
    double m_viewport[4];
};
