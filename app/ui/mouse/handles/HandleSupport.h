#pragma once
// What the rotation and translation handles share: the boxes and centres they are placed
// by, from the parts' cached boxes (so a hover step costs the same for a part of any size),
// and the notice of a finished drag.
#include <vector>

#include "kernel/geometry/MMPoint.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/items/ItemInterfaces.h"

namespace CorvanCore {
class Part;
class ViewPoint;
} // namespace CorvanCore

namespace HandleSupport {

// The part's box in scene coordinates.
CorvanCore::IntegerBox PartBox(CorvanCore::Part* part);
// The union of the parts' boxes; empty without parts.
CorvanCore::IntegerBox UnionBox(const std::vector<CorvanCore::Part*>& parts);
// Integer midpoints, as the parts' rotation points and the handles' reference are.
MMPoint3d<int32_t> Centre(const CorvanCore::IntegerBox& box);
// The smaller extent of the view's visible world window, and of its viewport in pixels:
// what the handles and rings are sized by.
double ViewExtent(const CorvanCore::ViewPoint& view);
double ViewportMinSize(const CorvanCore::ViewPoint& view);
// The handles hear the database's notification proxy and the document.
void Listen(MListener& handles);
// Tells the document the placements changed (code 9), the handles not hearing it themselves.
void PostPlacementsChanged(MListener& handles);

} // namespace HandleSupport
