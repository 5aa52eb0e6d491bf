#pragma once
// Back-ends are made and reached through factory stubs: one stub per back-end kind creates
// its render and that render's vertex streams. The factory keeps the current stub (the 3D
// view's back-end) and a registry of further stubs with use counts (the off-screen software
// renderer); a stream request names a render and goes to the stub that made it.
#include <cstdint>
#include <map>
#include <memory>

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
    virtual bool CreateRender(int typeId);
    // Frees the render's resources before the stub goes; the base does nothing.
    virtual void DestroyRender() {}
    virtual void SetOption(uint32_t /*mask*/, uint32_t /*value*/) {}
    virtual IVDisplaySurface* CreateDisplaySurface(uint32_t /*argument*/) { return nullptr; }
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

// The off-screen software renderer's stub: a plain render of type 1; its streams (the
// software rasteriser's) come with that back-end.
class IVRenderFactoryStubSoftware : public IIVRenderFactoryStub {
public:
    bool CreateRender(int typeId) override;
    void DestroyRender() override { m_render.reset(); }
};

class IVRenderFactory {
public:
    virtual ~IVRenderFactory() { Teardown(); }

    // The 3D view's stub; the factory owns it. Setting one destroys the previous first.
    static void SetCurrentStub(std::unique_ptr<IIVRenderFactoryStub> stub);
    static IIVRenderFactoryStub* GetCurrentStub();
    // The stub that made `render`: a registered one, else the current stub.
    static IIVRenderFactoryStub* GetStubOf(const IVRender* render);

    // The off-screen software renderer, counted: created on the first acquisition,
    // destroyed at the last release.
    static IVRender* AcquireOffscreenRender();
    static void ReleaseOffscreenRender();
    static IIVRenderFactoryStub* GetOffscreenStub();
    static size_t RegisteredStubCount();

    // Destroys the current stub and every registered one.
    static void Teardown();
};

template <class V> IIVVertexStream<V>* CreateVertexStream(IVRender* render, bool dynamic, bool shared)
{
    IIVRenderFactoryStub* stub = IVRenderFactory::GetStubOf(render);
    return stub ? stub->CreateVertexStream(VertexFormatTag<V>{}, dynamic, shared) : nullptr;
}
