#include "tooling/kernel/calculation/MtlPlaneLinking.h"
#include <algorithm>

std::vector<MtlSidePairing> PairSingleSurfaces(const MtlSinglePartingSurfaceList* lower,
                                               const MtlSinglePartingSurfaceList* upper)
{
    const size_t nl = lower ? lower->size() : 0, nu = upper ? upper->size() : 0;
    std::vector<MtlSidePairing> out;
    std::vector<bool> upperLinked(nu, false);
    out.reserve(nl + nu);
    for (size_t i = 0; i < nl; ++i) {
        MtlSinglePartingSurface* l = lower->At(i);
        double best = 0;
        size_t found = nu;
        for (size_t j = 0; j < nu; ++j) {
            if (upperLinked[j])
                continue;
            const double m = BoxOverlap(*l, *upper->At(j));
            if (m > best) {
                best = m;
                found = j;
            }
        }
        MtlSidePairing p{l, nullptr};
        if (found < nu) {
            upperLinked[found] = true;
            p.upper = upper->At(found);
        }
        out.push_back(p);
    }
    for (size_t j = 0; j < nu; ++j)
        if (!upperLinked[j])
            out.push_back({nullptr, upper->At(j)});
    return out;
}

MtlFreeformGridSteps FreeformGridSteps(double borderArea, int32_t internalUnits, double secondUnits)
{
    const int64_t u2 = std::max<int64_t>(int64_t(secondUnits), 1);
    const bool fine = int64_t(internalUnits) != u2;
    const int64_t tenth = std::max<int64_t>(u2 / 10, 1), hundredth = std::max<int64_t>(u2 / 100, 1);
    int64_t s = fine ? hundredth : tenth;
    while (double(s) * 500.0 * double(s) < borderArea && s < (int64_t(1) << 31) / 2) {
        if (fine && s < u2 / 10)
            s += hundredth;
        else if (s < u2)
            s += tenth;
        else
            s += u2;
    }
    const int32_t step = int32_t(std::min<int64_t>(s, INT32_MAX));
    return {step, step / 5};
}
