/*
 * Stands in for Direct3D 9 and 7 with heap memory and a text log, so that tests can read back
 * which calls were made and decide how they end. A script and the per-call failure queues sit in
 * globals shared by the objects. Direct3DCreate9 leads to FakeDirect3D, which makes a FakeDevice,
 * which in turn makes buffers, surfaces, textures, swap chains and state blocks; the Direct3D 7
 * chain runs in parallel through FakeDirect3D7. A creating call checks its pointers, takes the
 * scripted answer, logs the outcome and then hands out the object. Install the script first,
 * because installing clears the log and the queues.
 */
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <stdexcept>

#include "platform/com/ComCounted.h"
#include "platform/d3d/D3D7.h"
#include "platform/d3d/D3D9.h"
#include "platform/d3d/SurfaceDC.h"

// A const at namespace scope is private to its source file unless an extern declaration came
// before it. D3D7.h supplies that declaration for these identifiers, so it must stay included
// above them.
const IID IID_IDirect3DTnLHalDevice = {0xF5049E78, 0x4861, 0x11D2, {0xA4, 0x07, 0x00, 0xA0, 0xC9, 0x06, 0x29, 0xA8}};
const IID IID_IDirect3DHALDevice = {0x84E63DE0, 0x46AA, 0x11CF, {0x81, 0x6F, 0x00, 0x00, 0xC0, 0x20, 0x15, 0x6E}};
const IID IID_IDirect3DRefDevice = {0x50936643, 0x13E9, 0x11D1, {0x89, 0xAA, 0x00, 0xA0, 0xC9, 0x05, 0x41, 0x29}};
const IID IID_IDirect3DRGBDevice = {0xA4665C60, 0x2673, 0x11CF, {0xA3, 0x1A, 0x00, 0xAA, 0x00, 0xB9, 0x33, 0x56}};

namespace hvn::d3d {

namespace {

// This mutex is not recursive. Code that already holds it appends to g_log directly, as
// FakeDirect3D::GetDeviceCaps does, because calling Log, Failure, Next or NextBufferName there
// would lock it a second time.
std::mutex g_lock;
// Consulted by detail::Direct3DCreate9 through FakeDirect3D9Installed; CreateFakeDirect3DDevice9
// and the Direct3D 7 objects work without it.
bool g_installed = false;
// A copy of the test's script. Its createDevice, cooperativeLevel and reset queues are used up in
// place by Next, so they shrink as calls arrive while the test's own script stays as it was.
FakeDirect3D9Script g_script;
std::vector<std::string> g_log;
// Answers waiting under each call name, first in, first out. A queue that has run empty keeps its
// entry, which Failure treats like a missing one.
std::map<std::string, std::deque<HRESULT>> g_failures;
// How many more calls of that name are to raise; Failure counts it down.
std::map<std::string, int> g_throws;
// Atomic because Log tests it before taking g_lock.
std::atomic<bool> g_logging{true};
// Set apart from g_script: installing or removing the Direct3D 9 fake leaves it alone, so a test
// that changes it has to put it back itself.
FakeDirect3D7Script g_script7;
// One counter for all name prefixes, so a number is not reused between kinds: a vertex buffer vb1
// followed by an index buffer gives ib2, not ib1.
int g_nextBuffer = 1;

// Takes g_lock itself, so the caller must not hold it. With logging off the lock and the append
// are saved, but the caller has already built the text.
void Log(const std::string& line)
{
    if (!g_logging)
        return;
    std::lock_guard<std::mutex> guard(g_lock);
    g_log.push_back(line);
}

// The answer a test asked for the next call of that name, else success.
HRESULT Failure(const char* call)
{
    // A unique_lock, since the mutex is given up before the exception is built and raised.
    std::unique_lock<std::mutex> guard(g_lock);
    // Raising comes before failing, and a queued failure is not used up by it. With one throw and
    // one D3DERR_DEVICELOST asked for "DrawPrimitive", the first call raises, the second answers
    // 0x88760868 and the third succeeds.
    if (const auto it = g_throws.find(call); it != g_throws.end() && it->second > 0) {
        --it->second;
        guard.unlock();
        throw std::runtime_error(std::string("fake Direct3D: ") + call + " throws");
    }
    if (g_failures.empty())
        return D3D_OK;
    const auto it = g_failures.find(call);
    if (it == g_failures.end() || it->second.empty())
        return D3D_OK;
    // The queued value is handed back unexamined, so D3D_OK can be queued to let calls through:
    // two D3D_OK entries and then an error make the third call fail.
    const HRESULT hr = it->second.front();
    it->second.pop_front();
    return hr;
}

// Locks g_lock. Callers ask for a name once the call is known to succeed, so a failed creation
// leaves no gap in the numbering.
std::string NextBufferName(const char* prefix)
{
    std::lock_guard<std::mutex> guard(g_lock);
    return prefix + std::to_string(g_nextBuffer++);
}

// The cast to unsigned prints a failure as its eight hex digits, such as 0x8876086c, and success
// as 0x0. The longest text is ten characters and the terminator, which fits the 16 bytes.
std::string Hex(HRESULT hr)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%x", static_cast<unsigned>(hr));
    return buffer;
}

// Takes the next scripted answer off the queue. The queue lives in g_script, so the lock is taken
// here and the caller must not be holding it.
HRESULT Next(std::deque<HRESULT>& queue)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (queue.empty())
        return D3D_OK;
    const HRESULT hr = queue.front();
    queue.pop_front();
    return hr;
}

// The name every object of the fakes logs under.
struct Named {
    // The whole name as it appears in the log, number included ("vb3"), or a fixed word such as
    // "device" for objects that are not numbered.
    std::string kind;
    explicit Named(std::string k) : kind(std::move(k)) {}
    virtual ~Named() = default;
};

// Reference counting shared by the two fakes; the object deletes itself at zero.
template <class Interface> struct Counted : hvn::com::Counted<Interface>, Named {
    explicit Counted(std::string k) : Named(std::move(k)) {}
    // Logs the count it is given, so "Release vb1 0" marks the end of vb1 and a higher number
    // shows that references remain.
    void Released(ULONG left) override { Log("Release " + kind + " " + std::to_string(left)); }
};

// Heap memory behind every buffer of the fakes, found again by FakeDirect3DBufferData.
struct BufferStore {
    // Lock and FakeDirect3DBufferData hand out pointers into this vector, so it must not change
    // size once the object has been given to the caller.
    std::vector<unsigned char> bytes;
    // One lock at a time: LockStore refuses a second one until UnlockStore has cleared this.
    bool locked = false;
    virtual ~BufferStore() = default;
};

// One lock for all buffer kinds: `call` names the failure a test can ask for.
HRESULT LockStore(BufferStore& store, const std::string& name, const char* call, UINT offset, UINT size,
                  void** data, DWORD flags)
{
    // Checked ahead of Failure, so a call with a null pointer neither spends a queued failure nor
    // leaves a log line.
    if (!data)
        return D3DERR_INVALIDCALL;
    *data = nullptr;
    HRESULT hr = Failure(call);
    // The offset is compared first, so the subtraction cannot wrap, and no sum of offset and size
    // is formed that could overflow. In a 64-byte buffer, offset 48 with size 16 passes, while
    // size 32 is refused because only 16 bytes are left. Size 0 passes for any offset up to the
    // end; the surface, texture and Direct3D 7 locks use it to mean the whole store.
    if (hr == D3D_OK && (offset > store.bytes.size() || size > store.bytes.size() - offset || store.locked))
        hr = D3DERR_INVALIDCALL;
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, " %u %u 0x%x -> ", unsigned(offset), unsigned(size), unsigned(flags));
    // Written before the failure return, so refused locks show in the log together with their
    // code.
    Log("Lock " + name + buffer + Hex(hr));
    if (hr != D3D_OK)
        return hr;
    // Set on success alone; a refused lock needs no Unlock.
    store.locked = true;
    *data = store.bytes.data() + offset;
    return D3D_OK;
}

// Logs before checking, so an Unlock without a matching Lock is still visible in the log, although
// it answers D3DERR_INVALIDCALL.
HRESULT UnlockStore(BufferStore& store, const std::string& name)
{
    Log("Unlock " + name);
    if (!store.locked)
        return D3DERR_INVALIDCALL;
    store.locked = false;
    return D3D_OK;
}

// The Lock methods of the buffer kinds differ in the failure name they pass, which lets a test
// fail vertex locks and leave index locks working.
struct FakeVertexBuffer9 final : Counted<IDirect3DVertexBuffer9>, BufferStore {
    explicit FakeVertexBuffer9(std::string name) : Counted(std::move(name)) {}
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override
    {
        return LockStore(*this, kind, "LockVertexBuffer", offset, size, data, flags);
    }
    HRESULT Unlock() override { return UnlockStore(*this, kind); }
};

struct FakeIndexBuffer9 final : Counted<IDirect3DIndexBuffer9>, BufferStore {
    explicit FakeIndexBuffer9(std::string name) : Counted(std::move(name)) {}
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override
    {
        return LockStore(*this, kind, "LockIndexBuffer", offset, size, data, flags);
    }
    HRESULT Unlock() override { return UnlockStore(*this, kind); }
};

// A new zeroed buffer of `length` bytes named after `prefix`, logged as `logged` plus its
// name or the failure; what a test asked `call` to answer comes first.
template <class Fake, class Interface>
HRESULT MakeBuffer(const char* call, const char* prefix, const std::string& logged, size_t length, Interface** out)
{
    // Without a place for the result, nothing is logged and no queued failure is spent.
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    HRESULT hr = Failure(call);
    // Length 0 is refused. This is also where a Direct3D 7 vertex format that
    // FakeDirect3D7::VertexSize does not know ends up, since its size comes out as 0.
    if (hr == D3D_OK && length == 0)
        hr = D3DERR_INVALIDCALL;
    // A number is drawn for a success only, so the names a test expects do not shift when it makes
    // an earlier creation fail.
    const std::string name = hr == D3D_OK ? NextBufferName(prefix) : std::string();
    Log(logged + (hr == D3D_OK ? name : Hex(hr)));
    if (hr != D3D_OK)
        return hr;
    // The new object starts with one reference, which passes to the caller through the out
    // pointer.
    auto* made = new Fake(name);
    made->bytes.assign(length, 0);
    *out = made;
    return D3D_OK;
}

std::string NameOf(IUnknown* object)
{
    if (!object)
        return "null";
    // The interface and Named are separate bases of the same object, so this is a sideways cast,
    // which dynamic_cast resolves at run time. It yields null for an object that these fakes did
    // not make.
    if (auto* named = dynamic_cast<Named*>(object))
        return named->kind;
    return "foreign";
}

// Pixels of a surface or of a texture's first level, 0xAARRGGBB row by row.
struct FakePixels : BufferStore {
    UINT width = 0, height = 0;
    // Each pixel takes four bytes whatever format was asked for, so 16 by 16 gives 1024 bytes.
    // Widening to size_t before multiplying keeps large sizes from wrapping in 32 bits.
    void Size(UINT w, UINT h)
    {
        width = w, height = h;
        bytes.assign(size_t(w) * h * 4, 0);
    }
    // Points into `bytes`, so the pointer goes stale if Size is called again.
    uint32_t* Pixels() { return reinterpret_cast<uint32_t*>(bytes.data()); }
};

struct FakeSurface9 final : Counted<IDirect3DSurface9>, FakePixels {
    D3DSURFACE_DESC desc{};
    // Holds a device context between GetDC and ReleaseDC; a null dc.dc means that none is out.
    SurfaceDC dc;

    FakeSurface9(std::string name, UINT w, UINT h, D3DFORMAT format, DWORD pool, DWORD multisample)
        : Counted(std::move(name))
    {
        Size(w, h);
        desc = {format, 1, 0, pool, multisample, 0, w, h};
    }
    // A surface destroyed before ReleaseDC still gives up its context here; what was drawn on it
    // is not copied back.
    ~FakeSurface9() override { dc.Close(); }
    HRESULT GetDesc(D3DSURFACE_DESC* out) override
    {
        if (!out)
            return D3DERR_INVALIDCALL;
        *out = desc;
        return D3D_OK;
    }
    HRESULT GetDC(HDC* out) override
    {
        if (!out)
            return D3DERR_INVALIDCALL;
        *out = nullptr;
        HRESULT hr = Failure("GetDC");
        // A context works on a copy of the pixels and a lock on the pixels themselves. Allowing
        // both at once would let ReleaseDC overwrite what was written through the lock.
        if (hr == D3D_OK && (dc.dc || locked))
            hr = D3DERR_INVALIDCALL;
        Log("GetDC " + kind + " -> " + Hex(hr));
        if (hr != D3D_OK)
            return hr;
        if (!dc.Open(int(width), int(height)))
            return E_OUTOFMEMORY;
        // Brings the current pixels into the context, so that drawing adds to what the surface
        // already shows.
        std::copy(Pixels(), Pixels() + size_t(width) * height, dc.bits);
        *out = dc.dc;
        return D3D_OK;
    }
    HRESULT ReleaseDC(HDC given) override
    {
        Log("ReleaseDC " + kind);
        // Takes back the very handle GetDC gave out; a second ReleaseDC finds none open and is
        // refused.
        if (!dc.dc || given != dc.dc)
            return D3DERR_INVALIDCALL;
        // The order matters: flush the drawing, copy the bits into the surface, and then close the
        // context that owns those bits.
        dc.Flush();
        std::copy(dc.bits, dc.bits + size_t(width) * height, Pixels());
        dc.Close();
        return D3D_OK;
    }
    // The rectangle is not looked at: pBits is the first pixel of the whole surface and the pitch
    // spans a whole row.
    HRESULT LockRect(D3DLOCKED_RECT* out, const RECT*, DWORD flags) override
    {
        if (!out)
            return D3DERR_INVALIDCALL;
        void* data = nullptr;
        // While a context is out, the lock is refused here without reaching LockStore, so it
        // leaves no log line and spends no queued "LockSurface" failure.
        const HRESULT hr = dc.dc ? D3DERR_INVALIDCALL : LockStore(*this, kind, "LockSurface", 0, 0, &data, flags);
        // Null when the lock was refused, because `data` is then still unset. The pitch is in
        // bytes: a surface 32 pixels wide gives 128.
        out->pBits = data;
        out->Pitch = INT(width * 4);
        return hr;
    }
    HRESULT UnlockRect() override { return UnlockStore(*this, kind); }
};

struct FakeSwapChain9 final : Counted<IDirect3DSwapChain9> {
    // Owned: the chain takes over the reference the surface was created with and drops it in its
    // destructor. A caller that still holds the back buffer keeps it alive beyond the chain.
    FakeSurface9* back;
    explicit FakeSwapChain9(std::string name, FakeSurface9* backBuffer) : Counted(std::move(name)), back(backBuffer) {}
    ~FakeSwapChain9() override { back->Release(); }
    // Moves no pixels. A null rectangle is logged as four zeros, which reads the same as an empty
    // one.
    HRESULT Present(const RECT* source, const RECT* dest, HWND, const void*, DWORD flags) override
    {
        const HRESULT hr = Failure("Present");
        char buffer[128];
        const RECT s = source ? *source : RECT{}, d = dest ? *dest : RECT{};
        std::snprintf(buffer, sizeof buffer, "Present %s %ld %ld %ld %ld to %ld %ld %ld %ld 0x%x -> ", kind.c_str(),
                      long(s.left), long(s.top), long(s.right), long(s.bottom), long(d.left), long(d.top),
                      long(d.right), long(d.bottom), unsigned(flags));
        Log(buffer + Hex(hr));
        return hr;
    }
    HRESULT GetBackBuffer(UINT index, DWORD, IDirect3DSurface9** out) override
    {
        // There is a single back buffer, so an index other than 0 is refused, whatever
        // BackBufferCount asked for.
        if (!out || index != 0)
            return D3DERR_INVALIDCALL;
        // The caller gets a reference of its own and must release it.
        back->AddRef();
        *out = back;
        return D3D_OK;
    }
};

// Holds the first level alone, however many levels CreateTexture was asked for; the level methods
// refuse the others.
struct FakeTexture9 final : Counted<IDirect3DTexture9>, FakePixels {
    D3DSURFACE_DESC desc{};
    FakeTexture9(std::string name, UINT w, UINT h, D3DFORMAT format, DWORD pool) : Counted(std::move(name))
    {
        Size(w, h);
        desc = {format, D3DRTYPE_TEXTURE, 0, pool, 0, 0, w, h};
    }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* out) override
    {
        if (!out || level != 0)
            return D3DERR_INVALIDCALL;
        *out = desc;
        return D3D_OK;
    }
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* out, const RECT*, DWORD flags) override
    {
        if (!out || level != 0)
            return D3DERR_INVALIDCALL;
        void* data = nullptr;
        // Size 0 locks the whole level, and the rectangle is ignored as it is for a surface.
        const HRESULT hr = LockStore(*this, kind, "LockTexture", 0, 0, &data, flags);
        out->pBits = data;
        out->Pitch = INT(width * 4);
        return hr;
    }
    HRESULT UnlockRect(UINT level) override { return level == 0 ? UnlockStore(*this, kind) : D3DERR_INVALIDCALL; }
};

// What a device keeps of its state, also recorded whole by a state block.
struct DeviceState9 {
    // Keys appear once a state is set. A missing key reads as 0 here and as the identity matrix in
    // `transforms`.
    std::map<DWORD, DWORD> renderStates;
    std::map<DWORD, D3DMATRIX> transforms;
    std::map<std::pair<DWORD, DWORD>, DWORD> stageStates, samplerStates;
    // These pointers are stored and copied with the state but not followed in this code, which is
    // why no reference is taken.
    std::map<DWORD, IDirect3DBaseTexture9*> textures; // not counted
    // All zeros until SetViewport. FakeDevice::Clear takes a zero width or height to mean the full
    // extent of the target.
    D3DVIEWPORT9 viewport{};
    D3DMATERIAL9 material{};
};

// The state calls both devices share, kept and logged alike.
template <class Interface> struct StateCalls : Counted<Interface> {
    using Counted<Interface>::Counted;
    HRESULT SetRenderState(DWORD which, DWORD value) override
    {
        // State numbers and values are accepted unchecked; the last value set wins.
        state.renderStates[which] = value;
        Log("SetRenderState " + std::to_string(which) + " " + std::to_string(value));
        return D3D_OK;
    }
    HRESULT GetRenderState(DWORD which, DWORD* value) override
    {
        if (!value)
            return D3DERR_INVALIDCALL;
        // Looks the state up without inserting, so asking for one that was not set answers 0 and
        // leaves the map as it was.
        const auto it = state.renderStates.find(which);
        *value = it == state.renderStates.end() ? 0 : it->second;
        Log("GetRenderState " + std::to_string(which));
        return D3D_OK;
    }
    HRESULT SetTransform(DWORD which, const D3DMATRIX* m) override
    {
        if (!m)
            return D3DERR_INVALIDCALL;
        state.transforms[which] = *m;
        Log("SetTransform " + std::to_string(which));
        return D3D_OK;
    }
    HRESULT GetTransform(DWORD which, D3DMATRIX* m) override
    {
        if (!m)
            return D3DERR_INVALIDCALL;
        const auto it = state.transforms.find(which);
        *m = it == state.transforms.end() ? D3DMATRIX{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}
                                          : it->second;
        Log("GetTransform " + std::to_string(which));
        return D3D_OK;
    }
    HRESULT SetMaterial(const D3DMATERIAL9* m) override
    {
        if (!m)
            return D3DERR_INVALIDCALL;
        state.material = *m;
        Log("SetMaterial");
        return D3D_OK;
    }
    HRESULT GetMaterial(D3DMATERIAL9* m) override
    {
        if (!m)
            return D3DERR_INVALIDCALL;
        *m = state.material;
        Log("GetMaterial");
        return D3D_OK;
    }
    // Logged but not stored, so there is no record of which lights are on apart from the log.
    HRESULT LightEnable(DWORD index, BOOL enable) override
    {
        Log("LightEnable " + std::to_string(index) + " " + std::to_string(enable));
        return D3D_OK;
    }
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override
    {
        if (!light)
            return D3DERR_INVALIDCALL;
        // Kept by index outside `state`, so DeviceState9 and the state blocks built from it do not
        // carry lights.
        lights[index] = *light;
        char buffer[160];
        std::snprintf(buffer, sizeof buffer, "SetLight %u type=%u diffuse=%g,%g,%g specular=%g,%g,%g dir=%g,%g,%g",
                      unsigned(index), unsigned(light->Type), double(light->Diffuse.r), double(light->Diffuse.g),
                      double(light->Diffuse.b), double(light->Specular.r), double(light->Specular.g),
                      double(light->Specular.b), double(light->Direction.x), double(light->Direction.y),
                      double(light->Direction.z));
        Log(buffer);
        return D3D_OK;
    }
    // Reading a stage and type that were not set adds the pair with the value 0, which is also the
    // answer given.
    HRESULT GetTextureStageState(DWORD stage, DWORD type, DWORD* value) override
    {
        if (!value)
            return D3DERR_INVALIDCALL;
        *value = state.stageStates[{stage, type}];
        Log("GetTextureStageState " + std::to_string(stage) + " " + std::to_string(type));
        return D3D_OK;
    }
    HRESULT SetTextureStageState(DWORD stage, DWORD type, DWORD value) override
    {
        state.stageStates[{stage, type}] = value;
        Log("SetTextureStageState " + std::to_string(stage) + " " + std::to_string(type) + " " + std::to_string(value));
        return D3D_OK;
    }
    HRESULT SetClipPlane(DWORD index, const float* plane) override
    {
        if (!plane)
            return D3DERR_INVALIDCALL;
        Log("SetClipPlane " + std::to_string(index));
        // The plane itself is not kept. With the default limit of 6, index 5 is accepted and index
        // 6 refused, and either way the call has already been logged.
        return index < g_script.caps.MaxUserClipPlanes ? D3D_OK : D3DERR_INVALIDCALL;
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

    // Open to the rest of the file: FakeStateBlock9::Apply replaces it whole, and
    // FakeDirect3DRenderState reads it without leaving a log line.
    DeviceState9 state;
    std::map<DWORD, D3DLIGHT9> lights;
};

// The state block needs the device type and the device creates state blocks, so the type is
// announced here and Apply is defined once FakeDevice is complete.
struct FakeDevice;

struct FakeStateBlock9 final : Counted<IDirect3DStateBlock9> {
    // Not counted: the device must outlive the block, because Apply writes through this pointer.
    FakeDevice* device;
    // A copy taken when the block was made; later changes to the device do not reach it.
    DeviceState9 state;
    FakeStateBlock9(std::string name, FakeDevice* d, DeviceState9 s)
        : Counted(std::move(name)), device(d), state(std::move(s))
    {
    }
    HRESULT Apply() override;
};

struct FakeDevice final : StateCalls<IDirect3DDevice9> {
    FakeDevice() : StateCalls("device") {}
    HRESULT TestCooperativeLevel() override
    {
        // The inner scope ends the lock before Next runs, because Next locks the same mutex.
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
        // The answer comes from the script's own queue, not from FailFakeDirect3DCall. The
        // device's state, buffers and surfaces stay as they are whether the reset succeeds or
        // fails.
        const HRESULT hr = Next(g_script.reset);
        Log("Reset " + std::to_string(p->BackBufferWidth) + "x" + std::to_string(p->BackBufferHeight) + " -> " + Hex(hr));
        return hr;
    }
    HRESULT Present(const RECT*, const RECT*, HWND, const void*) override
    {
        // Does not ask Failure, so a failure queued for "Present" waits for a swap chain's
        // Present.
        Log("Present");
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
        // The colour lands on the render target inside the viewport (the whole target
        // before a viewport is set).
        if ((flags & D3DCLEAR_TARGET) && target && !target->locked) {
            // Clips the viewport to the target. With X 10 and Width 50 on a target 40 wide,
            // columns 10 to 39 are filled; with X 60 both ends clamp to 40 and nothing is. The two
            // directions are decided separately, so Width 0 means full width even if Height is
            // set.
            const D3DVIEWPORT9& v = state.viewport;
            const UINT x1 = v.Width ? std::min(v.X, target->width) : 0, y1 = v.Height ? std::min(v.Y, target->height) : 0;
            const UINT x2 = v.Width ? std::min(v.X + v.Width, target->width) : target->width;
            const UINT y2 = v.Height ? std::min(v.Y + v.Height, target->height) : target->height;
            // Goes row by row, since a viewport narrower than the target leaves gaps between the
            // rows in memory.
            for (UINT y = y1; y < y2; ++y)
                std::fill(target->Pixels() + size_t(y) * target->width + x1,
                          target->Pixels() + size_t(y) * target->width + x2, colour);
        }
        return D3D_OK;
    }
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, DWORD pool, IDirect3DVertexBuffer9** out,
                               void*) override
    {
        char call[96];
        // Ends in an arrow so that MakeBuffer can add the name or the error: 96 bytes with usage
        // 0x208, format 0x42 and pool 0 log as "CreateVertexBuffer 96 0x208 0x42 0 -> vb1".
        std::snprintf(call, sizeof call, "CreateVertexBuffer %u 0x%x 0x%x %u -> ", unsigned(length), unsigned(usage),
                      unsigned(fvf), unsigned(pool));
        return MakeBuffer<FakeVertexBuffer9>("CreateVertexBuffer", "vb", call, length, out);
    }
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, DWORD pool, IDirect3DIndexBuffer9** out,
                              void*) override
    {
        char call[96];
        std::snprintf(call, sizeof call, "CreateIndexBuffer %u 0x%x %u %u -> ", unsigned(length), unsigned(usage),
                      unsigned(format), unsigned(pool));
        return MakeBuffer<FakeIndexBuffer9>("CreateIndexBuffer", "ib", call, length, out);
    }
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override
    {
        // The log line is the sole trace; the device does not remember or hold the buffer.
        Log("SetStreamSource " + std::to_string(stream) + " " + NameOf(buffer) + " " + std::to_string(offset) + " " +
            std::to_string(stride));
        return D3D_OK;
    }
    HRESULT SetFVF(DWORD fvf) override
    {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "SetFVF 0x%03x", unsigned(fvf));
        Log(buffer);
        return D3D_OK;
    }
    HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) override
    {
        Log("SetIndices " + NameOf(buffer));
        return D3D_OK;
    }
    HRESULT DrawPrimitive(DWORD type, UINT start, UINT count) override
    {
        // Asked before logging, so a call made to raise leaves no line. A success logs bare, as
        // "DrawPrimitive 4 0 12", and a failure adds its code after an arrow. Nothing is
        // rasterised.
        const HRESULT hr = Failure("DrawPrimitive");
        Log("DrawPrimitive " + std::to_string(type) + " " + std::to_string(start) + " " + std::to_string(count) +
            (hr == D3D_OK ? "" : " -> " + Hex(hr)));
        return hr;
    }
    HRESULT DrawIndexedPrimitive(DWORD type, INT base, UINT minIndex, UINT vertices, UINT startIndex,
                                 UINT count) override
    {
        const HRESULT hr = Failure("DrawIndexedPrimitive");
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "DrawIndexedPrimitive %u %d %u %u %u %u", unsigned(type), int(base),
                      unsigned(minIndex), unsigned(vertices), unsigned(startIndex), unsigned(count));
        Log(buffer + (hr == D3D_OK ? std::string() : " -> " + Hex(hr)));
        return hr;
    }
    HRESULT SetViewport(const D3DVIEWPORT9* v) override
    {
        if (!v)
            return D3DERR_INVALIDCALL;
        // Clear reads this later to decide which part of the target takes the colour.
        state.viewport = *v;
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "SetViewport %u %u %u %u %g %g", unsigned(v->X), unsigned(v->Y),
                      unsigned(v->Width), unsigned(v->Height), double(v->MinZ), double(v->MaxZ));
        Log(buffer);
        return D3D_OK;
    }
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override
    {
        const HRESULT hr = Failure("SetTexture");
        // A failed call leaves the texture that was set on the stage before.
        if (hr == D3D_OK)
            state.textures[stage] = texture;
        Log("SetTexture " + std::to_string(stage) + " " + NameOf(texture) + (hr == D3D_OK ? "" : " -> " + Hex(hr)));
        return hr;
    }
    HRESULT SetSamplerState(DWORD sampler, DWORD type, DWORD value) override
    {
        state.samplerStates[{sampler, type}] = value;
        Log("SetSamplerState " + std::to_string(sampler) + " " + std::to_string(type) + " " + std::to_string(value));
        return D3D_OK;
    }
    HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* p, IDirect3DSwapChain9** out) override
    {
        if (!p || !out)
            return D3DERR_INVALIDCALL;
        *out = nullptr;
        UINT w = p->BackBufferWidth, h = p->BackBufferHeight;
        RECT client{};
        // A zero side is taken from the window's client area and a given side is kept: 0 by 200 on
        // a 640 by 480 client gives 640 by 200. The minimum of 1 lets a window with an empty
        // client area still get a chain. If the window cannot be asked, the zero remains and the
        // call is refused below.
        if ((w == 0 || h == 0) && ::GetClientRect(p->hDeviceWindow, &client)) {
            w = w ? w : UINT(std::max<LONG>(client.right - client.left, 1));
            h = h ? h : UINT(std::max<LONG>(client.bottom - client.top, 1));
        }
        HRESULT hr = Failure("CreateAdditionalSwapChain");
        if (hr == D3D_OK && (w == 0 || h == 0))
            hr = D3DERR_INVALIDCALL;
        // The chain draws its number before its back buffer does, so a first chain is sc1 and its
        // surface sf2.
        const std::string name = hr == D3D_OK ? NextBufferName("sc") : std::string();
        char buffer[160];
        std::snprintf(buffer, sizeof buffer, "CreateAdditionalSwapChain %ux%u fmt=%u ms=%u q=%u swap=%u flags=0x%x -> ",
                      unsigned(w), unsigned(h), unsigned(p->BackBufferFormat), unsigned(p->MultiSampleType),
                      unsigned(p->MultiSampleQuality), unsigned(p->SwapEffect), unsigned(p->Flags));
        Log(buffer + (hr == D3D_OK ? name : Hex(hr)));
        if (hr != D3D_OK)
            return hr;
        // The creation reference goes straight to the chain, so there is no Release here.
        auto* back = new FakeSurface9(NextBufferName("sf"), w, h, p->BackBufferFormat, D3DPOOL_DEFAULT,
                                      p->MultiSampleType);
        *out = new FakeSwapChain9(name, back);
        return D3D_OK;
    }
    // Shared by both kinds of surface creation. `call` is the name a failure is looked up under as
    // well as the start of the log line, so the two cannot drift apart.
    HRESULT MakeSurface(const char* call, UINT w, UINT h, D3DFORMAT format, DWORD pool, DWORD ms,
                        IDirect3DSurface9** out)
    {
        if (!out)
            return D3DERR_INVALIDCALL;
        *out = nullptr;
        HRESULT hr = Failure(call);
        // A surface without pixels is refused, and the refusal is logged with its code.
        if (hr == D3D_OK && (w == 0 || h == 0))
            hr = D3DERR_INVALIDCALL;
        const std::string name = hr == D3D_OK ? NextBufferName("sf") : std::string();
        char buffer[128];
        std::snprintf(buffer, sizeof buffer, "%s %ux%u fmt=%u pool=%u ms=%u -> ", call, unsigned(w), unsigned(h),
                      unsigned(format), unsigned(pool), unsigned(ms));
        Log(buffer + (hr == D3D_OK ? name : Hex(hr)));
        if (hr == D3D_OK)
            *out = new FakeSurface9(name, w, h, format, pool, ms);
        return hr;
    }
    HRESULT CreateDepthStencilSurface(UINT w, UINT h, D3DFORMAT format, DWORD ms, DWORD, BOOL,
                                      IDirect3DSurface9** out, void*) override
    {
        return MakeSurface("CreateDepthStencilSurface", w, h, format, D3DPOOL_DEFAULT, ms, out);
    }
    HRESULT CreateOffscreenPlainSurface(UINT w, UINT h, D3DFORMAT format, DWORD pool, IDirect3DSurface9** out,
                                        void*) override
    {
        return MakeSurface("CreateOffscreenPlainSurface", w, h, format, pool, 0, out);
    }
    HRESULT CreateTexture(UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT format, DWORD pool,
                          IDirect3DTexture9** out, void*) override
    {
        if (!out)
            return D3DERR_INVALIDCALL;
        *out = nullptr;
        HRESULT hr = Failure("CreateTexture");
        // The limits come from the installed script's caps: with the default of 4096, a width of
        // 4096 is accepted and 4097 refused.
        if (hr == D3D_OK && (w == 0 || h == 0 || w > g_script.caps.MaxTextureWidth || h > g_script.caps.MaxTextureHeight))
            hr = D3DERR_INVALIDCALL;
        const std::string name = hr == D3D_OK ? NextBufferName("tex") : std::string();
        char buffer[128];
        std::snprintf(buffer, sizeof buffer, "CreateTexture %ux%u levels=%u usage=0x%x fmt=%u pool=%u -> ",
                      unsigned(w), unsigned(h), unsigned(levels), unsigned(usage), unsigned(format), unsigned(pool));
        Log(buffer + (hr == D3D_OK ? name : Hex(hr)));
        // The level count and usage have been logged but do not reach the texture, which has one
        // level and reports usage 0.
        if (hr == D3D_OK)
            *out = new FakeTexture9(name, w, h, format, pool);
        return hr;
    }
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override
    {
        if (index != 0 || !surface)
            return D3DERR_INVALIDCALL;
        // Null for a surface of another make; the call still succeeds, and Clear then logs without
        // filling anything.
        target = dynamic_cast<FakeSurface9*>(surface);
        Log("SetRenderTarget " + std::to_string(index) + " " + NameOf(surface));
        return D3D_OK;
    }
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override
    {
        Log("SetDepthStencilSurface " + NameOf(surface));
        return D3D_OK;
    }
    // Whole surfaces only; the sizes agree for the program's copies.
    HRESULT StretchRect(IDirect3DSurface9* source, const RECT*, IDirect3DSurface9* dest, const RECT*,
                        DWORD filter) override
    {
        Log("StretchRect " + NameOf(source) + " " + NameOf(dest) + " " + std::to_string(filter));
        // The rectangles and the filter have no effect on the copy, so surfaces of different sizes
        // are refused rather than scaled.
        return CopyPixels(source, dest);
    }
    HRESULT GetRenderTargetData(IDirect3DSurface9* source, IDirect3DSurface9* dest) override
    {
        // Logged before the failure is looked up, so a call that fails or raises still leaves this
        // line, without its code.
        Log("GetRenderTargetData " + NameOf(source) + " " + NameOf(dest));
        if (const HRESULT hr = Failure("GetRenderTargetData"))
            return hr;
        return CopyPixels(source, dest);
    }
    HRESULT CreateStateBlock(DWORD type, IDirect3DStateBlock9** out) override
    {
        if (!out)
            return D3DERR_INVALIDCALL;
        const std::string name = NextBufferName("sb");
        // The type is logged and nothing more: the whole of `state` is copied whichever type is
        // asked for.
        Log("CreateStateBlock " + std::to_string(type) + " -> " + name);
        *out = new FakeStateBlock9(name, this, state);
        return D3D_OK;
    }

    static HRESULT CopyPixels(IDirect3DSurface9* source, IDirect3DSurface9* dest)
    {
        auto* from = dynamic_cast<FakeSurface9*>(source);
        auto* to = dynamic_cast<FakeSurface9*>(dest);
        // Refuses foreign surfaces, unequal sizes and a destination in use. Copying while the
        // destination's context is open would be undone by ReleaseDC, which writes back the older
        // pixels that the context started from.
        if (!from || !to || from->width != to->width || from->height != to->height || to->locked || to->dc.dc)
            return D3DERR_INVALIDCALL;
        // Both vectors have the same length because the sizes agree, so the destination keeps its
        // dimensions.
        to->bytes = from->bytes;
        return D3D_OK;
    }

    FakeSurface9* target = nullptr; // not counted: the program keeps its targets alive
};

HRESULT FakeStateBlock9::Apply()
{
    Log("Apply " + kind);
    // Replaces everything at once: a render state first set after the block was made is gone again
    // and reads as 0. The render target is not part of it, and no line is logged for the single
    // states.
    device->state = state;
    return D3D_OK;
}

// ---- Direct3D 7 ----

struct FakeDevice7;

struct FakeVertexBuffer7 final : Counted<IDirect3DVertexBuffer7>, BufferStore {
    explicit FakeVertexBuffer7(std::string name) : Counted(std::move(name)) {}
    HRESULT Lock(DWORD flags, void** data, DWORD* size) override
    {
        // Offset and size 0 lock the whole buffer. LockStore has already nulled or filled `data`,
        // so the size is all that is left to report, and it may be null if the caller does not
        // want it.
        const HRESULT hr = LockStore(*this, kind, "LockVertexBuffer7", 0, 0, data, flags);
        if (hr == D3D_OK && size)
            *size = DWORD(bytes.size());
        return hr;
    }
    HRESULT Unlock() override { return UnlockStore(*this, kind); }
    HRESULT Optimize(IDirect3DDevice7* device, DWORD flags) override
    {
        Log("Optimize " + kind + (device ? " device " : " null ") + std::to_string(flags));
        // Leaves the vertices untouched; it answers success when a device is given and the buffer
        // is not locked.
        return device && !locked ? D3D_OK : D3DERR_INVALIDCALL;
    }
};

struct FakeDevice7 final : StateCalls<IDirect3DDevice7> {
    FakeDevice7() : StateCalls("device7") {}
    ~FakeDevice7() override
    {
        // Balances the reference taken in SetRenderTarget or FakeDirect3D7::CreateDevice. A device
        // from CreateFakeDirect3D7 starts without a target.
        if (target)
            target->Release();
    }
    HRESULT SetRenderTarget(IDirectDrawSurface7* surface, DWORD) override
    {
        if (!surface)
            return D3DERR_INVALIDCALL;
        const HRESULT hr = Failure("SetRenderTarget7");
        Log("SetRenderTarget7 -> " + Hex(hr));
        if (hr != D3D_OK)
            return hr;
        // The new surface is referenced before the old one is released, so setting the current
        // target again cannot drop its last reference in between.
        surface->AddRef();
        if (target)
            target->Release();
        target = surface;
        return D3D_OK;
    }
    HRESULT SetViewport(D3DVIEWPORT7* v) override
    {
        if (!v)
            return D3DERR_INVALIDCALL;
        const HRESULT hr = Failure("SetViewport7");
        viewport = *v;
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "SetViewport7 %u %u %u %u %g %g -> ", unsigned(v->dwX), unsigned(v->dwY),
                      unsigned(v->dwWidth), unsigned(v->dwHeight), double(v->dvMinZ), double(v->dvMaxZ));
        Log(buffer + Hex(hr));
        return hr;
    }
    HRESULT Clear(DWORD count, D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) override
    {
        if (count && !rects)
            return D3DERR_INVALIDCALL;
        const HRESULT hr = Failure("Clear7");
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "Clear7 %u 0x%x 0x%08x %g %u -> ", unsigned(count), unsigned(flags),
                      unsigned(colour), double(z), unsigned(stencil));
        Log(buffer + Hex(hr));
        if (hr == D3D_OK && (flags & D3DCLEAR_TARGET) && target) {
            // The fill goes through the target's own Blt, so the colour ends up in the DirectDraw
            // surface, where the program can read it back.
            DDBLTFX fx{sizeof(DDBLTFX), colour};
            // With count 0 the loop still runs once, on the viewport. A viewport at 10,20
            // measuring 100 by 50 becomes the rectangle 10,20 to 110,70, as the right and bottom
            // edges are exclusive.
            for (DWORD i = 0; i < std::max<DWORD>(count, 1); ++i) {
                RECT r = count ? RECT{rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2}
                               : RECT{LONG(viewport.dwX), LONG(viewport.dwY), LONG(viewport.dwX + viewport.dwWidth),
                                      LONG(viewport.dwY + viewport.dwHeight)};
                target->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL, &fx);
            }
        }
        return hr;
    }
    HRESULT GetCaps(D3DDEVICEDESC7* desc) override
    {
        if (!desc)
            return D3DERR_INVALIDCALL;
        const HRESULT hr = Failure("GetCaps7");
        if (hr == D3D_OK) {
            // Two members are written and the rest keep what the caller had in them; on a failure
            // the description is left untouched.
            desc->wMaxUserClipPlanes = g_script7.maxUserClipPlanes;
            desc->dwMaxActiveLights = 8;
        }
        return hr;
    }
    HRESULT DrawPrimitive(DWORD type, DWORD fvf, void* vertices, DWORD count, DWORD flags) override
    {
        // Null vertices are refused without asking Failure, so a queued failure waits for the next
        // proper call.
        const HRESULT hr = vertices ? Failure("DrawPrimitive7") : D3DERR_INVALIDCALL;
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "DrawPrimitive7 %u 0x%03x %u %u", unsigned(type), unsigned(fvf),
                      unsigned(count), unsigned(flags));
        Log(buffer + (hr == D3D_OK ? std::string() : " -> " + Hex(hr)));
        if (hr == D3D_OK && vertices) {
            const size_t stride = FakeVertexSize7(fvf);
            // Copies stride times count bytes, so the caller's array must really hold that many
            // vertices in this format. Three D3DFVF_TLVERTEX vertices at 16 + 4 + 4 + 8 = 32 bytes
            // make 96.
            lastVertices.assign(static_cast<const unsigned char*>(vertices),
                                static_cast<const unsigned char*>(vertices) + stride * count);
        }
        return hr;
    }
    HRESULT SetTexture(DWORD stage, IDirectDrawSurface7* texture) override
    {
        const HRESULT hr = Failure("SetTexture7");
        Log("SetTexture7 " + std::to_string(stage) + (texture ? " surface" : " null") +
            (hr == D3D_OK ? "" : " -> " + Hex(hr)));
        return hr;
    }
    HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) override
    {
        if (!callback)
            return D3DERR_INVALIDCALL;
        // The 16-bit 5-6-5 format comes first, whatever the script holds. Building a local list
        // also keeps a callback that writes to its format from changing the script.
        std::vector<DDPIXELFORMAT> formats{{sizeof(DDPIXELFORMAT), DDPF_RGB, 0, 16, 0xF800, 0x07E0, 0x001F, 0}};
        formats.insert(formats.end(), g_script7.textureFormats.begin(), g_script7.textureFormats.end());
        // The callback runs without g_lock held, so it may call back into the fake. Stopping early
        // is not an error.
        for (DDPIXELFORMAT& f : formats)
            if (callback(&f, context) != D3DENUMRET_OK)
                break;
        return D3D_OK;
    }

    // Bytes per vertex of the position, pre-transformed position, normal, colour and
    // one-texture codes.
    static size_t FakeVertexSize7(DWORD fvf)
    {
        // The pre-transformed position carries a fourth float, hence 16 bytes against 12, and it
        // wins if both codes are present. Without either code the position adds nothing.
        size_t n = fvf & D3DFVF_XYZRHW ? 16 : fvf & D3DFVF_XYZ ? 12 : 0;
        n += fvf & D3DFVF_NORMAL ? 12 : 0;
        n += fvf & D3DFVF_RESERVED1 ? 4 : 0;
        n += fvf & D3DFVF_DIFFUSE ? 4 : 0;
        n += fvf & D3DFVF_SPECULAR ? 4 : 0;
        n += fvf & D3DFVF_TEX1 ? 8 : 0;
        return n;
    }

    // Counted, unlike the target of the Direct3D 9 device.
    IDirectDrawSurface7* target = nullptr;
    // The area a Clear without rectangles fills until SetViewport is called.
    D3DVIEWPORT7 viewport{0, 0, 32, 32, 0.f, 1.f};
    // Overwritten by each successful DrawPrimitive. A failed one, or a draw from a vertex buffer,
    // leaves the earlier vertices in place.
    std::vector<unsigned char> lastVertices;
    HRESULT DrawPrimitiveVB(DWORD type, IDirect3DVertexBuffer7* buffer, DWORD start, DWORD count, DWORD flags) override
    {
        const HRESULT hr = buffer ? Failure("DrawPrimitiveVB") : D3DERR_INVALIDCALL;
        Log("DrawPrimitiveVB " + std::to_string(type) + " " + NameOf(buffer) + " " + std::to_string(start) + " " +
            std::to_string(count) + " " + std::to_string(flags) + (hr == D3D_OK ? "" : " -> " + Hex(hr)));
        return hr;
    }
    HRESULT DrawIndexedPrimitiveVB(DWORD type, IDirect3DVertexBuffer7* buffer, DWORD start, DWORD count,
                                   WORD* indices, DWORD indexCount, DWORD flags) override
    {
        // A missing buffer or index list is refused and logged with its code, without spending a
        // queued failure. The indices themselves are not read.
        const HRESULT hr = buffer && indices ? Failure("DrawIndexedPrimitiveVB") : D3DERR_INVALIDCALL;
        Log("DrawIndexedPrimitiveVB " + std::to_string(type) + " " + NameOf(buffer) + " " + std::to_string(start) +
            " " + std::to_string(count) + " " + std::to_string(indexCount) + " " + std::to_string(flags) +
            (hr == D3D_OK ? "" : " -> " + Hex(hr)));
        return hr;
    }
};

struct FakeDirect3D7 final : Counted<IDirect3D7> {
    FakeDirect3D7() : Counted("direct3d7") {}
    HRESULT EnumDevices(LPD3DENUMDEVICESCALLBACK7 callback, void* context) override
    {
        if (!callback)
            return D3DERR_INVALIDCALL;
        Log("EnumDevices");
        // Arrays rather than literals, because the callback takes writable char pointers.
        char description[] = "recording device", name[] = "fake";
        for (const IID& id : g_script7.devices) {
            // Made anew and zeroed for each device, so what a callback writes into one description
            // does not show up in the next.
            D3DDEVICEDESC7 desc{};
            desc.deviceGUID = id;
            desc.wMaxUserClipPlanes = g_script7.maxUserClipPlanes;
            if (callback(description, name, &desc, context) != D3DENUMRET_OK)
                break;
        }
        return D3D_OK;
    }
    HRESULT EnumZBufferFormats(REFCLSID, LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) override
    {
        if (!callback)
            return D3DERR_INVALIDCALL;
        Log("EnumZBufferFormats");
        // The same depths are offered for every device, as the identifier is not looked at. The
        // list ends early if the callback asks for it.
        for (DWORD depth : g_script7.zBufferDepths) {
            DDPIXELFORMAT format{sizeof(DDPIXELFORMAT), DDPF_ZBUFFER, 0, depth, 0, 0, 0, 0};
            if (callback(&format, context) != D3DENUMRET_OK)
                break;
        }
        return D3D_OK;
    }
    HRESULT CreateDevice(REFCLSID id, IDirectDrawSurface7* target, IDirect3DDevice7** out) override
    {
        if (!out || !target)
            return D3DERR_INVALIDCALL;
        *out = nullptr;
        const HRESULT hr = Failure("CreateDevice7");
        // Only picks the word for the log. An identifier that is not listed becomes "other" and
        // still gets a device.
        const char* kind = IsEqualGUID(id, IID_IDirect3DTnLHalDevice) ? "tnlhal"
                           : IsEqualGUID(id, IID_IDirect3DHALDevice)  ? "hal"
                           : IsEqualGUID(id, IID_IDirect3DRGBDevice)  ? "rgb"
                                                                      : "other";
        Log(std::string("CreateDevice7 ") + kind + " -> " + Hex(hr));
        if (hr != D3D_OK)
            return hr;
        auto* device = new FakeDevice7;
        // The device's own reference to the target, given back in its destructor.
        target->AddRef();
        device->target = target;
        *out = device;
        return D3D_OK;
    }
    HRESULT CreateVertexBuffer(D3DVERTEXBUFFERDESC* desc, IDirect3DVertexBuffer7** out, DWORD flags) override
    {
        if (!out || !desc)
            return D3DERR_INVALIDCALL;
        *out = nullptr;
        char call[128];
        std::snprintf(call, sizeof call, "CreateVertexBuffer7 size=%u caps=0x%x fvf=0x%03x n=%u flags=%u -> ",
                      unsigned(desc->dwSize), unsigned(desc->dwCaps), unsigned(desc->dwFVF),
                      unsigned(desc->dwNumVertices), unsigned(flags));
        // A wrong dwSize is refused before MakeBuffer, so it is logged but leaves a queued
        // "CreateVertexBuffer7" failure for the next call.
        if (desc->dwSize != sizeof(D3DVERTEXBUFFERDESC)) {
            Log(call + Hex(D3DERR_INVALIDCALL));
            return D3DERR_INVALIDCALL;
        }
        // Four vertices with position, normal and one texture take 4 * (12 + 12 + 8) = 128 bytes.
        // The product is formed in size_t to keep large counts from wrapping.
        return MakeBuffer<FakeVertexBuffer7>("CreateVertexBuffer7", "vb", call,
                                             size_t(VertexSize(desc->dwFVF)) * desc->dwNumVertices, out);
    }

    // Bytes per vertex of the position, normal, diffuse and one-texture codes; 0 for others.
    static UINT VertexSize(DWORD fvf)
    {
        // A code outside the four, such as D3DFVF_SPECULAR, or a format without a position yields
        // 0, which MakeBuffer turns into D3DERR_INVALIDCALL.
        if ((fvf & ~DWORD(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1)) || !(fvf & D3DFVF_XYZ))
            return 0;
        return 12 + (fvf & D3DFVF_NORMAL ? 12 : 0) + (fvf & D3DFVF_DIFFUSE ? 4 : 0) + (fvf & D3DFVF_TEX1 ? 8 : 0);
    }
};

struct FakeDirect3D final : Counted<IDirect3D9> {
    FakeDirect3D() : Counted("direct3d") {}
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override
    {
        if (!mode || adapter != 0)
            return D3DERR_INVALIDCALL;
        // Held across both the read and the log entry, hence the direct push_back in place of Log.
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
        // Only listed types are supported. With the default list, type 4 answers one quality level
        // and type 8 answers D3DERR_NOTAVAILABLE; `quality` may be null if the caller just wants a
        // yes or no.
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
        // A scripted failure leaves the caller's caps untouched.
        if (g_script.capsResult != D3D_OK)
            return g_script.capsResult;
        *caps = g_script.caps;
        return D3D_OK;
    }
    HRESULT CheckDeviceFormat(UINT adapter, DWORD, D3DFORMAT, DWORD, DWORD resourceType, D3DFORMAT format) override
    {
        std::lock_guard<std::mutex> guard(g_lock);
        g_log.push_back("CheckDeviceFormat " + std::to_string(resourceType) + " " + std::to_string(format));
        if (adapter != 0)
            return D3DERR_INVALIDCALL;
        // Decides on the format alone; the resource type appears in the log but does not change
        // the answer.
        return std::find(g_script.textureFormats.begin(), g_script.textureFormats.end(), format) !=
                       g_script.textureFormats.end()
                   ? D3D_OK
                   : D3DERR_NOTAVAILABLE;
    }
    HRESULT CreateDevice(UINT adapter, DWORD type, HWND, DWORD behaviour, D3DPRESENT_PARAMETERS* p,
                         IDirect3DDevice9** device) override
    {
        if (!device || !p)
            return D3DERR_INVALIDCALL;
        *device = nullptr;
        // Scripted through the createDevice queue, so FailFakeDirect3DCall has no effect on this
        // call. An empty queue means success.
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
    g_failures.clear();
    g_throws.clear();
    // Numbering starts again so that each test sees the same names. Objects kept from before the
    // install can therefore share a name with new ones.
    g_nextBuffer = 1;
    g_logging = true;
}

void RemoveFakeDirect3D9()
{
    std::lock_guard<std::mutex> guard(g_lock);
    // The log and the script stay, so a test can still read what was recorded after removing the
    // fake.
    g_installed = false;
    g_failures.clear();
    g_throws.clear();
}

void ThrowFromFakeDirect3DCall(const std::string& call, int times)
{
    std::lock_guard<std::mutex> guard(g_lock);
    // Adds to what is still pending, so two requests of one each make two calls raise.
    g_throws[call] += times;
}

void FailFakeDirect3DCall(const std::string& call, HRESULT hr, int times)
{
    std::lock_guard<std::mutex> guard(g_lock);
    // New answers queue up behind those not yet used, which lets a test lay out a sequence of
    // different results for one call. A count of 0 or less adds none.
    auto& queue = g_failures[call];
    for (int i = 0; i < times; ++i)
        queue.push_back(hr);
}

IDirect3DDevice9* CreateFakeDirect3DDevice9()
{
    // Works whether or not the fake is installed; its limits are those of the script last
    // installed, or the defaults.
    Log("CreateFakeDevice");
    return new FakeDevice;
}

void CreateFakeDirect3D7(IDirect3D7** direct3d, IDirect3DDevice7** device)
{
    // Either pointer may be null if the test needs just one of the two. The objects do not know
    // each other.
    if (direct3d)
        *direct3d = new FakeDirect3D7;
    if (device)
        *device = new FakeDevice7;
}

const unsigned char* FakeDirect3DBufferData(IUnknown* buffer, size_t* size)
{
    // A sideways cast from the interface to the storage base, null for a null pointer or an object
    // without storage. The memory belongs to the object, so the result must not be used after its
    // last release.
    const auto* store = dynamic_cast<const BufferStore*>(buffer);
    if (size)
        *size = store ? store->bytes.size() : 0;
    return store ? store->bytes.data() : nullptr;
}

std::vector<unsigned char> FakeDirect3D7LastVertices(IDirect3DDevice7* device)
{
    // Null or a device of another make gives an empty vector; otherwise the caller gets a copy
    // that later draws do not alter.
    auto* fake = dynamic_cast<FakeDevice7*>(device);
    return fake ? fake->lastVertices : std::vector<unsigned char>();
}

void SetFakeDirect3D7Script(const FakeDirect3D7Script& script)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_script7 = script;
}

void SetFakeDirect3DLogging(bool on)
{
    g_logging = on;
}

bool FakeDirect3D9Installed()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_installed;
}

std::string FakeDirect3DName(IUnknown* object)
{
    return NameOf(object);
}

DWORD FakeDirect3DRenderState(IDirect3DDevice9* device, DWORD which)
{
    auto* fake = dynamic_cast<FakeDevice*>(device);
    if (!fake)
        return 0;
    // Reads the map directly, so a test can check a state without adding a "GetRenderState" line
    // to the log.
    const auto it = fake->state.renderStates.find(which);
    return it == fake->state.renderStates.end() ? 0 : it->second;
}

std::vector<std::string> FakeDirect3D9Log()
{
    std::lock_guard<std::mutex> guard(g_lock);
    // Copied while the lock is held, so the caller can walk it while further calls are being
    // logged.
    return g_log;
}

void ClearFakeDirect3D9Log()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_log.clear();
}

namespace detail {

IDirect3D7* CreateDirect3D7ForDirectDraw()
{
    // Logged here on behalf of the DirectDraw object, so the request takes its place in order
    // among the Direct3D calls.
    Log("QueryInterface IDirect3D7");
    return new FakeDirect3D7;
}

HRESULT FakeVideoMemory(DWORD caps, DWORD* total, DWORD* free)
{
    std::lock_guard<std::mutex> guard(g_lock);
    // On a scripted failure neither total nor free is written.
    if (g_script7.videoMemoryResult != S_OK)
        return g_script7.videoMemoryResult;
    // Without the local flag the non-local figures are given. By default local memory reports 256
    // << 20 = 268435456 bytes in total and half of that free.
    const bool local = caps & DDSCAPS_LOCALVIDMEM;
    if (total)
        *total = local ? g_script7.localTotal : g_script7.nonLocalTotal;
    if (free)
        *free = local ? g_script7.localFree : g_script7.nonLocalFree;
    return S_OK;
}

IDirect3D9* Direct3DCreate9(UINT sdkVersion)
{
    // Null is the sole sign of refusal, either for an absent fake or for a version other than
    // D3D_SDK_VERSION, and no line is logged for it.
    if (!FakeDirect3D9Installed() || sdkVersion != D3D_SDK_VERSION)
        return nullptr;
    Log("Direct3DCreate9 " + std::to_string(sdkVersion));
    return new FakeDirect3D;
}

} // namespace detail

} // namespace hvn::d3d
