#pragma once
// What the user picks or chooses for an alignment: a solver entity that also knows the part
// it lies on, its own name and the extra geometry that only the overlay needs (a line's
// length, a radius, a plane's outline triangle).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/alignment/MAlignEntity.h"

class CDC;
class MMCylinder;
class MMSphere;
struct MMArc;

namespace CorvanCore {
class Part;
}

namespace Alignment {

class MAlignEntity : public MAlignEntityBase {
public:
    static std::unique_ptr<MAlignEntity> Point(const MMPoint3d<double>& p);
    static std::unique_ptr<MAlignEntity> Line(const MMPoint3d<double>& from, const MMPoint3d<double>& to);
    static std::unique_ptr<MAlignEntity> Circle(const MMArc& arc);
    static std::unique_ptr<MAlignEntity> PlaneFromTriangle(const MMPoint3d<double>& v0, const MMPoint3d<double>& v1,
                                                          const MMPoint3d<double>& v2);
    static std::unique_ptr<MAlignEntity> PlaneFromNormal(const MMPoint3d<double>& p, const MMPoint3d<double>& normal);
    static std::unique_ptr<MAlignEntity> Cylinder(const MMCylinder& cylinder);
    static std::unique_ptr<MAlignEntity> Sphere(const MMSphere& sphere);

    // A copy with the part and geometry of this one and a name of its own.
    std::unique_ptr<MAlignEntityBase> Clone() const override;
    bool HasDirection() const override;

    // The generated name: the kind's name and its counter, counted per kind over the run.
    static std::wstring NextName(uint32_t kind);
    static std::wstring KindName(uint32_t kind);
    // The part's name without folder and extension.
    static std::wstring PartLabel(const CorvanCore::Part& part);

    CorvanCore::Part* part = nullptr;
    double radius = 0;
    double length = 0;
    // The three corners of a plane picked on a triangle; empty otherwise.
    std::vector<MMPoint3d<double>> outline;
    std::vector<MMPoint3d<int32_t>> contour;

private:
    MAlignEntity() = default;
    MAlignEntity(const MAlignEntity&) = default;
    static std::unique_ptr<MAlignEntity> Make(MAlignKind kind, const MMPoint3d<double>& p, const MMPoint3d<double>& d);
};

// The entity as one the user picked or chose; null for plain solver entities (those taken
// from a coordinate system).
inline MAlignEntity* AsPicked(MAlignEntityBase* entity) { return dynamic_cast<MAlignEntity*>(entity); }
inline const MAlignEntity* AsPicked(const MAlignEntityBase* entity)
{
    return dynamic_cast<const MAlignEntity*>(entity);
}

} // namespace Alignment
