/*
 * Writes the textures of a mesh as XML and rebuilds them from it. The factory walks the texture
 * list and gives each "Texture" element to an MSaxStlTexture, which writes or reads one texture.
 * Element order matters on reading: "Count" sizes the "Data" that follows, triangles must be
 * attached before their coordinates, and the image's width, height and aspect wait in members
 * until the pixels arrive. Blob lengths are checked before index lists or the image are allocated.
 * InitAfterLoading does the closing work on a texture.
 */
#include "kernel/formats/MStlTextureSax.h"
#include <cmath>
#include <new>
#include "kernel/mesh/elements/MSAXTypedValues.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/core/MStlIndexScopes.h"
#include "kernel/mesh/elements/MStlIndexing.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "kernel/formats/MStlBaseSax.h"
#include "kernel/formats/MStlSaxArrays.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXStreamBinary.h"

namespace {

constexpr const char* kBlobPrefix = "textures_ox";
// Written in place of a negative triangle list index.
constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

MSAXStreamBinaryIn* DataStream(MSAXReader& reader)
{
    // The result is null both when the value cannot be read and when it yields no blob; the Read
    // methods below treat null as a refusal.
    ISAXBlobRead* blob = nullptr;
    return reader.ReadValue(blob) && blob ? blob->GetStream() : nullptr;
}

bool ReadFloat(MSAXReader& reader, float& value)
{
    std::wstring text;
    return reader.ReadValue(text) && ParseMeshXmlFloat(text, value);
}

bool ReadFiniteDouble(MSAXReader& reader, double& value)
{
    // Parsed into a local first, so a failed or non-finite value leaves the caller's field as it
    // was.
    double v = 0;
    if (!SaxReadValue(reader, v) || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

// The array children shared by the three arrays: a "Dim" or "DataType" other than the
// layout's is refused, "Count" is read into `count` (when given).
bool HandleArrayLayout(const std::wstring& tag, MSAXReader& reader, uint32_t dim, const wchar_t* type,
                       uint32_t* count, bool& known)
{
    known = true;
    if (tag == L"DataType") {
        std::wstring text;
        reader.ReadValue(text);
        return text == type;
    }
    if (tag == L"Dim") {
        uint32_t d = 0;
        return ReadMeshXmlUInt32(reader, d) && d == dim;
    }
    if (tag == L"Count") {
        // The pixel array passes no count, because Width and Height set its size; its "Count" is
        // accepted without being read.
        if (!count)
            return true;
        return ReadMeshXmlUInt32(reader, *count);
    }
    known = false;
    return false;
}

class TextureHandler : public IMeshXmlTextureHandler {
public:
    explicit TextureHandler(MStlBase* mesh) : m_factory(mesh) {}
    bool Write(MSAXWriter& writer, bool skipGeometry) override
    {
        // Must be set before Write, which passes it on to each MSaxStlTexture it makes.
        m_factory.SkipGeometry = skipGeometry;
        return m_factory.Write(writer);
    }
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override { return m_factory.HandleTag(tag, reader); }

private:
    MSaxStlTextureFactory m_factory;
};

} // namespace

// The setting is given again to each Write; reading does not depend on it.
IMeshXmlTextureHandler* CreateMeshXmlTextureHandler(MStlBase* mesh, bool /*skipGeometry*/)
{
    return new TextureHandler(mesh);
}

// ---------------------------------------------------------------------------------------
// Factory

bool MSaxStlTextureFactory::Write(MSAXWriter& writer) const
{
    MStlTextureFactory* factory = m_mesh ? m_mesh->FindTextureFactory() : nullptr;
    // A mesh without textures counts as success and gets no "Textures" element.
    if (!factory || factory->GetTextures().empty())
        return true;
    factory->ValidateCache();
    // Held until the whole list is written, because WriteGeometry takes the triangle numbers from
    // GetListIndex.
    MStlTriangleIndexingScope indexing(m_mesh);
    writer.WriteStartTag(L"Textures");
    for (MStlTexture* texture : factory->GetTextures()) {
        // A texture without triangles is left out and so does not come back on reading. If this
        // holds for all of them, an empty "Textures" element remains.
        if (texture->GetTriangleCount() == 0)
            continue;
        writer.WriteStartTag(L"Texture");
        MSaxStlTexture(texture, m_mesh, SkipGeometry).Write(writer);
        writer.WriteEndTag(L"Texture");
    }
    writer.WriteEndTag(L"Textures");
    return true;
}

bool MSaxStlTextureFactory::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (!m_mesh)
        return false;
    if (tag == L"Textures")
        return true;
    // A "Texture" counts only directly under "Textures"; elsewhere the tag is refused.
    if (tag != L"Texture" || reader.GetParentTag(1) != L"Textures")
        return false;
    // The texture exists in the factory before its content is known; the helper pushed next fills
    // it in place as the child tags arrive.
    MStlTexture* texture = m_mesh->GetTextureFactory().CreateTexture();
    reader.PushTagHandlerHelper(new MSaxStlTexture(texture, m_mesh, SkipGeometry));
    return true;
}

// ---------------------------------------------------------------------------------------
// One texture

MSaxStlTexture::MSaxStlTexture(MStlTexture* texture, MStlBase* mesh, bool skipGeometry)
    : MSAXPersistHelper<MStlTexture>(texture), m_mesh(mesh), m_skipGeometry(skipGeometry)
{
}

bool MSaxStlTexture::Write(MSAXWriter& writer) const
{
    MStlTexture* t = m_object;
    if (!t || !m_mesh)
        return true;
    writer.RegisterReference(t);
    writer.WriteValue(L"Label", t->m_name);
    writer.WriteValue(L"Visible", t->m_visible);
    writer.WriteValue(L"Selected", t->m_selected);
    // Inside, the indices come before the coordinates and the image size before the pixels, the
    // order that HandleTag relies on.
    WriteGeometry(writer);

    writer.WriteStartTag(L"TextureParameters");
    writer.WriteValue(L"Offset0", t->m_offset[0], 8, false);
    writer.WriteValue(L"Offset1", t->m_offset[1], 8, false);
    writer.WriteValue(L"Scale0", t->m_scale[0], 8, false);
    writer.WriteValue(L"Scale1", t->m_scale[1], 8, false);
    writer.WriteValue(L"Rotation", t->m_rotation, 8, false);
    writer.WriteValue(L"Tile", t->m_tile);
    writer.WriteValue(L"Type", static_cast<unsigned int>(t->m_type));
    writer.WriteValue(L"KeepHeight", t->m_keepHeight);
    writer.WriteValue(L"BitmapSizeX", t->m_bitmapSize[0], 17, false);
    writer.WriteValue(L"BitmapSizeY", t->m_bitmapSize[1], 17, false);
    writer.WriteEndTag(L"TextureParameters");

    // The two optional blocks are written only when the texture has such parameters.
    if (const MStlTextureParametersDisplacement* d = t->FindDisplacementParameters()) {
        writer.WriteStartTag(L"ParametersDisplacement");
        d->Write(writer);
        writer.WriteEndTag(L"ParametersDisplacement");
    }
    if (const MStlTextureParametersLabel* l = t->FindLabelParameters()) {
        writer.WriteStartTag(L"ParametersLabel");
        l->Write(writer);
        writer.WriteEndTag(L"ParametersLabel");
    }
    return true;
}

void MSaxStlTexture::WriteGeometry(MSAXWriter& writer) const
{
    MStlTexture* t = m_object;
    const std::string name = MeshXmlBlobName(kBlobPrefix, t);
    const bool standard = m_mesh->GetStorageState() == MStlStorageState::Standard;
    // Both arrays list the covered triangles in the same order.
    auto forEachLink = [&](auto&& f) {
        // Standard storage knows the covered triangles as objects, other storage as plain indices.
        // Both branches hand on the same pair of triangle number and coordinate link, so the code
        // below need not care which is in use.
        if (standard) {
            for (MStlTriangle* tri : t->GetTriangles()) {
                // A negative index still yields a record, so this array and the coordinates stay
                // the same length.
                const int32_t i = tri->GetListIndex();
                f(i < 0 ? kNoIndex : uint32_t(i), t->FindLink(tri));
            }
        } else {
            for (uint32_t i : t->GetTriangleIndices())
                f(i, t->FindLinkByIndex(i));
        }
    };

    writer.WriteStartTag(L"TriangleIndices");
    // With geometry skipped, this element is still written but stays empty, while the coordinates
    // and the image are left out altogether.
    if (!m_skipGeometry) {
        ISAXBlobWrite* blob = writer.GetBlob(name);
        // Stays 0 when there is no blob, so "Count" does not promise data that is not there.
        uint32_t n = 0;
        if (blob) {
            // The inner block matters: the destructor of `out` flushes the last bytes, which has
            // to happen before WriteMeshXmlArray gives the blob back. Two triangles make 8 bytes
            // here.
            MeshXmlBlobOut out(blob->GetStream());
            forEachLink([&](uint32_t index, const MStlTextureCoordinatesEx*) {
                out.PutU32(index);
                ++n;
            });
        }
        WriteMeshXmlArray(writer, 1, L"ulong", n, blob);
    }
    writer.WriteEndTag(L"TriangleIndices");
    if (m_skipGeometry)
        return;

    writer.WriteStartTag(L"TextureCoordinates");
    {
        ISAXBlobWrite* blob = writer.GetBlob(name);
        uint32_t n = 0;
        if (blob) {
            MeshXmlBlobOut out(blob->GetStream());
            forEachLink([&](uint32_t, const MStlTextureCoordinatesEx* link) {
                for (int k = 0; k < 3; ++k) {
                    // A triangle without a link gets zeros rather than being skipped, so record n
                    // keeps belonging to index n. Each triangle takes six floats in the order u0
                    // v0 u1 v1 u2 v2: two triangles make 48 bytes with "Dim" 6 and "Count" 2.
                    out.PutFloat(link ? link->u[k] : 0.0f);
                    out.PutFloat(link ? link->v[k] : 0.0f);
                }
                ++n;
            });
        }
        WriteMeshXmlArray(writer, 6, L"float", n, blob);
    }
    writer.WriteEndTag(L"TextureCoordinates");

    const MStlTextureImage& image = t->GetImage();
    writer.WriteStartTag(L"Image");
    writer.WriteValue(L"Width", static_cast<unsigned int>(image.width));
    writer.WriteValue(L"Height", static_cast<unsigned int>(image.height));
    writer.WriteValue(L"WidthOverHeight", image.widthOverHeight, 8, false);
    writer.WriteStartTag(L"Pixels");
    {
        ISAXBlobWrite* blob = writer.GetBlob(name);
        if (blob) {
            MeshXmlBlobOut out(blob->GetStream());
            for (uint32_t p : image.pixels)
                out.PutU32(p);
        }
        WriteMeshXmlArray(writer, 1, L"ulong", uint32_t(image.pixels.size()), blob);
    }
    writer.WriteEndTag(L"Pixels");
    writer.WriteEndTag(L"Image");
}

bool MSaxStlTexture::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    MStlTexture* t = m_object;
    if (!t || !m_mesh)
        return false;
    if (tag == L"Label")
        return reader.ReadValue(t->m_name);
    if (tag == L"Visible")
        return ReadMeshXmlBool(reader, t->m_visible);
    if (tag == L"Selected")
        return ReadMeshXmlBool(reader, t->m_selected);
    // These are containers: accepting them is enough, since their children arrive as further tags
    // and are told apart by their parent.
    if (tag == L"TriangleIndices" || tag == L"TextureCoordinates" || tag == L"Image" || tag == L"Pixels" ||
        tag == L"TextureParameters")
        return true;

    const std::wstring parent = reader.GetParentTag(1);
    bool known = false;
    if (parent == L"TriangleIndices") {
        // m_count is shared by the index and coordinate arrays and holds the last "Count" read, so
        // each array needs its own "Count" ahead of its "Data".
        const bool ok = HandleArrayLayout(tag, reader, 1, L"ulong", &m_count, known);
        if (known)
            return ok;
        return tag == L"Data" && ReadTriangleIndices(reader);
    }
    if (parent == L"TextureCoordinates") {
        const bool ok = HandleArrayLayout(tag, reader, 6, L"float", &m_count, known);
        if (known)
            return ok;
        return tag == L"Data" && ReadCoordinates(reader);
    }
    if (parent == L"Image") {
        if (tag == L"Width")
            return ReadMeshXmlUInt32(reader, m_width);
        if (tag == L"Height")
            return ReadMeshXmlUInt32(reader, m_height);
        if (tag == L"WidthOverHeight") {
            // The aspect divides texture coordinates: a ratio that is not positive is refused.
            float aspect = 0;
            if (!ReadFloat(reader, aspect) || !(aspect > 0))
                return false;
            // Kept aside until ReadPixels copies it into the image; an aspect that comes after the
            // pixel data has no effect on the image.
            m_aspect = aspect;
            return true;
        }
        return false;
    }
    if (parent == L"Pixels") {
        const bool ok = HandleArrayLayout(tag, reader, 1, L"ulong", nullptr, known);
        if (known)
            return ok;
        return tag == L"Data" && ReadPixels(reader);
    }
    // Unlike the parents above, a tag that is refused here falls through, and ends at the final
    // false unless it opens one of the two parameter blocks.
    if (parent == L"TextureParameters" && HandleParameter(tag, reader))
        return true;
    if (tag == L"ParametersDisplacement") {
        // The parameter object itself handles the tags inside its block.
        reader.PushTagHandler(&t->GetDisplacementParameters());
        return true;
    }
    if (tag == L"ParametersLabel") {
        reader.PushTagHandler(&t->GetLabelParameters());
        return true;
    }
    return false;
}

bool MSaxStlTexture::HandleParameter(const std::wstring& tag, MSAXReader& reader)
{
    MStlTexture* t = m_object;
    // Picks the target field for the four plain floats; null sends the tag on to the tests below.
    float* f = tag == L"Offset0"   ? &t->m_offset[0]
               : tag == L"Offset1" ? &t->m_offset[1]
               : tag == L"Scale0"  ? &t->m_scale[0]
               : tag == L"Scale1"  ? &t->m_scale[1]
                                   : nullptr;
    if (f) {
        float v = 0;
        // Scales divide the coordinates: zero is refused, as the texture's own setter does.
        if (!ReadFloat(reader, v) || ((f == &t->m_scale[0] || f == &t->m_scale[1]) && v == 0))
            return false;
        *f = v;
        return true;
    }
    if (tag == L"Rotation") {
        float degrees = 0;
        if (!ReadFloat(reader, degrees))
            return false;
        // Goes through the setter, unlike the offsets and scales, which are stored directly.
        t->SetRotation(degrees);
        return true;
    }
    if (tag == L"Tile")
        return ReadMeshXmlBool(reader, t->m_tile);
    if (tag == L"KeepHeight")
        return ReadMeshXmlBool(reader, t->m_keepHeight);
    if (tag == L"Type") {
        uint32_t type = 0;
        if (!ReadMeshXmlUInt32(reader, type))
            return false;
        // Write stores the type as unsigned, so this cast restores negative values: -1 is written
        // as 4294967295 and comes back as -1.
        t->m_type = int32_t(type);
        return true;
    }
    if (tag == L"BitmapSizeX" || tag == L"BitmapSizeY") {
        if (!ReadFiniteDouble(reader, t->m_bitmapSize[tag == L"BitmapSizeX" ? 0 : 1]))
            return false;
        // Either of the two sizes is enough to set the flag, which keeps InitAfterLoading from
        // calling AutoScale.
        m_bitmapSizeRead = true;
        return true;
    }
    return false;
}

bool MSaxStlTexture::ReadTriangleIndices(MSAXReader& reader)
{
    MSAXStreamBinaryIn* stream = DataStream(reader);
    if (!stream)
        return false;
    // The claimed count is weighed against the real blob length: a "Count" of 1000000 with a
    // 400-byte blob asks for 4000000 bytes and is refused.
    MeshXmlBlobIn in(*stream);
    // The blob bounds the list before anything is allocated.
    if (!in.Has(m_count, 4))
        return false;
    std::vector<uint32_t> indices;
    indices.reserve(m_count);
    for (uint32_t i = 0; i < m_count; ++i) {
        uint32_t v = 0;
        if (!in.GetU32(v))
            return false;
        indices.push_back(v);
    }
    // Every index must name a triangle before the texture is touched.
    MStlTexture* t = m_object;
    // Placeholder coordinates for every added triangle; ReadCoordinates overwrites them later.
    static const float zero[6] = {0, 0, 0, 0, 0, 0};
    if (m_mesh->GetStorageState() == MStlStorageState::Standard) {
        // Two passes over the list: the first looks up each index, the second adds. A bad index at
        // the end therefore leaves no half-filled texture.
        MStlTriangleTableScope table(m_mesh);
        for (uint32_t i : indices)
            if (!table.At(i))
                return false;
        for (uint32_t i : indices)
            t->AddTriangle(table.At(i), zero, true);
    } else {
        // The range is tested before HasPosition, which is thus asked only about indices below the
        // stored count.
        const uint32_t stored = m_mesh->GetHybrid().GetTriangleCount();
        MStlTextureFactory& factory = m_mesh->GetTextureFactory();
        for (uint32_t i : indices)
            if (i >= stored || !factory.HasPosition(i))
                return false;
        for (uint32_t i : indices)
            t->AddTriangleByIndex(i, zero);
    }
    // Kept only on success, as the list that ReadCoordinates matches its records against.
    m_indices.swap(indices);
    return true;
}

bool MSaxStlTexture::ReadCoordinates(MSAXReader& reader)
{
    MSAXStreamBinaryIn* stream = DataStream(reader);
    // Record n belongs to m_indices[n], so there may be no more records than indices. Without a
    // previously accepted index list, any count above 0 is refused. With fewer records, the
    // remaining triangles keep their zero coordinates.
    if (!stream || m_count > m_indices.size())
        return false;
    MeshXmlBlobIn in(*stream);
    if (!in.Has(m_count, 6 * 4))
        return false;
    MStlTexture* t = m_object;
    // All links are looked up and checked before the first float is stored, so a missing one
    // leaves the coordinates untouched.
    std::vector<MStlTextureCoordinatesEx*> links;
    links.reserve(m_count);
    if (m_mesh->GetStorageState() == MStlStorageState::Standard) {
        MStlTriangleTableScope table(m_mesh);
        for (uint32_t i = 0; i < m_count; ++i)
            links.push_back(t->FindLink(table.At(m_indices[i])));
    } else {
        for (uint32_t i = 0; i < m_count; ++i)
            links.push_back(t->FindLinkByIndex(m_indices[i]));
    }
    for (const MStlTextureCoordinatesEx* link : links)
        if (!link)
            return false;
    // Has already confirmed the length, so a getter fails here only if the stream delivers less
    // than its stated size; the links filled up to then keep their new values.
    for (MStlTextureCoordinatesEx* link : links)
        for (int k = 0; k < 3; ++k)
            if (!in.GetFloat(link->u[k]) || !in.GetFloat(link->v[k]))
                return false;
    return true;
}

bool MSaxStlTexture::ReadPixels(MSAXReader& reader)
{
    MSAXStreamBinaryIn* stream = DataStream(reader);
    // Both sizes must fit an int32_t, or the casts passed to Resize would change them.
    if (!stream || m_width > uint32_t(INT32_MAX) || m_height > uint32_t(INT32_MAX))
        return false;
    MeshXmlBlobIn in(*stream);
    // Multiplied in 64 bits: 65536 x 65536 is 4294967296, which would wrap to 0 in 32 bits and
    // pass the limit below.
    const uint64_t pixels = uint64_t(m_width) * m_height;
    if (pixels > uint64_t(MStlTextureImage::kMaxPixels) || !in.Has(pixels, 4))
        return false;
    MStlTextureImage& image = m_object->GetImage();
    // Even a size within the limit may not find memory; that becomes an ordinary refusal instead
    // of an exception passing through the XML reader.
    try {
        image.Resize(int32_t(m_width), int32_t(m_height));
    } catch (const std::bad_alloc&) {
        return false;
    }
    image.widthOverHeight = m_aspect;
    // Relies on Resize having given the pixel list its full length, as the loop fills existing
    // entries and adds none.
    for (uint32_t& p : image.pixels)
        if (!in.GetU32(p))
            return false;
    return true;
}

void MSaxStlTexture::InitAfterLoading()
{
    MStlTexture* t = m_object;
    if (!t || !m_mesh)
        return;
    // The triangle arrays and the border of a read texture are stale from the start (every
    // added triangle invalidates them); they are rebuilt on first use.
    if (MStlTextureFactory* factory = m_mesh->FindTextureFactory())
        factory->MarkPlainStale();
    // AutoScale is used just for a texture whose data held neither bitmap size; otherwise the
    // sizes and scales that were read stay in force.
    if (!m_bitmapSizeRead)
        t->AutoScale();
}
