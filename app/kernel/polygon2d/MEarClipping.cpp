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
