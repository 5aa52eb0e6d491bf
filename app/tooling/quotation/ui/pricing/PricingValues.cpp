#include "tooling/quotation/ui/pricing/PricingValues.h"

#include <cmath>
#include <limits>

#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"

namespace quotation::pricing {

int32_t LengthToInternal(double userValue, double millimetresPerUnit, double unitsPerMillimetre)
{
    const double product = userValue * millimetresPerUnit * unitsPerMillimetre;
    if (std::isnan(product))
        return 0;
    const double rounded = std::round(product); // halves away from zero
    if (rounded >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (rounded <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(rounded);
}

double LengthFromInternal(int32_t internal, double millimetresPerUnit, double unitsPerMillimetre)
{
    if (millimetresPerUnit == 0.0 || unitsPerMillimetre == 0.0)
        return 0.0;
    return double(internal) / unitsPerMillimetre / millimetresPerUnit;
}

int32_t LengthToInternal(double userValue)
{
    return LengthToInternal(userValue, MUserUnit::GetInstance().ConvertFromUIToMm(1.0), StdBase::MInternalUnits::Get());
}

double LengthFromInternal(int32_t internal)
{
    return LengthFromInternal(internal, MUserUnit::GetInstance().ConvertFromUIToMm(1.0), StdBase::MInternalUnits::Get());
}

uint32_t ComplexityFromEstimate(double estimate)
{
    if (!(estimate > 0.0))
        return 0;
    const double rounded = std::floor(estimate + 0.5);
    return rounded >= double(kMaxComplexity) ? kMaxComplexity : uint32_t(rounded);
}

uint32_t AngledPinRemovals(const std::array<uint32_t, 9>& slides, uint32_t smallHydraulic, uint32_t mediumHydraulic,
                           uint32_t largeHydraulic, uint32_t manual, uint32_t springs)
{
    int64_t left = 0;
    for (uint32_t n : slides)
        left += n;
    left -= int64_t(smallHydraulic) + mediumHydraulic + largeHydraulic + manual + springs;
    if (left <= 0)
        return 0;
    return left > int64_t(std::numeric_limits<uint32_t>::max()) ? std::numeric_limits<uint32_t>::max() : uint32_t(left);
}

} // namespace quotation::pricing
