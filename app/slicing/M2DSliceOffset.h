#pragma once
// Offset of a slice's contour layer through the 2D kernel's contour offsetter.
#include <cstdint>

#include "slicing/layers/M2DSlice.h"

// How the offsetter turns corners: round with the integer as chord tolerance, or sharp with
// the real as miter ratio (chord tolerance 1000).
struct OffsetSliceContoursOptions {
    bool roundCorners = false;
    int32_t chordTolerance = 1000;
    double miterRatio = 2.0;
};

// The source's contours (with their closed and outer flags) offset by the signed distance in
// internal units (positive: to the right of each edge, shrinking clockwise outlines) replace
// the target's; source and target may be one layer. Without options the offsetter keeps its
// defaults. When every source contour has the same vector type the results take it, else
// the target's default. True.
bool OffsetSliceContours(const OffsetSliceContoursOptions* options, const M2DSliceContourLayer& source,
                         M2DSliceContourLayer& target, int32_t distance);
