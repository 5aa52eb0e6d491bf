#pragma once
// What a slice stack knows of the slice file it came from or goes to: the format code of
// the slice-file factories, the file, the layer thickness and a block of format
// parameters whose meaning belongs to the machine slice formats.
#include <cstdint>

#include "common/files/MFileName.h"

class MSliceFileParameters {
public:
    // The lengths are 0.3 mm in the internal units of the moment of construction.
    MSliceFileParameters();
    // The defaults with the slice thickness and format parameter B given.
    MSliceFileParameters(int32_t sliceThickness, int32_t parameterB);
    MSliceFileParameters(const MSliceFileParameters& other) = default;
    MSliceFileParameters& operator=(const MSliceFileParameters& other) = default;
    virtual ~MSliceFileParameters() = default;

    uint16_t formatCode = 0;
    MFileName fileName;
    int32_t sliceThickness = 2500;
    uint16_t parameterA = 200;
    int32_t parameterB = 0;
    int32_t length1 = 0;
    int32_t length2 = 0;
    int32_t halfLength1 = 0;
    int32_t halfLength2 = 0;
    uint8_t flag1 = 1;
    uint8_t flag2 = 1;
    uint8_t flag3 = 1;
    uint8_t flag4 = 0;
    uint8_t flag5 = 1;
    int32_t parameterC = 1400;
    int32_t parameterD = 3;
    uint8_t flag6 = 0;
    int32_t parameterE = 0;
    int32_t parameterF = 80000;
    int32_t parameterG = 2000;
    int32_t parameterH = -2000;
    uint8_t flag7 = 1;
    uint8_t flag8 = 0;
};
