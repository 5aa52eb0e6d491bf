#pragma once
// The Direct3D renders: the renderer operations on the device, the drawing state around
// each draw (colour source, face side, the projection's depth bias, the wire overlay), the
// shared dynamic buffers, and the factory stubs that start the engines and make the renders,
// surfaces, textures and streams. The Direct3D 9 device is the engine's (D3D9Engine.h);
// tests of the streams may hand one in (SetProcessDirect3DDevice9). A Direct3D 7 render is
// given its Direct3D and device (the engine's, D3D7Engine.h).
#include <memory>
#include <tuple>

#include "platform/d3d/D3D7.h"
#include "platform/d3d/D3D9.h"
#include "render/Render.h"
#include "render/RenderFactory.h"

// The process-wide Direct3D 9 device every Direct3D 9 stream draws on (not owned here).
void SetProcessDirect3DDevice9(IDirect3DDevice9* device);
IDirect3DDevice9* ProcessDirect3DDevice9();


// The renderer operations of both generations on their device; `Device` is
// IDirect3DDevice9 or IDirect3DDevice7, which offer the same state, transform, light and
// clip-plane calls with the same numbers. Matrices go to the device transposed, the
// projection behind the pixel-to-clip mapping of the current surface.
template <class Device> class IVRenderD3DDevice : public IVRenderD3DBase {
public:
    IVRenderD3DDevice(int typeId, Device* device) : IVRenderD3DBase(typeId), m_device(device) {}
    Device* GetDevice() const { return m_device; }

    void SetColorSource(bool vertexColours, bool lit) override;
    void SelectFaceSide(bool back) override;
    void SetProjectionDepthBias(bool on) override;
    void BeginWireOverlay(IVMaterial* savedMaterial, DWORD* savedColourOp, uint32_t colour) override;
    void EndWireOverlay(const IVMaterial& savedMaterial, DWORD savedColourOp) override;
    void ApplyFrontMaterial() override { ApplyMaterial(frontMaterial); }
    void ApplyBackMaterial() override { ApplyMaterial(backMaterial); }

    int ReleaseSurface() override;
    void ApplyLights() override;
    bool SetClipPlane(unsigned index, float a, float b, float c, float d) override;
    bool EnableClipPlane(unsigned index, bool on) override;
    void SetDepthTest(bool test, bool write) override;
    void SetWorldMatrix(const float m[16]) override;
    void SetViewMatrix(const float m[16]) override;
    void SetProjectionMatrix(const float m[16]) override;
    void BeginTransparency(bool colourMaterial) override;
    void ApplyTransparencyAlpha() override;
    void EndTransparency() override;
    void SetBlending(bool on) override;

    // What the device gets as its projection: transpose(pixel-to-clip · projection), drawn
    // a little nearer with the bias.
    D3DMATRIX DeviceProjection(bool bias) const;

protected:
    // The lights need the engine's objects: without them ApplyLights does nothing.
    virtual bool EngineReady() const { return m_device != nullptr; }
    // The counter light's specular colour: black unless the back-end lights it.
    virtual bool CounterLightSpecular() const { return false; }
    // Where the back-end keeps the ambient colour it last applied (its engine).
    virtual void NoteAmbient(DWORD) {}
    void ApplyMaterial(const IVMaterial& material);
    void RebindTexture();
    // Hands the device one of its transforms, then the lights that follow the view.
    void LoadTransform(DWORD state, const D3DMATRIX& m);
    Device* m_device;
};

// Pixel-to-clip of the Direct3D renderers for a surface's window rectangle, row by row
// (identity without a surface or for an empty one): x right, y down, depth scaled with the
// width into 0 .. 1.
void PixelToClipD3D(const RECT* rect, float out[16]);

template <class V> struct IVVertexBufferDynamicSharedD3D9;
template <class V> struct IVVertexBufferDynamicSharedD3D7;

// What the two Direct3D 9 back-ends share: clip planes from the device's caps, scenes
// bracketing each use of a surface.
class IVRenderD3D9Common : public IVRenderD3DDevice<IDirect3DDevice9> {
public:
    using IVRenderD3DDevice::IVRenderD3DDevice;
    int GetMaxClipPlanes() override;
    bool SelectSurface(IVDisplaySurface* surface, CDC* dc) override;

protected:
    bool EngineReady() const override;
    void NoteAmbient(DWORD colour) override;
};

// The Direct3D 9 back-end (type 8): its constructor makes the plain set of seven shared
// dynamic buffers on the process-wide device, its destructor releases them.
class IVRenderD3D9 : public IVRenderD3D9Common {
public:
    explicit IVRenderD3D9(IDirect3DDevice9* device, int typeId = kRenderDirect3D9Hardware);
    ~IVRenderD3D9() override;
};

// The redirectable Direct3D 9 back-end (type 9): its own set of shared dynamic buffers and
// redirection targets over a default target that does nothing.
class IVRenderD3D9Redirectable : public IVRenderD3D9Common {
public:
    explicit IVRenderD3D9Redirectable(IDirect3DDevice9* device);
    ~IVRenderD3D9Redirectable() override;
    IIVVertexStreamRedirectionTargets* GetRedirectionTargets() override { return &m_targets; }
    IVVertexStreamRedirectionTargetsImp& Targets() { return m_targets; }

private:
    IVVertexStreamRedirectionTargetDummy m_primary;
    IVVertexStreamRedirectionTargetsImp m_targets{&m_primary};
};

// The Direct3D 7 back-end (types 6 and 7): the Direct3D object, the device every stream
// draws on, the identifier of its type and one shared dynamic buffer per format.
class IVRenderD3D7 : public IVRenderD3DDevice<IDirect3DDevice7> {
public:
    IVRenderD3D7(IDirect3D7* direct3d, IDirect3DDevice7* device, const IID& deviceType,
                 int typeId = kRenderDirect3D7Hardware);
    ~IVRenderD3D7() override;
    IDirect3D7* GetDirect3D() const { return m_direct3d; }
    const IID& GetDeviceType() const { return m_deviceType; }

    int GetMaxClipPlanes() override;
    // Only a Direct3D 7 surface: its target with the viewport of the attached surface, the
    // primary surface restored and clipped to the context's window, a scene begun.
    bool SelectSurface(IVDisplaySurface* surface, CDC* dc) override;
    void ApplyLightingSwitch() override;
    // A screen-aligned rectangle spanned by the projected corners origin + V and origin + U.
    void DrawTexturedRect(const Vec3* origin, const Vec3* axisU, const Vec3* axisV, IVTexture* texture, float r,
                          float g, float b, float a, bool alphaMask) override;
    void DrawLine2D(float x1, float y1, float x2, float y2, const Vec3* colour, bool nearPlane) override;
    bool GetLocalVideoMemory(float* totalKB, float* freeKB) override;
    bool GetNonLocalVideoMemory(float* totalKB, float* freeKB) override;
    // False when the shared buffer of some format could not be made.
    bool SharedBuffersReady() const { return m_sharedReady; }
    template <class V> IVVertexBufferDynamicSharedD3D7<V>& Shared();

protected:
    bool EngineReady() const override;
    bool CounterLightSpecular() const override { return counterLightSpecular; }
    void NoteAmbient(DWORD colour) override;

private:
    bool VideoMemory(DWORD caps, float* totalKB, float* freeKB);
    // Draws with the three transforms at identity, then puts them back.
    void DrawUntransformed(DWORD type, DWORD fvf, void* vertices, DWORD count);

    IDirect3D7* m_direct3d;
    IID m_deviceType;
    bool m_sharedReady = true;
    std::unique_ptr<struct IVSharedBuffersD3D7> m_shared;
};

// Surfaces, textures and the device-loss question of both Direct3D 9 back-ends; shutting
// one down releases the engine's device and Direct3D object.
class IVRenderFactoryStubD3D9Base : public IIVRenderFactoryStub {
public:
    void Shutdown() override;
    IVDisplaySurface* CreateDisplaySurface(HWND window) override;
    IVTexture* CreateTexture() override;
    IVTextureChain* CreateTextureChain() override;
    bool IsDeviceLost() override;

protected:
    // Loads Direct3D 9, makes the device with the engine's sample count and its default states.
    static bool StartEngine();
};

class IVRenderFactoryStubD3D9 : public IVRenderFactoryStubD3D9Base {
public:
    // The sample count asked by the option word; the bits follow what the device gave.
    bool Init(int typeId) override;
#define IV_DECLARE_CREATOR(V) IIVVertexStream<V>* CreateVertexStream(VertexFormatTag<V>, bool dynamic, bool shared) override;
    IV_FOR_EACH_VERTEX_FORMAT(IV_DECLARE_CREATOR)
};

// Uses the engine's sample count as it stands and leaves the option word alone.
class IVRenderFactoryStubD3D9Redirectable : public IVRenderFactoryStubD3D9Base {
public:
    bool Init(int typeId) override;
    IV_FOR_EACH_VERTEX_FORMAT(IV_DECLARE_CREATOR)
};

// Id 6 takes the RGB software device, 7 the last hardware device reported.
class IVRenderFactoryStubD3D7 : public IIVRenderFactoryStub {
public:
    bool Init(int typeId) override;
    void Shutdown() override;
    IVDisplaySurface* CreateDisplaySurface(HWND window) override;
    IVTexture* CreateTexture() override;
    IVTextureChain* CreateTextureChain() override;
    // Not sticky: the engine's surfaces are asked each time.
    bool IsDeviceLost() override;
    IV_FOR_EACH_VERTEX_FORMAT(IV_DECLARE_CREATOR)
#undef IV_DECLARE_CREATOR
};
