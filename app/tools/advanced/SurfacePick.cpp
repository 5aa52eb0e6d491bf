/*
 * Turns a window point into a surface point on a part: the picker's hit gives the part and one
 * triangle, whose normal is taken through the part's transformation and scaled to length one. A
 * step that fails ends in nullopt.
 */
#include "tools/advanced/SurfacePick.h"

#include <cmath>

#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/storage/MStlCompact.h"
#include "model/scene/parts/Part.h"
#include "ui/mouse/PickQueries.h"
#include "ui/mouse/TrianglePicker.h"

namespace AdvancedTools {

std::optional<SurfacePoint> PickPartSurface(MStlPickRPWrapper* picker, POINT at)
{
    MSPicker::MIntersection* hit = picker ? PickQueries::QuerySurface(at.x, at.y, *picker) : nullptr;
    auto* part = hit ? dynamic_cast<CorvanCore::Part*>(hit->item) : nullptr;
    if (!part)
        return std::nullopt;
    MMPoint3d<double> normal;
    if (const auto* t = static_cast<const MStlTriangle*>(hit->elements[0])) {
        normal = MMPoint3d<double>(t->normal[0], t->normal[1], t->normal[2]);
    } else if (const auto* c = static_cast<const MStlCompactTriangle*>(hit->elements[1])) {
        // A compact triangle gives its normal as bytes, so 127 becomes 1.0; the result need not be
        // exactly of unit length, since the world normal is normalised below.
        normal = MMPoint3d<double>(c->NormalByte(0) / 127.0, c->NormalByte(1) / 127.0, c->NormalByte(2) / 127.0);
    } else {
        return std::nullopt;
    }
    MMPoint3d<double> world;
    part->GetTransformation().Transform(world, normal, true);
    const double l = std::sqrt(world.x * world.x + world.y * world.y + world.z * world.z);
    // A degenerate triangle's normal points nowhere.
    if (!(l > 0) || !std::isfinite(l))
        return std::nullopt;
    return SurfacePoint{part, hit->world, MMPoint3d<double>(world.x / l, world.y / l, world.z / l)};
}

} // namespace AdvancedTools
