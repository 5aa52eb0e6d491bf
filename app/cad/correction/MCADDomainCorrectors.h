#pragma once
// Per-loop correctors that fit a loop to its surface's UV domain: points almost on the
// border onto it (and onto its corners), points outside into the domain, a loop lying in a
// neighbouring period into the base one, and points on a pole along the curve next to them.
#include <cstdint>

#include "cad/correction/MCADLoopCorrector.h"

class MCADLoopCorrectorFixBorderPoints : public MCADLoopCorrector {
public:
    static AClass& Class();
    MCADLoopCorrectorFixBorderPoints() : _AnObject(Class()) {}

    int32_t Correct() override;
};

class MCADLoopCorrectorPutPointsInDomain : public MCADLoopCorrector {
public:
    static AClass& Class();
    MCADLoopCorrectorPutPointsInDomain() : _AnObject(Class()) {}

    int32_t Correct() override { return MovePointsIntoDomain(); }
};

// Both the single-segment kind (the whole loop shifted) and the first-segment kind (every
// point wrapped).
class MCADLoopCorrectorSinglePeriodicSegment : public MCADLoopCorrector {
public:
    static AClass& Class();
    MCADLoopCorrectorSinglePeriodicSegment() : _AnObject(Class()) {}

    int32_t Correct() override;
    virtual int32_t ShiftLoopIntoPeriod();
};

class MCADLoopCorrectorFixPolePoints : public MCADLoopCorrector {
public:
    static AClass& Class();
    MCADLoopCorrectorFixPolePoints() : _AnObject(Class()) {}

    int32_t Correct() override;
};
