#pragma once
// Two triangles in one plane: each is cut along the part of the other's boundary that lies
// in it, decided with integer orientations in the first graph's projection; only crossing
// points of two edges are rational.
#include <memory>

#include "kernel/boolean/arrangement/MrtGraphPlane.h"
#include "kernel/boolean/numbers/MrtRationalStlPoint.h"

struct MStlPoint;
class MrtPlanarGraph;
class MrtIntersectionContext;
class mrt_constraint_point;

// Adds to g1 the parts of g0's triangle edges inside g1's triangle and to g0 those of g1's,
// in g0's projection; graphs that receive a constraint record each other as partners.
void MrtIntersectCoplanarPair(const MrtIntersectionContext& ctx, MrtPlanarGraph& g0, MrtPlanarGraph& g1);

// The point where segment p1 p2 crosses segment q1 q2, both in the graph's plane, found in
// its projection; null when they are parallel there.
std::unique_ptr<MrtRationalStlRationalPoint> MrtEdgeEdgeIntersection2D(const MStlPoint& p1, const MStlPoint& p2,
                                                                       const MrtGraphPlane& g, const MStlPoint& q1,
                                                                       const MStlPoint& q2);

// A constraint between a and b (a first when `aFirst`) in `target`, lying along edge
// `edge` of the other graph's triangle, which becomes its generator; the graphs become
// partners.
void MrtAddCoplanarConstraint(mrt_constraint_point* a, mrt_constraint_point* b, MrtPlanarGraph& target,
                              MrtPlanarGraph& other, int edge, bool aFirst);

// Each graph lists the other once more unless it is already the last entry.
void MrtRecordCoplanarPartners(MrtPlanarGraph& x, MrtPlanarGraph& y);
