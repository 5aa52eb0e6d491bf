#pragma once
// The part triangles along a parting line: steep part triangles of a half-field whose
// corners all lie within the search distance of the line and whose edges keep close to
// it. The parting surface pulls their heights onto itself so that the cavity leaves no
// step or sliver where the surface meets the part.
#include <cstdint>
#include <vector>
#include "kernel/field2d/M2dField.h"
#include "kernel/field2d/MtlSingleBorder.h"
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "kernel/field2d/surfaces/MtlSinglePartingSurface.h"

struct MtlNearLineRecord {
    uint32_t triangle = 0; // in the half-field
    const void* nearest[3] = {nullptr, nullptr, nullptr}; // border point nearest each corner, when kept
    int32_t heights[3] = {0, 0, 0}; // the triangle's corner heights when found
};

// Sets the origin of the first record of every listed triangle back to 0 and empties the
// list.
void ForgetNearLine(M2dField& field, std::vector<MtlNearLineRecord>& records);

// The search of one side by its own contours: the side's previous records (`records`) are
// forgotten first, then every near-line triangle of the side's field is listed in
// triangle order (no nearest points kept). `distance` and `angle` (degrees) are taken by
// magnitude; a distance of 0 finds nothing. A side without a field lists nothing.
void SearchSide(const MtlSinglePartingSurface& side, double distance, double angle,
                std::vector<MtlNearLineRecord>& records);

// The sweep itself over the given contours: the nearest border point of every field point
// strictly within `distance` of a segment (null elsewhere), and the near-line triangles.
template <class P>
struct MtlNearLineSearch {
    std::vector<const P*> nearest; // per field point
    std::vector<uint32_t> triangles;
};
MtlNearLineSearch<MtlSingleBorderPoint> FindNearLineTriangles(const M2dField& field, const MtlSinglePartingBorder& border,
                                                              double distance, float steepness);
MtlNearLineSearch<MtlPartingBorderPoint> FindNearLineTriangles(const M2dField& field, const MtlPartingBorder& border,
                                                               double distance, float steepness);

// The near-line records of a parting surface's lower (0) and upper (1) side.
struct MtlSurfaceNearLine {
    std::vector<MtlNearLineRecord> sides[2];
};

// Stores the search values on the surface and searches: a joined surface by its parting
// border in both half-fields (nearest border points kept), otherwise each side by its own
// contours.
void SetNearLineSearch(MtlPartingSurface& surface, float distance, float angle, MtlSurfaceNearLine& records);
// The joined search; nothing at all (earlier records kept) when distance and angle are 0.
void SearchSurface(const MtlPartingSurface& surface, double distance, double angle, MtlSurfaceNearLine& records);
void ForgetNearLine(MtlPartingSurface& surface, MtlSurfaceNearLine& records);
// Pulls the listed triangles' corner heights onto the surface, never away from it: down
// on the lower side, up on the upper. A horizontal fill (applied fill types 4 to 6) gives
// the target from the surface plane, else the nearest border segment's heights at the
// corner's projection. A corner without a target (no nearest point, or a vertical plane)
// keeps its heights.
void PullNearLineHeights(MtlPartingSurface& surface, const MtlSurfaceNearLine& records);
