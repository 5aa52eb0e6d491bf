#pragma once
// Direct3D 9 as far as the program's back-end uses it. There is no implementation: "d3d9"
// does not load. Tests install a scripted fake (InstallFakeDirect3D9): then "d3d9" loads,
// its "Direct3DCreate9" answers a fake object whose caps, display mode, multisample
// support, CreateDevice, TestCooperativeLevel and Reset results come from the script, and
// every call is logged.
#include <deque>
#include <string>
#include <vector>

#include "platform/com/ComBase.h"
#include "platform/win/Geometry.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/Window.h"

using D3DCOLOR = DWORD;
using D3DFORMAT = DWORD;

#define D3D_SDK_VERSION 32
#define D3D_OK 0
#define D3DERR_DEVICELOST (static_cast<HRESULT>(0x88760868u))
#define D3DERR_DEVICENOTRESET (static_cast<HRESULT>(0x88760869u))
#define D3DERR_NOTAVAILABLE (static_cast<HRESULT>(0x8876086Au))
#define D3DERR_INVALIDCALL (static_cast<HRESULT>(0x8876086Cu))
#define D3DADAPTER_DEFAULT 0
#define D3DDEVTYPE_HAL 1
#define D3DCREATE_FPU_PRESERVE 0x00000002
#define D3DCREATE_HARDWARE_VERTEXPROCESSING 0x00000040
#define D3DFMT_A8R8G8B8 21
#define D3DFMT_X8R8G8B8 22
#define D3DFMT_D24S8 75
#define D3DFMT_D16 80
#define D3DSWAPEFFECT_DISCARD 1
#define D3DSWAPEFFECT_COPY 3
#define D3DPRESENT_INTERVAL_IMMEDIATE 0x80000000u
#define D3DPRESENTFLAG_LOCKABLE_BACKBUFFER 0x00000001
#define D3DMULTISAMPLE_NONE 0
#define D3DCLEAR_TARGET 0x1
#define D3DCLEAR_ZBUFFER 0x2
#define D3DRS_ZENABLE 7
#define D3DRS_FILLMODE 8
#define D3DRS_ZWRITEENABLE 14
#define D3DRS_SRCBLEND 19
#define D3DRS_DESTBLEND 20
#define D3DRS_CULLMODE 22
#define D3DRS_ZFUNC 23
#define D3DRS_ALPHABLENDENABLE 27
#define D3DRS_LIGHTING 137
#define D3DRS_CLIPPLANEENABLE 152
#define D3DTS_VIEW 2
#define D3DTS_PROJECTION 3
#define D3DTS_WORLD 256
#define D3DCULL_NONE 1
#define D3DCULL_CW 2
#define D3DCULL_CCW 3
#define D3DFILL_WIREFRAME 2
#define D3DFILL_SOLID 3
#define D3DBLEND_SRCALPHA 5
#define D3DBLEND_INVSRCALPHA 6
#define D3DCMP_LESSEQUAL 4
#define D3DCMP_ALWAYS 8
#define D3DZB_FALSE 0
#define D3DZB_TRUE 1
#define D3DTSS_COLOROP 1
#define D3DTOP_DISABLE 1
#define D3DRS_AMBIENT 139
#define D3DRS_COLORVERTEX 141
#define D3DRS_DIFFUSEMATERIALSOURCE 145
#define D3DRS_SPECULARMATERIALSOURCE 146
#define D3DRS_AMBIENTMATERIALSOURCE 147
#define D3DRS_EMISSIVEMATERIALSOURCE 148
#define D3DMCS_MATERIAL 0
#define D3DMCS_COLOR1 1
#define D3DUSAGE_WRITEONLY 0x00000008
#define D3DUSAGE_DYNAMIC 0x00000200
#define D3DPOOL_DEFAULT 0
#define D3DLOCK_DISCARD 0x00002000
#define D3DFMT_INDEX16 101
#define D3DPT_POINTLIST 1
#define D3DPT_LINELIST 2
#define D3DPT_TRIANGLELIST 4
#define D3DFVF_XYZ 0x002
#define D3DFVF_NORMAL 0x010
#define D3DFVF_DIFFUSE 0x040
#define D3DFVF_TEX1 0x100
#define D3DCLEAR_STENCIL 0x4
#define D3DPRESENT_DONOTWAIT 0x00000001
#define D3DBACKBUFFER_TYPE_MONO 0
#define D3DTEXF_NONE 0
#define D3DTEXF_POINT 1
#define D3DTEXF_LINEAR 2
#define D3DPOOL_MANAGED 1
#define D3DPOOL_SYSTEMMEM 2
#define D3DSBT_ALL 1
#define D3DRTYPE_TEXTURE 3
#define D3DRS_SHADEMODE 9
#define D3DRS_FOGENABLE 28
#define D3DRS_SPECULARENABLE 29
#define D3DRS_FOGTABLEMODE 35
#define D3DRS_RANGEFOGENABLE 48
#define D3DRS_STENCILENABLE 52
#define D3DRS_FOGVERTEXMODE 140
#define D3DRS_LOCALVIEWER 142
#define D3DRS_NORMALIZENORMALS 143
#define D3DFOG_NONE 0
#define D3DSHADE_GOURAUD 2
#define D3DMCS_COLOR2 2
#define D3DTSS_COLORARG1 2
#define D3DTSS_COLORARG2 3
#define D3DTSS_ALPHAOP 4
#define D3DTSS_ALPHAARG1 5
#define D3DTSS_ALPHAARG2 6
#define D3DTOP_SELECTARG1 2
#define D3DTOP_MODULATE 4
#define D3DTOP_BLENDTEXTUREALPHA 13
#define D3DTA_DIFFUSE 0
#define D3DTA_CURRENT 1
#define D3DTA_TEXTURE 2
#define D3DSAMP_ADDRESSU 1
#define D3DSAMP_ADDRESSV 2
#define D3DSAMP_BORDERCOLOR 4
#define D3DSAMP_MAGFILTER 5
#define D3DSAMP_MINFILTER 6
#define D3DTADDRESS_WRAP 1
#define D3DTADDRESS_CLAMP 3
#define D3DTADDRESS_BORDER 4
#define D3DLIGHT_DIRECTIONAL 3

struct D3DDISPLAYMODE {
    UINT Width;
    UINT Height;
    UINT RefreshRate;
    D3DFORMAT Format;
};

struct D3DPRESENT_PARAMETERS {
    UINT BackBufferWidth;
    UINT BackBufferHeight;
    D3DFORMAT BackBufferFormat;
    UINT BackBufferCount;
    DWORD MultiSampleType;
    DWORD MultiSampleQuality;
    DWORD SwapEffect;
    HWND hDeviceWindow;
    BOOL Windowed;
    BOOL EnableAutoDepthStencil;
    D3DFORMAT AutoDepthStencilFormat;
    DWORD Flags;
    UINT FullScreen_RefreshRateInHz;
    UINT PresentationInterval;
};

// The capabilities the program reads.
struct D3DCAPS9 {
    DWORD DeviceType;
    UINT AdapterOrdinal;
    DWORD MaxTextureWidth;
    DWORD MaxTextureHeight;
    DWORD MaxActiveLights;
    DWORD MaxUserClipPlanes;
    DWORD MaxPrimitiveCount;
    DWORD MaxStreams;
};

struct D3DMATRIX {
    float m[4][4];
};
struct D3DCOLORVALUE {
    float r, g, b, a;
};
struct D3DMATERIAL9 {
    D3DCOLORVALUE Diffuse, Ambient, Specular, Emissive;
    float Power;
};
struct D3DRECT {
    LONG x1, y1, x2, y2;
};
struct D3DVECTOR {
    float x, y, z;
};
struct D3DLIGHT9 {
    DWORD Type;
    D3DCOLORVALUE Diffuse, Specular, Ambient;
    D3DVECTOR Position, Direction;
    float Range, Falloff, Attenuation0, Attenuation1, Attenuation2, Theta, Phi;
};
struct D3DVIEWPORT9 {
    DWORD X, Y, Width, Height;
    float MinZ, MaxZ;
};
struct D3DSURFACE_DESC {
    D3DFORMAT Format;
    DWORD Type;
    DWORD Usage;
    DWORD Pool;
    DWORD MultiSampleType;
    DWORD MultiSampleQuality;
    UINT Width;
    UINT Height;
};
struct D3DLOCKED_RECT {
    INT Pitch;
    void* pBits;
};

// Surfaces of the fake hold 32-bit pixels (0xAARRGGBB); a device context over one is a
// memory context on a copy of them that goes back at ReleaseDC.
struct IDirect3DSurface9 : IUnknown {
    virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
    virtual HRESULT GetDC(HDC* dc) = 0;
    virtual HRESULT ReleaseDC(HDC dc) = 0;
    virtual HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect() = 0;

protected:
    ~IDirect3DSurface9() = default;
};

struct IDirect3DSwapChain9 : IUnknown {
    virtual HRESULT Present(const RECT* source, const RECT* dest, HWND window, const void* dirty, DWORD flags) = 0;
    virtual HRESULT GetBackBuffer(UINT index, DWORD type, IDirect3DSurface9** surface) = 0;

protected:
    ~IDirect3DSwapChain9() = default;
};

struct IDirect3DBaseTexture9 : IUnknown {
protected:
    ~IDirect3DBaseTexture9() = default;
};

struct IDirect3DTexture9 : IDirect3DBaseTexture9 {
    virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
    virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect(UINT level) = 0;

protected:
    ~IDirect3DTexture9() = default;
};

// What the device held when it was made; Apply puts it back.
struct IDirect3DStateBlock9 : IUnknown {
    virtual HRESULT Apply() = 0;

protected:
    ~IDirect3DStateBlock9() = default;
};

// Vertex and index buffers of the fake live on the heap; a lock hands out their memory.
struct IDirect3DVertexBuffer9 : IUnknown {
    virtual HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) = 0;
    virtual HRESULT Unlock() = 0;

protected:
    ~IDirect3DVertexBuffer9() = default;
};

struct IDirect3DIndexBuffer9 : IUnknown {
    virtual HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) = 0;
    virtual HRESULT Unlock() = 0;

protected:
    ~IDirect3DIndexBuffer9() = default;
};

struct IDirect3DDevice9 : IUnknown {
    virtual HRESULT TestCooperativeLevel() = 0;
    virtual HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) = 0;
    virtual HRESULT Present(const RECT* source, const RECT* dest, HWND window, const void* dirty) = 0;
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    virtual HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) = 0;
    virtual HRESULT SetTransform(DWORD state, const D3DMATRIX* matrix) = 0;
    virtual HRESULT SetMaterial(const D3DMATERIAL9* material) = 0;
    virtual HRESULT SetRenderState(DWORD state, DWORD value) = 0;
    virtual HRESULT SetTextureStageState(DWORD stage, DWORD type, DWORD value) = 0;
    virtual HRESULT SetClipPlane(DWORD index, const float* plane) = 0;
    virtual HRESULT LightEnable(DWORD index, BOOL enable) = 0;
    virtual HRESULT GetTextureStageState(DWORD stage, DWORD type, DWORD* value) = 0;
    virtual HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, DWORD pool,
                                       IDirect3DVertexBuffer9** buffer, void* shared) = 0;
    virtual HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, DWORD pool,
                                      IDirect3DIndexBuffer9** buffer, void* shared) = 0;
    virtual HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) = 0;
    virtual HRESULT SetFVF(DWORD fvf) = 0;
    virtual HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) = 0;
    virtual HRESULT DrawPrimitive(DWORD type, UINT start, UINT count) = 0;
    virtual HRESULT DrawIndexedPrimitive(DWORD type, INT baseVertex, UINT minIndex, UINT vertices, UINT startIndex,
                                         UINT count) = 0;
    virtual HRESULT GetRenderState(DWORD state, DWORD* value) = 0;
    virtual HRESULT GetTransform(DWORD state, D3DMATRIX* matrix) = 0;
    virtual HRESULT GetMaterial(D3DMATERIAL9* material) = 0;
    virtual HRESULT SetLight(DWORD index, const D3DLIGHT9* light) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) = 0;
    virtual HRESULT SetSamplerState(DWORD sampler, DWORD type, DWORD value) = 0;
    // Width and height 0 take the window's client size.
    virtual HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* parameters, IDirect3DSwapChain9** chain) = 0;
    virtual HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, DWORD multisample,
                                              DWORD quality, BOOL discard, IDirect3DSurface9** surface,
                                              void* shared) = 0;
    virtual HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, DWORD pool,
                                                IDirect3DSurface9** surface, void* shared) = 0;
    virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, DWORD pool,
                                  IDirect3DTexture9** texture, void* shared) = 0;
    virtual HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) = 0;
    virtual HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) = 0;
    virtual HRESULT StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                                const RECT* destRect, DWORD filter) = 0;
    virtual HRESULT GetRenderTargetData(IDirect3DSurface9* target, IDirect3DSurface9* dest) = 0;
    virtual HRESULT CreateStateBlock(DWORD type, IDirect3DStateBlock9** block) = 0;

protected:
    ~IDirect3DDevice9() = default;
};

struct IDirect3D9 : IUnknown {
    virtual HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) = 0;
    virtual HRESULT CheckDeviceMultiSampleType(UINT adapter, DWORD deviceType, D3DFORMAT format, BOOL windowed,
                                               DWORD type, DWORD* qualityLevels) = 0;
    virtual HRESULT GetDeviceCaps(UINT adapter, DWORD deviceType, D3DCAPS9* caps) = 0;
    virtual HRESULT CreateDevice(UINT adapter, DWORD deviceType, HWND focus, DWORD behaviour,
                                 D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) = 0;
    virtual HRESULT CheckDeviceFormat(UINT adapter, DWORD deviceType, D3DFORMAT adapterFormat, DWORD usage,
                                      DWORD resourceType, D3DFORMAT format) = 0;

protected:
    ~IDirect3D9() = default;
};

// "Direct3DCreate9" as GetProcAddress gives it.
using PFN_Direct3DCreate9 = IDirect3D9* (*)(UINT sdkVersion);

namespace hvn::d3d {

struct FakeDirect3D9Script {
    D3DCAPS9 caps{D3DDEVTYPE_HAL, 0, 4096, 4096, 8, 6, 1u << 20, 16};
    HRESULT capsResult = D3D_OK;
    D3DDISPLAYMODE mode{1920, 1080, 60, D3DFMT_X8R8G8B8};
    // Supported multisample types with their quality-level counts.
    std::vector<std::pair<DWORD, DWORD>> multisample{{2, 1}, {4, 1}};
    // Results in turn; when a queue runs dry the answer is D3D_OK.
    std::deque<HRESULT> createDevice;
    std::deque<HRESULT> cooperativeLevel;
    std::deque<HRESULT> reset;
    // Texture formats CheckDeviceFormat accepts.
    std::vector<D3DFORMAT> textureFormats{D3DFMT_A8R8G8B8};
};

// A call of the fake answers a failure: the next `times` calls named `call` return `hr`
// ("CreateVertexBuffer", "CreateIndexBuffer", "LockVertexBuffer", "LockIndexBuffer",
// "DrawPrimitive", "DrawIndexedPrimitive", "CreateVertexBuffer7", "LockVertexBuffer7",
// "GetDC" of a surface, "Present" of a swap chain, "CreateAdditionalSwapChain",
// "CreateDepthStencilSurface", "CreateTexture", "LockTexture", "CreateOffscreenPlainSurface",
// "GetRenderTargetData", ...).
// Installing a script or RemoveFakeDirect3D9 forgets them.
HVN_PLATFORM_API void FailFakeDirect3DCall(const std::string& call, HRESULT hr, int times = 1);
// The next `times` calls named `call` raise std::runtime_error, for code that must stay
// sound when a draw raises.
HVN_PLATFORM_API void ThrowFromFakeDirect3DCall(const std::string& call, int times = 1);
// A device of the fake without going through the loader, for tests of the streams.
HVN_PLATFORM_API IDirect3DDevice9* CreateFakeDirect3DDevice9();
// The heap memory of a buffer the fake made (vertex or index buffer, Direct3D 9 or 7; the
// pixels of a surface or of a texture's first level, 0xAARRGGBB row by row), and its size;
// null for anything else. It stays readable after Unlock.
HVN_PLATFORM_API const unsigned char* FakeDirect3DBufferData(IUnknown* buffer, size_t* size = nullptr);
// Whether the fake logs its calls (on at install); benchmarks switch it off.
HVN_PLATFORM_API void SetFakeDirect3DLogging(bool on);

// Makes "d3d9" load with the scripted fake; RemoveFakeDirect3D9 makes it absent again.
HVN_PLATFORM_API void InstallFakeDirect3D9(const FakeDirect3D9Script& script);
HVN_PLATFORM_API void RemoveFakeDirect3D9();
HVN_PLATFORM_API bool FakeDirect3D9Installed();
// Every call on the fake's objects, in order ("CreateDevice 0 1 behaviour=0x42 -> 0x0",
// "SetRenderState 22 1", "TestCooperativeLevel -> 0x88760868", "Release device 0", ...).
HVN_PLATFORM_API std::vector<std::string> FakeDirect3D9Log();
HVN_PLATFORM_API void ClearFakeDirect3D9Log();
// The fake's name of an object it made ("sf3", "sc1", "tex4", "vb2"), "null" or "foreign".
HVN_PLATFORM_API std::string FakeDirect3DName(IUnknown* object);
// A render or texture-stage state of a fake device as last set (0 when never set).
HVN_PLATFORM_API DWORD FakeDirect3DRenderState(IDirect3DDevice9* device, DWORD state);

namespace detail {
IDirect3D9* Direct3DCreate9(UINT sdkVersion);
} // namespace detail

} // namespace hvn::d3d
