#pragma once
// The tooth pattern of one side of a plane chain: which block applies, the tooth sizes,
// the solid strip, and per stretch of the walk the period and lengths fitted so that
// whole teeth fit, with the phase the pattern starts at.
#include <cstdint>
#include <vector>

class MSupport;
class MSupportSurface;
class SupportPlane;
struct SupportToothParameters;

// One straight piece of the tooth outline over one period, from (x0, y0) to (x1, y1).
struct ToothOutlineSegment {
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
};

// Owned by the rebuilding (one per side), so that nested or parallel rebuilds never
// share one.
struct ToothContext {
    int side = 0;  // 0 upper, 1 lower
    bool active = true;
    bool perforated = false;
    bool separateStrip = false;
    double scale = 1.0;       // s: the z-shift share of the offset
    double base = 0.0;        // B
    double waist = 0.0;       // W
    double top = 0.0;         // T
    double period = 0.0;      // P
    double waistHeight = 0.0; // Zs
    double height = 0.0;      // H
    double solidHeight = 0.0; // S
    double phase = 0.0;
    double stretchScale = 1.0;
    double heightFactor = 1.0;  // the fitted tooth height's multiplier (gusset slopes)
    float stretchLength = 0.0f;  // L
    int32_t count = 0;
    const SupportToothParameters* block = nullptr;
    const SupportPlane* first = nullptr;
    const SupportPlane* last = nullptr;
    MSupportSurface* surface = nullptr;
    MSupport* support = nullptr;
    std::vector<double> breakpoints;
    std::vector<ToothOutlineSegment> outline;
};

void InitToothContext(ToothContext& c, int side);

// False for a continuation plane of a chain and when no tooth block applies; otherwise the
// context is filled for the chain the plane heads (active may still be false).
bool SelectToothContext(ToothContext& c, const SupportPlane& plane, double stretchScale);

// Fits the pattern to the context's stretch length; false means no teeth for the stretch.
// A fit mode of 0 to 6 overrides the one the chain's type chooses.
bool FitToothPattern(ToothContext& c, double stretchScale, int fitMode = -1);

// Teeth spaced to a hatch pitch d, x the distance to the first crossing line: centred on
// the crossings with `cross`, between them without. Nothing for a pitch or period that is
// not positive.
void FitToHatchSpacing(ToothContext& c, double d, double x, bool cross);

// Without the mode flag all lengths scale by f; with it the period changes, the teeth only
// where the gap cannot take the change.
void ScaleToothPattern(ToothContext& c, bool periodic, double f);

// The waist offset of the block brought back inside the period around the top.
void ValidateToothWaist(ToothContext& c);

// True for the upper values (the upper side, or a lower side "SameAsUpper").
bool UsesUpperValues(const ToothContext& c);
