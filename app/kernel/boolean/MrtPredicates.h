#pragma once
// Exact orientation of three kernel points in a graph's projection, behind a double filter;
// the order of two constraints across the sweep line; small exact helpers on mesh points.
#include <cstdint>

#include "kernel/boolean/arrangement/MrtGraphPlane.h"

struct MStlPoint;
struct MStlTriangle;
class MrtRationalStlPoint;
class mrt_constraint;

// D(p0, p1, p2) = du2 dv1 - du1 dv2 with du_i = p_i.u - p0.u, dv_i = p_i.v - p0.v: +1 when
// the points turn clockwise (u to the right, v up), -1 counter-clockwise, 0 collinear.
int MrtOrientation(int u, int v, const MrtRationalStlPoint& p0, const MrtRationalStlPoint& p1,
                   const MrtRationalStlPoint& p2);
// The same from the points' homogeneous forms, without the filter.
int MrtOrientationExact(int u, int v, const MrtRationalStlPoint& p0, const MrtRationalStlPoint& p1,
                        const MrtRationalStlPoint& p2);
// The filter alone: the sign of D when the double evaluation settles it, else kMrtUndecided.
constexpr int kMrtUndecided = 2;
int MrtOrientationFilter(int u, int v, const MrtRationalStlPoint& p0, const MrtRationalStlPoint& p1,
                         const MrtRationalStlPoint& p2);
// -D/2 in doubles (counter-clockwise positive) as a trapezoid sum; `magnitude` the largest
// absolute value met on the way.
double MrtOrientationApprox(const MrtRationalStlPoint& p0, const MrtRationalStlPoint& p1,
                            const MrtRationalStlPoint& p2, int u, int v, double& magnitude);
// The sign of -D: from the double value when it is clearly away from zero, else exact.
int MrtOrientationQuick(int v, const MrtRationalStlPoint& p0, const MrtRationalStlPoint& p1,
                        const MrtRationalStlPoint& p2, int u);
// 0 when q is a or b (the same object), else MrtOrientation(u, v, a, b, q).
int MrtOrientationOffEnds(const MrtRationalStlPoint& q, const MrtRationalStlPoint& a, const MrtRationalStlPoint& b,
                          const MrtGraphPlane& g);
int MrtOrientationOffEnds(const MrtRationalStlPoint& q, const mrt_constraint& s, const MrtGraphPlane& g);

// -1 when q lies entirely above p along v, +1 entirely below, 0 when the extents overlap.
int MrtCompareVRanges(const mrt_constraint& p, const mrt_constraint& q, const MrtGraphPlane& g);
// p lies below q where both cross the sweep line: the order of the sweep-status sets.
bool MrtStatusLess(const mrt_constraint& p, const mrt_constraint& q, const MrtGraphPlane& g);
// The same for two constraints that share their first or their second constraint point.
bool MrtStatusLessSharedEnd(const mrt_constraint& p, const MrtGraphPlane& g, const mrt_constraint& q);

// n = (B - A) x (C - A) in 64 bits; exact for coordinates within +-2^30.
void MrtTriangleNormal(const MStlPoint* a, const MStlPoint* b, const MStlPoint* c, int64_t& nx, int64_t& ny,
                       int64_t& nz);
void MrtTriangleNormal(const MStlTriangle& t, int64_t& nx, int64_t& ny, int64_t& nz);
// (B - A) x (C - A) is zero, decided exactly.
bool MrtCollinear(const MStlPoint* a, const MStlPoint* b, const MStlPoint* c);
// How many of s's vertices (by identity) are vertices of t.
int MrtSharedVertexCount(const MStlTriangle& s, const MStlTriangle& t);
// A mesh point's coordinate on an axis (0 x, 1 y, 2 z).
int32_t MrtCoordinate(const MStlPoint& p, int axis);
// The sign of (b - a) x (c - a) on the axes u, v, exact: positive counter-clockwise (the
// opposite of MrtOrientation's).
int MrtIntegerCross2D(const MStlPoint& a, const MStlPoint& b, const MStlPoint& c, int u, int v);
inline int MrtSign64(int64_t value)
{
    return (value > 0) - (value < 0);
}
