#pragma once
// The path in which a cutting plane meets a mesh surface, traced element by element
// (vertices, points on edges) from a start vertex to an end vertex. Where the path forks,
// every branch is walked with the elements its own walk visited; the branch that reaches
// the end, and among those the shortest, wins. The walk keeps its branches on an explicit
// stack and one visited set whose entries are taken back when a branch is left, so deep
// paths need neither deep recursion nor a copy of the set per step.
#include <cstdint>
#include <vector>
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/VectorMath.h"

enum : int32_t {
    SURFACE_PATH_ON_EDGE = 0,     // on edge `edge` (corners edge, edge + 1) of `triangle`
    SURFACE_PATH_AT_VERTEX = 1,   // at the mesh point `reference`
    SURFACE_PATH_IN_TRIANGLE = 2, // a free point inside `triangle`
    SURFACE_PATH_FREE = 3,        // a free point without a mesh reference
    SURFACE_PATH_NONE = 4
};

struct MSurfacePathElement {
    void* reference = nullptr;
    MStlTriangle* triangle = nullptr;
    int32_t edge = 0;
    int32_t kind = SURFACE_PATH_NONE;
    MMPoint3d<double> position;

    MStlPoint* Vertex() const { return static_cast<MStlPoint*>(reference); }
    static MSurfacePathElement AtVertex(MStlPoint* p);
};

struct MSurfacePathParameters {
    MMPlaneEquation plane; // value of a point: normal . p + offset
    // A vertex whose plane value is below this (in absolute value) lies on the plane.
    double onSurfaceTolerance = 100;
    // The snapping distance near the end.
    double deviationLimit = 1000;
    MSurfacePathElement startElement;
    MSurfacePathElement endElement;
    // Only triangles of this list are entered; null: any.
    const MStlTriangleList* restrictToOwner = nullptr;
    // Set by the search: the plane through the end with the direction start -> end as its
    // normal, and that direction.
    MMPlaneEquation endPlane;
    MMPoint3d<double> mainDirection;
};

enum : int {
    SURFACE_PATH_FAILED = 0,   // a length limit was exceeded, or the path holds the start alone
    SURFACE_PATH_CAME_BACK = 1, // a walk came back to its start, or ran out after several candidates
    SURFACE_PATH_STUCK = 2,    // a walk ran out after a single candidate, or the end could not be snapped
    SURFACE_PATH_REACHED = 3
};

bool SurfacePathElementsEqual(const MSurfacePathElement& a, const MSurfacePathElement& b);
// Strict order of the visited sets: vertices (by address), free points, points in
// triangles (by triangle), points on edges (by the edge's corner addresses, lower first).
bool SurfacePathElementLess(const MSurfacePathElement& a, const MSurfacePathElement& b);
// A vertex's position, or where an edge's line meets the plane.
MMPoint3d<double> SurfacePathElementPosition(const MSurfacePathElement& e, const MMPlaneEquation& plane);
// (0, 1) -> 0, (1, 2) -> 1, (0, 2) -> 2, else -1.
int EdgeNumberOfCorners(int i, int j);
// The triangle two elements share (the same one, or a neighbour across the edge one of
// them lies on; for two vertices a triangle on their edge), null when none. `samePlace`
// (when not null) is set when they lie on the same edge or at the same vertex.
MStlTriangle* SurfacePathCommonEdge(const MSurfacePathElement& a, const MSurfacePathElement& b, bool* samePlace);
// The path from the start to the end element; returns one of the SURFACE_PATH codes.
int SearchSurfacePath(MSurfacePathParameters& params, std::vector<MSurfacePathElement>& path);
// Moves the path's last element onto the end position: a point on the edge of two vertices,
// a vertex, an edge point or a point inside the triangle the last two elements share.
bool SnapPathEnd(const MSurfacePathParameters& params, std::vector<MSurfacePathElement>& path);
