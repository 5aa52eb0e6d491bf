#pragma once
// A measured feature following the part it lies on: moved by a vector (code 40) or carried
// by a placement change (code 41). Points move; directions (a plane's or an arc's normal)
// only turn; radii stay.
#include <cstdint>

#include "kernel/geometry/MMPoint.h"

class MMTransformMatrix;

namespace Measure {

class RPMeasurementFeature;

inline constexpr int32_t kFeatureTranslated = 40;
inline constexpr int32_t kFeatureTransformed = 41;

void TranslateFeature(RPMeasurementFeature& feature, const MMPoint3d<double>& by);
void TransformFeature(RPMeasurementFeature& feature, const MMTransformMatrix& by);

} // namespace Measure
