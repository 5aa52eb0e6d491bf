/*
 * Draws a mesh as one stream per visible texture, followed by two passes of untextured triangles.
 * Draw first settles the kind of back-end and the list of entries, then runs the entries and
 * passes, whose Fill uploads the image, prepares smooth normals and walks the triangles. Entries
 * and passes read the colour, the normal cache and the state of the current draw from their owner.
 * They copy the dynamic and smooth flags when constructed, which is why a changed setting releases
 * them.
 */
#include "render/mesh/TexturedTriangles.h"

#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "render/RenderFactory.h"
#include "render/Texture.h"
#include "render/mesh/TriangleWalk.h"

using namespace meshwalk;

namespace {

bool IsImmediateRender(IVRender* render)
{
    return dynamic_cast<IVRenderSoft*>(render) != nullptr;
}

} // namespace

// A base without the vertex format as parameter, so that entries with and without colour share one
// list and the getters need not know the format.
class IVVertexContainerSTLDataTrianglesTextured::Entry {
public:
    explicit Entry(MStlTexture* texture) : texture(texture) {}
    virtual ~Entry() { delete object; }
    virtual void Draw(IVRender* render, bool faces, bool edges, uint32_t edgeColour) = 0;
    virtual IIVVertexStreamBase* Stream() const = 0;

    MStlTexture* texture;
    IVTexture* object = nullptr; // owned
    // Counts successful uploads only.
    int uploads = 0;
};

// The triangles of one texture, drawn with its texture object bound.
template <class V>
class IVVertexContainerSTLDataTrianglesTextured::TextureEntry final : public Entry, public IVVertexContainer<V> {
public:
    TextureEntry(IVVertexContainerSTLDataTrianglesTextured& owner, MStlTexture* texture)
        : Entry(texture), m_owner(owner)
    {
        IVVertexContainer<V>::SetDynamic(owner.m_dynamic);
        IVVertexContainer<V>::SetShared(owner.m_smooth);
    }
    // Runs before the destructor of Entry, so the stream is invalidated while the texture object
    // still exists.
    ~TextureEntry() override { IVVertexContainer<V>::Invalidate(); }
    IIVVertexStreamBase* Stream() const override { return IVVertexContainer<V>::GetStream(); }

    // The base class draw may call Fill, which needs m_render and the object, so both are set up
    // before it. A dynamic entry gives up its object afterwards and makes another on the next
    // draw.
    void Draw(IVRender* render, bool faces, bool edges, uint32_t edgeColour) override
    {
        const bool immediate = m_owner.m_immediate;
        // The software streams draw no texture coordinates: nothing there needs the image.
        if (!object && !immediate)
            object = CreateTexture(render);
        // Without a texture object the entry is skipped for this draw; the next one tries to
        // create it again.
        if (!object && !immediate)
            return;
        m_render = render;
        render->SetTexture(object);
        IVVertexContainer<V>::Draw(render, faces, edges, edgeColour);
        render->SetTexture(nullptr);
        if (m_owner.m_dynamic) {
            delete object;
            object = nullptr;
        }
    }

    void Fill(IIVVertexStream<V>& stream) override
    {
        const bool immediate = m_owner.m_immediate;
        if (!immediate) {
            // Leaving here means the stream has received no triangles at all.
            if (!Upload())
                return;
            // Upload unbinds the texture before creating it, so it has to be bound again for the
            // drawing.
            m_render->SetTexture(object);
        }
        // Has to precede the walk, which reads the cached normals or, for computed ones, the
        // compact point fans.
        m_owner.PrepareSmooth(immediate);
        MStlBase& mesh = *m_owner.m_mesh;
        if (MStlTextureFactory* factory = mesh.FindTextureFactory())
            factory->ValidateCache();
        // Any rebuild must happen before the walk's lists take pointers to the texture's
        // triangles.
        if (!texture->AreTrianglesValid())
            texture->RebuildTriangleList();
        const bool smooth = m_owner.m_smooth && !immediate;
        // Smooth and dynamic gives Cached, smooth and static gives Computed; the software back-end
        // gets Flat even when smooth is set.
        const NormalMode mode =
            !smooth ? NormalMode::Flat : (m_owner.m_dynamic ? NormalMode::Cached : NormalMode::Computed);
        const float su = object ? object->GetExtentU() : 1.f, sv = object ? object->GetExtentV() : 1.f;
        const MDataMask<MStlTriangle, MStlColor>* colours = mesh.GetTriangleColors().GetMask();
        // Uncoloured textured triangles take a fixed colour, not the container's.
        static const float kFlatStandard[4] = {0.5f, 0.f, 0.5f, 1.f}, kOther[4] = {0.5f, 0.5f, 0.5f, 1.f};
        // The normal mode changes the default of standard triangles only: purple when flat, grey
        // when smooth. Compact triangles are grey either way.
        const uint32_t standardDefault = PackColorRGBA(mode == NormalMode::Flat ? kFlatStandard : kOther);
        const uint32_t compactDefault = PackColorRGBA(kOther);
        // Both pointers are set, so an empty list draws nothing; a null one would stand for the
        // whole mesh.
        const TriangleLists lists{&texture->GetTriangles(), &texture->GetTriangleIndices()};
        WalkTriangles(mesh, stream, mode, m_owner.m_cache.get(), lists, [&](V* v, const MStlTriangle* t, uint32_t i) {
            float uv[6];
            // The array holds three u values, then three v values: corner 1 takes uv[1] and uv[4].
            // A triangle without coordinates gets zeros.
            const bool has = t ? texture->GetTriangleUV(uv, t, true) : texture->GetTriangleUVByIndex(i, uv);
            for (int k = 0; k < 3; ++k) {
                v[k].texture[0] = has ? uv[k] * su : 0.f;
                v[k].texture[1] = has ? uv[3 + k] * sv : 0.f;
            }
            if constexpr (V::kHasColour) {
                const uint32_t packed = TriangleColour(colours, t, i, t ? standardDefault : compactDefault);
                for (int k = 0; k < 3; ++k)
                    meshwalk::SetColour(v[k], packed);
            }
        });
    }

private:
    // The image into the texture object; false when the back-end refuses it (nothing is
    // filled then, and the next draw tries again).
    bool Upload()
    {
        const MStlTextureImage& image = texture->GetImage();
        // Multiplied in 64 bits, since 50000 by 50000 is 2,500,000,000 and exceeds a signed 32-bit
        // integer. The check below refuses an empty image, or one with fewer pixels than its size
        // demands, before any pixel is read.
        const int64_t count = int64_t(image.width) * int64_t(image.height);
        if (!object || count <= 0 || size_t(count) > image.pixels.size())
            return false;
        m_render->SetTexture(nullptr);
        if (!object->Create(image.width, image.height, kTexture2D))
            return false;
        object->SetParameter(1);
        IVTextureUpload upload;
        upload.environment = m_owner.m_blendMode;
        upload.cubeFace = -1;
        upload.replicateEdges = true;
        if (!texture->m_tile) {
            // Outside its one period an untiled image shows the surface beneath.
            upload.wrap = 2;
            upload.border[0] = upload.border[1] = upload.border[2] = 1.f;
            upload.border[3] = 0.f;
        }
        if (!object->UploadRGBA(image.pixels.data(), int(count), upload))
            return false;
        ++uploads;
        return true;
    }

    IVVertexContainerSTLDataTrianglesTextured& m_owner;
    // Set by each Draw before a fill can use it; null until then.
    IVRender* m_render = nullptr;
};

// Pass 0: triangles without any texture; pass 1: triangles whose textures are all hidden.
template <class V>
class IVVertexContainerSTLDataTrianglesTextured::PlainPass final : public IVVertexContainer<V> {
public:
    PlainPass(IVVertexContainerSTLDataTrianglesTextured& owner, int pass) : m_owner(owner), m_pass(pass)
    {
        IVVertexContainer<V>::SetDynamic(owner.m_dynamic);
        IVVertexContainer<V>::SetShared(owner.m_smooth);
    }
    ~PlainPass() override { IVVertexContainer<V>::Invalidate(); }

    void Fill(IIVVertexStream<V>& stream) override
    {
        MStlBase& mesh = *m_owner.m_mesh;
        TriangleLists lists;
        // False only for pass 1 of a mesh without textures, which then draws nothing.
        if (!m_owner.PlainLists(m_pass, lists.standard, lists.compact))
            return;
        const bool immediate = m_owner.m_immediate;
        // Does nothing if a texture entry or the other pass already prepared the normals in this
        // draw.
        m_owner.PrepareSmooth(immediate);
        const bool smooth = m_owner.m_smooth && !immediate;
        const NormalMode mode =
            !smooth ? NormalMode::Flat : (m_owner.m_dynamic ? NormalMode::Cached : NormalMode::Computed);
        const MDataMask<MStlTriangle, MStlColor>* colours = mesh.GetTriangleColors().GetMask();
        const uint32_t fallback = PackColorRGBA(m_owner.m_colour);
        WalkTriangles(mesh, stream, mode, m_owner.m_cache.get(), lists, [&](V* v, const MStlTriangle* t, uint32_t i) {
            if constexpr (V::kHasColour) {
                const uint32_t packed = TriangleColour(colours, t, i, fallback);
                for (int k = 0; k < 3; ++k)
                    meshwalk::SetColour(v[k], packed);
            }
        });
    }

private:
    IVVertexContainerSTLDataTrianglesTextured& m_owner;
    int m_pass;
};

IVVertexContainerSTLDataTrianglesTextured::IVVertexContainerSTLDataTrianglesTextured(MStlBase* mesh) : m_mesh(mesh) {}

IVVertexContainerSTLDataTrianglesTextured::~IVVertexContainerSTLDataTrianglesTextured()
{
    // Named with its class because overrides in derived classes no longer apply during
    // destruction.
    IVVertexContainerSTLDataTrianglesTextured::Release();
}

// The settings survive. Empty entries and null passes are what make the next Draw build them again
// with the current settings.
void IVVertexContainerSTLDataTrianglesTextured::Release()
{
    m_entries.clear();
    m_entryTextures.clear();
    for (int pass = 0; pass < 2; ++pass) {
        m_plain[pass].reset();
        m_plainColoured[pass].reset();
    }
    m_cache.reset();
}

void IVVertexContainerSTLDataTrianglesTextured::SetDynamic(bool dynamic)
{
    if (dynamic == m_dynamic)
        return;
    Release();
    m_dynamic = dynamic;
}

void IVVertexContainerSTLDataTrianglesTextured::SetColour(bool colourMode, const float colour[4])
{
    bool same = colourMode == m_colourMode;
    // `==` is false for a component that is not a number: it counts as a change.
    for (int i = 0; same && i < 4; ++i)
        same = colour[i] == m_colour[i];
    if (same)
        return;
    m_colourMode = colourMode;
    for (int i = 0; i < 4; ++i)
        m_colour[i] = colour[i];
    // Colours are written into the vertices during the fill and the mode selects the vertex
    // format, so existing streams cannot adopt the new values.
    Release();
}

void IVVertexContainerSTLDataTrianglesTextured::SetSmooth(bool smooth)
{
    if (smooth == m_smooth)
        return;
    m_smooth = smooth;
    Release();
}

// Keeps the factory's order, which Draw compares too: the same textures in another order count as
// a change.
std::vector<MStlTexture*> IVVertexContainerSTLDataTrianglesTextured::VisibleTextures() const
{
    std::vector<MStlTexture*> visible;
    if (const MStlTextureFactory* factory = m_mesh->FindTextureFactory())
        for (MStlTexture* texture : factory->GetTextures())
            if (texture && texture->m_visible)
                visible.push_back(texture);
    return visible;
}

// The results point into the factory's own lists; nothing is copied.
bool IVVertexContainerSTLDataTrianglesTextured::PlainLists(int pass, const std::vector<MStlTriangle*>*& standard,
                                                           const std::vector<uint32_t>*& compact)
{
    MStlTextureFactory* factory = m_mesh->FindTextureFactory();
    if (!factory) {
        // Without textures every triangle is untextured: the whole mesh in pass 0.
        standard = nullptr, compact = nullptr;
        return pass == 0;
    }
    factory->ValidateCache();
    standard = &factory->GetPlainTriangles(pass);
    compact = &factory->GetPlainTriangleIndices(pass);
    return true;
}

void IVVertexContainerSTLDataTrianglesTextured::PrepareSmooth(bool immediate)
{
    if (m_prepared || !m_smooth || immediate)
        return;
    // The flag stops a second preparation in the same draw. That one would find the fans present,
    // return false and overwrite m_builtFans, and the fans would never be freed.
    m_prepared = true;
    m_builtFans = PrepareSharedNormals(*m_mesh, m_cache, m_dynamic);
}

void IVVertexContainerSTLDataTrianglesTextured::Draw(IVRender* render, bool faces, bool edges, uint32_t edgeColour)
{
    if (!render || !m_mesh)
        return;
    m_immediate = IsImmediateRender(render);
    // Another set of visible textures (not only another count) makes every entry stale.
    std::vector<MStlTexture*> visible = VisibleTextures();
    // With A and B drawn before and B now hidden, the lists differ and everything goes, including
    // the untextured passes, whose triangles depend on visibility.
    if (!m_entries.empty() && visible != m_entryTextures)
        Release();
    if (m_entries.empty() && !visible.empty()) {
        for (MStlTexture* texture : visible) {
            if (m_colourMode)
                m_entries.push_back(std::make_unique<TextureEntry<IVVertexPNCT>>(*this, texture));
            else
                m_entries.push_back(std::make_unique<TextureEntry<IVVertexPNT>>(*this, texture));
        }
        m_entryTextures = std::move(visible);
    }
    m_prepared = m_builtFans = false;
    for (const std::unique_ptr<Entry>& entry : m_entries)
        entry->Draw(render, faces, edges, edgeColour);
    // Passes are made on first use, and only in the format of the current mode.
    for (int pass = 0; pass < 2; ++pass) {
        if (m_colourMode) {
            if (!m_plainColoured[pass])
                m_plainColoured[pass] = std::make_unique<PlainPass<IVVertexPNC>>(*this, pass);
            m_plainColoured[pass]->Draw(render, faces, edges, edgeColour);
        } else {
            if (!m_plain[pass])
                m_plain[pass] = std::make_unique<PlainPass<IVVertexPN>>(*this, pass);
            m_plain[pass]->Draw(render, faces, edges, edgeColour);
        }
    }
    // Freed only after the last pass, because all smooth static fills of this draw share the fans.
    // Fans that existed before the draw are kept.
    if (m_builtFans)
        m_mesh->GetHybrid().GetCompact().BuildPointFans(false);
    m_prepared = m_builtFans = false;
}

MStlTexture* IVVertexContainerSTLDataTrianglesTextured::GetEntryTexture(size_t i) const
{
    return i < m_entries.size() ? m_entries[i]->texture : nullptr;
}

IVTexture* IVVertexContainerSTLDataTrianglesTextured::GetEntryTextureObject(size_t i) const
{
    // Also null after each dynamic draw, which deletes the object, and on the software back-end,
    // which never creates one.
    return i < m_entries.size() ? m_entries[i]->object : nullptr;
}

int IVVertexContainerSTLDataTrianglesTextured::GetEntryUploads(size_t i) const
{
    // The count belongs to the entry, so it starts from 0 again after a release.
    return i < m_entries.size() ? m_entries[i]->uploads : 0;
}

IIVVertexStreamBase* IVVertexContainerSTLDataTrianglesTextured::GetEntryStream(size_t i) const
{
    return i < m_entries.size() ? m_entries[i]->Stream() : nullptr;
}
