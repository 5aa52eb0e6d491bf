#include "document/legacy/model/LegacyFeatures.h"

#include <cmath>
#include <cstring>
#include <typeinfo>

#include "document/legacy/readers/LegacySax.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "xmlpersist/MSAXReader.h"

namespace Old {

namespace {

constexpr double kTinyLength = 1.0 / (1 << 26); // 2^-26
constexpr double kPi = 3.141592653589793;

int32_t Int(double v)
{
    if (!(v > -2147483648.0))
        return INT32_MIN;
    return v < 2147483647.0 ? int32_t(v) : INT32_MAX;
}

double Length(const double v[3])
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

void Normalise(double v[3])
{
    const double l = Length(v);
    if (l >= kTinyLength)
        for (int i = 0; i < 3; ++i)
            v[i] /= l;
}

void Cross(const double a[3], const double b[3], double out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// A unit vector perpendicular to v; left unscaled when too short to normalise.
void Perpendicular(const double v[3], double out[3])
{
    const double axis[3] = {std::fabs(v[0]) < 0.9 * Length(v) ? 1.0 : 0.0, std::fabs(v[0]) < 0.9 * Length(v) ? 0.0 : 1.0,
                            0.0};
    Cross(v, axis, out);
    Normalise(out);
}

void DrawCross(HDC dc, const IViewProjection& view, const double p[3])
{
    POINT s;
    if (!view.Project(p, s))
        return;
    MoveToEx(dc, s.x - 5, s.y, nullptr);
    LineTo(dc, s.x + 10, s.y);
    MoveToEx(dc, s.x, s.y - 5, nullptr);
    LineTo(dc, s.x, s.y + 10);
}

// The circle of a centre, unit normal and radius as 72 points, closed.
void DrawCircle(HDC dc, const IViewProjection& view, const double c[3], const double n[3], double r)
{
    double u[3], v[3];
    Perpendicular(n, u);
    Cross(n, u, v);
    Normalise(v);
    std::vector<POINT> points;
    for (int k = 0; k <= 72; ++k) {
        const double a = 2 * kPi * k / 72;
        const double p[3] = {c[0] + r * (std::cos(a) * u[0] + std::sin(a) * v[0]),
                             c[1] + r * (std::cos(a) * u[1] + std::sin(a) * v[1]),
                             c[2] + r * (std::cos(a) * u[2] + std::sin(a) * v[2])};
        POINT s;
        if (view.Project(p, s))
            points.push_back(s);
    }
    if (points.size() > 1)
        Polyline(dc, points.data(), int(points.size()));
}

void Put(std::vector<uint8_t>& out, double v)
{
    uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i)
        out.push_back(uint8_t(u >> (8 * i)));
}

double Take(const std::vector<uint8_t>& in, size_t at)
{
    uint64_t u = 0;
    for (int i = 0; i < 8; ++i)
        u |= uint64_t(in[at + size_t(i)]) << (8 * i);
    double v;
    std::memcpy(&v, &u, 8);
    return v;
}

size_t Width(int kind)
{
    return kind == 2 ? 1 : 3;
}

} // namespace

void IMeasurementFeature::Transformed(const double value[3], const MMTransform* transform, bool isVector,
                                      double out[3])
{
    MMPoint3d<double> p(value[0], value[1], value[2]);
    if (transform) {
        MMPoint3d<double> q;
        if (transform->Transform(q, p, isVector))
            p = q;
    }
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

void RPMeasurementFeatureBase::Draw(HDC dc, const IViewProjection& view) const
{
    if (const auto* point = dynamic_cast<const RPMeasurementPoint*>(this))
        DrawCross(dc, view, point->point);
}

bool RPMeasurementFeatureBase::IsEqual(const IMeasurementFeature& other) const
{
    if (typeid(*this) != typeid(other))
        return false;
    const auto& o = static_cast<const RPMeasurementFeatureBase&>(other);
    const std::vector<Slot> mine = Slots();
    const std::vector<Slot> theirs = o.Slots();
    for (size_t s = 0; s < mine.size(); ++s)
        for (size_t i = 0; i < Width(mine[s].kind); ++i)
            if (std::fabs(mine[s].values[i] - theirs[s].values[i]) > 1e-6)
                return false;
    return true;
}

void RPMeasurementFeatureBase::Transform(const FeatureTransform& t)
{
    const bool uniform = t.factors[0] == t.factors[1] && t.factors[1] == t.factors[2];
    for (const Slot& s : Slots()) {
        double* v = s.values;
        switch (t.op) {
        case '(':
            if (s.kind == PointSlot)
                for (int i = 0; i < 3; ++i)
                    v[i] += t.vector[i];
            break;
        case ')':
            if (s.kind != RadiusSlot) {
                const double p[3] = {v[0], v[1], v[2]};
                for (int r = 0; r < 3; ++r)
                    v[r] = t.matrix[r * 3] * p[0] + t.matrix[r * 3 + 1] * p[1] + t.matrix[r * 3 + 2] * p[2] +
                           (s.kind == PointSlot ? t.matrix[9 + r] : 0.0);
            }
            break;
        case '*':
            if (s.kind == PointSlot)
                for (int i = 0; i < 3; ++i)
                    v[i] = t.centre[i] + t.factors[i] * (v[i] - t.centre[i]);
            else if (s.kind == RadiusSlot && uniform)
                v[0] *= t.factors[0];
            break;
        case '+':
            if (t.axis < 0 || t.axis > 2)
                break;
            if (s.kind == PointSlot)
                v[t.axis] = 2 * t.position - v[t.axis];
            else if (s.kind == NormalSlot)
                v[t.axis] = -v[t.axis];
            break;
        default:
            break;
        }
    }
    AfterChange(nullptr);
}

void RPMeasurementFeatureBase::WriteBinary(std::vector<uint8_t>& out) const
{
    for (const Slot& s : Slots())
        for (size_t i = 0; i < Width(s.kind); ++i)
            Put(out, s.values[i]);
}

bool RPMeasurementFeatureBase::ReadBinary(const std::vector<uint8_t>& in, size_t& offset)
{
    const std::vector<Slot> slots = Slots();
    size_t needed = 0;
    for (const Slot& s : slots)
        needed += 8 * Width(s.kind);
    if (offset > in.size() || in.size() - offset < needed)
        return false;
    for (const Slot& s : slots)
        for (size_t i = 0; i < Width(s.kind); ++i, offset += 8)
            s.values[i] = Take(in, offset);
    return true;
}

void RPMeasurementFeatureBase::Clear()
{
    for (const Slot& s : Slots())
        for (size_t i = 0; i < Width(s.kind); ++i)
            s.values[i] = 0;
}

bool RPMeasurementFeatureBase::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    for (const Slot& s : Slots()) {
        if (tag != s.tag)
            continue;
        if (!ReadDoubles(reader, s.values, Width(s.kind)))
            return false;
        if (s.kind == NormalSlot && NormalisesNormal())
            Normalise(s.values);
        AfterChange(s.tag);
        return true;
    }
    return false;
}

bool RPMeasurementFeatureBase::Write(MSAXWriter& writer) const
{
    bool ok = true;
    for (const Slot& s : Slots())
        ok = WriteDoubles(writer, s.tag, s.values, Width(s.kind)) && ok;
    return ok;
}

void RPMeasurementPoint::FillPickRecord(FeaturePickRecord& r) const
{
    r.kind = FeaturePickRecord::Point;
    for (int i = 0; i < 3; ++i)
        r.points[0][i] = Int(point[i]);
}

void RPMeasurementLine::FillPickRecord(FeaturePickRecord& r) const
{
    r.kind = FeaturePickRecord::Line;
    const double d[3] = {point2[0] - point1[0], point2[1] - point1[1], point2[2] - point1[2]};
    for (int i = 0; i < 3; ++i) {
        r.points[0][i] = Int(point1[i]);
        r.points[1][i] = Int(point2[i]);
    }
    r.value = Int(Length(d));
}

void RPMeasurementPlane::FillPickRecord(FeaturePickRecord& r) const
{
    r.kind = FeaturePickRecord::Plane;
    for (int i = 0; i < 3; ++i) {
        r.points[0][i] = Int(center[i]);
        r.normal[i] = float(normal[i]);
    }
}

void RPMeasurementArc::FillPickRecord(FeaturePickRecord& r) const
{
    r.kind = FeaturePickRecord::Arc;
    for (int i = 0; i < 3; ++i) {
        r.points[0][i] = Int(center[i]);
        r.points[1][i] = Int(begin[i]);
        r.points[2][i] = Int(end[i]);
    }
    r.value = Int(radius);
}

bool RPMeasurementArc::IsFullCircle() const
{
    return begin[0] == end[0] && begin[1] == end[1] && begin[2] == end[2];
}

void RPMeasurementArc::PutOnCircle(double p[3]) const
{
    if (Length(normal) < kTinyLength) {
        for (int i = 0; i < 3; ++i)
            p[i] = center[i];
        return;
    }
    double n[3] = {normal[0], normal[1], normal[2]};
    Normalise(n);
    double d[3] = {p[0] - center[0], p[1] - center[1], p[2] - center[2]};
    const double along = d[0] * n[0] + d[1] * n[1] + d[2] * n[2];
    for (int i = 0; i < 3; ++i)
        d[i] -= along * n[i];
    const double l = Length(d);
    for (int i = 0; i < 3; ++i)
        p[i] = l > 0 ? center[i] + d[i] / l * radius : center[i];
}

void RPMeasurementArc::AfterChange(const wchar_t* tag)
{
    const bool all = tag == nullptr;
    if (all || std::wcscmp(tag, L"Begin") == 0)
        PutOnCircle(begin);
    if (all || std::wcscmp(tag, L"End") == 0)
        PutOnCircle(end);
}

void RPMeasurementArc::Draw(HDC dc, const IViewProjection& view) const
{
    double n[3] = {normal[0], normal[1], normal[2]};
    Normalise(n);
    double u[3] = {begin[0] - center[0], begin[1] - center[1], begin[2] - center[2]};
    Normalise(u);
    double v[3];
    Cross(n, u, v);
    double e[3] = {end[0] - center[0], end[1] - center[1], end[2] - center[2]};
    double sweep = std::atan2(e[0] * v[0] + e[1] * v[1] + e[2] * v[2], e[0] * u[0] + e[1] * u[1] + e[2] * u[2]);
    if (sweep <= 0)
        sweep += 2 * kPi;
    if (IsFullCircle())
        sweep = 2 * kPi;
    std::vector<POINT> points;
    for (int k = 0; k <= 72; ++k) {
        const double a = sweep * k / 72;
        const double p[3] = {center[0] + radius * (std::cos(a) * u[0] + std::sin(a) * v[0]),
                             center[1] + radius * (std::cos(a) * u[1] + std::sin(a) * v[1]),
                             center[2] + radius * (std::cos(a) * u[2] + std::sin(a) * v[2])};
        POINT s;
        if (view.Project(p, s))
            points.push_back(s);
    }
    if (points.size() > 1)
        Polyline(dc, points.data(), int(points.size()));
    DrawCross(dc, view, center);
}

void RPMeasurementCylinder::FillPickRecord(FeaturePickRecord& r) const
{
    r.kind = FeaturePickRecord::Cylinder;
    for (int i = 0; i < 3; ++i) {
        r.points[0][i] = Int(point1[i]);
        r.points[1][i] = Int(point2[i]);
    }
    r.value = Int(radius);
}

void RPMeasurementCylinder::SurfacePoint(double out[3]) const
{
    const double axis[3] = {point2[0] - point1[0], point2[1] - point1[1], point2[2] - point1[2]};
    double u[3];
    Perpendicular(axis, u);
    for (int i = 0; i < 3; ++i)
        out[i] = point1[i] + radius * u[i];
}

void RPMeasurementCylinder::GetAxis(double out[3], const MMTransform* t) const
{
    const double axis[3] = {point2[0] - point1[0], point2[1] - point1[1], point2[2] - point1[2]};
    Transformed(axis, t, true, out);
}

void RPMeasurementCylinder::Draw(HDC dc, const IViewProjection& view) const
{
    double axis[3] = {point2[0] - point1[0], point2[1] - point1[1], point2[2] - point1[2]};
    Normalise(axis);
    DrawCircle(dc, view, point1, axis, radius);
    DrawCircle(dc, view, point2, axis, radius);
    POINT a, b;
    if (view.Project(point1, a) && view.Project(point2, b)) {
        MoveToEx(dc, a.x, a.y, nullptr);
        LineTo(dc, b.x, b.y);
    }
}

void RPMeasurementSphere::FillPickRecord(FeaturePickRecord& r) const
{
    r.kind = FeaturePickRecord::Sphere;
    for (int i = 0; i < 3; ++i)
        r.points[0][i] = Int(center[i]);
    r.value = Int(radius);
}

} // namespace Old
