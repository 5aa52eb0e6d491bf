#include <gtest/gtest.h>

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
std::vector<int> ReadAll(Bytes bytes, std::vector<vis::VisObjectPtr>& objects, bool defer = false)
{
    MFileMemory file;
    file.OPEN_READ(int32_t(bytes.size()), bytes.data());
    std::vector<int> results;
    for (int i = 0; i < 100; ++i) {
        vis::VisObjectPtr object;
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

Bytes Chunk(const char* name, uint8_t major, uint8_t minor, const Bytes& content)
{
    Bytes out(12, 0);
    std::memcpy(out.data(), name, std::min<size_t>(6, std::strlen(name)));
    out[6] = major;
    out[7] = minor;
    const uint32_t n = uint32_t(content.size());
    std::memcpy(out.data() + 8, &n, 4);
    Append(out, content);
    return out;
}

TEST(VisualObjects, MeshVisualsAndSceneRoundTrip)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 1000);
    mesh.Update(0xFFFF);
    vis::IVSTLData visual;
    visual.uid = vis::NewUid();
    visual.SetMesh(&mesh, false);
    visual.dependency.text = "b\xC3\xA4r";
    // Links to other objects, one source and two dependents, each list read whole.
    vis::Reference source;
    std::memcpy(source.tag.data(), "IVSEC", 5);
    source.uid = {7, 8};
    vis::Reference dependent = source;
    dependent.uid = {9, 10};
    visual.dependency.linkValue1 = 5;
    visual.dependency.sources = {source};
    visual.dependency.dependents = {dependent, source};
    vis::IVParSTLData parameters;
    parameters.uid = vis::NewUid();
    parameters.colours[0] = {10, 20, 30, 2};
    vis::IVSceneDependency scene;
    scene.uid = vis::NewUid();
    vis::IVSection section;
    section.uid = vis::NewUid();
    scene.AddEntry(visual, &parameters, 3);
    scene.AddEntry(section, nullptr, -1);
    scene.name = "Virtual_copy";
    const Bytes bytes = Written([&](MFile& f) {
        return visual.Write(f) && parameters.Write(f) && section.Write(f) && scene.Write(f);
    });
    visual.SetMesh(nullptr, false);

    std::vector<vis::VisObjectPtr> objects;
    EXPECT_EQ(ReadAll(bytes, objects), (std::vector<int>{1, 1, 1, 1, -3}));
    ASSERT_EQ(objects.size(), 4u);
    auto* readMesh = dynamic_cast<vis::IVSTLData*>(objects[0].get());
    ASSERT_NE(readMesh, nullptr);
    EXPECT_EQ(readMesh->uid, visual.uid);
    EXPECT_EQ(readMesh->name, "b\xC3\xA4r");
    EXPECT_EQ(readMesh->dependency.linkValue1, 5);
    ASSERT_EQ(readMesh->dependency.sources.size(), 1u);
    EXPECT_EQ(readMesh->dependency.sources[0].TagText(), "IVSEC");
    EXPECT_EQ(readMesh->dependency.sources[0].uid, source.uid);
    ASSERT_EQ(readMesh->dependency.dependents.size(), 2u);
    EXPECT_EQ(readMesh->dependency.dependents[0].uid, dependent.uid);
    EXPECT_EQ(readMesh->dependency.dependents[1].uid, source.uid);
    EXPECT_EQ(readMesh->GetMesh()->CountTriangles(), mesh.CountTriangles());
    EXPECT_EQ(readMesh->binarySize, int32_t(50 * mesh.CountTriangles() + 84));
    auto* readPar = dynamic_cast<vis::IVParSTLData*>(objects[1].get());
    ASSERT_NE(readPar, nullptr);
    EXPECT_EQ(readPar->PackedColour(), 0x021E140Au);
    EXPECT_EQ(readPar->triangleColours, parameters.triangleColours);
    auto* readScene = dynamic_cast<vis::IVSceneDependency*>(objects[3].get());
    ASSERT_NE(readScene, nullptr);
    EXPECT_EQ(readScene->name, "Virtual_copy");
    // Sorted by layer: the section (-1) before the mesh (3).
    ASSERT_EQ(readScene->entries.size(), 2u);
    EXPECT_EQ(readScene->entries[0].object.TagText(), "IVSEC");
    EXPECT_FALSE(readScene->entries[0].hasParameters);
    EXPECT_EQ(readScene->entries[1].object.uid, visual.uid);
    EXPECT_EQ(readScene->entries[1].parameters.uid, parameters.uid);
    EXPECT_EQ(readScene->entries[1].layer, 3);

    // Deferred: only the place of the mesh data; loaded afterwards from the stream.
    std::vector<vis::VisObjectPtr> deferred;
    ReadAll(bytes, deferred, true);
    auto* later = dynamic_cast<vis::IVSTLData*>(deferred.at(0).get());
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->GetMesh()->CountTriangles(), 0u);
    EXPECT_EQ(later->triangleCount, -1);
    EXPECT_GT(later->storedSize, 0);
    Bytes copy = bytes;
    MFileMemory file;
    file.OPEN_READ(int32_t(copy.size()), copy.data());
    EXPECT_TRUE(later->LoadMeshFrom(file));
    EXPECT_EQ(later->GetMesh()->CountTriangles(), mesh.CountTriangles());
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
    std::vector<vis::VisObjectPtr> objects;
    EXPECT_EQ(ReadAll(bytes, objects), (std::vector<int>{-1, 1, -4, -4, 1, -3}));
    ASSERT_EQ(objects.size(), 2u);
    auto* par = dynamic_cast<vis::IVParSTLData*>(objects[0].get());
    ASSERT_NE(par, nullptr);
    EXPECT_EQ(par->displayFlags, 3);
    EXPECT_EQ(par->colours[0], (vis::Colour{255, 255, 255, 0}));
    EXPECT_EQ(par->uid.first, 0x01010101u);

    // A chunk longer than the stream ends it.
    Bytes cut = Chunk("PSTL", 2, 1, Bytes(30, 0));
    cut.resize(20);
    objects.clear();
    EXPECT_EQ(ReadAll(cut, objects), (std::vector<int>{-3}));
}

} // namespace
