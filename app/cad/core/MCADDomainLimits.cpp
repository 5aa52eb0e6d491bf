/*
 * Works on a parameter interval that may repeat with a period and may be trimmed to a part of
 * itself. Distances and clamping use GetLower and GetUpper, while period numbers are counted from
 * m_min. Before dividing by the period, the code checks that it is positive and finite.
 */
#include "cad/core/MCADDomainLimits.h"

#include <cmath>
#include <limits>

#include "cad/core/MCADParameterList.h"

namespace {
constexpr double kDomainZero = 2.220446049250313e-16;
constexpr double kTrimSnap = 1e-10;

// floor(value) as a 32-bit index: the range of the type at most, 0 for NaN.
int32_t ClampedDomainIndex(double value)
{
    // NaN is the one value unequal to itself. It and values out of range are caught first, because
    // converting them to int32_t is undefined.
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    // The cast truncates towards zero, so callers pass a floored value: -0.3 would give 0, not -1.
    return int32_t(value);
}
} // namespace

bool MCADDomainLimits::operator==(const MCADDomainLimits& o) const
{
    return m_trimActive == o.m_trimActive && m_trimLower == o.m_trimLower && m_trimUpper == o.m_trimUpper &&
           m_min == o.m_min && m_max == o.m_max && m_periodic == o.m_periodic && m_closed == o.m_closed &&
           m_period == o.m_period;
}

bool MCADDomainLimits::HasUsablePeriod() const
{
    if (!m_periodic)
        return false;
    const double p = Period();
    return p > 0.0 && std::isfinite(p);
}

bool MCADDomainLimits::ResetTrim()
{
    if (!IsTrimmed())
        return false;
    m_trimLower = m_min;
    m_trimUpper = m_max;
    m_trimActive = 0;
    return true;
}

int MCADDomainLimits::AddLimitsTo(MCADDoubleList& list) const
{
    return AddRangeLimits(GetLower(), list, GetUpper());
}

bool MCADDomainLimits::Intersect(const MCADDomainLimits& a, const MCADDomainLimits& b)
{
    m_min = std::fmax(a.m_min, b.m_min);
    m_max = std::fmin(a.m_max, b.m_max);
    // True means that nothing is left: [0, 1] and [2, 3] give min 2 and max 1.
    return IsEmpty();
}

bool MCADDomainLimits::Extend(double value)
{
    // Both ends are tested, so that the first value extended into an inverted interval
    // sets both.
    bool changed = false;
    if (value < m_min) {
        m_min = value;
        changed = true;
    }
    if (value > GetUpper()) {
        m_max = value;
        changed = true;
    }
    return changed;
}

void MCADDomainLimits::SetInverted()
{
    // A starting point for Extend: with no trim, a first value of 3 lies below min and above max
    // and so gives [3, 3].
    SetRange(std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(), false);
}

bool MCADDomainLimits::SnapToBound(double& x, double tolerance) const
{
    if (std::fabs(x - GetLower()) < tolerance) {
        x = GetLower();
        return true;
    }
    if (std::fabs(x - GetUpper()) < tolerance) {
        x = GetUpper();
        return true;
    }
    return false;
}

bool MCADDomainLimits::IsNearBound(double x, double tolerance) const
{
    return std::fabs(x - GetLower()) < tolerance || std::fabs(x - GetUpper()) < tolerance;
}

bool MCADDomainLimits::FromNormalizedList(MCADDoubleList& list) const
{
    for (double& v : list)
        v = FromNormalized(v);
    return true;
}

bool MCADDomainLimits::ToNormalizedList(MCADDoubleList& list) const
{
    for (double& v : list)
        v = ToNormalized(v);
    return true;
}

void MCADDomainLimits::FromNormalizedRange(double& start, double& end, double t0, double t1) const
{
    start = FromNormalized(t0);
    end = start + Length() * (t1 - t0);
}

int32_t MCADDomainLimits::GetPeriodIndex(double x) const
{
    const double p = Period();
    if (!(p > 0.0) || !std::isfinite(p))
        return 0;
    // With m_min 0 and period 10, 25 is in period 2, 10 in period 1 and -3 in period -1.
    return ClampedDomainIndex(std::floor((x - m_min) / p));
}

bool MCADDomainLimits::GetPeriodIndices(int32_t& i, int32_t& j, double a, double b) const
{
    i = GetPeriodIndex(a);
    j = GetPeriodIndex(b);
    return true;
}

double MCADDomainLimits::NearestPeriodStart(double x) const
{
    const double p = Period();
    if (!(p > 0.0) || !std::isfinite(p))
        return m_min;
    return m_min + p * std::round((x - m_min) / p);
}

void MCADDomainLimits::SetRange(double min, double max, bool resetPeriod)
{
    m_min = min;
    m_max = max;
    if (resetPeriod) {
        // ResetTrim copies m_min and m_max, so the new ends have to be stored before it.
        ResetTrim();
        m_period = 0.0;
        m_closed = false;
    } else if (m_periodic) {
        m_closed = std::fabs(Period() - Length()) < kDomainZero;
    }
}

void MCADDomainLimits::SetAll(double min, double max, bool closed, bool periodic, double period)
{
    m_min = min;
    m_max = max;
    m_closed = closed;
    m_periodic = periodic;
    m_period = period;
}

bool MCADDomainLimits::ContainsPeriodic(double x) const
{
    if (!HasUsablePeriod())
        return Contains(x);
    if (m_closed || Contains(x))
        return true;
    const double p = Period();
    const double lower = GetLower(), upper = GetUpper();
    // Moves x to the first equivalent at or past the nearer bound; if that is not inside, none is.
    // For [0, 4] and period 10, 13 becomes 3 and is inside, 15 becomes -5 and is not.
    if (x < lower)
        return Contains(x + p * std::ceil((lower - x) / p));
    return Contains(x - p * std::ceil((x - upper) / p));
}

bool MCADDomainLimits::MoveIntoDomain(double& x, bool) const
{
    if (Contains(x))
        return false;
    if (!HasUsablePeriod())
        return Clamp(x);
    const double b = x - double(GetPeriodIndex(x)) * Period();
    // The shifted value is taken only if it lies closer. For [0, 4] and period 10, 13 becomes 3,
    // while 9 is already in period 0 and is clamped to 4, although 0 is nearer across the period;
    // NearestPeriodicValue finds that 0.
    if (DistanceOutside(x) > DistanceOutside(b))
        x = b;
    Clamp(x);
    return true;
}

bool MCADDomainLimits::NearestPeriodicValue(double& x, bool) const
{
    if (ContainsPeriodic(x))
        return false;
    if (!HasUsablePeriod())
        return MoveIntoDomain(x);
    if (m_closed)
        return false;
    // Clamping x where it stands is the first candidate; the loop then tries it shifted by whole
    // periods. For [0, 4], period 10 and x = 9, clamping costs 5, but shifted to -1 it is only 1
    // away from 0, so x becomes 0.
    double best = x;
    Clamp(best);
    double d = std::fabs(best - x);
    if (d < kDomainZero) {
        x = best;
        return false;
    }
    const double p = Period();
    const int32_t i = GetPeriodIndex(x);
    // The small margin brings in the period before a lower bound that lies exactly on a period
    // start; without it the shift to -1 above would be missed. 64 bits keep the difference of two
    // 32-bit indices from overflowing.
    const int64_t i0 = int64_t(GetPeriodIndex(GetLower() - 2.220446e-15)) - i;
    const int64_t i1 = int64_t(GetPeriodIndex(GetUpper() + 2.220446e-15)) - i;
    for (int64_t k = i0; k <= i1; ++k) {
        if (k == 0)
            continue;
        const double h = x + double(k) * p;
        double m = h;
        MoveIntoDomain(m);
        if (std::fabs(m - h) < d) {
            d = std::fabs(m - h);
            best = m;
        }
    }
    x = best;
    return true;
}

bool MCADDomainLimits::ShiftTowards(double& x, const MCADDomainLimits& other) const
{
    if (!HasUsablePeriod())
        return false;
    const double p = Period();
    if (x < other.GetLower()) {
        // Passes the near end without testing the far one: period 10, x = 7 and an other of [20,
        // 24] give 27.
        x += p * std::ceil((other.GetLower() - x) / p);
        return true;
    }
    if (x > other.GetUpper()) {
        x -= p * std::ceil((x - other.GetUpper()) / p);
        return true;
    }
    return false;
}

bool MCADDomainLimits::WrapIntoDomain(double& x) const
{
    const double w = Wrapped(x);
    const bool changed = w != x;
    x = w;
    return changed;
}

double MCADDomainLimits::Wrapped(double x) const
{
    // Keeps the upper end as it is; with period 10, the formula below would turn 10 in [0, 10]
    // into 0.
    if (m_min <= x && x <= m_max)
        return x;
    if (HasUsablePeriod())
        return x - Period() * double(GetPeriodIndex(x));
    double y = x;
    MoveIntoDomain(y);
    return y;
}

double MCADDomainLimits::PeriodicDistance(double x) const
{
    if (!HasUsablePeriod() || m_closed)
        return 0.0;
    const double p = Period();
    const int32_t i = GetPeriodIndex(x);
    double best = p;
    // The next repeat may be nearer than the own one: for [0, 4], period 10 and x = 9, k = 0
    // leaves a gap of 5 and k = 1 a gap of 1.
    for (int64_t k = int64_t(i) - 1; k <= int64_t(i) + 1; ++k) {
        const double y = x - double(k) * p;
        if (Contains(y))
            return 0.0;
        if (y > GetUpper())
            best = std::fmin(best, y - GetUpper());
        else if (y < GetLower())
            best = std::fmin(best, GetLower() - y);
    }
    return best;
}

double MCADDomainLimits::DistanceOutside(double x) const
{
    if (x > GetUpper())
        return x - GetUpper();
    if (x < GetLower())
        return GetLower() - x;
    return 0.0;
}

int MCADDomainLimits::Reset()
{
    *this = MCADDomainLimits();
    return 0;
}

bool MCADDomainLimits::SnapToPeriodStart(double& x) const
{
    if (!HasUsablePeriod())
        return false;
    const double p = Period();
    const double s = GetLower() + p * double(GetPeriodIndex(x));
    x = (s + p - x) > (x - s) ? s : s + p;
    return false;
}

bool MCADDomainLimits::SpansMorePeriods(double a, double b, double n) const
{
    return m_periodic && Period() * n < std::fabs(b - a);
}

bool MCADDomainLimits::ShiftTowardsValue(double& x, double reference) const
{
    if (!HasUsablePeriod())
        return false;
    const double p = Period();
    const double diff = x - reference;
    // Slightly more than half a period is tolerated, so x does not flip at the halfway point. With
    // period 10 and reference 0, 27 moves three periods to -3.
    if (std::fabs(diff) <= 0.51 * p)
        return false;
    const double n = std::floor(std::fabs(diff) / p + 0.5);
    x = diff > 0.0 ? x - n * p : x + n * p;
    return true;
}

bool MCADDomainLimits::SetTrim(double lower, double upper, bool keepPeriods)
{
    // The period of the interval as it stands before the trim.
    const bool periodic = HasUsablePeriod();
    const double p = periodic ? Period() : 0.0;
    const auto index = [this, p](double x) { return double(ClampedDomainIndex(std::floor((x - m_min) / p))); };
    const double lowerIndex = periodic ? index(lower) : 0.0;
    m_trimLower = ContainsPeriodic(lower) ? lower : m_min;
    m_trimUpper = ContainsPeriodic(upper) ? upper : m_max;
    m_trimActive = 1;
    // A lower end whole periods away from m_min counts as m_min: with m_min 0 and period 10, 20
    // has index 2 and becomes 0.
    if (std::fabs(m_trimLower - m_min) < kTrimSnap ||
        (periodic && std::fabs(m_trimLower - p * lowerIndex - m_min) < kTrimSnap))
        m_trimLower = m_min;
    if (std::fabs(m_trimUpper - m_max) < kTrimSnap)
        m_trimUpper = m_max;
    else if (!periodic)
        return IsTrimmed();
    else if (std::fabs(m_trimUpper - (lowerIndex + 1.0) * p - m_max) < kTrimSnap)
        m_trimUpper = m_max;
    if (!periodic)
        return IsTrimmed();
    const bool equal = std::fabs(m_trimUpper - m_trimLower) < kTrimSnap;
    if (equal) {
        // Equal ends stand for one full period: 3 to 3 becomes 3 to 13 with period 10.
        m_trimUpper = m_trimLower + p;
    } else {
        // An upper end below the lower one is moved up by whole periods: 8 to 2 becomes 8 to 12
        // with period 10.
        if (m_trimUpper < m_trimLower)
            m_trimUpper += p * std::ceil((m_trimLower - m_trimUpper) / p);
        // Takes out the whole periods between the ends. In [0, 25] with period 10, 3 to 18 becomes
        // 3 to 8, and for -7 to 8 the lower end rises to 3.
        if (p + kTrimSnap < m_max - m_min && !keepPeriods) {
            const double n = index(m_trimUpper) - index(m_trimLower);
            if (m_min > m_trimLower)
                m_trimLower += n * p;
            else
                m_trimUpper -= n * p;
        }
    }
    // Equal ends are closed by definition; comparing lengths could fail there, as rounding in
    // lower + p - lower may exceed kDomainZero.
    if (IsTrimmed())
        m_closed = equal ? true : std::fabs(Length() - p) < kDomainZero;
    return IsTrimmed();
}

bool MCADDomainLimits::Clamp(double& x, bool) const
{
    if (x < GetLower()) {
        x = GetLower();
        return true;
    }
    if (x > GetUpper()) {
        x = GetUpper();
        return true;
    }
    return false;
}

void MCADDomainLimits::SetClosed(bool flag)
{
    m_closed = flag;
    // Closing makes the present length the period; opening clears only the flag and keeps the
    // period.
    if (flag) {
        m_period = Length();
        m_periodic = true;
    }
}
