#pragma once
// Runs the collision and clearance detections and follows up: the parts found are selected
// and counted for the caller's reporting object, the others hidden and the offending
// triangles coloured on request.
#include <cstdint>
#include <memory>
#include <vector>

#include "common/MColor.h"
#include "model/operations/parts/OperationCollisionDetection.h"

namespace CollisionDetection {

using UserInterface = std::shared_ptr<DetectionUserInterface>;

// The view's reports: warning 40683 for too few parts and the results dialog with the count.
UserInterface MakeCollisionUserInterface();
// Warning 38609 for too few parts; information 1419 only when nothing was found.
UserInterface MakeClearanceUserInterface();
// Log lines only, for checks that run without the user watching.
UserInterface MakeSilentUserInterface();

// Undoable detection through the operation manager; `colliding` (may be null) gets the parts
// with marked triangles, in the given order. False leaves everything as it was.
bool ExecuteCollisionDetection(const std::vector<CorvanCore::Part*>& parts, std::vector<CorvanCore::Part*>* colliding,
                               double clearance, const UserInterface& ui);
bool ExecuteClearanceDetection(const std::vector<CorvanCore::Part*>& parts, std::vector<CorvanCore::Part*>* colliding,
                               double clearance, const UserInterface& ui);

bool RunCollisionCheck(const std::vector<CorvanCore::Part*>& parts, bool hide, bool colourTriangles,
                       const MColor& colour, double clearance, const UserInterface& ui);
bool RunClearanceCheck(const std::vector<CorvanCore::Part*>& parts, bool hide, bool colourTriangles,
                       const MColor& colour, double clearance, const UserInterface& ui);

// Whether any two of the parts touch or cross (a distance below one internal unit) or come
// within the distance of each other. A question only: no operation runs, no mark,
// selection, visibility, notification or undo entry changes; only pairs whose boxes,
// widened by the distance, meet are looked at, and the search ends at the first pair.
// Fewer than two parts report ErrNoInputParts, a part without a mesh ErrInvalidParameters
// and a negative distance is logged: each answers false.
bool IsThereIntersect(const std::vector<CorvanCore::Part*>& parts, double distance, const UserInterface& ui);

// Appends to `out`, in their order, the parts of [first, last) with a marked triangle.
std::vector<CorvanCore::Part*>& CollectPartsWithMarkedTriangles(std::vector<CorvanCore::Part*>::const_iterator first,
                                                                std::vector<CorvanCore::Part*>::const_iterator last,
                                                                std::vector<CorvanCore::Part*>& out);

} // namespace CollisionDetection
