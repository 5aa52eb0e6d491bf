#pragma once
// Pairing the single parting surfaces of the lower and upper half-field into parting
// surfaces, and the freeform grid a new parting surface starts with.
#include <cstdint>
#include <unordered_map>
#include <vector>
#include <boost/shared_ptr.hpp>
#include "kernel/field2d/surfaces/MtlSinglePartingSurface.h"
#include "tooling/kernel/calculation/MtlNearLine.h"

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

// ---- linking the half-fields' sides into the root's parting surfaces ----
class IProgressDelegate;

// The near-line records of every parting surface, held by whoever holds the field.
using MtlNearLineTable = std::unordered_map<const MtlPartingSurface*, MtlSurfaceNearLine>;

// Rebuilds the root's parting-surface list from the half-fields' sides (every earlier
// surface is lost): each pairing becomes a surface, listed larger side area first (then
// by the box's xMin, yMin, xMax, yMax, a later surface before an equal earlier one) and
// numbered 1..n; each surface's sides are linked, its near-line triangles searched with
// the field's filters, its freeform grid sized from its border area, width and gap 0.
// Then the work border is committed and rebuilt on the mould box's outline. The
// progress steps "linking parting planes" and "Searching near parting line triangles";
// false (the list as far as it got) when the delegate cancels.
bool LinkPartingPlanes(M2dField& field, MtlNearLineTable& nearLine,
                       const boost::shared_ptr<IProgressDelegate>& progress = {});

// The two filters into the field, then every surface searched anew with them.
void SetFilters(M2dField& field, float distance, float angle, MtlNearLineTable& nearLine);
// Searches the numbered surfaces first..last anew with these values.
void SetSearchForRange(M2dField& field, int32_t last, int32_t first, float distance, float angle,
                       MtlNearLineTable& nearLine);

// The distance (internal units) and angle (degrees) heights are found anew with; the
// ranged dialog stores what the user confirmed.
struct MtlHeightRecompute {
    double distance = 100;
    double angle = 1.0;
};
MtlHeightRecompute& HeightRecomputeParameters();
// Every border point of the numbered surfaces first..last gets its heights from the part
// again, with the values above and the root's mould box.
void RecomputeHeightsForRange(M2dField& field, int32_t first, int32_t last);
// Drops the sides that belong to no parting surface, from the field and both half-fields.
void RemoveUnusedSingleSurfaces(M2dField& field);
