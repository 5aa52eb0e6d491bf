#pragma once
// Per-loop correctors that clean a loop's point sequence: fins shrunk to almost nothing
// lose their points, spikes (the loop turning straight back) are cut, points too close
// together are merged, and degenerate loops are emptied.
#include <cstdint>

#include "cad/correction/MCADLoopCorrector.h"

class MCADFin;

class MCADLoopCorrectorSmallFins : public MCADLoopCorrector {
public:
    static AClass& Class();
    MCADLoopCorrectorSmallFins() : _AnObject(Class()) {}

    int32_t Correct() override { return FindSmallFins(true); }
    virtual bool HasNoSmallFins() { return FindSmallFins(false) == CorrectionNone; }

private:
    // A run of consecutive fins is small when its 3D box stays within the 3D distance and
    // its UV box within a 25th of the loop's; in test mode the first one answers.
    int32_t FindSmallFins(bool correct);
};

class MCADLoopCorrectorSpikes : public MCADLoopCorrector {
public:
    static AClass& Class();
    MCADLoopCorrectorSpikes() : _AnObject(Class()) {}

    int32_t Correct() override;
    virtual bool IsSpikeFree();
    // A loop of at least six points.
    virtual bool IsApplicable();

private:
    int32_t Walk(bool correct);
};

class MCADLoopCorrectorClosePoints : public MCADLoopCorrector {
public:
    static AClass& Class();
    MCADLoopCorrectorClosePoints() : _AnObject(Class()) {}

    int32_t Correct() override;

    // Consecutive points of the fin closer than du in u and dv in v lose one of them.
    int32_t RemoveClosePointsInFin(MCADFin& fin, double du, double dv);
    // Inner points near both neighbours (in 3D and in u and v) are removed.
    int32_t RemoveCoincidentMiddlePoints(MCADFin& fin, double tolerance3D, double du, double dv);
};

class MCADLoopCorrectorClosePointsEpsilon : public MCADLoopCorrectorClosePoints {
public:
    static AClass& Class();
    MCADLoopCorrectorClosePointsEpsilon() : _AnObject(Class()) {}

    int32_t Correct() override;
    virtual bool HasNoClosePoints();
};

class MCADLoopCorrectorDegenerateLoops : public MCADLoopCorrector {
public:
    static AClass& Class();
    MCADLoopCorrectorDegenerateLoops() : _AnObject(Class()) {}

    int32_t Correct() override;
    virtual bool IsNotDegenerate();
};
