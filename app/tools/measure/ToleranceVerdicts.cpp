#include "measure/ToleranceVerdicts.h"

#include <cmath>

#include "guicontrols/drawing/MColor.h"
#include "model/scene/core/IPreferences.h"

namespace Measure {

namespace {

const wchar_t kChapter[] = L"Measurement/Tolerance";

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
    s.profileMode = GetPreference<int32_t>(kChapter, L"advanced_tolerance_profile_mode", 0);
    s.relativeOn = GetPreference<bool>(kChapter, L"use_relative_tolerance", false);
    s.relativePercent = GetPreference<float>(kChapter, L"relative_tolerance", 0.0f);
    s.absoluteOn = GetPreference<bool>(kChapter, L"use_absolute_tolerance", false);
    s.absoluteInch = GetPreference<double>(kChapter, L"absolute_tolerance_inch", 0.0);
    s.absoluteOther = GetPreference<double>(kChapter, L"absolute_tolerance", 0.0);
    return s;
}

double RelativeDeviation(double a, double b)
{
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
