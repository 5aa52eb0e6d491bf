#pragma once
// The software texture: texels in a DIB colour buffer, row 0 the first row uploaded.
#include <cfloat>
#include <memory>

#include "render/Texture.h"
#include "render/soft/ColorBufferDIB.h"

// The surface kind of the software back-end's opaque surfaces and textures.
constexpr int kSurfaceKindSoft = 5;
constexpr int kSurfaceKindSoftSeeThrough = 6;

class IVDisplaySurfaceSoft;

class IVTextureSoft : public IVTexture {
public:
    explicit IVTextureSoft(int kind = kSurfaceKindSoft) : m_kind(kind) {}

    // Cube maps, and textures of another surface kind, are refused.
    bool Create(int width, int height, int format) override;
    void Release() override;
    // Refused for a cube face or a cube map, and when fewer texels than width × height
    // are given. RGBA texels are kept as they come; a luminance byte fills red, green and
    // blue, alpha 0.
    bool UploadRGBA(const uint32_t* texels, int count, const IVTextureUpload& upload) override;
    bool UploadLuminance(const uint8_t* texels, int count, const IVTextureUpload& upload) override;

    // Into the surface's colour buffer, the rectangle's corners in pixels (a reversed side
    // mirrors). Unfiltered: the texels stretched to the nearest; filtered: a smoothly scaled
    // copy of the visible part, kept while that part stays the same.
    void DrawInto(IVDisplaySurfaceSoft* surface, float x0, float x1, float y0, float y1);

    IVColorBufferDIB* GetTexels() const { return m_texels.get(); }
    bool IsColour() const { return m_colour; }
    void SetColour(bool colour) { m_colour = colour; }
    // The filtered drawing's copy (null when none is held).
    const IVTextureSoft* GetScaledCopy() const { return m_scaled.get(); }

private:
    template <class T, class Convert> bool Upload(const T* texels, int count, const IVTextureUpload& upload,
                                                  Convert convert);

    int m_kind;
    bool m_colour = false;
    std::unique_ptr<IVColorBufferDIB> m_texels;
    std::unique_ptr<IVTextureSoft> m_scaled; // the scaled copy of filtered drawing
    float m_scaledSource[4]{FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX}; // its texel rectangle
};

// Fills `target` with the texel rectangle u0..u1 × v0..v1 of `source` (picture rows from the
// top), each target texel the bilinear blend of the four source texels around its centre.
void ResampleBilinear(IVColorBufferDIB& source, float u0, float v0, float u1, float v1, IVColorBufferDIB& target);
// The whole of `source` onto the whole of `target`, each texel its nearest.
void ResampleNearest(IVColorBufferDIB& source, IVColorBufferDIB& target);

// The software chain draws one composite texture: a grey alpha texture tinted alone, or
// several entries blended over the first in order.
class IVTextureChainSoftware : public IVTextureChain {
public:
    int Draw(const Vec3* origin, const Vec3* axisU, const Vec3* axisV, IVRender* render) override;
    void Invalidate() override { m_singleValid = m_compositeValid = false; }
    // The one-entry case of an alpha texture: its nonzero texels tinted by the entry colour.
    int DrawSingle(const Vec3* origin, const Vec3* axisU, const Vec3* axisV, IVRender* render);
    const IVTextureSoft* GetComposite() const { return m_composite.get(); }

private:
    // The composite of this size (re-made when it differs); null when it cannot be made.
    IVTextureSoft* Composite(int width, int height);
    void Compose();

    std::unique_ptr<IVTextureSoft> m_composite;
    bool m_singleValid = false, m_compositeValid = false;
};
