#pragma once
// Z compensation of the machine definition ("ZCompensationParameters"): the compensation
// value (also the machine's own "ZCompensation" element), how thin walls and small features
// are kept, the compensation type, and the angle-based factors, a list stored like lengths
// (a factor of 1 is one millimetre of internal units). Reading "AngleFactorArray" empties the
// list; every "AngleFactor" read is appended to it.
#include <cstdint>
#include <span>
#include <vector>

#include "machines/fields/MSaxParameterBlock.h"

class MSAXMachineZCompensation : public MSaxParameterBlock<MSAXMachineZCompensation> {
public:
    MSAXMachineZCompensation() { SetDefaults(); }
    bool operator==(const MSAXMachineZCompensation& o) const { return Equals(o); }
    bool operator!=(const MSAXMachineZCompensation& o) const { return !Equals(o); }

    static std::span<const MachineLayer::Fields::Field<MSAXMachineZCompensation>> Table();

    int32_t ZCompensationValue;
    int32_t PreserveThin;
    bool ZCompExecuteType;
    bool PreserveSmallFeatures;
    bool RemoveSelfIteractions;
    int32_t ZCompType;
    bool SaveZCompToPartName;
    bool UseAngleBasedFactor;
    bool FilterSharpTriangles;
    std::vector<int32_t> AngleFactors;
};
