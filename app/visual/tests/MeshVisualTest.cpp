/*
 * Writes small meshes as STL and container files and checks how IVSTLData gets them back. A
 * deferred read notes where the mesh data lies, and LoadMesh fetches it later from the source
 * file; a full read brings in the mesh and computes its statistics at once. Further tests cover
 * damaged lengths, bounds, parameters and drawing. Where a visual shows a mesh of the test, it
 * does so without owning it, and the mesh is taken away again afterwards.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/tests/TempFolder.h"
#include "common/files/MFileMemory.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "visual/PartContainerImage.h"
#include "visual/VisualObjects.h"
#include "visual/tests/ChunkTestSupport.h"

namespace {

using vis_test::Bytes;
using vis_test::Written;

// A thousand separate triangles.
void AddThousand(MStlBase& mesh)
{
    for (int32_t i = 0; i < 1000; ++i) {
        // Each triangle spans 20 along x and the next starts 30 further on, so neighbours leave a
        // gap of 10 and share no corner.
        const int32_t a[3] = {i * 30, 0, 0}, b[3] = {i * 30 + 20, 0, 0}, c[3] = {i * 30, 20, 10};
        mesh.AddTriangle(a, b, c);
    }
    mesh.Update(0xFFFF);
}

// A plain container of two mesh visuals, as the container writer lays it out: the root
// header, then one chunk a visual.
Bytes TwoPartContainer(MStlBase& first, MStlBase& second)
{
    // The root header is twelve bytes: six of name, the version 2.0 and a length that stays zero.
    Bytes bytes(12, 0);
    std::memcpy(bytes.data(), "HVNCOM", 6);
    bytes[6] = 2;
    // Both live while written, so that their identifiers differ.
    vis::IVSTLData visuals[2];
    MStlBase* meshes[2] = {&first, &second};
    for (int i = 0; i < 2; ++i) {
        visuals[i].SetMesh(meshes[i], false);
        const Bytes chunk = Written([&](MFile& f) { return visuals[i].Write(f); });
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
        // The visual must not keep pointing at a mesh that belongs to the caller.
        visuals[i].SetMesh(nullptr, false);
    }
    return bytes;
}

// The file in the test's own folder.
std::string SaveTemp(const testsupport::TempFolder& folder, const std::string& name, const Bytes& bytes)
{
    const std::string path = folder.File(name);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a test opens it. Binary mode keeps newline bytes as they are.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

MFileName Name(const std::string& path)
{
    // Widens character by character, so the path is expected to be plain ASCII.
    return MFileName(std::wstring(path.begin(), path.end()).c_str());
}

// The visuals of a container file, read as the importer scans it.
std::vector<vis::MHDynBase> Scan(const std::string& path)
{
    MFile file;
    EXPECT_TRUE(file.OPEN_READ(Name(path)));
    EXPECT_TRUE(vis::SeekToContainerObjects(file));
    std::vector<vis::MHDynBase> out;
    // The bound ends the scan even if the end marker -3 never comes. Other results still add their
    // handle, so a failed object shows up in the count of visuals.
    for (int i = 0; i < 10; ++i) {
        vis::MHDynBase object;
        if (vis::ReadVisObject(file, object, true) == -3)
            break;
        // The file is closed after the scan, and LoadMesh opens it again by this name.
        if (auto* visual = dynamic_cast<vis::IVSTLData*>(object.Get()))
            visual->sourceFile = Name(path);
        out.push_back(object);
    }
    file.CLOSE();
    return out;
}

TEST(MeshVisual, AScannedContainerLoadsItsMeshesLater)
{
    MStlBase cube, thousand;
    fixtures::AddCube(cube, 1000);
    cube.Update(0xFFFF);
    AddThousand(thousand);
    const Bytes container = TwoPartContainer(cube, thousand);
    const testsupport::TempFolder folder("mesh-visual-");
    const std::string path = SaveTemp(folder, "two_parts.hvnc", container);
    std::vector<vis::MHDynBase> visuals = Scan(path);
    ASSERT_EQ(visuals.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        auto* v = dynamic_cast<vis::IVSTLData*>(visuals[i].Get());
        ASSERT_NE(v, nullptr);
        EXPECT_TRUE(v->deferred);
        EXPECT_EQ(v->storageKind, 6);
        // The value -1 stands for not yet computed, here and in the figures below.
        EXPECT_EQ(v->triangleCount, -1);
        EXPECT_EQ(v->volume, -1.0);
        EXPECT_EQ(v->area, -1.0);
        EXPECT_EQ(v->binarySize, -1);
        EXPECT_EQ(v->compressionRatio, -1.0f);
        // The stored size is the DATA chunk's length field, just before the data.
        int32_t length = 0;
        // The length field is the last part of the chunk header, so it takes up the four bytes
        // before the data offset.
        std::memcpy(&length, container.data() + v->dataOffset - 4, 4);
        EXPECT_EQ(v->storedSize, length);
        // The visual already has a mesh object, but an empty one until LoadMesh fills it.
        EXPECT_EQ(v->GetMesh()->CountTriangles(), 0u);
    }
    auto* second = dynamic_cast<vis::IVSTLData*>(visuals[1].Get());
    ASSERT_TRUE(second->LoadMesh());
    EXPECT_EQ(second->GetMesh()->CountTriangles(), 1000u);
    EXPECT_EQ(second->triangleCount, -1) << "a load fills the mesh, not the statistics";

    // Read in full (the scanned visuals gone, so that new ones are made): the statistics
    // are computed.
    visuals.clear();
    MFileMemory file;
    // The memory file reads from a writable buffer, and the container is const.
    Bytes copy = container;
    file.OPEN_READ(int32_t(copy.size()), copy.data());
    ASSERT_TRUE(vis::SeekToContainerObjects(file));
    vis::MHDynBase first, full;
    ASSERT_EQ(vis::ReadVisObject(file, first, false), 1);
    ASSERT_EQ(vis::ReadVisObject(file, full, false), 1);
    auto* v = dynamic_cast<vis::IVSTLData*>(full.Get());
    EXPECT_EQ(v->triangleCount, 1000);
    // A binary STL file has 84 bytes of header and count and 50 for each triangle: 84 + 50 * 1000
    // = 50084.
    EXPECT_EQ(v->binarySize, 50084);
    EXPECT_GT(v->area, 0.0);
    // Zero is allowed because the separate triangles enclose no body; the cube below has to give a
    // real volume.
    EXPECT_GE(v->volume, 0.0);
    EXPECT_FLOAT_EQ(v->compressionRatio, float(v->storedSize) / 50084.0f);
    auto* c = dynamic_cast<vis::IVSTLData*>(first.Get());
    MStlBaseStatistics expected;
    cube.GetProperties().CalculateStatisticsInUnit(nullptr, expected, UnitUser);
    EXPECT_GT(c->volume, 0.0);
    EXPECT_DOUBLE_EQ(c->volume, expected.volume);
}

TEST(MeshVisual, LoadingByStorageKind)
{
    MStlBase source;
    fixtures::AddCube(source, 1000);
    source.Update(0xFFFF);
    MFileMemory stl;
    stl.OPEN_WRITE(1 << 12, nullptr);
    ASSERT_TRUE(source.WriteBinaryStl(stl, false));
    // Copied out before the file is closed, while its buffer is still there.
    const Bytes binary(stl.GET_BUFFER(), stl.GET_BUFFER() + stl.SIZE());
    stl.CLOSE();
    const testsupport::TempFolder folder("mesh-visual-");
    const std::string binaryPath = SaveTemp(folder, "cube_binary.stl", binary);
    const std::string asciiPath = SaveTemp(folder, "cube_ascii.stl", [] {
        const std::string text = "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
                                 "endloop\nendfacet\nendsolid t\n";
        return Bytes(text.begin(), text.end());
    }());
    MStlBase cube;
    fixtures::AddCube(cube, 1000);
    cube.Update(0xFFFF);
    const std::string cutPath =
        SaveTemp(folder, "cube_cut.stl", Bytes(binary.begin(), binary.begin() + 84 + 50 * 5 + 20));
    const std::string containerPath = SaveTemp(folder, "one_part.hvnc", TwoPartContainer(cube, cube));
    std::vector<vis::MHDynBase> scanned = Scan(containerPath);
    // Points into an object held by the scanned handles, which have to stay until the cases have
    // run.
    auto* compressed = dynamic_cast<vis::IVSTLData*>(scanned.at(0).Get());

    struct Case {
        const char* what;
        std::string path;
        int32_t kind;
        int64_t offset;
        bool ok;
        uint32_t triangles;
    } cases[] = {
        {"ascii", asciiPath, 1, 0, true, 1},
        {"binary", binaryPath, 2, 0, true, 12},
        {"compressed", containerPath, 6, compressed->dataOffset, true, 12},
        {"older stream", containerPath, 5, compressed->dataOffset, false, 0},
        {"unopenable", folder.File("does_not_exist.stl"), 2, 0, false, 0},
        {"binary cut short", cutPath, 2, 0, false, 0},
        {"damaged compressed", containerPath, 6, compressed->dataOffset + 7, false, 0},
    };
    for (const Case& c : cases) {
        vis::IVSTLData visual;
        // What the visual shows before: a failed load must leave it.
        fixtures::AddCube(*visual.GetMesh(), 500);
        // Two cubes of 12 triangles make 24, a number none of the files would give, so a mesh left
        // as it was can be told from a loaded one.
        fixtures::AddCube(*visual.GetMesh(), 2000);
        visual.GetMesh()->Update(0xFFFF);
        visual.sourceFile = Name(c.path);
        // These fields are what a scan would have noted, set by hand so that each way of loading
        // can be tried alone.
        visual.storageKind = c.kind;
        visual.dataOffset = c.offset;
        visual.storedSize = compressed->storedSize;
        MStlBase* before = visual.GetMesh();
        EXPECT_EQ(visual.LoadMesh(), c.ok) << c.what;
        // A load fills the mesh object in place, so pointers to it stay good whether it succeeds
        // or fails.
        EXPECT_EQ(visual.GetMesh(), before) << c.what;
        EXPECT_EQ(visual.GetMesh()->CountTriangles(), c.ok ? c.triangles : 24u) << c.what;
        EXPECT_EQ(visual.triangleCount, -1) << c.what;
    }
}

TEST(MeshVisual, ADeferredSkipBeyondItsChunkFails)
{
    MStlBase cube;
    fixtures::AddCube(cube, 1000);
    cube.Update(0xFFFF);
    vis::IVSTLData visual;
    visual.SetMesh(&cube, false);
    Bytes bytes = Written([&](MFile& f) { return visual.Write(f); });
    visual.SetMesh(nullptr, false);
    // The DATA chunk is the last child: its length made to reach past the class chunk.
    const size_t at = bytes.size() - size_t(visual.storedSize) - 4;
    const int32_t tooLong = int32_t(visual.storedSize + 100);
    std::memcpy(bytes.data() + at, &tooLong, 4);
    MFileMemory file;
    file.OPEN_READ(int32_t(bytes.size()), bytes.data());
    vis::MHDynBase object;
    EXPECT_LT(vis::ReadVisObject(file, object, true), 0);
    // A failed read must hand out no half-read object.
    EXPECT_FALSE(object);
}

TEST(MeshVisual, ParametersBoundsAndDrawing)
{
    vis::RegisterVisualClasses();
    MStlBase cube;
    fixtures::AddCube(cube, 4, 1, 1, 0);
    cube.Update(0xFFFF);
    vis::IVSTLData visual;
    visual.SetMesh(&cube, false);
    float box[6];
    visual.GetBounds(box[0], box[1], box[2], box[3], box[4], box[5]);
    // Lowest and highest value for each axis in turn: a cube of edge 4 with its corner at 1, 1, 0
    // reaches 5, 5, 4.
    EXPECT_EQ(std::vector<float>(box, box + 6), (std::vector<float>{1, 5, 1, 5, 0, 4}));

    vis::MHDynBase parameters;
    visual.GetParameters(parameters);
    auto* p = dynamic_cast<vis::IVParSTLData*>(parameters.Get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->clipNormal, (std::array<float, 3>{0, 0, 0}));
    EXPECT_FALSE(p->clipOn);
    // A fresh parameter object starts with clipping on, so the false above comes from the visual
    // and is no default.
    EXPECT_TRUE(vis::IVParSTLData().clipOn);

    // Drawn into an 8 × 8 true-colour buffer: display flags 2 draw nothing, 3 the cube.
    struct Case {
        int32_t flags;
        bool drawn;
    } cases[] = {{2, false}, {3, true}};
    for (const Case& c : cases) {
        std::vector<int32_t> pixels(64, 0);
        // A new engine and a zeroed buffer for each case, so that no pixel or depth is left from
        // the one before.
        vis::IVDrawEngine engine;
        engine.spans.Allocate(pixels.data(), 8, 8, 0);
        engine.spans.ClearDepth();
        p->displayFlags = c.flags;
        // White, so that a drawn pixel differs from the zeros the buffer starts with.
        p->triangleColours[1] = p->triangleColours[2] = {255, 255, 255, 0};
        EXPECT_TRUE(visual.ApplyParameters(&engine, p));
        // Row 3, column 3 lies within the 1 to 5 that the cube spans in x and y.
        EXPECT_EQ(pixels[3 * 8 + 3] != 0, c.drawn) << c.flags;
    }
    vis::IVDrawEngine engine;
    vis::IVSection notParameters;
    // An object of another class is refused with false, not taken for parameters.
    EXPECT_FALSE(visual.ApplyParameters(&engine, &notParameters));
    visual.SetMesh(nullptr, false);
}

} // namespace
