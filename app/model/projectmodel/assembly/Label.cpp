/*
 * Keeps labels as textures on a part's mesh and handles their parameters, copying and persistence.
 * A label's texture lies either in its component's mesh or in a mesh the label owns, so replacing
 * an owned mesh means dropping a link into it first. In XML the texture is named by an id resolved
 * in a later step, while undo restores the own mesh and then links by id. Undo fields have no
 * names, so reading and writing must keep one order.
 */
#include "model/projectmodel/assembly/Label.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "common/MInternalUnits.h"
#include "common/files/MFile.h"
#include "kernel/formats/MStlBaseSax.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlCloner.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "model/exchange/MSaxReferences.h"
#include "model/projectmodel/assembly/AssemblyComponent.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace HvnAM {

namespace {

// Indexed by the value of LabelMode3D for both reading and writing, so the order must follow the
// enum: Engraved is 1 and stands second.
constexpr const wchar_t* kMode3DTexts[] = {L"Raised", L"Engraved", L"Solid"};

// The half is cut toward zero: a unit of 25 gives 12.5 and so 12, and a new label reaches from -12
// to 12.
int32_t HalfUnitLength()
{
    return int32_t(std::trunc(0.5 * StdBase::MInternalUnits::Get()));
}

MStlBase* MeshOf(const AssemblyComponent* component)
{
    return component ? component->GetMesh() : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Parameters

LabelParameters::LabelParameters() : z1(-HalfUnitLength()), z2(HalfUnitLength()) {}

// A field added to the class needs a line here and in HandleTag, Write, WriteUndo and ReadUndo;
// one missing here is lost when a label is copied.
void LabelParameters::CopyFrom(const LabelParameters& o)
{
    MStlTextureParametersLabel::CopyFrom(o);
    autoShrink = o.autoShrink;
    autoExpand = o.autoExpand;
    centerVertical = o.centerVertical;
    centerHorizontal = o.centerHorizontal;
    mode3D = o.mode3D;
    z1 = o.z1;
    z2 = o.z2;
}

bool LabelParameters::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    // These two only group the settings Write nests in them; no handler is pushed, so AutoExpand
    // and the rest arrive at this same method.
    if (tag == L"ModeResize" || tag == L"ModeAlign")
        return true;
    if (tag == L"AutoExpand")
        return reader.ReadValue(autoExpand), true;
    if (tag == L"AutoShrink")
        return reader.ReadValue(autoShrink), true;
    if (tag == L"CenterHorizontal")
        return reader.ReadValue(centerHorizontal), true;
    if (tag == L"CenterVertical")
        return reader.ReadValue(centerVertical), true;
    if (tag == L"Mode3D") {
        std::wstring text;
        reader.ReadValue(text);
        // A text that matches none of the three leaves the mode as it was, Engraved for new
        // parameters.
        for (int32_t v = 0; v < 3; ++v)
            if (text == kMode3DTexts[v])
                mode3D = LabelMode3D(v);
        return true;
    }
    if (tag == L"Z1")
        return ReadIntValue(reader, z1), true;
    if (tag == L"Z2")
        return ReadIntValue(reader, z2), true;
    return MStlTextureParametersLabel::HandleTag(tag, reader);
}

bool LabelParameters::Write(MSAXWriter& writer) const
{
    MStlTextureParametersLabel::Write(writer);
    {
        MSAXTagWriter tag(writer, L"ModeResize");
        WriteBoolElement(writer, L"AutoExpand", autoExpand);
        WriteBoolElement(writer, L"AutoShrink", autoShrink);
    }
    {
        MSAXTagWriter tag(writer, L"ModeAlign");
        WriteBoolElement(writer, L"CenterHorizontal", centerHorizontal);
        WriteBoolElement(writer, L"CenterVertical", centerVertical);
    }
    const int32_t mode = int32_t(mode3D);
    if (mode >= 0 && mode <= 2)
        WriteTextElement(writer, L"Mode3D", kMode3DTexts[mode]);
    WriteIntElement(writer, L"Z1", z1);
    WriteIntElement(writer, L"Z2", z2);
    return true;
}

// The inherited fields, enabled through height, are written here as well, without a call to the
// base class. ReadUndo takes the same order, with centerHorizontal before centerVertical.
bool LabelParameters::WriteUndo()
{
    const int32_t z[2] = {z1, z2};
    return WriteBool(enabled) && WriteString(templateText) && WriteString(font) && WriteBool(bold) &&
           WriteBool(italic) && WriteBool(underline) && WriteBool(strikeout) && WriteInt(maxEdge) && WriteInt(height) &&
           WriteBool(autoShrink) && WriteBool(autoExpand) && WriteBool(centerHorizontal) && WriteBool(centerVertical) &&
           WriteInt(int32_t(mode3D)) && WriteInts(z, 2);
}

bool LabelParameters::ReadUndo()
{
    int32_t mode = 0;
    int32_t z[2] = {z1, z2};
    if (!ReadBool(enabled) || !ReadString(templateText) || !ReadString(font) || !ReadBool(bold) ||
        !ReadBool(italic) || !ReadBool(underline) || !ReadBool(strikeout) || !ReadInt(maxEdge) || !ReadInt(height) ||
        !ReadBool(autoShrink) || !ReadBool(autoExpand) || !ReadBool(centerHorizontal) || !ReadBool(centerVertical) ||
        !ReadInt(mode) || !ReadInts(z, 2))
        return false;
    mode3D = LabelMode3D(mode);
    z1 = z[0];
    z2 = z[1];
    return true;
}

// Engraved and solid labels only get their bounds sorted. Raised with Z1 -300 and Z2 50 is the
// span -300 to 50 turned into -50 to 300; raised with Z1 100 and Z2 400 stays 100 to 400.
LabelTextSpan TextSpanOf(const LabelParameters& p)
{
    const int32_t low = std::min(p.z1, p.z2);
    const int32_t high = std::max(p.z1, p.z2);
    // The label window keeps the depth asked for as a negative Z1 in every mode: for raised
    // text that span is turned through the surface. A raised label whose Z1 is not negative
    // already names the span outside the part, as files written by hand or elsewhere do.
    if (p.mode3D != LabelMode3D::Raised || p.z1 >= 0)
        return {low, high};
    // The most negative bound has no positive twin.
    const auto negated = [](int32_t v) { return v == INT32_MIN ? INT32_MAX : -v; };
    // Negating reverses the order, so the bounds trade places to keep low no greater than high.
    return {negated(high), negated(low)};
}

// ---------------------------------------------------------------------------------------
// Label

Label::Label(AssemblyComponent* owner, MStlTexture* texture)
    : m_owner(owner), m_parameters(std::make_unique<LabelParameters>())
{
    if (!texture)
        return;
    SetTexture(texture);
    // The qualified call copies the inherited settings alone; alignment, resizing, mode and Z
    // bounds keep their defaults.
    if (const MStlTextureParametersLabel* own = texture->FindLabelParameters())
        m_parameters->MStlTextureParametersLabel::CopyFrom(*own);
}

Label::~Label()
{
    // The own mesh goes first: the link may point at one of its textures.
    m_texture.Reset();
    m_ownMesh.reset();
    m_parameters.reset();
}

// A link into the mesh about to be deleted is dropped first, or it would point at a texture that
// is gone. A link into the component's mesh is left alone.
void Label::SetOwnMesh(std::unique_ptr<MStlBase> mesh)
{
    if (m_texture.Get() && m_ownMesh && m_texture.Get()->GetMesh() == m_ownMesh.get() && mesh.get() != m_ownMesh.get())
        m_texture.Reset();
    m_ownMesh = std::move(mesh);
}

void Label::CopyTo(Label& target) const
{
    if (&target == this)
        return;
    target.m_parameters->CopyFrom(*m_parameters);
    // The texture's counterpart is looked up while both meshes exist. The target's link is then
    // cleared before the assignment deletes its old mesh, and set again once the new mesh is in
    // place.
    if (m_ownMesh) {
        auto copy = std::make_unique<MStlBase>();
        MStlClonerHolder holder(m_ownMesh.get(), copy.get());
        holder.cloner->Copy();
        MStlTexture* mapped = MapClonedTexture(m_ownMesh.get(), copy.get(), GetTexture(), true);
        target.m_texture.Reset();
        target.m_ownMesh = std::move(copy);
        target.SetTexture(mapped);
        return;
    }
    // Without an own mesh the texture is looked up in the target component's mesh, which is not
    // copied here and so must already hold the clone. If either component has no mesh, the target
    // ends up with no texture.
    MStlBase* from = MeshOf(m_owner);
    MStlBase* to = MeshOf(target.m_owner);
    MStlTexture* mapped = nullptr;
    if (from && to) {
        MStlClonerHolder holder(from, to);
        mapped = MapClonedTexture(from, to, GetTexture(), false);
    }
    target.SetOwnMesh(nullptr);
    target.SetTexture(mapped);
}

std::unique_ptr<MStlBase> CopyTextureSurface(MStlTexture& source, MStlTexture*& copy)
{
    auto mesh = std::make_unique<MStlBase>();
    MStlTexture* texture = mesh->GetTextureFactory().CreateTexture();
    texture->CopyFrom(source);
    // A copy: the source's list may be rebuilt while the copy's triangles are added.
    const std::vector<MStlTriangle*> triangles = source.GetTriangles();
    for (MStlTriangle* t : triangles) {
        MStlPoint* p[3];
        for (int c = 0; c < 3; ++c)
            p[c] = mesh->AddPoint(t->points[c]->x, t->points[c]->y, t->points[c]->z, true);
        MStlTriangle* added = mesh->AddTriangle(p[0], p[1], p[2]);
        float uv[6] = {0, 0, 0, 0, 0, 0};
        source.GetTriangleUV(uv, t, true);
        // In wrap mode a triangle whose first three coordinates are all negative moves up by one
        // as a whole: -0.25, -0.5 and -0.125 become 0.75, 0.5 and 0.875. With -0.25, 0.1 and 0.2
        // nothing moves, since shifting a single value would distort the mapping.
        if (source.IsWrapMode() && uv[0] < 0 && uv[1] < 0 && uv[2] < 0)
            for (int c = 0; c < 3; ++c)
                uv[c] += 1.0f;
        if (added)
            texture->AddTriangle(added, uv, true);
    }
    // The texture was made by the new mesh's factory, so the pointer is of use only while the
    // returned mesh lives.
    copy = texture;
    return mesh;
}

void Label::BuildOwnMesh()
{
    MStlTexture* source = GetTexture();
    if (m_ownMesh || !source)
        return;
    MStlTexture* texture = nullptr;
    // The copy is taken while the link still points at the source, and the link moves afterwards.
    // The test above rules out an earlier own mesh, so none has to be unlinked here.
    m_ownMesh = CopyTextureSurface(*source, texture);
    SetTexture(texture);
}

// ---------------------------------------------------------------------------------------
// Persisters

bool LabelSaxRead::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (!m_label)
        return false;
    // Only the id is kept here and ResolveReferences makes the link. The separate flag lets an id
    // of 0 differ from no id.
    if (tag == L"Texture")
        return (m_hasTextureId = ReadReferenceID(m_textureId, this, reader)), true;
    if (tag == L"Properties") {
        reader.PushTagHandler(&m_label->GetParameters());
        return true;
    }
    if (tag == L"HardCopy") {
        m_label->SetOwnMesh(std::make_unique<MStlBase>());
        reader.PushTagHandlerHelper(new MSaxStlBase(m_label->GetOwnMesh()));
        return true;
    }
    return false;
}

void LabelSaxRead::ResolveReferences(MSAXReader& reader)
{
    if (m_label && m_hasTextureId)
        if (MStlTexture* texture = ResolveReferenceAs<MStlTexture>(reader, m_textureId))
            m_label->SetTexture(texture);
}

// The own mesh is restored or removed before the id is linked, because the id may name a texture
// in that mesh and SetOwnMesh can clear the link.
bool LabelSaxRead::ReadUndo()
{
    if (!m_label)
        return false;
    bool hasCopy = false;
    if (!ReadBool(hasCopy))
        return false;
    if (hasCopy) {
        std::unique_ptr<MStlBase> mesh = ReadMeshRecord();
        if (!mesh)
            return false;
        m_label->SetOwnMesh(std::move(mesh));
    } else {
        m_label->SetOwnMesh(nullptr);
    }
    int32_t id = 0;
    if (!ReadInt(id))
        return false;
    m_label->SetTextureById(uint32_t(id));
    BindTo(m_label->GetParameters());
    return m_label->GetParameters().ReadUndo();
}

bool LabelSaxWrite::Write(MSAXWriter& writer) const
{
    if (!m_label)
        return true;
    // Without a texture the reference is empty: a number would name nothing the file holds.
    if (MStlTexture* texture = m_label->GetTexture())
        writer.WriteReference(L"Texture", texture);
    else
        WriteTextElement(writer, L"Texture", L"");
    {
        MSAXTagWriter tag(writer, L"Properties");
        m_label->GetParameters().Write(writer);
    }
    if (MStlBase* copy = m_label->GetOwnMesh()) {
        MSAXTagWriter tag(writer, L"HardCopy");
        MSaxStlBase(copy).Write(writer);
    }
    return true;
}

bool LabelSaxWrite::WriteUndo()
{
    if (!m_label)
        return false;
    MStlBase* copy = m_label->GetOwnMesh();
    if (!WriteBool(copy != nullptr))
        return false;
    if (copy && !WriteMeshRecord(copy))
        return false;
    if (!WriteInt(int32_t(m_label->GetTextureLink().GetID())))
        return false;
    LabelParameters& parameters = const_cast<LabelParameters&>(m_label->GetParameters());
    BindTo(parameters);
    return parameters.WriteUndo();
}

// ---------------------------------------------------------------------------------------
// The list

Label* Labels::AddLabel(MStlTexture* texture)
{
    labels.push_back(std::make_shared<Label>(m_owner, texture));
    return labels.back().get();
}

void Labels::CopyFrom(const Labels& source)
{
    if (&source == this)
        return;
    labels.clear();
    // Each label is added without a texture and filled by CopyTo. For a label without an own mesh
    // that looks in this owner's mesh, which must therefore be in place before this call.
    for (const std::shared_ptr<Label>& s : source.labels)
        s->CopyTo(*AddLabel(nullptr));
}

using LabelList = PersistedList<Label, LabelSaxRead, LabelSaxWrite>;

bool Labels::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag != L"Label")
        return false;
    reader.PushTagHandlerHelper(new LabelSaxRead(AMXFileObjectRead(), AddLabel(nullptr)));
    return true;
}

bool Labels::Write(MSAXWriter& writer) const
{
    LabelList::WriteXml(writer, L"Label", labels, [](const Label* l) { return LabelSaxWrite(AMXFileObjectWrite(), l); });
    return true;
}

bool Labels::WriteUndo()
{
    return LabelList::WriteUndo(*this, labels);
}

bool Labels::ReadUndo()
{
    // The old labels' links keep their textures' ids while the new labels link to them.
    std::vector<TextureLink> held;
    for (const auto& l : labels)
        if (l && l->GetTextureLink().GetEntry())
            held.push_back(l->GetTextureLink());
    // A record takes at least 38 bytes: 1 for the copy flag, 4 for the texture id and 33 for the
    // parameters; shortening it means lowering kMinLabelBytes too. The old links in held live
    // until this read is done.
    return LabelList::ReadUndo(*this, labels, kMinLabelBytes, [this] { return std::make_shared<Label>(m_owner); });
}

} // namespace HvnAM
