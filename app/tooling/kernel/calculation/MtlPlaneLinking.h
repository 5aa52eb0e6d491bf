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

// ---- commands on the numbered parting surfaces first..last of the field's root (a range
// whose first number exceeds its last selects nothing) ----
class M2dField;
struct MtlBubbleParameters;

// The fill type (the applied one too on a filled surface), then a refill that respects
// the field's autoFill.
void SetFillTypeForRange(M2dField& field, int32_t first, int32_t last, int32_t fillType);
// The plane (0, 0, 1, level); with `setHeights` every border point gets the level.
void SetHorizontalPlaneForRange(M2dField& field, bool setHeights, int32_t first, int32_t last, double level);
// The freeform parameters (the band extra taking the gap) and the gap itself.
void SetFreeformParametersForRange(M2dField& field, int32_t gap, int32_t first, int32_t last,
                                   const MtlBubbleParameters& parameters);
// The root's autoFill; once set, every surface not filled yet is filled.
void SetAutoFill(M2dField& field, bool autoFill);
