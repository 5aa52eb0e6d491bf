#pragma once
// The shape builder's ring arithmetic: how many chords an arc needs, and the frame in which
// a tube's cross-section ring is laid at a point of its path.
#include <cstdint>

#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/shapes/MMArc.h"

// Chords for an arc of `angle` (radians) and `radius` so that no chord strays more than
// `tolerance` from the arc: 1 for a radius of 0, a tolerance of 0 counts as 1.0. A
// tolerance beyond the circle's width asks for the fewest chords, never fewer than 1; a
// tolerance too fine for the radius cannot ask for more than kMaxArcChords.
constexpr uint32_t kMaxArcChords = uint32_t(kMaxArcSegments);
uint32_t ChordCountForArc(double angle, double radius, double tolerance);

// Where a cross-section ring sits: its centre, the in-plane axis u (stretched by the mitre
// so that the tube keeps its radius across a bend) and the bend axis v.
struct MPositionDirection {
    double position[3] = {0, 0, 0};
    // Row by row; column 0 is u, column 1 is v, column 2 is not used.
    double matrix[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};

    MMPoint3d<double> U() const { return {matrix[0][0], matrix[1][0], matrix[2][0]}; }
    MMPoint3d<double> V() const { return {matrix[0][1], matrix[1][1], matrix[2][1]}; }
};

// The frame at path point `point` between its neighbours; `previous` is null at the start
// of an open path and `next` at its end. Without a direction (a lone point, or a neighbour
// on the point itself) both axes stay zero; so does u where the path runs along z.
MPositionDirection ComputeSweepFrame(const MMPoint3d<double>* previous, const MMPoint3d<double>& point,
                                     const MMPoint3d<double>* next);
