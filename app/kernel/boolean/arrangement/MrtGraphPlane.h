#pragma once
// What the exact constructions and predicates read of a triangle's planar graph
// (MrtPlanarGraph): the triangle's first vertex, its integer normal (V1 - V0) x (V2 - V0)
// and the two kept axes.
#include <cstdint>

struct MStlPoint;

struct MrtGraphPlane {
    const MStlPoint* origin = nullptr; // the triangle's first vertex
    int64_t normal[3] = {0, 0, 0};
    uint8_t projection = 4; // bits 0-1 the first kept axis u, bits 2-3 the second v (0 x, 1 y, 2 z)

    int U() const { return projection & 3; }
    int V() const { return (projection >> 2) & 3; }
    // The dropped axis.
    int D() const { return 3 - U() - V(); }
};
