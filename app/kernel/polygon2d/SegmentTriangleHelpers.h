#pragma once
// Closest points of two 3D segments and a strict order of triangles by their corners, for
// the remeshing operators (the line parameters themselves live in VectorMath).
#include <cstdint>
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/VectorMath.h"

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
