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
};

// A call of the fake answers a failure: the next `times` calls named `call` return `hr`
// ("CreateVertexBuffer", "CreateIndexBuffer", "LockVertexBuffer", "LockIndexBuffer",
// "DrawPrimitive", "DrawIndexedPrimitive", "CreateVertexBuffer7", "LockVertexBuffer7", ...).
// Installing a script or RemoveFakeDirect3D9 forgets them.
HVN_PLATFORM_API void FailFakeDirect3DCall(const std::string& call, HRESULT hr, int times = 1);
// The next `times` calls named `call` raise std::runtime_error, for code that must stay
// sound when a draw raises.
HVN_PLATFORM_API void ThrowFromFakeDirect3DCall(const std::string& call, int times = 1);
// A device of the fake without going through the loader, for tests of the streams.
HVN_PLATFORM_API IDirect3DDevice9* CreateFakeDirect3DDevice9();
// The heap memory of a buffer the fake made (vertex or index buffer, Direct3D 9 or 7), and
// its size; null for anything else. It stays readable after Unlock.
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

namespace detail {
IDirect3D9* Direct3DCreate9(UINT sdkVersion);
} // namespace detail

} // namespace hvn::d3d
