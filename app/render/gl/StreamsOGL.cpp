/*
 * Defines the factory's CreateVertexStream for each vertex format, passing its own renderer on to
 * CreateVertexStreamOGL; without a renderer, before Init, the result is null.
 */
#include "render/gl/StreamsOGL.h"

#define IV_DEFINE_OGL_CREATOR(V)                                                                                \
    IIVVertexStream<V>* IVRenderFactoryStubOpenGL::CreateVertexStream(VertexFormatTag<V>, bool dynamic, bool shared) \
    {                                                                                                           \
        return CreateVertexStreamOGL<V>(dynamic, shared, m_render.get());                                       \
    }
IV_FOR_EACH_VERTEX_FORMAT(IV_DEFINE_OGL_CREATOR)
