#pragma once
// The OpenGL renderer of back-end ids 3, 4 and 5: every renderer operation as fixed-function
// OpenGL on the context the engine manages, with the per-format batch buffers the dynamic
// streams write into. Matrices are stored row by row for column vectors and handed to
// OpenGL transposed; the projection maps into window pixels (y down) and is followed by the
// surface's pixel-to-clip mapping.
#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "render/Render.h"
#include "render/RenderFactory.h"
#include "render/gl/DrawStateOGL.h"

class IVDisplaySurfaceOGL;

// Vertices one batch holds.
inline constexpr int kOGLBatchVertices = 9000;

// One vertex format's batch: a stream-draw buffer object when buffer objects are usable,
// and the client array used in its place when they are not.
struct OGLBatchBuffer {
    void* mapped = nullptr; // set by the stream that fills it
    GLuint name = 0;
    int capacity = kOGLBatchVertices;
    bool created = false;
    size_t stride = 0;
    std::unique_ptr<uint8_t[]> client;
};

// Batch slots in this order.
enum OGLBatchFormat : int {
    kOGLBatchP,
    kOGLBatchPN,
    kOGLBatchPC,
    kOGLBatchPT,
    kOGLBatchPNC,
    kOGLBatchPNT,
    kOGLBatchPNCT,
    kOGLBatchFormats
};

class IVRenderOGL : public IVRender {
public:
    explicit IVRenderOGL(int typeId);
    // Deletes the batch buffers and the sequential index buffer, then tears the engine down.
    ~IVRenderOGL() override;

    int GetMaxClipPlanes() override;
    bool SelectSurface(IVDisplaySurface* surface, CDC* dc) override;
    int ReleaseSurface() override;
    void ApplyFaceMode() override;
    void ApplyLightingSwitch() override;
    void ApplyFrontMaterial() override;
    void ApplyBackMaterial() override;
    void ApplyLights() override;
    void DrawTexturedRect(const Vec3* origin, const Vec3* axisU, const Vec3* axisV, IVTexture* texture, float r,
                          float g, float b, float a, bool alphaMask) override;
    bool SetClipPlane(unsigned index, float a, float b, float c, float d) override;
    bool EnableClipPlane(unsigned index, bool on) override;
    void SetDepthTest(bool test, bool write) override;
    void SetWorldMatrix(const float m[16]) override;
    void SetViewMatrix(const float m[16]) override;
    void SetProjectionMatrix(const float m[16]) override;
    void DrawText(const wchar_t* text, float x, float y, const LOGFONTW* font, const Vec3* colour,
                  bool nearPlane) override;
    void DrawLine2D(float x1, float y1, float x2, float y2, const Vec3* colour, bool nearPlane) override;
    bool CanReadDepth() override { return true; }
    void BeginTransparency(bool colourMaterial) override;
    void ApplyTransparencyAlpha() override;
    void EndTransparency() override;
    void SetBlending(bool on) override;

    // Passes the plane, in world coordinates, through the view matrix alone.
    void ApplyClipPlane(unsigned index);
    // pixel-to-clip · projection, row by row; identity without a surface.
    void GetPixelToClipProjection(float out[16]) const;
    bool InTransparencyPass() const { return m_transparency; }
    OGLBatchBuffer& GetBatch(OGLBatchFormat format) { return m_batches[format]; }

private:
    void LoadModelView();

    bool m_transparency = false;
    OGLStreamDrawState m_saved;
    OGLBatchBuffer m_batches[kOGLBatchFormats];
};

// The stub of the three OpenGL ids; the renderer it makes is its own.
class IVRenderFactoryStubOpenGL : public IIVRenderFactoryStub {
public:
    bool Init(int typeId) override;
    void Shutdown() override { m_render.reset(); }
    IVDisplaySurface* CreateDisplaySurface(HWND window) override;
    IVTexture* CreateTexture() override;
    IVTextureChain* CreateTextureChain() override;
#define IV_DECLARE_OGL_CREATOR(V) \
    IIVVertexStream<V>* CreateVertexStream(VertexFormatTag<V>, bool dynamic, bool shared) override;
    IV_FOR_EACH_VERTEX_FORMAT(IV_DECLARE_OGL_CREATOR)
#undef IV_DECLARE_OGL_CREATOR
};
