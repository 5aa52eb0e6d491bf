/*
 * Serves a DirectDraw class from ordinary memory: the class hook makes a DirectDraw object, whose
 * CreateSurface makes surfaces that keep their pixels in a byte vector. Copies and device contexts
 * go through 8-bit RGB, so a surface in one format can feed another. The screen description, the
 * set of live surfaces, the primary surface and the planned creation failures are shared globals
 * under one mutex. That mutex is not recursive and the surface destructor takes it, so no surface
 * may be released while it is held. A surface holds a reference to its maker and joins the set
 * once it is complete.
 */
#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <vector>

#include "platform/com/ComCounted.h"
#include "platform/d3d/D3D7.h"
#include "platform/d3d/DDraw.h"
#include "platform/d3d/SurfaceDC.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/Window.h"

namespace hvn::d3d {

namespace {

struct Surface;

std::mutex g_lock;
MemoryScreen g_screen;
// Plain pointers without a reference: being listed does not keep a surface alive, and its
// destructor takes it out.
std::set<Surface*> g_surfaces;
// Also without a reference. The newest primary surface takes this place, and its destructor clears
// it.
Surface* g_primary = nullptr;
HRESULT g_createFailure = S_OK;
// CreateSurface calls still to be answered with g_createFailure; a call that gets past the
// argument checks uses one up.
int g_createFailures = 0;

template <class Interface> using Counted = hvn::com::Counted<Interface>;

struct Clipper : Counted<IDirectDrawClipper> {
    HWND window = nullptr;
    HRESULT SetHWnd(DWORD, HWND w) override
    {
        // The handle is stored unchecked and may be null; Visible then cuts a copy to the surface
        // bounds alone.
        window = w;
        return DD_OK;
    }
    HRESULT GetHWnd(HWND* w) override
    {
        if (!w)
            return DDERR_INVALIDPARAMS;
        *w = window;
        return DD_OK;
    }
};

int TrailingZeros(DWORD mask)
{
    int n = 0;
    // Testing the mask itself ends the loop for zero, which gives 0. For 0xF800 the answer is 11.
    while (mask && !(mask & 1u)) {
        mask >>= 1;
        ++n;
    }
    return n;
}

int BitCount(DWORD mask)
{
    int n = 0;
    // mask & (mask - 1) clears the lowest set bit, so the loop runs once per set bit: 5 times for
    // 0xF800.
    for (; mask; mask &= mask - 1)
        ++n;
    return n;
}

// One channel of a stored pixel widened to 8 bits, so that packing it again gives it back.
uint32_t Expand(uint32_t pixel, DWORD mask)
{
    const int bits = std::min(BitCount(mask), 8);
    const uint32_t value = (pixel & mask) >> TrailingZeros(mask);
    // The channel's bits go to the top of the byte and the low bits stay zero: with mask 0xF800 a
    // full red of 31 becomes 31 << 3 = 248, not 255, and Narrow turns 248 >> 3 back into 31.
    return bits == 0 ? 0 : (value << (8 - bits)) & 0xFFu;
}

// Undoes Expand for channels of up to 8 bits. Low bits the mask has no room for are cut off, not
// rounded: with mask 0x07E0, 255 gives 63 << 5 = 0x07E0. A zero mask adds nothing to the pixel.
uint32_t Narrow(uint32_t value8, DWORD mask)
{
    const int bits = std::min(BitCount(mask), 8);
    return bits == 0 ? 0 : ((value8 >> (8 - bits)) << TrailingZeros(mask)) & mask;
}

// Pixels lie row by row from the top without padding, lowest byte first. A lock and a device
// context exclude each other, and Blt refuses a surface under either. Loss is just a flag: the
// byte vector keeps its size.
struct Surface : Counted<IDirectDrawSurface7> {
    int width = 0, height = 0;
    int bytesPerPixel = 4;
    DDPIXELFORMAT format{};
    DWORD caps = 0;
    std::vector<unsigned char> pixels;
    bool lost = false;
    bool locked = false;
    IDirectDrawClipper* clipper = nullptr;
    IDirectDrawSurface7* attached = nullptr; // a z-buffer, one reference
    IUnknown* owner = nullptr;                // the DirectDraw that made it, one reference
    // The device context while one is taken: a 32-bit copy written back on release.
    SurfaceDC dc;

    ~Surface() override
    {
        // A context still out is given back first, which frees its bitmap and memory context.
        if (dc.dc)
            ReleaseDC(dc.dc);
        if (clipper)
            clipper->Release();
        if (attached)
            attached->Release();
        if (owner)
            owner->Release();
        // The lock comes after the releases above: dropping the last reference to an attached
        // surface runs this same destructor, which would then wait on a mutex already held here.
        std::lock_guard<std::mutex> guard(g_lock);
        // A surface that CreateSurface refused was never listed, and erasing it does nothing.
        g_surfaces.erase(this);
        if (g_primary == this)
            g_primary = nullptr;
    }

    size_t Pitch() const { return size_t(width) * size_t(bytesPerPixel); }
    // There is no bounds check, so x and y must lie inside the surface. Bytes 34 12 in a 16-bit
    // surface read as 0x1234.
    uint32_t Get(int x, int y) const
    {
        const unsigned char* p = pixels.data() + size_t(y) * Pitch() + size_t(x) * size_t(bytesPerPixel);
        uint32_t v = 0;
        for (int i = 0; i < bytesPerPixel; ++i)
            v |= uint32_t(p[i]) << (8 * i);
        return v;
    }
    // Bytes above the pixel size are dropped: 0x12345678 put in a 16-bit surface stores 0x5678.
    // The caller keeps x and y in range.
    void Put(int x, int y, uint32_t v)
    {
        unsigned char* p = pixels.data() + size_t(y) * Pitch() + size_t(x) * size_t(bytesPerPixel);
        for (int i = 0; i < bytesPerPixel; ++i)
            p[i] = static_cast<unsigned char>(v >> (8 * i));
    }
    uint32_t ToRgb(uint32_t v) const
    {
        return Expand(v, format.dwRBitMask) << 16 | Expand(v, format.dwGBitMask) << 8 |
               Expand(v, format.dwBBitMask);
    }
    // Bits outside the three colour masks come out zero, so copies and device contexts carry
    // colour only.
    uint32_t FromRgb(uint32_t rgb) const
    {
        return Narrow(rgb >> 16 & 0xFF, format.dwRBitMask) | Narrow(rgb >> 8 & 0xFF, format.dwGBitMask) |
               Narrow(rgb & 0xFF, format.dwBBitMask);
    }
    bool Busy() const { return locked || dc.dc; }

    HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD, HANDLE) override
    {
        if (!desc || rect)
            return DDERR_INVALIDPARAMS;
        if (lost)
            return DDERR_SURFACELOST;
        if (Busy())
            return DDERR_SURFACEBUSY;
        locked = true;
        // GetSurfaceDesc clears the whole description, so the pointer has to be filled in after
        // it.
        GetSurfaceDesc(desc);
        desc->lpSurface = pixels.data();
        return DD_OK;
    }
    HRESULT Unlock(RECT*) override
    {
        if (!locked)
            return DDERR_NOTLOCKED;
        locked = false;
        return DD_OK;
    }
    // The destination rectangle cut to the surface and, for copies, to the clipper's window.
    RECT Visible(const RECT& dest, bool clip) const
    {
        // A rectangle wholly outside ends with right <= left or bottom <= top, and the callers'
        // loops then draw nothing.
        RECT r{std::max(dest.left, LONG(0)), std::max(dest.top, LONG(0)), std::min(dest.right, LONG(width)),
               std::min(dest.bottom, LONG(height))};
        HWND window = nullptr;
        if (clip && clipper && clipper->GetHWnd(&window) == DD_OK && window) {
            RECT client{};
            POINT origin{0, 0};
            if (::GetClientRect(window, &client) && ::ClientToScreen(window, &origin)) {
                // Surface coordinates count as screen coordinates here, so the client area is
                // moved by its screen origin: a client 800 wide at x = 100 leaves columns 100 to
                // 899.
                r.left = std::max(r.left, LONG(origin.x + client.left));
                r.top = std::max(r.top, LONG(origin.y + client.top));
                r.right = std::min(r.right, LONG(origin.x + client.right));
                r.bottom = std::min(r.bottom, LONG(origin.y + client.bottom));
            }
        }
        return r;
    }
    HRESULT Blt(RECT* destRect, IDirectDrawSurface7* sourceIf, RECT* sourceRect, DWORD flags, DDBLTFX* fx) override
    {
        const RECT dest = destRect ? *destRect : RECT{0, 0, width, height};
        // An inverted rectangle is an error; an empty one passes and draws nothing.
        if (dest.right < dest.left || dest.bottom < dest.top)
            return DDERR_INVALIDRECT;
        if (lost)
            return DDERR_SURFACELOST;
        if (Busy())
            return DDERR_SURFACEBUSY;
        if (flags & DDBLT_COLORFILL) {
            if (!fx)
                return DDERR_INVALIDPARAMS;
            // The clipper plays no part in fills, and the colour is stored as given, already in
            // the surface's own pixel format.
            const RECT r = Visible(dest, false);
            for (LONG y = r.top; y < r.bottom; ++y)
                for (LONG x = r.left; x < r.right; ++x)
                    Put(x, y, fx->dwFillColor);
            return DD_OK;
        }
        // The source has to be a Surface as defined here, since its fields are read directly. Null
        // stays null through the cast, so the test can follow it.
        auto* source = static_cast<Surface*>(sourceIf);
        if (!source)
            return DDERR_INVALIDPARAMS;
        if (source->lost)
            return DDERR_SURFACELOST;
        if (source->Busy())
            return DDERR_SURFACEBUSY;
        const RECT from = sourceRect ? *sourceRect : RECT{0, 0, source->width, source->height};
        // Unlike the destination, the source rectangle is not cut to fit: it must be non-empty and
        // wholly inside, which keeps the reads below in bounds.
        if (from.left < 0 || from.top < 0 || from.right > source->width || from.bottom > source->height ||
            from.right <= from.left || from.bottom <= from.top)
            return DDERR_INVALIDRECT;
        const LONG dw = dest.right - dest.left, dh = dest.bottom - dest.top;
        // This comes after the source checks, so a bad source is reported even when there is
        // nothing to copy.
        if (dw == 0 || dh == 0)
            return DD_OK;
        const RECT r = Visible(dest, true);
        for (LONG y = r.top; y < r.bottom; ++y) {
            // Scaling picks one source pixel, rounding down: a source 2 wide on a destination 4
            // wide reads columns 0, 0, 1, 1. Offsets count from dest, not from the visible part,
            // so cutting does not shift the picture: with dest.left = -10 and equal sizes, column
            // 0 reads source column 10.
            const LONG sy = from.top + LONG((int64_t(y - dest.top) * (from.bottom - from.top)) / dh);
            for (LONG x = r.left; x < r.right; ++x) {
                const LONG sx = from.left + LONG((int64_t(x - dest.left) * (from.right - from.left)) / dw);
                Put(x, y, FromRgb(source->ToRgb(source->Get(sx, sy))));
            }
        }
        return DD_OK;
    }
    HRESULT GetDC(HDC* out) override
    {
        if (!out)
            return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if (lost)
            return DDERR_SURFACELOST;
        if (dc.dc)
            return DDERR_DCALREADYCREATED;
        if (locked)
            return DDERR_SURFACEBUSY;
        if (!dc.Open(width, height))
            return DDERR_OUTOFMEMORY;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                dc.bits[size_t(y) * size_t(width) + size_t(x)] = ToRgb(Get(x, y));
        *out = dc.dc;
        return DD_OK;
    }
    HRESULT ReleaseDC(HDC given) override
    {
        // Testing dc.dc first keeps a null handle from matching when no context is out.
        if (!dc.dc || given != dc.dc)
            return DDERR_INVALIDPARAMS;
        // GDI may batch its drawing, so without the flush the loop could miss the latest of it.
        // Close comes last because it frees the memory that dc.bits points to.
        dc.Flush();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                Put(x, y, FromRgb(dc.bits[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFFu));
        dc.Close();
        return DD_OK;
    }
    HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) override
    {
        if (!desc)
            return DDERR_INVALIDPARAMS;
        *desc = DDSURFACEDESC2{};
        desc->dwSize = sizeof(DDSURFACEDESC2);
        desc->dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
        desc->dwWidth = DWORD(width);
        desc->dwHeight = DWORD(height);
        desc->lPitch = LONG(Pitch());
        desc->ddpfPixelFormat = format;
        desc->ddsCaps.dwCaps = caps;
        return DD_OK;
    }
    HRESULT IsLost() override { return lost ? DDERR_SURFACELOST : DD_OK; }
    HRESULT Restore() override
    {
        // A surface that was not lost keeps its pixels.
        if (lost) {
            std::fill(pixels.begin(), pixels.end(), 0);
            lost = false;
        }
        return DD_OK;
    }
    HRESULT SetClipper(IDirectDrawClipper* c) override
    {
        // The new clipper gains its reference before the old one loses its own, so setting the
        // same clipper again cannot destroy it in between. Null just removes the clipper.
        if (c)
            c->AddRef();
        if (clipper)
            clipper->Release();
        clipper = c;
        return DD_OK;
    }
    HRESULT GetClipper(IDirectDrawClipper** out) override
    {
        if (!out)
            return DDERR_INVALIDPARAMS;
        *out = clipper;
        if (!clipper)
            return DDERR_INVALIDPARAMS;
        clipper->AddRef();
        return DD_OK;
    }
    HRESULT AddAttachedSurface(IDirectDrawSurface7* surface) override
    {
        auto* z = static_cast<Surface*>(surface);
        // A surface takes one z-buffer for its whole life: a second is refused, and the reference
        // taken here is given up in the destructor.
        if (!z || !(z->caps & DDSCAPS_ZBUFFER) || attached)
            return DDERR_INVALIDPARAMS;
        z->AddRef();
        attached = z;
        return DD_OK;
    }
    HRESULT GetDDInterface(void** out) override
    {
        if (!out)
            return DDERR_INVALIDPARAMS;
        *out = owner;
        if (!owner)
            return DDERR_INVALIDPARAMS;
        owner->AddRef();
        return DD_OK;
    }
    HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface7* source, RECT* sourceRect, DWORD) override
    {
        auto* from = static_cast<Surface*>(source);
        if (!from)
            return DDERR_INVALIDPARAMS;
        RECT r = sourceRect ? *sourceRect : RECT{0, 0, from->width, from->height};
        // The destination gets the source rectangle's size, so Blt's scaling becomes a one-to-one
        // copy. Blt still cuts it to the surface and makes the lost, busy and source rectangle
        // checks.
        RECT dest{LONG(x), LONG(y), LONG(x) + r.right - r.left, LONG(y) + r.bottom - r.top};
        IDirectDrawClipper* kept = clipper;
        clipper = nullptr; // a fast copy is never clipped
        const HRESULT hr = Blt(&dest, source, &r, 0, nullptr);
        clipper = kept;
        return hr;
    }
};

bool ValidMask(DWORD mask, DWORD bitCount)
{
    // The set bits must form one unbroken run that fits the pixel. 0x07E0 shifts down to 0x3F, and
    // 0x3F & 0x40 is 0, so it passes; 5 & 6 is 4, so a mask with a gap fails. Testing for 32 bits
    // first avoids a shift by the full width of the type.
    return mask != 0 && (bitCount >= 32 || mask < (DWORD(1) << bitCount)) &&
           ((mask >> TrailingZeros(mask)) & ((mask >> TrailingZeros(mask)) + 1)) == 0;
}

struct DirectDraw : Counted<IDirectDraw7> {
    bool directX6 = true;
    // The older interfaces only tell which DirectX is there; Direct3D 7 is the recording one.
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (IsEqualGUID(iid, IID_IDirect3D7)) {
            *object = detail::CreateDirect3D7ForDirectDraw();
            return DD_OK;
        }
        if (IsEqualGUID(iid, IID_IDirectDraw2) || (directX6 && IsEqualGUID(iid, IID_IDirectDraw4)) ||
            IsEqualGUID(iid, IID_IDirectDraw7)) {
            AddRef();
            *object = static_cast<IDirectDraw7*>(this);
            return DD_OK;
        }
        return Counted<IDirectDraw7>::QueryInterface(iid, object);
    }
    HRESULT Initialize(GUID*) override { return DD_OK; }
    HRESULT GetAvailableVidMem(DDSCAPS2* caps, DWORD* total, DWORD* free) override
    {
        if (!caps)
            return DDERR_INVALIDPARAMS;
        return detail::FakeVideoMemory(caps->dwCaps, total, free);
    }
    HRESULT SetCooperativeLevel(HWND, DWORD) override { return DD_OK; }
    HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** out, IUnknown* outer) override
    {
        if (!out)
            return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if (!desc || desc->dwSize != sizeof(DDSURFACEDESC2) || outer || !(desc->dwFlags & DDSD_CAPS))
            return DDERR_INVALIDPARAMS;
        // The screen is copied so that the lock is free again before a refused surface is released
        // below.
        MemoryScreen screen;
        {
            std::lock_guard<std::mutex> guard(g_lock);
            // A planned failure comes after the argument checks and before anything is allocated.
            if (g_createFailures > 0) {
                --g_createFailures;
                return g_createFailure;
            }
            screen = g_screen;
        }
        auto* surface = new Surface;
        surface->caps = desc->ddsCaps.dwCaps;
        // The surface keeps its maker alive. The reference is taken before the checks below,
        // because on failure their Release lets the destructor give it back.
        AddRef();
        surface->owner = static_cast<IDirectDraw7*>(this);
        DDPIXELFORMAT format{sizeof(DDPIXELFORMAT), DDPF_RGB, 0, screen.bitCount, screen.redMask,
                             screen.greenMask, screen.blueMask, 0};
        // A primary surface takes its size and format from the screen, whatever the description
        // asks for.
        if (desc->ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE) {
            surface->width = screen.width;
            surface->height = screen.height;
        } else {
            // At the limit a 32-bit surface takes 16384 * 16384 * 4 bytes, which is 1 GiB.
            if (!(desc->dwFlags & DDSD_WIDTH) || !(desc->dwFlags & DDSD_HEIGHT) || desc->dwWidth == 0 ||
                desc->dwHeight == 0 || desc->dwWidth > 16384 || desc->dwHeight > 16384) {
                surface->Release();
                return DDERR_INVALIDPARAMS;
            }
            surface->width = int(desc->dwWidth);
            surface->height = int(desc->dwHeight);
            if (desc->dwFlags & DDSD_PIXELFORMAT)
                format = desc->ddpfPixelFormat;
        }
        const DWORD bits = format.dwRGBBitCount;
        // Capability and format flag must both say z-buffer before the colour masks go unchecked.
        const bool depth = (surface->caps & DDSCAPS_ZBUFFER) && (format.dwFlags & DDPF_ZBUFFER);
        if ((bits != 16 && bits != 24 && bits != 32) ||
            (!depth && (!ValidMask(format.dwRBitMask, bits) || !ValidMask(format.dwGBitMask, bits) ||
                        !ValidMask(format.dwBBitMask, bits)))) {
            surface->Release();
            return DDERR_INVALIDPARAMS;
        }
        surface->format = format;
        surface->bytesPerPixel = int(bits / 8);
        // Pitch depends on width and bytesPerPixel, so both have to be set by now.
        surface->pixels.assign(surface->Pitch() * size_t(surface->height), 0);
        {
            // Listing comes last, so that marking surfaces lost or reading the screen finds this
            // one with its pixels in place.
            std::lock_guard<std::mutex> guard(g_lock);
            g_surfaces.insert(surface);
            if (surface->caps & DDSCAPS_PRIMARYSURFACE)
                g_primary = surface;
        }
        *out = surface;
        return DD_OK;
    }
    HRESULT CreateClipper(DWORD, IDirectDrawClipper** out, IUnknown* outer) override
    {
        if (!out || outer)
            return DDERR_INVALIDPARAMS;
        *out = new Clipper;
        return DD_OK;
    }
};

} // namespace

void InstallMemoryDirectDraw(const MemoryScreen& screen)
{
    {
        // Surfaces made earlier keep their size and format; the new screen counts for those
        // created from here on. Planned failures are dropped.
        std::lock_guard<std::mutex> guard(g_lock);
        g_screen = screen;
        g_createFailures = 0;
    }
    hvn::com::SetClassCreator([](REFCLSID clsid, REFIID iid, void** out) -> HRESULT {
        *out = nullptr;
        if (!IsEqualGUID(clsid, CLSID_DirectDraw7) && !IsEqualGUID(clsid, CLSID_DirectDraw))
            return REGDB_E_CLASSNOTREG;
        auto* made = new DirectDraw;
        {
            std::lock_guard<std::mutex> guard(g_lock);
            made->directX6 = g_screen.directX6;
        }
        const HRESULT hr = made->QueryInterface(iid, out);
        // The creator's own reference goes whatever the answer was, so an object whose interface
        // was refused does not linger.
        made->Release();
        return hr;
    });
}

void UninstallMemoryDirectDraw()
{
    hvn::com::SetClassCreator(nullptr);
}

void LoseMemoryDirectDrawSurfaces()
{
    std::lock_guard<std::mutex> guard(g_lock);
    // The old pixels stay in memory until Restore clears them.
    for (Surface* surface : g_surfaces)
        surface->lost = true;
}

void FailMemoryDirectDrawCreateSurface(HRESULT hr, int count)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_createFailure = hr;
    g_createFailures = count;
}

uint32_t MemoryDirectDrawScreenPixel(int x, int y)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (!g_primary || x < 0 || y < 0 || x >= g_primary->width || y >= g_primary->height)
        return 0;
    // The value is not converted to RGB, and a lost primary surface still answers with what it
    // last held.
    return g_primary->Get(x, y);
}

} // namespace hvn::d3d
