#pragma once
// What the placing modes (pick-and-place, rotation about a line, moving along a line) share:
// the view's sizes and direction, the selection they act on, the selection mode that gets
// the presses they do not take, and the registration of their factory rows.
#include <vector>

#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "platform/win/Geometry.h"

class MMOUSE;
namespace CorvanCore {
class Part;
} // namespace CorvanCore

namespace Placing {

// The selected parts of the mode's view's data set, in data-set order.
std::vector<CorvanCore::Part*> SelectedParts(const MMOUSE& mode);
// The given partner, else the manager's selection mode, else null.
MMOUSE* SelectionPartner(const MMOUSE& mode, MMOUSE* partner);
// The mode's view's world-to-window transformation (identity without a view).
MMTransformMatrix ViewTransformation(const MMOUSE& mode);
// World vector from the far to the near end of the window's depth: towards the viewer.
MMPoint3d<double> ViewDirection(const MMTransformMatrix& toWindow);
// Window point (x, y, depth) of a world point.
MMPoint3d<double> ToWindow(const MMTransformMatrix& toWindow, const MMPoint3d<double>& world);
// Whether the part's mesh carries a support: the support editor's answer where it is
// installed (InteractiveRotation::SetSupportHooks), else the mesh's attached supports.
bool CarriesSupport(CorvanCore::Part* part);
// Whether a tilt of the parts may go on: true when none carries a support, else the user's
// leave to remove their supports (false too without a support editor to remove them).
bool MayTiltSupportedParts(const std::vector<CorvanCore::Part*>& parts);

} // namespace Placing

// The factory rows of pick-and-place (38), rotation about a line (60) and moving along a
// line (61).
void RegisterPlacingModes();
