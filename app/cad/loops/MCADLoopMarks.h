#pragma once
// The marks the outer loop's points get before the UV field is trimmed by it: border
// side, pole side, the middle of a run along one border side (the field's border carries
// those already) and, on a surface closed in one direction, seam segments covered by a
// segment on the opposite side of the seam. Points that coincide (fin junctions, the
// loop's closing point) are marked alike. Marks set earlier stay, except the border and
// pole marks of points off the border, which are cleared.
#include "cad/core/MCADParameters.h"
#include "cad/loops/MCADLoop.h"
#include "cad/surfaces/MCADSurface.h"
#include "cad/surfaces/MCADUVRectangle.h"

// field: the limits whose border positions count; surface: that of the loops' face, for
// its poles and its closed direction. Border runs are marked only when every fin is UV
// based or the border segment mode is not 2, and the chord divisor is 1; otherwise the
// seam runs are marked instead. Always true.
bool MarkBorderPoints(MCADLoopList& loops, MCADUVSurface* surface, const MCADUVSurfaceLimits& field,
                      const MCADTriangulationParameters& parameters);
// Nothing without an outer loop or on a surface closed in neither direction. Always true.
bool MarkSeamRuns(MCADLoopList& loops, const MCADUVSurface* surface, const MCADUVSurfaceLimits& field,
                  const MCADTriangulationParameters& parameters);
