#pragma once
// A regular grid of integer-sized cells over a box, and the walk over exactly
// the cells a triangle passes through (conservative surface voxelisation).
#include "kernel/geometry/MMPoint.h"

#include <cstdint>

struct CellGrid {
    int32_t count[3] = {1, 1, 1};
    int32_t size[3] = {1, 1, 1};
    int32_t start[3] = {0, 0, 0};
    int32_t end[3] = {0, 0, 0};
    // Every triangle and every slab is widened by these (0 after InitCellGrid).
    double margin[3] = {0.0, 0.0, 0.0};
};

// Lays the grid over [lower, upper], centred on the box. A size below 1 counts
// as 1.
void InitCellGrid(const MMPoint3d<int32_t>& upper, CellGrid& grid, const MMPoint3d<int32_t>& lower, int32_t sizeX,
                  int32_t sizeY, int32_t sizeZ);

// The cell of coordinate x along an axis, clamped to the grid.
int32_t CellOfCoordinate(const CellGrid& grid, int axis, double x);

// Bounding box (min x, y, z, max x, y, z) of the part of triangle a, b, c
// inside [low, high]; the empty box is (+inf, +inf, +inf, -inf, -inf, -inf).
void ClipTriangleToBox(double box[6], const MMPoint3d<double>& a, const MMPoint3d<double>& b,
                       const MMPoint3d<double>& c, const double low[3], const double high[3]);

struct TriangleCellIterator {
    CellGrid grid;
    // Outer, middle and inner axis (smallest extent outermost).
    uint8_t axisOrder[3] = {0, 1, 2};
    MMPoint3d<double> corners[3];
    int32_t first[3] = {0, 0, 0};
    int32_t last[3] = {0, 0, 0};
    // -1, -1, -1 once the walk is over.
    int32_t current[3] = {-1, -1, -1};

    bool AtEnd() const { return current[0] < 0; }
};

void BeginTriangleCells(const MMPoint3d<double>& c, const MMPoint3d<double>& b, TriangleCellIterator& it,
                        const CellGrid& grid, const MMPoint3d<double>& a);
void NextTriangleCell(TriangleCellIterator& it);
void CopyTriangleCellIterator(TriangleCellIterator& to, const TriangleCellIterator& from);
