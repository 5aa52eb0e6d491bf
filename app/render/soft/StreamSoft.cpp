/*
 * Defines, for each listed vertex format, the factory method that creates a stream on the
 * factory's renderer, returning null when there is no renderer or the allocation fails.
 */
#include "render/soft/StreamSoft.h"

#include <new>

#include "render/RenderFactory.h"

#define IV_DEFINE_SOFT_CREATOR(V)                                                                              \
    IIVVertexStream<V>* IVRenderFactoryStubSoftware::CreateVertexStream(VertexFormatTag<V>, bool, bool)      \
    {                                                                                                          \
        return m_render ? new (std::nothrow) IVVertexStreamSoftware<V>(m_render.get()) : nullptr;             \
    }
IV_FOR_EACH_VERTEX_FORMAT(IV_DEFINE_SOFT_CREATOR)
