#pragma once
// What a measurement is compared with on the printed part: the value measured on the mesh,
// the value the user measured on the real part and the tolerance class it is judged by.
// Distances and angles keep these in their drawing objects; a bounding box keeps one of
// each per axis and answers for the axis in hand. The deviations and verdicts here are
// shared by the real-life measurement dialog and the report fields.
#include <cstdint>
#include <optional>
#include <string>

#include "measure/AdvancedToleranceProfile.h"

namespace Measure {

class RPMeasurement;

// Decimals of lengths in the user unit: 4 in inches, 3 otherwise.
int UnitDecimals();
// Half away from zero to n decimals.
double RoundToDecimals(double value, int decimals);

bool IsBoundingBoxMeasurement(const RPMeasurement& item);
// Whether a real part can be measured for it: a measurement drawing object, or a box.
bool TakesRealLifeValue(const RPMeasurement& item);

// The measured value in the user unit (a box: the extent of its axis in hand, X before the
// first visit); none for an item that takes no real-life value.
std::optional<double> NominalValueOf(const RPMeasurement& item);
// Internal units; none when no value was entered.
std::optional<int32_t> RealLifeValueOf(const RPMeasurement& item);
void SetRealLifeValueOf(RPMeasurement& item, std::optional<int32_t> value);
std::wstring ToleranceDesignationOf(const RPMeasurement& item);
void SetToleranceDesignationOf(RPMeasurement& item, const std::wstring& designation);

// The deviations of the item's real-life value from its measured value, in percent and in
// the user unit; 0 without a real-life value.
double RelativeDeviationOf(const RPMeasurement& item);
double AbsoluteDeviationOf(const RPMeasurement& item);

// The nominal used with tolerance profiles: a value in the user unit rounded to the
// unit's decimals, in internal units.
int32_t ProfileNominal(double userValue);
// The profile's evaluation of a real value against a nominal (both internal units) for the
// class; the empty check without a profile.
AdvancedToleranceCheck EvaluateTolerance(const AdvancedToleranceProfile* profile, int32_t real, int32_t nominal,
                                         const std::wstring& designation);
// The same for the item under the profile the preferences name.
AdvancedToleranceCheck EvaluateToleranceOf(const RPMeasurement& item);

// The verdicts of an item with a real-life value: the profile's in advanced mode (none when
// its check holds no deviation of that kind), else the simple tolerances (none with the
// check off). None without a real-life value.
std::optional<bool> RelativeVerdictOf(const RPMeasurement& item);
std::optional<bool> AbsoluteVerdictOf(const RPMeasurement& item);

} // namespace Measure
