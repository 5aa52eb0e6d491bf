#pragma once
// Cuts a 2D region into the cells of a regular grid: a subclass adds the region's boundary
// contours, the operator lays a sheared lattice of grid lines over the region's extent,
// keeps the grid lines inside the region and hands back the planar subdivision (boundary
// plus inner grid lines, every line with winding 0, every inner grid line as a pair of
// opposite lines).
#include <cstdint>
#include "kernel/polygon2d/M2dBoolean.h"

class M2dGridOperator : public M2dBoolean {
public:
    M2dGridOperator();
    ~M2dGridOperator() override;

    // AddRegion, the grid lines, the run, then TakeResult. False (and no TakeResult) when
    // the spacing is not positive or the lattice would exceed maxLatticePoints.
    virtual bool Build();
    // Adds the region's boundary lines (clockwise around the region).
    virtual void AddRegion() = 0;
    // Reads the subdivision from the graph.
    virtual void TakeResult() = 0;

    // The grid-space extent of the graph's points, snapped outward to the spacing.
    void ComputeGridRange();
    // False when nothing could be added (see Build).
    bool AddGridLines();
    // Lattice point (u, v) in region coordinates, each coordinate truncated.
    void FromGrid(int64_t u, int64_t v, int32_t& x, int32_t& y) const;

    int32_t spacingU;
    int32_t spacingV;
    int32_t minU = 0;
    int32_t maxU = 0;
    int32_t minV = 0;
    int32_t maxV = 0;
    bool noDiagonals = false;
    // u = x + 0.5 y, v = y, and back.
    double toGrid[2][2] = {{1.0, 0.5}, {0.0, 1.0}};
    double fromGrid[2][2] = {{1.0, -0.5}, {0.0, 1.0}};
    // Guards against a region far larger than its spacing.
    uint64_t maxLatticePoints = uint64_t(1) << 24;
};
