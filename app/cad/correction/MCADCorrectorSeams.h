#pragma once
// The periodic images and seam crossings of the loops a corrector works on, on the
// surface its parameters name. Without a surface an image is the point itself and no
// crossing is found.
#include <cstdint>

#include "cad/loops/MCADPeriodicImages.h"

class MCADLoopCorrectorBase;

void ShiftToPeriodicImage(const MCADLoopCorrectorBase& corrector, const MCADUV& point, MCADUV& out, int32_t code);
void FindNearestPeriodicImage(const MCADLoopCorrectorBase& corrector, MCADUV& out, const MCADUV& p, const MCADUV& r);
// a3, b3: the surface counterparts of A's and B's model points.
bool FindSeamCrossing(MCADSeamCrossing& record, const MCADUV& a, const MCADLoopCorrectorBase& corrector,
                      const MCADUV& b, const MCADPoint3& a3, const MCADPoint3& b3);
// The same from A's and B's model points, taken onto the surface by its projection, or by
// its projection for checks.
bool FindSeamCrossingFromModel(MCADSeamCrossing& record, const MCADUV& a, const MCADLoopCorrectorBase& corrector,
                               const MCADUV& b, const MCADPoint3& a3, const MCADPoint3& b3);
bool FindSeamCrossingForCheck(MCADSeamCrossing& record, const MCADUV& a, const MCADLoopCorrectorBase& corrector,
                              const MCADUV& b, const MCADPoint3& a3, const MCADPoint3& b3);
