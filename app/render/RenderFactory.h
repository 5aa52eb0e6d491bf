#pragma once
// Back-ends are made and reached through factory stubs: one stub per back-end kind creates
// its render and that render's vertex streams. The factory keeps the current stub (the 3D
// view's back-end) and a registry of further stubs with use counts (the off-screen software
// renderer); a stream request names a render and goes to the stub that made it.
#include <cstdint>
#include <map>
#include <memory>

#include "platform/win/Types.h"
#include "render/Render.h"
#include "render/VertexStream.h"

class IVDisplaySurface;
class IVTexture;
class IVTextureChain;

// Selects the creation operation of one format among the stub's seven.
template <class V> struct VertexFormatTag {};

class IIVRenderFactoryStub {
public:
    virtual ~IIVRenderFactoryStub();
    // Creates and initialises the render; the base makes none.
    virtual bool Init(int typeId);
    // Frees the render's resources before the stub goes; the base does nothing.
    virtual void Shutdown() {}
    virtual void SetOption(uint32_t /*bits*/, bool /*on*/) {}
    virtual IVDisplaySurface* CreateDisplaySurface(HWND /*window*/) { return nullptr; }
    virtual IVTexture* CreateTexture() { return nullptr; }
    virtual IVTextureChain* CreateTextureChain() { return nullptr; }
    // In the canonical format order; the caller owns the stream, null when none exists.
    virtual IIVVertexStream<IVVertexP>* CreateVertexStream(VertexFormatTag<IVVertexP>, bool dynamic, bool shared);
    virtual IIVVertexStream<IVVertexPN>* CreateVertexStream(VertexFormatTag<IVVertexPN>, bool dynamic, bool shared);
    virtual IIVVertexStream<IVVertexPNC>* CreateVertexStream(VertexFormatTag<IVVertexPNC>, bool dynamic, bool shared);
    virtual IIVVertexStream<IVVertexPNCT>* CreateVertexStream(VertexFormatTag<IVVertexPNCT>, bool dynamic,
                                                              bool shared);
    virtual IIVVertexStream<IVVertexPNT>* CreateVertexStream(VertexFormatTag<IVVertexPNT>, bool dynamic, bool shared);
    virtual IIVVertexStream<IVVertexPC>* CreateVertexStream(VertexFormatTag<IVVertexPC>, bool dynamic, bool shared);
    virtual IIVVertexStream<IVVertexPT>* CreateVertexStream(VertexFormatTag<IVVertexPT>, bool dynamic, bool shared);
    virtual bool IsDeviceLost() { return false; }

    IVRender* GetRender() const { return m_render.get(); }

protected:
    std::unique_ptr<IVRender> m_render;
};

// The software back-end's stub, on screen (ids 1 and 2) and off screen: whatever id it is
// given, it makes an `IVRenderSoft`, which reports 1.
class IVRenderFactoryStubSoftware : public IIVRenderFactoryStub {
public:
    bool Init(int typeId) override;
    void Shutdown() override { m_render.reset(); }
    // An opaque software surface; the window is not needed.
    IVDisplaySurface* CreateDisplaySurface(HWND window) override;
    IVTexture* CreateTexture() override;
    IVTextureChain* CreateTextureChain() override;
    // Streams that draw each primitive at once; the flags make no difference.
#define IV_DECLARE_SOFT_CREATOR(V) \
    IIVVertexStream<V>* CreateVertexStream(VertexFormatTag<V>, bool dynamic, bool shared) override;
    IV_FOR_EACH_VERTEX_FORMAT(IV_DECLARE_SOFT_CREATOR)
#undef IV_DECLARE_SOFT_CREATOR
};

// Its destructor tears the back-ends down; the program calls TeardownRenderBackEnds at
// exit instead of keeping one.
class IVRenderFactory {
public:
    virtual ~IVRenderFactory();
};

// The 3D view's stub, owned by the factory; setting one shuts the previous one down first.
// Tests set recording stubs here; the program goes through SelectRenderBackEnd.
void SetCurrentRenderFactoryStub(std::unique_ptr<IIVRenderFactoryStub> stub);
IIVRenderFactoryStub* GetCurrentRenderFactoryStub();
// The off-screen software renderer's stub while it is held, and how many stubs the
// off-screen registry owns.
IIVRenderFactoryStub* GetOffscreenRenderFactoryStub();
size_t OffscreenRenderFactoryStubCount();

// The back-end of a type id (1 to 9) as the 3D view's: the current one when it already
// has that id, else the old back-end is shut down and a new one made. Null when the id
// selects nothing (the old back-end is gone all the same) or the new one cannot start;
// a stub that failed stays current without a renderer, and the caller falls back.
IVRender* SelectRenderBackEnd(int typeId);
// Whether the back-end of a type id could start here, asked of the platform the way its stub
// asks first (the Direct3D 9 library, the DirectDraw class, an OpenGL pixel format), making
// no device and touching the current back-end not at all. False for ids that select nothing.
bool CanRunRenderBackEnd(int typeId);
// The current renderer's id; 0 without one.
int GetRenderBackEndType();
void ShutdownRenderBackEnd();
bool IsSoftwareRenderBackEnd();
bool IsRenderDeviceLost();
// Sets or clears bits of the option word and tells the current stub.
void SetRenderOption(bool on, uint32_t bits);
uint32_t GetRenderOptions();

IVRender* AcquireOffscreenRenderer();
void ReleaseOffscreenRenderer();
// Every off-screen stub goes, whatever its count.
void ReleaseOffscreenRenderers();
void TeardownRenderBackEnds();

// Per-renderer forwarders: the stub that made the renderer, else the current stub (a null
// renderer always reaches the current one).
IIVRenderFactoryStub* GetRenderFactoryStub(const IVRender* render);
IVDisplaySurface* CreateDisplaySurface(IVRender* render, HWND window);
IVTexture* CreateTexture(IVRender* render);
IVTextureChain* CreateTextureChain(IVRender* render);

template <class V> IIVVertexStream<V>* CreateVertexStream(IVRender* render, bool dynamic, bool shared)
{
    IIVRenderFactoryStub* stub = GetRenderFactoryStub(render);
    return stub ? stub->CreateVertexStream(VertexFormatTag<V>{}, dynamic, shared) : nullptr;
}
