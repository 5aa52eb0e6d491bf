/*
 * Turns a horizontal vector into a unit direction and its angle.
 */
#include "tooling/model/draft/ToolingAngle.h"
#include <cmath>
#include <numbers>

bool MToolingAngle::SetDirection(double x, double y)
{
    const double length = std::sqrt(x * x + y * y);
    // Written as a negation so that a NaN length fails too.
    if (!(length > 0) || !std::isfinite(length))
        return false;
    dirX = x / length;
    dirY = y / length;
    angle = std::atan2(dirY, dirX) * 180.0 / std::numbers::pi;
    return true;
}
