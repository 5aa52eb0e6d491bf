#pragma once
// Closest points of triangles and segments to a query point, with squared
// distances and barycentric or segment parameters.
#include "kernel/geometry/MMPoint.h"

// Squared distance from p to the triangle with base corner b and corners v1,
// v2; when `weights` is not null it receives (wB, wV1, wV2) of the closest
// point (summing to 1).
double GetPointTriangleDistance2(const MMPoint3d<double>& b, const MMPoint3d<double>& p, const MMPoint3d<double>& v1,
                                 const MMPoint3d<double>& v2, double* weights);
// The closest point of segment a-c to p; returns the unclamped parameter of p
// along a->c (0.5 for a segment shorter than 2^-13).
double GetClosestPointOnSegment(const MMPoint3d<double>& p, const MMPoint3d<double>& a, const MMPoint3d<double>& c,
                                MMPoint3d<double>& out);
// Squared distance from p to the segment a-c.
double GetPointSegmentDistance2(const MMPoint3d<double>& a, const MMPoint3d<double>& p, const MMPoint3d<double>& c);
