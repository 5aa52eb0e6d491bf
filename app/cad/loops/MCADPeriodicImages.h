#pragma once
// Periodic images of UV points and the seam crossing of a loop segment that jumps across
// the UV rectangle of a periodic surface although it is short in 3D. Image codes are the
// side and corner codes of the rectangle: 0 shifts u by minus its length, 1 plus; 2 and 3
// shift v alike; the corners 4 (-u, -v), 5 (+u, -v), 6 (+u, +v) and 7 (-u, +v).
#include <cstdint>

#include "cad/surfaces/MCADSurface.h"
#include "cad/surfaces/MCADUVRectangle.h"

struct MCADSeamCrossing {
    MCADPoint3 m_point3D;
    MCADUV m_pointUV;
    int32_t m_imageCode = 0;
    // The crossing point was computed: a side was crossed and the segments meet.
    bool m_found = false;
};

// The image of `point` for the code; any other code leaves it unchanged.
void ShiftToPeriodicImage(const MCADUVSurfaceLimits& limits, const MCADUV& point, MCADUV& out, int32_t code);
// The image of p nearest to r, p itself included, over the periodic directions only; ties
// keep p, then the lower code.
void FindNearestPeriodicImage(const MCADUVSurfaceLimits& limits, MCADUV& out, const MCADUV& p, const MCADUV& r);
// Which image of A continues the segment from B in 3D (A3, B3 the surface counterparts of
// the two ends): among the periodic sides and corners A's step towards B points at, the
// image whose midpoint with B lies nearest to the 3D segment (a near tie by the shorter
// UV segment). For a side the record also gets where the segment from B to that image
// meets the side. False without a surface or a candidate.
bool FindSeamCrossing(MCADSeamCrossing& record, const MCADUV& a, const MCADUVSurface* surface, const MCADUV& b,
                      const MCADPoint3& a3, const MCADPoint3& b3);
// Where the segments p0-p1 and q0-q1 meet (ends included); false when they are parallel
// or do not meet.
bool SegmentIntersectionPoint(const MCADUV& p0, const MCADUV& p1, const MCADUV& q0, const MCADUV& q1, MCADUV& out);
