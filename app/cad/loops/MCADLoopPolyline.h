#pragma once
// The loops of a face as closed integer contours, for the exact 2D boolean: the loops' UV
// box is mapped onto the square [-2500000, 2500000]², every integer point keeps the loop
// point it came from as its data, and after the boolean has changed the contours new
// loops are built from them.
#include "cad/curves/MCAD2DCurve.h"
#include "cad/loops/MCADLoop.h"
#include "cad/surfaces/MCADSurface.h"
#include "kernel/polygon2d/ContourLayer.h"

class MCADLoopPolyline : public MIntBorder {
public:
    static constexpr double kHalfSide = 2500000.0;

    // Fills the polyline (emptied first) with one closed contour per loop that has points:
    // its points after the first, the closing point once, each rounded half away from
    // zero. False when the loops have no UV box.
    virtual bool BuildFromLoops(const MCADLoopList& loops);
    // Replaces the list's loops by one loop of one fin per contour, on `face`, whose UV
    // surface `surface` is: a point from a loop point is a copy of it (with the contour's
    // UV mapped back when `useNewUV`); a point the boolean made is moved into the surface's
    // domain and takes its 3D position from the surface. A closed contour repeats its
    // first point at the end. True when some point was made by the boolean; without a
    // surface the list is left as it is and the answer is false.
    virtual bool RebuildLoops(MCADLoopList& loops, MCADFace* face, const MCADUVSurface* surface, bool useNewUV);

    const MCAD2DLineEquation& UMap() const { return m_uMap; }
    const MCAD2DLineEquation& VMap() const { return m_vMap; }

private:
    MCAD2DLineEquation m_uMap;
    MCAD2DLineEquation m_vMap;
};
