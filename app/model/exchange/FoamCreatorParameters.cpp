/*
 * Fills the foam-box defaults by converting millimetres to 32-bit internal lengths.
 */
#include "model/exchange/FoamCreatorParameters.h"
#include <cmath>
#include <limits>
#include "common/MInternalUnits.h"

namespace {
// Truncation, not the rounding of the unit conversions; a scale too large for 32 bits
// saturates instead of overflowing.
int32_t Length(double scale, double millimetres)
{
    // A scale of 1000.59 and 10 mm give 10005.9, stored as 10005.
    const double v = std::trunc(scale * millimetres);
    // NaN is the one value unequal to itself. It would pass both range checks below, and
    // converting it to an integer is undefined.
    if (!(v == v))
        return 0;
    if (v >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (v <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}
} // namespace

namespace FoamCreator {

Parameters::Parameters()
{
    // Read once, so all lengths share one scale; a later change of the unit does not reach an
    // existing record.
    const double s = StdBase::MInternalUnits::Get();
    ResolutionZ = Length(s, 1.0);
    ResolutionXY = Length(s, 1.0);
    ClearanceObject = Length(s, 0.0);
    ReservedLength1 = Length(s, 0.0);
    DraftAngleDeg = 1.0;
    RelativeWidth1 = Length(s, 10.0);
    RelativeWidth2 = Length(s, 10.0);
    RelativeDepth1 = Length(s, 10.0);
    RelativeDepth2 = Length(s, 10.0);
    SupportHeight = Length(s, 10.0);
    ReservedLength2 = Length(s, 1.0);
    AbsoluteWidth = -1;
    AbsoluteDepth = -1;
    BoxMaxHeight = -1;
}

} // namespace FoamCreator
