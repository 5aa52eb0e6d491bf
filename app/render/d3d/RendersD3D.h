#pragma once
// The Direct3D renders as far as the vertex streams need them: the drawing state around
// each draw (colour source, face side, the projection's depth bias, the wire overlay) on
// the device, the shared dynamic buffers, and the factory stubs that make the renders and
// their streams. The engines that create the devices come with the hardware back-ends; until
// then a device is handed in (SetProcessDirect3DDevice9, SetProcessDirect3D7).
#include <memory>
#include <tuple>

#include "platform/d3d/D3D7.h"
#include "platform/d3d/D3D9.h"
#include "render/Render.h"
#include "render/RenderFactory.h"

// The process-wide Direct3D 9 device every Direct3D 9 stream draws on (not owned here).
void SetProcessDirect3DDevice9(IDirect3DDevice9* device);
IDirect3DDevice9* ProcessDirect3DDevice9();

// The Direct3D 7 objects and the identifier of the device type in use (not owned here).
void SetProcessDirect3D7(IDirect3D7* direct3d, IDirect3DDevice7* device, const IID& deviceType);

// The drawing-state operations on a device of either generation; `Device` is
// IDirect3DDevice9 or IDirect3DDevice7, which offer the same state calls.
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

private:
    void ApplyMaterial(const IVMaterial& material);
    Device* m_device;
};

template <class V> struct IVVertexBufferDynamicSharedD3D9;
template <class V> struct IVVertexBufferDynamicSharedD3D7;

// The Direct3D 9 back-end (type 8): its constructor makes the plain set of seven shared
// dynamic buffers on the process-wide device, its destructor releases them.
class IVRenderD3D9 : public IVRenderD3DDevice<IDirect3DDevice9> {
public:
    explicit IVRenderD3D9(IDirect3DDevice9* device, int typeId = kRenderDirect3D9Hardware);
    ~IVRenderD3D9() override;
};

// The redirectable Direct3D 9 back-end (type 9): its own set of shared dynamic buffers and
// redirection targets over a primary target that does nothing.
class IVRenderD3D9Redirectable : public IVRenderD3DDevice<IDirect3DDevice9> {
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
    // False when the shared buffer of some format could not be made.
    bool SharedBuffersReady() const { return m_sharedReady; }
    template <class V> IVVertexBufferDynamicSharedD3D7<V>& Shared();

private:
    IDirect3D7* m_direct3d;
    IID m_deviceType;
    bool m_sharedReady = true;
    std::unique_ptr<struct IVSharedBuffersD3D7> m_shared;
};

class IVRenderFactoryStubD3D9 : public IIVRenderFactoryStub {
public:
    bool Init(int typeId) override;
    void Shutdown() override { m_render.reset(); }
#define IV_DECLARE_CREATOR(V) IIVVertexStream<V>* CreateVertexStream(VertexFormatTag<V>, bool dynamic, bool shared) override;
    IV_FOR_EACH_VERTEX_FORMAT(IV_DECLARE_CREATOR)
};

class IVRenderFactoryStubD3D9Redirectable : public IIVRenderFactoryStub {
public:
    bool Init(int typeId) override;
    void Shutdown() override { m_render.reset(); }
    IV_FOR_EACH_VERTEX_FORMAT(IV_DECLARE_CREATOR)
};

class IVRenderFactoryStubD3D7 : public IIVRenderFactoryStub {
public:
    bool Init(int typeId) override;
    void Shutdown() override { m_render.reset(); }
    IV_FOR_EACH_VERTEX_FORMAT(IV_DECLARE_CREATOR)
#undef IV_DECLARE_CREATOR
};
