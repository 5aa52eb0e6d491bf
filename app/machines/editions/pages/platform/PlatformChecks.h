#pragma once
// What the platform must satisfy before the front end exports it: no two parts touching
// or intersecting, and all parts together inside the machine's build envelope. Each check
// warns with its own text when it fails.
#include <functional>
#include <vector>

namespace CorvanCore {
class DataSet;
class Part;
}

namespace Corvan::Editions {

inline constexpr unsigned kPartsCollideWarning = 37349;
inline constexpr unsigned kPartsOutsideEnvelopeWarning = 37350;

// Shows a warning text (resource id); the default is a message box with the warning icon.
using PlatformWarning = std::function<void(unsigned textId)>;

// Whether any two of the parts touch or intersect.
bool PartsCollide(const std::vector<CorvanCore::Part*>& parts);
// True with fewer than two parts, or when no two of them collide.
bool CheckPartsDoNotCollide(const CorvanCore::DataSet* platform, const PlatformWarning& warn = {});
// True when the union of the parts' boxes lies inside the platform machine's envelope.
// A platform without parts has nothing outside; one without a machine has no envelope to
// be inside of, and fails.
bool CheckPartsInsideBuildEnvelope(const CorvanCore::DataSet* platform, const PlatformWarning& warn = {});

} // namespace Corvan::Editions
