#pragma once
// Flat ribbons of triangles along the tops of near-vertical walls: the edges where walls
// meet upward-facing surfaces (the wireframe selection's vertical mode) each get a strip
// that reaches a width outwards (on the side the walls face), a width inwards and a length
// past both ends, horizontal across the edge and following its height along it.
#include <cstdint>

class MStlBase;

struct WallRibbonParameters {
    // Target kinds that take ribbons: a mesh, a mesh whose new triangles are marked, a
    // surface (its mesh receives the points).
    enum TargetKind : int32_t { TARGET_MESH = 1, TARGET_MARKED_TRIANGLES = 12, TARGET_SURFACE = 13 };

    // A triangle is a wall when |n.z| of its unit normal is below sin(wallAngle) (degrees).
    double wallAngle = 2.0;
    double outwardWidth = 10000; // internal units, on the side the wall faces
    double inwardWidth = 3000;   // on the other side
    double endExtension = 1000;  // past each end of the edge
    // Also the edges whose triangles are all walls.
    bool includeWallOnlyEdges = false;
    // Skip an edge when one of its wall triangles rises above it.
    bool topEdgesOnly = false;
    // An MStlBase for kinds 1 and 12, an MStlSurface for kind 13; other kinds receive nothing.
    void* target = nullptr;
    int32_t targetKind = 0;
    MStlBase* mesh = nullptr;
};

// False when the edge selection fails (no mesh); true otherwise, also when no edge was
// chosen or the target takes no ribbons.
bool BuildWallRibbons(const WallRibbonParameters& parameters);
