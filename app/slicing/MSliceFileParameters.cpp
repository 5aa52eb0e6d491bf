#include "slicing/layers/MSliceFileParameters.h"

#include "common/MInternalUnits.h"

MSliceFileParameters::MSliceFileParameters() : fileName(L"part.sli")
{
    // Three tenths of a millimetre, exact for whole unit counts (0.3 itself is not).
    length1 = length2 = int32_t(StdBase::MInternalUnits::Get() * 3.0 / 10.0);
    halfLength1 = length1 / 2;
    halfLength2 = length2 / 2;
}

MSliceFileParameters::MSliceFileParameters(int32_t thickness, int32_t b) : MSliceFileParameters()
{
    sliceThickness = thickness;
    parameterB = b;
}
