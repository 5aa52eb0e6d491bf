#pragma once
// Per-loop correctors for loops on periodic surfaces and loops touching themselves: period
// jumps removed by moving later points by whole periods (the loop may leave the base
// period), jumps cut at the seam with the cut point on both sides of it (the loop stays in
// the base period), and the two points of a place where a loop touches itself made equal.
#include <cstdint>

#include "cad/correction/MCADLoopCorrector.h"

class MCADLoopCorrectorAvoidPeriodJumpsLeavePeriodic : public MCADLoopCorrector {
public:
    static AClass& Class();
    MCADLoopCorrectorAvoidPeriodJumpsLeavePeriodic() : _AnObject(Class()) {}

    int32_t Correct() override;
};

class MCADLoopCorrectorMirrorPoints : public MCADLoopCorrector {
public:
    static AClass& Class();
    MCADLoopCorrectorMirrorPoints() : _AnObject(Class()) {}

    int32_t Correct() override;
};

class MCADLoopCorrectorTouchingLoops : public MCADLoopCorrector {
public:
    static AClass& Class();
    MCADLoopCorrectorTouchingLoops() : _AnObject(Class()) {}

    int32_t Correct() override;
};
