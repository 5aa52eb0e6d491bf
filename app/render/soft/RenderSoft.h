#pragma once
// The software renderer: draws with no graphics device. It transforms vertices itself,
// turns materials into the rasteriser's colours and hands screen-space primitives to the
// rasteriser of the software surface it selected.
#include <cstdint>

#include "render/Render.h"

class IVDisplaySurfaceSoft;
class IVTextureSoft;
class IVZBufferBase;

class IVRenderSoft : public IVRender {
public:
    // Whatever id it was asked for, the software renderer reports 1.
    IVRenderSoft();

    int GetMaxClipPlanes() override { return 6; }
    // Only software surfaces with buffers can be drawn on.
    bool SelectSurface(IVDisplaySurface* surface, CDC* dc) override;
    // Finishes the frame: depth cueing or the blending of see-through fragments.
    int ReleaseSurface() override;
    void ApplyFaceMode() override;
    void ApplyFrontMaterial() override;
    void ApplyBackMaterial() override;
    // Only software textures can be bound.
    bool SetTexture(IVTexture* texture) override;
    // Shaded by the normal, not textured; the unit texture on a quad facing the viewer is
    // left to the callers that draw it as an image.
    void DrawTexturedQuad(const Vec3* p0, const Vec3* p1, const Vec3* p2, const Vec3* p3, const float* t0,
                          const float* t1, const float* t2, const float* t3, const Vec3* normal,
                          IVTexture* texture) override;
    // The texture drawn as an image into the screen rectangle of origin + axisV and
    // origin + axisU; neither tinted nor depth-tested.
    void DrawTexturedRect(const Vec3* origin, const Vec3* axisU, const Vec3* axisV, IVTexture* texture, float r,
                          float g, float b, float a, bool alphaMask) override;
    bool SetClipPlane(unsigned index, float a, float b, float c, float d) override;
    bool EnableClipPlane(unsigned index, bool on) override;
    void SetWorldMatrix(const float m[16]) override;
    void SetViewMatrix(const float m[16]) override;
    void SetProjectionMatrix(const float m[16]) override;
    void DrawText(const wchar_t* text, float x, float y, const LOGFONTW* font, const Vec3* colour,
                  bool nearPlane) override;
    void DrawLine2D(float x1, float y1, float x2, float y2, const Vec3* colour, bool nearPlane) override;
    bool CanReadDepth() override { return true; }
    void ApplyTransparencyAlpha() override;
    // Stored only: the software shading reads the facet normal alone.
    void SetLightMode(bool flag, float parameter) override { StoreLightMode(flag, parameter); }

    // The clip planes in world coordinates turned into the rasteriser's screen planes.
    virtual void ApplyClipPlanes();
    virtual void DrawTriangleColored(const Vec3* p0, const Vec3* p1, const Vec3* p2, const Vec3* normal,
                                     uint32_t rgba);
    virtual void DrawTriangle(const Vec3* p0, const Vec3* p1, const Vec3* p2, const Vec3* normal);
    virtual void DrawLineColored(float x0, float y0, float z0, float x1, float y1, float z1, uint32_t rgba);
    // Both ends a step nearer, so that a line on a face shows over it.
    virtual void DrawLine(float x0, float y0, float z0, float x1, float y1, float z1);
    // One pixel shaded by the normal, none when it faces away.
    virtual void DrawMarker(float x, float y, float z, float nx, float ny, float nz);
    virtual void DrawPointColored(float x, float y, float z, uint32_t rgba);
    virtual void DrawPoint(float x, float y, float z);

    bool GetCullBackFragments() const;
    void SetCullBackFragments(bool on);
    void SetDepthCueing(bool on) { m_depthCue = on; }
    uint32_t GetFrontColor() const { return m_frontColour; }
    uint32_t GetBackColor() const { return m_backColour; }
    IVZBufferBase* GetRasterizer() { return Rasterizer(); }
    IVTextureSoft* GetSoftTexture() const { return m_softTexture; }
    // Window pixels, rows from the top: where textured rectangles go.
    void ToPixels(const Vec3& p, float out[3]) const;
    // What the rasteriser receives.
    void ToScreen(const Vec3& p, float out[3]) const;

private:
    void UpdateTransforms();
    IVZBufferBase* Rasterizer();

    IVTextureSoft* m_softTexture = nullptr;
    IVZBufferBase* m_rasterizer = nullptr;
    IVDisplaySurfaceSoft* m_softSurface = nullptr;
    uint32_t m_frontColour = 0x0000FFFFu;
    uint32_t m_backColour = 0x00FF00FFu;
    bool m_topDown = true;
    bool m_depthCue = false;
    bool m_cullBackFragments = false;
    D3DMATRIX m_eye{}, m_pixel{}, m_full{}, m_plane{};
};
