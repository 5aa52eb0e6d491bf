#pragma once
// The entities, operations and instructions of the alignment solver: what the user picked
// on the part being moved (the moving entity) and on the target (the fixed entity), and
// how the two are to be related.
#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/transforms/MMFloatTransform.h"

#include <cstdint>
#include <memory>
#include <string>

// Entity kinds; 5 is not used, 0 is "no entity" in the constraint table.
enum class MAlignKind : uint32_t {
    None = 0,
    Point = 1,
    Line = 2,
    Circle = 3,
    Plane = 4,
    Cylinder = 6,
    Sphere = 7,
};

// An entity as the solver sees it: a point P and, for the kinds that have one, a unit
// direction Q (zero otherwise). Radii play no part in alignment.
class MAlignEntityBase {
public:
    std::wstring name;
    uint32_t kind = 0;
    MMPoint3d<double> point;
    MMPoint3d<double> direction;

    MAlignEntityBase() = default;
    MAlignEntityBase(const MAlignEntityBase&) = default;
    MAlignEntityBase& operator=(const MAlignEntityBase&) = default;
    virtual ~MAlignEntityBase() = default;

    // Takes kind, point and direction from `other`; the name stays.
    virtual void CopyGeometry(const MAlignEntityBase& other);
    // A new entity of the same class with everything copied; the caller owns it.
    virtual std::unique_ptr<MAlignEntityBase> Clone() const;
    virtual bool HasDirection() const { return false; }
    // The solver's direction of the entity: Q when it has one, else zero.
    MMPoint3d<double> SolverDirection() const { return HasDirection() ? direction : MMPoint3d<double>(); }

protected:
    MAlignEntityBase(MAlignKind k, const MMPoint3d<double>& p, const MMPoint3d<double>& q);
};

class MAlignPoint : public MAlignEntityBase {
public:
    explicit MAlignPoint(const MMPoint3d<double>& p) : MAlignEntityBase(MAlignKind::Point, p, {}) {}
    std::unique_ptr<MAlignEntityBase> Clone() const override { return std::make_unique<MAlignPoint>(*this); }
};

class MAlignLine : public MAlignEntityBase {
public:
    // A point on the line and its direction (normalised here unless shorter than 2^-26).
    MAlignLine(const MMPoint3d<double>& p, const MMPoint3d<double>& d);
    // Through `from` towards `to`.
    static MAlignLine Through(const MMPoint3d<double>& from, const MMPoint3d<double>& to);
    std::unique_ptr<MAlignEntityBase> Clone() const override { return std::make_unique<MAlignLine>(*this); }
    bool HasDirection() const override { return true; }
};

class MAlignCircle : public MAlignEntityBase {
public:
    // The centre and the normal of the circle's plane, taken as given.
    MAlignCircle(const MMPoint3d<double>& centre, const MMPoint3d<double>& normal)
        : MAlignEntityBase(MAlignKind::Circle, centre, normal)
    {
    }
    std::unique_ptr<MAlignEntityBase> Clone() const override { return std::make_unique<MAlignCircle>(*this); }
    bool HasDirection() const override { return true; }
};

class MAlignPlane : public MAlignEntityBase {
public:
    // A point in the plane and its normal, taken as given.
    MAlignPlane(const MMPoint3d<double>& p, const MMPoint3d<double>& normal)
        : MAlignEntityBase(MAlignKind::Plane, p, normal)
    {
    }
    std::unique_ptr<MAlignEntityBase> Clone() const override { return std::make_unique<MAlignPlane>(*this); }
    bool HasDirection() const override { return true; }
};

class MAlignCylinder : public MAlignEntityBase {
public:
    // A point on the axis and the axis direction, taken as given.
    MAlignCylinder(const MMPoint3d<double>& p, const MMPoint3d<double>& axis)
        : MAlignEntityBase(MAlignKind::Cylinder, p, axis)
    {
    }
    std::unique_ptr<MAlignEntityBase> Clone() const override { return std::make_unique<MAlignCylinder>(*this); }
    bool HasDirection() const override { return true; }
};

class MAlignSphere : public MAlignEntityBase {
public:
    explicit MAlignSphere(const MMPoint3d<double>& centre) : MAlignEntityBase(MAlignKind::Sphere, centre, {}) {}
    std::unique_ptr<MAlignEntityBase> Clone() const override { return std::make_unique<MAlignSphere>(*this); }
};

// Operation kinds: how the two directions (and points) are to be related.
enum class MAlignOperationKind : uint32_t {
    Default = 0, // the pair's check entry; never offered to the user
    Perpendicular = 1,
    Parallel = 2,
    Coincident = 3,
    ParallelOpposed = 4,
    CoincidentOpposed = 5,
};

// The first of the six resource texts naming the operations (kind k is this + k).
inline constexpr uint32_t kAlignOperationNameIds[6] = {500, 501, 502, 503, 504, 505};

struct MAlignOperation {
    uint32_t kind = 0;
    std::wstring name;

    MAlignOperation() = default;
    // The name is the resource text of the kind (empty for kinds above 5, or without a
    // text provider).
    explicit MAlignOperation(uint32_t k);
};

// One alignment step: the moving and the fixed entity (owned), the operation, the result
// code the solver gave it and the motion it applied.
class MAlignInstruction {
public:
    std::unique_ptr<MAlignEntityBase> moving;
    std::unique_ptr<MAlignEntityBase> fixed;
    MAlignOperation operation;
    int32_t result = 0;
    MMFloatTransform motion;

    MAlignInstruction();
    MAlignInstruction(std::unique_ptr<MAlignEntityBase> movingEntity, std::unique_ptr<MAlignEntityBase> fixedEntity,
                      uint32_t operationKind);
    // Copies clone both entities.
    MAlignInstruction(const MAlignInstruction& other);
    MAlignInstruction& operator=(const MAlignInstruction& other);
    MAlignInstruction(MAlignInstruction&&) noexcept = default;
    MAlignInstruction& operator=(MAlignInstruction&&) noexcept = default;
    ~MAlignInstruction() = default;
};
