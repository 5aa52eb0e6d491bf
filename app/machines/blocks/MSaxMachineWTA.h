#pragma once
// The wall-thickness analysis of the machine definition ("WallThickness"): the thickness
// bands to show, whether triangles are refined and coloured, the thickness type and the
// filter, iteration, edge-size and wall-angle settings. The defaults are fixed numbers of
// internal units, not scaled.
#include <cstdint>
#include <span>

#include "machines/fields/MSaxParameterBlock.h"

class MSaxMachineWTA : public MSaxParameterBlock<MSaxMachineWTA> {
public:
    MSaxMachineWTA() { SetDefaults(); }
    bool operator==(const MSaxMachineWTA& o) const { return Equals(o); }
    bool operator!=(const MSaxMachineWTA& o) const { return !Equals(o); }

    static std::span<const MachineLayer::Fields::Field<MSaxMachineWTA>> Table();

    int32_t ThinnerThan;  // "thinner_than"
    int32_t ThickerThan;
    int32_t BetweenMin;
    int32_t BetweenMax;
    int32_t OutsideMin;
    int32_t OutsideMax;
    bool RefineTriangles;
    bool UseColor;
    int32_t ThicknessType;
    int32_t FilterDist;
    int32_t Iterations;
    int32_t MaxEdgeSize;
    int32_t WallAngle;
};
