#pragma once
// The surface textures of a component: a texture of the mesh applied as a displacement at
// slicing time, held through the process-wide texture registry, with its parameters; the
// list of them and their persisters for project XML and undo.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureParameters.h"
#include "kernel/mesh/tracking/MRegisteredID.h"
#include "model/projectmodel/ObjectSax.h"
#include "xmlpersist/SAXPersist.h"

class MStlBase;

namespace HvnAM {

// A link to a texture through its registry entry: the entry lives while a link refers to
// it, and a texture that dies leaves the link answering null.
using TextureLink = MRegisteredHandleBase<MStlTexture>;

// Links the texture (registered first when it has none), or unlinks for null.
void LinkTexture(TextureLink& link, MStlTexture* texture);
// Links the registry's entry of the id; unlinks when no live texture holds it.
void LinkTextureById(TextureLink& link, uint32_t id);

class SurfaceTextureParameters : public MStlTextureParametersDisplacement {
public:
    SurfaceTextureParameters();
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
    void CopyFrom(const SurfaceTextureParameters& other);

    bool forSlicingOnly = false;
    // Internal units; 10 mm at construction.
    int32_t sliceZoneWidth;
};

class SurfaceTexture {
public:
    TextureLink texture;
    std::unique_ptr<SurfaceTextureParameters> parameters = std::make_unique<SurfaceTextureParameters>();
};

class SurfaceTextureSaxRead : public ISAXPersistHelper, public IUndoPersistRead {
public:
    explicit SurfaceTextureSaxRead(SurfaceTexture* texture) : m_texture(texture) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    void ResolveReferences(MSAXReader& reader) override;
    bool ReadUndo() override;

private:
    SurfaceTexture* m_texture;
    uint32_t m_textureId = 0;
    bool m_hasTextureId = false;
};

class SurfaceTextureSaxWrite : public ISAXPersistHelper, public IUndoPersistWrite {
public:
    explicit SurfaceTextureSaxWrite(const SurfaceTexture* texture) : m_texture(texture) {}
    bool Write(MSAXWriter& writer) const override;
    bool WriteUndo() override;

private:
    const SurfaceTexture* m_texture;
};

class SurfaceTextures : public ISAXPersist, public IUndoPersistRead, public IUndoPersistWrite {
public:
    // A new entry with default parameters, linked to the texture when one is given.
    SurfaceTexture* Add(MStlTexture* texture);
    // Nothing for an entry not in the list.
    void Remove(const SurfaceTexture* entry);
    // This list becomes a copy of the source's, each entry linked to the texture the
    // cloner from the source's mesh to `targetMesh` maps the source's texture to.
    void CopyFrom(const SurfaceTextures& source, MStlBase* sourceMesh, MStlBase* targetMesh);

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
    bool ReadUndo() override;
    bool WriteUndo() override;

    std::vector<std::shared_ptr<SurfaceTexture>> textures;
};

// A surface texture record: markers, id, parameter version, flag, four numbers, flag, width.
constexpr uint64_t kMinSurfaceTextureBytes = 1 + 4 + 4 + 1 + 16 + 1 + 4 + 1;

// The texture the active cloner between the two meshes maps `texture` to; null without a
// cloner or a mapping. With `create`, a missing mapping is made (its copy in the target).
MStlTexture* MapClonedTexture(MStlBase* source, MStlBase* target, MStlTexture* texture, bool create);

} // namespace HvnAM
