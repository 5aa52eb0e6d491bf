#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/formats/MStlBaseEmbeddedPartsInfo.h"
#include "kernel/formats/MStlFileIOPlugins.h"
#include "platform/win/CodePage.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXStreamBinary.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "MeshXmlTestSupport.h"

namespace {

using meshxml::Scratch;

// The plug-in's section written to a file, as bytes.
std::string WriteSection(MStlBase& mesh, const Scratch& dir)
{
    MFile f;
    EXPECT_TRUE(f.OPEN_WRITE(MFileName(dir.File("s.bin").c_str())));
    MStlBaseEmbeddedPartsInfoFileIOPlugin plugin;
    plugin.Stream = &f;
    EXPECT_TRUE(plugin.Write(&mesh));
    f.CLOSE();
    MFile in;
    EXPECT_TRUE(in.OPEN_READ(MFileName(dir.File("s.bin").c_str())));
    std::string bytes(size_t(in.SIZE()), '\0');
    if (!bytes.empty())
        in.READ(reinterpret_cast<unsigned char*>(bytes.data()), unsigned(bytes.size()));
    return bytes;
}

bool ReadSection(MStlBase& mesh, const std::string& bytes, const Scratch& dir)
{
    {
        MFile f;
        EXPECT_TRUE(f.OPEN_WRITE(MFileName(dir.File("r.bin").c_str())));
        if (!bytes.empty())
            f.WRITE(reinterpret_cast<const unsigned char*>(bytes.data()), unsigned(bytes.size()));
    }
    MFile in;
    EXPECT_TRUE(in.OPEN_READ(MFileName(dir.File("r.bin").c_str())));
    MStlBaseEmbeddedPartsInfoFileIOPlugin plugin;
    plugin.Stream = &in;
    return plugin.Read(&mesh);
}

std::vector<MStlTriangle*> Triangles(MStlBase& m)
{
    std::vector<MStlTriangle*> v;
    m.ForEachTriangle([&](MStlTriangle* t) { v.push_back(t); });
    return v;
}

// Two records on a 12-triangle cube: "Hülle" with states 0, 1, 2, 3, 0, ... and "" without.
MStlBaseEmbeddedPartsInfo* Populate(MStlBase& mesh)
{
    MStlBaseEmbeddedPartsInfo* info = GetEmbeddedPartsInfo(&mesh, true)->data;
    MStlEmbeddedPart* a = info->AddRecord();
    a->SetName(L"H\u00fclle");
    auto& states = a->EnsureTriangleStates();
    int k = 0;
    for (MStlTriangle* t : Triangles(mesh))
        states.SetInfo(*t, uint8_t(k++ % 4));
    info->AddRecord()->SetName(L"");
    return info;
}

void ExpectSameRecords(MStlBase& mesh, MStlBaseEmbeddedPartsInfo* info)
{
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->GetCount(), 2u);
    EXPECT_EQ(info->GetRecord(0)->GetName(), L"H\u00fclle");
    EXPECT_EQ(info->GetRecord(1)->GetName(), L"");
    EXPECT_EQ(info->GetRecord(1)->GetTriangleStates(), nullptr);
    auto* states = info->GetRecord(0)->GetTriangleStates();
    ASSERT_NE(states, nullptr);
    int k = 0;
    for (MStlTriangle* t : Triangles(mesh))
        EXPECT_EQ(states->GetInfo(*t), k++ % 4);
}

} // namespace

TEST(MStlEmbeddedPart, TrianglesFollowTheirSurfaceUnlessSetThemselves)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    auto tris = Triangles(mesh);
    MStlEmbeddedPart* part = GetEmbeddedPartsInfo(&mesh, true)->data->AddRecord();
    EXPECT_EQ(part->GetName(), std::wstring(mesh.GetName()));
    bool flagged = false;
    EXPECT_FALSE(part->GetTriangleState(*tris[0], flagged)); // surface value 0
    part->SetSurfaceState(*mesh.GetDefaultSurface(), 3);
    EXPECT_TRUE(part->GetTriangleState(*tris[0], flagged));
    EXPECT_TRUE(flagged);
    EXPECT_EQ(part->GetTriangleStates(), nullptr); // membership by surfaces alone

    // Already in through the surface: setting changes nothing, whatever the flag.
    part->SetTriangleState(*tris[0], false);
    EXPECT_EQ(part->GetTriangleStates(), nullptr);

    part->SetSurfaceState(*mesh.GetDefaultSurface(), 0);
    part->GetCacheSlot().Validate();
    part->SetTriangleState(*tris[1], false);
    ASSERT_NE(part->GetTriangleStates(), nullptr);
    EXPECT_FALSE(part->GetCacheSlot().IsValid());
    EXPECT_TRUE(part->GetTriangleState(*tris[1], flagged));
    EXPECT_FALSE(flagged);
    part->SetTriangleState(*tris[1], true); // in already
    EXPECT_TRUE(part->GetTriangleState(*tris[1], flagged));
    EXPECT_FALSE(flagged);
    // Value 1 (the default) follows the surface even with triangle states.
    EXPECT_FALSE(part->GetTriangleState(*tris[2], flagged));
    part->SetSurfaceState(*mesh.GetDefaultSurface(), 2);
    EXPECT_TRUE(part->GetTriangleState(*tris[2], flagged));
    part->GetTriangleStates()->SetInfo(*tris[3], 0);
    EXPECT_FALSE(part->GetTriangleState(*tris[3], flagged)); // 0 overrides the surface
}

TEST(MStlBaseEmbeddedPartsInfo, SectionWithoutInfoIsFiveBytes)
{
    Scratch dir;
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    EXPECT_EQ(WriteSection(mesh, dir), std::string("\x01\x00\x00\x00\x00", 5));
    EXPECT_EQ(GetEmbeddedPartsInfo(&mesh, false)->data, nullptr); // asking did not create
    MStlBase other;
    EXPECT_TRUE(ReadSection(other, std::string("\x01\x00\x00\x00\x00", 5), dir));
    EXPECT_EQ(GetEmbeddedPartsInfo(&other, false)->data, nullptr);
}

TEST(MStlBaseEmbeddedPartsInfo, SectionLayoutAndRoundTrip)
{
    Scratch dir;
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    Populate(mesh);
    const std::string bytes = WriteSection(mesh, dir);
    std::string expected("\x01\x00\x00\x00\x01\x02\x00\x00\x00", 9);
    expected += std::string("\x06\x00H\xc3\xbclle\x01", 9);
    for (int k = 0; k < 12; ++k)
        expected.push_back(char(k % 4));
    expected += std::string("\x00\x00\x00", 3);
    EXPECT_EQ(bytes, expected);

    MStlBase copy;
    fixtures::AddCube(copy, 10);
    EXPECT_TRUE(ReadSection(copy, bytes, dir));
    ExpectSameRecords(copy, GetEmbeddedPartsInfo(&copy, false)->data);
}

TEST(MStlBaseEmbeddedPartsInfo, ShortOrHostileSectionsFail)
{
    Scratch dir;
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    Populate(mesh);
    const std::string bytes = WriteSection(mesh, dir);
    // Every cut inside the records fails (a cut after the has-info byte 0 could not happen).
    for (size_t n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        MStlBase target;
        fixtures::AddCube(target, 10);
        EXPECT_FALSE(ReadSection(target, bytes.substr(0, n), dir));
    }
    // A count of four thousand million records in a few bytes is refused at once.
    MStlBase target;
    fixtures::AddCube(target, 10);
    EXPECT_FALSE(ReadSection(target, std::string("\x01\x00\x00\x00\x01\xff\xff\xff\xff\x00\x00\x00", 12), dir));
    EXPECT_EQ(GetEmbeddedPartsInfo(&target, false)->data->GetCount(), 0u);
    // States for fewer triangles than the mesh has.
    MStlBase bigger;
    fixtures::AddCube(bigger, 10);
    fixtures::AddCube(bigger, 10, 100);
    EXPECT_FALSE(ReadSection(bigger, bytes, dir));
}

TEST(MStlBaseEmbeddedPartsInfo, XmlRoundTrip)
{
    Scratch dir;
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    Populate(mesh);
    meshxml::WriteXml(dir.File("m.xml"), [&](MSAXWriter& w) { EXPECT_TRUE(meshxml::WriteDependencies(w, mesh)); });
    MStlBase copy;
    fixtures::AddCube(copy, 10);
    meshxml::ReadDependencies(dir.File("m.xml"), copy); // the parser creates the information
    ExpectSameRecords(copy, GetEmbeddedPartsInfo(&copy, false)->data);
}

TEST(MStlBaseEmbeddedPartsInfo, XmlTriangleInfoMustHoldOneBytePerTriangle)
{
    Scratch dir;
    for (size_t size : {size_t(11), size_t(13)}) {
        SCOPED_TRACE(size);
        meshxml::WriteXml(dir.File("bad.xml"), [&](MSAXWriter& w) {
            w.WriteStartTag(L"EmbeddedPartInfo");
            w.WriteStartTag(L"Part");
            w.WriteValue(L"Name", std::wstring(L"X"));
            ISAXBlobWrite* blob = w.GetBlob();
            const std::string bytes(size, '\x02');
            blob->GetStream()->WriteBuffer(bytes.data(), int(bytes.size()));
            w.WriteValue(L"TriangleInfo", blob);
            w.WriteEndTag(L"Part");
            w.WriteEndTag(L"EmbeddedPartInfo");
        });
        MStlBase mesh;
        fixtures::AddCube(mesh, 10);
        meshxml::ReadDependencies(dir.File("bad.xml"), mesh);
        MStlBaseEmbeddedPartsInfo* info = GetEmbeddedPartsInfo(&mesh, false)->data;
        ASSERT_NE(info, nullptr);
        ASSERT_EQ(info->GetCount(), 1u);
        EXPECT_EQ(info->GetRecord(0)->GetName(), L"X");
        EXPECT_EQ(info->GetRecord(0)->GetTriangleStates(), nullptr);
    }
}

TEST(MStlBaseEmbeddedPartsInfo, FollowsMeshEvents)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    MStlBaseEmbeddedPartsInfo* info = Populate(mesh);
    info->GetRecord(0)->SetSurfaceState(*mesh.GetDefaultSurface(), 2);
    auto tris = Triangles(mesh);

    // A triangle made from another of the same mesh takes its state.
    tris[0]->CopyAttributesFrom(tris[3], false, false);
    EXPECT_EQ(info->GetRecord(0)->GetTriangleStates()->GetInfo(*tris[0]), 3);

    // The cloner carries names, surface and triangle states.
    std::unique_ptr<MStlBase> clone(mesh.Clone());
    MStlBaseEmbeddedPartsInfo* cloned = GetEmbeddedPartsInfo(clone.get(), false)->data;
    ASSERT_NE(cloned, nullptr);
    ASSERT_EQ(cloned->GetCount(), 2u);
    EXPECT_EQ(cloned->GetRecord(0)->GetName(), L"H\u00fclle");
    EXPECT_EQ(cloned->GetRecord(0)->GetSurfaceState(*clone->GetDefaultSurface()), 2);
    std::vector<uint8_t> original, copied;
    for (MStlTriangle* t : Triangles(mesh))
        original.push_back(info->GetRecord(0)->GetTriangleStates()->GetInfo(*t));
    for (MStlTriangle* t : Triangles(*clone))
        copied.push_back(cloned->GetRecord(0)->GetTriangleStates()->GetInfo(*t));
    EXPECT_EQ(copied, original);

    // Clearing the mesh empties the list.
    mesh.Clear(false);
    EXPECT_EQ(info->GetCount(), 0u);
}
