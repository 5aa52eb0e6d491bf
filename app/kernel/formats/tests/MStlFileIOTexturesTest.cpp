/*
 * Writes textured meshes into memory and reads them back, either as a whole native file or as the
 * bare texture section, and compares bytes, fields and registered IDs. For the bare section a
 * plug-in object is wired by hand to an owner that carries the version and to a memory stream, so
 * a test can pick the version or feed bytes put together by hand. A whole file brings its
 * triangles with it, whereas a section only refers to triangles that the target mesh must already
 * hold. Texture IDs come from one registry shared by the meshes of a test, so reading one mesh can
 * change a texture in another.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <utility>
#include <vector>
#include "common/files/MFileMemory.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "kernel/formats/MStlFileIO.h"
#include "kernel/formats/MStlFileIOPlugins.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "MeshXmlTestSupport.h"

namespace {

using meshxml::Bytes;

// The list follows the order of ForEachTriangle. Tests use positions in it as triangle identities,
// so the round trip depends on a file giving the triangles back in the same order.
std::vector<MStlTriangle*> Triangles(MStlBase& mesh)
{
    std::vector<MStlTriangle*> tris;
    mesh.ForEachTriangle([&tris](MStlTriangle* t) { tris.push_back(t); });
    return tris;
}

// The version is set in the callback, before the content is written, because it decides which
// texture fields go into the file.
Bytes WriteFile(MStlBase* mesh, uint8_t major = 5, uint8_t minor = 1)
{
    return meshxml::WriteNative(*mesh, [&](MStlFileIO& io) { io.SetVersion(major, minor); });
}

// Takes no version, unlike ReadSection: a whole file states its own. The tests take a result of 0
// as success.
int32_t ReadFile(Bytes bytes, MStlBase* mesh)
{
    return meshxml::ReadNative(std::move(bytes), *mesh);
}

// The section content alone, written by the plug-in at the given file version.
Bytes WriteSection(MStlBase* mesh, uint8_t major, uint8_t minor)
{
    MFileMemory f;
    EXPECT_TRUE(f.OPEN_WRITE(4096, nullptr));
    // The owner only supplies the stream and the version. Its own writing is not run, so no file
    // header comes before the section.
    MStlFileIO owner;
    owner.SetStream(&f);
    owner.SetVersion(major, minor);
    MStlTextureFileIO plugin;
    plugin.Owner = &owner;
    plugin.Stream = &f;
    EXPECT_TRUE(plugin.Write(mesh));
    f.FLUSH();
    // The vector is a copy of the buffer, so the result does not depend on f once this function
    // returns.
    Bytes bytes(f.GET_BUFFER(), f.GET_BUFFER() + f.SIZE());
    f.CLOSE();
    return bytes;
}

// The caller has to pass the version the bytes were written for, since it is set on the owner and
// not found by a file reader. The result is returned instead of expected to be true, because some
// tests want a refusal.
bool ReadSection(Bytes bytes, MStlBase* mesh, uint8_t major, uint8_t minor)
{
    MFileMemory f;
    EXPECT_TRUE(f.OPEN_READ(int32_t(bytes.size()), bytes.data()));
    MStlFileIO owner;
    owner.SetStream(&f);
    owner.SetVersion(major, minor);
    MStlTextureFileIO plugin;
    plugin.Owner = &owner;
    plugin.Stream = &f;
    return plugin.Read(mesh);
}

// Least significant byte first: 5000, which is 0x1388, becomes 88 13 00 00.
void Append32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

// A cube whose texture covers triangles 2 and 5, with a bitmap and both parameter blocks.
MStlTexture* Decorate(MStlBase& mesh)
{
    MStlTexture* t = mesh.GetTextureFactory().CreateTexture();
    t->m_name = L"Gr\u00fc\u00dfe";
    auto tris = Triangles(mesh);
    // Three u values followed by three v values. In b the third u is therefore 3 and the first v
    // is 4, which the round trip checks through the link.
    const float a[6] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}, b[6] = {1, 2, 3, 4, 5, 6};
    t->AddTriangle(tris[2], a, true);
    t->AddTriangle(tris[5], b, true);
    t->GetImage().Resize(2, 1);
    // Two pixels for the 2 by 1 image. The first has an alpha of 0 and the second is opaque, so
    // the test can see what loading does to each.
    t->GetImage().pixels = {0x00123456u, 0xFFABCDEFu};
    t->m_offset[1] = 0.25f;
    t->m_scale[0] = 2;
    t->SetRotation(30);
    t->m_bitmapSize[1] = 777.5;
    t->m_tile = false;
    t->m_selected = true;
    t->m_visible = false;
    // Asking for the block creates it. FindLabelParameters only looks, and gives null for a
    // texture whose block was not asked for.
    t->GetLabelParameters().templateText = L"No. {n}";
    t->GetLabelParameters().bold = true;
    t->GetLabelParameters().height = 4242;
    t->GetDisplacementParameters().dispBlack = -12;
    return t;
}

} // namespace

TEST(MStlFileIOTextures, NoFactoryWritesVersionsAndAZeroByte)
{
    MStlBase mesh;
    // The two file version bytes, the plug-in version 2 in four bytes, then 0 for "not present".
    // Asking this mesh for its factory would create one and change the last byte, so the test does
    // not touch it.
    Bytes expected = {5, 1};
    Append32(expected, 2);
    expected.push_back(0);
    EXPECT_EQ(WriteSection(&mesh, 5, 1), expected);
    // Before 4.10 there is no plug-in version.
    EXPECT_EQ(WriteSection(&mesh, 4, 9), (Bytes{4, 9, 0}));
}

TEST(MStlFileIOTextures, LabelWithoutDisplacementWritesTheFlags)
{
    MStlBase mesh;
    MStlTexture* t = mesh.GetTextureFactory().CreateTexture();
    // The call is made for its side effect alone: from now on the texture has a label block, but
    // no displacement block.
    t->GetLabelParameters();
    const Bytes b = WriteSection(&mesh, 5, 1);
    // Versions 2 + plug-in version 4 + present 1 + count 4 + ID 4 + label 4 + 1 + triangles 4
    // + size 8 + mapping 20 + sizes 16 + flags 4, then HasLabel.
    const size_t at = 2 + 4 + 1 + 4 + 4 + 4 + 1 + 4 + 8 + 20 + 16 + 4;
    // The offset comes to 72. It holds only because the name is empty (a length of 1 and the
    // terminating zero), no triangle is linked and the image has no pixels; any of these would
    // move the flag. The margin keeps the check from the end behind this one.
    ASSERT_GT(b.size(), at + 5);
    EXPECT_EQ(b[at], 1);
    // The label block, then HasDisplacement 0 and the trailing ID.
    EXPECT_EQ(b[b.size() - 5], 0);
}

TEST(MStlFileIOTextures, WholeFileRoundTrip)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    MStlTexture* original = Decorate(mesh);
    // A second, plain texture shows that the order is kept and that the blocks of the first do not
    // spill over into the next.
    mesh.GetTextureFactory().CreateTexture()->m_name = L"second";
    const Bytes bytes = WriteFile(&mesh);

    MStlBase back;
    ASSERT_EQ(ReadFile(bytes, &back), 0);
    // Find instead of Get: Get would create an empty factory and hide that the section was not
    // read.
    MStlTextureFactory* f = back.FindTextureFactory();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->GetTextures().size(), 2u);
    MStlTexture* t = f->GetTextures()[0];
    EXPECT_EQ(t->m_name, original->m_name);
    EXPECT_EQ(f->GetTextures()[1]->m_name, L"second");
    auto tris = Triangles(back);
    // The links must point at triangles of the mesh just read, not of the one written, hence the
    // comparison with the new mesh's own list.
    ASSERT_EQ(t->GetTriangles(), (std::vector<MStlTriangle*>{tris[2], tris[5]}));
    const MStlTextureCoordinatesEx* link = t->FindLink(tris[5]);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->u[2], 3.0f);
    EXPECT_EQ(link->v[0], 4.0f);
    // Every pixel comes back opaque, its colour unchanged.
    EXPECT_EQ(t->GetImage().pixels, (std::vector<uint32_t>{0xFF123456u, 0xFFABCDEFu}));
    EXPECT_EQ(t->GetImage().widthOverHeight, 2.0f);
    EXPECT_EQ(t->m_offset[1], 0.25f);
    EXPECT_EQ(t->m_scale[0], 2.0f);
    EXPECT_EQ(t->m_rotation, 30.0f);
    EXPECT_EQ(t->m_rotationSin, original->m_rotationSin);
    EXPECT_EQ(t->m_bitmapSize[1], 777.5);
    EXPECT_FALSE(t->m_tile);
    EXPECT_TRUE(t->m_selected);
    EXPECT_FALSE(t->m_visible);
    ASSERT_NE(t->FindLabelParameters(), nullptr);
    EXPECT_EQ(t->FindLabelParameters()->templateText, L"No. {n}");
    EXPECT_TRUE(t->FindLabelParameters()->bold);
    EXPECT_EQ(t->FindLabelParameters()->height, 4242);
    ASSERT_NE(t->FindDisplacementParameters(), nullptr);
    EXPECT_EQ(t->FindDisplacementParameters()->dispBlack, -12);
    EXPECT_EQ(f->GetTextures()[1]->FindLabelParameters(), nullptr);
}

TEST(MStlFileIOTextures, OlderVersionsCarryLess)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    MStlTexture* t = Decorate(mesh);
    // An ID that a version storing one would carry.
    MRegisteredIDRegistry<MStlTexture>::Instance()->GetOrCreateEntry(t);
    // Each case names what a 4.x file brings back: 4.3 only the triangle links, 4.4 also the name,
    // 4.9 also the mapping. None of them carries the label and displacement blocks.
    struct Case {
        uint8_t minor;
        bool label, mapping, blocks;
    };
    for (const Case c : {Case{3, false, false, false}, Case{4, true, false, false}, Case{9, true, true, false}}) {
        MStlBase back;
        ASSERT_EQ(ReadFile(WriteFile(&mesh, 4, c.minor), &back), 0) << int(c.minor);
        ASSERT_NE(back.FindTextureFactory(), nullptr);
        MStlTexture* r = back.FindTextureFactory()->GetTextures().at(0);
        EXPECT_EQ(r->m_name, c.label ? t->m_name : L"") << int(c.minor);
        // Where the mapping is not stored, the scale is the 1 of a new texture instead of the 2
        // that was written.
        EXPECT_EQ(r->m_scale[0], c.mapping ? 2.0f : 1.0f) << int(c.minor);
        EXPECT_EQ(r->FindLabelParameters() != nullptr, c.blocks);
        EXPECT_EQ(r->FindDisplacementParameters() != nullptr, c.blocks);
        // 0 means that no ID was given. The source texture has one, so a value here would mean the
        // file had carried it.
        EXPECT_EQ(r->GetRegisteredID(), 0u);
        EXPECT_EQ(r->GetTriangleCount(), 2u);
    }
}

// An ID belongs to one live texture at a time. Reading a stored ID that is in use swaps the two
// holders' IDs, so the newest copy gets the stored one and the earlier holder is left with another
// valid ID.
TEST(MStlFileIOTextures, StoredIdsAreExchanged)
{
    MStlBase mesh;
    MStlTexture* t = mesh.GetTextureFactory().CreateTexture();
    MRegisteredIDRegistry<MStlTexture>::Instance()->GetOrCreateEntry(t);
    const uint32_t id = t->GetRegisteredID();
    ASSERT_NE(id, 0u);
    const Bytes b = WriteSection(&mesh, 5, 1);
    // Both targets live until the end, so original, first copy and second copy compete for the
    // same ID.
    MStlBase first, second;
    ASSERT_TRUE(ReadSection(b, &first, 5, 1));
    MStlTexture* a = first.FindTextureFactory()->GetTextures()[0];
    // The first loaded copy took the ID from the original, which got the copy's former one.
    EXPECT_EQ(a->GetRegisteredID(), id);
    const uint32_t formerOfOriginal = t->GetRegisteredID();
    EXPECT_NE(formerOfOriginal, id);
    ASSERT_TRUE(ReadSection(b, &second, 5, 1));
    MStlTexture* c = second.FindTextureFactory()->GetTextures()[0];
    EXPECT_EQ(c->GetRegisteredID(), id);
    // The second read took the ID from the first copy, not from the original, which had already
    // lost it.
    EXPECT_NE(a->GetRegisteredID(), id);
    EXPECT_NE(a->GetRegisteredID(), 0u);
}

// Each input is well formed up to one count or size that cannot be right, and ends there. Reading
// must fail and leave no half-read texture in the factory.
TEST(MStlFileIOTextures, HostileCountsAreRefusedWithoutAllocating)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    auto header = [] {
        Bytes b = {5, 1};
        Append32(b, 2);
        b.push_back(1); // present
        return b;
    };
    struct Case {
        const char* what;
        Bytes bytes;
    };
    std::vector<Case> cases;
    {
        Bytes b = header();
        Append32(b, 0x7FFFFFFF); // textures
        cases.push_back({"texture count", b});
    }
    {
        // One texture, no ID, then a label said to be 5000 bytes long with nothing behind it.
        Bytes b = header();
        Append32(b, 1);
        Append32(b, 0);    // ID
        Append32(b, 5000); // label length
        cases.push_back({"label length", b});
    }
    {
        Bytes b = header();
        Append32(b, 1);
        Append32(b, 0);
        // A label length of 1 with a single zero byte is the empty name, which brings the reader
        // to the next field.
        Append32(b, 1);
        b.push_back(0);
        Append32(b, 0x10000000); // triangles
        cases.push_back({"triangle count", b});
    }
    {
        Bytes b = header();
        Append32(b, 1);
        Append32(b, 0);
        Append32(b, 1);
        b.push_back(0);
        Append32(b, 0);
        // 65536 times 65536 is 2 to the power of 32, which is 0 in 32 bits. A limit checked on a
        // 32-bit product would let this size through.
        Append32(b, 65536); // width
        Append32(b, 65536); // height
        cases.push_back({"bitmap size", b});
    }
    {
        Bytes b = header();
        Append32(b, 1);
        Append32(b, 0);
        Append32(b, 1);
        b.push_back(0);
        Append32(b, 0);
        Append32(b, 0xFFFFFFFF); // negative width
        Append32(b, 1);
        cases.push_back({"negative width", b});
    }
    for (const Case& c : cases) {
        MStlBase m;
        EXPECT_FALSE(ReadSection(c.bytes, &m, 5, 1)) << c.what;
        // The factory exists even after a refusal, because the "present" byte was read before the
        // bad value. Only its list has to be empty.
        ASSERT_NE(m.FindTextureFactory(), nullptr);
        EXPECT_TRUE(m.FindTextureFactory()->GetTextures().empty()) << c.what;
    }
}

TEST(MStlFileIOTextures, UnknownTrianglesAreSkippedAndLongLabelsCut)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    MStlTexture* t = mesh.GetTextureFactory().CreateTexture();
    t->m_name = std::wstring(1500, L'\u00e4'); // two UTF-8 bytes each
    const float uv[6] = {};
    t->AddTriangle(Triangles(mesh)[0], uv, true);
    const Bytes b = WriteFile(&mesh);
    MStlBase back;
    ASSERT_EQ(ReadFile(b, &back), 0);
    MStlTexture* r = back.FindTextureFactory()->GetTextures().at(0);
    // 511 characters are 1022 bytes of UTF-8. The cut falls between two characters, so no half of
    // a two-byte pair is left at the end.
    EXPECT_EQ(r->m_name, std::wstring(511, L'\u00e4'));
    EXPECT_EQ(r->GetTriangleCount(), 1u);
    // The same section read into a mesh with fewer triangles: the entry names nothing there.
    MStlBase empty;
    const Bytes section = WriteSection(&mesh, 5, 1);
    // An entry for a triangle the mesh does not have is no error: the read succeeds and the
    // texture is kept, only without that link.
    EXPECT_TRUE(ReadSection(section, &empty, 5, 1));
    EXPECT_EQ(empty.FindTextureFactory()->GetTextures().at(0)->GetTriangleCount(), 0u);
}
