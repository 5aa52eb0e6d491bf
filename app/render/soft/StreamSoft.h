#pragma once
// The software back-end's vertex stream: it keeps nothing and hands every primitive to the
// software renderer as it is added, so a container feeds it again for every frame. The
// format decides which renderer operation a primitive becomes: triangles take their normal
// from the third vertex and their colour from the first; texture coordinates are not used.
#include <cstdint>

#include "render/VertexStream.h"
#include "render/soft/RenderSoft.h"
#include "render/soft/ZBuffer.h"

template <class V> class IVVertexStreamSoftware : public IIVVertexStream<V> {
public:
    explicit IVVertexStreamSoftware(IVRender* render) : m_render(dynamic_cast<IVRenderSoft*>(render)) {}

    bool HasData() override { return false; }
    void Clear() override {}
    void Render() override {}
    void BeginTriangles() override {}
    void BeginLines() override {}
    void BeginPoints() override {}
    void End() override {}

    void AddTriangle(const V& a, const V& b, const V& c) override
    {
        if (!m_render)
            return;
        if constexpr (!V::kHasNormal && !V::kHasColour && !V::kHasTexture) {
            return; // positions alone have no face to draw
        } else {
            const Vec3 pa = At(a), pb = At(b), pc = At(c);
            if constexpr (V::kHasNormal) {
                const Vec3 n{c.normal[0], c.normal[1], c.normal[2]};
                if constexpr (V::kHasColour && !V::kHasTexture) {
                    if (this->fill)
                        m_render->DrawTriangleColored(&pa, &pb, &pc, &n, Packed(a));
                } else {
                    m_render->DrawTriangle(&pa, &pb, &pc, &n);
                }
            } else if constexpr (V::kHasColour) {
                m_render->DrawTriangleColored(&pa, &pb, &pc, nullptr, Packed(a));
            } else {
                m_render->DrawTriangle(&pa, &pb, &pc, nullptr);
            }
            Wire(pa, pb, pc);
        }
    }
    void AddLine(const V& a, const V& b) override
    {
        if (!m_render)
            return;
        if constexpr (V::kHasColour)
            m_render->DrawLineColored(a.position[0], a.position[1], a.position[2], b.position[0], b.position[1],
                                      b.position[2], Packed(a));
        else
            m_render->DrawLine(a.position[0], a.position[1], a.position[2], b.position[0], b.position[1],
                               b.position[2]);
    }
    void AddPoint(const V& a) override
    {
        if (!m_render)
            return;
        if constexpr (V::kHasColour)
            m_render->DrawPointColored(a.position[0], a.position[1], a.position[2], Packed(a));
        else if constexpr (V::kHasNormal && !V::kHasTexture)
            m_render->DrawMarker(a.position[0], a.position[1], a.position[2], a.normal[0], a.normal[1], a.normal[2]);
        else
            m_render->DrawPoint(a.position[0], a.position[1], a.position[2]);
    }

private:
    static Vec3 At(const V& v) { return Vec3{v.position[0], v.position[1], v.position[2]}; }
    static uint32_t Packed(const V& v)
    {
        if constexpr (V::kHasColour)
            return uint32_t(v.colour[0]) | uint32_t(v.colour[1]) << 8 | uint32_t(v.colour[2]) << 16 |
                   uint32_t(v.colour[3]) << 24;
        else
            return 0;
    }
    // The edges in the wire colour; the renderer's current colour is put back after them.
    void Wire(const Vec3& a, const Vec3& b, const Vec3& c)
    {
        IVZBufferBase* raster = m_render->GetRasterizer();
        if (!this->wire || !raster)
            return;
        const IVShadeColor current = raster->GetFrontColor();
        raster->SetFrontColor(this->wireColour);
        m_render->DrawLine(a.x, a.y, a.z, b.x, b.y, b.z);
        m_render->DrawLine(b.x, b.y, b.z, c.x, c.y, c.z);
        m_render->DrawLine(c.x, c.y, c.z, a.x, a.y, a.z);
        raster->SetFrontColor(current.red | current.green << 8 | current.blue << 16 | current.alpha << 24);
    }

    IVRenderSoft* m_render;
};
