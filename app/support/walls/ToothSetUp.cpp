/*
 * Turns the tooth block that applies to a plane chain into concrete pattern sizes.
 * InitToothContext resets a context for one side, SelectToothContext binds it to the chain a plane
 * heads and decides whether teeth are active, and FitToothPattern loads the block's lengths and
 * fits them to stretchLength or to a hatch pitch. The result stays in the context: base, top,
 * period and waist for the shape, phase for the start and count for the number of teeth. Selection
 * has to come before fitting, which returns false while block, first or last is null or the
 * stretch is zero.
 */
#include "support/walls/ToothSetUp.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include "common/MInternalUnits.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportPlane.h"
#include "support/walls/HatchGrid.h"

namespace {

double Units()
{
    return std::trunc(StdBase::MInternalUnits::Get());
}

// A type with no chain head gives false, and so does a type that is its own head.
bool IsContinuationPlane(uint8_t type)
{
    uint8_t head = 0;
    return ChainHeadType(type, head) && head != type;
}

// The four lengths scaled in single precision, as the fitted cases expect.
void ScaleLengths(ToothContext& c, double k)
{
    // Height, waistHeight and phase are left alone, so the fit routines set the phase after
    // scaling.
    const float f = float(k);
    c.base = double(float(c.base) * f);
    c.top = double(float(c.top) * f);
    c.period = double(float(c.period) * f);
    c.waist = double(float(c.waist) * f);
}

bool SamePoint(int64_t ax, int64_t ay, int64_t bx, int64_t by)
{
    return ax == bx && ay == by;
}

int64_t EndX(const SupportPlane& p)
{
    // The start is widened before the direction is added, so the sum is formed in 64 bits.
    return int64_t(p.startX) + p.dirX;
}

int64_t EndY(const SupportPlane& p)
{
    return int64_t(p.startY) + p.dirY;
}

// Fit mode 0: whole periods stretched or squeezed to the stretch.
void FitPeriodic(ToothContext& c, double L)
{
    const double P = c.period;
    // A remainder of exactly half a period rounds down. With P = 4, L = 10 gives 2 periods
    // stretched to 5 each, while L = 11 gives 3 periods squeezed by 11/12.
    int32_t n = int32_t(std::floor(L / P));
    if (L - n * P > P / 2)
        ++n;
    n = std::max(n, 1);
    ScaleToothPattern(c, n > 1, L / (n * P));
    // Half a base puts the start in the middle of a tooth. After whole periods the stretch also
    // ends in mid-tooth, so the two halves meet on a closed chain.
    c.phase = c.base / 2;
    c.count = n;
}

// Fit mode 1: a tooth flush with each end, the gaps shared out.
void FitBothEnds(ToothContext& c, double L)
{
    const double P = c.period, B = c.base;
    int32_t n = std::max(int32_t(std::floor(L / P)), 1);
    // The length of n teeth with the n - 1 gaps between them. With P = 4, B = 2 and L = 9, two
    // teeth take 6; the remaining 3 is at least half a period, so a third is added and the gaps
    // become 1.5.
    double u = n * P - (P - B);
    if (L - u >= P / 2) {
        ++n;
        u += P;
    }
    // The -1 avoids dividing by zero for a single tooth and sends it to the scaling branch, where
    // u equals the base and the tooth grows or shrinks to L.
    const double g = n > 1 ? (L - n * B) / (n - 1) : -1.0;
    if (n > 1 && g >= 0) {
        c.period = B + g;
    } else {
        if (n > 1)
            c.period = B;
        if (u > 0)
            ScaleLengths(c, L / u);
    }
    c.phase = 0.0;
    c.count = n;
}

// Fit modes 2, 5 and 6: the top lengths at the ends held back from the stretch.
void FitTopAware(ToothContext& c, double L, int mode)
{
    // Mode 2 keeps a whole top at the far end, so the stretch is n periods plus one top. Modes 5
    // and 6 have a half tooth at one end and hold back only half a top.
    const double t = mode == 2 ? c.top : c.top / 2;
    const double l = L - t;
    const double P = c.period, B = c.base;
    int32_t n = int32_t(std::floor(l / P));
    if (l - n * P >= P / 2)
        ++n;
    n = std::max(n, 1);
    const double g = (l - n * B) / n;
    if (g < 0) {
        c.period = B;
        const double d = n * B + t;
        if (d > 0)
            ScaleLengths(c, L / d);
    } else {
        c.period = B + g;
    }
    // This phase is where the top begins. Mode 5 moves on to the middle of the top, because its
    // start is the held end.
    c.phase = (c.base - c.top) / 2;
    if (mode == 5)
        c.phase += c.top / 2;
    // A top wider than the base makes the phase negative; one period further on is the same place
    // in the pattern.
    if (c.phase < 0)
        c.phase += c.period;
    c.count = n;
}

// Fit mode 4: short stretches such as cross lines, at least one tooth as long as fits.
void FitShort(ToothContext& c, double L)
{
    if (L < c.period) {
        if (L < c.base) {
            c.base = L;
            c.phase = 0.0;
        } else {
            c.top = std::min(c.top, L);
            c.period = L;
            // Starts in the middle of the gap, which centres the tooth. With L = 3 and base 2 the
            // phase is 2.5, so the tooth runs from 0.5 to 2.5.
            c.phase = (L + c.base) / 2;
        }
        c.count = 1;
        return;
    }
    const double B = c.base;
    if (c.period + B <= L) {
        // One tooth more than the wanted spacing needs, so the pitch does not exceed it: L = 11, B
        // = 2 and P = 4 give 4 teeth at pitch 3. The loop drops teeth that would overlap but keeps
        // two, so the division below is never by zero.
        int32_t n = int32_t(std::trunc((L - B) / c.period)) + 2;
        while (n > 2 && n * B > L)
            --n;
        c.period = (L - B) / (n - 1);
        c.count = n;
    } else if (2 * B <= L) {
        c.period = L - B;
        c.count = 2;
    } else {
        c.base = c.period = L / 2;
        c.count = 2;
    }
    c.top = std::min(c.top, c.period);
    c.phase = 0.0;
}

// The open chain's neighbours: a plane ending where the chain starts, one starting where
// it ends.
void HeldEnds(const ToothContext& c, bool& start, bool& end)
{
    start = end = false;
    if (!c.surface)
        return;
    const int64_t sx = c.first->startX, sy = c.first->startY;
    const int64_t ex = EndX(*c.last), ey = EndY(*c.last);
    bool inChain = false;
    for (const auto& p : c.surface->planes) {
        const SupportPlane* q = p.get();
        if (q == c.first)
            inChain = true;
        // Taken before the flag is cleared, so the last plane still counts as part of the chain
        // and is not mistaken for a neighbour. This relies on the chain's planes standing together
        // in the surface's list.
        const bool member = inChain;
        if (q == c.last)
            inChain = false;
        if (member)
            continue;
        start = start || SamePoint(EndX(*q), EndY(*q), sx, sy);
        end = end || SamePoint(q->startX, q->startY, ex, ey);
    }
}

} // namespace

void InitToothContext(ToothContext& c, int side)
{
    const double u = Units();
    c = ToothContext{};
    c.side = side;
    c.active = true;
    c.phase = 0.0;
    c.base = c.top = c.height = u * 2;
    c.waist = 0.0;
    c.period = u * 4;
}

bool UsesUpperValues(const ToothContext& c)
{
    return c.side == 0 || (c.block && c.block->SameAsUpper);
}

bool SelectToothContext(ToothContext& c, const SupportPlane& plane, double stretchScale)
{
    if (IsContinuationPlane(plane.type))
        return false;
    c.first = &plane;
    c.last = ChainLast(plane);
    c.surface = plane.owner;
    c.support = c.surface ? c.surface->owner : nullptr;
    c.stretchScale = stretchScale;
    c.solidHeight = 0.0;
    // Cleared before the early return, so a later fit stops at its block check and does not use
    // the previous chain's block.
    c.block = nullptr;
    if (!c.surface) {
        c.active = false;
        return false;
    }
    const SupportBuildParameters& p = c.surface->parameters;
    float upper = 0.0f, lower = 0.0f;
    c.perforated = PerforationSolidHeight(*c.surface, plane, upper, lower);
    c.solidHeight = c.side == 0 ? upper : lower;
    const SupportGussetBorderParameters& border = p.block.gussetBorder;
    // A bordered gusset can raise the upper strip: an angle of 45 degrees and a length of 10 need
    // at least 14.2.
    if (c.side == 0 && c.perforated && !(plane.flags & PLANE_TOP_DEFINED) && border.GussetBorder)
        c.solidHeight = std::max(c.solidHeight, 1.42 * std::tan(border.GussetBorderAngle * std::numbers::pi / 180.0) *
                                                    double(border.GussetBorderLength));
    const int32_t sideThickness =
        c.side == 0 ? p.thickness.UpperTeethAreaThickness : p.thickness.LowerTeethAreaThickness;
    c.separateStrip =
        p.thickness.ThicknessEnabled && sideThickness != p.thickness.MiddleAreaThickness && c.solidHeight > 0;
    c.block = c.surface->ToothParametersFor(plane);
    if (!c.block) {
        c.active = false;
        return false;
    }
    if (c.side == 1)
        c.active = c.block->LowerOn && !(plane.flags & PLANE_BLOCK_LOWER_TEETH);
    else
        c.active = c.block->UpperOn && !(plane.flags & PLANE_BLOCK_UPPER_TEETH);
    return true;
}

bool FitToothPattern(ToothContext& c, double stretchScale, int fitMode)
{
    if (c.stretchLength == 0.0f || !c.block || !c.first || !c.last)
        return false;
    const SupportToothParameters& b = *c.block;
    const bool upper = UsesUpperValues(c);
    c.scale = 1.0;
    if (c.surface) {
        const double shift = c.side == 0 ? b.UpperZShift : b.LowerZShift;
        const auto& o = c.surface->parameters.surfaceOffset;
        const double offset = c.side == 0 ? o.UpperOffset : o.LowerOffset;
        // A shift of 3 with an offset of 1 gives 0.75. The scale stays 1 when either is zero or
        // when their sum would divide by zero.
        if (shift != 0 && offset != 0 && shift + offset != 0)
            c.scale = shift / (shift + offset);
    }
    const double topLength = upper ? b.UpperTopLength : b.LowerTopLength;
    c.height = (upper ? b.UpperHeight : b.LowerHeight) * c.heightFactor;
    c.base = upper ? b.UpperBaseLength : b.LowerBaseLength;
    double m = upper ? b.UpperBaseInterval : b.LowerBaseInterval;
    c.waist = c.scale * (upper ? b.UpperWaistOffset : b.LowerWaistOffset);
    c.top = topLength + c.waist;
    c.waistHeight = upper ? b.UpperZShift : b.LowerZShift;
    m = std::max(m, 0.0);
    c.base = std::max(c.base, Units() * 0.1);
    c.period = c.base + m;
    // Keeps the top between 0 and the period and lets the waist absorb the change: top length 3,
    // waist 2 and period 4 give top 4 and waist 1.
    if (c.top < 0 || c.top > c.period) {
        c.top = c.top < 0 ? 0.0 : c.period;
        c.waist = c.top - std::min(topLength, c.period);
    }
    c.base *= stretchScale;
    c.top *= stretchScale;
    c.period *= stretchScale;
    c.waist *= stretchScale;

    double L = c.stretchLength;
    int mode = -1;
    const SupportBlockParameters& block = c.surface ? c.surface->parameters.block : SupportBlockParameters();
    switch (c.first->type) {
    case 9: case 12: case 13: case 16: case 17: case 23:
        mode = c.side == 0 ? 4 : 1;
        break;
    case 26: case 42: case 43: case 35:
        mode = 1;
        break;
    case 3: case 4:
        if (c.side == 0 && (b.Position == SupportToothParameters::Cross || b.Position == SupportToothParameters::Middle)) {
            const double d = c.first->type == 3 ? block.YHatching : block.XHatching;
            // This path returns before the fitMode override, so a mode passed by the caller has no
            // effect on it.
            FitToHatchSpacing(c, d, HatchCrossingOffset(*c.first), b.Position == SupportToothParameters::Cross);
            ValidateToothWaist(c);
            return true;
        }
        mode = b.FullTooth ? 2 : 1;
        break;
    case 1: case 5: case 7: case 10: case 14: case 18: case 20: case 22: case 24: case 30: case 38:
        if (!b.FullTooth || ChainClosed(*c.first)) {
            mode = 0;
        } else {
            bool start = false, end = false;
            HeldEnds(c, start, end);
            // A held end gets the middle of a tooth, which the neighbouring plane can continue; a
            // free end gets a whole top.
            mode = start && end ? 0 : start ? 5 : end ? 6 : 2;
        }
        break;
    case 21: {
        const PlaneProfile& profile = c.first->profile;
        if (profile.Empty())
            return false;
        // The profile's x values act as fractions of the stretch: 0.25 to 0.75 of 100 leaves 50.
        // The result is stored back, so set stretchLength before each fit.
        c.stretchLength = float((profile.Last()->x2 - profile.First()->x1) * L);
        L = c.stretchLength;
        mode = 1;
        break;
    }
    default:
        return false;
    }
    if (fitMode >= 0 && fitMode <= 6)
        mode = fitMode;
    // A period or stretch of no length has nothing to fit.
    if (c.period > 0 && L > 0) {
        switch (mode) {
        case 0: FitPeriodic(c, L); break;
        case 1: FitBothEnds(c, L); break;
        case 4: FitShort(c, L); break;
        // An override of 3 also lands here and acts like mode 6.
        default: FitTopAware(c, L, mode); break;
        }
    }
    ValidateToothWaist(c);
    return true;
}

void FitToHatchSpacing(ToothContext& c, double d, double x, bool cross)
{
    // Pitches come from project and machine files; one that is not positive fits nothing.
    if (!(c.period > 0) || !(d > 0) || !(c.base > 0))
        return;
    int32_t n = int32_t(std::ceil(d / c.period));
    if (d / n > c.base) {
        c.period = d / n;
    } else {
        // The wanted number of teeth does not fit the pitch, so the teeth shrink until they touch.
        // With d = 10 and base 3.5, m is 3 and base and period both become 3.33.
        const int32_t m = int32_t(std::ceil(d / c.base));
        const float k = float(d / (m * c.base));
        c.base = c.period = double(k * float(c.base));
        if (m * c.top > d) {
            c.top = double(float(c.top) * k);
            c.waist = double(float(c.waist) * k);
        }
        n = m;
    }
    if (c.period < c.top) {
        const double topLength = c.block ? (UsesUpperValues(c) ? c.block->UpperTopLength : c.block->LowerTopLength) : c.top;
        c.top = c.period;
        c.waist = c.top - std::min(topLength, c.period);
    }
    if (x > c.period) {
        x = std::fmod(x, c.period);
        if (x == 0.0)
            x = c.period;
    }
    // At distance x the phase is then half a base, mid-tooth, or without cross the middle of the
    // gap. The added period keeps the result positive, so it may exceed one period.
    c.phase = cross ? c.period + c.base / 2 - x : c.period + (c.base + c.period) / 2 - x;
    c.count = n;
}

void ScaleToothPattern(ToothContext& c, bool periodic, double f)
{
    if (!periodic) {
        ScaleLengths(c, f);
        return;
    }
    if (f >= 1) {
        // With P = 4 and B = 3, f = 0.9 takes 0.4 out of the gap of 1. At f = 0.7 the gap cannot
        // give 1.2, so base and period both become 2.8.
        c.period *= f;
    } else if (c.period - c.base >= c.period * (1 - f)) {
        c.period *= f;
    } else if (c.base > 0) {
        // The teeth shrink until the base fills the shrunk period; a period left at its
        // scaled size would run the pattern past the stretch.
        const double target = c.period * f;
        ScaleLengths(c, target / c.base);
        c.period = c.base;
    }
    ValidateToothWaist(c);
}

void ValidateToothWaist(ToothContext& c)
{
    double a = 0.0;
    if (c.block)
        a = c.scale * (UsesUpperValues(c) ? c.block->UpperWaistOffset : c.block->LowerWaistOffset);
    const double t = std::clamp(c.top - c.waist, 0.0, std::max(c.period, 0.0));
    // The wanted offset is read from the block again, so a waist narrowed earlier can widen. With
    // t = 2, period 3 and an offset of 1.5, the waist becomes 1 and the top 3.
    c.waist = std::clamp(a, -t, std::max(c.period, 0.0) - t);
    c.top = t + c.waist;
}
