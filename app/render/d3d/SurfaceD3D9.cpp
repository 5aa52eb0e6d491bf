/*
 * Draws a window's picture through Direct3D 9 and brings it to the screen, to GDI or into system
 * memory. CreateBuffers makes a plain swap chain and, if the engine's parameters ask for it, a
 * multisampled one. Clear binds the multisampled back buffer when there is one, and
 * ResolveMultisampling copies it into the plain one, which GetDC, Present and CopyColorBuffer use.
 * A held DC ties up that buffer, so Clear, Present and ReleaseBuffers give it back first. The
 * texture methods supply the device steps of IVTextureD3D, in the format TexelConversionD3D9
 * chooses.
 */
#include "render/d3d/SurfaceD3D9.h"

#include <algorithm>

#include "platform/com/ComError.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/system/Clock.h"
#include "platform/win/window/Window.h"
#include "render/RenderFactory.h"
#include "render/d3d/D3D9Engine.h"
#include "render/d3d/RendersD3D.h"
#include "render/d3d/StreamD3D.h"
#include "render/d3d/TextureD3D.h"


int PaddedTextureSize(int n)
{
    int size = 1;
    // The cap stops the doubling at 1 << 30, since one more would overflow int. 300 grows to 512,
    // 256 stays 256, and n above the cap gives 1 << 30.
    while (size < n && size < (1 << 30))
        size *= 2;
    return size;
}

// ---- display surface ----

void IVDisplaySurfaceD3D9::GiveBackDC()
{
    if (m_dc && m_back)
        m_back->ReleaseDC(m_dc);
    m_dc = nullptr;
    // The CDC only borrows the handle, so it is detached and never left to delete a DC that
    // belongs to the back buffer.
    m_cdc.Detach();
}

void IVDisplaySurfaceD3D9::ReleaseBuffers()
{
    GiveBackDC();
    ReleaseInterface(m_back);
    ReleaseInterface(m_msBack);
    ReleaseInterface(m_depth);
    ReleaseInterface(m_chain);
    ReleaseInterface(m_msChain);
}

bool IVDisplaySurfaceD3D9::CreateBuffers(int width, int height)
{
    ReleaseBuffers();
    // A zero or negative size is stored as 1, while the test below still fails and leaves the
    // surface without buffers.
    m_width = std::max(width, 1);
    m_height = std::max(height, 1);
    IDirect3DDevice9* device = ProcessDirect3DDevice9();
    if (!device || !IsWindow(m_window) || width <= 0 || height <= 0)
        return false;
    CD3D9Engine& engine = D3D9Engine();
    D3DPRESENT_PARAMETERS plain{}, multi{};
    engine.FillPresentParameters(m_window, plain, false);
    engine.FillPresentParameters(m_window, multi, true);
    if (device->CreateAdditionalSwapChain(&plain, &m_chain) != D3D_OK || !m_chain ||
        m_chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &m_back) != D3D_OK)
        return false;
    if (multi.MultiSampleType != 0 &&
        (device->CreateAdditionalSwapChain(&multi, &m_msChain) != D3D_OK || !m_msChain ||
         m_msChain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &m_msBack) != D3D_OK))
        return false;
    // Direct3D 9 wants a depth surface to match the multisampling of its render target, hence the
    // settings from multi; with type 0 they fit the plain back buffer.
    return device->CreateDepthStencilSurface(UINT(m_width), UINT(m_height), D3DFMT_D24S8, multi.MultiSampleType,
                                             multi.MultiSampleQuality, FALSE, &m_depth, nullptr) == D3D_OK &&
           m_depth;
}

bool IVDisplaySurfaceD3D9::SetWindowRect(const RECT& rect, bool resize, HDC)
{
    m_windowRect = rect;
    SetViewport(rect);
    return resize ? CreateBuffers(rect.right - rect.left, rect.bottom - rect.top) : true;
}

void IVDisplaySurfaceD3D9::GetDepthRange(float* nearest, float* farthest)
{
    if (nearest)
        *nearest = 0.f;
    if (farthest)
        *farthest = 0.f;
}

void IVDisplaySurfaceD3D9::Clear(COLORREF colour, bool colourBuffer, bool depth)
{
    GiveBackDC();
    IDirect3DDevice9* device = ProcessDirect3DDevice9();
    if (!device || !m_chain)
        return;
    device->SetRenderTarget(0, m_msBack ? m_msBack : m_back);
    device->SetDepthStencilSurface(m_depth);
    const DWORD flags = (colourBuffer ? D3DCLEAR_TARGET : 0) | (depth ? D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL : 0);
    if (flags)
        device->Clear(0, nullptr, flags, SwapRedBlue(colour), 1.f, 0);
}

void IVDisplaySurfaceD3D9::ClearGradient(COLORREF topLeft, COLORREF topRight, COLORREF bottomLeft,
                                         COLORREF bottomRight, bool)
{
    IDirect3DDevice9* device = ProcessDirect3DDevice9();
    if (m_width == 0 || m_height == 0 || !device)
        return;
    std::unique_ptr<IIVVertexStream<IVVertexPC>> stream(CreateVertexStream<IVVertexPC>(nullptr, true, false));
    // Binds this surface and clears depth and stencil, leaving the colour to the quad. A state
    // block does not record render targets, so this surface stays bound after the state is
    // restored.
    Clear(0, false, true);
    IDirect3DStateBlock9* saved = nullptr;
    device->CreateStateBlock(D3DSBT_ALL, &saved);
    const D3DVIEWPORT9 viewport{0, 0, DWORD(m_width), DWORD(m_height), 0.f, 1.f};
    device->SetViewport(&viewport);
    device->SetTexture(0, nullptr);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    const D3DMATRIX identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    // The third row gives w = z + 1, so the corners' z of 0.5 makes w 1.5 and cancels the 1.5
    // scale: x = 1 becomes 1.5 / 1.5 = 1, the viewport's edge. The corner z and the scale must
    // change together, or the quad no longer fits.
    const D3DMATRIX projection{{{1.5f, 0, 0, 0}, {0, 1.5f, 0, 0}, {0, 0, 1, 1}, {0, 0, 0, 1}}};
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetTransform(D3DTS_VIEW, &identity);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    // The corner colours keep red in the low byte, with alpha 0.
    auto corner = [](float x, float y, COLORREF c) {
        return IVVertexPC{{x, y, 0.5f}, {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0}};
    };
    const IVVertexPC tl = corner(-1, 1, topLeft), bl = corner(-1, -1, bottomLeft), tr = corner(1, 1, topRight),
                     br = corner(1, -1, bottomRight);
    if (stream) {
        stream->BeginTriangles();
        stream->AddTriangle(tl, bl, tr);
        stream->AddTriangle(bl, br, tr);
        stream->End();
    }
    if (saved) {
        saved->Apply();
        saved->Release();
    }
}

void IVDisplaySurfaceD3D9::ResolveMultisampling()
{
    if (m_msBack && m_back)
        if (IDirect3DDevice9* device = ProcessDirect3DDevice9())
            device->StretchRect(m_msBack, nullptr, m_back, nullptr, D3DTEXF_NONE);
}

CDC* IVDisplaySurfaceD3D9::GetDC()
{
    // Skipped while a DC is held, so repeated calls return the same context without resolving over
    // what GDI has drawn.
    if (!m_dc && m_back) {
        ResolveMultisampling();
        CD3D9Engine& engine = D3D9Engine();
        for (int attempt = 0; attempt < 100; ++attempt) {
            HDC dc = nullptr;
            const HRESULT hr = m_back->GetDC(&dc);
            if (hr == D3D_OK && dc) {
                m_dc = dc;
                break;
            }
            // Only a device that is not lost is tried again; the loss is looked for in the GetDC
            // result, the engine's flag and TestCooperativeLevel. Otherwise 100 tries with 100 ms
            // pauses can block the calling thread for about 10 seconds before null is returned.
            if (engine.NoteDeviceResult(hr) || engine.DeviceLostFlag())
                return nullptr;
            IDirect3DDevice9* device = ProcessDirect3DDevice9();
            if (device && engine.NoteDeviceResult(device->TestCooperativeLevel()))
                return nullptr;
            Sleep(100);
        }
    }
    if (!m_dc)
        return nullptr;
    if (m_cdc.GetSafeHdc() != m_dc) {
        m_cdc.Detach();
        m_cdc.Attach(m_dc);
    }
    return &m_cdc;
}

void IVDisplaySurfaceD3D9::Present(CDC* target)
{
    HDC dc = target ? target->GetSafeHdc() : nullptr;
    RECT r{};
    if (dc)
        GetClipBox(dc, &r);
    // A held DC means GetDC has already resolved. Resolving again would copy the multisampled
    // picture over the GDI drawing, so the DC is only given back.
    if (m_dc)
        GiveBackDC();
    else
        ResolveMultisampling();
    if (!m_chain)
        return;
    D3D9Engine().NoteDeviceResult(m_chain->Present(&r, &r, nullptr, nullptr, D3DPRESENT_DONOTWAIT));
}

std::unique_ptr<IVColorBufferCopy> IVDisplaySurfaceD3D9::CopyColorBuffer()
{
    // GetRenderTargetData cannot read a multisampled surface, so the copy takes the plain back
    // buffer and sees only what the last resolve put there. Without buffers the constructor
    // throws.
    return std::make_unique<IVColorBufferCopy_D3D9>(m_back);
}

// ---- textures ----

const TexelConversion& TexelConversionD3D9()
{
    // Kept between calls and chosen again when deviceGeneration changes; with no device the last
    // choice stays. The returned reference sees such a change, so a caller needing a stable value
    // copies it.
    static TexelConversion conversion;
    static uint64_t chosenFor = 0;
    CD3D9Engine& engine = D3D9Engine();
    if (engine.GetDevice() && engine.deviceGeneration != chosenFor) {
        chosenFor = engine.deviceGeneration;
        conversion = TexelConversion{};
        IDirect3D9* direct3d = engine.GetDirect3D();
        D3DDISPLAYMODE mode{};
        // A refused format leaves the conversion empty, which textures then refuse.
        if (direct3d && direct3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode) == D3D_OK &&
            direct3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, mode.Format, 0, D3DRTYPE_TEXTURE,
                                        D3DFMT_A8R8G8B8) == D3D_OK)
            conversion = TexelConversion{
                {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u}, {0, 0, 0, 0}, {16, 8, 0, 24}, D3DFMT_A8R8G8B8};
    }
    return conversion;
}

IDirect3DDevice9* IVTextureD3D9::GetDevice() const
{
    return ProcessDirect3DDevice9();
}

const TexelConversion& IVTextureD3D9::Conversion() const
{
    return TexelConversionD3D9();
}

bool IVTextureD3D9::HasTexelFormat() const
{
    const TexelConversion& c = Conversion();
    return c.format == D3DFMT_A8R8G8B8 && c.HasAllChannels();
}

bool IVTextureD3D9::CreateDeviceTexture()
{
    IDirect3DDevice9* device = GetDevice();
    return device && device->CreateTexture(UINT(m_paddedWidth), UINT(m_paddedHeight), 0, 0, Conversion().format,
                                           D3DPOOL_MANAGED, &m_texture, nullptr) == D3D_OK;
}

bool IVTextureD3D9::LockLevel(unsigned char** bits, ptrdiff_t* pitch)
{
    D3DLOCKED_RECT locked{};
    if (m_texture->LockRect(0, &locked, nullptr, 0) != D3D_OK)
        return false;
    *bits = static_cast<unsigned char*>(locked.pBits);
    *pitch = locked.Pitch;
    return true;
}

void IVTextureD3D9::UnlockLevel()
{
    m_texture->UnlockRect(0);
}

void IVTextureD3D9::ApplyFilter(IDirect3DDevice9* device)
{
    const DWORD filter = m_filter ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    // The mip filter is not touched. Its Direct3D default, D3DTEXF_NONE, samples level 0, the only
    // level the uploads write.
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
}

void IVTextureD3D9::ApplyAddress(IDirect3DDevice9* device, DWORD address, D3DCOLOR border)
{
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, address);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, address);
    if (address == D3DTADDRESS_BORDER)
        device->SetSamplerState(0, D3DSAMP_BORDERCOLOR, border);
}

// ---- read-back copy ----

IVColorBufferCopy_D3D9::IVColorBufferCopy_D3D9(IDirect3DSurface9* source) : m_source(source)
{
    if (!source)
        throw hvn::com::ComError(E_POINTER);
    // This reference keeps the back buffer alive after the display surface drops its own. Direct3D
    // 9 refuses to reset the device while it is held.
    source->AddRef();
    D3DSURFACE_DESC desc{};
    IDirect3DDevice9* device = ProcessDirect3DDevice9();
    // GetRenderTargetData needs a system-memory surface of the source's size and format. A failure
    // here leaves m_copy null without throwing; Capture and BitBltTo raise E_POINTER later.
    if (device && source->GetDesc(&desc) == D3D_OK &&
        device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &m_copy,
                                            nullptr) != D3D_OK)
        m_copy = nullptr;
}

IVColorBufferCopy_D3D9::~IVColorBufferCopy_D3D9()
{
    ReleaseInterface(m_copy);
    ReleaseInterface(m_source);
}

void IVColorBufferCopy_D3D9::Capture()
{
    IDirect3DDevice9* device = ProcessDirect3DDevice9();
    if (!m_source || !m_copy || !device)
        throw hvn::com::ComError(E_POINTER);
    // A lost device leaves the snapshot stale: it must not pass for the current picture.
    if (const HRESULT hr = device->GetRenderTargetData(m_source, m_copy); hr != D3D_OK)
        throw hvn::com::ComError(hr);
}

void IVColorBufferCopy_D3D9::BitBltTo(HDC dc, int x, int y, int cx, int cy, int srcX, int srcY, DWORD rop)
{
    if (!m_copy)
        throw hvn::com::ComError(E_POINTER);
    HDC source = nullptr;
    const HRESULT hr = m_copy->GetDC(&source);
    if (hr != D3D_OK)
        throw hvn::com::ComError(hr);
    ::BitBlt(dc, x, y, cx, cy, source, srcX, srcY, rop);
    // The DC must go back before the next Capture, which cannot write to the surface while it is
    // out.
    m_copy->ReleaseDC(source);
}
