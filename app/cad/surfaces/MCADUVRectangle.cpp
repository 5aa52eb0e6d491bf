#include "cad/surfaces/MCADUVRectangle.h"

#include <cmath>
#include <limits>

#include "cad/surfaces/MCADSurface.h"

namespace {
// Codes of the corners by (U side, V side): U minimum 0 / maximum 1, V minimum 2 / maximum 3.
int CadCornerCode(int uCode, int vCode)
{
    if (uCode == 0)
        return vCode == 2 ? 4 : 7;
    return vCode == 2 ? 5 : 6;
}
} // namespace

MCADUVRectangle::MCADUVRectangle()
{
    PointIntoSelf();
}

MCADUVRectangle::MCADUVRectangle(const MCADUVRectangle& other)
{
    m_limits[0] = other.m_limits[0];
    m_limits[1] = other.m_limits[1];
    PointIntoSelf();
}

MCADUVRectangle& MCADUVRectangle::operator=(const MCADUVRectangle& other)
{
    m_limits[0] = other.m_limits[0];
    m_limits[1] = other.m_limits[1];
    return *this;
}

void MCADUVRectangle::PointIntoSelf()
{
    m_uMin = m_limits[0].MinRawPointer();
    m_uMax = m_limits[0].MaxRawPointer();
    m_vMin = m_limits[1].MinRawPointer();
    m_vMax = m_limits[1].MaxRawPointer();
}

const double* MCADUVRectangle::BoundPointer(int which) const
{
    switch (which) {
    case 0:
        return m_uMin;
    case 1:
        return m_uMax;
    case 2:
        return m_vMin;
    default:
        return m_vMax;
    }
}

int MCADUVRectangle::GetBorderPosition(const MCADUV& point, double tolerance) const
{
    const int u = GetAxisBorderPosition(0, point, tolerance);
    const int v = GetAxisBorderPosition(1, point, tolerance);
    if (u == 8)
        return v;
    if (v == 8)
        return u;
    return CadCornerCode(u, v);
}

int MCADUVRectangle::GetAxisBorderPosition(int axis, const MCADUV& point, double tolerance) const
{
    const MCADDomainLimits& l = Limits(axis);
    const double x = axis == 0 ? point.x : point.y;
    if (std::fabs(x - l.GetLower()) <= tolerance)
        return axis == 0 ? 0 : 2;
    if (std::fabs(x - l.GetUpper()) <= tolerance)
        return axis == 0 ? 1 : 3;
    return 8;
}

bool MCADUVRectangle::SnapToBounds(MCADUV& point, double tolerance) const
{
    const bool u = m_limits[0].SnapToBound(point.x, tolerance);
    const bool v = m_limits[1].SnapToBound(point.y, tolerance);
    return u || v;
}

int MCADUVRectangle::SnapToNearerBound(int axis, MCADUV& out, const MCADUV& point) const
{
    out = point;
    const MCADDomainLimits& l = Limits(axis);
    double& x = axis == 0 ? out.x : out.y;
    const bool upper = std::fabs(l.GetUpper() - x) < std::fabs(x - l.GetLower());
    x = upper ? l.GetUpper() : l.GetLower();
    return (axis == 0 ? 0 : 2) + (upper ? 1 : 0);
}

int MCADUVRectangle::ProjectToBorder(MCADUV& out, const MCADUV& point) const
{
    const double distances[4] = {std::fabs(point.x - m_limits[0].GetLower()),
                                 std::fabs(point.x - m_limits[0].GetUpper()),
                                 std::fabs(point.y - m_limits[1].GetLower()),
                                 std::fabs(point.y - m_limits[1].GetUpper())};
    double best = std::numeric_limits<double>::max();
    int code = 8;
    for (int i = 0; i < 4; ++i)
        if (distances[i] < best) {
            best = distances[i];
            code = i;
        }
    out = point;
    switch (code) {
    case 0:
        out.x = m_limits[0].GetLower();
        break;
    case 1:
        out.x = m_limits[0].GetUpper();
        break;
    case 2:
        out.y = m_limits[1].GetLower();
        break;
    case 3:
        out.y = m_limits[1].GetUpper();
        break;
    default:
        break;
    }
    return code;
}

bool MCADUVRectangle::IsNearBound(const MCADUV& point, double tolerance) const
{
    return m_limits[0].IsNearBound(point.x, tolerance) || m_limits[1].IsNearBound(point.y, tolerance);
}

void MCADUVRectangle::SetToBoundingBox(const MCADPoint2dDoubleList& points)
{
    ResetInverted();
    for (const MCADUV& p : points)
        Extend(p);
}

bool MCADUVRectangle::Contains(const MCADUVRectangle& o) const
{
    for (int a = 0; a < 2; ++a)
        if (!(m_limits[a].GetLower() <= o.m_limits[a].GetLower() && m_limits[a].GetUpper() >= o.m_limits[a].GetUpper()))
            return false;
    return true;
}

bool MCADUVRectangle::Equals(const MCADUVRectangle& other) const
{
    return m_limits[0] == other.m_limits[0] && m_limits[1] == other.m_limits[1];
}

MCADUVRectangle& MCADUVRectangle::Assign(const MCADUVRectangle& other)
{
    CopyFrom(other);
    return *this;
}

void MCADUVRectangle::CopyFrom(const MCADUVRectangle& other)
{
    m_limits[0] = other.m_limits[0];
    m_limits[1] = other.m_limits[1];
}

bool MCADUVRectangle::IsSmallerThan(const MCADUVRectangle& other) const
{
    return other.Length(0) * other.Length(1) > Length(0) * Length(1);
}

void MCADUVRectangle::Unite(const MCADUVRectangle& other)
{
    for (int a = 0; a < 2; ++a)
        m_limits[a].SetRange(std::fmin(m_limits[a].GetLower(), other.m_limits[a].GetLower()),
                             std::fmax(m_limits[a].GetUpper(), other.m_limits[a].GetUpper()), false);
}

void MCADUVRectangle::Reset()
{
    m_limits[0].Reset();
    m_limits[1].Reset();
}

bool MCADUVRectangle::MoveIntoDomain(MCADUV& point) const
{
    const bool u = m_limits[0].MoveIntoDomain(point.x);
    const bool v = m_limits[1].MoveIntoDomain(point.y);
    return u || v;
}

bool MCADUVRectangle::ClampToSurface(const MCADUVSurface* surface)
{
    if (!surface)
        return false;
    const MCADUVSurfaceLimits& s = surface->GetUVLimits();
    bool changed = false;
    for (int a = 0; a < 2; ++a) {
        const double lower = s.GetLower(a), upper = s.GetUpper(a);
        double lo = m_limits[a].GetMinRaw(), hi = m_limits[a].GetMaxRaw();
        const double newLo = std::fmin(std::fmax(lo, lower), upper);
        const double newHi = std::fmin(std::fmax(hi, lower), upper);
        changed = changed || newLo != lo || newHi != hi;
        m_limits[a].SetRange(newLo, newHi, false);
    }
    return changed;
}

bool MCADUVRectangle::ClampToSurfaceRaw(const MCADUVSurface* surface)
{
    if (!surface)
        return false;
    const MCADUVSurfaceLimits& s = surface->GetUVLimits();
    bool changed = false;
    for (int a = 0; a < 2; ++a) {
        if (s.IsClosed(a) && s.IsPeriodic(a))
            continue;
        if (s.GetLower(a) > m_limits[a].GetLower()) {
            m_limits[a].SetMinRaw(s.GetLower(a));
            changed = true;
        }
        if (s.GetUpper(a) < m_limits[a].GetUpper()) {
            m_limits[a].SetMaxRaw(s.GetUpper(a));
            changed = true;
        }
    }
    return changed;
}

void MCADUVRectangle::SetFromSurface(const MCADUVSurface* surface)
{
    if (!surface) {
        Reset();
        return;
    }
    const MCADUVSurfaceLimits& s = surface->GetUVLimits();
    m_limits[0].SetRange(s.GetLower(0), s.GetUpper(0), false);
    m_limits[1].SetRange(s.GetLower(1), s.GetUpper(1), false);
}

void MCADUVRectangle::SetFrom(const MCADUVRectangle& other)
{
    for (int a = 0; a < 2; ++a)
        m_limits[a].SetRange(other.m_limits[a].GetLower(), other.m_limits[a].GetUpper(), false);
}

bool MCADUVRectangle::IsEmpty() const
{
    return m_limits[0].GetUpper() <= m_limits[0].GetLower() || m_limits[1].GetUpper() <= m_limits[1].GetLower();
}

bool MCADUVRectangle::Extend(const MCADUV& point)
{
    const bool u = m_limits[0].Extend(point.x);
    const bool v = m_limits[1].Extend(point.y);
    return u || v;
}

void MCADUVRectangle::ExtendRaw(const MCADUV& point)
{
    const double c[2] = {point.x, point.y};
    for (int a = 0; a < 2; ++a) {
        if (c[a] < m_limits[a].GetMinRaw())
            m_limits[a].SetMinRaw(c[a]);
        else if (c[a] > m_limits[a].GetMaxRaw())
            m_limits[a].SetMaxRaw(c[a]);
    }
}

void MCADUVRectangle::ResetInverted()
{
    for (MCADDomainLimits& l : m_limits) {
        l.Reset();
        l.SetInverted();
    }
}

void MCADUVRectangle::SetToPoint(const MCADUV& point)
{
    m_limits[0].Reset();
    m_limits[0].SetRange(point.x, point.x, false);
    m_limits[1].Reset();
    m_limits[1].SetRange(point.y, point.y, false);
}

// ---------------------------------------------------------------- MCADUVSurfaceLimits

MCADUVSurfaceLimits::MCADUVSurfaceLimits(const MCADUVSurface* surface)
{
    if (surface)
        CopyFrom(surface->GetUVLimits());
}

bool MCADUVSurfaceLimits::Contains(const MCADUVRectangle& other) const
{
    for (int a = 0; a < 2; ++a)
        if (!Limits(a).ContainsBoth(other.Limits(a).GetLower(), other.Limits(a).GetUpper()))
            return false;
    return true;
}

void MCADUVSurfaceLimits::Reset()
{
    MCADUVRectangle::Reset();
}

void MCADUVSurfaceLimits::SetFromSurface(const MCADUVSurface* surface)
{
    if (!surface) {
        Reset();
        return;
    }
    CopyFrom(surface->GetUVLimits());
}

bool MCADUVSurfaceLimits::ResetTrim()
{
    const bool u = m_limits[0].ResetTrim();
    const bool v = m_limits[1].ResetTrim();
    return u || v;
}

void MCADUVSurfaceLimits::SetRanges(double uLower, double uUpper, double vLower, double vUpper)
{
    SetRange(uLower, uUpper, 0);
    SetRange(vLower, vUpper, 1);
}

void MCADUVSurfaceLimits::SetTrimFrom(const MCADUVRectangle& other)
{
    for (int a = 0; a < 2; ++a)
        Limits(a).SetTrim(other.Limits(a).GetLower(), other.Limits(a).GetUpper(), false);
}

bool MCADUVSurfaceLimits::MoveIntoDomain(double value, double& result, int axis) const
{
    result = value;
    return Limits(axis).MoveIntoDomain(result);
}

bool MCADUVSurfaceLimits::NearestPeriodicValue(double value, double& result, int axis) const
{
    result = value;
    return Limits(axis).NearestPeriodicValue(result);
}

bool MCADUVSurfaceLimits::NearestPeriodicValue(const MCADUV& point, MCADUV& result) const
{
    result = point;
    const bool u = m_limits[0].NearestPeriodicValue(result.x);
    const bool v = m_limits[1].NearestPeriodicValue(result.y);
    return u || v;
}

bool MCADUVSurfaceLimits::WrapIntoDomain(MCADUV& point) const
{
    const bool u = m_limits[0].WrapIntoDomain(point.x);
    const bool v = m_limits[1].WrapIntoDomain(point.y);
    return u || v;
}

bool MCADUVSurfaceLimits::ShiftTowards(MCADUV& point, const MCADUVRectangle& limits) const
{
    const bool u = m_limits[0].ShiftTowards(point.x, limits.Limits(0));
    const bool v = m_limits[1].ShiftTowards(point.y, limits.Limits(1));
    return u || v;
}

bool MCADUVSurfaceLimits::GetPeriodIndices(int32_t& iu, int32_t& iv, const MCADUV& point) const
{
    const auto index = [](const MCADDomainLimits& l, double x) -> int32_t {
        if (x == l.GetMinRaw() || x == l.GetMaxRaw())
            return 0;
        const double length = l.GetMaxRaw() - l.GetMinRaw();
        if (!(length > 0.0) || !std::isfinite(length))
            return 0;
        const double f = std::floor((x - l.GetMinRaw()) / length);
        if (!(f == f))
            return 0;
        return f >= 2147483647.0 ? INT32_MAX : (f <= -2147483648.0 ? INT32_MIN : int32_t(f));
    };
    iu = index(m_limits[0], point.x);
    iv = index(m_limits[1], point.y);
    return iu == 0 && iv != 0;
}

bool MCADUVSurfaceLimits::GetBorderSegment(MCADUV& start, MCADUV& end, int side) const
{
    const double u0 = GetLowerU(), u1 = GetUpperU(), v0 = GetLowerV(), v1 = GetUpperV();
    switch (side) {
    case 0:
        start = {u0, v0};
        end = {u0, v1};
        return true;
    case 1:
        start = {u1, v0};
        end = {u1, v1};
        return true;
    case 2:
        start = {u0, v0};
        end = {u1, v0};
        return true;
    case 3:
        start = {u0, v1};
        end = {u1, v1};
        return true;
    default:
        return false;
    }
}

bool MCADUVSurfaceLimits::IsBorderPeriodic(int code) const
{
    const bool testU = code == 0 || code == 1 || (code >= 4 && code <= 7);
    const bool testV = code >= 2 && code <= 7;
    return (testU && IsPeriodicU()) || (testV && IsPeriodicV());
}

bool MCADUVSurfaceLimits::SnapToPeriodStarts(MCADUV& point) const
{
    m_limits[0].SnapToPeriodStart(point.x);
    m_limits[1].SnapToPeriodStart(point.y);
    return false;
}

MCADUV GetCornerPoint(int code, const MCADUVRectangle& limits)
{
    const double u0 = limits.Limits(0).GetLower(), u1 = limits.Limits(0).GetUpper();
    const double v0 = limits.Limits(1).GetLower(), v1 = limits.Limits(1).GetUpper();
    switch (code) {
    case 4:
        return {u0, v0};
    case 5:
        return {u1, v0};
    case 6:
        return {u1, v1};
    case 7:
        return {u0, v1};
    default:
        return {0.0, 0.0};
    }
}
