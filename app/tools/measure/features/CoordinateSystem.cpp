/*
 * Converts points and directions between coordinate systems that each hold a matrix from world
 * coordinates to their own. Combined joins the inverse of the other system's matrix with this
 * system's, or takes this system's alone when there is no other. Points go straight through the
 * result, directions through the difference of two mapped points.
 */
#include "measure/features/CoordinateSystem.h"

#include "kernel/geometry/VectorMath.h"
#include "model/scene/database/ViewPoint.h"

namespace Measure {

namespace {

MMTransformMatrix ViewTransformOf(const CorvanCore::ViewPoint& view)
{
    MMTransformMatrix out;
    view.GetViewMatrix(out);
    return out;
}

} // namespace

RPCoordinateSystem::RPCoordinateSystem(const CorvanCore::ViewPoint& view) : m_transform(ViewTransformOf(view)) {}

const RPCoordinateSystem& RPCoordinateSystem::World()
{
    static const RPCoordinateSystem world{MMTransformMatrix()};
    return world;
}

MMTransformMatrix RPCoordinateSystem::Combined(const RPCoordinateSystem* other) const
{
    MMTransformMatrix m;
    if (other) {
        m = other->m_transform;
        m.Invert(); // not invertible: the copy stays as it is
    }
    m.PostMultiply(m_transform, false);
    return m;
}

bool RPCoordinateSystem::TransformPoint(MMPoint3d<double>& out, const MMPoint3d<double>& in,
                                        const RPCoordinateSystem* other) const
{
    const MMPoint3d<double> source = in;
    return Combined(other).Transform(out, source, false);
}

bool RPCoordinateSystem::TransformVector(MMPoint3d<double>& out, const MMPoint3d<double>& in,
                                         const RPCoordinateSystem* other) const
{
    const MMTransformMatrix n = Combined(other);
    const MMPoint3d<double> source = in;
    MMPoint3d<double> tip, origin;
    const bool tipOk = n.Transform(tip, source, false);
    const bool originOk = n.Transform(origin, MMPoint3d<double>(0, 0, 0), false);
    const bool ok = tipOk && originOk;
    // Subtracting the mapped origin cancels the translation: with a shift of 10 along x, the
    // vector (1, 0, 0) gives 11 - 10 = 1.
    out = tip - origin;
    return ok;
}

double RPCoordinateSystem::ModelLengthOfPixel(const RPCoordinateSystem& view)
{
    // At 2 pixels per model unit, 1000 pixels map to 500 units and the result is 0.5.
    MMPoint3d<double> v;
    World().TransformVector(v, MMPoint3d<double>(1000, 0, 0), &view);
    return VectorLength(v) / 1000.0;
}

} // namespace Measure
