/*
 * Keeps a mesh's list of surface textures, each entry pairing a link to a registered texture with
 * its displacement parameters, and moves that list through copying, XML and undo. Links go through
 * the texture registry, by object or by id. XML reading only notes a reference id and links once
 * references are resolved, while an undo record carries the registry id and links at once. Copying
 * between meshes swaps each texture for its counterpart in the active cloner's map, so the
 * textures must be mapped before the list is copied.
 */
#include "model/projectmodel/assembly/SurfaceTexture.h"

#include <algorithm>
#include <cmath>

#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlCloner.h"
#include "model/exchange/MSaxReferences.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace HvnAM {

// A null texture empties the link. Otherwise the texture gets a registry entry if it has none yet,
// which is what gives it an id for the undo record.
void LinkTexture(TextureLink& link, MStlTexture* texture)
{
    if (!texture) {
        link.Reset();
        return;
    }
    MRegisteredIDRegistry<MStlTexture>* registry = MRegisteredIDRegistry<MStlTexture>::Instance();
    link.Assign(registry ? registry->GetOrCreateEntry(texture) : nullptr);
}

// Id 0 means no texture. An unknown id, or an entry whose object is gone, also empties the link
// instead of keeping the previous one.
void LinkTextureById(TextureLink& link, uint32_t id)
{
    MRegisteredIDRegistry<MStlTexture>* registry = MRegisteredIDRegistry<MStlTexture>::Instance();
    MRegisteredEntry<MStlTexture>* entry = id != 0 && registry ? registry->FindEntry(id) : nullptr;
    link.Assign(entry && entry->object ? entry : nullptr);
}

// Returns null without a texture or an active cloner for this pair of meshes. With create off it
// only looks the texture up, so the cloner's map stays as it was.
MStlTexture* MapClonedTexture(MStlBase* source, MStlBase* target, MStlTexture* texture, bool create)
{
    MStlCloner* cloner = texture ? FindActiveCloner(source, target) : nullptr;
    if (!cloner)
        return nullptr;
    if (create)
        return cloner->GetItemMap().MapTexture(texture);
    auto& map = cloner->GetItemMap().TextureMap();
    auto it = map.find(texture);
    return it == map.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------------------
// Parameters

SurfaceTextureParameters::SurfaceTextureParameters()
    : sliceZoneWidth(int32_t(std::lround(10.0 * StdBase::MInternalUnits::Get())))
{
}

void SurfaceTextureParameters::CopyFrom(const SurfaceTextureParameters& other)
{
    MStlTextureParametersDisplacement::CopyFrom(other);
    forSlicingOnly = other.forSlicingOnly;
    sliceZoneWidth = other.sliceZoneWidth;
}

// The base class sees each tag first. The two tags handled here count as handled whatever the
// value read yields, and their names must match those in Write.
bool SurfaceTextureParameters::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (MStlTextureParametersDisplacement::HandleTag(tag, reader))
        return true;
    if (tag == L"ForSlicingOnly")
        return reader.ReadValue(forSlicingOnly), true;
    if (tag == L"SliceZoneWidth")
        return ReadIntValue(reader, sliceZoneWidth), true;
    return false;
}

bool SurfaceTextureParameters::Write(MSAXWriter& writer) const
{
    const bool ok = MStlTextureParametersDisplacement::Write(writer);
    WriteBoolElement(writer, L"ForSlicingOnly", forSlicingOnly);
    WriteIntElement(writer, L"SliceZoneWidth", sliceZoneWidth);
    return ok;
}

// ---------------------------------------------------------------------------------------
// One surface texture

namespace {

// The displacement parameters' record, the version first.
constexpr int32_t kDisplacementRecordVersion = 2;

} // namespace

bool SurfaceTextureSaxRead::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (!m_texture)
        return false;
    if (tag == L"Texture")
        return (m_hasTextureId = ReadReferenceID(m_textureId, this, reader)), true;
    if (tag == L"Properties") {
        // The nested tags go straight to the entry's own parameters, which the entry still owns,
        // so it must outlive the reading of this element.
        reader.PushTagHandler(m_texture->parameters.get());
        return true;
    }
    return false;
}

// Runs after the tags were read. An id that resolves to no texture leaves the link untouched.
void SurfaceTextureSaxRead::ResolveReferences(MSAXReader& reader)
{
    if (m_texture && m_hasTextureId)
        if (MStlTexture* texture = ResolveReferenceAs<MStlTexture>(reader, m_textureId))
            LinkTexture(m_texture->texture, texture);
}

bool SurfaceTextureSaxRead::ReadUndo()
{
    if (!m_texture)
        return false;
    uint8_t marker = 0;
    int32_t id = 0, version = 0;
    SurfaceTextureParameters& p = *m_texture->parameters;
    int32_t numbers[4] = {};
    // Fields are read in exactly the order WriteUndo emits them. A different version stops the
    // chain before any parameter is touched.
    if (!ReadByte(marker) || !ReadInt(id) || !ReadInt(version) || version != kDisplacementRecordVersion ||
        !ReadBool(p.enabled) || !ReadInts(numbers, 4) || !ReadBool(p.forSlicingOnly) || !ReadInt(p.sliceZoneWidth) ||
        !ReadByte(marker))
        return false;
    // The four numbers and the link are set only once the whole record has been read.
    p.dispWhite = numbers[0];
    p.dispBlack = numbers[1];
    p.maxError = numbers[2];
    p.minEdgeLength = numbers[3];
    // The id travels as a signed number and is cast back here: 4294967295 is stored as -1 and
    // returns as 4294967295.
    LinkTextureById(m_texture->texture, uint32_t(id));
    return true;
}

bool SurfaceTextureSaxWrite::Write(MSAXWriter& writer) const
{
    if (!m_texture)
        return true;
    // Without a texture the reference is empty: a number would name nothing the file holds.
    if (MStlTexture* texture = m_texture->texture.Get())
        writer.WriteReference(L"Texture", texture);
    else
        WriteTextElement(writer, L"Texture", L"");
    MSAXTagWriter tag(writer, L"Properties");
    m_texture->parameters->Write(writer);
    return true;
}

bool SurfaceTextureSaxWrite::WriteUndo()
{
    if (!m_texture)
        return false;
    const SurfaceTextureParameters& p = *m_texture->parameters;
    // This order is the one ReadUndo unpacks by index; changing it or adding a field calls for a
    // new record version.
    const int32_t numbers[4] = {p.dispWhite, p.dispBlack, p.maxError, p.minEdgeLength};
    // The link holds the texture's entry, so its id is the registry's.
    return WriteByte(0) && WriteInt(int32_t(m_texture->texture.GetID())) && WriteInt(kDisplacementRecordVersion) &&
           WriteBool(p.enabled) && WriteInts(numbers, 4) && WriteBool(p.forSlicingOnly) && WriteInt(p.sliceZoneWidth) &&
           WriteByte(255);
}

// ---------------------------------------------------------------------------------------
// The list

SurfaceTexture* SurfaceTextures::Add(MStlTexture* texture)
{
    auto entry = std::make_shared<SurfaceTexture>();
    LinkTexture(entry->texture, texture);
    textures.push_back(entry);
    return entry.get();
}

// Matches the entry's address, not its texture; an entry that is not listed changes nothing.
void SurfaceTextures::Remove(const SurfaceTexture* entry)
{
    auto it = std::find_if(textures.begin(), textures.end(), [entry](const auto& t) { return t.get() == entry; });
    if (it != textures.end())
        textures.erase(it);
}

void SurfaceTextures::CopyFrom(const SurfaceTextures& source, MStlBase* sourceMesh, MStlBase* targetMesh)
{
    // Copying onto itself must stop here, as the clear below would empty the source too.
    if (&source == this)
        return;
    textures.clear();
    for (const std::shared_ptr<SurfaceTexture>& s : source.textures) {
        SurfaceTexture* t = Add(nullptr);
        t->parameters->CopyFrom(*s->parameters);
        // A texture without a mapped counterpart leaves an empty link but keeps its entry and
        // parameters: three entries with one unmapped still give three, in the same order.
        LinkTexture(t->texture, MapClonedTexture(sourceMesh, targetMesh, s->texture.Get(), false));
    }
}

using SurfaceTextureList = PersistedList<SurfaceTexture, SurfaceTextureSaxRead, SurfaceTextureSaxWrite>;

bool SurfaceTextures::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag != L"SurfaceTexture")
        return false;
    // The entry joins the list before its content is read, so entries follow file order and append
    // to those already present.
    reader.PushTagHandlerHelper(new SurfaceTextureSaxRead(Add(nullptr)));
    return true;
}

bool SurfaceTextures::Write(MSAXWriter& writer) const
{
    SurfaceTextureList::WriteXml(writer, L"SurfaceTexture", textures,
                                 [](const SurfaceTexture* t) { return SurfaceTextureSaxWrite(t); });
    return true;
}

bool SurfaceTextures::WriteUndo()
{
    return SurfaceTextureList::WriteUndo(*this, textures);
}

bool SurfaceTextures::ReadUndo()
{
    // A texture's id lives only while a link refers to it: the old entries' links keep the
    // ids the mesh's textures were read back with until the new entries link to them.
    std::vector<TextureLink> held;
    for (const auto& t : textures)
        if (t && t->texture.GetEntry())
            held.push_back(t->texture);
    // The held links are released only after this call returns, when the new entries have their
    // own. Released earlier, an id could vanish from the registry and its entry would come back
    // unlinked.
    return SurfaceTextureList::ReadUndo(*this, textures, kMinSurfaceTextureBytes,
                                        [] { return std::make_shared<SurfaceTexture>(); });
}

} // namespace HvnAM
