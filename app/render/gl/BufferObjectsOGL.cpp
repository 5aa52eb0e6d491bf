/*
 * Keeps one process-wide element buffer of the indices 0, 1, 2 and so on, and deletes buffer names
 * for the vertex buffer classes too. A request beyond the held count replaces the buffer with a
 * larger one. Deletion runs inside a context scope and zeroes the name, so repeating it is
 * harmless.
 */
#include "render/gl/BufferObjectsOGL.h"

#include <new>

namespace {

struct SequentialIndices {
    GLuint name = 0;
    size_t count = 0;
};

SequentialIndices g_sequential;

} // namespace

bool EnsureSequentialIndexBuffer(size_t count)
{
    COGLEngine& engine = COGLEngine::Get();
    if (!engine.BufferObjectsUsable() || count > kOGLMaxIndexedVertices)
        return false;
    // With 1000 indices held, a request for 600 ends here, while 1500 rebuilds the buffer as 0 ..
    // 1499. A count of 0 succeeds without any buffer.
    if (count <= g_sequential.count)
        return true;
    const OGLBufferObjectEntryPoints& gl = OGLBufferObjects();
    ReleaseSequentialIndexBuffer();
    gl.GenBuffers(1, &g_sequential.name);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, g_sequential.name);
    // A generated name counts as a buffer only once bound, so this test must follow BindBuffer.
    if (!gl.IsBuffer(g_sequential.name)) {
        g_sequential = SequentialIndices{};
        return false;
    }
    std::vector<uint16_t> indices;
    indices.reserve(count);
    for (size_t i = 0; i < count; ++i)
        indices.push_back(uint16_t(i));
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER_ARB, GLsizeiptrARB(count * sizeof(uint16_t)), indices.data(),
                  GL_STATIC_DRAW_ARB);
    g_sequential.count = count;
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    return true;
}

void DeleteOGLBufferName(GLuint& name, bool confirmed)
{
    if (!name)
        return;
    const OGLBufferObjectEntryPoints& gl = OGLBufferObjects();
    // Without the entry points the context that knew the name is gone with it.
    if (COGLEngine::Get().BufferObjectsUsable()) {
        OGLCurrentContextScope context;
        if (context.Ok() && (!confirmed || gl.IsBuffer(name)))
            gl.DeleteBuffers(1, &name);
    }
    name = 0;
}

void ReleaseSequentialIndexBuffer()
{
    DeleteOGLBufferName(g_sequential.name, true);
    g_sequential = SequentialIndices{};
}

GLuint SequentialIndexBufferName()
{
    return g_sequential.name;
}

size_t SequentialIndexBufferCount()
{
    return g_sequential.count;
}
