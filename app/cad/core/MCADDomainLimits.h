/*
 * Stores an interval as two pairs of bounds, the base m_min and m_max and an optional trim pair,
 * together with a closed flag, a periodic flag and a period. GetLower and GetUpper choose the pair
 * in force, and length, middle, normalising and containment are computed from them, so activating
 * a trim changes those answers at once. The bounded, unbounded and empty tests read the base pair
 * instead and ignore a trim.
 */
#pragma once
// The parameter interval of one direction (a surface's U or V, a curve, a seam run) with
// its periodic arithmetic. The values -1000000 and 1000000 mark an unbounded side.
//
// Periodic arithmetic needs a positive period (the set period, or else the length): an
// interval whose period is 0 or not finite is treated as not periodic by every periodic
// operation, so that none divides by zero. Period indices are computed in double and
// clamped to the 32-bit range.
#include <cstdint>

// MCADParameterList.h includes this header, so the list is only declared here; the references
// below need no more.
class MCADDoubleList;

class MCADDomainLimits {
public:
    static constexpr double kUnboundedLower = -1000000.0;
    static constexpr double kUnboundedUpper = 1000000.0;

    MCADDomainLimits() = default;
    MCADDomainLimits(const MCADDomainLimits&) = default;
    MCADDomainLimits& operator=(const MCADDomainLimits&) = default;
    bool operator==(const MCADDomainLimits& other) const;
    bool operator!=(const MCADDomainLimits& other) const { return !(*this == other); }

    virtual bool ResetTrim();
    // Closes a parameter list with the lower and upper bound; the element count.
    virtual int AddLimitsTo(MCADDoubleList& list) const;
    virtual bool Intersect(const MCADDomainLimits& a, const MCADDomainLimits& b);
    virtual bool Extend(double value);
    virtual void SetInverted();
    virtual bool SnapToBound(double& x, double tolerance) const;
    virtual bool IsNearBound(double x, double tolerance) const;
    // Compares exactly with the two marker values, so a lower bound of -2000000 still counts as
    // bounded. A default interval is unbounded on both sides, yet its Length is the finite number
    // 2000000.
    virtual bool IsBounded() const { return m_min != kUnboundedLower && m_max != kUnboundedUpper; }
    virtual double FromNormalized(double t) const { return GetLower() + Length() * t; }
    virtual bool FromNormalizedList(MCADDoubleList& list) const;
    // Inverse of FromNormalized: in the interval 2 to 6 the value 3 gives (3 - 2) / 4 = 0.25.
    // Values outside give results below 0 or above 1. The length must not be 0, as it is the
    // divisor.
    virtual double ToNormalized(double x) const { return (x - GetLower()) / Length(); }
    virtual bool ToNormalizedList(MCADDoubleList& list) const;
    virtual void FromNormalizedRange(double& start, double& end, double t0, double t1) const;
    virtual bool IsUnbounded() const { return m_min == kUnboundedLower || m_max == kUnboundedUpper; }
    // An interval of zero length is empty here, although Contains, whose ends are inclusive, still
    // accepts its single value.
    virtual bool IsEmpty() const { return m_max <= m_min; }
    virtual void SetMin(double value) { SetRange(value, m_max, false); }
    virtual void SetMax(double value) { SetRange(m_min, value, false); }
    virtual double Sum() const { return GetUpper() + GetLower(); }
    virtual double Length() const { return GetUpper() - GetLower(); }
    virtual double Middle() const { return Sum() / 2.0; }
    virtual bool ContainsBoth(double a, double b) const { return ContainsPeriodic(a) && ContainsPeriodic(b); }
    virtual int32_t GetPeriodIndex(double x) const;
    virtual bool GetPeriodIndices(int32_t& i, int32_t& j, double a, double b) const;
    // Without a stored period the current length stands in, so for such an interval a trim also
    // changes the period.
    virtual double Period() const { return HasPeriod() ? m_period : Length(); }
    virtual double NearestPeriodStart(double x) const;
    // Reflects x about the middle: in 2 to 6 the value 3 becomes 8 - 3 = 5, and the two bounds
    // change places.
    virtual double Mirror(double x, bool keep) const { return keep ? x : Sum() - x; }
    virtual void SetRange(double min, double max, bool resetPeriod);
    virtual void SetAll(double min, double max, bool closed, bool periodic, double period);
    // Tests only for a non-zero period; HasUsablePeriod is the stricter test that also demands a
    // positive, finite one.
    virtual bool HasPeriod() const { return m_periodic && m_period != 0.0; }
    virtual bool Contains(double x) const { return GetLower() <= x && x <= GetUpper(); }
    virtual bool ContainsPeriodic(double x) const;
    virtual bool MoveIntoDomain(double& x, bool extra = false) const;
    virtual bool NearestPeriodicValue(double& x, bool extra = false) const;
    virtual bool ShiftTowards(double& x, const MCADDomainLimits& other) const;
    virtual bool WrapIntoDomain(double& x) const;
    virtual double Wrapped(double x) const;
    virtual double PeriodicDistance(double x) const;
    virtual double DistanceOutside(double x) const;
    virtual ~MCADDomainLimits() = default;
    // Writes the bound without going through SetRange, so no other field is adjusted. While a trim
    // is in force, GetLower keeps returning the trim bound.
    virtual void SetMinRaw(double value) { m_min = value; }
    virtual void SetMaxRaw(double value) { m_max = value; }
    virtual double GetLower() const { return IsTrimmed() ? m_trimLower : m_min; }
    virtual double GetUpper() const { return IsTrimmed() ? m_trimUpper : m_max; }
    virtual int Reset();
    virtual bool IsPeriodic() const { return m_periodic; }
    virtual bool IsClosed() const { return m_closed; }
    // A period of 0 means the length is the period, so the interval spans it by definition.
    // Otherwise the match is exact: 0 to 360 with period 360 qualifies, but trimmed to 0 to 90 it
    // does not.
    virtual bool IsFullPeriod() const { return m_periodic && (m_period == 0.0 || m_period == Length()); }
    virtual bool IsPeriodicFlag() const { return m_periodic; }
    virtual bool SnapToPeriodStart(double& x) const;
    virtual bool SpansMorePeriods(double a, double b, double n) const;
    virtual bool ShiftTowardsValue(double& x, double reference) const;
    virtual bool SetTrim(double lower, double upper, bool keepPeriods);
    virtual void SetTrimActive(int32_t value) { m_trimActive = value; }
    virtual void ChangeClosed(bool flag) { SetClosed(flag); }
    virtual void ChangePeriodicFlag(bool flag) { SetPeriodicFlag(flag); }
    virtual bool Clamp(double& x, bool extra = false) const;
    virtual bool IsTrimmed() const
    {
        // A trim equal to the base interval counts as no trim. If just one bound differs, both
        // trim bounds are used, so the pair must be set together.
        return m_trimActive != 0 && (m_trimLower != m_min || m_trimUpper != m_max);
    }
    virtual void SetClosed(bool flag);
    virtual void SetPeriodic(bool flag, double period)
    {
        m_periodic = flag;
        m_period = period;
    }
    // Leaves m_period alone, so switching the flag off and on again brings the same period back.
    virtual void SetPeriodicFlag(bool flag) { m_periodic = flag; }

    double GetMinRaw() const { return m_min; }
    double GetMaxRaw() const { return m_max; }
    // Gives direct write access to the base bound; the pointer is valid only as long as this
    // object lives.
    double* MinRawPointer() { return &m_min; }
    double* MaxRawPointer() { return &m_max; }
    double GetPeriodValue() const { return m_period; }
    int32_t GetTrimActive() const { return m_trimActive; }
    double GetTrimLower() const { return m_trimLower; }
    double GetTrimUpper() const { return m_trimUpper; }

    // Periodic with a positive, finite period: the periodic operations apply.
    bool HasUsablePeriod() const;

private:
    int32_t m_trimActive = 0;
    double m_trimLower = kUnboundedLower;
    double m_trimUpper = kUnboundedUpper;
    double m_min = kUnboundedLower;
    double m_max = kUnboundedUpper;
    bool m_periodic = false;
    bool m_closed = false;
    double m_period = 0.0;
};
