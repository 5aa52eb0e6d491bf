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
    const double cross = inX * outY - inY * outX;
    const double dot = inX * outX + inY * outY;
    // On one line the cosine is +-1 up to rounding; the tests for straight points and
    // reversals want the exact values.
    if (cross == 0)
        return dot > 0 ? 2.0 : 0.0;
    const double c = dot / (inLen * outLen);
    if (cross > 0)
        return 3 - c;
    return 1 + c;
}
