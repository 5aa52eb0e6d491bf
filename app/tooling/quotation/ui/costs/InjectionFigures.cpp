/*
 * Works out an injection part's cooling time and compares the material a shot needs with what the
 * machine can deliver, without changing its input.
 */
#include "tooling/quotation/ui/costs/InjectionFigures.h"

#include <cmath>
#include <numbers>

#include "tooling/quotation/MouldingProcess.h"

namespace quotation::pricing {

std::optional<double> CoolingTime(double thickness, const MPQPropertyInjMaterial& material)
{
    const double tm = material.MeltingTemperature, te = material.DemoldingTemperature,
                 tw = material.MoldingTemperature, a = material.Diffusivity;
    // Infinity could pass the comparisons below, so finiteness is tested separately.
    for (double v : {thickness, tm, te, tw, a})
        if (!std::isfinite(v))
            return std::nullopt;
    if (!(tm > te && te > tw && a > 0.0 && thickness > 0.0))
        return std::nullopt;
    const double pi = std::numbers::pi;
    const double time = thickness * thickness / (pi * pi * a) * std::log(4.0 * (tm - tw) / (pi * (te - tw)));
    // With Tm > Te > Tw the logarithm's argument exceeds 4/π, so the time is positive.
    return std::isfinite(time) ? std::optional<double>(time) : std::nullopt;
}

ShotCapacity CheckShotCapacity(const CPricoraMouldingProcess& process)
{
    ShotCapacity shot;
    const double volume = process.partVolume;
    // Unit 1 means percent: a volume of 100 with waste 10 needs 110, and with waste 5 in any other
    // unit 105. A maximum shot weight of 0.101 makes 100 available, so both run short.
    shot.required = process.wastedMaterialUnit == 1 ? volume + volume * process.wastedMaterial / 100.0
                                                    : volume + process.wastedMaterial;
    shot.available = process.machine.MaxShotweight * 1000000.0 / 1010.0;
    shot.shortOf = process.machine.MaxShotweight > 0.0 && shot.available < shot.required;
    return shot;
}

} // namespace quotation::pricing
