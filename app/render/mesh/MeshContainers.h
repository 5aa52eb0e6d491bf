#pragma once
// A part's mesh as vertex streams of any back-end: the visible standard triangles and every
// compact triangle, flat or smooth, plain or with the triangle colours. Positions are the
// mesh's integer coordinates as floats; the part's placement is the renderer's world matrix.
#include <cstdint>
#include <memory>

#include "render/mesh/SharedNormals.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "render/soft/VertexContainer.h"

class MStlBase;

// f(a, b) with the points of each segment of a compact contour's run, which closes itself:
// from its last point to its first, then along it. Indices out of range are skipped.
template <class F>
void ForEachCompactContourSegment(const MStlCompactHybrid& compact, const MStlSurfaceBorderContour* c, F&& f)
{
    const MStlCompactContourRange* run = compact.FindContour(c);
    if (!run || run->count < 2)
        return;
    const uint32_t points = compact.GetPointCount();
    int32_t previous = compact.GetContourIndex(run->start + run->count - 1);
    for (uint32_t j = 0; j < run->count; ++j) {
        const int32_t next = compact.GetContourIndex(run->start + j);
        if (previous >= 0 && next >= 0 && uint32_t(previous) < points && uint32_t(next) < points)
            f(compact.GetPoint(uint32_t(previous)), compact.GetPoint(uint32_t(next)));
        previous = next;
    }
}

// The containers of one mesh; the mesh outlives them.
template <class V> class IVVertexContainerSTLData : public IVVertexContainer<V> {
public:
    explicit IVVertexContainerSTLData(MStlBase* mesh) : m_mesh(mesh) {}
    MStlBase* GetMesh() const { return m_mesh; }

protected:
    // The software back-end's throw-away stream: nothing there is smooth or cached.
    static bool IsImmediate(IIVVertexStream<V>& stream)
    {
        return dynamic_cast<IVVertexStreamSoftware<V>*>(&stream) != nullptr;
    }

    MStlBase* m_mesh;
};

class IVVertexContainerSTLDataTriangles : public IVVertexContainerSTLData<IVVertexPN> {
public:
    using IVVertexContainerSTLData::IVVertexContainerSTLData;
    ~IVVertexContainerSTLDataTriangles() override;

    void Fill(IIVVertexStream<IVVertexPN>& stream) override;
    // Drops the normal cache with the stream.
    void Invalidate() override;
    // A change refills; a smooth container asks for a stream that merges equal vertices.
    void SetSmooth(bool smooth);
    bool IsSmooth() const { return m_smooth; }
    SharedNormalCache* GetCache() const { return m_cache.get(); }

private:
    bool m_smooth = false;
    std::unique_ptr<SharedNormalCache> m_cache;
};

class IVVertexContainerSTLDataTrianglesColored : public IVVertexContainerSTLData<IVVertexPNC> {
public:
    using IVVertexContainerSTLData::IVVertexContainerSTLData;
    ~IVVertexContainerSTLDataTrianglesColored() override;

    void Fill(IIVVertexStream<IVVertexPNC>& stream) override;
    void Invalidate() override;
    void SetSmooth(bool smooth);
    bool IsSmooth() const { return m_smooth; }
    // Smooth and blended: every corner mixes the colours of the faces it is smoothed over
    // (standard triangles only).
    void SetBlendColours(bool blend) { m_blend = blend; }
    // Red, green, blue, alpha in 0..1 for triangles without a colour; a negative component is
    // unset (a negative alpha draws opaque).
    void SetDefaultColour(const float rgba[4]);
    SharedNormalCache* GetCache() const { return m_cache.get(); }
    SharedNormalCache* GetColourCache() const { return m_colourCache.get(); }

private:
    void FillBlended(IIVVertexStream<IVVertexPNC>& stream, bool immediate);

    float m_default[4] = {-1.f, -1.f, -1.f, -1.f};
    bool m_smooth = false;
    bool m_blend = false;
    std::unique_ptr<SharedNormalCache> m_cache;
    std::unique_ptr<SharedNormalCache> m_colourCache;
};

// The contours of the mesh's wireframe as lines: in standard storage each ring as it is
// (closed or open), in compact storage each stored run, always closed.
class IVVertexContainerSTLDataWireframe : public IVVertexContainerSTLData<IVVertexP> {
public:
    using IVVertexContainerSTLData::IVVertexContainerSTLData;
    void Fill(IIVVertexStream<IVVertexP>& stream) override;
};

// The mesh's graph edges as lines, in edge order.
class IVVertexContainerSTLDataGraphs : public IVVertexContainerSTLData<IVVertexP> {
public:
    using IVVertexContainerSTLData::IVVertexContainerSTLData;
    void Fill(IIVVertexStream<IVVertexP>& stream) override;
};
