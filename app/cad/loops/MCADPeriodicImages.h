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
// An end of a0-a1 that is exactly an end of b0-b1 (a0 tried first, each against b0, then b1).
bool SharedSegmentEndpoint(const MCADUV& a0, const MCADUV& a1, const MCADUV& b0, const MCADUV& b1, MCADUV& out);
// Where the segments a0-a1 and b0-b1 meet: a shared end; else, when the tolerant segment test
// finds them meeting, the crossing of their lines or, for parallel ones, the first end lying
// strictly inside the other's u range, then v range (a0, a1, b1, b0). False when they do not.
bool SegmentIntersectionPoint(const MCADUV& a0, const MCADUV& a1, const MCADUV& b0, const MCADUV& b1, MCADUV& out);
