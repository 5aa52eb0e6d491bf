#include "kernel/polygon2d/MEarClipping.h"
#include <cmath>

double CornerPseudoAngle(double px, double py, double ax, double ay, double bx, double by)
{
    const double inX = px - ax, inY = py - ay;
    const double outX = bx - px, outY = by - py;
    const double inLen = std::sqrt(inX * inX + inY * inY);
    const double outLen = std::sqrt(outX * outX + outY * outY);
    if (inLen == 0 || outLen == 0)
        return 0;
    const double c = (inX * outX + inY * outY) / (inLen * outLen);
    if (inX * outY - inY * outX > 0)
        return 3 - c;
    return 1 + c;
}

bool SegmentsCross(double px, double py, double qx, double qy, double ax, double ay, double bx, double by)
{
    const double d1x = qx - px, d1y = qy - py;
    const double d2x = bx - ax, d2y = by - ay;
    double e = d1y * d2x - d1x * d2y;
    if (e == 0)
        return false;
    const double wx = ax - px, wy = ay - py;
    // t = tn / e on p-q, s = sn / e on a-b, compared without dividing.
    double tn = wy * d2x - wx * d2y;
    double sn = d1x * wy - d1y * wx;
    if (e < 0) {
        e = -e;
        tn = -tn;
        sn = -sn;
    }
    if (tn < 0 || tn > e || sn < 0 || sn > e)
        return false;
    const bool tEnd = tn == 0 || tn == e;
    const bool sEnd = sn == 0 || sn == e;
    return !(tEnd && sEnd);
}
