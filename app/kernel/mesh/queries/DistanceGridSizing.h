#pragma once
// Sizing of the volumetric distance grids (shrink wrap, hollowing, offset) and the memory
// they need, worked out before the operation runs so the dialog can warn the user.
// Lengths are internal units unless named otherwise.
#include <cstdint>
#include "kernel/geometry/MMPoint.h"

class MStlBase;
struct ShrinkWrapOperatorRecord;

// Megabytes (2^20 bytes) of the shrink-wrap grid for the record's mesh, distance and cell
// size. A record without a mesh, or a mesh without points, needs none (0); a cell size
// below one unit cannot be sized and gives +infinity.
double EstimateShrinkWrapMemory(const ShrinkWrapOperatorRecord& settings);

// Integer bounding box of every point of the mesh; without points, low is INT_MAX and
// high INT_MIN on every axis.
void GetMeshPointBox(MStlBase& mesh, MMPoint3d<int32_t>& high, MMPoint3d<int32_t>& low);

// Half the length of (b - a) x (c - a), in double so that no coordinate product overflows.
double GetIntTriangleArea(const MMPoint3d<int32_t>& a, const MMPoint3d<int32_t>& b, const MMPoint3d<int32_t>& c);

struct HollowGridSize {
    float scale = 0.0f;          // cells per internal unit (1 / cell size)
    float cellSizeMm = 0.0f;     // cell size / 10000
    int32_t margin = 0;          // in cells
    int16_t distanceUnit = 0;    // the value that stands for the wall thickness
    int16_t unitsPerCell = 0;
    int32_t grid[3] = {0, 0, 0}; // cells per axis
    int32_t longest = 0;         // cells along the longest axis
};

// The hollowing grid for a box of `size`, wall thickness `thickness` (negative: inwards)
// and `cellSize`. Grid sizes that do not fit in 32 bits become INT_MAX, all four together.
// False, with `out` cleared, when the cell size is not positive.
bool SizeHollowGrid(const int32_t size[3], int32_t thickness, int32_t cellSize, HollowGridSize& out);
