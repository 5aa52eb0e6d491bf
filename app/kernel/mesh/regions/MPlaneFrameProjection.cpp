/*
 * Turns a point in place into the frame of a normal; Map applies this when the kind fits.
 */
#include "kernel/mesh/regions/MPlaneFrameProjection.h"

void MapIntoNormalFrame(double& x, double& y, double& z, double a, double b, double c, double l)
{
    // Kept aside because the first row overwrites x before the later rows read it.
    const double px = x, py = y, pz = z;
    if (l != 0) {
        x = (px * b - py * a) / l;
        y = (px * a + py * b) * c / l - pz * l;
        z = px * a + py * b + pz * c;
    } else if (c < 0) {
        x = -px;
        z = -pz;
    }
}

void MPlaneFrameProjection::Map(double& x, double& y, double& z) const
{
    if (kind == KIND_NORMAL_FRAME)
        MapIntoNormalFrame(x, y, z, a, b, c, l);
}
