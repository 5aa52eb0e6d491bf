/*
 * Switches the program between drawing back-ends and hands out the objects that belong to each.
 * State is process-wide and sits behind three accessors plus an option word: one owned stub for
 * the view, and one counted stub for off-screen software drawing. Selection probes nothing itself;
 * it replaces the view's stub and runs its Init, whose success decides whether a renderer comes
 * back. Creation calls take a renderer, look up its stub and forward to it. No locking is done
 * here, so callers must not change this state concurrently.
 */
#include "render/RenderFactory.h"

#include "render/d3d/D3D7Engine.h"
#include "render/d3d/RendersD3D.h"
#include "render/gl/RenderOGL.h"
#include "render/soft/RenderSoft.h"
#include "render/soft/DisplaySurfaceSoft.h"
#include "render/soft/TextureSoft.h"

#include <new>

#include "platform/gl/Wgl.h"
#include "platform/win/modules/Module.h"

namespace {

// Ordered by stub address as the registry always was; each entry counts its users.
std::map<IIVRenderFactoryStub*, int32_t>& Registry()
{
    // Constructed on first use, so it is ready even for calls made during static initialisation.
    // The keys are raw pointers: erasing an entry does not free its stub, which must be deleted
    // separately.
    static std::map<IIVRenderFactoryStub*, int32_t> registry;
    return registry;
}

std::unique_ptr<IIVRenderFactoryStub>& Current()
{
    static std::unique_ptr<IIVRenderFactoryStub> current;
    return current;
}

// Kept apart from the stubs, so the word survives a change of back-end and can be read when none
// is current.
uint32_t g_options = 0;

IIVRenderFactoryStub*& Offscreen()
{
    // Also the key into the registry, so the pointer and its entry must be set and cleared
    // together.
    static IIVRenderFactoryStub* stub = nullptr;
    return stub;
}

} // namespace

IIVRenderFactoryStub::~IIVRenderFactoryStub() = default;

bool IIVRenderFactoryStub::Init(int)
{
    return false;
}

#define IV_BASE_CREATOR(V)                                                                                  \
    IIVVertexStream<V>* IIVRenderFactoryStub::CreateVertexStream(VertexFormatTag<V>, bool, bool) { return nullptr; }
// Gives the base one null-returning overload per format, so a stub without streams still links and
// its callers get null.
IV_FOR_EACH_VERTEX_FORMAT(IV_BASE_CREATOR)
#undef IV_BASE_CREATOR

bool IVRenderFactoryStubSoftware::Init(int)
{
    // The nothrow form turns an allocation failure into a null renderer and a false result instead
    // of an exception.
    m_render.reset(new (std::nothrow) IVRenderSoft);
    return m_render != nullptr;
}

IVDisplaySurface* IVRenderFactoryStubSoftware::CreateDisplaySurface(HWND)
{
    return new (std::nothrow) IVDisplaySurfaceSoft(kSurfaceKindSoft);
}

IVTexture* IVRenderFactoryStubSoftware::CreateTexture()
{
    return new (std::nothrow) IVTextureSoft(kSurfaceKindSoft);
}

IVTextureChain* IVRenderFactoryStubSoftware::CreateTextureChain()
{
    return new (std::nothrow) IVTextureChainSoftware;
}

IVRenderFactory::~IVRenderFactory()
{
    TeardownRenderBackEnds();
}

void SetCurrentRenderFactoryStub(std::unique_ptr<IIVRenderFactoryStub> stub)
{
    if (auto& current = Current()) {
        // Shutdown runs while the stub is still current, so anything it calls can still reach the
        // stub through Current().
        current->Shutdown();
        current.reset();
    }
    Current() = std::move(stub);
}

IIVRenderFactoryStub* GetCurrentRenderFactoryStub()
{
    return Current().get();
}

IIVRenderFactoryStub* GetOffscreenRenderFactoryStub()
{
    return Offscreen();
}

size_t OffscreenRenderFactoryStubCount()
{
    return Registry().size();
}

IVRender* SelectRenderBackEnd(int typeId)
{
    // The id compared is the one the renderer reports, not the one requested. After a request for
    // 2 the software renderer reports 1, so a later request for 1 keeps it, while another for 2
    // builds a new one.
    if (IIVRenderFactoryStub* current = Current().get())
        if (IVRender* render = current->GetRender(); render && render->GetTypeId() == typeId)
            return render;
    // The old back-end goes before the new one is made, so the two never hold the window together.
    ShutdownRenderBackEnd();
    std::unique_ptr<IIVRenderFactoryStub> stub;
    switch (typeId) {
    case kRenderSoftware:
    case kRenderSoftwareDirectDraw:
        stub = std::make_unique<IVRenderFactoryStubSoftware>();
        break;
    case kRenderOpenGLGeneric:
    case kRenderOpenGLVertexArrays:
    case kRenderOpenGLBufferObjects:
        stub = std::make_unique<IVRenderFactoryStubOpenGL>();
        break;
    case kRenderDirect3D7Reference:
    case kRenderDirect3D7Hardware:
        stub = std::make_unique<IVRenderFactoryStubD3D7>();
        break;
    case kRenderDirect3D9Hardware:
        stub = std::make_unique<IVRenderFactoryStubD3D9>();
        break;
    case kRenderDirect3D9Redirectable:
        stub = std::make_unique<IVRenderFactoryStubD3D9Redirectable>();
        break;
    default:
        return nullptr;
    }
    // Taken before the move empties the local pointer. The stub is installed before Init, so code
    // running inside Init already finds it as current.
    IIVRenderFactoryStub* made = stub.get();
    Current() = std::move(stub);
    return made->Init(typeId) ? made->GetRender() : nullptr;
}

namespace {

// The Direct3D 9 back-end starts by loading this library and its creation entry.
bool Direct3D9Present()
{
    HMODULE library = LoadLibraryW(L"d3d9");
    if (!library)
        return false;
    // The entry's address is only tested, not kept, so the library can be released straight away.
    const bool entry = GetProcAddress(library, "Direct3DCreate9") != nullptr;
    FreeLibrary(library);
    return entry;
}

// The OpenGL back-ends need a pixel format for windows; choosing one makes no context.
bool OpenGlPresent()
{
    HDC screen = GetDC(nullptr);
    if (!screen)
        return false;
    PIXELFORMATDESCRIPTOR want{};
    want.nSize = sizeof want;
    want.nVersion = 1;
    want.dwFlags = PFD_SUPPORT_OPENGL | PFD_DRAW_TO_WINDOW | PFD_DOUBLEBUFFER;
    want.iPixelType = PFD_TYPE_RGBA;
    want.cColorBits = 1;
    want.cDepthBits = 1;
    want.iLayerType = PFD_MAIN_PLANE;
    // Format indices start at 1 and 0 means failure, hence the comparison.
    const bool offered = ChoosePixelFormat(screen, &want) > 0;
    ReleaseDC(nullptr, screen);
    return offered;
}

} // namespace

bool CanRunRenderBackEnd(int typeId)
{
    switch (typeId) {
    case kRenderSoftware:
        return true;
    case kRenderSoftwareDirectDraw:
    case kRenderDirect3D7Reference:
    case kRenderDirect3D7Hardware:
        // The Direct3D 7 back-end and the software back-end's DirectDraw presentation.
        return CD3D7Engine::DirectDrawOfDirectX6Present();
    case kRenderOpenGLGeneric:
    case kRenderOpenGLVertexArrays:
    case kRenderOpenGLBufferObjects:
        return OpenGlPresent();
    case kRenderDirect3D9Hardware:
    case kRenderDirect3D9Redirectable:
        return Direct3D9Present();
    default:
        return false;
    }
}

int GetRenderBackEndType()
{
    const IIVRenderFactoryStub* current = Current().get();
    // Zero also covers a stub whose Init failed and left it without a renderer.
    return current && current->GetRender() ? current->GetRender()->GetTypeId() : 0;
}

void ShutdownRenderBackEnd()
{
    SetCurrentRenderFactoryStub(nullptr);
}

bool IsSoftwareRenderBackEnd()
{
    const IIVRenderFactoryStub* current = Current().get();
    return current && dynamic_cast<const IVRenderSoft*>(current->GetRender()) != nullptr;
}

bool IsRenderDeviceLost()
{
    IIVRenderFactoryStub* current = Current().get();
    return current && current->IsDeviceLost();
}

void SetRenderOption(bool on, uint32_t bits)
{
    // With options 5, setting bits 2 gives 7; clearing bits 4 from that gives 3. The word changes
    // before the stub is told.
    g_options = on ? g_options | bits : g_options & ~bits;
    if (IIVRenderFactoryStub* current = Current().get())
        current->SetOption(bits, on);
}

uint32_t GetRenderOptions()
{
    return g_options;
}

IVRender* AcquireOffscreenRenderer()
{
    IIVRenderFactoryStub*& stub = Offscreen();
    if (!stub)
        stub = new IVRenderFactoryStubSoftware;
    // Indexing inserts a zero count for a new stub, which is what triggers Init below. The count
    // rises even if Init fails, so a null result still needs its matching release.
    int32_t& uses = Registry()[stub];
    if (uses == 0)
        stub->Init(kRenderSoftware);
    ++uses;
    return stub->GetRender();
}

void ReleaseOffscreenRenderer()
{
    IIVRenderFactoryStub*& stub = Offscreen();
    // Uses find, since indexing would insert an entry; a surplus release therefore does nothing.
    const auto it = stub ? Registry().find(stub) : Registry().end();
    if (it == Registry().end())
        return;
    // Tests the count before the decrement: 2 becomes 1 and the stub stays, 1 becomes 0 and it is
    // destroyed.
    if (it->second-- == 1) {
        stub->Shutdown();
        delete stub;
        Registry().erase(it);
        stub = nullptr;
    }
}

void ReleaseOffscreenRenderers()
{
    // Deleting a stub also frees the renderer it owns. Pointers from earlier acquires dangle
    // afterwards, and their late releases find no stub and return.
    for (auto& [stub, uses] : Registry())
        delete stub;
    Registry().clear();
    Offscreen() = nullptr;
}

void TeardownRenderBackEnds()
{
    ShutdownRenderBackEnd();
    ReleaseOffscreenRenderers();
}

IIVRenderFactoryStub* GetRenderFactoryStub(const IVRender* render)
{
    // Off-screen stubs are searched first; a renderer none of them owns falls through to the
    // current stub, without a check that it belongs there.
    for (const auto& [stub, uses] : Registry())
        if (stub->GetRender() == render)
            return stub;
    return Current().get();
}

IVDisplaySurface* CreateDisplaySurface(IVRender* render, HWND window)
{
    IIVRenderFactoryStub* stub = GetRenderFactoryStub(render);
    return stub ? stub->CreateDisplaySurface(window) : nullptr;
}

IVTexture* CreateTexture(IVRender* render)
{
    IIVRenderFactoryStub* stub = GetRenderFactoryStub(render);
    return stub ? stub->CreateTexture() : nullptr;
}

IVTextureChain* CreateTextureChain(IVRender* render)
{
    IIVRenderFactoryStub* stub = GetRenderFactoryStub(render);
    return stub ? stub->CreateTextureChain() : nullptr;
}
