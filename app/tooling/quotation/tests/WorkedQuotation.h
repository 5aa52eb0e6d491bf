#pragma once
// The part and cavity whose figures the tests work out by hand: 100 x 50 x 20 mm
// (projected area 50 cm²) with a feature of most kinds.
#include "tooling/quotation/CavityParameters.h"
#include "tooling/quotation/PartMeasures.h"

namespace quotationtest {

inline void SetUpWorkedCavity(CPricoraStlParameters& part, CPricoraCavityParameters& c)
{
    part.deltaX = 100 * 10000;
    part.deltaY = 50 * 10000;
    part.deltaZ = 20 * 10000;
    part.dataQuality = 1;
    c.geometricComplexity = 8;
    c.partingPlane = 1;
    c.freeformShutOffs = 2;
    c.slides[1][1] = 1;
    c.graphite[0][2] = 2;
    c.copper[1][0] = 1;
    c.ribsCategory = 1;
    c.ribsHeight = 30000;
    c.ribsWidth = 20000;
    c.tolerances = 1;
    c.surfaceUpper = 2;
    c.surfaceLower = 1;
}

} // namespace quotationtest
