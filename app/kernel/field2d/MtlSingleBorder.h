#pragma once
// The closed contours of a parting line in a field: every point stands on a field point
// (by its number in the field) and may carry a height.
#include <cstdint>
#include <limits>
#include "kernel/mesh/containers/M3dBorder.h"

struct MtlSinglePartingBorderElement {
    static constexpr int32_t NO_HEIGHT = std::numeric_limits<int32_t>::max();
    uint32_t fieldPoint = 0xFFFFFFFFu; // the point's number in its field
    int32_t height = NO_HEIGHT;
};

using MtlSingleBorderPoint = M3dBorderPoint<double, MtlSinglePartingBorderElement>;

class MtlSingleBorderContour
    : public M3dBorderContourBase<double, MtlSinglePartingBorderElement, MtlSingleBorderPoint, MtlSingleBorderContour> {
public:
    uint8_t placed = 0; // of the contour nesting
    uint8_t mark = 0;
    int32_t value = 0;
};

class MtlSinglePartingBorder : public M3dBorder<double, MtlSinglePartingBorderElement, MtlSingleBorderContour> {};
