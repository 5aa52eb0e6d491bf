#pragma once
// Direct3D 7 as far as the vertex streams of the Direct3D 7 back-end use it: vertex buffers
// made by IDirect3D7, locked, optimised and drawn on an IDirect3DDevice7. There is no
// implementation; tests make a recording fake with CreateFakeDirect3D7, which logs into the
// same log as the Direct3D 9 fake (FakeDirect3D9Log) and fails calls on request
// (FailFakeDirect3DCall). DirectDraw stays unregistered (Direct3D.h).
#include <vector>

#include "platform/d3d/D3D9.h"
#include "platform/d3d/DDraw.h"

#define D3DVBCAPS_SYSTEMMEMORY 0x00000800
#define D3DVBCAPS_WRITEONLY 0x00010000
#define DDLOCK_WRITEONLY 0x00000020
#define DDLOCK_DISCARDCONTENTS 0x00002000
#define D3DERR_VERTEXBUFFERLOCKED (static_cast<HRESULT>(0x887602E8u))

// Device type identifiers of IDirect3D7::CreateDevice.
HVN_PLATFORM_API extern const IID IID_IDirect3DTnLHalDevice;
HVN_PLATFORM_API extern const IID IID_IDirect3DHALDevice;
HVN_PLATFORM_API extern const IID IID_IDirect3DRefDevice;
HVN_PLATFORM_API extern const IID IID_IDirect3DRGBDevice;

#define D3DENUMRET_CANCEL 0
#define D3DENUMRET_OK 1
#define D3DPT_TRIANGLESTRIP 5
#define D3DFVF_XYZRHW 0x004
#define D3DFVF_SPECULAR 0x080
#define D3DFVF_RESERVED1 0x020
#define D3DFVF_LVERTEX (D3DFVF_XYZ | D3DFVF_RESERVED1 | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1)
#define D3DFVF_TLVERTEX (D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1)
#define D3DRENDERSTATE_TEXTUREPERSPECTIVE 4
#define D3DTSS_ADDRESS 12
#define D3DTSS_BORDERCOLOR 13
#define D3DTSS_MAGFILTER 16
#define D3DTSS_MINFILTER 17
#define D3DTFG_POINT 1
#define D3DTFG_LINEAR 2
#define D3DTFN_POINT 1
#define D3DTFN_LINEAR 2
#define D3DTRANSFORMSTATE_WORLD 1
#define D3DTRANSFORMSTATE_VIEW 2
#define D3DTRANSFORMSTATE_PROJECTION 3

struct D3DVIEWPORT7 {
    DWORD dwX, dwY, dwWidth, dwHeight;
    float dvMinZ, dvMaxZ;
};

// The members of a device description the back-end reads.
struct D3DDEVICEDESC7 {
    DWORD dwDevCaps;
    DWORD dwMaxActiveLights;
    WORD wMaxUserClipPlanes;
    GUID deviceGUID;
};

using LPD3DENUMDEVICESCALLBACK7 = HRESULT (*)(char* description, char* name, D3DDEVICEDESC7* desc, void* context);
using LPD3DENUMPIXELFORMATSCALLBACK = HRESULT (*)(DDPIXELFORMAT* format, void* context);

struct D3DVERTEXBUFFERDESC {
    DWORD dwSize;
    DWORD dwCaps;
    DWORD dwFVF;
    DWORD dwNumVertices;
};
static_assert(sizeof(D3DVERTEXBUFFERDESC) == 16);

using D3DMATERIAL7 = D3DMATERIAL9;
using D3DLIGHT7 = D3DLIGHT9;

struct IDirect3DDevice7;

struct IDirect3DVertexBuffer7 : IUnknown {
    virtual HRESULT Lock(DWORD flags, void** data, DWORD* size) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT Optimize(IDirect3DDevice7* device, DWORD flags) = 0;

protected:
    ~IDirect3DVertexBuffer7() = default;
};

struct IDirect3DDevice7 : IUnknown {
    virtual HRESULT SetRenderState(DWORD state, DWORD value) = 0;
    virtual HRESULT SetTransform(DWORD state, const D3DMATRIX* matrix) = 0;
    virtual HRESULT SetMaterial(const D3DMATERIAL7* material) = 0;
    virtual HRESULT LightEnable(DWORD index, BOOL enable) = 0;
    virtual HRESULT GetTextureStageState(DWORD stage, DWORD type, DWORD* value) = 0;
    virtual HRESULT SetTextureStageState(DWORD stage, DWORD type, DWORD value) = 0;
    virtual HRESULT DrawPrimitiveVB(DWORD type, IDirect3DVertexBuffer7* buffer, DWORD start, DWORD count,
                                    DWORD flags) = 0;
    virtual HRESULT DrawIndexedPrimitiveVB(DWORD type, IDirect3DVertexBuffer7* buffer, DWORD start, DWORD count,
                                           WORD* indices, DWORD indexCount, DWORD flags) = 0;
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    virtual HRESULT GetRenderState(DWORD state, DWORD* value) = 0;
    virtual HRESULT GetTransform(DWORD state, D3DMATRIX* matrix) = 0;
    virtual HRESULT GetMaterial(D3DMATERIAL7* material) = 0;
    virtual HRESULT SetLight(DWORD index, const D3DLIGHT7* light) = 0;
    virtual HRESULT SetClipPlane(DWORD index, const float* plane) = 0;
    virtual HRESULT SetRenderTarget(IDirectDrawSurface7* surface, DWORD flags) = 0;
    virtual HRESULT SetViewport(D3DVIEWPORT7* viewport) = 0;
    // Colour fills land on the render target inside the rectangles (or the viewport).
    virtual HRESULT Clear(DWORD count, D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) = 0;
    virtual HRESULT GetCaps(D3DDEVICEDESC7* desc) = 0;
    virtual HRESULT DrawPrimitive(DWORD type, DWORD fvf, void* vertices, DWORD count, DWORD flags) = 0;
    virtual HRESULT SetTexture(DWORD stage, IDirectDrawSurface7* texture) = 0;
    virtual HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) = 0;

protected:
    ~IDirect3DDevice7() = default;
};

struct IDirect3D7 : IUnknown {
    virtual HRESULT CreateVertexBuffer(D3DVERTEXBUFFERDESC* desc, IDirect3DVertexBuffer7** buffer, DWORD flags) = 0;
    virtual HRESULT EnumDevices(LPD3DENUMDEVICESCALLBACK7 callback, void* context) = 0;
    virtual HRESULT EnumZBufferFormats(REFCLSID device, LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) = 0;
    virtual HRESULT CreateDevice(REFCLSID device, IDirectDrawSurface7* target, IDirect3DDevice7** out) = 0;

protected:
    ~IDirect3D7() = default;
};

namespace hvn::d3d {

// What the recording Direct3D 7 of the memory DirectDraw reports.
struct FakeDirect3D7Script {
    // In the order EnumDevices reports them.
    std::vector<IID> devices{IID_IDirect3DRGBDevice, IID_IDirect3DHALDevice, IID_IDirect3DTnLHalDevice};
    // Depths EnumZBufferFormats offers, in order.
    std::vector<DWORD> zBufferDepths{16, 24, 32};
    // 32-bit formats EnumTextureFormats offers besides a 16-bit one without alpha.
    std::vector<DDPIXELFORMAT> textureFormats{
        {sizeof(DDPIXELFORMAT), 0x41, 0, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}};
    WORD maxUserClipPlanes = 6;
    DWORD localTotal = 256u << 20, localFree = 128u << 20;
    DWORD nonLocalTotal = 512u << 20, nonLocalFree = 500u << 20;
    HRESULT videoMemoryResult = S_OK;
};

// A fake Direct3D 7 object and its device (one reference each, the caller's).
HVN_PLATFORM_API void CreateFakeDirect3D7(IDirect3D7** direct3d, IDirect3DDevice7** device);
// The vertices of the last DrawPrimitive of a fake Direct3D 7 device, as given.
HVN_PLATFORM_API std::vector<unsigned char> FakeDirect3D7LastVertices(IDirect3DDevice7* device);
// What the memory DirectDraw's Direct3D 7 objects report from now on.
HVN_PLATFORM_API void SetFakeDirect3D7Script(const FakeDirect3D7Script& script);

namespace detail {
// The Direct3D 7 a memory DirectDraw object answers for IID_IDirect3D7.
IDirect3D7* CreateDirect3D7ForDirectDraw();
HRESULT FakeVideoMemory(DWORD caps, DWORD* total, DWORD* free);
} // namespace detail

} // namespace hvn::d3d
