#pragma once
// Where two operand triangles meet, decided exactly: the contact that their shared vertices
// explain, the segment in which their planes cut both, and the constraints and
// intersection-edge records it leaves in both planar graphs. Coordinates of the operand
// vertices lie within +-(2^29 - 1), which the operator checks before a run; within that
// range every plane test fits 128-bit integers.
#include <cstdint>
#include <memory>
#include <set>

#include "kernel/boolean/arrangement/MrtGraphPlane.h"
#include "kernel/boolean/numbers/MrtRationalStlPoint.h"

struct MStlPoint;
struct MStlTriangle;
class MrtPlanarGraph;
class MrtIntersectionContext;
class mrt_constraint;
class mrt_constraint_point;
struct MrtIntersectionEdge;

// One end of the segment in which a plane cuts a triangle.
struct MrtCutEndpoint {
    uint8_t mask = 0; // bit i: on edge i of its own triangle; two bits: at their common vertex
    std::unique_ptr<MrtRationalStlRationalPoint> created; // a new point inside an edge
    MrtRationalStlPoint* vertex = nullptr;                 // the kernel point of a vertex
    // Where `created` belongs among the stored points, when it was looked up beforehand, and
    // the point then in front of that place; `stored` is the equal point found there, which
    // stands for it.
    MrtPointSet::const_iterator place{};
    bool placed = false;
    const MrtRationalStlPoint* before = nullptr;
    MrtRationalStlPoint* stored = nullptr;

    MrtRationalStlPoint* GetPoint() const { return vertex ? vertex : created.get(); }
    bool IsVertex() const { return vertex != nullptr; }
    // 0, 1, 2 for a point inside that edge, 3 at a vertex (0 without a mask).
    int GetLocation() const;
};

// Triangles in a stable order: by operand, then by mask index.
struct MrtTriangleOrder {
    bool operator()(const MStlTriangle* a, const MStlTriangle* b) const;
};
// The triangles whose open edges the other triangle touches (the can-be-booleaned check).
using MrtTriangleCollector = std::set<MStlTriangle*, MrtTriangleOrder>;

// The sign of n . (p - V0) for the graph's plane.
int MrtPlaneSide(const MStlPoint& p, const MrtGraphPlane& g);

// The point where the line through p and q meets the graph's plane (the line must cross it).
std::unique_ptr<MrtRationalStlRationalPoint> MrtEdgePlaneIntersection(const MStlPoint& p, const MStlPoint& q,
                                                                      const MrtGraphPlane& g);
// The point where the line through p and q meets the plane through a, b and c.
std::unique_ptr<MrtRationalStlRationalPoint> MrtLinePlaneIntersection(const MStlPoint& a, const MStlPoint& b,
                                                                      const MStlPoint& c, const MStlPoint& p,
                                                                      const MStlPoint& q);

// The segment in which the other graph's plane cuts the graph's triangle, whose vertices
// have the given sides of that plane (not all equal): `first` where the boundary, walked
// V0 V1 V2, passes from the negative to the positive side, `second` where it passes back.
// `proper` is 1 when the triangle passes through the plane or has an edge in it, 0 when it
// only touches it at a vertex.
void MrtCutTriangleByPlane(const MrtIntersectionContext& ctx, const int sides[3], MrtCutEndpoint& first,
                           MrtCutEndpoint& second, const MrtPlanarGraph& graph, int& proper,
                           const MrtGraphPlane& other);

// The orientation of p to edge i (V_i to V_i+1) of the graph's triangle in its projection,
// as MrtOrientation reports it.
int MrtOrient2D(const MrtIntersectionContext& ctx, const MrtPlanarGraph& g, int edge, const MrtRationalStlPoint& p);
// -1 strictly inside, 1 .. 3 inside edge 0 .. 2, 10 + j at vertex j, 4 outside (also for
// every point of a triangle whose projection is degenerate).
int MrtClassifyPointInGraph(const MrtIntersectionContext& ctx, const MrtPlanarGraph& g, const MrtRationalStlPoint& p);
// Copies a constraint of a coincident graph into g when both its ends lie in g's triangle
// and not both at vertices; the copy carries the copy marker as its generator.
void MrtClipConstraintToGraph(const MrtIntersectionContext& ctx, MrtPlanarGraph& g, const mrt_constraint& c);
// A constraint point with location 3 that lies on an edge's line of the graph's triangle
// (and not at a vertex) takes that edge's location; the last such edge wins.
void MrtLocateConstraintPointOnEdge(const MrtIntersectionContext& ctx, const MrtPlanarGraph& g,
                                    mrt_constraint_point& cp);

// Edge i of t is used a different number of times in its two directions.
bool MrtIsUnbalancedEdge(const MStlTriangle& t, int edge);
// Edge `edge` of t touches `other` in the projection on (u, v).
bool MrtEdgeTouchesTriangle2D(int edge, const MStlTriangle& t, const MStlTriangle& other, int u, int v);

// True when the pair needs no intersection work: the same triangle twice (then each graph
// records the other as coincident), neighbours that do not fold onto each other, or
// triangles that only meet at their shared vertex.
bool MrtIsTrivialContact(const MrtIntersectionContext& ctx, MrtPlanarGraph& a, MrtPlanarGraph& b);
// The same answer for two distinct triangles that share one or two corners, without their
// graphs: a pair it accepts can be dropped before any graph is made for it. `shared` is
// MrtSharedVertexCount(a, b), which the caller has already. Only reads.
bool MrtIsPlainNeighbourContact(const MrtIntersectionContext& ctx, const MStlTriangle& a, const MStlTriangle& b,
                                int shared);

// What the exact test of a pair finds before anything is recorded: whether the triangles
// lie apart, in one plane, or meet in a segment, with that segment's ends (new points not
// yet stored) and what recording it needs. Finding it only reads the graphs' planes and
// triangles, so pairs may be cut on several threads (each with its own pool current) and
// recorded afterwards on one, in their order.
struct MrtPairCut {
    enum Kind : uint8_t { kApart, kCoplanar, kSegment };
    Kind kind = kApart;
    bool startTie = false, endTie = false;
    uint8_t labelA = 0, labelB = 0;
    int8_t startIndex = 0, endIndex = 0; // of R0 .. R3: B's cut R0 R1, A's cut R2 R3
    int8_t direction = 0;
    int8_t properA = 0, properB = 0;
    int sidesA[3] = {0, 0, 0}, sidesB[3] = {0, 0, 0};
    MrtCutEndpoint start, end;
};
void MrtCutTrianglePair(const MrtIntersectionContext& ctx, const MrtPlanarGraph& a, const MrtPlanarGraph& b,
                        MrtPairCut& cut);
// Looks up where the cut's new points belong among the stored points, so that recording it
// searches little. Only reads the exact mesh: it may run on several threads while nothing is
// stored, and the places stay usable (if less exact) after other points are stored.
void MrtPlaceCutPoints(const MrtIntersectionContext& ctx, MrtPairCut& cut);
// Records a cut found for a and b (as MrtIntersectTrianglePair does; the cut's new points
// are taken).
MrtIntersectionEdge* MrtRecordTrianglePair(MrtIntersectionContext& ctx, MrtPlanarGraph& a, MrtPairCut& cut,
                                           int& coplanar, MrtTriangleCollector* collector, MrtPlanarGraph& b);

// Intersects the triangles of a and b; records the segment as a constraint in both graphs
// and returns the intersection-edge record this call added, if any. A coplanar pair sets
// `coplanar` and goes to MrtIntersectCoplanarPair. With a collector nothing is recorded: the
// triangles whose unbalanced edges the other one touches are collected instead.
MrtIntersectionEdge* MrtIntersectTrianglePair(MrtIntersectionContext& ctx, MrtPlanarGraph& a, int& coplanar,
                                              MrtTriangleCollector* collector, MrtPlanarGraph& b);
