/*
 * Computes smooth normals, and optionally blended colours, for triangle corners and caches them in
 * masks on the mesh. A corner averages the triangles of its point's fan that lie within the
 * smoothing angle of the triangle being drawn, so the same point can have different normals on
 * either side of a sharp edge. The cache holds either plain normals or normals with colours, and
 * rebuilds when a tracker slot is no longer valid. Compact triangles need point fans, which are
 * built for the work and released if they were not there before.
 */
#include "render/mesh/SharedNormals.h"

#include <cmath>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/mesh/storage/MStlHybrid.h"

namespace {

// cos 30 degrees, from the same float angle everywhere so that 29 and 31 degrees fall apart.
const float kSmoothThreshold = std::cos(0.5235988f);

float Dot(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Calls counted for each triangle that enters the mean, which lets the colour version gather over
// exactly the same neighbours as the normal.
template <class F> Vec3 WalkCorner(const MStlPoint& point, const MStlTriangle& t, F&& counted)
{
    float sum[3] = {0.f, 0.f, 0.f};
    float count = 0.f;
    for (uint32_t f = 0; f < point.fanCount; ++f) {
        const MStlTriangle* n = point.fan[f];
        // The comparison is negated so that a NaN from a bad normal is rejected as well. A
        // triangle with a unit normal passes against itself, so it normally counts in its own
        // mean.
        if (!n || !(Dot(n->normal, t.normal) > kSmoothThreshold))
            continue;
        for (int k = 0; k < 3; ++k)
            sum[k] += n->normal[k];
        count += 1.f;
        counted(*n);
    }
    // A degenerate triangle (zero normal) has no neighbour within the angle, not even itself.
    if (count == 0.f)
        return {t.normal[0], t.normal[1], t.normal[2]};
    // The mean is not brought back to unit length: (0, 0, 1) and (0.342, 0, 0.940), 20 degrees
    // apart, give (0.171, 0, 0.970), slightly shorter than 1.
    return {sum[0] / count, sum[1] / count, sum[2] / count};
}

void Quantise(const Vec3& v, int8_t* out)
{
    out[0] = QuantiseNormalComponent(v.x);
    out[1] = QuantiseNormalComponent(v.y);
    out[2] = QuantiseNormalComponent(v.z);
}

MDataMask<MStlTriangle, MStlColor>* ColourMaskOf(const MStlTriangle& t)
{
    MStlBase* mesh = t.GetMesh();
    return mesh ? mesh->GetTriangleColors().GetMask() : nullptr;
}

// A triangle's own colour where the mesh holds one for it, else the default's channels.
void AddColour(const MStlTriangle& t, MDataMask<MStlTriangle, MStlColor>* colours, const SharedNormalDefaultColour& def,
    float sum[3])
{
    const MStlColor c = colours ? colours->GetInfo(t) : STL_NO_COLOR;
    // Bit 31 marks a triangle without a colour of its own. Otherwise the lowest byte is red, then
    // green and blue, so 0x000000FF adds 1.0 to red alone.
    if ((c & 0x80000000u) == 0) {
        for (int k = 0; k < 3; ++k)
            sum[k] += float((c >> (8 * k)) & 0xFF) / 255.f;
    } else {
        sum[0] += def.r;
        sum[1] += def.g;
        sum[2] += def.b;
    }
}

Vec3 CornerNormalAndColor(const MStlPoint& point, const MStlTriangle& t, MDataMask<MStlTriangle, MStlColor>* colours,
    const SharedNormalDefaultColour& def, uint32_t& colour)
{
    float sum[3] = {0.f, 0.f, 0.f}, count = 0.f;
    const Vec3 normal = WalkCorner(point, t, [&](const MStlTriangle& n) {
        AddColour(n, colours, def, sum);
        count += 1.f;
    });
    // No neighbour counted, as for a degenerate triangle: its own colour stands in, matching the
    // normal's fallback and avoiding a division by zero.
    if (count == 0.f) {
        AddColour(t, colours, def, sum);
        count = 1.f;
    }
    // The caller's top byte passes through; only the three colour bytes are replaced. Adding 0.5
    // rounds to the nearest, so a mean of 0.5 becomes 128.
    uint32_t packed = colour & 0xFF000000u;
    for (int k = 0; k < 3; ++k)
        packed |= (uint32_t(int32_t(sum[k] / count * 255.f + 0.5f)) & 0xFFu) << (8 * k);
    colour = packed;
    return normal;
}

MSharedNormalColor SharedNormalColorOf(const MStlTriangle& t, MDataMask<MStlTriangle, MStlColor>* colours,
    const SharedNormalDefaultColour& def)
{
    MSharedNormalColor out;
    // Each call returns the normal and writes the corner's colour through its last argument; the
    // normal's three bytes go to n at 0, 3 and 6.
    for (int k = 0; k < 3; ++k)
        Quantise(CornerNormalAndColor(*t.points[k], t, colours, def, out.colour[k]), out.n + 3 * k);
    return out;
}

template <class F> void ForEachVisibleTriangle(MStlBase& mesh, F&& f)
{
    MStlTriangleCursorFetchingAhead cursor(&mesh, true);
    while (MStlTriangle* t = cursor.Take())
        if (t->IsVisible())
            f(*t);
}

} // namespace

Vec3 ComputeCornerNormal(const MStlPoint& point, const MStlTriangle& t)
{
    return WalkCorner(point, t, [](const MStlTriangle&) {});
}

Vec3 ComputeCornerNormalAndColor(const MStlPoint& point, const MStlTriangle& t, const SharedNormalDefaultColour& def,
    uint32_t& colour)
{
    return CornerNormalAndColor(point, t, ColourMaskOf(t), def, colour);
}

MSharedNormal ComputeSharedNormal(const MStlTriangle& t)
{
    MSharedNormal out;
    for (int k = 0; k < 3; ++k)
        Quantise(ComputeCornerNormal(*t.points[k], t), out.n + 3 * k);
    return out;
}

// Works on the compact triangle's own corner indices. Update builds the point fans before calling
// this.
MSharedNormal ComputeCompactSharedNormal(MStlBase& mesh, uint32_t i)
{
    const MStlCompact& compact = mesh.GetHybrid().GetCompact();
    const MStlCompactTriangle& t = compact.GetTriangle(i);
    MSharedNormal out;
    for (int k = 0; k < 3; ++k) {
        float v[3];
        compact.ComputeCornerNormal(v, t.corners[k], t);
        Quantise({v[0], v[1], v[2]}, out.n + 3 * k);
    }
    return out;
}

MSharedNormalColor ComputeSharedNormalColor(const MStlTriangle& t, const SharedNormalDefaultColour& def)
{
    return SharedNormalColorOf(t, ColourMaskOf(t), def);
}

SharedNormalCache::SharedNormalCache(MStlBase& mesh) : m_mesh(mesh)
{
    // Two slots, because either a geometry change or a colour change makes the cached values
    // stale.
    m_geometry.RegisterCacheSlot(&mesh.GetTracker(TrackGeometry), L"shared normals");
    m_colours.RegisterCacheSlot(&mesh.GetColourTracker(), L"shared normals");
}

SharedNormalCache::~SharedNormalCache()
{
    // Masks leave the mesh's owner before the slots leave their trackers.
    m_mask.reset();
    m_colorMask.reset();
}

bool SharedNormalCache::UpToDate()
{
    return m_geometry.IsValid() && m_colours.IsValid();
}

bool SharedNormalCache::Update()
{
    // Both slots are checked even for plain normals, so a colour change rebuilds them too.
    if (m_mask && UpToDate())
        return false;
    // Both masks go, so the cache holds one kind at a time; calling Update and UpdateWithColor in
    // turn rebuilds on every call.
    m_mask.reset();
    m_colorMask.reset();
    m_mask = std::make_unique<MDataMask<MStlTriangle, MSharedNormal>>(&m_mesh.GetMasks(), MSharedNormal());
    m_geometry.Validate();
    m_colours.Validate();
    auto& mask = *m_mask;
    ForEachVisibleTriangle(m_mesh, [&](const MStlTriangle& t) { mask.SetInfo(t, ComputeSharedNormal(t)); });

    MStlHybrid& hybrid = m_mesh.GetHybrid();
    hybrid.PrepareCompact();
    MStlCompact& compact = hybrid.GetCompact();
    const uint32_t count = compact.GetTriangleCount();
    if (count) {
        // The owner sizes the mask to the elements it knows; every compact index needs a slot.
        if (mask.GetCount() < count)
            mask.Resize(count);
        // Noted before building, so that fans already in use elsewhere survive and only those made
        // here are released.
        const bool absent = !compact.HasFans();
        compact.BuildPointFans(true);
        for (uint32_t i = 0; i < count; ++i)
            mask.SetInfoAt(i, ComputeCompactSharedNormal(m_mesh, i));
        if (absent)
            compact.BuildPointFans(false);
    }
    return true;
}

bool SharedNormalCache::UpdateWithColor(const SharedNormalDefaultColour& def)
{
    // The default is mixed into the stored colours, so a different one makes them stale although
    // the mesh has not changed.
    const bool sameDefault = m_colorDefault.r == def.r && m_colorDefault.g == def.g && m_colorDefault.b == def.b;
    if (m_colorMask && sameDefault && UpToDate())
        return false;
    m_mask.reset();
    m_colorMask.reset();
    m_colorDefault = def;
    m_colorMask = std::make_unique<MDataMask<MStlTriangle, MSharedNormalColor>>(&m_mesh.GetMasks(), MSharedNormalColor());
    m_geometry.Validate();
    m_colours.Validate();
    auto& mask = *m_colorMask;
    // Fetched once for the whole pass instead of being looked up through each triangle.
    MDataMask<MStlTriangle, MStlColor>* colours = m_mesh.GetTriangleColors().GetMask();
    // Only standard triangles: the blend path that reads these draws no compact ones.
    ForEachVisibleTriangle(m_mesh, [&](const MStlTriangle& t) { mask.SetInfo(t, SharedNormalColorOf(t, colours, def)); });
    return true;
}

bool PrepareSharedNormals(MStlBase& mesh, std::unique_ptr<SharedNormalCache>& cache, bool dynamic)
{
    // The dynamic path keeps its normals in the cache, created at first use, and leaves the caller
    // nothing to free.
    if (dynamic) {
        if (!cache)
            cache = std::make_unique<SharedNormalCache>(mesh);
        cache->Update();
        return false;
    }
    MStlCompact& compact = mesh.GetHybrid().GetCompact();
    const bool absent = !compact.HasFans();
    compact.BuildPointFans(true);
    // True hands the caller the duty to release the fans after the walk. It stays false if they
    // existed before or if the build left none.
    return absent && compact.HasFans();
}
