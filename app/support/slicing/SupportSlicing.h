#pragma once
// What the support code takes of the slicer and the contour helpers.
#include <cstdint>
#include "kernel/polygon2d/ContourLayer.h"

class M2DSlice;
class MStlBase;
class MSupport;

// The mesh cut with the horizontal plane at the height: its contours (closed and open)
// replace the layer's. The mode word is kept for callers; every mode cuts the same way.
bool SliceCompactMesh(uint32_t mode, int32_t height, MStlBase* mesh, CONTOUR_LAYER& layer);

// Each contour's outer flag: 1 when its trapezoid sum is 0 or more (also without points).
void SetContourOrientationFlags(MIntBorder& border);

// The box of all supports of the structure: x, y, z minimum and maximum in the order
// minX, maxX, minY, maxY, minZ, maxZ; each minimum above its maximum when there are none.
void GetSupportsBoundingBox(MSupport& supports, int32_t box[6]);
