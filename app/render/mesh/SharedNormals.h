#pragma once
// Smooth-shading corner normals of a mesh, and the per-triangle caches of them that the
// triangle containers keep while they draw into dynamic streams (refilled every frame): one
// walk over every point fan after each geometry or colour change replaces a fan walk per
// corner per frame. Cached normals are signed bytes (component times 127, truncated toward
// zero), nine bytes per triangle.
#include <cstdint>
#include <memory>

#include "kernel/mesh/tracking/MChangeTracker.h"
#include "render/Render.h"
#include "stdbase/MDataMask.h"

class MStlBase;
struct MStlPoint;
struct MStlTriangle;
struct MStlCompactTriangle;

struct MSharedNormal {
    int8_t n[9] = {}; // corners 0, 1, 2: x, y, z each

    Vec3 Corner(int k) const { return {n[3 * k] / 127.f, n[3 * k + 1] / 127.f, n[3 * k + 2] / 127.f}; }
};

struct MSharedNormalColor {
    int8_t n[9] = {};
    // Bytes 0, 1, 2: red, green, blue of each corner; byte 3 is not computed.
    uint32_t colour[3] = {};

    Vec3 Corner(int k) const { return {n[3 * k] / 127.f, n[3 * k + 1] / 127.f, n[3 * k + 2] / 127.f}; }
};

// A colour with channels 0..1; a negative channel stands for "no colour".
struct SharedNormalDefaultColour {
    float r = -1.f, g = -1.f, b = -1.f;
};

// A component times 127, truncated toward zero (1 → 127, 0.999 → 126, −1 → −127).
inline int8_t QuantiseNormalComponent(float v)
{
    if (!(v == v))
        return 0;
    if (v > 1.f)
        v = 1.f;
    if (v < -1.f)
        v = -1.f;
    return int8_t(v * 127.f);
}

// The mean of the normals of the point's fan triangles (t included) within 30 degrees of
// t's normal; a mean of unit vectors, not normalised again.
Vec3 ComputeCornerNormal(const MStlPoint& point, const MStlTriangle& t);
// The same mean, and the mean colour of those triangles: a triangle's own colour where the
// mesh holds one for it, else the default's channels. The colour comes packed as bytes 0, 1, 2
// (rounded); byte 3 of `colour` is left as it was.
Vec3 ComputeCornerNormalAndColor(const MStlPoint& point, const MStlTriangle& t, const SharedNormalDefaultColour& def,
    uint32_t& colour);
MSharedNormal ComputeSharedNormal(const MStlTriangle& t);
// Compact triangle i of the mesh's compact representation (its point fans must be there).
MSharedNormal ComputeCompactSharedNormal(MStlBase& mesh, uint32_t i);
MSharedNormalColor ComputeSharedNormalColor(const MStlTriangle& t, const SharedNormalDefaultColour& def);

// The cache of one container; the mesh outlives it. A geometry change (slot A) or a colour
// change (slot B) makes the next update build the mask anew; nothing is updated piecemeal.
class SharedNormalCache {
public:
    explicit SharedNormalCache(MStlBase& mesh);
    SharedNormalCache(const SharedNormalCache&) = delete;
    SharedNormalCache& operator=(const SharedNormalCache&) = delete;
    ~SharedNormalCache();

    // MSharedNormal values for every visible standard triangle (by mask index) and every
    // compact triangle (by index). True when the mask was built anew.
    bool Update();
    // MSharedNormalColor values for the visible standard triangles; uncoloured neighbours
    // count with the default colour, as in the uncached path.
    bool UpdateWithColor(const SharedNormalDefaultColour& def);

    MDataMask<MStlTriangle, MSharedNormal>* GetMask() const { return m_mask.get(); }
    MDataMask<MStlTriangle, MSharedNormalColor>* GetColorMask() const { return m_colorMask.get(); }

private:
    bool UpToDate();

    MStlBase& m_mesh;
    std::unique_ptr<MDataMask<MStlTriangle, MSharedNormal>> m_mask;
    std::unique_ptr<MDataMask<MStlTriangle, MSharedNormalColor>> m_colorMask;
    SharedNormalDefaultColour m_colorDefault;
    MCacheSlot m_geometry;
    MCacheSlot m_colours;
};

// Run by every smooth fill before its walk. Dynamic: makes the container's cache when the
// slot is empty and updates it; false. Static: builds the compact point fans; true exactly
// when they were absent, and the caller then frees them (BuildPointFans(false)) after its fill.
bool PrepareSharedNormals(MStlBase& mesh, std::unique_ptr<SharedNormalCache>& cache, bool dynamic);
