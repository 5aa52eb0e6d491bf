#pragma once
// The figures of the injection part page that are not the calculation's: the cooling time of
// a wall and the check of the machine's shot capacity.
#include <optional>

class CPricoraMouldingProcess;
class MPQPropertyInjMaterial;

namespace quotation::pricing {

// s² / (π² a) · ln(4 (Tm − Tw) / (π (Te − Tw))) for the wall thickness s and the material's
// temperatures (melting, demoulding, mould wall) and thermal diffusivity a. None unless
// Tm > Te > Tw, a > 0 and s > 0, all finite: otherwise the formula divides by zero or takes
// the logarithm of nothing.
std::optional<double> CoolingTime(double thickness, const MPQPropertyInjMaterial& material);

struct ShotCapacity {
    double required = 0.0, available = 0.0;
    // Only a machine with a maximum shot weight can run short.
    bool shortOf = false;
};
// The part volume with its waste (a volume, or a percentage of it) against the maximum
// shot weight × 1000000 / 1010.
ShotCapacity CheckShotCapacity(const CPricoraMouldingProcess& process);

} // namespace quotation::pricing
