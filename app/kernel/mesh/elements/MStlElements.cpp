/*
 * Converts coordinates to int32 and computes normals, areas, volumes and corner angles for mesh
 * points and triangles. Coordinates are integers, so differences are taken in a wider type before
 * anything is multiplied. Points and triangles reach their mesh through `owner`; moving a point or
 * inverting a triangle then marks the mesh's trackers and tells its observers, and without a mesh
 * only the records change. A move does not refresh stored normals, so CalculateNormal has to
 * follow it.
 */
#include "kernel/mesh/elements/MStlElements.h"
#include <algorithm>
#include <cmath>
#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlBase.h"

bool TruncateToInt32(double v, int32_t& out)
{
    // NaN would fail both range tests below and reach the cast, which is undefined for it. With
    // the limits applied, -2.7 gives -2 and 3e9 gives 2147483647.
    if (std::isnan(v))
        return false;
    if (v >= 2147483647.0)
        out = INT32_MAX;
    else if (v <= -2147483648.0)
        out = INT32_MIN;
    else
        out = int32_t(v);
    return true;
}

bool RoundToInt32(double v, int32_t& out)
{
    if (std::isnan(v))
        return false;
    return TruncateToInt32(v >= 0 ? v + 0.5 : v - 0.5, out);
}

MStlBase* MStlPoint::GetMesh() const
{
    return owner && !IsIndexed() ? owner->GetMesh() : nullptr;
}

void MStlPoint::ReleaseStorage()
{
    if (fan) {
        if (MStlBase* mesh = GetMesh())
            mesh->ReleaseFan(fan);
        fan = nullptr;
    }
    fanCapacity = 0;
    // Contour reference lists come with the surface borders; none exist before them.
    users = nullptr;
}

void MStlPoint::SetPosition(double px, double py, double pz)
{
    const int32_t oldX = x, oldY = y, oldZ = z;
    TruncateToInt32(px, x);
    TruncateToInt32(py, y);
    TruncateToInt32(pz, z);
    // A non-null `owner` may also be a list index; NotifyMoved finds that out through GetMesh and
    // returns early.
    if (owner)
        NotifyMoved(oldX, oldY, oldZ);
}

void MStlPoint::NotifyMoved(int32_t oldX, int32_t oldY, int32_t oldZ)
{
    MStlBase* mesh = GetMesh();
    if (!mesh)
        return;
    MStlEventPointMoved record{this, oldX, oldY, oldZ};
    if (mesh->HasObservers(STL_EVENT_POINT_MOVED))
        mesh->Notify(STL_EVENT_POINT_MOVED, &record);
    mesh->GetPointContainer().SetUnsorted();
    mesh->GetTracker(TrackGeometry).MarkChanged();
    mesh->GetTracker(TrackPoints).MarkChanged();
}

namespace {
double UnitsPerMillimetre()
{
    // Read once, on the first conversion, and kept; a later change of the internal unit would not
    // reach these getters.
    static const double units = StdBase::MInternalUnits::Get();
    return units;
}
} // namespace

double MStlPoint::GetXInMillimetres() const { return x / UnitsPerMillimetre(); }
double MStlPoint::GetYInMillimetres() const { return y / UnitsPerMillimetre(); }
double MStlPoint::GetZInMillimetres() const { return z / UnitsPerMillimetre(); }

MStlBase* MStlTriangle::GetMesh() const
{
    // No index test is needed as for points: a triangle's number has its own field, so `owner` is
    // never overwritten by it.
    return owner ? owner->GetMesh() : nullptr;
}

// Two int32 values can lie up to 4294967295 apart, hence the int64_t differences. For a = (0,0,0),
// b = (2,0,0), c = (0,3,0) the cross product is (0,0,6), its length 6 and the normal (0,0,1);
// exchanging b and c gives (0,0,-1).
bool CalculateStlNormal(const int32_t a[3], const int32_t b[3], const int32_t c[3], float normal[3])
{
    // Exact differences; the cross product in extended precision.
    const long double ux = (long double)(int64_t(b[0]) - a[0]), uy = (long double)(int64_t(b[1]) - a[1]),
                      uz = (long double)(int64_t(b[2]) - a[2]);
    const long double vx = (long double)(int64_t(c[0]) - a[0]), vy = (long double)(int64_t(c[1]) - a[1]),
                      vz = (long double)(int64_t(c[2]) - a[2]);
    const long double nx = uy * vz - uz * vy;
    const long double ny = uz * vx - ux * vz;
    const long double nz = ux * vy - uy * vx;
    const long double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (len > 0) {
        normal[0] = float(nx / len);
        normal[1] = float(ny / len);
        normal[2] = float(nz / len);
        return true;
    }
    normal[0] = normal[1] = normal[2] = 0.0f;
    return false;
}

bool MStlTriangle::CalculateNormal()
{
    const int32_t a[3] = {points[0]->x, points[0]->y, points[0]->z};
    const int32_t b[3] = {points[1]->x, points[1]->y, points[1]->z};
    const int32_t c[3] = {points[2]->x, points[2]->y, points[2]->z};
    return CalculateStlNormal(a, b, c, normal);
}

void MStlTriangle::Invert(int k)
{
    // Brings negative corner numbers into 0..2 as well: -1 % 3 is -1, and adding 3 gives 2.
    k = ((k % 3) + 3) % 3;
    normal[0] = -normal[0];
    normal[1] = -normal[1];
    normal[2] = -normal[2];
    std::swap(points[k], points[(k + 1) % 3]);
    // All three corners are flagged, not just the two that changed places, since the triangle's
    // direction reverses at each of them.
    for (MStlPoint* p : points)
        if (p)
            p->flags |= STL_POINT_FAN_CHANGED;
    MStlBase* mesh = GetMesh();
    if (!mesh)
        return;
    mesh->GetTracker(TrackGeometry).MarkChanged();
    mesh->GetTracker(TrackTopology).MarkChanged();
    if (MStlFeatureItem* item = owner->GetItem())
        item->GetTracker().MarkChanged();
    // Observers are told last, so they find the corners, the normal and the trackers already
    // updated.
    if (mesh->HasObservers(STL_EVENT_TRIANGLE_INVERTED)) {
        MStlEventTriangle record{this};
        mesh->Notify(STL_EVENT_TRIANGLE_INVERTED, &record);
    }
}

double MStlTriangle::CalculateArea() const
{
    const MStlPoint& a = *points[0];
    const MStlPoint& b = *points[1];
    const MStlPoint& c = *points[2];
    const long double ux = (long double)(int64_t(b.x) - a.x), uy = (long double)(int64_t(b.y) - a.y),
                      uz = (long double)(int64_t(b.z) - a.z);
    const long double vx = (long double)(int64_t(c.x) - a.x), vy = (long double)(int64_t(c.y) - a.y),
                      vz = (long double)(int64_t(c.z) - a.z);
    const long double nx = uy * vz - uz * vy;
    const long double ny = uz * vx - ux * vz;
    const long double nz = ux * vy - uy * vx;
    return double(std::sqrt(nx * nx + ny * ny + nz * nz) / 2);
}

double MStlTriangle::GetSignedVolumeAbove(int32_t z0) const
{
    double v, unused;
    GetSignedVolumesAbove(z0, z0, v, unused);
    return v;
}

// Each value is the projected area on the xy plane times the mean corner height above the given
// level, signed by the direction of the normal. For corners (0,0,10), (6,0,10), (0,4,10) `cross`
// is 24 and the area 12; level 4 gives 12 * 6 = 72, or -72 when the normal points down.
void MStlTriangle::GetSignedVolumesAbove(int32_t z1, int32_t z2, double& v1, double& v2) const
{
    // The stored normal decides, not the corner order, so it must be current; vertical triangles
    // and those with a zero normal contribute nothing.
    if (normal[2] == 0.0f) {
        v1 = v2 = 0.0;
        return;
    }
    const MStlPoint& a = *points[0];
    const MStlPoint& b = *points[1];
    const MStlPoint& c = *points[2];
    const double cross = double(int64_t(b.x) - a.x) * double(int64_t(c.y) - a.y) -
                         double(int64_t(b.y) - a.y) * double(int64_t(c.x) - a.x);
    const double area = std::fabs(cross) / 2.0;
    const double meanZ = (double(a.z) + double(b.z) + double(c.z)) / 3.0;
    const double w1 = area * (meanZ - double(z1));
    const double w2 = area * (meanZ - double(z2));
    v1 = normal[2] > 0 ? w1 : -w1;
    v2 = normal[2] > 0 ? w2 : -w2;
}

bool MStlTriangle::HasCoincidentCorners() const
{
    // Coordinates are compared, not addresses: two separate points at one place coincide, while
    // three distinct places on one line do not.
    auto same = [](const MStlPoint* p, const MStlPoint* q) { return p->x == q->x && p->y == q->y && p->z == q->z; };
    return same(points[0], points[1]) || same(points[0], points[2]) || same(points[1], points[2]);
}

double CornerAngle(const MStlTriangle& t, int k)
{
    const MStlPoint& p = *t.points[k];
    const MStlPoint& a = *t.points[(k + 1) % 3];
    const MStlPoint& b = *t.points[(k + 2) % 3];
    const double u[3] = {double(a.x) - p.x, double(a.y) - p.y, double(a.z) - p.z};
    const double v[3] = {double(b.x) - p.x, double(b.y) - p.y, double(b.z) - p.z};
    const double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    const double lv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (lu == 0 || lv == 0)
        return 0;
    // Rounding can push the quotient slightly past 1 or -1, where acos gives NaN.
    return std::acos(std::clamp((u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / (lu * lv), -1.0, 1.0));
}
