#pragma once
// Direct3D 7 as far as the vertex streams of the Direct3D 7 back-end use it: vertex buffers
// made by IDirect3D7, locked, optimised and drawn on an IDirect3DDevice7. There is no
// implementation; tests make a recording fake with CreateFakeDirect3D7, which logs into the
// same log as the Direct3D 9 fake (FakeDirect3D9Log) and fails calls on request
// (FailFakeDirect3DCall). DirectDraw stays unregistered (Direct3D.h).
#include "platform/d3d/D3D9.h"

#define D3DVBCAPS_SYSTEMMEMORY 0x00000800
#define D3DVBCAPS_WRITEONLY 0x00010000
#define DDLOCK_WRITEONLY 0x00000020
#define DDLOCK_DISCARDCONTENTS 0x00002000
#define D3DERR_VERTEXBUFFERLOCKED (static_cast<HRESULT>(0x887602E8u))

// Device type identifiers of IDirect3D7::CreateDevice.
HVN_PLATFORM_API extern const IID IID_IDirect3DTnLHalDevice;
HVN_PLATFORM_API extern const IID IID_IDirect3DHALDevice;
HVN_PLATFORM_API extern const IID IID_IDirect3DRefDevice;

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

protected:
    ~IDirect3DDevice7() = default;
};

struct IDirect3D7 : IUnknown {
    virtual HRESULT CreateVertexBuffer(D3DVERTEXBUFFERDESC* desc, IDirect3DVertexBuffer7** buffer, DWORD flags) = 0;

protected:
    ~IDirect3D7() = default;
};

namespace hvn::d3d {

// A fake Direct3D 7 object and its device (one reference each, the caller's).
HVN_PLATFORM_API void CreateFakeDirect3D7(IDirect3D7** direct3d, IDirect3DDevice7** device);

} // namespace hvn::d3d
