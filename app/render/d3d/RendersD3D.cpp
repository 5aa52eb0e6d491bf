/*
 * Turns the renderer's matrices, materials, lights and drawing modes into fixed-function calls on
 * a Direct3D 7 or 9 device, through one template for both. A factory's Init starts the matching
 * engine and then makes the renderer on its device; Shutdown destroys the renderer first, since
 * its shared vertex buffers belong to that device. A frame runs from SelectSurface, which begins
 * the scene and sets the lights, to ReleaseSurface, which ends it. Matrices are kept by the base
 * class in row order and transposed on their way to the device. Ambient light is noted in the
 * engine as well, so that a later device starts with it.
 */
#include "render/d3d/RendersD3D.h"

#include <algorithm>
#include <cstring>

#include "render/DisplaySurface.h"
#include "render/Texture.h"
#include "platform/com/ComServer.h"
#include "platform/win/gdi/Gdi.h"
#include "render/d3d/D3D7Engine.h"
#include "render/d3d/D3D9Engine.h"
#include "render/d3d/SurfaceD3D7.h"
#include "render/d3d/StreamsD3D7.h"
#include "render/d3d/StreamsD3D9.h"
#include "render/d3d/SurfaceD3D9.h"
#include "render/d3d/TextureD3D.h"

namespace {

// A borrowed pointer: it is stored without a reference, so whoever publishes a device must
// withdraw it before releasing it.
IDirect3DDevice9* g_device9 = nullptr;

// The values follow the member order of D3DMATERIAL9: diffuse, ambient, specular, emissive, power.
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
// The flag must be the one given to CreateSet9, or the other set would be released.
template <class... V> void ReleaseSet9(bool redirectable)
{
    (IVVertexBufferDynamicSharedD3D9<V>::ReleaseShared(redirectable ? IVVertexBufferDynamicSharedD3D9<V>::redirectable
                                                                    : IVVertexBufferDynamicSharedD3D9<V>::plain),
     ...);
}
#define IV_SHARED_ORDER IVVertexP, IVVertexPN, IVVertexPC, IVVertexPT, IVVertexPNC, IVVertexPNT, IVVertexPNCT

// The source keeps translation in the last column, Direct3D in the last row: rows[3] goes to
// m[3][0], rows[7] to m[3][1].
D3DMATRIX Transposed(const float* rows)
{
    D3DMATRIX t;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            t.m[j][i] = rows[i * 4 + j];
    return t;
}

} // namespace

// Maps window pixels to Direct3D clip space, y turned over. For a rectangle from 0,0 to 800,600, x
// = 0 gives -1 and x = 800 gives 2 - 1 = 1, while y = 0 gives 1 and y = 600 gives -1. Depth is
// scaled by the width: z = 400 gives 0, the near end, and z = -400 gives 1. A null or empty
// rectangle leaves the identity, which avoids dividing by zero.
void PixelToClipD3D(const RECT* rect, float out[16])
{
    std::fill(out, out + 16, 0.f);
    out[0] = out[5] = out[10] = out[15] = 1.f;
    if (!rect)
        return;
    const float w = float(rect->right - rect->left), h = float(rect->bottom - rect->top);
    if (w == 0.f || h == 0.f)
        return;
    out[0] = 2.f / w;
    out[3] = -float(rect->right) / w;
    out[5] = -2.f / h;
    out[7] = float(rect->bottom) / h;
    out[10] = -1.f / w;
    out[11] = 0.5f;
}

void SetProcessDirect3DDevice9(IDirect3DDevice9* device)
{
    g_device9 = device;
}

IDirect3DDevice9* ProcessDirect3DDevice9()
{
    return g_device9;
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
    // With lighting off the vertex colour is used as it stands, so the material source and ambient
    // states need no change.
    if (vertexColours && !lit) {
        m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
        RebindTexture();
        return;
    }
    m_device->SetRenderState(D3DRS_LIGHTING, TRUE);
    m_device->SetRenderState(D3DRS_COLORVERTEX, vertexColours ? TRUE : FALSE);
    m_device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, vertexColours ? D3DMCS_COLOR1 : D3DMCS_MATERIAL);
    m_device->SetRenderState(D3DRS_AMBIENT, lit ? ambientColour : 0xFFFFFFFFu);
    // With both lights off and white ambient, the material's ambient colour shows flat, without
    // shading. They are not switched on again here: SelectFaceSide chooses one of them, and
    // ApplyLights turns light 0 on.
    if (!lit) {
        m_device->LightEnable(0, FALSE);
        m_device->LightEnable(1, FALSE);
    }
    RebindTexture();
}

template <class Device> void IVRenderD3DDevice<Device>::RebindTexture()
{
    if (IVTexture* texture = GetTexture())
        texture->Bind();
}

// Prepares a pass over one side of the faces. The front uses light 0 and culls counter-clockwise
// faces; the back uses its own material, light 1 from the opposite direction, and culls clockwise
// ones. Drawing both sides takes two passes. ApplyLights switches light 1 off, so the side has to
// be chosen again after a matrix change.
template <class Device> void IVRenderD3DDevice<Device>::SelectFaceSide(bool back)
{
    if (!m_device)
        return;
    ApplyMaterial(back ? backMaterial : frontMaterial);
    m_device->LightEnable(0, back ? FALSE : TRUE);
    m_device->LightEnable(1, back ? TRUE : FALSE);
    m_device->SetRenderState(D3DRS_CULLMODE, back ? D3DCULL_CW : D3DCULL_CCW);
    RebindTexture();
}

// Writes the device's projection directly and not through LoadTransform, which would set up the
// lights again and undo a choice made by SetColorSource.
template <class Device> void IVRenderD3DDevice<Device>::SetProjectionDepthBias(bool on)
{
    if (!m_device)
        return;
    const D3DMATRIX m = DeviceProjection(on);
    m_device->SetTransform(D3DTS_PROJECTION, &m);
}

// Joins the pixel-to-clip step with the stored projection. The surface's rectangle is read on each
// call, so a changed size takes effect only when the projection is loaded again.
template <class Device> D3DMATRIX IVRenderD3DDevice<Device>::DeviceProjection(bool bias) const
{
    float p2c[16], full[16];
    const IVDisplaySurface* surface = GetSurface();
    PixelToClipD3D(surface ? &surface->GetWindowRect() : nullptr, p2c);
    MultiplyRowMatrices(p2c, &projection.m[0][0], full);
    D3DMATRIX m = Transposed(full);
    // Row 3, column 2 is the depth offset in Direct3D's layout. Where w is 1, a depth of 0.5
    // becomes 0.4995, just enough nearer to win over a face at the same place.
    if (bias)
        m.m[3][2] -= 0.0005f;
    return m;
}

// Ends the scene begun by SelectSurface and passes on the result of EndScene; 0 without a device.
template <class Device> int IVRenderD3DDevice<Device>::ReleaseSurface()
{
    return m_device ? int(m_device->EndScene()) : 0;
}

// Rebuilds the lighting from the view matrix held by the device, so that matrix must be loaded
// first. It leaves light 0 on and the other seven off, whatever was enabled before.
template <class Device> void IVRenderD3DDevice<Device>::ApplyLights()
{
    if (!EngineReady())
        return;
    const DWORD colour = 0xFF000000u | ChannelByteD3D(ambient[0]) << 16 | ChannelByteD3D(ambient[1]) << 8 |
                         ChannelByteD3D(ambient[2]);
    // Kept twice: here for SetColorSource, which puts it back after white ambient, and in the
    // engine for the default states of the next device.
    ambientColour = colour;
    NoteAmbient(colour);
    m_device->SetRenderState(D3DRS_AMBIENT, colour);
    for (DWORD i = 0; i < 8; ++i)
        m_device->LightEnable(i, FALSE);
    D3DMATRIX v{};
    m_device->GetTransform(D3DTS_VIEW, &v);
    // The third column of the view matrix is the eye's z axis in world coordinates, where Direct3D
    // expects light directions. An identity view gives (0, 0, 1) here and (0, 0, -1) for the
    // counter light, so both turn with the camera.
    const D3DVECTOR d{v.m[0][2], v.m[1][2], v.m[2][2]};
    D3DLIGHT9 head{};
    head.Type = D3DLIGHT_DIRECTIONAL;
    head.Diffuse = {headLight.diffuse[0], headLight.diffuse[1], headLight.diffuse[2], 0.f};
    head.Specular = {headLight.specular[0], headLight.specular[1], headLight.specular[2], 0.f};
    head.Direction = d;
    m_device->SetLight(0, &head);
    m_device->LightEnable(0, TRUE);
    D3DLIGHT9 counter{};
    counter.Type = D3DLIGHT_DIRECTIONAL;
    counter.Diffuse = {counterLight.diffuse[0], counterLight.diffuse[1], counterLight.diffuse[2], 0.f};
    if (CounterLightSpecular())
        counter.Specular = {counterLight.specular[0], counterLight.specular[1], counterLight.specular[2], 0.f};
    counter.Direction = {-d.x, -d.y, -d.z};
    // Light 1 is filled in but left off; SelectFaceSide for the back and ApplyTransparencyAlpha
    // turn it on.
    m_device->LightEnable(1, FALSE);
    m_device->SetLight(1, &counter);
}

template <class Device>
bool IVRenderD3DDevice<Device>::SetClipPlane(unsigned index, float a, float b, float c, float d)
{
    if (!IVRender::SetClipPlane(index, a, b, c, d))
        return false;
    const float plane[4] = {a, b, c, d};
    return m_device && m_device->SetClipPlane(index, plane) == D3D_OK;
}

template <class Device> bool IVRenderD3DDevice<Device>::EnableClipPlane(unsigned index, bool on)
{
    if (!IVRender::EnableClipPlane(index, on))
        return false;
    // The planes share one 32-bit mask, and shifting by 32 or more would be undefined.
    if (index > 31 || !m_device)
        return false;
    DWORD mask = 0;
    m_device->GetRenderState(D3DRS_CLIPPLANEENABLE, &mask);
    // Only the bit of this plane changes: with plane 0 on, enabling plane 2 turns mask 1 into 5,
    // and disabling it gives 1 again.
    mask = on ? mask | (1u << index) : mask & ~(1u << index);
    m_device->SetRenderState(D3DRS_CLIPPLANEENABLE, mask);
    return true;
}

// Direct3D writes no depth while the z-buffer is disabled. Writing without testing therefore keeps
// it enabled and uses a comparison that passes for every pixel; it is switched off only when
// neither is wanted.
template <class Device> void IVRenderD3DDevice<Device>::SetDepthTest(bool test, bool write)
{
    if (!m_device)
        return;
    if (!test && !write) {
        m_device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        m_device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
        m_device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        return;
    }
    DWORD enabled = D3DZB_FALSE;
    m_device->GetRenderState(D3DRS_ZENABLE, &enabled);
    if (enabled != D3DZB_TRUE)
        m_device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    m_device->SetRenderState(D3DRS_ZFUNC, test ? D3DCMP_LESSEQUAL : D3DCMP_ALWAYS);
    m_device->SetRenderState(D3DRS_ZWRITEENABLE, write ? TRUE : FALSE);
}

// Sets the lights again after each matrix, as their directions come from the view. Without a
// device nothing happens, since EngineReady is false then.
template <class Device> void IVRenderD3DDevice<Device>::LoadTransform(DWORD state, const D3DMATRIX& m)
{
    if (m_device)
        m_device->SetTransform(state, &m);
    ApplyLights();
}

template <class Device> void IVRenderD3DDevice<Device>::SetWorldMatrix(const float m[16])
{
    IVRender::SetWorldMatrix(m);
    LoadTransform(D3DTS_WORLD, Transposed(m));
}

template <class Device> void IVRenderD3DDevice<Device>::SetViewMatrix(const float m[16])
{
    IVRender::SetViewMatrix(m);
    LoadTransform(D3DTS_VIEW, Transposed(m));
}

template <class Device> void IVRenderD3DDevice<Device>::SetProjectionMatrix(const float m[16])
{
    // The base class must store the matrix first, because DeviceProjection reads it from there. A
    // depth bias set earlier is dropped by this load.
    IVRender::SetProjectionMatrix(m);
    LoadTransform(D3DTS_PROJECTION, DeviceProjection(false));
}

// Depth is still tested but no longer written, so a transparent face does not hide what is drawn
// behind it later. An alpha of 0.25 mixes a quarter of the new colour with three quarters of the
// old.
template <class Device> void IVRenderD3DDevice<Device>::BeginTransparency(bool)
{
    if (!m_device)
        return;
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    m_device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    ApplyTransparencyAlpha();
}

template <class Device> void IVRenderD3DDevice<Device>::ApplyTransparencyAlpha()
{
    if (!m_device)
        return;
    D3DMATERIAL9 m{};
    // The material is read back from the device so that only its diffuse alpha changes and the
    // colours in use stay.
    m_device->GetMaterial(&m);
    m.Diffuse.a = frontMaterial.diffuse.a;
    m_device->SetMaterial(&m);
    // Both lights are on because no face is culled and either side may show; the light mode flag
    // turns them off again.
    m_device->LightEnable(0, TRUE);
    m_device->LightEnable(1, TRUE);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    if (GetLightModeFlag()) {
        m_device->LightEnable(0, FALSE);
        m_device->LightEnable(1, FALSE);
    }
    twoSided = true;
    backFollowsFront = true;
    ApplyFaceMode();
}

// Puts back fixed values, not those found by BeginTransparency: depth writing on and
// counter-clockwise culling. A caller that had other settings must make them again.
template <class Device> void IVRenderD3DDevice<Device>::EndTransparency()
{
    if (!m_device)
        return;
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    m_device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
}

// Changes blending alone; depth writing and culling stay as they are, unlike in BeginTransparency.
template <class Device> void IVRenderD3DDevice<Device>::SetBlending(bool on)
{
    if (!m_device)
        return;
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, on ? TRUE : FALSE);
    if (on) {
        m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
}

// Sets up flat, untextured wires in one colour, drawn slightly in front of the faces they lie on.
// The material and colour operation handed out are needed by EndWireOverlay; either pointer may be
// null.
template <class Device>
void IVRenderD3DDevice<Device>::BeginWireOverlay(IVMaterial* savedMaterial, DWORD* savedColourOp, uint32_t colour)
{
    SetColorSource(false, false);
    // Saved before SetMaterialColor below, so that EndWireOverlay gets the material from before
    // the overlay.
    if (savedMaterial)
        *savedMaterial = frontMaterial;
    DWORD op = 0;
    if (m_device) {
        m_device->GetTextureStageState(0, D3DTSS_COLOROP, &op);
        // Disabling the colour operation of stage 0 turns texturing off while the texture stays
        // selected.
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

// The member bodies are in this source file, so a further device type needs its own instantiation
// here.
template class IVRenderD3DDevice<IDirect3DDevice9>;
template class IVRenderD3DDevice<IDirect3DDevice7>;

int IVRenderD3D9Common::GetMaxClipPlanes()
{
    D3DCAPS9 caps{};
    IDirect3D9* direct3d = D3D9Engine().GetDirect3D();
    // The limit is asked of the adapter through the Direct3D object, so it needs no device; a
    // failed query counts as no planes.
    if (!direct3d || direct3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps) != D3D_OK)
        return 0;
    return int(caps.MaxUserClipPlanes);
}

// The surface's buffers were made the render target by its Clear.
bool IVRenderD3D9Common::SelectSurface(IVDisplaySurface*, CDC*)
{
    if (m_device)
        m_device->BeginScene();
    ApplyLights();
    return true;
}

void IVRenderD3D9Common::NoteAmbient(DWORD colour)
{
    D3D9Engine().ambientColour = colour;
}

bool IVRenderD3D9Common::EngineReady() const
{
    return m_device && D3D9Engine().GetDirect3D();
}

IVRenderD3D9::IVRenderD3D9(IDirect3DDevice9* device, int typeId) : IVRenderD3D9Common(typeId, device)
{
    CreateSet9<IV_SHARED_ORDER>(false);
}

IVRenderD3D9::~IVRenderD3D9()
{
    ReleaseSet9<IV_SHARED_ORDER>(false);
}

IVRenderD3D9Redirectable::IVRenderD3D9Redirectable(IDirect3DDevice9* device)
    : IVRenderD3D9Common(kRenderDirect3D9Redirectable, device)
{
    CreateSet9<IV_SHARED_ORDER>(true);
}

IVRenderD3D9Redirectable::~IVRenderD3D9Redirectable()
{
    ReleaseSet9<IV_SHARED_ORDER>(true);
}

// One shared buffer record for each vertex format, owned by the renderer. Shared finds a record by
// its type, so a type may appear only once, and a format added to IV_FOR_EACH_VERTEX_FORMAT needs
// an entry here to compile.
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
                // The lock is tried only when the buffer was made. A failure is noted and the
                // remaining formats are still tried; a buffer that was made but cannot be locked
                // stays in its record until the destructor.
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

// Shared is a template defined here, where the buffer struct is complete, so it is instantiated
// here for each format.
#define IV_INSTANTIATE_SHARED7(V) template IVVertexBufferDynamicSharedD3D7<V>& IVRenderD3D7::Shared<V>();
IV_FOR_EACH_VERTEX_FORMAT(IV_INSTANTIATE_SHARED7)
#undef IV_INSTANTIATE_SHARED7

void IVRenderFactoryStubD3D9Base::Shutdown()
{
    // The renderer's destructor releases its shared buffers, so it has to run while the device
    // still exists.
    m_render.reset();
    D3D9Engine().Release();
}

IVDisplaySurface* IVRenderFactoryStubD3D9Base::CreateDisplaySurface(HWND window)
{
    return new IVDisplaySurfaceD3D9(window);
}

IVTexture* IVRenderFactoryStubD3D9Base::CreateTexture()
{
    return new IVTextureD3D9;
}

IVTextureChain* IVRenderFactoryStubD3D9Base::CreateTextureChain()
{
    return new IVTextureChain;
}

bool IVRenderFactoryStubD3D9Base::IsDeviceLost()
{
    return D3D9Engine().IsDeviceLost();
}

bool IVRenderFactoryStubD3D9Base::StartEngine()
{
    return D3D9Engine().Initialize();
}

// Asks for the multisample count in the render options and writes the one obtained back to them.
// With 8 asked and 4 obtained, bit 0x80 is cleared and 0x40 set; with none obtained the bit is
// only cleared. If the engine fails to start, the options stay untouched.
bool IVRenderFactoryStubD3D9::Init(int typeId)
{
    CD3D9Engine& engine = D3D9Engine();
    const int requested = MultisampleCountFromOptions(GetRenderOptions());
    // Must precede StartEngine, since CreateDevice reads the request from here and replaces it.
    engine.sampleCount = requested;
    if (!StartEngine())
        return false;
    if (engine.sampleCount != requested) {
        if (const uint32_t bit = MultisampleOptionBit(requested))
            SetRenderOption(false, bit);
        if (const uint32_t bit = MultisampleOptionBit(engine.sampleCount))
            SetRenderOption(true, bit);
    }
    m_render = std::make_unique<IVRenderD3D9>(engine.GetDevice(), typeId);
    return m_render != nullptr;
}

// Leaves the engine's sample count and the render options alone, so the device is made with
// whatever count the engine holds.
bool IVRenderFactoryStubD3D9Redirectable::Init(int)
{
    if (!StartEngine())
        return false;
    m_render = std::make_unique<IVRenderD3D9Redirectable>(D3D9Engine().GetDevice());
    return m_render != nullptr;
}

bool IVRenderFactoryStubD3D7::Init(int typeId)
{
    CD3D7Engine& engine = D3D7Engine();
    // Set before Initialize, because the device enumeration reads it. Any type other than the
    // hardware one selects the software device.
    engine.software = typeId != kRenderDirect3D7Hardware;
    // This start of COM passes to the engine, whose Release ends it, also when Initialize fails;
    // so no CoUninitialize follows here.
    if (FAILED(CoInitialize(nullptr)))
        return false;
    if (!engine.Initialize())
        return false;
    m_render = std::make_unique<IVRenderD3D7>(engine.direct3d, engine.device, engine.deviceId, typeId);
    return m_render != nullptr;
}

void IVRenderFactoryStubD3D7::Shutdown()
{
    m_render.reset();
    D3D7Engine().Release();
}

IVDisplaySurface* IVRenderFactoryStubD3D7::CreateDisplaySurface(HWND)
{
    return new IVDisplaySurfaceD3D7;
}

IVTexture* IVRenderFactoryStubD3D7::CreateTexture()
{
    return new IVTextureD3D7;
}

IVTextureChain* IVRenderFactoryStubD3D7::CreateTextureChain()
{
    return new IVTextureChain;
}

bool IVRenderFactoryStubD3D7::IsDeviceLost()
{
    // Asks the surfaces themselves each time, with no remembered flag; an engine that was not
    // started counts as not lost.
    return D3D7Engine().AnySurfaceLost();
}

int IVRenderD3D7::GetMaxClipPlanes()
{
    D3DDEVICEDESC7 desc{};
    if (m_device)
        m_device->GetCaps(&desc);
    return int(desc.wMaxUserClipPlanes);
}

// Makes the surface the render target, then fits the viewport and clips the primary surface to the
// window of the device context. The scene begins only after all of these succeed, so a false
// return leaves no scene to end. A null surface, or one of another back-end, fails the cast.
bool IVRenderD3D7::SelectSurface(IVDisplaySurface* surface, CDC* dc)
{
    auto* own = dynamic_cast<IVDisplaySurfaceD3D7*>(surface);
    CD3D7Engine& engine = D3D7Engine();
    // The target is set before the viewport, because Direct3D 7 checks a viewport against the
    // current target.
    if (!own || !m_device || !own->GetRenderTarget() || m_device->SetRenderTarget(own->GetRenderTarget(), 0) != D3D_OK)
        return false;
    const IVDisplaySurface* current = GetSurface() ? GetSurface() : surface;
    D3DVIEWPORT7 viewport{0, 0, DWORD(current->GetWidth()), DWORD(current->GetHeight()), 0.f, 1.f};
    if (m_device->SetViewport(&viewport) != D3D_OK)
        return false;
    if (engine.primary && engine.primary->IsLost() == DDERR_SURFACELOST)
        engine.primary->Restore();
    IDirectDrawClipper* clipper = nullptr;
    HWND window = dc && dc->GetSafeHdc() ? WindowFromDC(dc->GetSafeHdc()) : nullptr;
    const bool clipped = engine.directDraw && engine.primary &&
                         engine.directDraw->CreateClipper(0, &clipper, nullptr) == DD_OK && clipper &&
                         clipper->SetHWnd(0, window) == DD_OK && engine.primary->SetClipper(clipper) == DD_OK;
    // The primary surface holds its own reference to the clipper after SetClipper, so the local
    // one can go at once.
    ReleaseInterface(clipper);
    if (!clipped)
        return false;
    m_device->BeginScene();
    ApplyLights();
    return true;
}

void IVRenderD3D7::ApplyLightingSwitch()
{
    if (m_device)
        m_device->SetRenderState(D3DRS_LIGHTING, lighting ? TRUE : FALSE);
}

bool IVRenderD3D7::EngineReady() const
{
    return m_device && D3D7Engine().directDraw;
}

void IVRenderD3D7::NoteAmbient(DWORD colour)
{
    D3D7Engine().ambientColour = colour;
}

// Draws vertices given directly in clip space by making the three matrices identity and putting
// them back afterwards. The device is used without a test, so callers check it first. SetTransform
// is called directly, which leaves the lights as they are.
void IVRenderD3D7::DrawUntransformed(DWORD type, DWORD fvf, void* vertices, DWORD count)
{
    const DWORD states[3] = {D3DTRANSFORMSTATE_WORLD, D3DTRANSFORMSTATE_VIEW, D3DTRANSFORMSTATE_PROJECTION};
    D3DMATRIX saved[3]{};
    const D3DMATRIX identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    for (int i = 0; i < 3; ++i)
        m_device->GetTransform(states[i], &saved[i]);
    for (DWORD state : states)
        m_device->SetTransform(state, &identity);
    m_device->DrawPrimitive(type, fvf, vertices, count, 0);
    for (int i = 0; i < 3; ++i)
        m_device->SetTransform(states[i], &saved[i]);
}

// A colour channel of 0 .. 1 as a byte, rounded; outside that range held to it.
static DWORD RoundedByte(float v)
{
    // Written as a negated comparison so that a value that is not a number also gives 0. For 0.5
    // the result is 127.5 + 0.5 = 128.
    if (!(v > 0.f))
        return 0;
    return v >= 1.f ? 255u : DWORD(v * 255.f + 0.5f);
}

// Takes end points in clip space, -1 to 1 each way. A null colour gives opaque black. Lighting is
// left off afterwards, until the next SetColorSource that wants it.
void IVRenderD3D7::DrawLine2D(float x1, float y1, float x2, float y2, const Vec3* colour, bool nearPlane)
{
    if (!m_device)
        return;
    // The far plane's line lies just in front of the cleared depth, behind everything drawn.
    const float z = nearPlane ? 0.f : 0.999999f;
    // The layout must match the vertex format passed below: three floats of position, then the
    // colour.
    struct {
        float x, y, z;
        DWORD colour;
    } line[2];
    const DWORD argb = colour ? 0xFF000000u | RoundedByte(colour->x) << 16 | RoundedByte(colour->y) << 8 |
                                    RoundedByte(colour->z)
                              : 0xFF000000u;
    line[0] = {x1, y1, z, argb};
    line[1] = {x2, y2, z, argb};
    SetProjectionDepthBias(false);
    SetColorSource(true, false);
    DrawUntransformed(D3DPT_LINELIST, D3DFVF_XYZ | D3DFVF_DIFFUSE, line, 2);
    SetProjectionDepthBias(false);
}

// Projects two opposite corners and draws an upright screen rectangle between them, so a tilt or
// skew of the axes is not kept. With the origin at 0,0, axisU (2,0,0) and axisV (0,1,0), A is the
// corner (0,1) and B is (2,0); the strip then runs (0,0), (2,0), (0,1), (2,1). A missing argument,
// or a texture of another back-end, draws nothing.
void IVRenderD3D7::DrawTexturedRect(const Vec3* origin, const Vec3* axisU, const Vec3* axisV, IVTexture* texture,
                                    float r, float g, float b, float a, bool)
{
    auto* own = dynamic_cast<IVTextureD3D7*>(texture);
    if (!m_device || !origin || !axisU || !axisV || !own || !SetTexture(texture))
        return;
    float full[16], eye[16], p2c[16];
    const IVDisplaySurface* surface = GetSurface();
    PixelToClipD3D(surface ? &surface->GetWindowRect() : nullptr, p2c);
    MultiplyRowMatrices(p2c, &projection.m[0][0], full);
    MultiplyRowMatrices(&view.m[0][0], &world.m[0][0], eye);
    // The point passes through world, view, projection and pixel-to-clip in turn, using the
    // row-order matrices of the base class and not the transposed ones in the device.
    MultiplyRowMatrices(full, eye, full);
    Vec3 A = TransformPointProjective({origin->x + axisV->x, origin->y + axisV->y, origin->z + axisV->z}, 1.f, full);
    Vec3 B = TransformPointProjective({origin->x + axisU->x, origin->y + axisU->y, origin->z + axisU->z}, 1.f, full);
    // Depth is held just short of 1, so a rectangle beyond the far end is still drawn and not
    // clipped away.
    A.z = std::min(A.z, 0.9999f);
    B.z = std::min(B.z, 0.9999f);
    SetMaterialColor(0x00FFFFFFu);
    SetColorSource(true, false);
    const DWORD colour = ChannelByteD3D(a) << 24 | ChannelByteD3D(r) << 16 | ChannelByteD3D(g) << 8 | ChannelByteD3D(b);
    // Texture coordinates end at the texture's own extent, which need not be 1.
    const float u = own->GetExtentU(), v = own->GetExtentV();
    struct {
        float x, y, z;
        DWORD reserved, colour, specular;
        float u, v;
    } quad[4] = {
        {A.x, B.y, B.z, 0, colour, 0, 0, 0},
        {B.x, B.y, B.z, 0, colour, 0, u, 0},
        {A.x, A.y, A.z, 0, colour, 0, 0, v},
        {B.x, A.y, A.z, 0, colour, 0, u, v},
    };
    // Blending is needed for a texture with alpha or a colour not fully opaque. The two alphas are
    // multiplied: 0.5 in the texture and 0.5 in the colour give 0.25.
    const bool blend = own->GetFormat() == kTextureAlpha || a < 1.f;
    if (blend) {
        m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        m_device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        m_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        m_device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    }
    DrawUntransformed(D3DPT_TRIANGLESTRIP, D3DFVF_LVERTEX, quad, 4);
    // Also sets counter-clockwise culling and depth writing, so a blended rectangle leaves those
    // states behind it.
    if (blend)
        EndTransparency();
    SetTexture(nullptr);
}

// The caps choose the kind of memory, and the byte counts come back as kilobytes: 8388608 gives
// 8192. Null pointers are skipped, and on failure neither output is written.
bool IVRenderD3D7::VideoMemory(DWORD caps, float* totalKB, float* freeKB)
{
    IDirectDraw7* directDraw = D3D7Engine().directDraw;
    DDSCAPS2 which{caps, 0, 0, 0};
    DWORD total = 0, free = 0;
    if (!directDraw || directDraw->GetAvailableVidMem(&which, &total, &free) != DD_OK)
        return false;
    if (totalKB)
        *totalKB = float(total) / 1024.f;
    if (freeKB)
        *freeKB = float(free) / 1024.f;
    return true;
}

bool IVRenderD3D7::GetLocalVideoMemory(float* totalKB, float* freeKB)
{
    return VideoMemory(DDSCAPS_LOCALVIDMEM, totalKB, freeKB);
}

bool IVRenderD3D7::GetNonLocalVideoMemory(float* totalKB, float* freeKB)
{
    return VideoMemory(DDSCAPS_NONLOCALVIDMEM, totalKB, freeKB);
}

// Virtual functions cannot be templates, so each vertex format gets its own overload, picked by
// the tag argument. The streams are handed the factory's current renderer, so Init has to come
// first.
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
