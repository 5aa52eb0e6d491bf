#pragma once
// The graphs of a mesh M trimmed by another mesh O after M's triangles were: every graph
// edge is split where it crosses O's triangles, each piece is classified inside, outside or
// on O's surface, and the graph keeps the pieces of the side asked for. Crossing points
// become points of M (rounded half away from zero).
#include "kernel/geometry/MMPoint.h"

class MStlBase;
class MStlGraph;
struct MStlTriangle;

struct GraphTrimContext {
    MStlBase* mesh = nullptr;  // M: its graphs are trimmed, it receives the crossing points
    MStlBase* other = nullptr; // O: the trimming mesh
    bool keepInside = true;    // keep the pieces inside O
    bool surfaceFlag = false;  // pieces on O's surface are kept when this differs from keepInside
};

// Trims one graph of the context's mesh. An edge that is neither split nor dropped stays
// the same edge.
void TrimGraph(MStlGraph* graph, const GraphTrimContext& context);

// Whether the point lies inside the mesh by the parity of crossings along a ray toward a
// target above the mesh; a ray that passes near an edge of the mesh moves its target along
// a growing square spiral, at most 64 times (the last count decides).
bool IsPointInsideMesh(const MMPoint3d<double>& point, MStlBase* mesh);

enum class SegmentTriangleHit { kNone, kCrossing, kNearEdge, kParallel };

// Segment a-b against a triangle: parallel when the line runs along its plane (the line
// through b along a - b, by the line-plane bound), none when the meeting point lies off the
// segment, near an edge when it lies within 1 of an edge line, else a crossing when it lies
// strictly inside. `at` receives the meeting point.
SegmentTriangleHit TestSegmentTriangle(const MMPoint3d<double>& a, const MMPoint3d<double>& b, const MStlTriangle& t,
                                       MMPoint3d<double>& at);

constexpr int kGraphTrimMaxRayAttempts = 64;
