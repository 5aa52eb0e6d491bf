#pragma once
// The view record a drawing annotation keeps of the view it was drawn in, as project files
// hold it: 268 bytes, little-endian, written field by field. Reading takes the window, the
// viewport, the angles and the centre back; the matrices are written for other readers only.
#include <string>

#include "model/scene/database/ViewPoint.h"

namespace Measure {

inline constexpr size_t kViewRecordSize = 268;

std::string EncodeViewRecord(const CorvanCore::ViewPoint& view);
// False, and the view unchanged, unless the record has exactly the record's size and its
// values are finite.
bool DecodeViewRecord(const std::string& bytes, CorvanCore::ViewPoint& view);

} // namespace Measure
