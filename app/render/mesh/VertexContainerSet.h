#pragma once
// One vertex stream per key, for a renderer that draws many independent surfaces and keeps
// each one's vertices apart: the caching rule of the single containers, keyed. A key is
// compared by value (pointers by address); keys stay until the set goes, streams come and
// go with ReleaseStreams.
#include <map>
#include <memory>

#include "render/RenderFactory.h"
#include "render/VertexStream.h"
#include "render/soft/RenderSoft.h"
#include "render/soft/StreamSoft.h"

template <class K, class V> class IVVertexContainerSet {
public:
    IVVertexContainerSet() = default;
    IVVertexContainerSet(const IVVertexContainerSet&) = delete;
    IVVertexContainerSet& operator=(const IVVertexContainerSet&) = delete;
    virtual ~IVVertexContainerSet() { ReleaseStreams(); }

    // The key's triangles into the stream; the base has none.
    virtual void Fill(IIVVertexStream<V>& /*stream*/, K /*key*/) {}

    // A new stream is always filled; a static one with data is only drawn after.
    void Draw(IVRender* render, K key, bool showEdges)
    {
        if (!render)
            return;
        auto& stream = m_streams[key];
        if (dynamic_cast<IVRenderSoft*>(render)) {
            IVVertexStreamSoftware<V> immediate(render);
            immediate.wire = showEdges;
            Fill(immediate, key);
            return;
        }
        if (!stream) {
            if (!CreateStream(render, key))
                return;
        } else if (!m_dynamic && stream->HasData()) {
            stream->fill = true;
            stream->wire = showEdges;
            stream->Render();
            return;
        }
        stream->fill = true;
        stream->wire = showEdges;
        Fill(*stream, key);
    }

    // A fresh stream for a key already drawn (the old one dropped); null for an unknown key
    // or when the back-end makes none.
    IIVVertexStream<V>* CreateStream(IVRender* render, K key)
    {
        auto it = m_streams.find(key);
        if (it == m_streams.end())
            return nullptr;
        Drop(it->second);
        it->second.reset(CreateVertexStream<V>(render, m_dynamic, false));
        return it->second.get();
    }

    // Every stream goes; the keys stay, and each refills at its next draw.
    void ReleaseStreams()
    {
        for (auto& entry : m_streams)
            Drop(entry.second);
    }

    void SetDynamic(bool dynamic) { m_dynamic = dynamic; }
    bool IsDynamic() const { return m_dynamic; }
    IIVVertexStream<V>* GetStream(K key) const
    {
        auto it = m_streams.find(key);
        return it == m_streams.end() ? nullptr : it->second.get();
    }

private:
    static void Drop(std::unique_ptr<IIVVertexStream<V>>& stream)
    {
        if (stream)
            stream->Clear();
        stream.reset();
    }

    std::map<K, std::unique_ptr<IIVVertexStream<V>>> m_streams;
    bool m_dynamic = false;
};
