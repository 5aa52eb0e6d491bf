#pragma once
// The main step of `OperationSmooth`: each selected part (or its marked triangles) through
// the kernel's volume-keeping smoothing, with a progress window whose cancel takes the
// whole step back. Installed at start-up as the operation's smoothing service.
#include <vector>

#include "model/operations/commands/OperationShells.h"

namespace CorvanCore {
class Part;
}

namespace ModificationTools {

// False when cancelled or when no part could move (the step then leaves no undo entry).
bool SmoothParts(const OperationSmoothParameters& parameters, const std::vector<CorvanCore::Part*>& parts);

void InstallSmoothing();

} // namespace ModificationTools
