#pragma once
// Per-loop correctors of the joints between fins: fins whose ends lie the wrong way round
// are reversed (judged in UV or in 3D), and every fin is made to end where the next fin
// with points starts, by merging the two junction points or by extending the first fin.
#include <cstdint>

#include "cad/correction/MCADLoopCorrector.h"
#include "cad/loops/MCADUVLoopPoint.h"

class MCADFin;

class MCADLoopCorrectorFinConnections : public MCADLoopCorrector {
public:
    static AClass& Class();
    MCADLoopCorrectorFinConnections() : _AnObject(Class()) {}

    int32_t Correct() override;
    virtual int32_t ConnectFins(MCADFin& fin, MCADFin& next, bool tryMerge);
    // Neither fin nor the step from the first's end to the second's start crosses another.
    virtual bool FinsFreeOfIntersections(const MCADFin& fin, const MCADFin& next);
};

class MCADLoopCorrectorFinDirections : public MCADLoopCorrector {
public:
    static AClass& Class();
    MCADLoopCorrectorFinDirections() : _AnObject(Class()) {}

    int32_t Correct() override;
    virtual int32_t CheckFinDirection(MCADFin& previous, MCADFin& fin, MCADFin& next);
    virtual int32_t OrientFinTowardsNext(MCADFin& fin, MCADFin& next);
    // How much nearer b lies to p than a does, periodic images of both considered.
    virtual double DirectionGain(const MCADUVLoopPoint& a, const MCADUVLoopPoint& b, const MCADUVLoopPoint& p);

protected:
    virtual double Threshold() const;
};

class MCADLoopCorrectorFinDirections3D : public MCADLoopCorrectorFinDirections {
public:
    static AClass& Class();
    MCADLoopCorrectorFinDirections3D() : _AnObject(Class()) {}

    int32_t CheckFinDirection(MCADFin& previous, MCADFin& fin, MCADFin& next) override;
    virtual double DirectionGain3D(const MCADUVLoopPoint& a, const MCADUVLoopPoint& b, const MCADUVLoopPoint& p);

protected:
    double Threshold() const override;
};
