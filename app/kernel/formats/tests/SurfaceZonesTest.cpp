/*
 * Marks triangles of a 12-triangle cube as members of the mesh's surface zone and checks what
 * becomes of them through edits, native files, project XML, cloning and compact storage. Members
 * go in by position in the iteration order, a second mesh comes from a read or a clone, and its
 * positions are compared with the first. Two levels are kept apart: the dependency from
 * GetSurfaceZones can exist while GetSurfaceZone still finds no zone in it. The XML documents
 * carry no triangles, so the target mesh needs its cube before reading, whereas a native image is
 * read into an empty mesh.
 */
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include "MeshXmlTestSupport.h"
#include "kernel/formats/SurfaceZones.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/tests/MeshFixtures.h"

using meshxml::Scratch;

namespace {

// The place in this vector is the number the tests use for a triangle, 0 to 11 on a cube.
// Comparing two meshes by it relies on both iterating their triangles in the same order.
std::vector<MStlTriangle*> Triangles(MStlBase& mesh)
{
    std::vector<MStlTriangle*> out;
    mesh.ForEachTriangle([&](MStlTriangle* t) { out.push_back(t); });
    return out;
}

// Positions in triangle iteration order of the zone's members.
std::vector<size_t> Members(MStlBase& mesh)
{
    std::vector<size_t> out;
    // Passing false looks the zone up without creating it. A missing zone and an empty one both
    // give an empty result, so tests that care about the difference check the pointer as well.
    SurfaceZone* zone = GetSurfaceZone(&mesh, false);
    if (!zone)
        return out;
    auto tris = Triangles(mesh);
    for (size_t i = 0; i < tris.size(); ++i)
        if (zone->Contains(MStlTriangleRef::Of(tris[i])))
            out.push_back(i);
    return out;
}

// Creates the zone when there is none and adds to what it already holds. Positions are not range
// checked, so each must be below the mesh's triangle count.
void Zone(MStlBase& mesh, const std::vector<size_t>& positions)
{
    SurfaceZone* zone = GetSurfaceZone(&mesh, true);
    auto tris = Triangles(mesh);
    for (size_t p : positions)
        zone->Add(MStlTriangleRef::Of(tris[p]));
}

} // namespace

TEST(SurfaceZones, MembershipAndTheTriangleList)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    EXPECT_EQ(GetSurfaceZone(&mesh, false), nullptr);
    SurfaceZone* zone = GetSurfaceZone(&mesh, true);
    ASSERT_NE(zone, nullptr);
    auto tris = Triangles(mesh);
    zone->Add(MStlTriangleRef::Of(tris[4]));
    // From here the list is valid, so the additions that follow exercise keeping a built list up
    // to date, not building it afresh.
    zone->RebuildTriangleList();
    ASSERT_TRUE(zone->IsTriangleListValid());
    zone->Add(MStlTriangleRef::Of(tris[2]));
    zone->Add(MStlTriangleRef::Of(tris[2])); // twice: one entry
    EXPECT_TRUE(zone->IsTriangleListValid());
    EXPECT_EQ(zone->GetTriangleList().size(), 2u);
    zone->Remove(MStlTriangleRef::Of(tris[7])); // not a member: nothing changes
    EXPECT_TRUE(zone->IsTriangleListValid());
    // A mask index while the list is valid is resolved: the list keeps only triangles.
    zone->Add(MStlTriangleRef::AtMaskIndex(tris[9]->index));
    zone->Add(MStlTriangleRef::AtMaskIndex(1000000)); // names no triangle
    zone->EnsureTriangleList();
    std::vector<MStlTriangle*> list(zone->GetTriangleList().begin(), zone->GetTriangleList().end());
    // Triangles were added as 4, 2, 9 but are expected as 2, 4, 9: the list does not follow the
    // order of adding.
    EXPECT_EQ(list, (std::vector<MStlTriangle*>{tris[2], tris[4], tris[9]}));
    // Removing a real member invalidates the list, unlike the removal of 7 above. Membership can
    // still be queried without a rebuild.
    zone->Remove(MStlTriangleRef::Of(tris[4]));
    EXPECT_FALSE(zone->IsTriangleListValid());
    EXPECT_EQ(Members(mesh), (std::vector<size_t>{2, 9}));
    // Another mesh's triangle is no member of this zone.
    MStlBase other;
    fixtures::AddCube(other, 10);
    // The foreign triangle has position 0, which is not a member here, so taking it by its index
    // would raise the count to 3.
    zone->Add(MStlTriangleRef::Of(Triangles(other)[0]));
    EXPECT_EQ(zone->CountMembers(), 2u);
}

TEST(SurfaceZones, NativeFileRoundTrip)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    Zone(mesh, {1, 5, 11});
    MStlBase back;
    ASSERT_EQ(meshxml::ReadNative(meshxml::WriteNative(mesh), back), 0);
    EXPECT_EQ(Members(back), (std::vector<size_t>{1, 5, 11}));

    // Zones without a zone record: the byte 0, and a reader gets no record.
    MStlBase empty;
    fixtures::AddCube(empty, 10);
    // Creates the dependency alone; no zone is requested from it.
    ASSERT_NE(GetSurfaceZones(&empty, true)->data, nullptr);
    MStlBase again;
    ASSERT_EQ(meshxml::ReadNative(meshxml::WriteNative(empty), again), 0);
    ASSERT_NE(GetSurfaceZones(&again, false)->data, nullptr);
    EXPECT_EQ(GetSurfaceZone(&again, false), nullptr);
}

TEST(SurfaceZones, NativeSectionSkipsIndicesOfNoTriangleAndBoundsTheCount)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    SurfaceZonesStlDependency* zones = GetSurfaceZones(&mesh, true)->data;
    auto read = [&](const std::vector<int32_t>& words) {
        // One byte of value 1, the has-zone flag. The words follow unaligned at offset 1, hence
        // the memcpy: first the count, then the indices.
        std::vector<uint8_t> bytes(1, 1);
        bytes.resize(1 + 4 * words.size());
        std::memcpy(bytes.data() + 1, words.data(), 4 * words.size());
        MFileMemory f;
        EXPECT_TRUE(f.OPEN_READ(int32_t(bytes.size()), bytes.data()));
        MStlFileIO io;
        io.SetStream(&f);
        return zones->ReadFromFile(io);
    };
    // Count 4, then the entries 3, -1, 12 and 7. Valid indices run from 0 to 11, so -1 and 12 drop
    // out and 3 and 7 remain.
    EXPECT_TRUE(read({4, 3, -1, 12, 7}));
    EXPECT_EQ(Members(mesh), (std::vector<size_t>{3, 7}));
    // Read as unsigned, -1 is a count of 4294967295. The read must fail and leave two members in
    // the zone.
    EXPECT_FALSE(read({-1, 3})); // four thousand million entries in four bytes
    EXPECT_EQ(zones->GetZone().CountMembers(), 2u);
}

TEST(SurfaceZones, XmlRoundTripPlainAndZip)
{
    for (bool zip : {false, true}) {
        SCOPED_TRACE(zip);
        Scratch dir;
        MStlBase mesh;
        fixtures::AddCube(mesh, 10);
        Zone(mesh, {0, 6, 10});
        meshxml::WriteXml(dir.File("z.xml"), [&](MSAXWriter& w) { meshxml::WriteDependencies(w, mesh); }, zip);
        MStlBase back;
        // The same cube is built first because the stored indices only have meaning against
        // existing triangles.
        fixtures::AddCube(back, 10);
        meshxml::ReadDependencies(dir.File("z.xml"), back);
        EXPECT_EQ(Members(back), (std::vector<size_t>{0, 6, 10}));
    }
}

TEST(SurfaceZones, XmlReadingChecksCountsAndIndices)
{
    struct Case {
        bool countFirst;
        uint32_t count;
        std::vector<int32_t> entries;
        std::vector<size_t> members;
    };
    const Case cases[] = {
        {true, 4, {2, -1, 12, 8}, {2, 8}}, // numbers of no triangle are skipped
        {false, 2, {2, 8}, {}},            // "Triangles" before "NumTriangles"
        {true, 0, {2, 8}, {}},             // "NumTriangles" 0
        {true, 3, {2, 8}, {}},             // the block is shorter than the count
        {true, 0xFFFFFFFF, {2, 8}, {}},    // hostile count
    };
    Scratch dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        meshxml::WriteXml(dir.File("z.xml"), [&](MSAXWriter& w) {
            w.WriteStartTag(L"SurfaceZones");
            w.WriteStartTag(L"NoSupportZone");
            ISAXBlobWrite* blob = w.GetBlob();
            // The block's length comes from the entries, not from the count, so the two can
            // disagree: a count of 3 needs 12 bytes, while two entries supply 8.
            blob->GetStream()->WriteBuffer(reinterpret_cast<const char*>(c.entries.data()), int(4 * c.entries.size()));
            if (c.countFirst)
                w.WriteValue(L"NumTriangles", c.count);
            w.WriteValue(L"Triangles", blob);
            if (!c.countFirst)
                w.WriteValue(L"NumTriangles", c.count);
            w.WriteEndTag(L"NoSupportZone");
            w.WriteEndTag(L"SurfaceZones");
        });
        MStlBase mesh;
        fixtures::AddCube(mesh, 10);
        meshxml::ReadDependencies(dir.File("z.xml"), mesh);
        // The zone must exist even when its triangles are rejected, so an empty result below means
        // an empty zone and not a missing one.
        ASSERT_NE(GetSurfaceZone(&mesh, false), nullptr);
        EXPECT_EQ(Members(mesh), c.members);
    }
}

TEST(SurfaceZones, ZonesFollowMeshCopies)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    Zone(mesh, {3, 4});
    std::unique_ptr<MStlBase> copy(mesh.Clone());
    EXPECT_EQ(Members(*copy), (std::vector<size_t>{3, 4}));
    // The copy must own a separate zone; sharing one would let edits to either mesh show in the
    // other.
    EXPECT_NE(GetSurfaceZone(copy.get(), false), GetSurfaceZone(&mesh, false));

    MStlBase bare;
    fixtures::AddCube(bare, 10);
    ASSERT_NE(GetSurfaceZones(&bare, true)->data, nullptr);
    std::unique_ptr<MStlBase> bareCopy(bare.Clone());
    ASSERT_NE(GetSurfaceZones(bareCopy.get(), false)->data, nullptr);
    EXPECT_EQ(GetSurfaceZone(bareCopy.get(), false), nullptr);
}

TEST(SurfaceZones, CompactMeshesUseMaskIndices)
{
    Scratch dir;
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    Zone(mesh, {2, 5});
    mesh.GetHybrid().SetStorageState(MStlStorageState::Compact);
    ASSERT_EQ(mesh.GetStorageState(), MStlStorageState::Compact);
    SurfaceZone* zone = GetSurfaceZone(&mesh, false);
    // Both members were added before the switch to compact storage and must survive it.
    EXPECT_EQ(zone->CountMembers(), 2u);
    zone->Add(MStlTriangleRef::AtMaskIndex(7));
    // Index 7 raises the count from 2 to 3; index 12 lies just past the last triangle, 11, and
    // leaves it there.
    zone->Add(MStlTriangleRef::AtMaskIndex(12)); // past the stored triangles
    EXPECT_EQ(zone->CountMembers(), 3u);
    meshxml::WriteXml(dir.File("c.xml"), [&](MSAXWriter& w) { meshxml::WriteDependencies(w, mesh); });
    MStlBase back;
    fixtures::AddCube(back, 10);
    // The target is made compact before reading, so the indices are taken in while it is already
    // in that state.
    back.GetHybrid().SetStorageState(MStlStorageState::Compact);
    meshxml::ReadDependencies(dir.File("c.xml"), back);
    ASSERT_NE(GetSurfaceZone(&back, false), nullptr);
    EXPECT_EQ(GetSurfaceZone(&back, false)->CountMembers(), 3u);
    // The native section of a compact mesh holds the has-zone byte only.
    MStlBase nativeBack;
    ASSERT_EQ(meshxml::ReadNative(meshxml::WriteNative(mesh), nativeBack), 0);
    ASSERT_NE(GetSurfaceZones(&nativeBack, false)->data, nullptr);
}
