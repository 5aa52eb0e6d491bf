#pragma once
// Exact points of one boolean run: integer points of the input meshes and rational points
// that the run computes, held as (X/W, Y/W, Z/W) with W > 0 and a double interval per axis.
// Points are ordered by z, then x, then y, decided exactly for every pair.
#include <cstdint>
#include <set>

#include "kernel/boolean/numbers/HvnRationalMemory.h"
#include "kernel/boolean/numbers/MrtLongInteger.h"
#include "kernel/boolean/numbers/SingleList.h"

struct MStlPoint;
class MrtRationalStlTriangle;

class MrtRationalStlPoint : public HvnRational::RationalMemObject {
public:
    explicit MrtRationalStlPoint(int integerFlag) : m_integer(integerFlag) {}
    MrtRationalStlPoint(const MrtRationalStlPoint&) = delete;
    MrtRationalStlPoint& operator=(const MrtRationalStlPoint&) = delete;
    ~MrtRationalStlPoint() override;

    // Strictly before `other` in the point order; false for the same object and equal points.
    bool IsLess(const MrtRationalStlPoint& other) const;
    // Integer coordinates (rational points: each interval's midpoint rounded half away from zero).
    virtual void GetRoundedCoordinates(int32_t& x, int32_t& y, int32_t& z) const = 0;
    virtual void GetCoordinates(double& x, double& y, double& z) const = 0;
    // Axis 0 = x, 1 = y, 2 = z; rational points answer the interval's midpoint.
    virtual double GetCoordinate(int axis) const = 0;
    virtual double GetLowerBound(int axis) const = 0;
    virtual double GetUpperBound(int axis) const = 0;

    bool IsInteger() const { return m_integer != 0; }

    // Given by the exact mesh when it stores the point: 1, 2, ... in storing order, 0 for a
    // point it does not hold. Stands for the point's identity wherever an order of identities
    // must not depend on where the point happens to lie in memory.
    uint32_t GetSerial() const { return m_serial; }
    void SetSerial(uint32_t serial) { m_serial = serial; }

    // The pieces that use this point as a vertex; the list owns its nodes, not the pieces.
    SingleList<MrtRationalStlTriangle*>& GetIncidentPieces() { return m_incident; }
    const SingleList<MrtRationalStlTriangle*>& GetIncidentPieces() const { return m_incident; }

    // Per operand, the operand's mesh point at this position, or null.
    MStlPoint* GetOwner(unsigned operand) const
    {
        if (operand >= m_ownerCount)
            return nullptr;
        return m_ownerCount <= kOwnSlots ? m_owners.slots[operand] : m_owners.many[operand];
    }
    // The `operandCount` entries are made on first use; up to two operands, the usual run,
    // they live in the point itself.
    void SetOwner(unsigned operand, MStlPoint* point, unsigned operandCount);

protected:
    int m_integer;
    uint32_t m_serial = 0;

private:
    static constexpr unsigned kOwnSlots = 2;
    SingleList<MrtRationalStlTriangle*> m_incident;
    // Held in place for up to kOwnSlots operands, else a pool array; m_ownerCount tells which.
    union Owners {
        MStlPoint* slots[kOwnSlots];
        MStlPoint** many;
    } m_owners{};
    uint16_t m_ownerCount = 0;
};

// A point of the input meshes: the operands' mesh points at one position, in merge order.
class MrtRationalStlIntegerPoint : public MrtRationalStlPoint {
public:
    explicit MrtRationalStlIntegerPoint(MStlPoint* first);
    ~MrtRationalStlIntegerPoint() override;

    void AddMeshPoint(MStlPoint* point);
    unsigned GetMeshPointCount() const { return m_meshPointCount; }
    MStlPoint* GetMeshPoint(unsigned i) const { return m_meshPointCapacity ? m_meshPoints.many[i] : m_meshPoints.one; }

    // The first mesh point's coordinates, kept at creation: operand points do not move
    // during a run, and the filters read them without following the point.
    int32_t Get(int axis) const { return m_xyz[axis]; }

    void GetRoundedCoordinates(int32_t& x, int32_t& y, int32_t& z) const override;
    void GetCoordinates(double& x, double& y, double& z) const override;
    double GetCoordinate(int axis) const override { return m_xyz[axis]; }
    double GetLowerBound(int axis) const override { return m_xyz[axis]; }
    double GetUpperBound(int axis) const override { return m_xyz[axis]; }

private:
    int32_t m_xyz[3];
    uint16_t m_meshPointCount = 0;
    // 0 while the single mesh point is held in place, as nearly every point's is.
    uint16_t m_meshPointCapacity = 0;
    union MeshPoints {
        MStlPoint* one;
        MStlPoint** many;
    } m_meshPoints{};
};

// A computed point (X/W, Y/W, Z/W).
class MrtRationalStlRationalPoint : public MrtRationalStlPoint {
public:
    // Takes the four numbers, makes W positive and computes the intervals.
    MrtRationalStlRationalPoint(MrtLongIntegerPtr x, MrtLongIntegerPtr y, MrtLongIntegerPtr z, MrtLongIntegerPtr w);

    // W's sign -1 becomes +1 and X, Y, Z change sign.
    void NormaliseSign();
    void UpdateBounds();

    const MrtLongInteger& GetNumerator(int axis) const { return *m_xyz[axis]; }
    const MrtLongInteger& GetDenominator() const { return *m_w; }

    void GetRoundedCoordinates(int32_t& x, int32_t& y, int32_t& z) const override;
    void GetCoordinates(double& x, double& y, double& z) const override;
    double GetCoordinate(int axis) const override { return Mid(axis); }
    double GetLowerBound(int axis) const override { return m_lower[axis]; }
    double GetUpperBound(int axis) const override { return m_upper[axis]; }

    double Lower(int axis) const { return m_lower[axis]; }
    double Upper(int axis) const { return m_upper[axis]; }
    double Mid(int axis) const { return (m_lower[axis] + m_upper[axis]) * 0.5; }

private:
    MrtLongIntegerPtr m_xyz[3];
    MrtLongIntegerPtr m_w;
    double m_lower[3] = {0, 0, 0};
    double m_upper[3] = {0, 0, 0};
};

// -1, 0, +1 as a comes before, at, or after b in the point order; 0 for the same object.
int ComparePoints(const MrtRationalStlPoint& a, const MrtRationalStlPoint& b);

inline bool MrtRationalStlPoint::IsLess(const MrtRationalStlPoint& other) const
{
    // Two points of the input meshes, the commonest pair, without a call.
    if (IsInteger() && other.IsInteger()) {
        const auto& a = static_cast<const MrtRationalStlIntegerPoint&>(*this);
        const auto& b = static_cast<const MrtRationalStlIntegerPoint&>(other);
        if (a.Get(2) != b.Get(2))
            return a.Get(2) < b.Get(2);
        if (a.Get(0) != b.Get(0))
            return a.Get(0) < b.Get(0);
        return a.Get(1) < b.Get(1);
    }
    return ComparePoints(*this, other) < 0;
}

// The point order as a less-than for ordered containers.
struct MrtPointLess {
    bool operator()(const MrtRationalStlPoint* a, const MrtRationalStlPoint* b) const { return a->IsLess(*b); }
};

// Kernel points in the point order, nodes from the pool.
using MrtPointSet = std::set<MrtRationalStlPoint*, MrtPointLess, HvnRational::PoolAllocator<MrtRationalStlPoint*>>;
