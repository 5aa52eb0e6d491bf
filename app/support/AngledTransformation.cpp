/*
 * Turns a height into a fraction of the full lean, subtracts the fraction at the reference height,
 * and moves a point by the difference: a sideways shift plus a scaling about a centre. The point
 * functions both go through AngledShiftAndDraft, so they agree for the same height and region.
 */
#include "support/AngledTransformation.h"

#include <cmath>
#include "common/MInternalUnits.h"

namespace {

// Top and Bottom this close count as one height.
constexpr double kSameHeight = 2.220446e-16;

// The fraction of the full shift at a height.
double Fraction(const AngledTransformation& t, double height, int region)
{
    const double span = t.Top - t.Bottom;
    // Avoids dividing by a vanishing span: the lean becomes a step, with a height equal to Bottom
    // still unshifted.
    if (std::fabs(span) <= kSameHeight)
        return height < t.Bottom ? 1.0 : 0.0;
    // Unclamped: with Top 10 and Bottom 0, height 12 gives -0.2 and height -5 gives 1.5.
    if (region == 1)
        return (t.Top - height) / span;
    if (region < 0)
        region = AngulationZone(t, height);
    if (region == 0)
        return 0.0;
    const double c = region == 2 ? t.Bottom : height;
    return (t.Top - c) / span;
}

} // namespace

int AngulationZone(const AngledTransformation& t, double height)
{
    // Tested first, so when Top equals Bottom that height is zone 0, matching the step in
    // Fraction.
    if (height >= t.Top)
        return 0;
    if (height <= t.Bottom)
        return 2;
    return 1;
}

AngledOffsets AngledShiftAndDraft(const AngledTransformation& t, double height, int region)
{
    AngledOffsets o;
    if (!t.Active)
        return o;
    const double f = Fraction(t, height, region);
    // Always clamped by its own zone; the caller's region affects only the first term.
    const double fRef = Fraction(t, t.ReferenceHeight, -1);
    // The draft is given per millimetre of scale: divided by the whole units per millimetre.
    double unit = std::trunc(StdBase::MInternalUnits::Get());
    // A scale below one unit per millimetre truncates to zero and would divide by zero.
    if (unit == 0.0)
        unit = 1.0;
    o.shiftX = f * t.Shift[0] - fRef * t.Shift[0];
    o.shiftY = f * t.Shift[1] - fRef * t.Shift[1];
    o.draftX = (f * t.DraftShift[0] - fRef * t.DraftShift[0]) / unit;
    o.draftY = (f * t.DraftShift[1] - fRef * t.DraftShift[1]) / unit;
    return o;
}

void AngulationApply(double x, double y, double height, int region, const AngledTransformation& t, double& outX,
                     double& outY)
{
    outX = x;
    outY = y;
    if (!t.Active)
        return;
    const AngledOffsets o = AngledShiftAndDraft(t, height, region);
    // With x 30, centre 10, draft 0.1 and shift 5 this gives 30 + 2 + 5 = 37.
    outX = x + (x - t.ScaleCenter[0]) * o.draftX + o.shiftX;
    outY = y + (y - t.ScaleCenter[1]) * o.draftY + o.shiftY;
}

void PointAtHeight(double x, double y, const AngledTransformation& t, double height, int region, double& outX,
                   double& outY)
{
    AngulationApply(x, y, height, region, t, outX, outY);
}
