#include "render/d3d/RendersD3D.h"

#include "render/d3d/StreamsD3D7.h"
#include "render/d3d/StreamsD3D9.h"

namespace {

IDirect3DDevice9* g_device9 = nullptr;
IDirect3D7* g_direct3d7 = nullptr;
IDirect3DDevice7* g_device7 = nullptr;
IID g_deviceType7 = IID_IDirect3DHALDevice;

D3DMATERIAL9 ToD3D(const IVMaterial& m)
{
    return {m.diffuse, m.ambient, m.specular, m.emission, m.shininess};
}

// The shared dynamic buffers of each Direct3D 9 set, in the order the back-ends make them.
template <class... V> void CreateSet9(bool redirectable)
{
    (IVVertexBufferDynamicSharedD3D9<V>::CreateShared(redirectable ? IVVertexBufferDynamicSharedD3D9<V>::redirectable
                                                                   : IVVertexBufferDynamicSharedD3D9<V>::plain),
     ...);
}
template <class... V> void ReleaseSet9(bool redirectable)
{
    (IVVertexBufferDynamicSharedD3D9<V>::ReleaseShared(redirectable ? IVVertexBufferDynamicSharedD3D9<V>::redirectable
                                                                    : IVVertexBufferDynamicSharedD3D9<V>::plain),
     ...);
}
#define IV_SHARED_ORDER IVVertexP, IVVertexPN, IVVertexPC, IVVertexPT, IVVertexPNC, IVVertexPNT, IVVertexPNCT

} // namespace

void SetProcessDirect3DDevice9(IDirect3DDevice9* device)
{
    g_device9 = device;
}

IDirect3DDevice9* ProcessDirect3DDevice9()
{
    return g_device9;
}

void SetProcessDirect3D7(IDirect3D7* direct3d, IDirect3DDevice7* device, const IID& deviceType)
{
    g_direct3d7 = direct3d;
    g_device7 = device;
    g_deviceType7 = deviceType;
}

template <class Device> void IVRenderD3DDevice<Device>::ApplyMaterial(const IVMaterial& material)
{
    const D3DMATERIAL9 m = ToD3D(material);
    if (m_device)
        m_device->SetMaterial(&m);
}

// Vertex colours lit: the diffuse colour from the vertex, the rest from the material, the
// scene ambient. Colours unlit: lighting off. No colours: lit by the material, with the
// scene ambient when there are normals and white ambient (lights 0 and 1 off) without.
template <class Device> void IVRenderD3DDevice<Device>::SetColorSource(bool vertexColours, bool lit)
{
    if (!m_device)
        return;
    if (vertexColours && !lit) {
        m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
        return;
    }
    m_device->SetRenderState(D3DRS_LIGHTING, TRUE);
    m_device->SetRenderState(D3DRS_COLORVERTEX, vertexColours ? TRUE : FALSE);
    m_device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, vertexColours ? D3DMCS_COLOR1 : D3DMCS_MATERIAL);
    m_device->SetRenderState(D3DRS_AMBIENT, lit ? ambientColour : 0xFFFFFFFFu);
    if (!lit) {
        m_device->LightEnable(0, FALSE);
        m_device->LightEnable(1, FALSE);
    }
}

template <class Device> void IVRenderD3DDevice<Device>::SelectFaceSide(bool back)
{
    if (!m_device)
        return;
    ApplyMaterial(back ? backMaterial : frontMaterial);
    m_device->LightEnable(0, back ? FALSE : TRUE);
    m_device->LightEnable(1, back ? TRUE : FALSE);
    m_device->SetRenderState(D3DRS_CULLMODE, back ? D3DCULL_CW : D3DCULL_CCW);
}

template <class Device> void IVRenderD3DDevice<Device>::SetProjectionDepthBias(bool on)
{
    if (!m_device)
        return;
    D3DMATRIX m = projection;
    if (on)
        m.m[3][2] -= 0.0005f;
    m_device->SetTransform(D3DTS_PROJECTION, &m);
}

template <class Device>
void IVRenderD3DDevice<Device>::BeginWireOverlay(IVMaterial* savedMaterial, DWORD* savedColourOp, uint32_t colour)
{
    SetColorSource(false, false);
    if (savedMaterial)
        *savedMaterial = frontMaterial;
    DWORD op = 0;
    if (m_device) {
        m_device->GetTextureStageState(0, D3DTSS_COLOROP, &op);
        m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
    }
    if (savedColourOp)
        *savedColourOp = op;
    SetMaterialColor(colour);
    SetProjectionDepthBias(true);
    if (m_device) {
        m_device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
        m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    }
}

template <class Device>
void IVRenderD3DDevice<Device>::EndWireOverlay(const IVMaterial& savedMaterial, DWORD savedColourOp)
{
    if (m_device) {
        m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        m_device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    }
    SetProjectionDepthBias(false);
    if (m_device)
        m_device->SetTextureStageState(0, D3DTSS_COLOROP, savedColourOp);
    frontMaterial = savedMaterial;
    ApplyFrontMaterial();
}

template class IVRenderD3DDevice<IDirect3DDevice9>;
template class IVRenderD3DDevice<IDirect3DDevice7>;

IVRenderD3D9::IVRenderD3D9(IDirect3DDevice9* device, int typeId) : IVRenderD3DDevice(typeId, device)
{
    CreateSet9<IV_SHARED_ORDER>(false);
}

IVRenderD3D9::~IVRenderD3D9()
{
    ReleaseSet9<IV_SHARED_ORDER>(false);
}

IVRenderD3D9Redirectable::IVRenderD3D9Redirectable(IDirect3DDevice9* device)
    : IVRenderD3DDevice(kRenderDirect3D9Redirectable, device)
{
    CreateSet9<IV_SHARED_ORDER>(true);
}

IVRenderD3D9Redirectable::~IVRenderD3D9Redirectable()
{
    ReleaseSet9<IV_SHARED_ORDER>(true);
}

struct IVSharedBuffersD3D7 {
    std::tuple<IVVertexBufferDynamicSharedD3D7<IVVertexP>, IVVertexBufferDynamicSharedD3D7<IVVertexPN>,
               IVVertexBufferDynamicSharedD3D7<IVVertexPC>, IVVertexBufferDynamicSharedD3D7<IVVertexPT>,
               IVVertexBufferDynamicSharedD3D7<IVVertexPNC>, IVVertexBufferDynamicSharedD3D7<IVVertexPNT>,
               IVVertexBufferDynamicSharedD3D7<IVVertexPNCT>>
        buffers;
};

template <class V> IVVertexBufferDynamicSharedD3D7<V>& IVRenderD3D7::Shared()
{
    return std::get<IVVertexBufferDynamicSharedD3D7<V>>(m_shared->buffers);
}

// Made once and locked and unlocked at once, so a device that cannot lock them is known
// at the start.
IVRenderD3D7::IVRenderD3D7(IDirect3D7* direct3d, IDirect3DDevice7* device, const IID& deviceType, int typeId)
    : IVRenderD3DDevice(typeId, device), m_direct3d(direct3d), m_deviceType(deviceType),
      m_shared(std::make_unique<IVSharedBuffersD3D7>())
{
    std::apply(
        [this](auto&... shared) {
            auto create = [this](auto& record) {
                using V = typename std::remove_reference_t<decltype(record)>::Vertex;
                void* data = nullptr;
                if (CreateVertexBufferD3D7<V>(*this, &record.buffer, record.capacity) &&
                    record.buffer->Lock(DDLOCK_WRITEONLY, &data, nullptr) == D3D_OK)
                    record.buffer->Unlock();
                else
                    m_sharedReady = false;
            };
            (create(shared), ...);
        },
        m_shared->buffers);
}

IVRenderD3D7::~IVRenderD3D7()
{
    std::apply([](auto&... shared) { (ReleaseInterface(shared.buffer), ...); }, m_shared->buffers);
}

#define IV_INSTANTIATE_SHARED7(V) template IVVertexBufferDynamicSharedD3D7<V>& IVRenderD3D7::Shared<V>();
IV_FOR_EACH_VERTEX_FORMAT(IV_INSTANTIATE_SHARED7)
#undef IV_INSTANTIATE_SHARED7

bool IVRenderFactoryStubD3D9::Init(int typeId)
{
    if (!g_device9)
        return false;
    m_render = std::make_unique<IVRenderD3D9>(g_device9, typeId);
    return true;
}

bool IVRenderFactoryStubD3D9Redirectable::Init(int)
{
    if (!g_device9)
        return false;
    m_render = std::make_unique<IVRenderD3D9Redirectable>(g_device9);
    return true;
}

bool IVRenderFactoryStubD3D7::Init(int typeId)
{
    if (!g_direct3d7 || !g_device7)
        return false;
    m_render = std::make_unique<IVRenderD3D7>(g_direct3d7, g_device7, g_deviceType7, typeId);
    return true;
}

#define IV_DEFINE_CREATORS(V)                                                                                    \
    IIVVertexStream<V>* IVRenderFactoryStubD3D9::CreateVertexStream(VertexFormatTag<V>, bool dynamic, bool shared) \
    {                                                                                                            \
        return CreateVertexStreamD3D9<V>(m_render.get(), dynamic, shared);                                       \
    }                                                                                                            \
    IIVVertexStream<V>* IVRenderFactoryStubD3D9Redirectable::CreateVertexStream(VertexFormatTag<V>, bool dynamic, \
                                                                                bool shared)                     \
    {                                                                                                            \
        return CreateVertexStreamD3D9Redirectable<V>(m_render.get(), dynamic, shared);                           \
    }                                                                                                            \
    IIVVertexStream<V>* IVRenderFactoryStubD3D7::CreateVertexStream(VertexFormatTag<V>, bool dynamic, bool shared) \
    {                                                                                                            \
        return CreateVertexStreamD3D7<V>(m_render.get(), dynamic, shared);                                       \
    }
IV_FOR_EACH_VERTEX_FORMAT(IV_DEFINE_CREATORS)
#undef IV_DEFINE_CREATORS
