#pragma once
// Pairing the single parting surfaces of the lower and upper half-field into parting
// surfaces, and the freeform grid a new parting surface starts with.
#include <cstdint>
#include <vector>
#include "kernel/field2d/surfaces/MtlSinglePartingSurface.h"

struct MtlSidePairing {
    MtlSinglePartingSurface* lower = nullptr;
    MtlSinglePartingSurface* upper = nullptr;
};

// In the order the surfaces are made: every lower side with the not yet paired upper side
// of the largest box overlap above 0 (the earlier one at equal overlaps) or alone, then
// every upper side left alone. A missing list counts as empty.
std::vector<MtlSidePairing> PairSingleSurfaces(const MtlSinglePartingSurfaceList* lower,
                                               const MtlSinglePartingSurfaceList* upper);

struct MtlFreeformGridSteps {
    int32_t gridStep = 0; // both directions
    int32_t bandGridStep = 0; // a fifth of it
};

// Steps of 0.1 mm (0.01 mm first when the two unit values differ), then 1 mm, grown until
// the grid holds at most about 500 cells over the border's signed area; a non-positive
// area keeps the first step. Steps never fall below one internal unit.
MtlFreeformGridSteps FreeformGridSteps(double borderArea, int32_t internalUnits, double secondUnits);
