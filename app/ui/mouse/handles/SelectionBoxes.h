#pragma once
// Boxes and centres the handles are placed by, from the parts' cached boxes, so a hover
// step costs the same for a part of any size.
#include <vector>

#include "kernel/geometry/MMPoint.h"
#include "model/scene/items/ItemInterfaces.h"

namespace CorvanCore {
class Part;
}

namespace HandleBoxes {

// The part's box in scene coordinates.
CorvanCore::IntegerBox PartBox(CorvanCore::Part* part);
// The union of the parts' boxes; empty without parts.
CorvanCore::IntegerBox UnionBox(const std::vector<CorvanCore::Part*>& parts);
// Integer midpoints, as the parts' rotation points and the handles' reference are.
MMPoint3d<int32_t> Centre(const CorvanCore::IntegerBox& box);

} // namespace HandleBoxes
