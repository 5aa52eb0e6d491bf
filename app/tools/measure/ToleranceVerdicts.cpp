/*
 * Turns a pair of values into rounded deviations, the deviations into pass, fail or no verdict,
 * and two verdicts into one colour. Callers read the settings first and pass them in, so the
 * verdict functions depend on their arguments alone. The deviation must be in the unit that was
 * current when the settings were read.
 */
#include "measure/ToleranceVerdicts.h"

#include <cmath>

#include "common/MUserUnit.h"
#include "common/MColor.h"
#include "model/scene/core/IPreferences.h"

namespace Measure {

namespace {

// The chapter the quality preference page edits.
const wchar_t kChapter[] = L"Measurements";

// Packs red into the lowest byte, the order of a Windows COLORREF.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

double RoundTo(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale; // std::round: half away from zero
}

} // namespace

ToleranceSettings ReadToleranceSettings()
{
    using CorvanCore::GetPreference;
    ToleranceSettings s;
    s.profileMode = GetPreference<int32_t>(kChapter, L"tolerance_current_mode", 0);
    s.relativeOn = GetPreference<bool>(kChapter, L"use_tolerance_relative", true);
    s.relativePercent = GetPreference<float>(kChapter, L"tolerance_relative", 0.3f);
    s.absoluteOn = GetPreference<bool>(kChapter, L"use_tolerance_absolute", true);
    // The element keeps a millimetre and an inch value and answers the current unit's: the
    // verdict is asked in that unit, so it serves as both.
    const bool inch = MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH;
    const double absolute = GetPreference<double>(kChapter, L"tolerance_absolute", inch ? 0.008 : 0.2);
    s.absoluteInch = absolute;
    s.absoluteOther = absolute;
    return s;
}

double RelativeDeviation(double a, double b)
{
    // The model value is the divisor, so one near zero is answered with 0 instead of a huge or
    // infinite percentage. For 20 and 20.05 the result is 0.25.
    if (std::fabs(a) < 0.001 || std::fabs(b - a) < 1e-6)
        return 0;
    return RoundTo((b - a) / a * 100.0, 2);
}

double AbsoluteDeviation(double a, double b, bool extraPrecision)
{
    const double d = b - a;
    if (std::fabs(d) < 1e-6)
        return 0;
    return RoundTo(d, extraPrecision ? 4 : 3);
}

std::optional<bool> RelativeToleranceVerdict(const ToleranceSettings& settings, double deviation,
                                             std::optional<bool> profileVerdict)
{
    if (settings.profileMode != 0)
        return profileVerdict;
    if (!settings.relativeOn)
        return std::nullopt;
    // The limit itself passes. The default 0.3f widens to slightly more than 0.3, so a deviation
    // rounded to 0.30 is still within it.
    return std::fabs(deviation) <= double(settings.relativePercent);
}

std::optional<bool> AbsoluteToleranceVerdict(const ToleranceSettings& settings, double deviation, bool inch,
                                             std::optional<bool> profileVerdict)
{
    if (settings.profileMode != 0)
        return profileVerdict;
    if (!settings.absoluteOn)
        return std::nullopt;
    return std::fabs(deviation) <= (inch ? settings.absoluteInch : settings.absoluteOther);
}

uint32_t ToleranceColour(std::optional<bool> relative, std::optional<bool> absolute, const MColor& normal)
{
    if (!relative && !absolute)
        return ColorToColorref(normal);
    // A pass adds 1 and a fail takes 1 away: pass with fail gives 0 and amber, a single fail gives
    // -1 and red.
    int score = 0;
    for (const std::optional<bool>& verdict : {relative, absolute})
        if (verdict)
            score += *verdict ? 1 : -1;
    if (score > 0)
        return Rgb(0, 204, 0);
    if (score == 0)
        return Rgb(255, 201, 14);
    return Rgb(238, 80, 80);
}

bool IsToleranceCheckingOn(const ToleranceSettings& settings)
{
    return settings.relativeOn || settings.absoluteOn || settings.profileMode == 1;
}

} // namespace Measure
