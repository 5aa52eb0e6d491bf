/*
 * Relates the hatch lines of a block surface to a shifted grid in both directions: the block
 * parameters give the distance to the next crossing line on a plane, and the planes give back the
 * orientation and the shifts. Both directions project a plane's start on axes turned by
 * HatchOrientation, so an orientation read from the planes has to be stored before the shifts are.
 * The solid strip heights of perforated walls are looked up separately, from the block or the line
 * parameters.
 */
#include "support/walls/HatchGrid.h"

#include <cmath>
#include <numbers>
#include "support/MSupportSurface.h"
#include "support/SupportPlane.h"

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// Integer division truncates toward zero, so an inexact negative quotient is lowered by one: -7 /
// 5 gives -1 and becomes -2.
int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

int64_t NextGridPosition(int64_t c, int64_t period, int64_t shift)
{
    if (period <= 0)
        return c;
    // Adding period - 1 rounds the quotient up: c 12, period 10 and shift 3 give floor(18 / 10) =
    // 1 and position 13, while c 13 stays at 13.
    return shift + (FloorDiv(c - shift + period - 1, period)) * period;
}

float HatchCrossingOffset(const SupportPlane& plane)
{
    if (plane.length == 0.0f || !plane.owner || (plane.type != 3 && plane.type != 4))
        return 0.0f;
    const SupportBlockParameters& block = plane.owner->parameters.block;
    const double angle = (block.HatchOrientation + (plane.type == 4 ? 90.0 : 0.0)) * kDegree;
    // The start is measured along the plane, where the lines of the other family follow each
    // other, so type 3 takes the Y pitch and shift.
    const int64_t c = SupportTruncate(plane.startX * std::sin(angle) + plane.startY * std::cos(angle));
    const int64_t period = plane.type == 3 ? block.YHatching : block.XHatching;
    const int64_t shift = plane.type == 3 ? block.YShift : block.XShift;
    if (period <= 0)
        return 0.0f;
    return float(NextGridPosition(c, period, shift) - c);
}

int32_t HatchLinePhase(const MSupportSurface& surface, int type)
{
    const SupportBlockParameters& block = surface.parameters.block;
    const int64_t period = type == 3 ? block.XHatching : block.YHatching;
    if ((type != 3 && type != 4) || period <= 0)
        return 0;
    for (const auto& p : surface.planes) {
        if (p->type != type)
            continue;
        const double angle = (block.HatchOrientation + (type == 4 ? 90.0 : 0.0)) * kDegree;
        int64_t n = SupportTruncate(p->startX * std::cos(angle) - p->startY * std::sin(angle) + 0.5);
        if (n < 0)
            n = period - (-n % period);
        // For n = -3 and period 10 the step above gives 7; an exact negative multiple gives the
        // period itself, folded to 0 here. Type 4 is mirrored because its axis points against the
        // one HatchCrossingOffset measures YShift on.
        const int64_t r = n % period;
        return int32_t(type == 3 ? r : (period - r) % period);
    }
    return 0;
}

void UpdateHatchShifts(MSupportSurface& surface)
{
    // A family with no plane to read it from (or no pitch) keeps the shift it has: a
    // surface without hatch planes does not lose its block's settings.
    SupportBlockParameters& block = surface.parameters.block;
    bool hasX = false, hasY = false;
    for (const auto& p : surface.planes) {
        hasX |= p->type == 3;
        hasY |= p->type == 4;
    }
    if (hasX && block.XHatching > 0)
        block.XShift = HatchLinePhase(surface, 3);
    if (hasY && block.YHatching > 0)
        block.YShift = HatchLinePhase(surface, 4);
}

void HatchOrientationFromPlanes(MSupportSurface& surface)
{
    for (const auto& p : surface.planes)
        if (p->type == 3) {
            // Equal to atan2(dirX, dirY), the angle from the y axis towards x: direction (-1, 0)
            // gives -90 and ends as 270.
            double a = -std::atan2(-double(p->dirX), double(p->dirY)) / kDegree;
            while (a < 0.0)
                a += 360.0;
            surface.parameters.block.HatchOrientation = float(a);
            return;
        }
}

bool PerforationSolidHeight(const MSupportSurface& surface, const SupportPlane& plane, float& upper, float& lower)
{
    upper = lower = 0.0f;
    if (plane.type < 1 || plane.type > 11 || plane.type == 9)
        return false;
    const SupportBlockParameters& block = surface.parameters.block;
    if (plane.type == 1 || plane.type == 2) {
        if (block.UnperforatedBorder || !block.perforation.On)
            return false;
        upper = lower = float(block.perforation.SolidHeight);
        return true;
    }
    if (plane.type == 3 || plane.type == 4) {
        // A set flag means solid here, the same test as in PerforationBlockFor.
        if ((plane.flags & PLANE_ALLOW_PERFORATION) || !block.perforation.On)
            return false;
        upper = lower = float(block.perforation.SolidHeight);
        if (plane.flags & PLANE_TOP_DEFINED)
            upper = block.hatchingLevels.IntermediateSolidHeight;
        if (plane.flags & PLANE_BOTTOM_DEFINED)
            lower = block.hatchingLevels.IntermediateSolidHeight;
        return true;
    }
    const SupportPerforationParameters& line = surface.LineParameters().perforation;
    if (!line.On)
        return false;
    upper = lower = float(line.SolidHeight);
    return true;
}
