/*
 * Checks that the textures of a mesh survive being written to XML and read back, in plain and
 * zipped form. The first half decorates a cube, writes the whole mesh and compares what a second
 * mesh reads. The second half writes a single "Texture" element by hand, where the claimed counts
 * and the data can disagree, and reads it with the texture handler onto a cube that already has
 * its triangles. There the rule is that an array which does not fit is refused while the rest of
 * the texture is kept.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>
#include "kernel/mesh/tests/MeshFixtures.h"
#include "MeshXmlTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "kernel/formats/MStlBaseSax.h"
#include "kernel/formats/MStlSaxArrays.h"
#include "kernel/formats/MStlTextureSax.h"
#include "platform/win/CodePage.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXStreamBinary.h"

namespace {

using meshxml::OpenWriter;
using meshxml::Scratch;

bool WriteMesh(const std::wstring& path, MStlBase& mesh, const MeshXmlSettings& s, bool zip = false)
{
    return meshxml::WriteMeshElement(path, mesh, s, zip);
}

void ReadMesh(const std::wstring& path, MStlBase& mesh, const MeshXmlSettings& s)
{
    meshxml::ReadMeshElement(path, mesh, s);
}

// The position in this list serves as the triangle's index: the hand-written documents name
// triangles by number, and the tests look up number 3 as tris[3].
std::vector<MStlTriangle*> Triangles(MStlBase& mesh)
{
    std::vector<MStlTriangle*> tris;
    mesh.ForEachTriangle([&tris](MStlTriangle* t) { tris.push_back(t); });
    return tris;
}

// A covered triangle by its corners, with its stored coordinates per corner, rotated so
// that the smallest corner comes first (a compressed block may start a triangle anywhere).
using Corners = std::array<int32_t, 9>;
using Coordinates = std::array<float, 6>; // u0 v0 u1 v1 u2 v2
// The key is made of coordinates because the triangles of two meshes have different addresses. Two
// covered triangles with the same corners would fall into one entry.
std::map<Corners, Coordinates> Coverage(MStlTexture* t)
{
    std::map<Corners, Coordinates> out;
    for (MStlTriangle* tri : t->GetTriangles()) {
        const MStlTextureCoordinatesEx* link = t->FindLink(tri);
        if (!link)
            continue;
        Corners c;
        Coordinates uv;
        for (int k = 0; k < 3; ++k) {
            c[3 * k] = tri->points[k]->x;
            c[3 * k + 1] = tri->points[k]->y;
            c[3 * k + 2] = tri->points[k]->z;
            uv[2 * k] = link->u[k];
            uv[2 * k + 1] = link->v[k];
        }
        // Picks the corner with the smallest x, then y, then z. With corners (100,0,0), (0,0,0),
        // (0,100,0) best is 1, and the triangle is stored as (0,0,0), (0,100,0), (100,0,0).
        int best = 0;
        for (int k = 1; k < 3; ++k)
            if (std::lexicographical_compare(c.begin() + 3 * k, c.begin() + 3 * k + 3, c.begin() + 3 * best,
                                             c.begin() + 3 * best + 3))
                best = k;
        // Rotating, unlike sorting, keeps the direction of the triangle, so a flipped one is still
        // seen as different. Both arrays turn by the same number of corners: three values each for
        // the points, two for the coordinates.
        std::rotate(c.begin(), c.begin() + 3 * best, c.end());
        std::rotate(uv.begin(), uv.begin() + 2 * best, uv.end());
        out[c] = uv;
    }
    return out;
}

// Adds the triangle with zeros and then fills the link in place. Each corner gets its own values,
// so exchanged corners show up: base 0.25 gives u 0.25, 0.375, 0.5 and v -0.25, -0.75, -1.25. With
// the bases used here they are exact as floats and can be compared with ==.
void SetLink(MStlTexture* t, MStlTriangle* tri, float base)
{
    static const float zero[6] = {0, 0, 0, 0, 0, 0};
    t->AddTriangle(tri, zero, true);
    MStlTextureCoordinatesEx* link = t->FindLink(tri);
    ASSERT_NE(link, nullptr);
    for (int k = 0; k < 3; ++k) {
        link->u[k] = base + 0.125f * float(k);
        link->v[k] = -base - 0.5f * float(k);
    }
}

// A cube with three textures: a decorated one, one covering nothing, a plain one.
void Decorate(MStlBase& mesh)
{
    fixtures::AddCube(mesh, 100);
    const std::vector<MStlTriangle*> tris = Triangles(mesh);
    MStlTextureFactory& f = mesh.GetTextureFactory();
    MStlTexture* a = f.CreateTexture();
    // Letters outside ASCII and the characters XML has to escape, to test both encodings at once.
    a->m_name = L"Gr\u00fc\u00dfe <&>";
    SetLink(a, tris[2], 0.25f);
    SetLink(a, tris[5], 1.5f);
    SetLink(a, tris[9], -3.75f);
    a->GetImage().Resize(3, 2);
    // Six values for 3 by 2 pixels, among them zero, the top bit alone and all bits set, so a lost
    // sign or alpha byte would show.
    a->GetImage().pixels = {0x00123456u, 0xFFABCDEFu, 0, 1, 0x80000000u, 0xFFFFFFFFu};
    a->GetImage().widthOverHeight = 1.25f;
    a->m_offset[0] = 0.1f;
    a->m_offset[1] = -0.25f;
    a->m_scale[0] = 2;
    a->m_scale[1] = 0.5f;
    a->SetRotation(30);
    a->m_tile = false;
    a->m_keepHeight = false;
    a->m_type = 1;
    a->m_selected = true;
    a->m_visible = false;
    // 0.1 has no exact binary form, so it comes back equal only if enough digits are written.
    a->m_bitmapSize[0] = 0.1;
    a->m_bitmapSize[1] = 777.5;
    // Asking for the parameters is what gives this texture a set of them. The plain texture below
    // never asks, and the round trip expects null for it.
    a->GetLabelParameters().templateText = L"No. {n}";
    a->GetLabelParameters().bold = true;
    a->GetLabelParameters().height = 4242;
    a->GetDisplacementParameters().dispBlack = -12;

    // Covers no triangle and stands second in the list, which is why the comparison after reading
    // pairs the second texture read with the third one sent.
    f.CreateTexture()->m_name = L"unused";

    MStlTexture* c = f.CreateTexture();
    c->m_name = L"plain";
    // Triangle 2 is covered by the first texture too, so one triangle must keep separate
    // coordinates for each texture.
    SetLink(c, tris[2], 7);
    SetLink(c, tris[11], 8);
}

struct RoundTripCase {
    bool zip;
    int32_t compression;
};

class TextureRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

} // namespace

TEST_P(TextureRoundTrip, EveryCoveringTextureComesBack)
{
    Scratch dir;
    MStlBase source;
    Decorate(source);
    MeshXmlSettings s;
    s.Compression = GetParam().compression;
    ASSERT_TRUE(WriteMesh(dir.File("m.x"), source, s, GetParam().zip));
    MStlBase target;
    ReadMesh(dir.File("m.x"), target, s);

    // Looks the factory up rather than asking for it with GetTextureFactory, so that it must have
    // come from reading.
    MStlTextureFactory* factory = target.FindTextureFactory();
    ASSERT_NE(factory, nullptr);
    const std::vector<MStlTexture*>& got = factory->GetTextures();
    const std::vector<MStlTexture*>& sent = source.FindTextureFactory()->GetTextures();
    // The texture covering nothing is not written.
    ASSERT_EQ(got.size(), 2u);
    for (auto [g, w] : {std::pair{got[0], sent[0]}, std::pair{got[1], sent[2]}}) {
        EXPECT_EQ(g->m_name, w->m_name);
        EXPECT_EQ(g->m_visible, w->m_visible);
        EXPECT_EQ(g->m_selected, w->m_selected);
        EXPECT_EQ(g->GetTriangleCount(), w->GetTriangleCount());
        // Equal maps mean the same triangles with the same floats at the same corners, whatever
        // corner a triangle starts with.
        EXPECT_EQ(Coverage(g), Coverage(w));
        EXPECT_EQ(g->GetImage().width, w->GetImage().width);
        EXPECT_EQ(g->GetImage().height, w->GetImage().height);
        EXPECT_EQ(g->GetImage().pixels, w->GetImage().pixels);
        EXPECT_EQ(g->GetImage().widthOverHeight, w->GetImage().widthOverHeight);
        EXPECT_EQ(g->m_offset[0], w->m_offset[0]);
        EXPECT_EQ(g->m_offset[1], w->m_offset[1]);
        EXPECT_EQ(g->m_scale[0], w->m_scale[0]);
        EXPECT_EQ(g->m_scale[1], w->m_scale[1]);
        EXPECT_EQ(g->m_rotation, w->m_rotation);
        EXPECT_EQ(g->m_rotationSin, w->m_rotationSin);
        EXPECT_EQ(g->m_rotationCos, w->m_rotationCos);
        EXPECT_EQ(g->m_tile, w->m_tile);
        EXPECT_EQ(g->m_keepHeight, w->m_keepHeight);
        EXPECT_EQ(g->m_type, w->m_type);
        // Doubles travel with 17 digits.
        EXPECT_EQ(g->m_bitmapSize[0], w->m_bitmapSize[0]);
        EXPECT_EQ(g->m_bitmapSize[1], w->m_bitmapSize[1]);
    }
    // The first texture got both parameter sets, the plain one neither; reading must not invent a
    // set that was not written.
    ASSERT_NE(got[0]->FindLabelParameters(), nullptr);
    EXPECT_EQ(got[0]->FindLabelParameters()->templateText, L"No. {n}");
    EXPECT_TRUE(got[0]->FindLabelParameters()->bold);
    EXPECT_EQ(got[0]->FindLabelParameters()->height, 4242);
    ASSERT_NE(got[0]->FindDisplacementParameters(), nullptr);
    EXPECT_EQ(got[0]->FindDisplacementParameters()->dispBlack, -12);
    EXPECT_EQ(got[1]->FindLabelParameters(), nullptr);
    EXPECT_EQ(got[1]->FindDisplacementParameters(), nullptr);
}

// Each container runs with compression 0 and with one other value: 1 for the plain file, 3 for the
// zip.
INSTANTIATE_TEST_SUITE_P(Containers, TextureRoundTrip,
                         ::testing::Values(RoundTripCase{false, 0}, RoundTripCase{true, 0}, RoundTripCase{false, 1},
                                           RoundTripCase{true, 3}));

TEST(MStlTextureSax, ElementsAndBlobNames)
{
    Scratch dir;
    MStlBase source;
    Decorate(source);
    ASSERT_TRUE(WriteMesh(dir.File("m.xml"), source, MeshXmlSettings{}, false));
    const std::string xml = dir.Read("m.xml");
    const size_t textures = xml.find("<Textures>");
    ASSERT_NE(textures, std::string::npos);
    // After the masks' place, before the identity card.
    EXPECT_LT(xml.find("</BaseAMBuildProperties>"), textures);
    EXPECT_LT(textures, xml.find("<IDCard>"));
    size_t at = textures;
    // The list follows the order in the file. Tags such as "<Count>3" and "<Texture>" appear twice
    // because a second element of that name is expected further on.
    for (const char* tag :
         {"<Texture>", "<id>", "<Label>", "<Visible>false", "<Selected>true", "<TriangleIndices>", "<Dim>1",
          "<DataType>ulong", "<Count>3", "<Data>", "<TextureCoordinates>", "<Dim>6", "<DataType>float", "<Count>3",
          "<Image>", "<Width>3", "<Height>2", "<WidthOverHeight>1.2500000", "<Pixels>", "<Count>6",
          "<TextureParameters>", "<Offset0>", "<Rotation>30.000000", "<Tile>false", "<Type>1", "<KeepHeight>false",
          "<BitmapSizeX>", "<BitmapSizeY>777.50000000000000", "<ParametersDisplacement>", "<ParametersLabel>",
          "</Texture>", "<Texture>", "<Label>plain", "</Textures>"}) {
        const size_t next = xml.find(tag, at);
        ASSERT_NE(next, std::string::npos) << tag;
        // Steps past the start of the hit, so a repeated tag has to be found at a later place and
        // cannot match the same one again.
        at = next + 1;
    }

    Scratch zipDir;
    ASSERT_TRUE(WriteMesh(zipDir.File("m.zip"), source, MeshXmlSettings{}, true));
    // The name is made from the texture's address, so it has to be worked out at run time. It can
    // be searched in the raw bytes because a zip file stores entry names uncompressed.
    const std::string expected = MeshXmlBlobName("textures_ox", source.FindTextureFactory()->GetTextures()[0]);
    EXPECT_NE(zipDir.Read("m.zip").find(expected), std::string::npos) << expected;
}

TEST(MStlTextureSax, NoFactoryOrNoTexturesWritesNothingAndUncoveredTexturesAnEmptyElement)
{
    Scratch dir;
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    ASSERT_TRUE(WriteMesh(dir.File("a.xml"), mesh, MeshXmlSettings{}, false));
    EXPECT_EQ(dir.Read("a.xml").find("Textures"), std::string::npos);
    // Called for its effect: from here on the mesh has a factory, still without textures.
    mesh.GetTextureFactory();
    ASSERT_TRUE(WriteMesh(dir.File("b.xml"), mesh, MeshXmlSettings{}, false));
    EXPECT_EQ(dir.Read("b.xml").find("Textures"), std::string::npos);
    mesh.GetTextureFactory().CreateTexture();
    ASSERT_TRUE(WriteMesh(dir.File("c.xml"), mesh, MeshXmlSettings{}, false));
    const std::string xml = dir.Read("c.xml");
    // Searched without brackets, so an empty element passes in its short form as well as with a
    // start and an end tag.
    EXPECT_NE(xml.find("Textures"), std::string::npos);
    EXPECT_EQ(xml.find("<Texture>"), std::string::npos);
}

TEST(MStlTextureSax, SkipGeometryKeepsSettingsButNoTrianglesOrBitmap)
{
    Scratch dir;
    MStlBase source;
    Decorate(source);
    MeshXmlSettings s;
    s.SkipGeometry = true;
    ASSERT_TRUE(WriteMesh(dir.File("m.xml"), source, s, false));
    const std::string xml = dir.Read("m.xml");
    EXPECT_EQ(xml.find("TextureCoordinates"), std::string::npos);
    EXPECT_EQ(xml.find("<Image>"), std::string::npos);
    EXPECT_EQ(xml.find("textures_ox"), std::string::npos);
    // The element of the indices is still written; it is the blobs, the coordinates and the bitmap
    // that are left out.
    EXPECT_NE(xml.find("TriangleIndices"), std::string::npos);
    EXPECT_NE(xml.find("<ParametersLabel>"), std::string::npos);

    MStlBase target;
    // The target has the same triangles as the source, so a count of zero below comes from the
    // document and not from an empty mesh.
    fixtures::AddCube(target, 100);
    ReadMesh(dir.File("m.xml"), target, s);
    ASSERT_NE(target.FindTextureFactory(), nullptr);
    const std::vector<MStlTexture*>& got = target.FindTextureFactory()->GetTextures();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0]->m_name, L"Gr\u00fc\u00dfe <&>");
    EXPECT_EQ(got[0]->GetTriangleCount(), 0u);
    EXPECT_EQ(got[0]->GetImage().width, 0);
    EXPECT_TRUE(got[0]->GetImage().pixels.empty());
    EXPECT_EQ(got[0]->m_bitmapSize[1], 777.5);
    EXPECT_EQ(got[0]->m_scale[1], 0.5f);
    ASSERT_NE(got[0]->FindLabelParameters(), nullptr);
    EXPECT_EQ(got[0]->FindLabelParameters()->height, 4242);
}

TEST(MStlTextureSax, EmptyBitmapAndQuarterTurn)
{
    Scratch dir;
    MStlBase source;
    fixtures::AddCube(source, 100);
    MStlTexture* t = source.GetTextureFactory().CreateTexture();
    SetLink(t, Triangles(source)[4], 0.5f);
    // A quarter turn has an exact sine but not an exact cosine: the nearest float to a right angle
    // gives about 4e-8, hence the tolerance on the cosine below.
    t->SetRotation(90);
    ASSERT_TRUE(WriteMesh(dir.File("m.xml"), source, MeshXmlSettings{}, false));
    const std::string xml = dir.Read("m.xml");
    const size_t image = xml.find("<Image>");
    ASSERT_NE(image, std::string::npos);
    EXPECT_NE(xml.find("<Width>0</Width>", image), std::string::npos);
    EXPECT_NE(xml.find("<Height>0</Height>", image), std::string::npos);
    // The inner search finds the pixel array first, so a zero count elsewhere does not pass. If
    // there is no such array, the outer search starts at npos and fails too.
    EXPECT_NE(xml.find("<Count>0</Count>", xml.find("<Pixels>", image)), std::string::npos);

    MStlBase target;
    ReadMesh(dir.File("m.xml"), target, MeshXmlSettings{});
    ASSERT_NE(target.FindTextureFactory(), nullptr);
    ASSERT_EQ(target.FindTextureFactory()->GetTextures().size(), 1u);
    MStlTexture* got = target.FindTextureFactory()->GetTextures()[0];
    EXPECT_EQ(got->GetImage().width, 0);
    EXPECT_EQ(got->GetImage().height, 0);
    EXPECT_EQ(got->GetTriangleCount(), 1u);
    EXPECT_EQ(got->m_rotation, 90.0f);
    EXPECT_NEAR(got->m_rotationCos, 0.0f, 1e-7f);
    EXPECT_EQ(got->m_rotationSin, 1.0f);
}

// ---------------------------------------------------------------------------------------
// One "Texture" element written by hand, read by a texture handler on its own.

namespace {

// The claimed count and the words really written are separate, so a document can promise more than
// its blob holds.
struct Array {
    // False leaves the whole element out, which differs from writing it with a count of 0.
    bool present = true;
    uint32_t count = 0;
    std::vector<uint32_t> words; // blob content
};

struct TextureDoc {
    Array indices;
    Array coordinates;
    bool image = false;
    // Unsigned, so that a document can carry sizes which a signed 32-bit width cannot hold.
    uint32_t width = 0, height = 0;
    Array pixels;
    // Controls BitmapSizeX alone; BitmapSizeY is not written in either case.
    bool bitmapSize = true;
    // Changes the type named in the document, not the data, which goes out as 32-bit words
    // regardless.
    const wchar_t* indexType = L"ulong";
};

void WriteArray(MSAXWriter& w, const wchar_t* tag, uint32_t dim, const wchar_t* type, const Array& a)
{
    if (!a.present)
        return;
    w.WriteStartTag(tag);
    ISAXBlobWrite* blob = w.GetBlob("textures_ox00000000");
    {
        // The inner block ends the output object before the blob is handed on to be described.
        MeshXmlBlobOut out(blob->GetStream());
        for (uint32_t v : a.words)
            out.PutU32(v);
    }
    WriteMeshXmlArray(w, dim, type, a.count, blob);
    w.WriteEndTag(tag);
}

bool WriteDoc(const std::wstring& path, const TextureDoc& d)
{
    MSAXWriter w;
    if (!OpenWriter(w, path, false))
        return false;
    w.WriteStartTag(L"Texture");
    w.WriteValue(L"Label", std::wstring(L"hand made"));
    // The indices go first because the coordinates are matched to them record by record.
    WriteArray(w, L"TriangleIndices", 1, d.indexType, d.indices);
    WriteArray(w, L"TextureCoordinates", 6, L"float", d.coordinates);
    if (d.image) {
        w.WriteStartTag(L"Image");
        w.WriteValue(L"Width", d.width);
        w.WriteValue(L"Height", d.height);
        WriteArray(w, L"Pixels", 1, L"ulong", d.pixels);
        w.WriteEndTag(L"Image");
    }
    w.WriteStartTag(L"TextureParameters");
    if (d.bitmapSize)
        w.WriteValue(L"BitmapSizeX", 5.0, 17, false);
    w.WriteEndTag(L"TextureParameters");
    w.WriteEndTag(L"Texture");
    return w.Close();
}

struct TextureRoot : ISAXPersist {
    MStlBase* mesh;
    // Stays null if the document has no "Texture" element, which the callers can test for.
    MStlTexture* texture = nullptr;
    explicit TextureRoot(MStlBase* m) : mesh(m) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& r) override
    {
        if (tag == L"Texture") {
            texture = mesh->GetTextureFactory().CreateTexture();
            r.PushTagHandlerHelper(new MSaxStlTexture(texture, mesh, false));
        }
        return true;
    }
};

// The mesh must have its triangles already, because the indices in the document refer to them. The
// texture belongs to the mesh's factory, so the pointer outlives the root and the reader.
MStlTexture* ReadDoc(const std::wstring& path, MStlBase& mesh)
{
    TextureRoot root(&mesh);
    MSAXReader reader;
    reader.Parse(path.c_str(), &root);
    reader.InitHelpersAfterLoading();
    return root.texture;
}

// Returns the bit pattern of the float, not its rounded value, so that floats can go through the
// same 32-bit output as the indices.
uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// count is what the document claims, records is what the blob holds, at six floats each. The
// values run 0.5, 1.5, 2.5 and so on, so a value tells its record and corner.
Array Coords(uint32_t count, uint32_t records)
{
    Array a;
    a.count = count;
    for (uint32_t i = 0; i < records * 6; ++i)
        a.words.push_back(Bits(float(i) + 0.5f));
    return a;
}

Array Indices(std::vector<uint32_t> v, uint32_t count)
{
    Array a;
    a.count = count;
    a.words = std::move(v);
    return a;
}

struct HostileCase {
    const char* name;
    TextureDoc doc;
    // An index list is taken whole or not at all, so this is 0 or the full 2.
    uint32_t triangles; // covered after reading
    bool coordinatesRead;
    // Serves for the height too, as the one bitmap that is accepted is square.
    int32_t width; // bitmap after reading
};

std::vector<HostileCase> HostileCases()
{
    std::vector<HostileCase> cases;
    // A valid document to start from; each case changes one part, so the outcome can be put down
    // to that part.
    auto base = [] {
        TextureDoc d;
        d.indices = Indices({1, 3}, 2);
        d.coordinates = Coords(2, 2);
        return d;
    };
    cases.push_back({"valid", base(), 2, true, 0});
    {
        TextureDoc d = base();
        // The cube has triangles 0 to 11, so 12 is the first index outside. The valid index 1
        // beside it is dropped as well.
        d.indices = Indices({1, 12}, 2);
        cases.push_back({"index past the table", d, 0, false, 0});
    }
    {
        TextureDoc d = base();
        d.indices = Indices({0xFFFFFFFFu, 1}, 2);
        cases.push_back({"index 0xFFFFFFFF", d, 0, false, 0});
    }
    {
        TextureDoc d = base();
        // Five indices are claimed and two are there, so the count has to be checked against the
        // blob.
        d.indices = Indices({1, 3}, 5);
        cases.push_back({"index count past the blob", d, 0, false, 0});
    }
    {
        TextureDoc d = base();
        // At 4 bytes per index this makes 2 to the power of 32 bytes, which wraps to 0 in 32-bit
        // arithmetic and would then seem to fit any blob.
        d.indices = Indices({1, 3}, 0x40000000u);
        cases.push_back({"huge index count", d, 0, false, 0});
    }
    {
        TextureDoc d = base();
        // The blob is long enough here; it is the mismatch of 3 records with 2 indices that
        // refuses the coordinates. The triangles stay covered, with zeros.
        d.coordinates = Coords(3, 3);
        cases.push_back({"more coordinates than indices", d, 2, false, 0});
    }
    {
        TextureDoc d = base();
        // Two records need 48 bytes and the blob holds 24. Not even the record that is there is
        // used.
        d.coordinates = Coords(2, 1);
        cases.push_back({"coordinate blob too short", d, 2, false, 0});
    }
    {
        TextureDoc d = base();
        d.coordinates = Coords(0xFFFFFFFFu, 2);
        cases.push_back({"huge coordinate count", d, 2, false, 0});
    }
    {
        TextureDoc d = base();
        // The coordinates are sound but have no triangles to belong to, so nothing is covered.
        d.indices.present = false;
        cases.push_back({"coordinates without indices", d, 0, false, 0});
    }
    {
        TextureDoc d = base();
        d.image = true;
        d.width = 2;
        d.height = 2;
        d.pixels.count = 4;
        d.pixels.words = {1, 2, 3, 4};
        cases.push_back({"valid bitmap", d, 2, true, 2});
    }
    {
        TextureDoc d = base();
        d.image = true;
        // The product is 10,000,000,000 pixels, more than 32 bits can count. The bitmap stays
        // empty while triangles and coordinates are kept.
        d.width = 100000;
        d.height = 100000;
        d.pixels.count = 4;
        d.pixels.words = {1, 2, 3, 4};
        cases.push_back({"huge bitmap", d, 2, true, 0});
    }
    {
        TextureDoc d = base();
        d.image = true;
        // Read as a signed 32-bit number this width would be -1.
        d.width = 0xFFFFFFFFu;
        d.height = 1;
        d.pixels.words = {1};
        cases.push_back({"width past 32-bit signed", d, 2, true, 0});
    }
    {
        TextureDoc d = base();
        d.image = true;
        // Nine pixels are needed and the blob has four words.
        d.width = 3;
        d.height = 3;
        d.pixels.words = {1, 2, 3, 4};
        cases.push_back({"pixel blob too short", d, 2, true, 0});
    }
    {
        // A wrong type refuses only that child: the data is read with the fixed layout.
        TextureDoc d = base();
        d.indexType = L"float";
        cases.push_back({"wrong data type", d, 2, true, 0});
    }
    return cases;
}

class HostileTexture : public ::testing::TestWithParam<HostileCase> {};

} // namespace

TEST_P(HostileTexture, RefusesWhatTheTablesAndBlobsDoNotHold)
{
    const HostileCase& c = GetParam();
    Scratch dir;
    ASSERT_TRUE(WriteDoc(dir.File("t.xml"), c.doc));
    MStlBase mesh;
    fixtures::AddCube(mesh, 100);
    MStlTexture* t = ReadDoc(dir.File("t.xml"), mesh);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_name, L"hand made");
    EXPECT_EQ(t->GetTriangleCount(), c.triangles);
    EXPECT_EQ(t->GetImage().width, c.width);
    // Width times width is enough here: 2 by 2 gives four pixels, and a refused bitmap gives none.
    EXPECT_EQ(t->GetImage().pixels.size(), size_t(c.width) * size_t(c.width));
    if (c.triangles) {
        const std::vector<MStlTriangle*> tris = Triangles(mesh);
        // Triangle 3 is the second index in the list, so it must have received the second record
        // and not the first.
        const MStlTextureCoordinatesEx* link = t->FindLink(tris[3]);
        ASSERT_NE(link, nullptr);
        // Record 1 of the blob: values 6.5 ... 11.5, u and v per corner in turn.
        if (c.coordinatesRead) {
            EXPECT_EQ(link->u[0], 6.5f);
            EXPECT_EQ(link->v[0], 7.5f);
            EXPECT_EQ(link->v[2], 11.5f);
        } else {
            // Refused coordinates leave the link in place with zeros rather than without a link.
            EXPECT_EQ(link->v[2], 0.0f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileTexture, ::testing::ValuesIn(HostileCases()),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                             // Test names may hold letters, digits and underscores only, so "huge
                             // bitmap" becomes huge_bitmap. The case names must stay different
                             // after this change.
                             std::string n;
                             for (const char* p = info.param.name; *p; ++p)
                                 n.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
                             return n;
                         });

TEST(MStlTextureSax, BitmapSizeComputedOnlyWhenNotRead)
{
    Scratch dir;
    TextureDoc d;
    d.indices = Indices({0, 1}, 2);
    // A unit right triangle in texture space per covered triangle.
    d.coordinates.count = 2;
    // Both triangles get the corners (0,0), (1,0), (0,1). They have an area in texture space, so a
    // bitmap size can be worked out from them.
    for (int r = 0; r < 2; ++r)
        for (float v : {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f})
            d.coordinates.words.push_back(Bits(v));
    MStlBase mesh;
    fixtures::AddCube(mesh, 100);
    ASSERT_TRUE(WriteDoc(dir.File("a.xml"), d));
    MStlTexture* kept = ReadDoc(dir.File("a.xml"), mesh);
    // A texture just created shows the default, so the test does not depend on its actual value.
    const double fresh = mesh.GetTextureFactory().CreateTexture()->m_bitmapSize[1];
    EXPECT_EQ(kept->m_bitmapSize[0], 5.0);
    // The document gave the x size alone. That is enough to stop the calculation, so y keeps its
    // default instead of being filled in.
    EXPECT_EQ(kept->m_bitmapSize[1], fresh);

    d.bitmapSize = false;
    ASSERT_TRUE(WriteDoc(dir.File("b.xml"), d));
    MStlTexture* computed = ReadDoc(dir.File("b.xml"), mesh);
    // With neither size in the document, the value has to come from the geometry and so differs
    // from the default.
    EXPECT_NE(computed->m_bitmapSize[0], fresh);
    EXPECT_TRUE(std::isfinite(computed->m_bitmapSize[0]) && computed->m_bitmapSize[0] > 0);
}

TEST(MStlTextureSax, CompactStorageByStoragePosition)
{
    Scratch dir;
    TextureDoc d;
    d.indices = Indices({1, 3}, 2);
    d.coordinates = Coords(2, 2);
    ASSERT_TRUE(WriteDoc(dir.File("a.xml"), d));
    MStlBase mesh;
    fixtures::AddCube(mesh, 100);
    // Has to happen before the document is read, so that the handler resolves the indices against
    // compact storage.
    mesh.GetHybrid().SetStorageState(MStlStorageState::Compact);
    ASSERT_EQ(mesh.GetStorageState(), MStlStorageState::Compact);
    MStlTexture* t = ReadDoc(dir.File("a.xml"), mesh);
    EXPECT_EQ(t->GetTriangleCount(), 2u);
    // The link is looked up by number here. Index 3 again holds the second record, which starts
    // with 6.5.
    const MStlTextureCoordinatesEx* link = t->FindLinkByIndex(3);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->u[0], 6.5f);

    // The limit is the same as in the other storage form: 12 is one past the last triangle, and
    // the whole list is refused.
    d.indices = Indices({1, 12}, 2);
    ASSERT_TRUE(WriteDoc(dir.File("b.xml"), d));
    EXPECT_EQ(ReadDoc(dir.File("b.xml"), mesh)->GetTriangleCount(), 0u);
}
