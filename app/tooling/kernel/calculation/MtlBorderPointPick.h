#pragma once
// A click on a parting line: the segment of a surface's border nearest to the click, the
// point there (an end when the click lands within 0.05 mm of it, else a new point) and the
// height the click gives it.
#include <cstdint>
#include <optional>

#include "kernel/field2d/surfaces/MtlPartingSurface.h"

struct MtlBorderSegmentPick {
    MtlPartingBorderPoint* from = nullptr; // the segment runs from here to its successor
    double t = 0;
    double distance = 0;
};

// The nearest segment in XY; at equal distance the smaller t, then the first found.
// Segments of no length are never nearest.
std::optional<MtlBorderSegmentPick> NearestBorderSegment(MtlPartingSurface& surface, double x, double y);

// The point at (x, y) on the surface's border, taken or inserted (kind "inserted"), with the
// height set (and given to the points linked with it); null when no segment lies closer
// than `radius`.
MtlPartingBorderPoint* PickBorderPointAndSetHeight(MtlPartingSurface& surface, double x, double y, int32_t height,
                                                   bool newElement, double radius);
// The same on the list's surfaces in order, the first that takes the click; never on a new
// element. The surface found is written to `picked` when given.
MtlPartingBorderPoint* PickBorderPointAndSetHeight(MtlPartingSurfaceList& list, double x, double y, int32_t height,
                                                   double radius, MtlPartingSurface** picked = nullptr);
