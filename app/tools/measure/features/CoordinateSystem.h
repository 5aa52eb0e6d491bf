#pragma once
// The coordinate systems the measurement layer expresses positions and directions in: the
// world (model) system, one for the whole run, and view systems over a data set's view
// point (x and y in view pixels, z the depth), made for one hit test or drawing pass.
#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/transforms/MMTransform.h"

namespace CorvanCore {
class ViewPoint;
} // namespace CorvanCore

namespace Measure {

class RPCoordinateSystem;

class ICoordinateSystem {
public:
    // `in`, given in the coordinates of `other` (world coordinates when null), expressed in
    // this system. `out` may be `in`.
    virtual bool TransformPoint(MMPoint3d<double>& out, const MMPoint3d<double>& in,
                                const RPCoordinateSystem* other = nullptr) const = 0;
    // The same for a direction: translations do not act on it.
    virtual bool TransformVector(MMPoint3d<double>& out, const MMPoint3d<double>& in,
                                 const RPCoordinateSystem* other = nullptr) const = 0;
    virtual ~ICoordinateSystem() = default;
};

class RPCoordinateSystem : public ICoordinateSystem {
public:
    // T maps world coordinates to this system's; its inverse and kind are copied with it.
    explicit RPCoordinateSystem(const MMTransformMatrix& worldToSystem) : m_transform(worldToSystem) {}
    // The view system of a view point: model to view pixels and depth.
    explicit RPCoordinateSystem(const CorvanCore::ViewPoint& view);

    // The world system: the identity, made on first use and kept for the whole run.
    static const RPCoordinateSystem& World();

    // out = T(other)^-1 · T(this) · in (a T(other) that cannot be inverted is used as it is).
    bool TransformPoint(MMPoint3d<double>& out, const MMPoint3d<double>& in,
                        const RPCoordinateSystem* other = nullptr) const override;
    bool TransformVector(MMPoint3d<double>& out, const MMPoint3d<double>& in,
                         const RPCoordinateSystem* other = nullptr) const override;

    const MMTransformMatrix& GetTransform() const { return m_transform; }
    // The model length of one view pixel in the view system given: the world system's
    // image of the view vector (1000, 0, 0), divided by 1000.
    static double ModelLengthOfPixel(const RPCoordinateSystem& view);

private:
    MMTransformMatrix Combined(const RPCoordinateSystem* other) const;

    MMTransformMatrix m_transform;
};

} // namespace Measure
