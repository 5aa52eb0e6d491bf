/*
 * Draws the 3D view into an off-screen DirectDraw surface and copies it to the window through the
 * primary surface. CreateBuffers makes the target and its z-buffer, Clear or ClearGradient
 * prepares them, GetDC lends the target to GDI, and Present takes that context back before it
 * copies. The device, the primary surface and the pixel formats come from the one engine object,
 * and the users of the device here check for null. The texture methods supply the Direct3D 7 steps
 * of texture handling, and the read-back copy holds a snapshot of the target in system memory.
 */
#include "render/d3d/SurfaceD3D7.h"

#include <algorithm>

#include "platform/com/ComError.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/window/Window.h"
#include "render/d3d/D3D7Engine.h"
#include "render/d3d/StreamD3D.h"
#include "render/d3d/SurfaceD3D9.h"
#include "render/d3d/TextureD3D.h"

namespace {

IDirect3DDevice7* Device()
{
    return D3D7Engine().device;
}

// A surface of the engine's DirectDraw of that size, format and capabilities.
IDirectDrawSurface7* MakeSurface(int width, int height, const DDPIXELFORMAT& format, DWORD caps, DWORD caps2 = 0)
{
    IDirectDraw7* directDraw = D3D7Engine().directDraw;
    if (!directDraw)
        return nullptr;
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    // DirectDraw reads only the fields flagged here. The second capability word needs no flag of
    // its own, as it belongs to the capabilities.
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    desc.dwWidth = DWORD(width);
    desc.dwHeight = DWORD(height);
    desc.ddpfPixelFormat = format;
    desc.ddsCaps.dwCaps = caps;
    desc.ddsCaps.dwCaps2 = caps2;
    IDirectDrawSurface7* surface = nullptr;
    if (directDraw->CreateSurface(&desc, &surface, nullptr) != DD_OK)
        return nullptr;
    return surface;
}

// A vertex already in screen space, as the gradient draws it.
struct TransformedVertex {
    // The field order is fixed by D3DFVF_TLVERTEX, with which the strip is drawn: 16 bytes of
    // position, 8 of colours and 8 of texture coordinates make the 32 asserted below.
    float x, y, z, rhw;
    DWORD diffuse, specular;
    float u, v;
};
static_assert(sizeof(TransformedVertex) == 32);

} // namespace

// ---- display surface ----

IVDisplaySurfaceD3D7::~IVDisplaySurfaceD3D7()
{
    ReleaseBuffers();
}

void IVDisplaySurfaceD3D7::GiveBackDC()
{
    // While a context is out the surface counts as locked and can't be blitted, so Present calls
    // this first.
    if (m_dc && m_target)
        m_target->ReleaseDC(m_dc);
    m_dc = nullptr;
    // The wrapper must let go of the handle, which belongs to the surface; otherwise its
    // destructor would delete it.
    m_cdc.Detach();
}

// A context still held goes back first: a surface is never released under one.
void IVDisplaySurfaceD3D7::ReleaseBuffers()
{
    GiveBackDC();
    ReleaseInterface(m_target);
    ReleaseInterface(m_zBuffer);
}

bool IVDisplaySurfaceD3D7::CreateBuffers(int width, int height)
{
    ReleaseBuffers();
    // A minimised or empty window has no extent, and DirectDraw makes no surface of size 0, so
    // each side is at least 1.
    m_width = std::max(width, 1);
    m_height = std::max(height, 1);
    CD3D7Engine& engine = D3D7Engine();
    if (!engine.primary)
        return false;
    DDSURFACEDESC2 screen{};
    screen.dwSize = sizeof screen;
    if (engine.primary->GetSurfaceDesc(&screen) != DD_OK)
        return false;
    // The target takes the pixel format of the screen, so that Present can copy without
    // converting.
    m_target = MakeSurface(m_width, m_height, screen.ddpfPixelFormat,
                           DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | engine.MemoryKind());
    if (!m_target)
        return false;
    m_zBuffer = MakeSurface(m_width, m_height, engine.zBufferFormat,
                            DDSCAPS_ZBUFFER | engine.MemoryKind());
    if (!m_zBuffer || m_target->AddAttachedSurface(m_zBuffer) != DD_OK) {
        // The target is kept although the call fails; with a null z-buffer IsUsable then answers
        // false.
        ReleaseInterface(m_zBuffer);
        return false;
    }
    return true;
}

bool IVDisplaySurfaceD3D7::SetWindowRect(const RECT& rect, bool resize, HDC)
{
    m_windowRect = rect;
    // A rectangle from (10, 20) to (810, 620) gives buffers of 800 by 600. The result tells only
    // whether the buffers were made; without a resize it is true.
    const bool made = resize ? CreateBuffers(rect.right - rect.left, rect.bottom - rect.top) : true;
    SetViewport(rect);
    return made;
}

bool IVDisplaySurfaceD3D7::SetViewport(const RECT& rect)
{
    // Stored before the checks, because the clears use this rectangle too.
    m_viewport = rect;
    IDirect3DDevice7* device = Device();
    // An inverted rectangle is refused, as its negative extent would become a huge number in the
    // unsigned viewport fields.
    if (!device || rect.right < rect.left || rect.bottom < rect.top)
        return false;
    D3DVIEWPORT7 v{DWORD(rect.left), DWORD(rect.top), DWORD(rect.right - rect.left), DWORD(rect.bottom - rect.top),
                   0.f, 1.f};
    return device->SetViewport(&v) == D3D_OK;
}

void IVDisplaySurfaceD3D7::GetDepthRange(float* nearest, float* farthest)
{
    if (nearest)
        *nearest = 0.f;
    if (farthest)
        *farthest = 0.f;
}

void IVDisplaySurfaceD3D7::Clear(COLORREF colour, bool colourBuffer, bool depth)
{
    m_clearColour = colour & 0xFFFFFFu;
    IDirect3DDevice7* device = Device();
    if (!device)
        return;
    D3DRECT all{m_viewport.left, m_viewport.top, m_viewport.right, m_viewport.bottom};
    // A COLORREF has red in its lowest byte and Direct3D has blue there, so the two are exchanged:
    // 0x0000FF becomes 0xFF0000. Depth 1 is the far end of the viewport's range.
    device->Clear(1, &all, (colourBuffer ? D3DCLEAR_TARGET : 0) | (depth ? D3DCLEAR_ZBUFFER : 0), SwapRedBlue(colour),
                  1.f, 0);
}

void IVDisplaySurfaceD3D7::ClearGradient(COLORREF topLeft, COLORREF topRight, COLORREF bottomLeft,
                                         COLORREF bottomRight, bool)
{
    IDirect3DDevice7* device = Device();
    D3DRECT all{m_viewport.left, m_viewport.top, m_viewport.right, m_viewport.bottom};
    // Only depth is cleared, since the strip below paints the colours. If this fails, nothing is
    // drawn.
    if (!device || device->Clear(1, &all, D3DCLEAR_ZBUFFER, 0, 1.f, 0) != D3D_OK)
        return;
    device->SetTexture(0, nullptr);
    // The strip lies at depth 0, the nearest value. Were it written to the z-buffer, everything
    // drawn later would be hidden behind the background.
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    // It opens and closes its own scene, so call it outside any other: Direct3D scenes don't nest.
    device->BeginScene();
    const float w = float(m_width), h = float(m_height);
    // Bottom left, top left, bottom right, top right is the zigzag order of a strip, so four
    // vertices make two triangles that fill the rectangle.
    TransformedVertex strip[4] = {
        {0, h, 0, 0.5f, SwapRedBlue(bottomLeft), 0, 0, 0},
        {0, 0, 0, 0.5f, SwapRedBlue(topLeft), 0, 0, 0},
        {w, h, 0, 0.5f, SwapRedBlue(bottomRight), 0, 0, 0},
        {w, 0, 0, 0.5f, SwapRedBlue(topRight), 0, 0, 0},
    };
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, strip, 4, 0);
    device->EndScene();
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
}

CDC* IVDisplaySurfaceD3D7::GetDC()
{
    // The context is kept until GiveBackDC, so repeated calls return the same one. The caller must
    // neither delete nor release it.
    if (!m_dc) {
        if (!m_target)
            return nullptr;
        HDC dc = nullptr;
        HRESULT hr = m_target->GetDC(&dc);
        // Restoring brings back the memory of a lost surface but not its picture, so the target
        // must be redrawn afterwards.
        if (hr == DDERR_SURFACELOST) {
            if (IDirectDrawSurface7* primary = D3D7Engine().primary)
                primary->Restore();
            m_target->Restore();
            hr = m_target->GetDC(&dc);
        }
        if (hr != DD_OK || !dc)
            return nullptr;
        m_dc = dc;
    }
    if (m_cdc.GetSafeHdc() != m_dc) {
        m_cdc.Detach();
        m_cdc.Attach(m_dc);
    }
    return &m_cdc;
}

void IVDisplaySurfaceD3D7::Present(CDC* target)
{
    HDC dc = target ? target->GetSafeHdc() : nullptr;
    RECT source{};
    if (dc)
        GetClipBox(dc, &source);
    GiveBackDC();
    HWND window = dc ? WindowFromDC(dc) : nullptr;
    IDirectDrawSurface7* primary = D3D7Engine().primary;
    if (!window || !primary || !m_target)
        return;
    // The clip box serves as source and, moved to the window's place, as destination. With the
    // client area at (100, 50), a box from (10, 10) to (60, 40) lands at (110, 60) to (160, 90),
    // so the size is unchanged.
    POINT corners[2] = {{source.left, source.top}, {source.right, source.bottom}};
    ClientToScreen(window, &corners[0]);
    ClientToScreen(window, &corners[1]);
    RECT dest{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    IDirectDrawClipper* clipper = nullptr;
    // GetClipper adds a reference, which is released once the window is set; the primary surface
    // holds its own. The clipper confines the copy to the visible parts of the window.
    if (primary->GetClipper(&clipper) != DD_OK || !clipper)
        return;
    const HRESULT bound = clipper->SetHWnd(0, window);
    clipper->Release();
    if (bound != DD_OK)
        return;
    const HRESULT hr = primary->Blt(&dest, m_target, &source, 0, nullptr);
    if (hr != DD_OK && hr != DDERR_SURFACELOST)
        return;
    // Locking waits until the copy has reached the screen.
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    if (primary->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) == DD_OK)
        primary->Unlock(nullptr);
}

std::unique_ptr<IVColorBufferCopy> IVDisplaySurfaceD3D7::CopyColorBuffer()
{
    // Without a target the copy's constructor throws. The copy takes its own reference, so it
    // stays valid after ReleaseBuffers.
    return std::make_unique<IVColorBufferCopy_D3D7>(m_target);
}

// ---- textures ----

IDirect3DDevice7* IVTextureD3D7::GetDevice() const
{
    return Device();
}

const TexelConversion& IVTextureD3D7::Conversion() const
{
    return TexelFormatOfD3D7().conversion;
}

bool IVTextureD3D7::HasTexelFormat() const
{
    const TexelFormatD3D7& f = TexelFormatOfD3D7();
    // Both conditions are needed: four bytes per texel, and a mask for every channel the
    // conversion handles.
    return f.format.dwRGBBitCount == 32 && f.conversion.HasAllChannels();
}

bool IVTextureD3D7::CreateDeviceTexture()
{
    // A managed texture is moved in and out of video memory by Direct3D, so no memory kind is
    // given here, unlike for the target and z-buffer.
    m_texture = MakeSurface(m_paddedWidth, m_paddedHeight, TexelFormatOfD3D7().format, DDSCAPS_TEXTURE,
                            DDSCAPS2_TEXTUREMANAGE);
    return m_texture != nullptr;
}

bool IVTextureD3D7::LockLevel(unsigned char** bits, ptrdiff_t* pitch)
{
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    // The texture must exist already. The outputs are set only on success, and the caller must
    // step by the returned pitch, which may exceed the width in bytes.
    if (m_texture->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr) != DD_OK)
        return false;
    *bits = static_cast<unsigned char*>(desc.lpSurface);
    *pitch = desc.lPitch;
    return true;
}

void IVTextureD3D7::UnlockLevel()
{
    m_texture->Unlock(nullptr);
}

void IVTextureD3D7::ApplyFilter(IDirect3DDevice7* device)
{
    // Direct3D 7 has separate enumerations for magnifying and minifying, hence the two sets of
    // constants.
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, m_filter ? D3DTFG_LINEAR : D3DTFG_POINT);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, m_filter ? D3DTFN_LINEAR : D3DTFN_POINT);
}

void IVTextureD3D7::ApplyAddress(IDirect3DDevice7* device, DWORD address, D3DCOLOR border)
{
    // This state sets the horizontal and vertical mode together. The border colour matters in
    // border mode alone.
    device->SetTextureStageState(0, D3DTSS_ADDRESS, address);
    if (address == D3DTADDRESS_BORDER)
        device->SetTextureStageState(0, D3DTSS_BORDERCOLOR, border);
}

// ---- read-back copy ----

IVColorBufferCopy_D3D7::IVColorBufferCopy_D3D7(IDirectDrawSurface7* source) : m_source(source)
{
    if (!source)
        throw hvn::com::ComError(E_POINTER);
    void* owner = nullptr;
    // The snapshot is created by the DirectDraw object that owns the source. The owner comes back
    // as a counted plain interface, so it is queried for version 7 and then released.
    HRESULT hr = source->GetDDInterface(&owner);
    void* directDraw = nullptr;
    if (hr == DD_OK && owner) {
        hr = static_cast<IUnknown*>(owner)->QueryInterface(IID_IDirectDraw7, &directDraw);
        static_cast<IUnknown*>(owner)->Release();
    }
    if (hr != DD_OK || !directDraw)
        throw hvn::com::ComError(hr != DD_OK ? hr : E_NOINTERFACE);
    // The reference is taken after the last throw: a constructor that throws never runs its
    // destructor, and a reference taken earlier would leak.
    source->AddRef();
    auto* dd = static_cast<IDirectDraw7*>(directDraw);
    DDSURFACEDESC2 from{};
    from.dwSize = sizeof from;
    if (source->GetSurfaceDesc(&from) == DD_OK) {
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof desc;
        // No pixel format is flagged, so DirectDraw uses that of the primary surface, the same one
        // CreateBuffers gives the target.
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.dwWidth = from.dwWidth;
        desc.dwHeight = from.dwHeight;
        desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        // A refusal isn't raised here; the null copy makes Capture and BitBltTo throw later.
        if (dd->CreateSurface(&desc, &m_copy, nullptr) != DD_OK)
            m_copy = nullptr;
    }
    dd->Release();
}

IVColorBufferCopy_D3D7::~IVColorBufferCopy_D3D7()
{
    ReleaseInterface(m_copy);
    ReleaseInterface(m_source);
}

void IVColorBufferCopy_D3D7::Capture()
{
    if (!m_copy)
        throw hvn::com::ComError(E_POINTER);
    // Copies the whole source to the top left corner; both surfaces have the same size. It
    // overwrites the previous snapshot.
    m_copy->BltFast(0, 0, m_source, nullptr, DDBLTFAST_WAIT);
}

void IVColorBufferCopy_D3D7::BitBltTo(HDC dc, int x, int y, int cx, int cy, int srcX, int srcY, DWORD rop)
{
    if (!m_copy)
        throw hvn::com::ComError(E_POINTER);
    HDC source = nullptr;
    // The snapshot lends its context just for this one copy, since it stays locked until ReleaseDC
    // and couldn't take another Capture meanwhile.
    const HRESULT hr = m_copy->GetDC(&source);
    if (hr != DD_OK)
        throw hvn::com::ComError(hr);
    ::BitBlt(dc, x, y, cx, cy, source, srcX, srcY, rop);
    m_copy->ReleaseDC(source);
}
