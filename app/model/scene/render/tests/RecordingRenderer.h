/*
 * Backs the scene renderers with objects that draw nothing and write what they are asked to do
 * into one shared Transcript. Constructing a RecordingBackEnd builds a stub and its renderer and
 * installs the stub as the current factory; streams made through that stub receive the same log
 * pointer and the renderer. State calls are logged as text the moment they arrive, while geometry
 * is gathered between a Begin call and End and lands in the log as one Batch. Because the log is
 * held by plain pointer, the RecordingBackEnd has to outlive the use of its renderer and streams.
 */
#pragma once
// A recording back-end for the scene renderers' tests: the renderer logs the state calls
// the renderers make, and every stream the stub makes logs each group it is given, with
// its vertices, when the group ends.
#include <memory>
#include <string>
#include <vector>

#include "render/Render.h"
#include "render/RenderFactory.h"
#include "render/VertexStream.h"

namespace scenetest {

// Common form for the vertex formats: a part the format lacks stays zero, so check hasColour
// before reading colour, as black with zero alpha looks the same as no colour.
struct Vertex {
    float position[3]{};
    float normal[3]{};
    uint8_t colour[4]{};
    bool hasColour = false;
};

// One ended group of a stream.
struct Batch {
    char kind = 0; // 't' triangles, 'l' lines, 'p' points
    bool dynamic = false;
    bool fill = true;
    bool wire = false;
    uint32_t wireColour = 0;
    DWORD format = 0;
    float worldTranslation[3]{}; // the renderer's model matrix when the group ended
    RenderMode renderMode;       // the renderer's depth offset when the group ended
    std::vector<Vertex> vertices;
};

struct Transcript {
    std::vector<std::string> calls; // renderer calls in order: "world", "clip-enable 2 1", ...
    std::vector<Batch> batches;
    int streamsMade = 0;
    int streamRenders = 0;
    // Streams that draw as they are written and keep nothing, as the software back-end's.
    bool streamsKeepNothing = false;
    // Resets streamsKeepNothing to false as well, so a test that needs it must set it again after
    // clearing.
    void Clear() { *this = Transcript{}; }
};

template <class V> class RecordingStream : public IIVVertexStream<V> {
public:
    RecordingStream(Transcript* log, bool dynamic, const IVRender* renderer)
        : m_log(log), m_dynamic(dynamic), m_renderer(renderer)
    {
        ++m_log->streamsMade;
    }
    // True only for a non-dynamic stream that has ended a group since its last Clear; dynamic
    // streams report false even after End.
    bool HasData() override { return !m_dynamic && m_stored && !m_log->streamsKeepNothing; }
    // Forgets the stored state only; batches already logged stay in the transcript.
    void Clear() override { m_stored = false; }
    // Only counted: drawing a stored stream again raises streamRenders and adds no batch.
    void Render() override { ++m_log->streamRenders; }
    void BeginTriangles() override { Open('t'); }
    void BeginLines() override { Open('l'); }
    void BeginPoints() override { Open('p'); }
    void End() override
    {
        // Drawing flags are read here and not in Open, so a change made between Begin and End
        // still counts for the whole group.
        m_open.fill = this->fill;
        m_open.wire = this->wire;
        m_open.wireColour = this->wireColour;
        if (m_renderer) {
            for (int i = 0; i < 3; ++i)
                m_open.worldTranslation[i] = m_renderer->world.m[i][3];
            m_open.renderMode = m_renderer->GetRenderMode();
        }
        m_log->batches.push_back(m_open);
        m_stored = true;
        // Emptied after the copy into the log, so the next group does not inherit these vertices.
        m_open = Batch{};
    }
    void AddTriangle(const V& a, const V& b, const V& c) override
    {
        // Corners are stored unshared and in call order: two triangles give six vertices, the
        // second starting at index 3.
        Add(a);
        Add(b);
        Add(c);
    }
    void AddLine(const V& a, const V& b) override
    {
        Add(a);
        Add(b);
    }
    void AddPoint(const V& a) override { Add(a); }

private:
    void Open(char kind)
    {
        m_open = Batch{};
        m_open.kind = kind;
        m_open.dynamic = m_dynamic;
        m_open.format = V::kFvf;
    }
    void Add(const V& v)
    {
        Vertex out;
        for (int i = 0; i < 3; ++i)
            out.position[i] = v.position[i];
        // Decided at compile time, so a format without normals need not have a normal member at
        // all.
        if constexpr (V::kHasNormal)
            for (int i = 0; i < 3; ++i)
                out.normal[i] = v.normal[i];
        if constexpr (V::kHasColour) {
            for (int i = 0; i < 4; ++i)
                out.colour[i] = v.colour[i];
            out.hasColour = true;
        }
        m_open.vertices.push_back(out);
    }

    Transcript* m_log;
    bool m_dynamic;
    const IVRender* m_renderer;
    bool m_stored = false;
    Batch m_open;
};

class RecordingRenderer : public IVRender {
public:
    RecordingRenderer(Transcript* log, int typeId) : IVRender(typeId), m_log(log) {}
    int GetMaxClipPlanes() override { return 6; }
    bool SetClipPlane(unsigned index, float a, float b, float c, float d) override
    {
        m_log->calls.push_back("clip-set " + std::to_string(index));
        // Logged first, then passed to the base class, so the renderer's own state still follows
        // the calls.
        return IVRender::SetClipPlane(index, a, b, c, d);
    }
    bool EnableClipPlane(unsigned index, bool on) override
    {
        m_log->calls.push_back("clip-enable " + std::to_string(index) + (on ? " 1" : " 0"));
        return IVRender::EnableClipPlane(index, on);
    }
    void SetWorldMatrix(const float m[16]) override
    {
        m_log->calls.push_back("world");
        IVRender::SetWorldMatrix(m);
    }
    void SetViewMatrix(const float m[16]) override
    {
        m_log->calls.push_back("view");
        IVRender::SetViewMatrix(m);
    }
    void SetProjectionMatrix(const float m[16]) override
    {
        m_log->calls.push_back("projection");
        IVRender::SetProjectionMatrix(m);
    }
    void ApplyFrontMaterial() override
    {
        const D3DCOLORVALUE& d = frontMaterial.diffuse;
        // Adding 0.5 before the cast rounds to the nearest step: 0.5 * 255 = 127.5 becomes 128.
        // The colour is the one held at this call; later changes to frontMaterial show only after
        // another call.
        m_log->calls.push_back("front-material " + std::to_string(int(d.r * 255 + 0.5f)) + " " +
                               std::to_string(int(d.g * 255 + 0.5f)) + " " + std::to_string(int(d.b * 255 + 0.5f)));
    }
    void ApplyFaceMode() override { m_log->calls.push_back("face-mode"); }

private:
    Transcript* m_log;
};

class RecordingStub : public IIVRenderFactoryStub {
public:
    explicit RecordingStub(Transcript* log) : m_log(log) {}
    bool Init(int typeId) override
    {
        // Must run before a stream is created, since the creators hand GetRender() to the stream.
        m_render = std::make_unique<RecordingRenderer>(m_log, typeId);
        return true;
    }
#define SCENETEST_CREATOR(V)                                                                                \
    IIVVertexStream<V>* CreateVertexStream(VertexFormatTag<V>, bool dynamic, bool) override                 \
    {                                                                                                       \
        return new RecordingStream<V>(m_log, dynamic, GetRender());                                         \
    }
    // Expands to one override per vertex format, chosen by the tag argument; the stub keeps no
    // pointer to the stream it returns.
    IV_FOR_EACH_VERTEX_FORMAT(SCENETEST_CREATOR)
#undef SCENETEST_CREATOR

private:
    Transcript* m_log;
};

// Installs a recording stub as the current back-end for the test's length; typeId 1 makes
// the renderer report itself as the software one.
class RecordingBackEnd {
public:
    explicit RecordingBackEnd(int typeId = kRenderOpenGLGeneric)
    {
        auto stub = std::make_unique<RecordingStub>(&log);
        stub->Init(typeId);
        // The cast holds because Init has just made a RecordingRenderer; the pointer is fetched
        // before the move below empties stub.
        renderer = static_cast<RecordingRenderer*>(stub->GetRender());
        SetCurrentRenderFactoryStub(std::move(stub));
    }
    // Runs before the members are destroyed, so the stub is uninstalled while the log it points to
    // still exists.
    ~RecordingBackEnd() { SetCurrentRenderFactoryStub(nullptr); }
    // A copy would have its own log while the installed stub went on writing to the first one.
    RecordingBackEnd(const RecordingBackEnd&) = delete;
    RecordingBackEnd& operator=(const RecordingBackEnd&) = delete;

    Transcript log;
    RecordingRenderer* renderer = nullptr;
};

} // namespace scenetest
