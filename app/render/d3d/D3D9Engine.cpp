/*
 * Loads Direct3D 9 at run time, makes the HAL device the windows share and keeps track of its
 * loss. Initialize runs LoadDirect3D, CreateDevice and the default states in that order, as each
 * needs what the one before made. sampleCount goes in as the request and comes out of CreateDevice
 * as the type obtained, which FillPresentParameters then uses for the window swap chains. The
 * device pointer is also published through SetProcessDirect3DDevice9 and withdrawn before the
 * device is released.
 */
#include "render/d3d/D3D9Engine.h"

#include "platform/win/modules/Module.h"
#include "render/d3d/RendersD3D.h"

CD3D9Engine& D3D9Engine()
{
    static CD3D9Engine engine;
    return engine;
}

uint32_t MultisampleOptionBit(int count)
{
    switch (count) {
    case 2:
        return 0x20;
    case 4:
        return 0x40;
    case 8:
        return 0x80;
    case 16:
        return 0x100;
    default:
        return 0;
    }
}

int MultisampleCountFromOptions(uint32_t options)
{
    // Tested from the top bit down: options with 0x40 and 0x20 both set give 4.
    return options & 0x100 ? 16 : options & 0x80 ? 8 : options & 0x40 ? 4 : options & 0x20 ? 2 : 0;
}

CD3D9Engine::~CD3D9Engine()
{
    Release();
}

bool CD3D9Engine::Initialize()
{
    if (!LoadDirect3D() || !CreateDevice())
        return false;
    ApplyDefaultStates();
    return true;
}

void CD3D9Engine::Release()
{
    m_deviceLost = true;
    if (m_device) {
        // The published pointer is cleared only while it still names this device, so one set by
        // somebody else survives.
        if (ProcessDirect3DDevice9() == m_device)
            SetProcessDirect3DDevice9(nullptr);
        m_device->Release();
        m_device = nullptr;
    }
    if (m_direct3d) {
        m_direct3d->Release();
        m_direct3d = nullptr;
    }
    // The library goes last, because the code of the device and of the Direct3D object lives in
    // it.
    if (m_library) {
        FreeLibrary(m_library);
        m_library = nullptr;
    }
}

bool CD3D9Engine::LoadDirect3D()
{
    if (m_direct3d) {
        m_direct3d->Release();
        m_direct3d = nullptr;
    }
    // One load held at a time: every start loading again and none freeing would pile up
    // references. Loading anew asks again whether the library is there; the old load goes
    // after, so that a device still held never outlives its library.
    HMODULE fresh = LoadLibraryW(L"d3d9");
    if (m_library)
        FreeLibrary(m_library);
    m_library = fresh;
    if (!m_library)
        return false;
    auto create = reinterpret_cast<PFN_Direct3DCreate9>(GetProcAddress(m_library, "Direct3DCreate9"));
    if (!create) {
        FreeLibrary(m_library);
        m_library = nullptr;
        return false;
    }
    m_direct3d = create(D3D_SDK_VERSION);
    return m_direct3d != nullptr;
}

bool CD3D9Engine::CreateDevice()
{
    // Cleared before the outcome is known. After a failure IsDeviceLost still answers true, since
    // there is no device, while the flag is set again only for the two loss codes.
    m_deviceLost = false;
    if (!m_direct3d)
        return false;
    if (m_device) {
        if (ProcessDirect3DDevice9() == m_device)
            SetProcessDirect3DDevice9(nullptr);
        m_device->Release();
        m_device = nullptr;
    }
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = p.BackBufferHeight = 1;
    p.BackBufferFormat = D3DFMT_A8R8G8B8;
    p.BackBufferCount = 1;
    SelectMultisample(sampleCount, D3DFMT_A8R8G8B8, &p.MultiSampleType, &p.MultiSampleQuality);
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = nullptr;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = FALSE;
    // Direct3D 9 does not allow a lockable back buffer together with multisampling.
    p.Flags = p.MultiSampleType == 0 ? D3DPRESENTFLAG_LOCKABLE_BACKBUFFER : 0;
    p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    // The request is overwritten by what was found: 8 asked with only 4 supported leaves 4 here,
    // and the next CreateDevice starts its search from 4.
    sampleCount = int(p.MultiSampleType);
    const HRESULT hr = m_direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, GetDesktopWindow(),
                                                D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_FPU_PRESERVE, &p,
                                                &m_device);
    if (hr != D3D_OK || !m_device) {
        m_device = nullptr;
        NoteDeviceResult(hr);
        return false;
    }
    ++deviceGeneration;
    SetProcessDirect3DDevice9(m_device);
    return true;
}

void CD3D9Engine::SelectMultisample(int requested, D3DFORMAT format, DWORD* type, DWORD* quality)
{
    *type = 0;
    *quality = 0;
    // A count such as 6 has no option bit and gets no multisampling, rather than being halved to
    // 3.
    if (!m_direct3d || MultisampleOptionBit(requested) == 0)
        return;
    for (int candidate = requested; candidate >= 2; candidate /= 2) {
        DWORD levels = 0;
        if (m_direct3d->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, format, FALSE,
                                                   DWORD(candidate), &levels) == D3D_OK) {
            *type = DWORD(candidate);
            *quality = levels > 0 ? levels - 1 : 0;
            return;
        }
    }
}

// Width and height normally stay 0, which makes Direct3D take the client size of the window. If
// the display mode cannot be read the format stays 0, D3DFMT_UNKNOWN, which in windowed mode means
// the current display format.
void CD3D9Engine::FillPresentParameters(HWND window, D3DPRESENT_PARAMETERS& p, bool allowMultisampling)
{
    p = D3DPRESENT_PARAMETERS{};
    p.hDeviceWindow = window;
    p.BackBufferCount = 1;
    p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    p.Windowed = TRUE;
    D3DDISPLAYMODE mode{};
    if (m_direct3d && m_direct3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode) == D3D_OK)
        p.BackBufferFormat = mode.Format;
    if (sampleCount > 0 && allowMultisampling)
        SelectMultisample(sampleCount, p.BackBufferFormat, &p.MultiSampleType, &p.MultiSampleQuality);
    if (p.MultiSampleType != 0) {
        p.Flags = 0;
        // Multisampling works only with the discard effect. Without it the copy effect keeps the
        // back buffer's contents after a present.
        p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    } else {
        p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        p.SwapEffect = D3DSWAPEFFECT_COPY;
    }
    RECT client{};
    if (!GetClientRect(window, &client) || client.right - client.left == 0 || client.bottom - client.top == 0)
        p.BackBufferWidth = p.BackBufferHeight = 1;
}

bool CD3D9Engine::NoteDeviceResult(HRESULT hr)
{
    if (hr != D3DERR_DEVICELOST && hr != D3DERR_DEVICENOTRESET)
        return false;
    m_deviceLost = true;
    return true;
}

// Once the flag is set the device is no longer asked, so the answer stays true until CreateDevice
// clears the flag.
bool CD3D9Engine::IsDeviceLost()
{
    if (m_deviceLost || !m_device)
        return true;
    return NoteDeviceResult(m_device->TestCooperativeLevel());
}

void CD3D9Engine::ApplyDefaultStates()
{
    ApplyDefaultRenderStates(m_device, ambientColour);
}
