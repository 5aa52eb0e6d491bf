#pragma once
// The slice output format of the machine's slicer and post-processing ("FormatParameters"):
// a slice format code written as its word, the "Units" value the slice writers use, and the
// Teijin Seiki version (1 for 1.7, 0 for 1.8) that the one code 17 carries beside it. A code
// without a word cannot be written.
#include <cstdint>
#include <span>

#include "machines/fields/MSaxParameterBlock.h"

class MFormatParameters : public MSaxParameterBlock<MFormatParameters> {
public:
    MFormatParameters() { SetDefaults(); }
    bool operator==(const MFormatParameters& o) const { return Equals(o); }
    bool operator!=(const MFormatParameters& o) const { return !Equals(o); }

    static std::span<const MachineLayer::Fields::Field<MFormatParameters>> Table();

    int16_t Format;  // a SliceFormat code
    uint16_t Units;
    uint16_t TeijinSeikiVersion;
};
