#pragma once
// Adding a layer to the triangle over three field points.
#include <cstdint>
#include "kernel/field2d/M2dField.h"

// The record, with the heights given in the order of the points, on the triangle over
// them, found (whichever corner it starts at) or made; NONE when two points coincide.
// The search starts at the point with the fewest triangles.
uint32_t AddRecordOver(M2dField& f, const uint32_t points[3], const int32_t heights[3], const M2dFieldZData& record);
