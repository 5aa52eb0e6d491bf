#pragma once
// The labels of a component: a text put on the part as a texture of its mesh, with the
// parameters that say how it is made, a link to the texture that carries it and, once its
// component's mesh is about to be replaced, a mesh of its own holding only its triangles;
// the list of them and their persisters for project XML and undo.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kernel/mesh/textures/MStlTextureParameters.h"
#include "model/projectmodel/ObjectSax.h"
#include "model/projectmodel/assembly/AMContext.h"
#include "model/projectmodel/assembly/SurfaceTexture.h"
#include "xmlpersist/SAXPersist.h"

class MStlBase;
class MStlTexture;

namespace HvnAM {

class AssemblyComponent;

enum class LabelMode3D : int32_t { Raised = 0, Engraved = 1, Solid = 2 };

class LabelParameters : public MStlTextureParametersLabel, public IUndoPersistRead, public IUndoPersistWrite {
public:
    // Z1 and Z2 half a unit length below and above, under the current unit setting.
    LabelParameters();
    void CopyFrom(const LabelParameters& other);

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
    bool ReadUndo() override;
    bool WriteUndo() override;

    bool autoShrink = true;
    bool autoExpand = false;
    bool centerVertical = true;
    bool centerHorizontal = true;
    LabelMode3D mode3D = LabelMode3D::Engraved;
    int32_t z1;
    int32_t z2;
};

// The span of a label's text along the surface normal (internal units, low <= high), the
// one the made mesh and the label planning preview both use. Label planning keeps the
// depth asked for in Z1 as a negative value and leaves Z2 as the overlap on the other
// side of the surface. Engraved text reaches from Z1 inside the part to Z2 out of it, so
// that the cut opens the surface; raised text is that span turned outward, standing -Z1
// above the surface with Z2 sunk into the part so that the two join. A solid label is the
// plain span between the two bounds.
struct LabelTextSpan {
    int32_t low;
    int32_t high;
};
LabelTextSpan TextSpanOf(const LabelParameters& parameters);

class Label {
public:
    // Default parameters; with a texture, linked to it (registered first when needed) and
    // taking the texture's own label settings.
    explicit Label(AssemblyComponent* owner, MStlTexture* texture = nullptr);
    Label(const Label&) = delete;
    Label& operator=(const Label&) = delete;
    ~Label();

    AssemblyComponent* GetOwner() const { return m_owner; }
    LabelParameters& GetParameters() { return *m_parameters; }
    const LabelParameters& GetParameters() const { return *m_parameters; }
    MStlTexture* GetTexture() const { return m_texture.Get(); }
    const TextureLink& GetTextureLink() const { return m_texture; }
    void SetTexture(MStlTexture* texture) { LinkTexture(m_texture, texture); }
    void SetTextureById(uint32_t id) { LinkTextureById(m_texture, id); }
    MStlBase* GetOwnMesh() const { return m_ownMesh.get(); }
    // The label's own mesh (its "HardCopy"); null deletes the one it had.
    void SetOwnMesh(std::unique_ptr<MStlBase> mesh);

    // The target's parameters, own mesh and texture become copies of this label's; the
    // texture maps through the cloner between the two owners' meshes.
    void CopyTo(Label& target) const;
    // A mesh of the label's own holding a copy of its texture's triangles, its link moved
    // to the copy's texture; nothing when it has one already or no texture.
    void BuildOwnMesh();

private:
    AssemblyComponent* m_owner;
    std::unique_ptr<LabelParameters> m_parameters;
    TextureLink m_texture;
    std::unique_ptr<MStlBase> m_ownMesh;
};

// A mesh holding a copy of the texture's triangles with their texture coordinates, and the
// copy's texture in `copy`; it shares nothing with the source's mesh.
std::unique_ptr<MStlBase> CopyTextureSurface(MStlTexture& source, MStlTexture*& copy);

class LabelSaxRead : public ISAXPersistHelper, public IUndoPersistRead, public AMXFileObjectRead {
public:
    LabelSaxRead(const AMXFileObjectRead& context, Label* label) : AMXFileObjectRead(context), m_label(label) {}
    explicit LabelSaxRead(Label* label) : m_label(label) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    void ResolveReferences(MSAXReader& reader) override;
    bool ReadUndo() override;

private:
    Label* m_label;
    uint32_t m_textureId = 0;
    bool m_hasTextureId = false;
};

class LabelSaxWrite : public ISAXPersistHelper, public IUndoPersistWrite, public AMXFileObjectWrite {
public:
    LabelSaxWrite(const AMXFileObjectWrite& context, const Label* label) : AMXFileObjectWrite(context), m_label(label) {}
    explicit LabelSaxWrite(const Label* label) : m_label(label) {}
    bool Write(MSAXWriter& writer) const override;
    bool WriteUndo() override;

private:
    const Label* m_label;
};

class Labels : public ISAXPersist, public IUndoPersistRead, public IUndoPersistWrite {
public:
    explicit Labels(AssemblyComponent* owner) : m_owner(owner) {}

    Label* AddLabel(MStlTexture* texture);
    // Clears this list, then a copy of each source label, in order.
    void CopyFrom(const Labels& source);
    AssemblyComponent* GetOwner() const { return m_owner; }

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
    bool ReadUndo() override;
    bool WriteUndo() override;

    std::vector<std::shared_ptr<Label>> labels;

private:
    AssemblyComponent* m_owner;
};

// A label record: hard-copy flag, texture id, the parameters' flags, two counts, numbers.
constexpr uint64_t kMinLabelBytes = 1 + 4 + (1 + 2 + 2 + 4 + 4 + 4 + 4 + 4 + 8);

} // namespace HvnAM
