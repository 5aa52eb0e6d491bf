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

} // namespace CollisionDetection
