#pragma once
// Closest points of two 3D segments and a strict order of triangles by their corners, for
// the remeshing operators.
#include <cstdint>
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/geometry/MMPoint.h"

// Parameters s on Q0 -> Q1 and u on P0 -> P1 of the closest points of the two lines (not
// clamped). Lines whose determinant is below 2^-26 count as parallel: the shorter
// segment's start is projected on the other line and its own parameter is 0.
void SegmentClosestParameters(const MMPoint3d<double>& p0, double& u, const MMPoint3d<double>& q0, double& s,
                              const MMPoint3d<double>& q1, const MMPoint3d<double>& p1);

// Squared distance of segment B0 -> B1 and segment A0 -> A1 through their closest-point
// parameters, each clamped to its segment on its own; `pointOnB` (when not null) receives
// the point on B0 -> B1.
double SegmentSquaredDistance(const MMPoint3d<double>& a1, MMPoint3d<double>* pointOnB, const MMPoint3d<double>& b1,
                              const MMPoint3d<double>& b0, const MMPoint3d<double>& a0);

// Strict order of triangles by their corners 0, 1, 2: at the first corner that differs,
// A comes first when B's corner is smaller by x, then y, then z.
template <class Pt>
bool TriangleCornersLess(const Pt* const a[3], const Pt* const b[3])
{
    for (int k = 0; k < 3; ++k) {
        const Pt& p = *a[k];
        const Pt& q = *b[k];
        if (p.x != q.x)
            return q.x < p.x;
        if (p.y != q.y)
            return q.y < p.y;
        if (p.z != q.z)
            return q.z < p.z;
    }
    return false;
}

inline bool TriangleCornersLess(const MStlTriangle* a, const MStlTriangle* b)
{
    return TriangleCornersLess<MStlPoint>(a->points, b->points);
}
