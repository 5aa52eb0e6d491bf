#pragma once
// Computed positions as mesh points: every coordinate truncated toward zero, and a position
// that has no 32-bit coordinates (NaN, or beyond the range) makes no point at all, so the
// triangles that would need it are left out rather than bent onto the range's edge.
#include <cmath>
#include <cstdint>
#include "kernel/mesh/core/MStlBase.h"

// False when a coordinate is NaN or truncates outside the int32 range.
inline bool TruncateToMeshCoordinates(const double xyz[3], int32_t out[3])
{
    for (int k = 0; k < 3; ++k) {
        const double t = std::trunc(xyz[k]);
        if (!(t >= -2147483648.0 && t <= 2147483647.0))
            return false;
        out[k] = int32_t(t);
    }
    return true;
}

// The mesh point at the truncated position, found or added; null when there is none.
inline MStlPoint* AddTruncatedPoint(MStlBase& mesh, double x, double y, double z)
{
    const double xyz[3] = {x, y, z};
    int32_t at[3];
    return TruncateToMeshCoordinates(xyz, at) ? mesh.AddPoint(at[0], at[1], at[2]) : nullptr;
}
