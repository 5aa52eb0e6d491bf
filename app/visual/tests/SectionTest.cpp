/*
 * Checks a section plane that cuts meshes, from its stored form through to its display parameters.
 * One test builds an old-format chunk by hand and reads it. The next drives one section through
 * its states in order: no source, a cube attached, then the plane moved clear of the cube. The
 * last writes a parameter object to memory and lets a handle recreate it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/files/MFileMemory.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "visual/VisualObjects.h"
#include "visual/tests/ChunkTestSupport.h"

namespace {

using vis_test::Bytes;
using vis_test::Chunk;

TEST(Section, TheOlderFormatOfMajorOneOnly)
{
    const float plane[6] = {1, 2, 3, 0, 0, 1};
    // Six four-byte floats: the point (1, 2, 3), then the normal (0, 0, 1), with no padding
    // between them.
    Bytes fields(24);
    std::memcpy(fields.data(), plane, 24);
    struct Case {
        uint8_t major;
        bool ok;
    } cases[] = {{1, true}, {2, false}, {0, false}};
    for (const Case& c : cases) {
        // Format 1: the fields follow the class header; a major-2 header wants children.
        Bytes bytes = Chunk("IVSEC", c.major, 0, fields);
        MFileMemory file;
        file.OPEN_READ(int32_t(bytes.size()), bytes.data());
        vis::IVSection section;
        EXPECT_EQ(section.Read(file), c.ok) << int(c.major);
        if (c.ok) {
            EXPECT_EQ(section.planePoint, (std::array<float, 3>{1, 2, 3}));
            EXPECT_EQ(section.planeNormal, (std::array<float, 3>{0, 0, 1}));
        }
    }
}

TEST(Section, ATransformMovesThePlaneAndRecomputesOnceAMeshWasCut)
{
    vis::RegisterVisualClasses();
    MStlBase cube;
    fixtures::AddCube(cube, 10);
    cube.Update(0xFFFF);
    vis::MHDynBase visual = vis_test::MeshVisualOf(cube);
    auto* mesh = dynamic_cast<vis::IVSTLData*>(visual.Get());

    vis::IVSection section;
    section.planeNormal = {0, 0, 1};
    vis::MTransform shift;
    shift.SetIdentity();
    shift.translation[2] = 5;
    // Before a mesh is attached the plane moves and nothing is cut.
    section.ApplyTransform(shift);
    EXPECT_EQ(section.planePoint, (std::array<float, 3>{0, 0, 5}));
    EXPECT_EQ(section.planeNormal, (std::array<float, 3>{0, 0, 1}));
    EXPECT_EQ(section.GetContourCount(), 0u);

    // Without a source the box is empty and nothing is computed.
    float box[6];
    section.GetBounds(box[0], box[1], box[2], box[3], box[4], box[5]);
    // An empty box is told by its minimum lying above its maximum, so callers must compare the two
    // before using it.
    EXPECT_GT(box[0], box[1]);
    section.Recompute();
    EXPECT_EQ(section.GetContourCount(), 0u);

    // The cube cut at mid-height: one closed contour, its points at z = 5.
    section.AddSource(visual);
    section.Recompute();
    ASSERT_EQ(section.GetContourCount(), 1u);
    EXPECT_TRUE(section.GetContour(0).IsClosed());
    for (const MSectionPoint& p : section.GetContour(0).Points())
        EXPECT_FLOAT_EQ(p.z, 5.0f);
    section.GetBounds(box[0], box[1], box[2], box[3], box[4], box[5]);
    // The last entry is the greatest z. It is 10, the cube's top, although the contour lies at z =
    // 5, so the box encloses the source and not the cut.
    EXPECT_EQ(box[5], 10.0f);

    // Attached, a move recomputes: above the cube nothing is cut.
    shift.translation[2] = 20;
    // Moves add up: the plane stood at z = 5 and goes to 25, past the cube's top at 10. The old
    // contour has to disappear without a call to Recompute.
    section.ApplyTransform(shift);
    EXPECT_EQ(section.GetContourCount(), 0u);
    // The section lets go of the visual first, so it is not left attached to a source whose mesh
    // has been taken away.
    section.RemoveAllSources();
    mesh->SetMesh(nullptr, false);
}

TEST(Section, ParametersAreNewAndRedEachTime)
{
    vis::RegisterVisualClasses();
    vis::IVSection section;
    vis::MHDynBase first, second;
    section.GetParameters(first);
    section.GetParameters(second);
    ASSERT_TRUE(first && second);
    // Separate objects, so the line size set on the first below cannot change the second.
    EXPECT_NE(first.Get(), second.Get());
    for (const vis::MHDynBase* p : {&first, &second}) {
        auto* line = dynamic_cast<vis::IVParSection*>(p->Get());
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->line.colour, (vis::Colour{255, 0, 0, 0}));
    }
    // Written and read back through the registry.
    MFileMemory file;
    file.OPEN_WRITE(1 << 10, nullptr);
    dynamic_cast<vis::IVParSection*>(first.Get())->line.size = 4;
    ASSERT_TRUE(first->Write(file));
    // Copied out before CLOSE, so the bytes no longer depend on the file's buffer.
    Bytes bytes(file.GET_BUFFER(), file.GET_BUFFER() + file.SIZE());
    file.CLOSE();
    first.Release();
    MFileMemory in;
    in.OPEN_READ(int32_t(bytes.size()), bytes.data());
    vis::MHDynBase back;
    ASSERT_EQ(back.Read(in), 1);
    EXPECT_EQ(dynamic_cast<vis::IVParSection*>(back.Get())->line.size, 4);
}

} // namespace
