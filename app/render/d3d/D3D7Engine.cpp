/*
 * Starts and holds one DirectDraw 7 and Direct3D 7 device for the process. Initialize tests for
 * DirectX 6, makes DirectDraw and the primary surface, lets enumeration callbacks pick a device
 * and a depth format, builds the device on a small target and sends it the default states. A
 * failing step goes through Release, which takes things down in reverse order. COM must be started
 * before Initialize is called, because the engine takes over that start and ends it in Release.
 * The texel format is looked up later, on request, and is tied to the device generation.
 */
#include "render/d3d/D3D7Engine.h"

#include "platform/com/ComServer.h"
#include "render/d3d/D3D9Engine.h"
#include "render/d3d/RendersD3D.h"
#include "render/d3d/StreamD3D.h"

namespace {

bool IsZeroGuid(const GUID& g)
{
    return IsEqualGUID(g, GUID{});
}

// Answers D3DENUMRET_OK even on a match, so the enumeration runs to its end and a later match
// overwrites an earlier one. With no match deviceId stays as it was, which is why Initialize
// clears it beforehand.
HRESULT ChooseDevice(char*, char*, D3DDEVICEDESC7* desc, void* context)
{
    auto* engine = static_cast<CD3D7Engine*>(context);
    if (!desc)
        return D3DENUMRET_OK;
    const GUID& id = desc->deviceGUID;
    if (engine->software ? IsEqualGUID(id, IID_IDirect3DRGBDevice)
                         : IsEqualGUID(id, IID_IDirect3DTnLHalDevice) || IsEqualGUID(id, IID_IDirect3DHALDevice))
        engine->deviceId = id;
    return D3DENUMRET_OK;
}

// A 32-bit depth ends the search; the last 16-bit one offered is kept until then.
HRESULT ChooseZBuffer(DDPIXELFORMAT* format, void* context)
{
    auto* chosen = static_cast<DDPIXELFORMAT*>(context);
    if (!format)
        return D3DENUMRET_OK;
    if (format->dwRGBBitCount == 32) {
        *chosen = *format;
        return D3DENUMRET_CANCEL;
    }
    if (format->dwRGBBitCount == 16)
        *chosen = *format;
    return D3DENUMRET_OK;
}

// Gives the shift that brings a channel mask down to bit 0: 0x00FF0000 gives 16. An empty mask
// gives 0.
int LowestBit(uint32_t mask)
{
    int n = 0;
    while (mask && !(mask & 1u)) {
        mask >>= 1;
        ++n;
    }
    return mask ? n : 0;
}

int RunLength(uint32_t mask)
{
    mask >>= LowestBit(mask);
    int n = 0;
    while (mask & 1u) {
        mask >>= 1;
        ++n;
    }
    return n;
}

HRESULT ChooseTextureFormat(DDPIXELFORMAT* format, void* context)
{
    auto* chosen = static_cast<TexelFormatD3D7*>(context);
    // Run length and bit count must both be 8 for the alpha bits to form one unbroken byte:
    // 0xFF0000FF has a run of 8 but 16 bits set, and is passed over.
    if (!format || !(format->dwFlags & DDPF_RGB) || !(format->dwFlags & DDPF_ALPHAPIXELS) ||
        format->dwRGBBitCount != 32 || RunLength(format->dwRGBAlphaBitMask) != 8 ||
        __builtin_popcount(format->dwRGBAlphaBitMask) != 8)
        return D3DENUMRET_OK;
    chosen->format = *format;
    const uint32_t masks[4] = {format->dwRBitMask, format->dwGBitMask, format->dwBBitMask, format->dwRGBAlphaBitMask};
    for (int i = 0; i < 4; ++i) {
        chosen->conversion.mask[i] = masks[i];
        chosen->conversion.left[i] = LowestBit(masks[i]);
        // The bits a channel lacks to a full byte: a mask of 0xF800 gives left 11 and right 3. An
        // absent channel would come out as 8, so it is set to 0.
        chosen->conversion.right[i] = masks[i] ? std::max(0, 8 - RunLength(masks[i])) : 0;
    }
    return D3DENUMRET_CANCEL;
}

} // namespace

CD3D7Engine& D3D7Engine()
{
    static CD3D7Engine engine;
    return engine;
}

CD3D7Engine::~CD3D7Engine()
{
    Release();
}

bool CD3D7Engine::IsHardware() const
{
    return IsEqualGUID(deviceId, IID_IDirect3DHALDevice) || IsEqualGUID(deviceId, IID_IDirect3DTnLHalDevice);
}

DWORD CD3D7Engine::MemoryKind() const
{
    return IsHardware() ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY;
}

bool CD3D7Engine::AnySurfaceLost() const
{
    // Surfaces not yet made are skipped, so an engine that was never started answers false.
    for (IDirectDrawSurface7* surface : {primary, initialTarget, initialZBuffer})
        if (surface && surface->IsLost() == DDERR_SURFACELOST)
            return true;
    return false;
}

void CD3D7Engine::Release()
{
    // The device goes before the surfaces it draws to, and DirectDraw after the surfaces it made.
    // COM ends last, since these objects came from it.
    ReleaseInterface(device);
    ReleaseInterface(initialZBuffer);
    ReleaseInterface(initialTarget);
    ReleaseInterface(primary);
    ReleaseInterface(direct3d);
    ReleaseInterface(directDraw);
    deviceId = GUID{};
    if (comInitialised) {
        CoUninitialize();
        comInitialised = false;
    }
}

bool CD3D7Engine::DirectDrawOfDirectX6Present()
{
    void* object = nullptr;
    if (CoCreateInstance(CLSID_DirectDraw, nullptr, CLSCTX_ALL, IID_IDirectDraw2, &object) != S_OK || !object)
        return false;
    auto* old = static_cast<IUnknown*>(object);
    void* newer = nullptr;
    const bool directX6 = old->QueryInterface(IID_IDirectDraw4, &newer) == S_OK && newer;
    if (newer)
        static_cast<IUnknown*>(newer)->Release();
    old->Release();
    return directX6;
}

bool CD3D7Engine::Initialize()
{
    // A start over a running engine: what it holds, its COM start included, goes first.
    Release();
    // From here the caller's CoInitialize belongs to the engine, and the failures below end it
    // through Release. Were the flag set before the Release above, a first start would end COM at
    // once.
    comInitialised = true;
    if (!DirectDrawOfDirectX6Present()) {
        Release();
        return false;
    }
    void* object = nullptr;
    if (CoCreateInstance(CLSID_DirectDraw, nullptr, CLSCTX_ALL, IID_IDirectDraw7, &object) != S_OK || !object) {
        Release();
        return false;
    }
    directDraw = static_cast<IDirectDraw7*>(object);
    // A DirectDraw object made by CoCreateInstance must be initialised before its other methods
    // work. DDSCL_FPUPRESERVE keeps Direct3D from lowering the floating-point precision of the
    // calling thread.
    if (directDraw->Initialize(nullptr) != DD_OK ||
        directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL | DDSCL_FPUPRESERVE) != DD_OK) {
        Release();
        return false;
    }
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_3DDEVICE;
    void* d3d = nullptr;
    if (directDraw->CreateSurface(&desc, &primary, nullptr) != DD_OK || !primary ||
        directDraw->QueryInterface(IID_IDirect3D7, &d3d) != S_OK || !d3d) {
        Release();
        return false;
    }
    direct3d = static_cast<IDirect3D7*>(d3d);
    deviceId = GUID{};
    direct3d->EnumDevices(&ChooseDevice, this);
    if (!CreateInitialTarget()) {
        Release();
        return false;
    }
    ApplyDefaultStates();
    return true;
}

// Needs directDraw, primary, direct3d and deviceId set. What a failing step leaves in the members
// is released by Initialize.
bool CD3D7Engine::CreateInitialTarget()
{
    if (IsZeroGuid(deviceId))
        return false;
    zBufferFormat = DDPIXELFORMAT{};
    direct3d->EnumZBufferFormats(deviceId, &ChooseZBuffer, &zBufferFormat);
    if (zBufferFormat.dwRGBBitCount == 0)
        return false;
    DDSURFACEDESC2 screen{};
    screen.dwSize = sizeof screen;
    if (primary->GetSurfaceDesc(&screen) != DD_OK)
        return false;
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    desc.dwWidth = desc.dwHeight = 32;
    desc.ddpfPixelFormat = screen.ddpfPixelFormat;
    desc.ddsCaps.dwCaps = DDSCAPS_3DDEVICE | MemoryKind();
    if (directDraw->CreateSurface(&desc, &initialTarget, nullptr) != DD_OK || !initialTarget)
        return false;
    desc.ddpfPixelFormat = zBufferFormat;
    desc.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | MemoryKind();
    if (directDraw->CreateSurface(&desc, &initialZBuffer, nullptr) != DD_OK || !initialZBuffer)
        return false;
    // The z-buffer has to be attached to the target before the device is made, for the device
    // takes its depth buffer from there.
    if (initialTarget->AddAttachedSurface(initialZBuffer) != DD_OK ||
        direct3d->CreateDevice(deviceId, initialTarget, &device) != D3D_OK || !device)
        return false;
    ++deviceGeneration;
    return true;
}

void CD3D7Engine::ApplyDefaultStates()
{
    ApplyDefaultRenderStates(device, ambientColour);
}

const TexelFormatD3D7& TexelFormatOfD3D7()
{
    static TexelFormatD3D7 chosen;
    static uint64_t chosenFor = 0;
    CD3D7Engine& engine = D3D7Engine();
    if (engine.device && engine.deviceGeneration != chosenFor) {
        // Noted before the enumeration, so a device that offers no fitting format is not
        // enumerated again on every call.
        chosenFor = engine.deviceGeneration;
        // Each device starts from no format: another device's choice would not fit it.
        chosen = TexelFormatD3D7{};
        engine.device->EnumTextureFormats(&ChooseTextureFormat, &chosen);
    }
    return chosen;
}
