/*
 * Copies the textures of a source mesh into a target, then, while the observer lives, puts
 * triangles derived from source triangles onto the matching copies. The constructor fills the
 * source-to-copy map once, before it subscribes, and Notify looks up each link of the source
 * triangle there. A texture added to the source later has no entry and is passed over.
 */
#include "kernel/mesh/textures/MStlTextureTransfer.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"

void CopyTexturesInto(MStlBase* target, MStlTextureMap& map, MStlBase* source, bool replace)
{
    // One mesh as both ends would copy its textures into its own growing list.
    if (!target || !source || target == source)
        return;
    // This comes before the source is looked at, so with replace the target loses its textures
    // even when the source has none to give.
    if (replace && target->FindTextureFactory())
        target->DeleteTextureFactory();
    MStlTextureFactory* from = source->FindTextureFactory();
    if (!from)
        return;
    MStlTextureFactory& into = target->GetTextureFactory();
    map.clear();
    for (MStlTexture* texture : from->GetTextures()) {
        MStlTexture* copy = into.CreateTexture();
        copy->CopyFrom(*texture);
        map[texture] = copy;
    }
}

MStlBaseCopyTriangleAttributes::MStlBaseCopyTriangleAttributes(MStlBase* source, MStlBase* target)
    : m_source(source), m_target(target)
{
    Attach(target);
    if (m_subscribed)
        return;
    // With no source, or the same mesh at both ends, the factory stays null; the observer still
    // subscribes, but Notify then returns at once.
    m_sourceFactory = source && source != target ? source->FindTextureFactory() : nullptr;
    if (m_sourceFactory) {
        target->GetTextureFactory();
        CopyTexturesInto(target, m_textureOf, source, false);
    }
    Subscribe(STL_EVENT_TRIANGLE_CREATED);
    m_subscribed = true;
}

MStlBaseCopyTriangleAttributes::~MStlBaseCopyTriangleAttributes()
{
    if (m_subscribed) {
        Unsubscribe(STL_EVENT_TRIANGLE_CREATED);
        m_subscribed = false;
    }
    m_textureOf.clear();
}

void MStlBaseCopyTriangleAttributes::Notify(int event, void* data)
{
    if (event != STL_EVENT_TRIANGLE_CREATED || !m_sourceFactory || !data)
        return;
    const auto* e = static_cast<const MStlEventTriangleCreated*>(data);
    MStlTriangle* created = e->triangle;
    MStlTriangle* from = e->source;
    // Both meshes must match: a triangle derived from another triangle of the target itself is
    // ignored here.
    if (!created || !from || from->GetMesh() != m_source || created->GetMesh() != m_target)
        return;
    // The source may have dropped its factory since; its links went with it.
    if (m_source->FindTextureFactory() != m_sourceFactory)
        return;
    static const float zero[6] = {0, 0, 0, 0, 0, 0};
    // One link per texture: a source triangle carrying two copied textures puts the new triangle
    // on two copies.
    for (MStlTextureCoordinatesEx* link = m_sourceFactory->GetChain(from); link; link = link->next) {
        auto it = m_textureOf.find(link->texture);
        if (it == m_textureOf.end() || !it->second)
            continue;
        MStlTexture* copy = it->second;
        // The triangle is added first, with zero coordinates, so that FindLink has a link to hand
        // to the interpolation.
        copy->AddTriangle(created, zero, true);
        InterpolateDerivedTriangleUV(copy->FindLink(created), from, created, link);
    }
}
