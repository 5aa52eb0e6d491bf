#pragma once
// Whether a measurement of the model agrees, within tolerance, with the value measured on
// the printed part: a relative and an absolute verdict, each absent when that check is not
// configured, combined into the colour the measurement is drawn in.
#include <cstdint>
#include <optional>

struct MColor;

namespace Measure {

// The tolerance settings of the measurement chapter, as the quality page edits them.
struct ToleranceSettings {
    int32_t profileMode = 0; // 1: advanced tolerance profiles decide
    bool relativeOn = false;
    float relativePercent = 0;
    bool absoluteOn = false;
    double absoluteInch = 0; // used while the length unit is inch
    double absoluteOther = 0;
};
ToleranceSettings ReadToleranceSettings();

// (b - a) / a in percent, rounded half away from zero to 2 decimals; 0 for a model value
// under 0.001 or a difference under 1e-6 in magnitude.
double RelativeDeviation(double modelValue, double measuredValue);
// b - a rounded half away from zero to 3 decimals (4 with extra precision); 0 under 1e-6.
double AbsoluteDeviation(double modelValue, double measuredValue, bool extraPrecision);

// With profiles in use, the profile's verdict (absent when it gives none); else pass when
// the deviation's magnitude is within the tolerance, absent with the check off.
std::optional<bool> RelativeToleranceVerdict(const ToleranceSettings& settings, double relativeDeviation,
                                             std::optional<bool> profileVerdict = std::nullopt);
std::optional<bool> AbsoluteToleranceVerdict(const ToleranceSettings& settings, double absoluteDeviation,
                                             bool inch, std::optional<bool> profileVerdict = std::nullopt);

// Green when the present verdicts pass on balance, amber when they cancel out, red when
// they fail on balance; the measurement's own colour without any verdict.
uint32_t ToleranceColour(std::optional<bool> relative, std::optional<bool> absolute, const MColor& normal);

bool IsToleranceCheckingOn(const ToleranceSettings& settings);

} // namespace Measure
