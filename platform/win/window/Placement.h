#pragma once
// Where a top-level window goes when it is placed over another one.
#include "platform/win/Export.h"
#include "platform/win/Geometry.h"
#include "platform/win/Types.h"

namespace hvn::win {

// The top-left corner of a window `size` big centred over `over`, moved as little as needed
// to stand wholly inside `screen` (its top-left corner kept when it is bigger than the screen).
HVN_PLATFORM_API POINT CentredInside(const RECT& over, SIZE size, const RECT& screen);

} // namespace hvn::win
