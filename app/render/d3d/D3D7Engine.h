#pragma once
// The process's DirectDraw 7 and Direct3D 7: DirectDraw made through COM, Direct3D 7 asked
// of it, the primary surface, the device chosen by enumeration (the RGB software device, or
// the last hardware device reported) on a 32 × 32 initial target with its z-buffer, and the
// texel conversion of the device's 32-bit texture format.
#include <cstdint>

#include "platform/d3d/D3D7.h"
#include "platform/d3d/DDraw.h"
#include "render/d3d/SurfaceD3D9.h"

class CD3D7Engine {
public:
    CD3D7Engine() = default;
    virtual ~CD3D7Engine();
    CD3D7Engine(const CD3D7Engine&) = delete;
    CD3D7Engine& operator=(const CD3D7Engine&) = delete;

    // False for DirectX before 6, no DirectDraw 7, no suitable device or z-buffer format, or
    // any creation step failing; what was made is released then.
    bool Initialize();
    // Whether the DirectDraw class is there with its DirectX 6 interface, the first thing a
    // start asks; makes no device.
    static bool DirectDrawOfDirectX6Present();
    // Device, initial z-buffer and target, primary surface, Direct3D, DirectDraw; COM too
    // when the engine started it.
    void Release();
    void ApplyDefaultStates();

    bool IsHardware() const;
    // Video memory for a hardware device, system memory otherwise.
    DWORD MemoryKind() const;
    // A surface of the engine lost: tested on every call.
    bool AnySurfaceLost() const;

    IDirectDraw7* directDraw = nullptr;
    IDirect3D7* direct3d = nullptr;
    IDirect3DDevice7* device = nullptr;
    IDirectDrawSurface7* primary = nullptr;
    IDirectDrawSurface7* initialTarget = nullptr;
    IDirectDrawSurface7* initialZBuffer = nullptr;
    GUID deviceId{};
    DDPIXELFORMAT zBufferFormat{};
    bool software = false;
    bool comInitialised = false;
    uint32_t ambientColour = 0;
    uint64_t deviceGeneration = 0; // as the Direct3D 9 engine's

private:
    bool CreateInitialTarget();
};

CD3D7Engine& D3D7Engine();

// The texture format of the Direct3D 7 device and how channels become its texels; chosen
// once per device.
struct TexelFormatD3D7 {
    TexelConversion conversion;
    DDPIXELFORMAT format{sizeof(DDPIXELFORMAT), 0, 0, 32, 0, 0, 0, 0};
};
const TexelFormatD3D7& TexelFormatOfD3D7();
