#pragma once
// Cutting a parting surface along a line at a constant distance from its parting line: the
// band next to the line stays in the surface, the rest becomes a new surface listed after
// it. The line is the border offset by the 2D offsetter, its points carrying the heights
// of the border they came from, smoothed along the new contour.
#include <cstdint>

#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "tooling/kernel/calculation/MtlPlaneLinking.h"

enum MtlOffsetCutCode : int32_t {
    kOffsetCutDone = 0,
    kOffsetCutNoDistance = 8,
    kOffsetCutNegativeDistance = 9,
    // The offset left nothing (the surface is narrower than the distance); only with refill.
    kOffsetCutNothingLeft = 10,
};

struct MtlOffsetCutParameters {
    int32_t distance = 0; // internal units
    bool cornerRounding = false;
    int32_t cornerRadius = 0; // internal units; rounding needs at least 1
    bool refill = true;
    // Only the contour of the selection's start is offset (the others go with the new
    // surface); otherwise every contour is, and both surfaces are separated per outline.
    bool singleContour = true;
    double smoothing = 0.2;
};

// The new surface, or null with the code in `code`.
MtlPartingSurface* OffsetCut(MtlPartingSurface& surface, const MtlOffsetCutParameters& parameters, int32_t& code,
                             MtlNearLineTable* nearLine = nullptr);
