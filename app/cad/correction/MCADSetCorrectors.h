#pragma once
// The correctors that work on a face's whole loop list: loop directions (the outer loop
// clockwise, holes the other way), one periodic segment for all loops, degenerate loops
// emptied, and points put into the surface's domain.
#include <cstdint>

#include "cad/correction/MCADLoopCorrector.h"

class MCADLoopSetCorrectorLoopDirection : public MCADLoopSetCorrector {
public:
    static AClass& Class();
    MCADLoopSetCorrectorLoopDirection() : _AnObject(Class()) {}

    int32_t Correct() override;
    // The outer loop runs negative and every other loop with points positive.
    virtual bool CheckLoopDirections();
};

class MCADLoopSetCorrectorSinglePeriodicSegment : public MCADLoopSetCorrector {
public:
    static AClass& Class();
    MCADLoopSetCorrectorSinglePeriodicSegment() : _AnObject(Class()) {}

    int32_t Correct() override;
};

class MCADLoopSetCorrectorDegenerateLoops : public MCADLoopSetCorrector {
public:
    static AClass& Class();
    MCADLoopSetCorrectorDegenerateLoops() : _AnObject(Class()) {}

    // Failed when no usable loop is left.
    int32_t Correct() override;
};

class MCADLoopSetCorrectorPutPointsInDomain : public MCADLoopSetCorrector {
public:
    static AClass& Class();
    MCADLoopSetCorrectorPutPointsInDomain() : _AnObject(Class()) {}

    int32_t Correct() override;
};
