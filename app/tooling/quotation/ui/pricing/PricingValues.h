#pragma once
// The conversions of the pricing pages: lengths between the user's unit and internal units,
// the geometric complexity estimate as the page takes it, and the derived count of slides
// that angled pins move.
#include <array>
#include <cstdint>

namespace quotation::pricing {

// value × millimetres per user unit × internal units per millimetre, rounded half away from
// zero and held to the 32-bit range (not a number gives 0).
int32_t LengthToInternal(double userValue, double millimetresPerUnit, double unitsPerMillimetre);
double LengthFromInternal(int32_t internal, double millimetresPerUnit, double unitsPerMillimetre);
// With the current user unit and internal scale.
int32_t LengthToInternal(double userValue);
double LengthFromInternal(int32_t internal);

// The estimate rounded to the nearest whole number (halves upward) and held to 0..20.
uint32_t ComplexityFromEstimate(double estimate);
constexpr uint32_t kMaxComplexity = 20;

// The slides left for angled pins: all slides less the hydraulic (three sizes), manual and
// spring removals, 0 when those cover them all.
uint32_t AngledPinRemovals(const std::array<uint32_t, 9>& slides, uint32_t smallHydraulic, uint32_t mediumHydraulic,
                           uint32_t largeHydraulic, uint32_t manual, uint32_t springs);

} // namespace quotation::pricing
