#pragma once
// Vertex data for the fixed-function arrays: each format's interleaved layout bound from
// client memory or from a bound buffer object, the process's buffer of sequential 16-bit
// indices, and static buffer objects holding a stream's vertices (and, shared, its own
// index list) on the graphics card. Buffer-object calls go through the entry points the
// engine resolved; with buffer objects unusable nothing is made.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/VertexFormats.h"
#include "render/gl/OGLEngine.h"

// 16-bit indices address this many vertices; larger buffers are refused, never wrapped.
inline constexpr size_t kOGLMaxIndexedVertices = 65536;

// Points the arrays at interleaved vertices of format V starting at `base` (client memory,
// or an offset into the bound GL_ARRAY_BUFFER_ARB when null), enabling the arrays the
// format has and disabling the others.
template <class V> void BindOGLVertexArrays(const V* base)
{
    // By address arithmetic: an offset into the bound buffer is no object to point into.
    const uintptr_t at = reinterpret_cast<uintptr_t>(base);
    const GLsizei stride = GLsizei(sizeof(V));
    glVertexPointer(3, GL_FLOAT, stride, reinterpret_cast<const void*>(at + offsetof(V, position)));
    glEnableClientState(GL_VERTEX_ARRAY);
    if constexpr (V::kHasNormal) {
        glNormalPointer(GL_FLOAT, stride, reinterpret_cast<const void*>(at + offsetof(V, normal)));
        glEnableClientState(GL_NORMAL_ARRAY);
    } else {
        glDisableClientState(GL_NORMAL_ARRAY);
    }
    if constexpr (V::kHasColour) {
        glColorPointer(4, GL_UNSIGNED_BYTE, stride, reinterpret_cast<const void*>(at + offsetof(V, colour)));
        glEnableClientState(GL_COLOR_ARRAY);
    } else {
        glDisableClientState(GL_COLOR_ARRAY);
    }
    if constexpr (V::kHasTexture) {
        glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(at + offsetof(V, texture)));
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    } else {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}

// Offsets into the buffer object bound as GL_ARRAY_BUFFER_ARB.
template <class V> void BindOGLVertexArraysFromBuffer()
{
    BindOGLVertexArrays<V>(nullptr);
}

// Grows the shared element buffer to hold 0 .. count-1 (never shrinks). False when
// buffer objects are unusable, the count exceeds 16-bit indices or the name is refused.
bool EnsureSequentialIndexBuffer(size_t count);
// Deletes a buffer-object name with a context current (made current here when none is) and
// forgets it; with `confirmed`, only a name OpenGL still knows as a buffer is deleted.
void DeleteOGLBufferName(GLuint& name, bool confirmed = false);
void ReleaseSequentialIndexBuffer();
GLuint SequentialIndexBufferName();
size_t SequentialIndexBufferCount();

// A stream's vertices in one static buffer object, drawn in order as an array.
template <class V> class IVVertexBufferStaticVBOOGL {
public:
    IVVertexBufferStaticVBOOGL() = default;
    IVVertexBufferStaticVBOOGL(const IVVertexBufferStaticVBOOGL&) = delete;
    IVVertexBufferStaticVBOOGL& operator=(const IVVertexBufferStaticVBOOGL&) = delete;
    virtual ~IVVertexBufferStaticVBOOGL() { ReleaseVertices(); }

    // Room for n vertices for the caller to fill; null when buffer objects are unusable or
    // n is more than 16-bit indices reach.
    V* Lock(size_t n)
    {
        const OGLBufferObjectEntryPoints& gl = OGLBufferObjects();
        if (!COGLEngine::Get().BufferObjectsUsable() || n > kOGLMaxIndexedVertices)
            return nullptr;
        if (!m_name)
            gl.GenBuffers(1, &m_name);
        gl.BindBuffer(GL_ARRAY_BUFFER_ARB, m_name);
        m_staging.resize(n);
        if (!EnsureSequentialIndexBuffer(m_staging.size()))
            return nullptr;
        return m_staging.data();
    }
    // Uploads the first n locked vertices (never more than were locked).
    virtual void Unlock(size_t n)
    {
        const OGLBufferObjectEntryPoints& gl = OGLBufferObjects();
        if (!m_name || !COGLEngine::Get().BufferObjectsUsable())
            return;
        n = n < m_staging.size() ? n : m_staging.size();
        gl.BindBuffer(GL_ARRAY_BUFFER_ARB, m_name);
        gl.BufferData(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(n * sizeof(V)), m_staging.data(), GL_STATIC_DRAW_ARB);
        m_count = n;
        // Drawing reads the buffer object only: the staging memory goes at once.
        std::vector<V>().swap(m_staging);
    }
    // The vertices in order: drawn as an array, which the driver walks without an index
    // list (the sequential indices would name the same vertices at a cost).
    virtual void Draw(GLenum mode)
    {
        const OGLBufferObjectEntryPoints& gl = OGLBufferObjects();
        if (!m_name || !COGLEngine::Get().BufferObjectsUsable() || m_count == 0)
            return;
        gl.BindBuffer(GL_ARRAY_BUFFER_ARB, m_name);
        BindOGLVertexArraysFromBuffer<V>();
        glDrawArrays(mode, 0, GLsizei(m_count));
        gl.BindBuffer(GL_ARRAY_BUFFER_ARB, 0);
    }
    virtual void Release() { ReleaseVertices(); }

    GLuint GetName() const { return m_name; }
    size_t GetCount() const { return m_count; }

protected:
    void DrawElements(GLenum mode, size_t count)
    {
        const OGLBufferObjectEntryPoints& gl = OGLBufferObjects();
        gl.BindBuffer(GL_ARRAY_BUFFER_ARB, m_name);
        BindOGLVertexArraysFromBuffer<V>();
        glDrawElements(mode, GLsizei(count), GL_UNSIGNED_SHORT, nullptr);
        gl.BindBuffer(GL_ARRAY_BUFFER_ARB, 0);
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    }
    void ReleaseVertices()
    {
        DeleteOGLBufferName(m_name);
        m_count = 0;
        std::vector<V>().swap(m_staging);
    }

    GLuint m_name = 0;
    std::vector<V> m_staging;
    size_t m_count = 0;
};

// With an index list of its own, drawn as given.
template <class V> class IVVertexBufferStaticSharedVBOOGL : public IVVertexBufferStaticVBOOGL<V> {
public:
    ~IVVertexBufferStaticSharedVBOOGL() override { ReleaseIndices(); }

    // Filled by the caller between Lock and Unlock; each index below the vertex count.
    std::vector<uint16_t>& GetIndices() { return m_indices; }

    void Unlock(size_t n) override
    {
        IVVertexBufferStaticVBOOGL<V>::Unlock(n);
        const OGLBufferObjectEntryPoints& gl = OGLBufferObjects();
        if (!this->m_name || !COGLEngine::Get().BufferObjectsUsable())
            return;
        if (!m_elementName)
            gl.GenBuffers(1, &m_elementName);
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, m_elementName);
        gl.BufferData(GL_ELEMENT_ARRAY_BUFFER_ARB, GLsizeiptrARB(m_indices.size() * sizeof(uint16_t)),
                      m_indices.data(), GL_STATIC_DRAW_ARB);
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
        m_indexCount = m_indices.size();
        m_indices.clear();
    }
    void Draw(GLenum mode) override
    {
        const OGLBufferObjectEntryPoints& gl = OGLBufferObjects();
        if (!this->m_name || !m_elementName || !COGLEngine::Get().BufferObjectsUsable() || m_indexCount == 0)
            return;
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, m_elementName);
        this->DrawElements(mode, m_indexCount);
    }
    void Release() override
    {
        IVVertexBufferStaticVBOOGL<V>::Release();
        ReleaseIndices();
    }

    GLuint GetElementName() const { return m_elementName; }
    size_t GetIndexCount() const { return m_indexCount; }

private:
    void ReleaseIndices()
    {
        DeleteOGLBufferName(m_elementName);
        m_indexCount = 0;
        std::vector<uint16_t>().swap(m_indices);
    }

    GLuint m_elementName = 0;
    std::vector<uint16_t> m_indices;
    size_t m_indexCount = 0;
};
