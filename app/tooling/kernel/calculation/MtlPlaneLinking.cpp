#include "tooling/kernel/calculation/MtlPlaneLinking.h"
#include <algorithm>
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "tooling/kernel/fill/MtlFillDispatch.h"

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

namespace {

template <class F>
void ForEachSurfaceInRange(M2dField& field, int32_t first, int32_t last, F&& f)
{
    if (first > last)
        return;
    for (MtlPartingSurface& s : field.RootPartingSurfaces().Surfaces())
        if (s.number >= first && s.number <= last)
            f(s);
}

} // namespace

void SetFillTypeForRange(M2dField& field, int32_t first, int32_t last, int32_t fillType)
{
    ForEachSurfaceInRange(field, first, last, [fillType](MtlPartingSurface& s) {
        s.fillType = fillType;
        if (s.appliedFillType != -1)
            s.appliedFillType = fillType;
        FillSurface(s, true);
    });
}

void SetHorizontalPlaneForRange(M2dField& field, bool setHeights, int32_t first, int32_t last, double level)
{
    ForEachSurfaceInRange(field, first, last,
                          [setHeights, level](MtlPartingSurface& s) { s.SetHorizontalPlane(level, setHeights); });
}

void SetFreeformParametersForRange(M2dField& field, int32_t gap, int32_t first, int32_t last,
                                   const MtlBubbleParameters& parameters)
{
    ForEachSurfaceInRange(field, first, last, [gap, &parameters](MtlPartingSurface& s) {
        s.bubble = parameters;
        s.bubble.bandExtra = gap;
        s.SetGap(gap);
    });
}

void SetAutoFill(M2dField& field, bool autoFill)
{
    M2dField& root = field.Root();
    root.SetAutoFill(autoFill);
    if (!autoFill)
        return;
    for (MtlPartingSurface& s : root.PartingSurfaces().Surfaces())
        if (s.appliedFillType == -1)
            FillSurface(s, true);
}
