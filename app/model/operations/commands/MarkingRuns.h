#pragma once
// A marking command run as one operation of the manager: its functor acts on the parts
// (null entries left out) as the operation's undo scope.
#include <cstdint>
#include <vector>

namespace CorvanCore {
class Part;
}
namespace Marking {
class IFunctorBase;

// False when the manager did not run it.
bool RunMarkingOperation(int32_t kind, IFunctorBase& action, const std::vector<CorvanCore::Part*>& parts);
} // namespace Marking
