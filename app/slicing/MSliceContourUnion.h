#pragma once
#include "slicing/layers/M2DSlice.h"

// The union of the layer's closed contours (with an open contour: of the whole layer), run
// per group of contours whose boxes overlap; a contour that overlaps no other stays as it is.
void UniteOverlappingContours(M2DSliceContourLayer& layer);
