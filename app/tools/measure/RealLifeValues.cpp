/*
 * Answers, for one measurement item, what its model value and real-part value are, how far apart
 * they lie and whether that passes. The value accessors first choose the store: a bounding box
 * uses its own per-axis arrays, another item its drawing object. Deviations and verdicts are
 * worked out anew from these accessors on each call, so nothing is cached here. The simple checks
 * compare in the user unit, while the profile is asked in internal units.
 */
#include "measure/RealLifeValues.h"

#include <cmath>

#include "common/MUserUnit.h"
#include "measure/ToleranceVerdicts.h"
#include "measure/drawing/Measurement.h"
#include "measure/items/MeasurementItem.h"

namespace Measure {

namespace {

// Null when the item has no drawing or one of another type, so callers must test the result before
// use.
MMeasurement* MeasurementOf(const RPMeasurement& item)
{
    return dynamic_cast<MMeasurement*>(item.GetDrawing());
}

// The box axis an answer is for: X until the box was visited.
size_t BoxIndex(const RPMeasurement& item)
{
    // boxAxis counts from 1: 3 reads index 2, while 0 or a value out of range falls back to index
    // 0 and stays inside the arrays.
    return item.boxAxis >= 1 && item.boxAxis <= 3 ? size_t(item.boxAxis - 1) : 0;
}

bool IsInch() { return MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH; }

} // namespace

int UnitDecimals() { return IsInch() ? 4 : 3; }

double RoundToDecimals(double value, int decimals)
{
    // Adding half with the value's own sign before truncation makes both signs round alike:
    // -1.23456 to 3 decimals becomes -1234.56, then -1235.06, then -1.235.
    const double scale = std::pow(10.0, decimals);
    return std::trunc(value * scale + (value < 0 ? -0.5 : 0.5)) / scale;
}

bool IsBoundingBoxMeasurement(const RPMeasurement& item) { return item.kind == MeasurementKind::BoundingBox; }

bool TakesRealLifeValue(const RPMeasurement& item)
{
    return IsBoundingBoxMeasurement(item) || MeasurementOf(item) != nullptr;
}

std::optional<double> NominalValueOf(const RPMeasurement& item)
{
    if (IsBoundingBoxMeasurement(item))
        return FixedToUnitValue(MUserUnit::GetInstance(), ClampRoundToInt(item.extents[BoxIndex(item)]));
    if (const MMeasurement* measurement = MeasurementOf(item))
        return measurement->GetValue();
    return std::nullopt;
}

std::optional<int32_t> RealLifeValueOf(const RPMeasurement& item)
{
    if (IsBoundingBoxMeasurement(item)) {
        // Zero or less in a box slot means that nothing was entered for this axis; the setter
        // writes -1 for it.
        const int32_t value = item.boxRealLife[BoxIndex(item)];
        return value > 0 ? std::optional<int32_t>(value) : std::nullopt;
    }
    if (const MMeasurement* measurement = MeasurementOf(item))
        if (measurement->HasRealLifeValue())
            return measurement->GetRealLifeValue();
    return std::nullopt;
}

void SetRealLifeValueOf(RPMeasurement& item, std::optional<int32_t> value)
{
    // Zero and negative input clears the value just as an empty optional does. An item that is
    // neither a box nor a measurement drawing is left as it is, without a sign to the caller.
    const bool present = value && *value > 0;
    if (IsBoundingBoxMeasurement(item)) {
        item.boxRealLife[BoxIndex(item)] = present ? *value : -1;
        return;
    }
    if (MMeasurement* measurement = MeasurementOf(item)) {
        if (present)
            measurement->SetRealLifeValue(*value);
        else
            measurement->ClearRealLifeValue();
    }
}

std::wstring ToleranceDesignationOf(const RPMeasurement& item)
{
    // Outside boxes the class is kept by the item itself, so it is available even when
    // MeasurementOf gives null.
    return IsBoundingBoxMeasurement(item) ? item.boxDesignations[BoxIndex(item)]
                                          : item.GetAdvancedToleranceDesignation();
}

void SetToleranceDesignationOf(RPMeasurement& item, const std::wstring& designation)
{
    if (IsBoundingBoxMeasurement(item))
        item.boxDesignations[BoxIndex(item)] = designation;
    else
        item.SetAdvancedToleranceDesignation(designation);
}

double RelativeDeviationOf(const RPMeasurement& item)
{
    const std::optional<double> nominal = NominalValueOf(item);
    const std::optional<int32_t> real = RealLifeValueOf(item);
    // A missing value gives the same 0 as a perfect match; only RealLifeValueOf tells the two
    // apart.
    if (!nominal || !real)
        return 0;
    return RelativeDeviation(*nominal, FixedToUnitValue(MUserUnit::GetInstance(), *real));
}

double AbsoluteDeviationOf(const RPMeasurement& item)
{
    const std::optional<double> nominal = NominalValueOf(item);
    const std::optional<int32_t> real = RealLifeValueOf(item);
    if (!nominal || !real)
        return 0;
    return AbsoluteDeviation(*nominal, FixedToUnitValue(MUserUnit::GetInstance(), *real), IsInch());
}

int32_t ProfileNominal(double userValue)
{
    // Rounding before the conversion lets close values share one nominal: 12.3446 and 12.3454 mm
    // both become 12.345 first.
    return UnitValueToFixed(MUserUnit::GetInstance(), RoundToDecimals(userValue, UnitDecimals()));
}

AdvancedToleranceCheck EvaluateTolerance(const AdvancedToleranceProfile* profile, int32_t real, int32_t nominal,
                                         const std::wstring& designation)
{
    // EvaluateRealValue takes the nominal first, this function the real value first. Both are
    // int32_t, so a swap would compile unnoticed.
    return profile ? profile->EvaluateRealValue(nominal, designation, real) : AdvancedToleranceCheck();
}

AdvancedToleranceCheck EvaluateToleranceOf(const RPMeasurement& item)
{
    const std::optional<double> nominal = NominalValueOf(item);
    const std::optional<int32_t> real = RealLifeValueOf(item);
    if (!nominal || !real)
        return {};
    // The local shared_ptr keeps the profile alive while the raw pointer is in use.
    const std::shared_ptr<const AdvancedToleranceProfile> profile = CurrentToleranceProfile();
    return EvaluateTolerance(profile.get(), *real, ProfileNominal(*nominal), ToleranceDesignationOf(item));
}

namespace {

// The profile's verdict when its check holds a deviation of the kind, in advanced mode.
template <class Deviation>
std::optional<bool> ProfileVerdict(const ToleranceSettings& settings, const RPMeasurement& item,
                                   Deviation AdvancedToleranceCheck::*deviation)
{
    if (settings.profileMode == 0)
        return std::nullopt;
    const AdvancedToleranceCheck check = EvaluateToleranceOf(item);
    // The member pointer only decides whether there is a verdict; the pass itself is that of the
    // whole check, not of this one deviation.
    return check.*deviation ? std::optional<bool>(check.IsInTolerance()) : std::nullopt;
}

} // namespace

std::optional<bool> RelativeVerdictOf(const RPMeasurement& item)
{
    // Without this test the deviation of 0 for a missing value would count as a pass under the
    // simple tolerance.
    if (!RealLifeValueOf(item))
        return std::nullopt;
    // Read once and handed to both steps, so the profile lookup and the final verdict work from
    // the same mode.
    const ToleranceSettings settings = ReadToleranceSettings();
    return RelativeToleranceVerdict(settings, RelativeDeviationOf(item),
                                    ProfileVerdict(settings, item, &AdvancedToleranceCheck::relativeDeviation));
}

std::optional<bool> AbsoluteVerdictOf(const RPMeasurement& item)
{
    if (!RealLifeValueOf(item))
        return std::nullopt;
    const ToleranceSettings settings = ReadToleranceSettings();
    return AbsoluteToleranceVerdict(settings, AbsoluteDeviationOf(item), IsInch(),
                                    ProfileVerdict(settings, item, &AdvancedToleranceCheck::absoluteDeviation));
}

} // namespace Measure
