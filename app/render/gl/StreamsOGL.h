#pragma once
// The OpenGL vertex streams. Every kind writes primitives by value into a window of at most
// 12000 vertices (16-bit counts and indices) and draws a block in up to three passes: filled,
// back faces and wire, with the fixed-function state saved around them. Dynamic streams
// write into the renderer's per-format window of 9000 vertices and draw it when it is full
// or ended; static streams keep chunks of 12000 vertices (in buffer objects or in memory)
// and draw them on every Render; shared ones weld equal vertices into indexed chunks.
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "render/SharedVertexSet.h"
#include "render/VertexStream.h"
#include "render/gl/BufferObjectsOGL.h"
#include "render/gl/DrawStateOGL.h"
#include "render/gl/LitProgramOGL.h"
#include "render/gl/RenderOGL.h"

template <class V> constexpr OGLBatchFormat kOGLBatchOf = kOGLBatchP;
template <> inline constexpr OGLBatchFormat kOGLBatchOf<IVVertexPN> = kOGLBatchPN;
template <> inline constexpr OGLBatchFormat kOGLBatchOf<IVVertexPC> = kOGLBatchPC;
template <> inline constexpr OGLBatchFormat kOGLBatchOf<IVVertexPT> = kOGLBatchPT;
template <> inline constexpr OGLBatchFormat kOGLBatchOf<IVVertexPNC> = kOGLBatchPNC;
template <> inline constexpr OGLBatchFormat kOGLBatchOf<IVVertexPNT> = kOGLBatchPNT;
template <> inline constexpr OGLBatchFormat kOGLBatchOf<IVVertexPNCT> = kOGLBatchPNCT;

template <class V> class IVVertexStreamOGL : public IIVVertexStream<V> {
public:
    explicit IVVertexStreamOGL(IVRender* render) : m_render(dynamic_cast<IVRenderOGL*>(render)) {}

    void BeginTriangles() override { m_mode = GL_TRIANGLES; }
    void BeginLines() override { m_mode = GL_LINES; }
    void BeginPoints() override { m_mode = GL_POINTS; }
    void End() override { FlushWindow(); }
    void AddTriangle(const V& a, const V& b, const V& c) override
    {
        if (Reserve(3)) {
            m_cursor[0] = a;
            m_cursor[1] = b;
            m_cursor[2] = c;
            m_cursor += 3;
        }
    }
    void AddLine(const V& a, const V& b) override
    {
        if (Reserve(2)) {
            m_cursor[0] = a;
            m_cursor[1] = b;
            m_cursor += 2;
        }
    }
    void AddPoint(const V& a) override
    {
        if (Reserve(1))
            *m_cursor++ = a;
    }

    // `count` vertices from `data`, or from offset 0 of the bound array buffer through the
    // bound element buffer, in the current mode and the stream's passes.
    virtual void DrawVertices(const V* data, GLsizei count, const void* /*unused*/, bool fromBufferObject)
    {
        RunPasses(m_render ? !m_render->InTransparencyPass() : true, [&] {
            BindOGLVertexArrays<V>(fromBufferObject ? nullptr : data);
            if (fromBufferObject)
                glDrawElements(m_mode, count, GL_UNSIGNED_SHORT, nullptr);
            else
                glDrawArrays(m_mode, 0, count);
        });
    }
    virtual void OpenWindow() {}
    virtual void FlushWindow() {}

    GLenum GetMode() const { return m_mode; }

protected:
    // Room for n more vertices in the open window, renewing it when full; false when no
    // window could be had (nothing may be written then).
    bool Reserve(uint16_t n)
    {
        if (m_remaining < n) {
            FlushWindow();
            OpenWindow();
        }
        if (!m_cursor || m_remaining < n)
            return false;
        m_remaining = uint16_t(m_remaining - n);
        return true;
    }

    // Saves the state, lights as the format asks, runs the passes (or, with passes false,
    // draws once as it finds the state) and restores.
    template <class Draw> void RunPasses(bool passes, Draw&& draw)
    {
        if (!m_render)
            return;
        IVRenderOGL& render = *m_render;
        OGLStreamDrawState saved;
        SaveOGLStreamDrawState(saved, render);
        const IVMaterial front = render.frontMaterial;
        const GLboolean texturing = glIsEnabled(GL_TEXTURE_2D);
        if (V::kHasNormal || render.GetLightModeFlag())
            glEnable(GL_LIGHTING);
        else
            glDisable(GL_LIGHTING);
        const OGLMaterialRecord& captured = saved.materials;
        if (!passes) {
            draw();
        } else {
            const bool bothFaces = this->fill && render.twoSided && BothFacesInOnePass(render);
            if (this->fill) {
                ApplyFillState(render);
                const bool program = bothFaces && ApplyBothFacesState(render, captured);
                draw();
                if (program)
                    EndOGLBothFacesProgram();
            }
            if (render.twoSided && !bothFaces) {
                ApplyBackState(render, captured);
                draw();
            }
            if (this->wire) {
                ApplyWireState(render, captured);
                draw();
            }
        }
        if (texturing)
            glEnable(GL_TEXTURE_2D);
        RestoreOGLStreamDrawState(render, saved);
        // The wire colour went into the render's front material; the caller's comes back.
        render.frontMaterial = front;
    }

    IVRenderOGL* m_render;
    GLenum m_mode = GL_TRIANGLES;
    V* m_cursor = nullptr;
    uint16_t m_remaining = 0;
    V* m_base = nullptr;
    uint16_t m_capacity = uint16_t(kChunkVertices);

private:
    static void Lights(const IVRender& render, bool light0)
    {
        if (render.GetLightModeFlag()) {
            glDisable(GL_LIGHT0);
            glDisable(GL_LIGHT1);
            glEnable(GL_LIGHT2);
        } else {
            glEnable(GL_LIGHT1);
            if (light0)
                glEnable(GL_LIGHT0);
            else
                glDisable(GL_LIGHT0);
            glDisable(GL_LIGHT2);
        }
    }
    static void BothFaces(const OGLMaterialRecord& m)
    {
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, m.backDiffuse);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, m.backAmbient);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, m.backSpecular);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, m.backShininess);
    }
    void ApplyFillState(IVRenderOGL& render)
    {
        const bool twoSidedLighting = render.twoSidedLighting;
        if (m_mode == GL_TRIANGLES)
            ApplyOGLDepthOffset(render);
        if (twoSidedLighting)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, twoSidedLighting ? 1 : 0);
        glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 0);
        Lights(render, !twoSidedLighting);
        glShadeModel(GL_SMOOTH);
        glEdgeFlag(GL_FALSE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        if (!twoSidedLighting)
            glCullFace(GL_BACK);
        if (V::kHasColour) {
            // A vertex's colour is the surface's colour in every light, as the software
            // renderer draws it: the ambient term too, not the material set before the stream.
            glColorMaterial(render.backFaceColours ? GL_FRONT_AND_BACK : GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
            glEnable(GL_COLOR_MATERIAL);
        } else if (twoSidedLighting && render.backFaceColours) {
            glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
            glEnable(GL_COLOR_MATERIAL);
        } else {
            glDisable(GL_COLOR_MATERIAL);
        }
    }
    // The back-face pass in the fill pass: the same picture from one run over the vertices.
    // The back pass lights the faces turned away with the counter light from behind and no
    // highlight (its half vector is degenerate); two-sided lighting turns their normals
    // towards the viewer, so the head light gives them the same diffuse light when both
    // lights have one colour. Colours per vertex or per back face, the light mode and
    // two-sided lighting of the caller keep the two passes.
    bool BothFacesInOnePass(const IVRenderOGL& render) const
    {
        if (!V::kHasNormal || V::kHasColour || m_mode != GL_TRIANGLES || render.twoSidedLighting ||
            render.backFaceColours || render.GetLightModeFlag())
            return false;
        for (int i = 0; i < 3; ++i)
            if (render.headLight.diffuse[i] != render.counterLight.diffuse[i])
                return false;
        return true;
    }
    // True when the vertex program lights the pass (to be ended after the draw).
    bool ApplyBothFacesState(IVRenderOGL& render, const OGLMaterialRecord& captured)
    {
        glDisable(GL_CULL_FACE);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
        // The back material as the back pass sets it for both faces, without its highlight;
        // the emission the back pass left is the front material's.
        const GLfloat none[4] = {0.f, 0.f, 0.f, 1.f};
        glMaterialfv(GL_BACK, GL_DIFFUSE, captured.backDiffuse);
        glMaterialfv(GL_BACK, GL_AMBIENT, captured.backAmbient);
        glMaterialfv(GL_BACK, GL_SPECULAR, none);
        glMaterialfv(GL_BACK, GL_EMISSION, &render.frontMaterial.emission.r);
        return BeginOGLBothFacesProgram();
    }
    void ApplyBackState(IVRenderOGL& render, const OGLMaterialRecord& captured)
    {
        if (render.twoSidedLighting)
            return;
        if (render.backFaceColours)
            glEnable(GL_COLOR_MATERIAL);
        else
            glDisable(GL_COLOR_MATERIAL);
        BothFaces(captured);
        if (m_mode == GL_TRIANGLES)
            ApplyOGLDepthOffset(render);
        Lights(render, true);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
    }
    void ApplyWireState(IVRenderOGL& render, const OGLMaterialRecord& captured)
    {
        glDisable(GL_COLOR_MATERIAL);
        BothFaces(captured);
        render.SetMaterialColor(this->wireColour);
        if (m_mode == GL_TRIANGLES) {
            if (!render.GetRenderModeFlag())
                render.SetRenderMode(true, 1);
            ApplyOGLDepthOffset(render);
        }
        Lights(render, true);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glShadeModel(GL_SMOOTH);
        glEdgeFlag(GL_TRUE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glDisable(GL_TEXTURE_2D);
    }
};

// Dynamic: the renderer's window of the format, drawn when full or ended; nothing is kept.
template <class V> class IVVertexStreamDynamicOGL : public IVVertexStreamOGL<V> {
public:
    IVVertexStreamDynamicOGL(IVRender* render, bool bufferObject)
        : IVVertexStreamOGL<V>(render), m_bufferObject(bufferObject)
    {
    }
    bool HasData() override { return false; }
    void Clear() override {}
    void Render() override {}

    void OpenWindow() override
    {
        if (!this->m_render)
            return;
        OGLBatchBuffer& batch = this->m_render->GetBatch(kOGLBatchOf<V>);
        m_mappedWindow = false;
        V* window = nullptr;
        if (m_bufferObject && batch.created && COGLEngine::Get().BufferObjectsUsable()) {
            const OGLBufferObjectEntryPoints& gl = OGLBufferObjects();
            gl.BindBuffer(GL_ARRAY_BUFFER_ARB, batch.name);
            gl.BufferData(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(size_t(batch.capacity) * sizeof(V)), nullptr,
                          GL_STREAM_DRAW_ARB);
            batch.mapped = gl.MapBuffer(GL_ARRAY_BUFFER_ARB, GL_WRITE_ONLY_ARB);
            window = static_cast<V*>(batch.mapped);
            m_mappedWindow = window != nullptr;
            if (!window)
                gl.BindBuffer(GL_ARRAY_BUFFER_ARB, 0);
        }
        // No mapping: the format's memory block serves, drawn as client arrays.
        if (!window)
            window = reinterpret_cast<V*>(batch.client.get());
        if (!window)
            return;
        this->m_cursor = this->m_base = window;
        this->m_remaining = this->m_capacity = uint16_t(batch.capacity);
    }
    void FlushWindow() override
    {
        if (!this->m_base || this->m_remaining == this->m_capacity) {
            return;
        }
        const GLsizei count = GLsizei(this->m_capacity - this->m_remaining);
        if (m_mappedWindow) {
            OGLBatchBuffer& batch = this->m_render->GetBatch(kOGLBatchOf<V>);
            const OGLBufferObjectEntryPoints& gl = OGLBufferObjects();
            gl.BindBuffer(GL_ARRAY_BUFFER_ARB, batch.name);
            const bool kept = gl.UnmapBuffer(GL_ARRAY_BUFFER_ARB) == GL_TRUE;
            batch.mapped = nullptr;
            if (kept && SequentialIndexBufferCount() >= size_t(count)) {
                gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, SequentialIndexBufferName());
                this->DrawVertices(this->m_base, count, nullptr, true);
            }
            gl.BindBuffer(GL_ARRAY_BUFFER_ARB, 0);
            gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
        } else {
            this->DrawVertices(this->m_base, count, this->m_base, false);
        }
        this->m_cursor = this->m_base = nullptr;
        this->m_remaining = this->m_capacity = 0;
        m_mappedWindow = false;
    }

private:
    bool m_bufferObject;
    bool m_mappedWindow = false;
};

// A chunk in memory: vertices drawn as client arrays, with indices when shared.
template <class V> struct IVVertexBufferStaticVAROGL {
    std::unique_ptr<V[]> vertices;
    size_t count = 0;
    std::vector<uint16_t> indices;
};

// Static: chunks of up to 12000 vertices, closed as they fill, drawn on every Render.
// B is a memory chunk or a buffer-object chunk; Shared welds equal vertices.
template <class V, bool BufferObjects, bool Shared> class IVVertexStreamStaticOGL : public IVVertexStreamOGL<V> {
public:
    using Chunk = std::conditional_t<BufferObjects,
                                     std::conditional_t<Shared, IVVertexBufferStaticSharedVBOOGL<V>,
                                                        IVVertexBufferStaticVBOOGL<V>>,
                                     IVVertexBufferStaticVAROGL<V>>;

    explicit IVVertexStreamStaticOGL(IVRender* render) : IVVertexStreamOGL<V>(render) {}
    ~IVVertexStreamStaticOGL() override { Clear(); }

    bool HasData() override { return !m_chunks.empty(); }
    void Clear() override
    {
        m_chunks.clear(); // buffer-object chunks delete their names with a context current
        this->m_cursor = this->m_base = nullptr;
        this->m_remaining = 0;
        if constexpr (Shared)
            m_set.Free();
    }
    void End() override
    {
        FlushWindow();
        Render();
        if constexpr (Shared)
            m_set.Free();
    }
    void Render() override
    {
        if (m_chunks.empty())
            return;
        this->RunPasses(true, [&] {
            for (const std::unique_ptr<Chunk>& chunk : m_chunks)
                DrawChunk(*chunk);
        });
    }
    void AddTriangle(const V& a, const V& b, const V& c) override
    {
        if constexpr (Shared) {
            if (Room(3)) {
                m_set.Add(a);
                m_set.Add(b);
                m_set.Add(c);
            }
        } else {
            IVVertexStreamOGL<V>::AddTriangle(a, b, c);
        }
    }
    void AddLine(const V& a, const V& b) override
    {
        if constexpr (Shared) {
            if (Room(2)) {
                m_set.Add(a);
                m_set.Add(b);
            }
        } else {
            IVVertexStreamOGL<V>::AddLine(a, b);
        }
    }
    void AddPoint(const V& a) override
    {
        if constexpr (Shared) {
            if (Room(1))
                m_set.Add(a);
        } else {
            IVVertexStreamOGL<V>::AddPoint(a);
        }
    }

    void OpenWindow() override
    {
        if constexpr (Shared) {
            if (!m_set.IsAllocated())
                m_set.Allocate(size_t(kChunkVertices));
        } else {
            auto chunk = std::make_unique<Chunk>();
            V* window = nullptr;
            if constexpr (BufferObjects) {
                window = chunk->Lock(size_t(kChunkVertices));
            } else {
                chunk->vertices.reset(new (std::nothrow) V[size_t(kChunkVertices)]);
                window = chunk->vertices.get();
            }
            if (!window)
                return;
            m_chunks.push_back(std::move(chunk));
            this->m_cursor = this->m_base = window;
            this->m_remaining = this->m_capacity = uint16_t(kChunkVertices);
        }
    }
    void FlushWindow() override
    {
        if constexpr (Shared) {
            if (m_set.Count() == 0)
                return;
            auto chunk = std::make_unique<Chunk>();
            if constexpr (BufferObjects) {
                V* staging = chunk->Lock(m_set.Count());
                if (staging) {
                    m_set.CopyOut(reinterpret_cast<unsigned char*>(staging), nullptr, false);
                    chunk->GetIndices() = m_set.Indices();
                    chunk->Unlock(m_set.Count());
                    m_chunks.push_back(std::move(chunk));
                }
            } else {
                chunk->vertices.reset(new (std::nothrow) V[m_set.Count()]);
                if (chunk->vertices) {
                    m_set.CopyOut(reinterpret_cast<unsigned char*>(chunk->vertices.get()), nullptr, false);
                    chunk->count = m_set.Count();
                    chunk->indices = m_set.Indices();
                    m_chunks.push_back(std::move(chunk));
                }
            }
            m_set.Reset();
        } else {
            if (!this->m_cursor || this->m_remaining == this->m_capacity)
                return;
            const size_t count = size_t(this->m_capacity - this->m_remaining);
            if constexpr (BufferObjects)
                m_chunks.back()->Unlock(count);
            else
                m_chunks.back()->count = count;
            this->m_cursor = nullptr;
            this->m_remaining = 0;
        }
    }

    size_t ChunkCount() const { return m_chunks.size(); }
    const Chunk& GetChunk(size_t i) const { return *m_chunks[i]; }

private:
    // Shared chunks hold at most 12000 distinct vertices and any number of indices.
    bool Room(size_t n)
    {
        if (!m_set.IsAllocated() || m_set.Capacity() - m_set.Count() < n) {
            FlushWindow();
            OpenWindow();
        }
        return m_set.IsAllocated() && m_set.Capacity() - m_set.Count() >= n;
    }
    void DrawChunk(Chunk& chunk)
    {
        const GLenum mode = this->m_mode;
        if constexpr (BufferObjects) {
            chunk.Draw(mode);
        } else {
            BindOGLVertexArrays<V>(chunk.vertices.get());
            if constexpr (Shared)
                glDrawElements(mode, GLsizei(chunk.indices.size()), GL_UNSIGNED_SHORT, chunk.indices.data());
            else
                glDrawArrays(mode, 0, GLsizei(chunk.count));
        }
    }

    std::vector<std::unique_ptr<Chunk>> m_chunks;
    IVSharedVertexSet<V> m_set;
};

template <class V> using IVVertexStreamDynamicVBOOGL = IVVertexStreamDynamicOGL<V>;
template <class V> using IVVertexStreamDynamicVAROGL = IVVertexStreamDynamicOGL<V>;
template <class V> using IVVertexStreamStaticVBOOGL = IVVertexStreamStaticOGL<V, true, false>;
template <class V> using IVVertexStreamStaticVAROGL = IVVertexStreamStaticOGL<V, false, false>;
template <class V> using IVVertexStreamStaticSharedVBOOGL = IVVertexStreamStaticOGL<V, true, true>;
template <class V> using IVVertexStreamStaticSharedVAROGL = IVVertexStreamStaticOGL<V, false, true>;

// The kind for the renderer's id: ids 3 and 4 and id 5 without buffer objects keep their
// vertices in memory, id 5 with them in buffer objects; other ids have no OpenGL stream.
// The dynamic flag wins over the shared one.
template <class V> IIVVertexStream<V>* CreateVertexStreamOGL(bool dynamic, bool shared, IVRender* render)
{
    auto* renderer = dynamic_cast<IVRenderOGL*>(render);
    if (!renderer || renderer->GetTypeId() < 3 || renderer->GetTypeId() > 5)
        return nullptr;
    bool bufferObjects = false;
    if (renderer->GetTypeId() == 5) {
        COGLEngine::Get().ProbeBufferObjects();
        bufferObjects = COGLEngine::Get().BufferObjectsUsable();
    }
    if (dynamic)
        return new (std::nothrow) IVVertexStreamDynamicOGL<V>(render, bufferObjects);
    if (bufferObjects)
        return shared ? static_cast<IIVVertexStream<V>*>(new (std::nothrow) IVVertexStreamStaticSharedVBOOGL<V>(render))
                      : new (std::nothrow) IVVertexStreamStaticVBOOGL<V>(render);
    return shared ? static_cast<IIVVertexStream<V>*>(new (std::nothrow) IVVertexStreamStaticSharedVAROGL<V>(render))
                  : new (std::nothrow) IVVertexStreamStaticVAROGL<V>(render);
}
