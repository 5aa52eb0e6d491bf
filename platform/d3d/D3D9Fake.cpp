#include <atomic>
#include <cstdio>
#include <mutex>

#include "platform/d3d/D3D9.h"

namespace hvn::d3d {

namespace {

std::mutex g_lock;
bool g_installed = false;
FakeDirect3D9Script g_script;
std::vector<std::string> g_log;

void Log(const std::string& line)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_log.push_back(line);
}

std::string Hex(HRESULT hr)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%x", static_cast<unsigned>(hr));
    return buffer;
}

HRESULT Next(std::deque<HRESULT>& queue)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (queue.empty())
        return D3D_OK;
    const HRESULT hr = queue.front();
    queue.pop_front();
    return hr;
}

// Reference counting shared by the two fakes; the object deletes itself at zero.
template <class Interface> struct Counted : Interface {
    std::atomic<ULONG> refs{1};
    const char* kind;
    explicit Counted(const char* k) : kind(k) {}
    virtual ~Counted() = default;
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (!IsEqualGUID(iid, IID_IUnknown))
            return E_NOINTERFACE;
        *object = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override
    {
        const ULONG left = --refs;
        Log(std::string("Release ") + kind + " " + std::to_string(left));
        if (left == 0)
            delete this;
        return left;
    }
};

struct FakeDevice final : Counted<IDirect3DDevice9> {
    FakeDevice() : Counted("device") {}
    HRESULT TestCooperativeLevel() override
    {
        std::deque<HRESULT>* q;
        {
            std::lock_guard<std::mutex> guard(g_lock);
            q = &g_script.cooperativeLevel;
        }
        const HRESULT hr = Next(*q);
        Log("TestCooperativeLevel -> " + Hex(hr));
        return hr;
    }
    HRESULT Reset(D3DPRESENT_PARAMETERS* p) override
    {
        if (!p)
            return D3DERR_INVALIDCALL;
        const HRESULT hr = Next(g_script.reset);
        Log("Reset " + std::to_string(p->BackBufferWidth) + "x" + std::to_string(p->BackBufferHeight) + " -> " + Hex(hr));
        return hr;
    }
    HRESULT Present(const RECT*, const RECT*, HWND, const void*) override
    {
        Log("Present");
        return D3D_OK;
    }
    HRESULT BeginScene() override
    {
        Log("BeginScene");
        return D3D_OK;
    }
    HRESULT EndScene() override
    {
        Log("EndScene");
        return D3D_OK;
    }
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) override
    {
        if (count && !rects)
            return D3DERR_INVALIDCALL;
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "Clear %u 0x%x 0x%08x %g %u", unsigned(count), unsigned(flags),
                      unsigned(colour), double(z), unsigned(stencil));
        Log(buffer);
        return D3D_OK;
    }
    HRESULT SetTransform(DWORD state, const D3DMATRIX* m) override
    {
        if (!m)
            return D3DERR_INVALIDCALL;
        Log("SetTransform " + std::to_string(state));
        return D3D_OK;
    }
    HRESULT SetMaterial(const D3DMATERIAL9* m) override
    {
        if (!m)
            return D3DERR_INVALIDCALL;
        Log("SetMaterial");
        return D3D_OK;
    }
    HRESULT SetRenderState(DWORD state, DWORD value) override
    {
        Log("SetRenderState " + std::to_string(state) + " " + std::to_string(value));
        return D3D_OK;
    }
    HRESULT SetTextureStageState(DWORD stage, DWORD type, DWORD value) override
    {
        Log("SetTextureStageState " + std::to_string(stage) + " " + std::to_string(type) + " " + std::to_string(value));
        return D3D_OK;
    }
    HRESULT SetClipPlane(DWORD index, const float* plane) override
    {
        if (!plane)
            return D3DERR_INVALIDCALL;
        Log("SetClipPlane " + std::to_string(index));
        return index < g_script.caps.MaxUserClipPlanes ? D3D_OK : D3DERR_INVALIDCALL;
    }
    HRESULT LightEnable(DWORD index, BOOL enable) override
    {
        Log("LightEnable " + std::to_string(index) + " " + std::to_string(enable));
        return D3D_OK;
    }
};

struct FakeDirect3D final : Counted<IDirect3D9> {
    FakeDirect3D() : Counted("direct3d") {}
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override
    {
        if (!mode || adapter != 0)
            return D3DERR_INVALIDCALL;
        std::lock_guard<std::mutex> guard(g_lock);
        *mode = g_script.mode;
        g_log.push_back("GetAdapterDisplayMode");
        return D3D_OK;
    }
    HRESULT CheckDeviceMultiSampleType(UINT adapter, DWORD, D3DFORMAT, BOOL, DWORD type, DWORD* quality) override
    {
        std::lock_guard<std::mutex> guard(g_lock);
        g_log.push_back("CheckDeviceMultiSampleType " + std::to_string(type));
        if (adapter != 0)
            return D3DERR_INVALIDCALL;
        for (const auto& [t, levels] : g_script.multisample)
            if (t == type) {
                if (quality)
                    *quality = levels;
                return D3D_OK;
            }
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT GetDeviceCaps(UINT adapter, DWORD, D3DCAPS9* caps) override
    {
        std::lock_guard<std::mutex> guard(g_lock);
        g_log.push_back("GetDeviceCaps");
        if (!caps || adapter != 0)
            return D3DERR_INVALIDCALL;
        if (g_script.capsResult != D3D_OK)
            return g_script.capsResult;
        *caps = g_script.caps;
        return D3D_OK;
    }
    HRESULT CreateDevice(UINT adapter, DWORD type, HWND, DWORD behaviour, D3DPRESENT_PARAMETERS* p,
                         IDirect3DDevice9** device) override
    {
        if (!device || !p)
            return D3DERR_INVALIDCALL;
        *device = nullptr;
        const HRESULT hr = Next(g_script.createDevice);
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "CreateDevice %u %u behaviour=0x%x -> ", adapter, unsigned(type),
                      unsigned(behaviour));
        Log(buffer + Hex(hr));
        if (hr == D3D_OK)
            *device = new FakeDevice;
        return hr;
    }
};

} // namespace

void InstallFakeDirect3D9(const FakeDirect3D9Script& script)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_script = script;
    g_installed = true;
    g_log.clear();
}

void RemoveFakeDirect3D9()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_installed = false;
}

bool FakeDirect3D9Installed()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_installed;
}

std::vector<std::string> FakeDirect3D9Log()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_log;
}

void ClearFakeDirect3D9Log()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_log.clear();
}

namespace detail {

IDirect3D9* Direct3DCreate9(UINT sdkVersion)
{
    if (!FakeDirect3D9Installed() || sdkVersion != D3D_SDK_VERSION)
        return nullptr;
    Log("Direct3DCreate9 " + std::to_string(sdkVersion));
    return new FakeDirect3D;
}

} // namespace detail

} // namespace hvn::d3d
