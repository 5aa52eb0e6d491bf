#pragma once
// The render state the vertex streams read, the Direct3D renders' drawing-state operations
// and the redirection targets of the redirectable Direct3D 9 back-end. The back-ends proper
// (engines, surfaces, textures, lights) come later; here a render is what the streams need.
#include <cstdint>
#include <list>
#include <set>
#include <string>
#include <vector>

#include "base/logging/TimeCount.h"
#include "platform/d3d/D3D9.h"
#include "platform/win/LogFont.h"
#include "platform/win/Types.h"

// Back-end type ids shared by the renderer preference, its page and the factory.
enum RenderTypeId : int {
    kRenderSoftware = 1,
    kRenderSoftwareDirectDraw = 2,
    kRenderOpenGLGeneric = 3,
    kRenderOpenGLVertexArrays = 4,
    kRenderOpenGLBufferObjects = 5,
    kRenderDirect3D7Reference = 6,
    kRenderDirect3D7Hardware = 7,
    kRenderDirect3D9Hardware = 8,
    kRenderDirect3D9Redirectable = 9,
};

// The id of a stored back-end name, compared exactly; every other name (the empty one too)
// is 1, the software back-end.
int RenderBackEndTypeFromName(const std::wstring& name);
// The stored name of a back-end type; "Software" for the types without one of their own.
std::wstring RenderBackEndName(int type);

struct IVMaterial {
    D3DCOLORVALUE ambient{0.5f, 0.5f, 0.5f, 1.f};
    D3DCOLORVALUE diffuse{0.75f, 0.75f, 0.75f, 1.f};
    D3DCOLORVALUE specular{0.5f, 0.5f, 0.5f, 1.f};
    float shininess = 20.f;
    D3DCOLORVALUE emission{0.f, 0.f, 0.f, 1.f};
};
static_assert(sizeof(IVMaterial) == 17 * sizeof(float));

struct IVLightColors {
    float diffuse[3]{1.f, 1.f, 1.f};
    float specular[3]{1.f, 1.f, 1.f};
};

struct IVClipPlane {
    float a = 0.f, b = 0.f, c = 0.f, d = 0.f; // a·x + b·y + c·z + d = 0
    bool enabled = false;
};

// The depth offset of filled and line polygons as the back-ends read it: flag clear, filled
// polygons are offset by 1; flag set with value 1, no offset; with another value L, both
// are offset by 1 − L.
struct RenderMode {
    bool flag = false;
    int32_t value = 0;
};

class IVDisplaySurface;
class CDC;

class IVTexture;
class IResourceObject;

// Kept for each renderer for as long as it lives; the clock's period is taken once here.
struct IVRenderStats {
    CTimeCount clock;
    float streamBuildSeconds = 0.f;
};

// The drawing state a caller takes and puts back around its own changes.
struct IVRenderState {
    D3DMATRIX world{}, view{}, projection{};
    bool twoSided = false;
    bool backFollowsFront = false;
    std::vector<IVClipPlane> clipPlanes;
    IVTexture* texture = nullptr;
    IVMaterial frontMaterial, backMaterial;
    float ambient[3]{};
    IVLightColors headLight, counterLight;
    bool counterLightSpecular = false;
    bool lighting = false;
};

// Parts of a state record that RestoreState puts back.
enum : unsigned {
    kRestoreMatrices = 0x1,
    kRestoreClipPlanes = 0x2,
    kRestoreFrontMaterial = 0x4,
    kRestoreBackMaterial = 0x8,
    kRestoreFaceFlags = 0x20,
    kRestoreTexture = 0x40,
    kRestoreLights = 0x80,
    kRestoreAll = 0xFF,
};

// out = a · b for 4 × 4 matrices stored row by row; out may be a or b.
void MultiplyRowMatrices(const float* a, const float* b, float* out);

// A point or direction of the renderer's operations.
struct Vec3 {
    float x = 0.f, y = 0.f, z = 0.f;
};

// The rows of m (row by row) times (p, w), divided by the fourth product; a fourth product
// of 0 gives the first three normalised instead (a direction; 0 stays 0).
Vec3 TransformPointProjective(const Vec3& p, float w, const float m[16]);

class IIVVertexStreamRedirectionTargets;
class IIVRenderFunctor;

// The abstract renderer: the drawing state every back-end shares, and the operations a
// back-end carries out on its device. The base stores state and does nothing on a device.
class IVRender {
public:
    explicit IVRender(int typeId = 0);
    // Releases the device resources of every registered object, unregisters each and
    // deletes those no longer in use.
    virtual ~IVRender();
    IVRender(const IVRender&) = delete;
    // As at teardown or device loss: every registered object releases its device resources
    // and leaves the list; those no longer in use are deleted. Their next use rebuilds them.
    void ReleaseDeviceResources();
    IVRender& operator=(const IVRender&) = delete;

    int GetTypeId() const { return m_typeId; }

    // User clip planes the back-end offers.
    virtual int GetMaxClipPlanes() { return 0; }
    virtual bool SelectSurface(IVDisplaySurface* /*surface*/, CDC* /*dc*/) { return false; }
    virtual int ReleaseSurface() { return 0; }
    virtual void ApplyFaceMode() {}
    virtual void ApplyLightingSwitch() {}
    virtual void ApplyFrontMaterial() {}
    virtual void ApplyBackMaterial() {}
    virtual void ApplyLights() {}
    // Unbinds the current texture and binds the new one when they differ; null is none.
    virtual bool SetTexture(IVTexture* texture);
    virtual void DrawTexturedQuad(const Vec3* /*p0*/, const Vec3* /*p1*/, const Vec3* /*p2*/, const Vec3* /*p3*/,
                                  const float* /*t0*/, const float* /*t1*/, const float* /*t2*/,
                                  const float* /*t3*/, const Vec3* /*normal*/, IVTexture* /*texture*/)
    {
    }
    virtual void DrawTexturedRect(const Vec3* /*origin*/, const Vec3* /*axisU*/, const Vec3* /*axisV*/,
                                  IVTexture* /*texture*/, float /*r*/, float /*g*/, float /*b*/, float /*a*/,
                                  bool /*alphaMask*/)
    {
    }
    // The indexed clip-plane operations refuse every index until GetClipPlaneCount has
    // sized the table.
    virtual bool SetClipPlane(unsigned index, float a, float b, float c, float d);
    bool GetClipPlane(unsigned index, float* a, float* b, float* c, float* d) const;
    virtual bool EnableClipPlane(unsigned index, bool on);
    bool IsClipPlaneEnabled(unsigned index) const;
    int GetClipPlaneCount();
    virtual void SetDepthTest(bool /*test*/, bool /*write*/) {}
    virtual void SetWorldMatrix(const float m[16]);
    virtual void SetViewMatrix(const float m[16]);
    virtual void SetProjectionMatrix(const float m[16]);
    // Positions in normalised device coordinates.
    virtual void DrawText(const wchar_t* /*text*/, float /*x*/, float /*y*/, const LOGFONTW* /*font*/,
                          const Vec3* /*colour*/, bool /*nearPlane*/)
    {
    }
    virtual void DrawLine2D(float /*x1*/, float /*y1*/, float /*x2*/, float /*y2*/, const Vec3* /*colour*/,
                            bool /*nearPlane*/)
    {
    }
    virtual bool CanReadDepth() { return false; }
    virtual void BeginTransparency(bool /*colourMaterial*/) {}
    virtual void ApplyTransparencyAlpha() {}
    virtual void EndTransparency() {}
    virtual void SetBlending(bool /*on*/) {}

    IVRenderState& GetState(IVRenderState& out) const;
    void RestoreState(const IVRenderState& state) { RestoreState(state, kRestoreAll); }
    // Puts back only the chosen parts that differ from the current state.
    void RestoreState(const IVRenderState& state, unsigned parts);

    RenderMode ExchangeRenderMode(const RenderMode& mode);
    RenderMode SetRenderMode(bool flag, int value) { return ExchangeRenderMode({flag, value}); }
    RenderMode GetRenderMode() const { return m_renderMode; }
    bool GetRenderModeFlag() const { return m_renderMode.flag; }
    int GetRenderModeValue() const { return m_renderMode.value; }

    // One light at the eye instead of the head and counter lights, and no ambient light.
    virtual void SetLightMode(bool flag, float parameter);
    bool GetLightModeFlag() const { return m_lightMode; }
    float GetLightModeParameter() const { return m_lightModeParameter; }

    // Device memory in kilobytes; untouched outputs when the back-end cannot tell.
    virtual bool GetLocalVideoMemory(float* /*totalKB*/, float* /*freeKB*/) { return false; }
    virtual bool GetNonLocalVideoMemory(float* /*totalKB*/, float* /*freeKB*/) { return false; }
    // Only the redirectable Direct3D 9 back-end has targets.
    virtual IIVVertexStreamRedirectionTargets* GetRedirectionTargets() { return nullptr; }

    // Brackets each use of a display surface.
    bool Attach(IVDisplaySurface* surface, CDC* dc);
    void Detach();
    IVDisplaySurface* GetSurface() const { return m_surface; }
    CDC* GetDC() const { return m_dc; }

    // Front material diffuse and ambient from the packed colour (red in the low byte),
    // specular 0.5, shininess 20, no emission; applied at once.
    void SetMaterialColor(uint32_t colour);
    // With back-follows-front the colour is ignored and the back copies the front.
    void SetBackMaterialColor(uint32_t colour);
    void SetFrontMaterial(const IVMaterial& material);
    void SetBackMaterial(const IVMaterial& material);
    void SetAmbientLight(float r, float g, float b);
    bool SetCounterLightSpecular(bool on);
    IVTexture* GetTexture() const { return m_texture; }
    IVRenderStats& GetStats() { return m_stats; }
    std::list<IResourceObject*>* GetResourceList() { return &m_resources; }

    bool twoSided = false;        // both faces drawn, no culling
    bool backFollowsFront = false; // the back material is a copy of the front one
    bool backFaceColours = false; // with twoSided: vertex colours also on back faces
    IVMaterial frontMaterial, backMaterial;
    D3DMATRIX world, view, projection;
    float ambient[3]{};
    uint32_t ambientColour = 0; // the ambient light packed for Direct3D (ARGB), kept with `ambient`
    IVLightColors headLight, counterLight;
    bool counterLightSpecular = false;
    bool lighting = false;
    bool twoSidedLighting = false; // read by the back-ends' transparency passes

protected:
    void StoreLightMode(bool flag, float parameter)
    {
        m_lightMode = flag;
        m_lightModeParameter = parameter;
    }

private:
    IVDisplaySurface* m_surface = nullptr;
    CDC* m_dc = nullptr;
    IVTexture* m_texture = nullptr;
    bool m_lightMode = false;
    float m_lightModeParameter = 0.f;
    std::vector<IVClipPlane> m_clipPlanes;
    RenderMode m_renderMode;
    int m_typeId;
    IVRenderStats m_stats;
    std::list<IResourceObject*> m_resources;
};

// The drawing state of the Direct3D renders around each draw of a stream.
class IVRenderD3DBase : public IVRender {
public:
    using IVRender::IVRender;
    // How the following primitives get their colour: from the vertices, from lighting.
    virtual void SetColorSource(bool vertexColours, bool lit) = 0;
    virtual void SelectFaceSide(bool back) = 0;
    // On: the projection draws what follows slightly nearer (lines over faces).
    virtual void SetProjectionDepthBias(bool on) = 0;
    virtual void BeginWireOverlay(IVMaterial* savedMaterial, DWORD* savedColourOp, uint32_t colour) = 0;
    virtual void EndWireOverlay(const IVMaterial& savedMaterial, DWORD savedColourOp) = 0;
};

// Ends a wire overlay also when the drawing between raises.
class WireOverlayGuard {
public:
    WireOverlayGuard(IVRenderD3DBase& render, uint32_t colour) : m_render(render)
    {
        m_render.BeginWireOverlay(&m_material, &m_colourOp, colour);
    }
    ~WireOverlayGuard() { m_render.EndWireOverlay(m_material, m_colourOp); }
    WireOverlayGuard(const WireOverlayGuard&) = delete;
    WireOverlayGuard& operator=(const WireOverlayGuard&) = delete;

private:
    IVRenderD3DBase& m_render;
    IVMaterial m_material;
    DWORD m_colourOp = 0;
};

class IIVVertexStreamRedirectionTarget {
public:
    virtual ~IIVVertexStreamRedirectionTarget() = default;
    virtual void BeginTarget() = 0;
    virtual void EndTarget() = 0;
};

class IVVertexStreamRedirectionTargetDummy final : public IIVVertexStreamRedirectionTarget {
public:
    void BeginTarget() override {}
    void EndTarget() override {}
};

class IIVVertexStreamRedirectionTargets {
public:
    virtual ~IIVVertexStreamRedirectionTargets() = default;
    // The primary (unless switched off or an exclusive target is registered), then every
    // registered target in registration order, each between its BeginTarget and EndTarget.
    virtual void RunOnTargets(IIVRenderFunctor* functor) = 0;
    virtual void AddTarget(IIVVertexStreamRedirectionTarget* target, bool exclusive) = 0;
    virtual void RemoveTarget(IIVVertexStreamRedirectionTarget* target) = 0;
};

class IVVertexStreamRedirectionTargetsImp final : public IIVVertexStreamRedirectionTargets {
public:
    explicit IVVertexStreamRedirectionTargetsImp(IIVVertexStreamRedirectionTarget* primary) : m_primary(primary) {}
    void RunOnTargets(IIVRenderFunctor* functor) override;
    void AddTarget(IIVVertexStreamRedirectionTarget* target, bool exclusive) override;
    void RemoveTarget(IIVVertexStreamRedirectionTarget* target) override;
    // Switched off, the primary receives nothing.
    void SetPrimaryEnabled(bool on) { m_primaryOn = on; }
    bool IsExclusive(IIVVertexStreamRedirectionTarget* target) const { return m_exclusive.count(target) != 0; }

private:
    IIVVertexStreamRedirectionTarget* m_primary;
    bool m_primaryOn = true;
    std::vector<IIVVertexStreamRedirectionTarget*> m_targets;
    std::set<IIVVertexStreamRedirectionTarget*> m_exclusive;
};
