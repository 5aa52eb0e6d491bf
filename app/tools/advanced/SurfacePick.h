#pragma once
// The part surface under a window point, as the tools that put things on parts need it: the
// hit point and the hit triangle's unit outward normal, both in world coordinates.
#include <optional>

#include "kernel/geometry/MMPoint.h"
#include "platform/win/gdi/Gdi.h"

namespace CorvanCore {
class Part;
}
class MStlPickRPWrapper;

namespace AdvancedTools {

struct SurfacePoint {
    CorvanCore::Part* part = nullptr;
    MMPoint3d<double> point, normal;
};

// Nothing off the parts or on a triangle without a usable normal.
std::optional<SurfacePoint> PickPartSurface(MStlPickRPWrapper* picker, POINT at);

} // namespace AdvancedTools
