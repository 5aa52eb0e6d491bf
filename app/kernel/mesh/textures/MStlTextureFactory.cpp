/*
 * Keeps, for each triangle position of a mesh, a linked chain of texture coordinates, and edits
 * these chains as mesh events arrive in Notify. A chain leads from a triangle to its textures,
 * while a texture reaches its own link by searching the triangle's chain. The lists of plain
 * triangles are derived from the chains and rebuilt on demand, after ValidateCache has dropped
 * what a topology change made stale. Textures are listed as raw pointers and leave the list
 * through RemoveTexture, so loops that delete textures must expect it to shrink under them.
 */
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include <algorithm>
#include <map>
#include <utility>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/core/MStlCloner.h"
#include "kernel/mesh/storage/MStlHybrid.h"

MStlTextureFactory::MStlTextureFactory(MStlBase* mesh) : m_mesh(mesh), m_coordinates(&mesh->GetMasks(), nullptr)
{
    Attach(mesh);
    // STL_EVENT_POINT_REPLACED is not in this set; it is added only by
    // SubscribeToPointReplacement. Kinds without a case of their own in Notify end in its default
    // branch.
    for (int e : {STL_EVENT_DESTROYED, STL_EVENT_COPIED, STL_EVENT_CLONED, STL_EVENT_TRIANGLE_CREATED,
                  STL_EVENT_TRIANGLE_REMOVED, STL_EVENT_TRIANGLE_INVERTED, STL_EVENT_CORNER_REPLACED,
                  STL_EVENT_STORAGE_MOVED, STL_EVENT_STORAGE_END, STL_EVENT_CLEARED, STL_EVENT_POINT_REMOVED})
        Subscribe(e);
    // Ties the slot to the topology tracker, so a topology change makes ValidateCache discard the
    // derived lists.
    m_cacheSlot.RegisterCacheSlot(&mesh->GetTracker(TrackTopology), L"Texture Factory");
}

MStlTextureFactory::~MStlTextureFactory()
{
    // The textures go first, while the mask they unlink themselves from still exists; the sweep
    // then frees links still left in a chain.
    DeleteAllTextures();
    for (uint32_t i = 0, n = m_coordinates.GetCount(); i < n; ++i)
        FreeChain(i);
    m_cacheSlot.UnregisterCacheSlot();
    UnsubscribeAll();
}

void MStlTextureFactory::FreeChain(uint32_t index)
{
    MStlTextureCoordinatesEx* link = m_coordinates.GetInfoAt(index);
    // The head is cleared before the links are freed, so the mask does not keep a pointer to
    // deleted memory.
    m_coordinates.SetInfoAt(index, nullptr);
    while (link) {
        MStlTextureCoordinatesEx* next = link->next;
        delete link;
        link = next;
    }
}

void MStlTextureFactory::SubscribeToPointReplacement()
{
    Subscribe(STL_EVENT_POINT_REPLACED);
}

MStlTexture* MStlTextureFactory::CreateTexture()
{
    auto* texture = new MStlTexture(this, m_mesh);
    try {
        m_textures.push_back(texture);
    } catch (...) {
        // The texture never got into the list, so it is cut off from the factory before its
        // destructor runs.
        texture->m_factory = nullptr;
        delete texture;
        throw;
    }
    m_mesh->GetColourTracker().MarkChanged();
    return texture;
}

void MStlTextureFactory::RemoveTexture(MStlTexture* texture)
{
    auto it = std::find(m_textures.begin(), m_textures.end(), texture);
    if (it != m_textures.end())
        m_textures.erase(it);
    if (texture->m_triangleCount) {
        // Searches every mask position instead of the texture's own triangle list, which may be
        // stale at this point. A texture with a zero count skips the whole search.
        for (uint32_t i = 0, n = m_coordinates.GetCount(); i < n; ++i) {
            MStlTextureCoordinatesEx* previous = nullptr;
            for (MStlTextureCoordinatesEx* link = m_coordinates.GetInfoAt(i); link;
                 previous = link, link = link->next) {
                if (link->texture != texture)
                    continue;
                if (previous)
                    previous->next = link->next;
                else
                    m_coordinates.SetInfoAt(i, link->next);
                delete link;
                // A chain holds at most one link per texture, because adding a texture twice
                // changes nothing. Leaving here also keeps the loop step from reading the link
                // just deleted.
                break;
            }
        }
    }
    texture->m_triangleCount = 0;
    texture->m_triangles.clear();
    texture->m_triangleIndices.clear();
    texture->m_factory = nullptr;
    MarkPlainStale();
}

void MStlTextureFactory::DeleteAllTextures()
{
    // Ends only because each destructor takes its texture out of m_textures; taking the front anew
    // each time stays valid while the vector shrinks.
    while (!m_textures.empty()) {
        delete m_textures.front();
        if (m_mesh)
            m_mesh->GetColourTracker().MarkChanged();
    }
}

// ---- caches ----

void MStlTextureFactory::ValidateCache()
{
    // The slot has to be tested before Validate marks it current, otherwise the topology change
    // would go unnoticed.
    if (!m_cacheSlot.IsValid()) {
        MarkPlainStale();
        for (MStlTexture* t : m_textures) {
            t->m_trianglesValid = false;
            t->m_borderValid = false;
        }
    }
    m_cacheSlot.Validate();
}

const std::vector<MStlTriangle*>& MStlTextureFactory::GetPlainTriangles(int list)
{
    const int k = list ? 1 : 0;
    ValidateCache();
    if (m_plainValid[k])
        return m_plainTriangles[k];
    // One flag covers both the pointer list and the position list of k, so both are emptied before
    // one is filled. Leaving early for another storage state does not set the flag, so the next
    // call tries again.
    m_plainTriangles[k].clear();
    m_plainIndices[k].clear();
    if (!m_mesh || m_mesh->GetStorageState() != MStlStorageState::Standard)
        return m_plainTriangles[k];
    if (k == 0) {
        m_mesh->ForEachTriangle([this](MStlTriangle* t) {
            if (!GetChain(t))
                m_plainTriangles[0].push_back(t);
        });
    } else {
        for (MStlTexture* texture : m_textures) {
            if (texture->m_visible)
                continue;
            // Example: a triangle carrying only the hidden textures A and B is appended twice,
            // once from each. If B is visible, the search of the chain stops there and the
            // triangle is not appended at all.
            for (MStlTriangle* t : texture->GetTriangles()) {
                bool anyVisible = false;
                for (MStlTextureCoordinatesEx* link = GetChain(t); link && !anyVisible; link = link->next)
                    anyVisible = link->texture->m_visible;
                if (!anyVisible)
                    m_plainTriangles[1].push_back(t);
            }
        }
    }
    m_plainValid[k] = true;
    return m_plainTriangles[k];
}

const std::vector<uint32_t>& MStlTextureFactory::GetPlainTriangleIndices(int list)
{
    const int k = list ? 1 : 0;
    ValidateCache();
    if (m_plainValid[k])
        return m_plainIndices[k];
    m_plainTriangles[k].clear();
    m_plainIndices[k].clear();
    if (!m_mesh || m_mesh->GetStorageState() != MStlStorageState::Compact)
        return m_plainIndices[k];
    if (k == 0) {
        const uint32_t n = m_mesh->GetHybrid().GetTriangleCount();
        for (uint32_t i = 0; i < n; ++i)
            if (!GetChainAt(i))
                m_plainIndices[0].push_back(i);
    } else {
        for (MStlTexture* texture : m_textures) {
            if (texture->m_visible)
                continue;
            // Same rule as in GetPlainTriangles, but the chains are read by position because
            // compact storage names triangles that way.
            for (uint32_t i : texture->GetTriangleIndices()) {
                bool anyVisible = false;
                for (MStlTextureCoordinatesEx* link = GetChainAt(i); link && !anyVisible; link = link->next)
                    anyVisible = link->texture->m_visible;
                if (!anyVisible)
                    m_plainIndices[1].push_back(i);
            }
        }
    }
    m_plainValid[k] = true;
    return m_plainIndices[k];
}

// ---- events ----

void MStlTextureFactory::OnCornerReplaced(const MStlEventCorner& e)
{
    MStlTriangle* t = e.triangle;
    MStlPoint* p = e.newPoint;
    // The corner is used as an index into the three-element u and v, so anything above 2 is
    // refused.
    if (!t || !p || e.corner > 2 || !p->fan)
        return;
    // For each texture of the triangle, the first other triangle around the new point that carries
    // it supplies the values. With e.corner 2 and a neighbour that meets the point at its corner
    // 0, link->u[2] takes found->u[0]. If no neighbour carries the texture, the old coordinates
    // stay.
    for (MStlTextureCoordinatesEx* link = GetChain(t); link; link = link->next) {
        for (uint32_t i = 0; i < p->fanCount; ++i) {
            MStlTriangle* other = p->fan[i];
            if (!other || other == t)
                continue;
            const MStlTextureCoordinatesEx* found = link->texture->FindLink(other);
            if (!found)
                continue;
            const int at = other->CornerOf(p);
            if (at < 0)
                continue;
            link->u[e.corner] = found->u[at];
            link->v[e.corner] = found->v[at];
            break;
        }
    }
}

void MStlTextureFactory::OnTriangleCreated(MStlTriangle* triangle, MStlTriangle* source)
{
    if (!triangle || !source || triangle == source)
        return;
    MStlBase* sourceMesh = source->GetMesh();
    // Derivation works only within this mesh; textures reach another mesh through CopyInto.
    if (sourceMesh != m_mesh || triangle->GetMesh() != m_mesh || sourceMesh->FindTextureFactory() != this)
        return;
    static const float zero[6] = {0, 0, 0, 0, 0, 0};
    for (MStlTextureCoordinatesEx* link = GetChain(source); link; link = link->next) {
        // The link must exist before it can be interpolated into, so it is created with
        // placeholder values, which a corner keeps when the source is degenerate.
        link->texture->AddTriangle(triangle, zero, true);
        InterpolateDerivedTriangleUV(link->texture->FindLink(triangle), source, triangle, link);
    }
}

void MStlTextureFactory::CopyInto(MStlBase* source, MStlBase* target)
{
    if (!target || target == m_mesh || source != m_mesh)
        return;
    // Creates the target's factory if it has none, even when no active cloner is found below and
    // nothing is copied.
    MStlTextureFactory& into = target->GetTextureFactory();
    MStlCloner* cloner = FindActiveCloner(source, target);
    if (!cloner)
        return;
    auto& map = cloner->GetItemMap().TextureMap();
    static const float zero[6] = {0, 0, 0, 0, 0, 0};
    auto copyValues = [](MStlTextureCoordinatesEx* to, const MStlTextureCoordinatesEx* from) {
        if (!to || !from)
            return;
        for (int i = 0; i < 3; ++i) {
            to->u[i] = from->u[i];
            to->v[i] = from->v[i];
        }
    };
    for (MStlTexture* texture : m_textures) {
        // The cloner's map remembers the copy made for each texture, so a second pass with the
        // same cloner updates that copy instead of creating another.
        MStlTexture*& copy = map[texture];
        if (!copy) {
            copy = into.CreateTexture();
            target->GetColourTracker().MarkChanged();
        }
        copy->CopyFrom(*texture);
        for (uint32_t i : texture->GetTriangleIndices()) {
            copy->AddTriangleByIndex(i, zero);
            // Stored values are copied directly, without the conversion that raw coordinates go
            // through. A missing link is passed over, as when AddTriangleByIndex refused the
            // position.
            copyValues(copy->FindLinkByIndex(i), texture->FindLinkByIndex(i));
        }
        for (MStlTriangle* t : texture->GetTriangles()) {
            // Standard storage names triangles by pointer, so each is translated by the cloner;
            // one without a counterpart is skipped.
            MStlTriangle* mapped = cloner->MapTriangle(t);
            if (!mapped)
                continue;
            copy->AddTriangle(mapped, zero, true);
            copyValues(copy->FindLink(mapped), texture->FindLink(t));
        }
    }
}

void MStlTextureFactory::Notify(int event, void* data)
{
    switch (event) {
    case STL_EVENT_TRIANGLE_REMOVED: {
        MStlTriangle* t = static_cast<MStlEventTriangle*>(data)->triangle;
        // RemoveTriangle unlinks the head each time, so the chain is read anew until it is empty;
        // stepping along it would touch freed links.
        while (MStlTextureCoordinatesEx* link = GetChain(t))
            link->texture->RemoveTriangle(t);
        break;
    }
    case STL_EVENT_CORNER_REPLACED:
        OnCornerReplaced(*static_cast<MStlEventCorner*>(data));
        break;
    case STL_EVENT_TRIANGLE_INVERTED: {
        MStlTriangle* t = static_cast<MStlEventTriangle*>(data)->triangle;
        for (MStlTextureCoordinatesEx* link = GetChain(t); link; link = link->next) {
            // Coordinates follow their points when corners 0 and 1 change places: U of 0.1, 0.2,
            // 0.3 becomes 0.2, 0.1, 0.3.
            std::swap(link->u[0], link->u[1]);
            std::swap(link->v[0], link->v[1]);
        }
        break;
    }
    case STL_EVENT_TRIANGLE_CREATED: {
        auto* e = static_cast<MStlEventTriangleCreated*>(data);
        OnTriangleCreated(e->triangle, e->source);
        break;
    }
    case STL_EVENT_CLEARED:
        DeleteAllTextures();
        break;
    case STL_EVENT_COPIED:
        // This event names only the target, so the factory's own mesh serves as the source.
        CopyInto(m_mesh, static_cast<MStlEventMesh*>(data)->mesh);
        break;
    case STL_EVENT_CLONED: {
        auto* e = static_cast<MStlEventCloned*>(data);
        CopyInto(e->source, e->target);
        break;
    }
    case STL_EVENT_STORAGE_MOVED:
        // Triangles leave during a storage change; their links stay.
        Unsubscribe(STL_EVENT_TRIANGLE_REMOVED);
        break;
    case STL_EVENT_STORAGE_END:
        // Counterpart of the case above; without it, triangles removed later would leave their
        // links in the mask.
        Subscribe(STL_EVENT_TRIANGLE_REMOVED);
        break;
    default:
        break;
    }
}

uint32_t MStlTextureFactory::CountTexturesOfTriangle(const MStlTriangle* triangle)
{
    MStlBase* mesh = triangle->GetMesh();
    // Looks the factory up without creating one, so a mere query does not give an untextured mesh
    // a factory.
    MStlTextureFactory* factory = mesh ? mesh->FindTextureFactory() : nullptr;
    if (!factory)
        return 0;
    uint32_t n = 0;
    for (MStlTextureCoordinatesEx* link = factory->GetChain(triangle); link; link = link->next)
        ++n;
    return n;
}

void MStlTextureFactory::GetTexturesOfTriangle(std::vector<MStlTexture*>& textures, const MStlTriangle* triangle)
{
    MStlBase* mesh = triangle->GetMesh();
    MStlTextureFactory* factory = mesh ? mesh->FindTextureFactory() : nullptr;
    if (!factory)
        return;
    textures.clear();
    for (MStlTextureCoordinatesEx* link = factory->GetChain(triangle); link; link = link->next)
        textures.push_back(link->texture);
}

MStlTextureFactory& MStlBase::GetTextureFactory()
{
    if (!m_textureFactory)
        m_textureFactory = std::make_unique<MStlTextureFactory>(this);
    return *m_textureFactory;
}

void MStlBase::DeleteTextureFactory()
{
    m_textureFactory.reset(); // unset while its textures go
}

uint32_t RemoveUnusedTextures(MStlTexture* only, MStlBase* mesh)
{
    MStlTextureFactory* factory = mesh ? mesh->FindTextureFactory() : nullptr;
    if (!factory)
        return 0;
    std::vector<MStlTexture*> unused;
    // Collected first and deleted afterwards, because each deletion changes the list this loop
    // runs over.
    for (MStlTexture* texture : factory->GetTextures())
        if ((!only || texture == only) && texture->GetTriangleCount() == 0)
            unused.push_back(texture);
    // Each texture unlists itself from the factory as it goes.
    for (MStlTexture* texture : unused)
        delete texture;
    if (!unused.empty())
        mesh->GetColourTracker().MarkChanged();
    return uint32_t(unused.size());
}
