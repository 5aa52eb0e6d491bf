#pragma once
// DirectDraw 7 as far as the software back-end's colour buffers use it: a screen (the primary
// surface) with its pixel format, off-screen plain surfaces in that format, locks, colour fills
// and copies, device contexts over a surface, clippers bound to a window, and surface loss
// with Restore. There is no display driver: InstallMemoryDirectDraw registers a DirectDraw
// class whose surfaces live in memory, so tests read the screen back pixel by pixel and can
// lose every surface at once as a mode change would.
#include <cstdint>

#include "platform/com/ComBase.h"
#include "platform/d3d/Direct3D.h"
#include "platform/win/Geometry.h"
#include "platform/win/Types.h"
#include "platform/win/gdi/RasterDC.h"

#define DDSD_CAPS 0x00000001
#define DDSD_HEIGHT 0x00000002
#define DDSD_WIDTH 0x00000004
#define DDSD_PITCH 0x00000008
#define DDSD_PIXELFORMAT 0x00001000
#define DDSCAPS_OFFSCREENPLAIN 0x00000040
#define DDSCAPS_PRIMARYSURFACE 0x00000200
#define DDPF_RGB 0x00000040
#define DDLOCK_WAIT 0x00000001
#define DDBLT_COLORFILL 0x00000400
#define DDBLT_WAIT 0x01000000
#define DDSCL_NORMAL 0x00000008
#define DDSCL_FPUPRESERVE 0x00001000
#define DDSCAPS_SYSTEMMEMORY 0x00000800
#define DDSCAPS_TEXTURE 0x00001000
#define DDSCAPS_3DDEVICE 0x00002000
#define DDSCAPS_VIDEOMEMORY 0x00004000
#define DDSCAPS_ZBUFFER 0x00020000
#define DDSCAPS_LOCALVIDMEM 0x10000000
#define DDSCAPS_NONLOCALVIDMEM 0x20000000
#define DDSCAPS2_TEXTUREMANAGE 0x00000010
#define DDPF_ALPHAPIXELS 0x00000001
#define DDPF_ZBUFFER 0x00000400
#define DDBLTFAST_WAIT 0x00000010
#ifndef DDLOCK_WRITEONLY
#define DDLOCK_WRITEONLY 0x00000020
#endif

#define DD_OK S_OK
#define DDERR_INVALIDPARAMS E_INVALIDARG
#define DDERR_OUTOFMEMORY E_OUTOFMEMORY
#define DDERR_SURFACELOST (static_cast<HRESULT>(0x887601C2u))
#define DDERR_SURFACEBUSY (static_cast<HRESULT>(0x887601AEu))
#define DDERR_NOTLOCKED (static_cast<HRESULT>(0x887601E6u))
#define DDERR_DCALREADYCREATED (static_cast<HRESULT>(0x8876026Cu))
#define DDERR_INVALIDRECT (static_cast<HRESULT>(0x88760096u))
// Surface memory cannot be had now (another program holds the display exclusively).
#define DDERR_NOEXCLUSIVEMODE (static_cast<HRESULT>(0x8876024Eu))

// For a z-buffer format (DDPF_ZBUFFER) dwRGBBitCount holds the depth in bits.
struct DDPIXELFORMAT {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwFourCC;
    DWORD dwRGBBitCount;
    DWORD dwRBitMask;
    DWORD dwGBitMask;
    DWORD dwBBitMask;
    DWORD dwRGBAlphaBitMask;
};
static_assert(sizeof(DDPIXELFORMAT) == 32);

struct DDSCAPS2 {
    DWORD dwCaps;
    DWORD dwCaps2;
    DWORD dwCaps3;
    DWORD dwCaps4;
};

// The members the colour buffers read and write; in-process only, never stored.
struct DDSURFACEDESC2 {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwHeight;
    DWORD dwWidth;
    LONG lPitch;
    void* lpSurface;
    DDPIXELFORMAT ddpfPixelFormat;
    DDSCAPS2 ddsCaps;
};

struct DDBLTFX {
    DWORD dwSize;
    DWORD dwFillColor;
};

struct IDirectDrawClipper : IUnknown {
    virtual HRESULT SetHWnd(DWORD flags, HWND window) = 0;
    virtual HRESULT GetHWnd(HWND* window) = 0;

protected:
    ~IDirectDrawClipper() = default;
};

struct IDirectDrawSurface7 : IUnknown {
    // The whole surface (rect null); the description receives pointer, pitch and format.
    virtual HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, HANDLE event) = 0;
    virtual HRESULT Unlock(RECT* rect) = 0;
    // A colour fill of dest (DDBLT_COLORFILL, fx->dwFillColor) or a copy of source's rectangle
    // onto dest, stretched when the sizes differ; null rectangles mean whole surfaces. A copy
    // onto a surface with a clipper lands only inside the clipper's window.
    virtual HRESULT Blt(RECT* dest, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags, DDBLTFX* fx) = 0;
    virtual HRESULT GetDC(HDC* dc) = 0;
    virtual HRESULT ReleaseDC(HDC dc) = 0;
    virtual HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) = 0;
    virtual HRESULT IsLost() = 0;
    // Gives a lost surface its memory back; the pixels are undefined (zero here).
    virtual HRESULT Restore() = 0;
    virtual HRESULT SetClipper(IDirectDrawClipper* clipper) = 0;
    virtual HRESULT GetClipper(IDirectDrawClipper** clipper) = 0;
    // A z-buffer attached to a render target (one reference held by the target).
    virtual HRESULT AddAttachedSurface(IDirectDrawSurface7* attached) = 0;
    // The DirectDraw object that made the surface, as IUnknown (one reference, the caller's).
    virtual HRESULT GetDDInterface(void** directDraw) = 0;
    // A copy of source's rectangle (null: whole) to (x, y), neither stretched nor clipped.
    virtual HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags) = 0;

protected:
    ~IDirectDrawSurface7() = default;
};

struct IDirectDraw7 : IUnknown {
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    virtual HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** surface, IUnknown* outer) = 0;
    virtual HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** clipper, IUnknown* outer) = 0;
    virtual HRESULT Initialize(GUID* driver) = 0;
    // Kilobytes are the caller's business: bytes of the memory kind in caps->dwCaps.
    virtual HRESULT GetAvailableVidMem(DDSCAPS2* caps, DWORD* total, DWORD* free) = 0;

protected:
    ~IDirectDraw7() = default;
};

namespace hvn::d3d {

struct MemoryScreen {
    int width = 1024, height = 768;
    DWORD bitCount = 32; // 16, 24 or 32
    DWORD redMask = 0x00FF0000, greenMask = 0x0000FF00, blueMask = 0x000000FF;
    bool directX6 = true;
};

// Registers the memory DirectDraw class under CLSID_DirectDraw7 and CLSID_DirectDraw (the
// platform's one class hook, so it replaces any other a test set); every object made shares
// this screen. Its objects answer IID_IDirectDraw2 and IID_IDirectDraw4 (unless the screen
// says DirectX is older than 6) and IID_IDirect3D7 with the recording Direct3D 7 of D3D7.h.
HVN_PLATFORM_API void InstallMemoryDirectDraw(const MemoryScreen& screen);
// Unregisters the class; objects already made go on working.
HVN_PLATFORM_API void UninstallMemoryDirectDraw();
// Every live surface of every memory object is lost until restored.
HVN_PLATFORM_API void LoseMemoryDirectDrawSurfaces();
// The next `count` CreateSurface calls answer hr.
HVN_PLATFORM_API void FailMemoryDirectDrawCreateSurface(HRESULT hr, int count);
// A screen pixel as stored in the screen's format; 0 outside or without a primary surface.
HVN_PLATFORM_API uint32_t MemoryDirectDrawScreenPixel(int x, int y);

} // namespace hvn::d3d
