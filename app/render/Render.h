#pragma once
// The render state the vertex streams read, the Direct3D renders' drawing-state operations
// and the redirection targets of the redirectable Direct3D 9 back-end. The back-ends proper
// (engines, surfaces, textures, lights) come later; here a render is what the streams need.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/d3d/D3D9.h"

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

// The id of a back-end name, compared exactly; every other name (the empty one too) is 1.
int GetRenderTypeFromName(const std::wstring& name);

struct IVMaterial {
    D3DCOLORVALUE ambient{0.5f, 0.5f, 0.5f, 1.f};
    D3DCOLORVALUE diffuse{0.75f, 0.75f, 0.75f, 1.f};
    D3DCOLORVALUE specular{0.5f, 0.5f, 0.5f, 1.f};
    float shininess = 20.f;
    D3DCOLORVALUE emission{0.f, 0.f, 0.f, 1.f};
};

class IIVVertexStreamRedirectionTargets;
class IIVRenderFunctor;

class IVRender {
public:
    explicit IVRender(int typeId) : m_typeId(typeId) {}
    virtual ~IVRender() = default;
    IVRender(const IVRender&) = delete;
    IVRender& operator=(const IVRender&) = delete;

    int GetTypeId() const { return m_typeId; }
    // Only the redirectable Direct3D 9 back-end has targets.
    virtual IIVVertexStreamRedirectionTargets* GetRedirectionTargets() { return nullptr; }
    // Front material diffuse and ambient from the packed colour (red in the low byte),
    // specular 0.5, shininess 20, no emission; applied at once.
    void SetMaterialColor(uint32_t colour);
    virtual void ApplyFrontMaterial() {}

    bool twoSided = false;       // triangles get a back-face pass
    bool backFaceColours = false; // with twoSided: vertex colours also on back faces
    IVMaterial frontMaterial, backMaterial;
    D3DMATRIX world{}, view{}, projection{};
    uint32_t ambientColour = 0; // scene ambient, Direct3D ARGB

private:
    int m_typeId;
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
    // The primary (unless switched off), then every registered target in registration order,
    // each between its BeginTarget and EndTarget.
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
