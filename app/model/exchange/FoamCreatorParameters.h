#pragma once
// The values of the foam-box tool, lengths in internal units at the scale of the moment the
// record is built. The preference items that fill the fields keep their stored spellings:
// "resolition_z", "resolition_xy", "clearance_object", "draft_angle_deg", "box_width",
// "box_depth", "support_height", "box_max_height"; the sizing kind is "size_type".
#include <cstdint>

namespace FoamCreator {

struct Parameters {
    // Millimetre defaults times the internal scale, truncated toward zero.
    Parameters();

    int32_t ResolutionZ;
    int32_t ResolutionXY;
    int32_t ClearanceObject;
    int32_t ReservedLength1;
    double DraftAngleDeg;
    int32_t RelativeWidth1;
    int32_t RelativeWidth2;
    int32_t RelativeDepth1;
    int32_t RelativeDepth2;
    int32_t SupportHeight;
    int32_t ReservedLength2;
    // -1: not given.
    int32_t AbsoluteWidth;
    int32_t AbsoluteDepth;
    int32_t BoxMaxHeight;
};

} // namespace FoamCreator
