#pragma once
// The one walk every triangle container fills its streams with: standard triangles (visible
// ones only), then compact ones, each list in a bracket of its own when it draws anything,
// with flat, cached or computed corner normals. The lists are either the whole mesh or the
// triangles a texture (or the untextured passes) names.
#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "render/ColorPacking.h"
#include "render/VertexStream.h"
#include "render/mesh/SharedNormals.h"

namespace meshwalk {

enum class NormalMode { Flat, Cached, Computed };

inline void SetPosition(float out[3], const MStlPoint& p)
{
    out[0] = float(p.x), out[1] = float(p.y), out[2] = float(p.z);
}
inline void SetPosition(float out[3], const MStlCompactPoint& p)
{
    out[0] = float(p.x), out[1] = float(p.y), out[2] = float(p.z);
}
inline void SetNormal(float out[3], const Vec3& n)
{
    out[0] = n.x, out[1] = n.y, out[2] = n.z;
}
template <class V>
void SetColour(V& v, uint32_t packed)
{
    for (int k = 0; k < 4; ++k)
        v.colour[k] = uint8_t(packed >> (8 * k));
}

// Some triangles of the mesh; null lists stand for the whole mesh.
struct TriangleLists {
    const std::vector<MStlTriangle*>* standard = nullptr;
    const std::vector<uint32_t>* compact = nullptr;
};

// `emit` gets the three vertices with positions and normals set, and the triangle (standard)
// or its compact index (the triangle then null).
template <class V, class Emit>
void WalkTriangles(MStlBase& mesh, IIVVertexStream<V>& stream, NormalMode mode, SharedNormalCache* cache,
                   const TriangleLists& lists, Emit&& emit)
{
    const MDataMask<MStlTriangle, MSharedNormal>* cached = cache ? cache->GetMask() : nullptr;
    if (mode == NormalMode::Cached && !cached)
        mode = NormalMode::Computed;
    V v[3] = {};
    bool open = false;
    auto standard = [&](const MStlTriangle* t) {
        if (!t->IsVisible())
            return;
        if (!open)
            stream.BeginTriangles(), open = true;
        for (int k = 0; k < 3; ++k) {
            SetPosition(v[k].position, *t->points[k]);
            if (mode == NormalMode::Flat)
                SetNormal(v[k].normal, {t->normal[0], t->normal[1], t->normal[2]});
            else if (mode == NormalMode::Cached)
                SetNormal(v[k].normal, cached->GetInfo(*t).Corner(k));
            else
                SetNormal(v[k].normal, ComputeCornerNormal(*t->points[k], *t));
        }
        emit(v, t, 0u);
        stream.AddTriangle(v[0], v[1], v[2]);
    };
    if (lists.standard) {
        for (const MStlTriangle* t : *lists.standard)
            if (t)
                standard(t);
    } else {
        MStlTriangleCursorFetchingAhead cursor(&mesh, mode == NormalMode::Computed);
        while (const MStlTriangle* t = cursor.Take())
            standard(t);
    }
    if (open)
        stream.End(), open = false;

    const MStlCompact& compact = mesh.GetHybrid().GetCompact();
    const uint32_t count = compact.GetTriangleCount();
    if (mode == NormalMode::Cached && cached->GetCount() < count)
        mode = NormalMode::Computed;
    auto compactTriangle = [&](uint32_t i) {
        const MStlCompactTriangle& t = compact.GetTriangle(i);
        if (!open)
            stream.BeginTriangles(), open = true;
        for (int k = 0; k < 3; ++k) {
            SetPosition(v[k].position, compact.GetPoint(t.corners[k]));
            if (mode == NormalMode::Flat) {
                SetNormal(v[k].normal, {t.NormalByte(0) / 127.f, t.NormalByte(1) / 127.f, t.NormalByte(2) / 127.f});
            } else if (mode == NormalMode::Cached) {
                SetNormal(v[k].normal, cached->GetInfoAt(i).Corner(k));
            } else {
                float n[3];
                compact.ComputeCornerNormal(n, t.corners[k], t);
                SetNormal(v[k].normal, {n[0], n[1], n[2]});
            }
        }
        emit(v, static_cast<const MStlTriangle*>(nullptr), i);
        stream.AddTriangle(v[0], v[1], v[2]);
    };
    if (lists.compact) {
        for (uint32_t i : *lists.compact)
            if (i < count)
                compactTriangle(i);
    } else {
        for (uint32_t i = 0; i < count; ++i)
            compactTriangle(i);
    }
    if (open)
        stream.End();
}

// The packed colour of a triangle (standard, or compact index i): its own where the mesh's
// colour mask holds one without bit 31, else `fallback`.
inline uint32_t TriangleColour(const MDataMask<MStlTriangle, MStlColor>* colours, const MStlTriangle* t, uint32_t i,
                               uint32_t fallback)
{
    MStlColor c = STL_NO_COLOR;
    if (colours && (t || i < colours->GetCount()))
        c = t ? colours->GetInfo(*t) : colours->GetInfoAt(i);
    if (c & 0x80000000u)
        return fallback;
    const float rgba[4] = {float(c & 0xFF) / 255.f, float((c >> 8) & 0xFF) / 255.f, float((c >> 16) & 0xFF) / 255.f,
                           -1.f};
    return PackColorRGBA(rgba);
}

} // namespace meshwalk
