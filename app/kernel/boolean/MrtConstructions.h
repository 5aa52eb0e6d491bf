#pragma once
// Exact points where the cuts of a triangle cross: each construction returns a new rational
// point from the current pool (W positive, intervals computed) that the caller owns. Every
// temporary goes back to the pool, also when an allocation failure unwinds.
#include <memory>

#include "kernel/boolean/arrangement/MrtGraphPlane.h"
#include "kernel/boolean/numbers/MrtRationalStlPoint.h"

struct MStlPoint;

// The point (x/w, y/w, z/w) for w != 0, sign of w made positive.
std::unique_ptr<MrtRationalStlRationalPoint> MrtMakeRationalPoint(__int128 x, __int128 y, __int128 z, __int128 w);

// The point where plane(A), plane(B) and the graph's plane meet; the three planes must meet
// in one point.
std::unique_ptr<MrtRationalStlRationalPoint> MrtIntersectThreePlanes(const MStlPoint* const a[3],
                                                                     const MStlPoint* const b[3],
                                                                     const MrtGraphPlane& g);

// The crossing of P1-P2 and Q1-Q2, four points of the graph's plane whose projections cross
// properly, found in the projection and lifted onto the plane.
std::unique_ptr<MrtRationalStlRationalPoint> MrtIntersectConstraintSegments(const MrtGraphPlane& g,
                                                                            const MrtRationalStlPoint& p1,
                                                                            const MrtRationalStlPoint& p2,
                                                                            const MrtRationalStlPoint& q1,
                                                                            const MrtRationalStlPoint& q2);
