#pragma once
// The process's Direct3D 9: the Direct3D object loaded by name from "d3d9", the one device
// every window shares (each window presents through a swap chain of its own), the sticky
// device-lost flag and the multisample count asked before and obtained after device creation.
#include <cstdint>

#include "platform/d3d/D3D9.h"

class CD3D9Engine {
public:
    CD3D9Engine() = default;
    // Marks the device lost and releases what is left.
    virtual ~CD3D9Engine();
    CD3D9Engine(const CD3D9Engine&) = delete;
    CD3D9Engine& operator=(const CD3D9Engine&) = delete;

    // LoadDirect3D, CreateDevice and the default states; false when a step fails.
    virtual bool Initialize();
    // Marks the device lost and releases the device, then the Direct3D object, then frees
    // the library.
    virtual void Release();
    virtual void ApplyDefaultStates();

    // "Direct3DCreate9" of "d3d9", whose one load is held until Release or the next call;
    // false when the library, the entry or the object is missing. An object already held is
    // released first.
    bool LoadDirect3D();
    // The device of the process on a hidden 1 × 1 swap chain, multisampled by the sample
    // count, which then holds the multisample type obtained.
    bool CreateDevice();
    // The first supported type of n, n/2, ... 2 (n of 2, 4, 8 or 16; else none) with its
    // highest quality level; 0 and 0 when none is supported.
    void SelectMultisample(int requested, D3DFORMAT format, DWORD* type, DWORD* quality);
    // A window's swap chain at its client size (1 × 1 for an empty one), in the display's
    // format, multisampled only when allowed and a count was obtained.
    void FillPresentParameters(HWND window, D3DPRESENT_PARAMETERS& parameters, bool allowMultisampling);
    // Also true without a device, whatever the flag says.
    bool IsDeviceLost();
    // Records a device-loss answer in the flag; true when hr was one.
    bool NoteDeviceResult(HRESULT hr);

    // The flag alone, without asking the device.
    bool DeviceLostFlag() const { return m_deviceLost; }
    IDirect3D9* GetDirect3D() const { return m_direct3d; }
    IDirect3DDevice9* GetDevice() const { return m_device; }

    int sampleCount = 0;
    uint32_t ambientColour = 0; // 0xAARRGGBB, the last ambient light a renderer applied
    // Counts the devices made, so that what was chosen for one is never taken for the next
    // (a new device may live at the address of the last).
    uint64_t deviceGeneration = 0;

private:
    HMODULE m_library = nullptr;
    IDirect3D9* m_direct3d = nullptr;
    IDirect3DDevice9* m_device = nullptr;
    bool m_deviceLost = true;
};

CD3D9Engine& D3D9Engine();

// The render states every Direct3D device starts a back-end with, in this order (the two
// generations number them alike): no fog, vertex colours as the diffuse source, depth test
// less-or-equal, Gouraud lighting with the given ambient, counter-clockwise culling.
template <class Device> void ApplyDefaultRenderStates(Device* device, DWORD ambient)
{
    const DWORD states[][2] = {
        {D3DRS_FOGENABLE, FALSE},
        {D3DRS_FOGVERTEXMODE, D3DFOG_NONE},
        {D3DRS_FOGTABLEMODE, D3DFOG_NONE},
        {D3DRS_RANGEFOGENABLE, FALSE},
        {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
        {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
        {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
        {D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL},
        {D3DRS_COLORVERTEX, TRUE},
        {D3DRS_STENCILENABLE, FALSE},
        {D3DRS_ZENABLE, D3DZB_TRUE},
        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
        {D3DRS_LIGHTING, TRUE},
        {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
        {D3DRS_AMBIENT, ambient},
        {D3DRS_CULLMODE, D3DCULL_CCW},
        {D3DRS_NORMALIZENORMALS, TRUE},
        {D3DRS_LOCALVIEWER, FALSE},
        {D3DRS_SPECULARENABLE, TRUE},
    };
    if (device)
        for (const auto& state : states)
            device->SetRenderState(state[0], state[1]);
}

// The option bit of a multisample count (2, 4, 8, 16), 0 for any other; and the count the
// option word asks for (the highest bit set wins).
uint32_t MultisampleOptionBit(int count);
int MultisampleCountFromOptions(uint32_t options);
