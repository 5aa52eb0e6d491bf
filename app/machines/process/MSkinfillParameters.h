#pragma once
// Skin fill of the post-processing and slicing sections ("SkinFillParameters", which the
// holder writes and recognises): whether up- and down-facing skins are filled, how many,
// their hatching and its angle. The defaults are fixed numbers, not scaled.
#include <cstdint>
#include <span>

#include "machines/fields/MSaxParameterBlock.h"

class MSkinfillParameters : public MSaxParameterBlock<MSkinfillParameters> {
public:
    MSkinfillParameters() { SetDefaults(); }
    bool operator==(const MSkinfillParameters& o) const { return Equals(o); }
    bool operator!=(const MSkinfillParameters& o) const { return !Equals(o); }

    static std::span<const MachineLayer::Fields::Field<MSkinfillParameters>> Table();

    bool EnableSkinFill;
    int32_t NumberUp;
    int32_t NumberDown;
    int32_t HatchingUp;
    int32_t HatchingDown;
    float Angle;
};
