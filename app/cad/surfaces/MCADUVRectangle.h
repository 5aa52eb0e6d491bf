#pragma once
// The parameter domain of a surface or of a set of trimming loops: one MCADDomainLimits for
// U (axis 0) and one for V (axis 1). MCADUVSurfaceLimits adds the per-axis view surfaces and
// the triangulation need.
//
// Border position codes: 0 U minimum side, 1 U maximum, 2 V minimum, 3 V maximum, 4 to 7
// the corners counter-clockwise from (U minimum, V minimum), 8 not on the border.
#include <cstdint>
#include <new>

#include "cad/core/MCADDomainLimits.h"
#include "cad/core/MCADPointLists.h"

class MCADUVSurface;

using MCADUV = MMPoint2d<double>;

class MCADUVRectangle {
public:
    MCADUVRectangle();
    // Copies both intervals; the bound pointers keep pointing into this object.
    MCADUVRectangle(const MCADUVRectangle& other);
    MCADUVRectangle& operator=(const MCADUVRectangle& other);

    virtual int GetBorderPosition(const MCADUV& point, double tolerance) const;
    virtual int GetAxisBorderPosition(int axis, const MCADUV& point, double tolerance) const;
    virtual bool SnapToBounds(MCADUV& point, double tolerance) const;
    virtual int SnapToNearerBound(int axis, MCADUV& out, const MCADUV& point) const;
    virtual int ProjectToBorder(MCADUV& out, const MCADUV& point) const;
    virtual bool IsNearBound(const MCADUV& point, double tolerance) const;
    virtual void SetToBoundingBox(const MCADPoint2dDoubleList& points);
    virtual bool Contains(const MCADUVRectangle& other) const;
    virtual bool Equals(const MCADUVRectangle& other) const;
    virtual bool Differs(const MCADUVRectangle& other) const { return !Equals(other); }
    virtual MCADUVRectangle& Assign(const MCADUVRectangle& other);
    virtual void CopyFrom(const MCADUVRectangle& other);
    virtual bool IsSmallerThan(const MCADUVRectangle& other) const;
    virtual void Unite(const MCADUVRectangle& other);
    virtual ~MCADUVRectangle() = default;
    virtual void Reset();
    virtual bool MoveIntoDomain(MCADUV& point) const;
    virtual bool ClampToSurface(const MCADUVSurface* surface);
    virtual bool ClampToSurfaceRaw(const MCADUVSurface* surface);
    virtual void SetFromSurface(const MCADUVSurface* surface);
    virtual void SetFrom(const MCADUVRectangle& other);
    virtual double Length(int axis) const { return m_limits[axis & 1].Length(); }
    virtual double Middle(int axis) const { return m_limits[axis & 1].Middle(); }
    virtual MCADUV Centre() const { return {Middle(0), Middle(1)}; }
    virtual bool IsEmpty() const;
    virtual bool Extend(const MCADUV& point);
    virtual void ExtendRaw(const MCADUV& point);
    virtual void ResetInverted();
    virtual void SetToPoint(const MCADUV& point);

    MCADDomainLimits& Limits(int axis) { return m_limits[axis & 1]; }
    const MCADDomainLimits& Limits(int axis) const { return m_limits[axis & 1]; }
    // The raw bounds, through the pointers every rectangle keeps into itself.
    double RawUMin() const { return *m_uMin; }
    double RawUMax() const { return *m_uMax; }
    double RawVMin() const { return *m_vMin; }
    double RawVMax() const { return *m_vMax; }
    const double* BoundPointer(int which) const;

protected:
    MCADDomainLimits m_limits[2];

private:
    void PointIntoSelf();
    double* m_uMin = nullptr;
    double* m_uMax = nullptr;
    double* m_vMin = nullptr;
    double* m_vMax = nullptr;
};

class MCADUVSurfaceLimits : public MCADUVRectangle {
public:
    MCADUVSurfaceLimits() = default;
    MCADUVSurfaceLimits(const MCADUVSurfaceLimits& other) = default;
    MCADUVSurfaceLimits& operator=(const MCADUVSurfaceLimits& other) = default;
    // A copy of the surface's own limits; reset without a surface.
    explicit MCADUVSurfaceLimits(const MCADUVSurface* surface);

    bool Contains(const MCADUVRectangle& other) const override;
    void Reset() override;
    void SetFromSurface(const MCADUVSurface* surface) override;
    using MCADUVRectangle::Contains;
    using MCADUVRectangle::MoveIntoDomain;

    virtual void SetClosedV(bool flag) { m_limits[1].SetClosed(flag); }
    virtual void SetPeriodicFlagV(bool flag) { m_limits[1].SetPeriodicFlag(flag); }
    virtual void SetClosedU(bool flag) { m_limits[0].SetClosed(flag); }
    virtual void SetClosed(bool flag, int axis) { Limits(axis).SetClosed(flag); }
    virtual void SetPeriodicFlag(bool flag, int axis) { Limits(axis).SetPeriodicFlag(flag); }
    virtual void SetPeriodicFlagU(bool flag) { m_limits[0].SetPeriodicFlag(flag); }
    virtual void SetAll(int axis, double min, double max, bool closed, bool periodic, double period)
    {
        Limits(axis).SetAll(min, max, closed, periodic, period);
    }
    virtual bool ContainsRectangle(const MCADUVRectangle& other) const { return MCADUVRectangle::Contains(other); }
    virtual bool ResetTrim();
    virtual bool IsBounded(int axis) const { return Limits(axis).IsBounded(); }
    virtual bool IsBounded() const { return IsBounded(0) && IsBounded(1); }
    virtual bool IsAxisBounded(int axis) const { return IsBounded(axis); }
    virtual MCADUVSurfaceLimits* CloneInto(void* memory) const { return new (memory) MCADUVSurfaceLimits(*this); }
    virtual void SetRanges(double uLower, double uUpper, double vLower, double vUpper);
    virtual void SetRange(double lower, double upper, int axis) { Limits(axis).SetRange(lower, upper, false); }
    virtual void SetAxisLimits(const MCADDomainLimits& limits, int axis) { Limits(axis) = limits; }
    virtual void CopyLimitsFrom(const MCADUVRectangle& other) { MCADUVRectangle::CopyFrom(other); }
    virtual void AssignLimits(const MCADUVRectangle& other) { CopyFrom(other); }
    virtual bool SetTrim(double lower, double upper, int axis, bool keepPeriodic)
    {
        return Limits(axis).SetTrim(lower, upper, keepPeriodic);
    }
    virtual void SetTrimFrom(const MCADUVRectangle& other);
    virtual void SetRangeU(double lower, double upper) { SetRange(lower, upper, 0); }
    virtual void SetRangeV(double lower, double upper) { SetRange(lower, upper, 1); }
    virtual double GetLower(int axis) const { return Limits(axis).GetLower(); }
    virtual double GetLowerU() const { return GetLower(0); }
    virtual double GetLowerV() const { return GetLower(1); }
    virtual double GetUpper(int axis) const { return Limits(axis).GetUpper(); }
    virtual double GetUpperU() const { return GetUpper(0); }
    virtual double GetUpperV() const { return GetUpper(1); }
    virtual double GetMiddle(int axis) const { return Limits(axis).Middle(); }
    virtual double GetLength(int axis) const { return Limits(axis).Length(); }
    virtual double GetLengthU() const { return GetLength(0); }
    virtual double GetLengthV() const { return GetLength(1); }
    virtual bool IsUnbounded(int axis) const { return Limits(axis).IsUnbounded(); }
    virtual bool IsUnboundedAny() const { return IsUnbounded(0) || IsUnbounded(1); }
    virtual bool IsUnboundedBoth() const { return IsUnbounded(0) && IsUnbounded(1); }
    virtual bool ContainsPeriodic(const MCADUV& point) const
    {
        return m_limits[0].ContainsPeriodic(point.x) && m_limits[1].ContainsPeriodic(point.y);
    }
    virtual bool Contains(const MCADUV& point) const
    {
        return m_limits[0].Contains(point.x) && m_limits[1].Contains(point.y);
    }
    virtual bool MoveIntoDomain(double value, double& result, int axis) const;
    virtual bool MoveIntoDomainBoth(MCADUV& point) const { return MCADUVRectangle::MoveIntoDomain(point); }
    virtual bool WrapIntoDomain(double& value, int axis) const { return Limits(axis).WrapIntoDomain(value); }
    virtual bool NearestPeriodicValue(double value, double& result, int axis) const;
    virtual bool NearestPeriodicValue(const MCADUV& point, MCADUV& result) const;
    virtual bool WrapIntoDomain(MCADUV& point) const;
    virtual MCADUV Wrapped(const MCADUV& point) const
    {
        return {m_limits[0].Wrapped(point.x), m_limits[1].Wrapped(point.y)};
    }
    virtual bool ShiftTowards(MCADUV& point, const MCADUVRectangle& limits) const;
    virtual bool IsClosedAny() const { return m_limits[0].IsClosed() || m_limits[1].IsClosed(); }
    virtual int GetClosedAxis() const { return m_limits[0].IsClosed() ? 0 : (m_limits[1].IsClosed() ? 1 : 2); }
    virtual int GetPeriodicAxis() const
    {
        return m_limits[0].IsPeriodic() ? 0 : (m_limits[1].IsPeriodic() ? 1 : 2);
    }
    virtual bool IsPeriodicAny() const { return m_limits[0].IsPeriodic() || m_limits[1].IsPeriodic(); }
    virtual bool IsPeriodicU() const { return m_limits[0].IsPeriodic(); }
    virtual bool IsClosedU() const { return m_limits[0].IsClosed(); }
    virtual bool IsPeriodicV() const { return m_limits[1].IsPeriodic(); }
    virtual bool IsClosedV() const { return m_limits[1].IsClosed(); }
    // iu, iv: whole lengths from the raw minimum (0 on the raw bounds); true when iu is 0
    // and iv is not.
    virtual bool GetPeriodIndices(int32_t& iu, int32_t& iv, const MCADUV& point) const;
    virtual double GetPeriod(int axis) const { return Limits(axis).Period(); }
    virtual void GetPeriodIndices(int32_t& first, int32_t& second, double a, double b, int axis) const
    {
        Limits(axis).GetPeriodIndices(first, second, a, b);
    }
    virtual double NearestPeriodStart(double value, int axis) const { return Limits(axis).NearestPeriodStart(value); }
    virtual bool GetBorderSegment(MCADUV& start, MCADUV& end, int side) const;
    virtual bool IsBorderPeriodic(int code) const;
    virtual bool IsPeriodic(int axis) const { return Limits(axis).IsPeriodic(); }
    virtual bool IsClosed(int axis) const { return Limits(axis).IsClosed(); }
    virtual bool IsFullPeriod(int axis) const { return Limits(axis).IsFullPeriod(); }
    virtual bool IsPeriodicFlag(int axis) const { return Limits(axis).IsPeriodicFlag(); }
    virtual bool IsPeriodicFlagAny() const { return IsPeriodicFlag(0) || IsPeriodicFlag(1); }
    virtual bool SnapToPeriodStarts(MCADUV& point) const;
};

// The corner of a border code 4 to 7; (0, 0) for any other code.
MCADUV GetCornerPoint(int code, const MCADUVRectangle& limits);
