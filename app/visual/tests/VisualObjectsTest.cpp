#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/files/MTag.h"
#include "common/files/MFileMemory.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "visual/VisualObjects.h"
#include "visual/tests/ChunkTestSupport.h"

namespace {

using vis_test::Bytes;
using vis_test::Written;

// Reads every object of the bytes; the results in order.
std::vector<int> ReadAll(Bytes bytes, std::vector<vis::MHDynBase>& objects, bool defer = false)
{
    MFileMemory file;
    file.OPEN_READ(int32_t(bytes.size()), bytes.data());
    std::vector<int> results;
    for (int i = 0; i < 100; ++i) {
        vis::MHDynBase object;
        const int r = vis::ReadVisObject(file, object, defer);
        results.push_back(r);
        if (r == -3)
            break;
        if (object)
            objects.push_back(object);
    }
    file.CLOSE();
    return results;
}

void Append(Bytes& to, const Bytes& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

using vis_test::Chunk;

template <typename T>
T* As(const vis::MHDynBase& handle)
{
    return dynamic_cast<T*>(handle.Get());
}

TEST(VisualObjects, MeshVisualsAndSceneRoundTrip)
{
    vis::RegisterVisualClasses();
    MStlBase mesh;
    fixtures::AddCube(mesh, 1000);
    mesh.Update(0xFFFF);
    Bytes bytes;
    vis::UidValue meshUid, parUid;
    {
        vis::IVSTLData visual;
        visual.SetMesh(&mesh, false);
        visual.text = L"b\u00E4r";
        visual.linkValue1 = 5;
        vis::IVParSTLData parameters;
        parameters.colours[0] = {10, 20, 30, 2};
        parameters.triangleColours[4] = {1, 2, 3, 4};
        vis::IVSceneDependency scene;
        vis::IVSection section;
        section.planePoint = {1, 2, 3};
        // The mesh depends on the section: the link is written on both sides.
        visual.AddSource(vis::MHDynBase(&section));
        scene.AddObject(vis::MHDynBase(&visual), vis::MHDynBase(&parameters), 3);
        scene.AddObject(vis::MHDynBase(&section), vis::MHDynBase(), -1);
        scene.name = L"Virtual_copy";
        bytes = Written([&](MFile& f) {
            return visual.Write(f) && parameters.Write(f) && section.Write(f) && scene.Write(f);
        });
        meshUid = visual.PeekUID();
        parUid = parameters.PeekUID();
        visual.SetMesh(nullptr, false);
        visual.RemoveAllSources();
        scene.entries.clear();
    }

    std::vector<vis::MHDynBase> objects;
    EXPECT_EQ(ReadAll(bytes, objects), (std::vector<int>{1, 1, 1, 1, -3}));
    ASSERT_EQ(objects.size(), 4u);
    auto* readMesh = As<vis::IVSTLData>(objects[0]);
    auto* readPar = As<vis::IVParSTLData>(objects[1]);
    auto* readSection = As<vis::IVSection>(objects[2]);
    auto* readScene = As<vis::IVSceneDependency>(objects[3]);
    ASSERT_TRUE(readMesh && readPar && readSection && readScene);
    EXPECT_EQ(readMesh->PeekUID(), meshUid);
    EXPECT_EQ(readPar->PeekUID(), parUid);
    EXPECT_EQ(std::wstring(readMesh->text.C_STR()), L"b\u00E4r");
    EXPECT_EQ(readMesh->linkValue1, 5);
    EXPECT_EQ(readMesh->renderPasses, 3);
    ASSERT_EQ(readMesh->Sources().size(), 1u);
    EXPECT_EQ(readMesh->Sources()[0], objects[2]);
    ASSERT_EQ(readSection->Dependents().size(), 1u);
    EXPECT_EQ(readSection->Dependents()[0], objects[0]);
    EXPECT_EQ(readSection->planePoint, (std::array<float, 3>{1, 2, 3}));
    EXPECT_EQ(readPar->colours[0], (vis::Colour{10, 20, 30, 2}));
    EXPECT_EQ(readPar->triangleColours[4], (vis::Colour{1, 2, 3, 4}));
    EXPECT_EQ(readPar->triangleColours[1], (vis::Colour{32, 32, 32, 0}));
    EXPECT_EQ(readMesh->GetMesh()->CountTriangles(), mesh.CountTriangles());
    EXPECT_EQ(readMesh->binarySize, int32_t(50 * mesh.CountTriangles() + 84));
    EXPECT_EQ(readPar->PackedColour(), 0x021E140Au);
    EXPECT_EQ(std::wstring(readScene->name.C_STR()), L"Virtual_copy");
    // Sorted by layer: the section (-1) before the mesh (3); references resolve to the
    // objects read.
    ASSERT_EQ(readScene->entries.size(), 2u);
    EXPECT_EQ(readScene->entries[0].object, objects[2]);
    // Written without parameters, the section's entry is given the section's own.
    EXPECT_NE(As<vis::IVParSection>(readScene->entries[0].parameters), nullptr);
    EXPECT_EQ(readScene->entries[1].object, objects[0]);
    EXPECT_EQ(readScene->entries[1].parameters, objects[1]);
    EXPECT_EQ(readScene->entries[1].layer, 3);
    vis::DetachGraph(objects);
    objects.clear();

    // Deferred: only the place of the mesh data; loaded afterwards from the stream.
    std::vector<vis::MHDynBase> deferred;
    ReadAll(bytes, deferred, true);
    auto* later = As<vis::IVSTLData>(deferred.at(0));
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->GetMesh()->CountTriangles(), 0u);
    EXPECT_EQ(later->triangleCount, -1);
    EXPECT_GT(later->storedSize, 0);
    Bytes copy = bytes;
    MFileMemory file;
    file.OPEN_READ(int32_t(copy.size()), copy.data());
    EXPECT_TRUE(later->LoadMeshFrom(file));
    EXPECT_EQ(later->GetMesh()->CountTriangles(), mesh.CountTriangles());
    vis::DetachGraph(deferred);
}

TEST(VisualObjects, UnknownMissingAndMalformedChunks)
{
    // A chunk of no known class is skipped; a parameter object without DATA keeps its
    // defaults; a mesh visual without DATA fails; so does a scene whose entry count runs
    // beyond its data.
    Bytes bytes = Chunk("ZZZZ", 2, 1, Bytes(5, 7));
    Append(bytes, Chunk("PSTL", 2, 1, Chunk("MUID", 2, 0, Bytes(8, 1))));
    Append(bytes, Chunk("IVSTL", 2, 1, Chunk("MUID", 2, 0, Bytes(8, 2))));
    Append(bytes, Chunk("IVSCN", 2, 1, Chunk("DATA", 2, 2, {0xFF, 0xFF, 0xFF, 0x7F})));
    Append(bytes, Chunk("PSTL", 2, 1, Chunk("MUID", 2, 0, Bytes(8, 3))));
    std::vector<vis::MHDynBase> objects;
    EXPECT_EQ(ReadAll(bytes, objects), (std::vector<int>{-1, 1, -4, -4, 1, -3}));
    ASSERT_EQ(objects.size(), 2u);
    auto* par = As<vis::IVParSTLData>(objects[0]);
    ASSERT_NE(par, nullptr);
    EXPECT_EQ(par->displayFlags, 3);
    EXPECT_EQ(par->colours[0], (vis::Colour{255, 255, 255, 0}));
    EXPECT_EQ(par->PeekUID().first, 0x01010101u);

    // A chunk longer than the stream ends it.
    Bytes cut = Chunk("PSTL", 2, 1, Bytes(30, 0));
    cut.resize(20);
    objects.clear();
    EXPECT_EQ(ReadAll(cut, objects), (std::vector<int>{-3}));
}

} // namespace

namespace {

// A reference as a scene entry writes it: marker, six-byte tag, two words.
Bytes SceneReference(const char* tag, uint32_t first, uint32_t second, const char* marker = "SC")
{
    Bytes out(16, 0);
    std::memcpy(out.data(), marker, 2);
    std::memcpy(out.data() + 2, tag, std::min<size_t>(6, std::strlen(tag)));
    std::memcpy(out.data() + 8, &first, 4);
    std::memcpy(out.data() + 12, &second, 4);
    return out;
}

// A scene chunk of DATA 2.2 with the given entries (each a reference, no parameters,
// layer 0, visible) and no name text beyond the empty one.
Bytes SceneWith(const std::vector<Bytes>& references)
{
    Bytes data(4, 0);
    const int32_t n = int32_t(references.size());
    std::memcpy(data.data(), &n, 4);
    for (const Bytes& r : references) {
        Append(data, r);
        Append(data, {0, 0, 1});
    }
    Append(data, {0, 0, 1, 0, 0, 0});
    return Chunk("IVSCN", 2, 1, Chunk("DATA", 2, 2, data));
}

TEST(VisualObjects, SceneEntriesResolveOrAreSkipped)
{
    vis::RegisterVisualClasses();
    vis::IVScene scene;
    vis::IVSTLData stale;
    scene.AddObject(vis::MHDynBase(&stale), vis::MHDynBase(), 0);
    // A mesh visual named before its chunk is made and kept; an unregistered class is
    // skipped with its bytes; the live entry is gone after the read.
    Bytes bytes = SceneWith({SceneReference("ZZZZZZ", 1, 2), SceneReference("IVSTL", 0x51, 0x52)});
    MFileMemory file;
    file.OPEN_READ(int32_t(bytes.size()), bytes.data());
    ASSERT_TRUE(scene.Read(file));
    ASSERT_EQ(scene.entries.size(), 1u);
    auto* mesh = As<vis::IVSTLData>(scene.entries[0].object);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->PeekUID(), (vis::UidValue{0x51, 0x52}));
    EXPECT_EQ(scene.number, 1);
    file.CLOSE();

    // A missing marker fails the scene.
    Bytes broken = SceneWith({SceneReference("IVSTL", 3, 4, "XY")});
    MFileMemory bad;
    bad.OPEN_READ(int32_t(broken.size()), broken.data());
    EXPECT_FALSE(scene.Read(bad));
}

TEST(VisualObjects, SectionCopiedWithNewSourcesGetsANewMeshVisual)
{
    vis::RegisterVisualClasses();
    vis::MHDynBase mesh, section;
    mesh.Create(vis::IVSTLData::ClassInfo());
    section.Create(vis::IVSection::ClassInfo());
    auto* cut = As<vis::IVSection>(section);
    cut->AddSource(mesh);
    vis::MHDynBase copy;
    copy.Create(vis::IVSection::ClassInfo());
    std::vector<vis::MHDynBase> made;
    As<vis::IVSection>(copy)->CopyWithNewSources(*cut, &made);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_NE(As<vis::IVSTLData>(made[0]), nullptr);
    EXPECT_NE(made[0], mesh);
    EXPECT_EQ(As<vis::IVSection>(copy)->Sources()[0], made[0]);
    vis::DetachGraph({mesh, section, copy});
}

} // namespace

namespace {

TEST(VisualObjects, ASourceOfAnAbstractClassFailsTheObject)
{
    vis::RegisterVisualClasses();
    Bytes bytes;
    {
        vis::IVDependency user, source;
        user.AddSource(vis::MHDynBase(&source));
        bytes = Written([&](MFile& f) { return user.Write(f) && source.Write(f); });
        user.RemoveAllSources();
    }
    // The user's link names "IVOBJ", a registered class that nothing can make.
    const std::string reference = "MDIVDEPD";
    auto at = std::search(bytes.begin(), bytes.end(), reference.begin(), reference.end());
    ASSERT_NE(at, bytes.end());
    std::memcpy(&*at + 2, "IVOBJ\0", 6);
    std::vector<vis::MHDynBase> objects;
    EXPECT_EQ(ReadAll(bytes, objects), (std::vector<int>{-4, 1, -3}));
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_TRUE(As<vis::IVDependency>(objects[0])->Sources().empty());
    vis::DetachGraph(objects);
}

} // namespace

namespace {

TEST(VisualObjects, AnObjectThatFailsAfterItsLinksLeavesNothingAlive)
{
    vis::RegisterVisualClasses();
    Bytes bytes;
    vis::UidValue meshId, sectionId;
    {
        vis::MHDynBase mesh, section;
        mesh.Create(vis::IVSTLData::ClassInfo());
        section.Create(vis::IVSection::ClassInfo());
        As<vis::IVSection>(section)->AddSource(mesh);
        meshId = As<vis::IVSTLData>(mesh)->GetUID();
        sectionId = As<vis::IVSection>(section)->GetUID();
        bytes = Written([&](MFile& f) { return section->Write(f); });
        vis::DetachGraph({mesh, section});
    }
    ASSERT_EQ(vis::MUID::FindByUID(meshId, vis::IVSTLData::ClassInfo()), nullptr);
    // The section's own DATA chunk, the last one written, claims too few bytes for its
    // plane: the links are read by then and made the mesh as a placeholder.
    size_t data = 0;
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, "DATA", 4) == 0)
            data = i;
    ASSERT_GT(data, 0u);
    const uint32_t tooShort = 8;
    std::memcpy(bytes.data() + data + 8, &tooShort, 4);
    std::vector<vis::MHDynBase> objects;
    EXPECT_EQ(ReadAll(bytes, objects), (std::vector<int>{-4, -3}));
    EXPECT_TRUE(objects.empty());
    EXPECT_EQ(vis::MUID::FindByUID(meshId, vis::IVSTLData::ClassInfo()), nullptr);
    EXPECT_EQ(vis::MUID::FindByUID(sectionId, vis::IVSection::ClassInfo()), nullptr);
}

} // namespace
