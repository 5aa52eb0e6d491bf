/*
 * Builds the alignment entities from picked geometry: points, lines, circles, planes, cylinders
 * and spheres. The factories reduce their shape to an anchor point and a direction, hand both to
 * Make, and then fill in extras such as radius, length or outline. Make and Clone draw names from
 * counters shared by the whole process, so creating an entity also uses up a number.
 */
#include "alignment/model/AlignEntities.h"

#include <array>
#include <cmath>

#include "common/strings/LoadResourceText.h"
#include "kernel/geometry/VectorMath.h"
#include "kernel/geometry/shapes/MMArc.h"
#include "kernel/geometry/shapes/MMCylinder.h"
#include "kernel/geometry/shapes/MMSphere.h"
#include "model/scene/parts/Part.h"
#include "platform/win/Format.h"

namespace Alignment {

namespace {

constexpr uint32_t kNameFormat = 34636;
constexpr double kShortest = 1.4901161193847656e-8; // 2^-26

// Slots 0 to 7 count their own kind and slot 8 counts all higher values. The static array starts
// at zero and is not locked.
std::array<int32_t, 9>& Counters()
{
    static std::array<int32_t, 9> counters{};
    return counters;
}

} // namespace

std::wstring MAlignEntity::KindName(uint32_t kind)
{
    switch (kind) {
    case 0: return LoadResourceText(34637);
    case 1: return LoadResourceText(34129);
    case 2: return LoadResourceText(34639);
    case 3: return LoadResourceText(34130);
    case 4: return LoadResourceText(34640);
    case 6: return LoadResourceText(34173);
    case 7: return LoadResourceText(34641);
    default: return LoadResourceText(34465);
    }
}

std::wstring MAlignEntity::NextName(uint32_t kind)
{
    // Incremented before use, so the first entity of a kind is number 1. A kind of 12 would count
    // in slot 8, which keeps the index inside the array.
    const int32_t n = ++Counters()[kind < 8 ? kind : 8];
    std::wstring format = LoadResourceText(kNameFormat);
    if (format.empty())
        format = L"%s %d";
    return hvn::win::FormatW(format.c_str(), KindName(kind).c_str(), n);
}

std::wstring MAlignEntity::PartLabel(const CorvanCore::Part& part)
{
    std::wstring name = part.GetName();
    // The folder goes first, so a dot in a folder name cannot be mistaken for the extension:
    // "v1.2/cover" gives "cover".
    if (const size_t slash = name.find_last_of(L"/\\"); slash != std::wstring::npos)
        name.erase(0, slash + 1);
    // Only the last extension is cut, "cover.v2.stl" becoming "cover.v2"; a leading dot stays, so
    // ".stl" does not end up empty.
    if (const size_t dot = name.rfind(L'.'); dot != std::wstring::npos && dot > 0)
        name.erase(dot);
    return name;
}

std::unique_ptr<MAlignEntity> MAlignEntity::Make(MAlignKind kind, const MMPoint3d<double>& p,
                                                 const MMPoint3d<double>& d)
{
    std::unique_ptr<MAlignEntity> e(new MAlignEntity());
    e->kind = uint32_t(kind);
    e->point = p;
    e->direction = d;
    e->name = NextName(e->kind);
    return e;
}

std::unique_ptr<MAlignEntity> MAlignEntity::Point(const MMPoint3d<double>& p)
{
    return Make(MAlignKind::Point, p, {});
}

std::unique_ptr<MAlignEntity> MAlignEntity::Line(const MMPoint3d<double>& from, const MMPoint3d<double>& to)
{
    MMPoint3d<double> d = to - from;
    const double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // From (0,0,0) to (3,0,4) the length is 5 and the direction (0.6, 0, 0.8). Below the limit the
    // raw difference is kept, which avoids dividing by zero.
    if (len >= kShortest)
        d = {d.x / len, d.y / len, d.z / len};
    auto e = Make(MAlignKind::Line, from, d);
    e->length = len;
    return e;
}

std::unique_ptr<MAlignEntity> MAlignEntity::Circle(const MMArc& arc)
{
    auto e = Make(MAlignKind::Circle, arc.centre, arc.normal);
    e->radius = arc.radius;
    return e;
}

std::unique_ptr<MAlignEntity> MAlignEntity::PlaneFromTriangle(const MMPoint3d<double>& v0, const MMPoint3d<double>& v1,
                                                              const MMPoint3d<double>& v2)
{
    // The corner order sets the side the normal faces; swapping v1 and v2 flips it.
    MMPoint3d<double> n = Cross(v1 - v0, v2 - v0);
    NormalizeVector(n);
    auto e = Make(MAlignKind::Plane, v0, n);
    e->outline = {v0, v1, v2};
    return e;
}

std::unique_ptr<MAlignEntity> MAlignEntity::PlaneFromNormal(const MMPoint3d<double>& p, const MMPoint3d<double>& normal)
{
    // The normal is stored as given, not scaled to unit length, and the outline is left unset.
    return Make(MAlignKind::Plane, p, normal);
}

std::unique_ptr<MAlignEntity> MAlignEntity::Cylinder(const MMCylinder& cylinder)
{
    MMPoint3d<double> d = cylinder.axis.B - cylinder.axis.A;
    const double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (len >= kShortest)
        d = {d.x / len, d.y / len, d.z / len};
    // The anchor is end A of the axis, not its middle, and the direction runs towards B.
    auto e = Make(MAlignKind::Cylinder, cylinder.axis.A, d);
    e->radius = cylinder.radius;
    e->length = len;
    return e;
}

std::unique_ptr<MAlignEntity> MAlignEntity::Sphere(const MMSphere& sphere)
{
    auto e = Make(MAlignKind::Sphere, sphere.centre, {});
    e->radius = sphere.radius;
    return e;
}

std::unique_ptr<MAlignEntityBase> MAlignEntity::Clone() const
{
    std::unique_ptr<MAlignEntity> copy(new MAlignEntity(*this));
    // The copy starts without the contour but keeps the outline, and takes a fresh name.
    copy->contour.clear();
    copy->name = NextName(kind);
    return copy;
}

bool MAlignEntity::HasDirection() const
{
    // Points and spheres are made with a default direction that carries no meaning.
    return kind == uint32_t(MAlignKind::Line) || kind == uint32_t(MAlignKind::Circle) ||
           kind == uint32_t(MAlignKind::Plane) || kind == uint32_t(MAlignKind::Cylinder);
}

} // namespace Alignment
