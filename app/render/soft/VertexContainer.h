#pragma once
// The base of everything that can write its geometry into a vertex stream (meshes, coloured
// triangles, wireframes, graphs). It owns the stream it got for the render it was last drawn
// on and refills it only when the stream holds nothing: a static container costs one fill
// after each (re)creation of its stream and a Render on every later draw, so its changes
// show only after Invalidate. On the software renderer it feeds a throw-away software stream
// on every draw instead.
#include <cstdint>
#include <memory>

#include "base/logging/TimeCount.h"
#include "render/Render.h"
#include "render/RenderFactory.h"
#include "render/VertexStream.h"
#include "render/soft/RenderSoft.h"
#include "render/soft/StreamSoft.h"

template <class V> class IVVertexContainer {
public:
    IVVertexContainer() = default;
    virtual ~IVVertexContainer() { Invalidate(); }
    IVVertexContainer(const IVVertexContainer&) = delete;
    IVVertexContainer& operator=(const IVVertexContainer&) = delete;

    // Writes the geometry as groups of Begin…, Adds, End.
    virtual void Fill(IIVVertexStream<V>& stream) = 0;

    // Clears and drops the stream; the next draw makes and fills a new one.
    virtual void Invalidate()
    {
        if (m_stream)
            m_stream->Clear();
        m_stream.reset();
    }

    void Draw(IVRender* render, bool fill = true, bool wire = false, uint32_t wireColour = 0)
    {
        if (!render)
            return;
        if (dynamic_cast<IVRenderSoft*>(render)) {
            IVVertexStreamSoftware<V> immediate(render);
            immediate.fill = fill;
            immediate.wire = wire;
            immediate.wireColour = wireColour;
            Fill(immediate);
            return;
        }
        if (!m_stream)
            m_stream.reset(CreateVertexStream<V>(render, m_dynamic, m_shared));
        if (!m_stream)
            return;
        m_stream->fill = fill;
        m_stream->wire = wire;
        m_stream->wireColour = wireColour;
        if (m_dynamic) {
            Fill(*m_stream);
            return;
        }
        if (m_stream->HasData()) {
            m_stream->Render();
            return;
        }
        CTimeCount clock;
        Fill(*m_stream);
        render->GetStats().streamBuildSeconds += clock.Poll() / 1000.f;
    }

    // A new value drops the stream, so that the next draw gets one of the other kind.
    void SetDynamic(bool dynamic)
    {
        if (dynamic == m_dynamic)
            return;
        m_dynamic = dynamic;
        Invalidate();
    }
    // Takes effect with the next stream; an existing one keeps its kind.
    void SetShared(bool shared) { m_shared = shared; }
    bool IsDynamic() const { return m_dynamic; }
    bool IsShared() const { return m_shared; }
    IIVVertexStream<V>* GetStream() const { return m_stream.get(); }

private:
    std::unique_ptr<IIVVertexStream<V>> m_stream;
    bool m_dynamic = false;
    bool m_shared = false;
};
