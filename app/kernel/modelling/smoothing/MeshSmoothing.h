#pragma once
// Volume-keeping smoothing of a triangle mesh: alternating shrink and inflate steps over
// each point's ring of neighbours (so the surface loses its noise but not its size), then
// a correction that gives the mesh back the volume it had. An open mesh's volume is the
// one it encloses together with cones from the centroid of its open edges' points. Points
// on open or non-manifold edges stay where they are; in marked mode only points whose
// triangles are all marked move, so the marked region joins the rest without a seam.
#include <cstdint>
#include <functional>

class MStlBase;

struct MeshSmoothingParameters {
    int32_t iterations = 3;  // rounds of smoothing
    double strength = 0.5;   // 0 (nothing moves) to 1 (strongest)
    bool markedOnly = false; // only the marked triangles
    // A step that would turn a triangle over is taken back at that triangle's points.
    bool avoidInvertedTriangles = false;
    // Points on open edges stay; otherwise they slide along their open edge. Points on
    // non-manifold or inconsistently wound edges stay either way.
    bool skipBadEdges = true;
    // The points of every edge whose two triangles turn by more than `featureAngle`
    // (degrees) stay, so a part keeps its sharp edges and corners.
    bool keepSharpEdges = false;
    double featureAngle = 30;
    // Points move only across the surface (along their normal) by the curvature of their
    // ring, so the triangles keep their layout on the surface; otherwise they also even
    // out along it.
    bool curvatureFlow = false;
};

enum class MeshSmoothingResult {
    Smoothed,
    Unchanged, // nothing could move (no triangles, strength 0, every point held)
    Cancelled, // `progress` said stop: the mesh is as it was
};

// `progress` gets the fraction done (0 to 1) between steps and returns false to stop.
// The mesh is written only once, at the end, so a stop leaves it untouched.
MeshSmoothingResult SmoothMesh(MStlBase& mesh, const MeshSmoothingParameters& parameters,
                               const std::function<bool(double)>& progress = {});
