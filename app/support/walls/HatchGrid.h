#pragma once
// The hatch grid of a block surface as the walls see it: where the crossing hatch lines
// meet a hatch plane, the offset of a hatch family in its grid, the orientation read back
// from the planes, and the solid strips a perforated wall keeps for its teeth.
#include <cstdint>

class MSupportSurface;
class SupportPlane;

// The first position of the grid shift + k * period at or after c; c itself for a
// period that is not positive.
int64_t NextGridPosition(int64_t c, int64_t period, int64_t shift);

// Distance from a hatch plane's start (type 3 or 4) to the first crossing hatch line at
// or after it; 0 for a plane of no length, another type or a grid without pitch.
float HatchCrossingOffset(const SupportPlane& plane);

// The offset of the type 3 (or 4) hatch family within its own grid, from the first plane
// of that type; 0 without one or without pitch.
int32_t HatchLinePhase(const MSupportSurface& surface, int type);

// "HatchOrientation" from the surface's first type 3 plane, in [0, 360); unchanged
// without one.
void HatchOrientationFromPlanes(MSupportSurface& surface);

// "XShift" and "YShift" of the block parameters: the phases of the type 3 and type 4
// families, so that a grid made again meets the planes where they stand now. A family
// without a plane or without pitch keeps its shift.
void UpdateHatchShifts(MSupportSurface& surface);

// The unperforated strip heights a perforated plane keeps at its top and its foot; false
// (both 0) when the plane is not perforated.
bool PerforationSolidHeight(const MSupportSurface& surface, const SupportPlane& plane, float& upper, float& lower);
