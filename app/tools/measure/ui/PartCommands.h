#pragma once
// Two part commands of the main window beside the measurements: the lightweight-structure
// parameters of the selected parts (41512) and the view's density overlay switched on and
// off (41503). Their work fills the frame's tool-page slots at start-up.
#include <cstdint>

namespace CorvanCore {
class DataSet;
}

namespace Measure {

constexpr uint32_t kLightweightParametersCommand = 41512;
constexpr uint32_t kNestingDensityCommand = 41503;
// What the parts' owners hear after their lightweight parameters changed.
constexpr int32_t kLightweightParametersChanged = 22;

// The start values from the first selected part with element information (else the unit's
// defaults), the dialog, and on OK both values into every selected part that has element
// information; then the document's notification 22. False when nothing was written.
bool EditLightweightParameters();
bool IsLightweightParametersEnabled();

// The active view's overlay switched; enabled while it is on, or while parts of a data set
// other than the main one are selected. Off without a view.
void ToggleNestingDensity();
bool IsNestingDensityEnabled();
bool IsNestingDensityOn();

// Fills the slots of both commands.
void RegisterPartCommands();

} // namespace Measure
