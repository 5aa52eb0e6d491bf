/*
 * Checks how a scene orders its entries, reads older data, fits its view and sets its angles.
 * Objects go in through AddObject with a parameter handle and a layer, or come from a hand-made
 * chunk, and the tests then look at the entries, bounds, window and angles. An entry shares its
 * parameter object with the caller, so a later change to it reaches the scene.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common/files/MFileMemory.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "visual/VisualObjects.h"
#include "visual/tests/ChunkTestSupport.h"

namespace {

using vis_test::Bytes;
using vis_test::Chunk;

// A section with a visible byte and render passes of its own, for entries that do not
// need a mesh.
vis::MHDynBase NewSection(uint8_t visible = 1)
{
    vis::MHDynBase section;
    // The handle takes over the new object, so the raw pointer must not be deleted elsewhere.
    section.Adopt(new vis::IVSection);
    dynamic_cast<vis::IVObject*>(section.Get())->visible = visible;
    return section;
}

TEST(Scene, EntriesSortByLayerAsSignedBytesInInsertionOrder)
{
    vis::IVScene scene;
    std::vector<vis::MHDynBase> objects;
    // The last value is -56: it sorts ahead of 0, yet reads as 200 from the unsigned layer field.
    for (int8_t layer : {int8_t(2), int8_t(0), int8_t(1), int8_t(0), int8_t(200 - 256)}) {
        objects.push_back(NewSection());
        scene.AddObject(objects.back(), vis::MHDynBase(), layer);
    }
    // Objects 1 and 3 share layer 0 and keep the order in which they were added.
    struct Expected {
        size_t object;
        uint8_t layer;
    } order[] = {{4, 200}, {1, 0}, {3, 0}, {2, 1}, {0, 2}};
    ASSERT_EQ(scene.entries.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(scene.entries[i].object, objects[order[i].object]) << i;
        EXPECT_EQ(scene.entries[i].layer, order[i].layer) << i;
        EXPECT_EQ(scene.entries[i].visible, 1);
        EXPECT_TRUE(scene.entries[i].placement);
    }
    EXPECT_EQ(scene.IndexOf(dynamic_cast<vis::IVObject*>(objects[2].Get())), 3u);
    // An object that is not found gives the number of entries, here 5, and not a negative index.
    EXPECT_EQ(scene.IndexOf(nullptr), 5u);
    EXPECT_EQ(scene.passCounts[1], 5); // sections draw in pass 2
    // The value 2 is bit 1, the same pass that passCounts[1] counts.
    EXPECT_EQ(scene.passFlags, 2);
}

TEST(Scene, OlderDataKeepsLayerZeroVisibleAndTheDefaultName)
{
    vis::RegisterVisualClasses();
    // The bytes are the count 1, the marker "SC", the tag "IVSTL" filled to six bytes, the
    // identifier words 0x61 and 0x62, and a last zero byte. There is no layer, visible flag or
    // scene name, so the defaults must fill in.
    Bytes data = {1, 0, 0, 0, 'S', 'C', 'I', 'V', 'S', 'T', 'L', 0, 0x61, 0, 0, 0, 0x62, 0, 0, 0, 0};
    Bytes bytes = Chunk("IVSCN", 2, 1, Chunk("DATA", 2, 0, data));
    MFileMemory file;
    file.OPEN_READ(int32_t(bytes.size()), bytes.data());
    vis::IVScene scene;
    ASSERT_TRUE(scene.Read(file));
    ASSERT_EQ(scene.entries.size(), 1u);
    EXPECT_EQ(scene.entries[0].layer, 0);
    EXPECT_EQ(scene.entries[0].visible, 1);
    // Written without parameters: the mesh visual's own.
    EXPECT_NE(dynamic_cast<vis::IVParSTLData*>(scene.entries[0].parameters.Get()), nullptr);
    EXPECT_EQ(std::wstring(scene.GetName().C_STR()), L"Scene 1");
    scene.entries.clear();
}

TEST(Scene, FitViewAroundWhatCounts)
{
    vis::RegisterVisualClasses();
    // The margin is a twentieth of the diagonal of the 300 by 200 default box: 360.56 / 20 =
    // 18.03. An empty scene gets the same box without it.
    const float m = float(std::sqrt(300.0 * 300.0 + 200.0 * 200.0) / 20.0);
    vis::IVScene empty;
    empty.FitView();
    EXPECT_EQ(std::vector<float>(empty.window, empty.window + 4), (std::vector<float>{0, 0, 300, 200}));

    // Hidden objects count for nothing: the default box with its margin.
    vis::IVScene hidden;
    vis::MHDynBase section = NewSection(0), parameters;
    dynamic_cast<vis::IVObject*>(section.Get())->GetParameters(parameters);
    hidden.AddObject(section, parameters, 0);
    hidden.FitView();
    EXPECT_NEAR(m, 18.0278f, 1e-4f);
    const float expected[4] = {-m, -m, 300 + m, 200 + m};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(hidden.window[i], expected[i]) << i;

    // A mesh: centred on its box, the window its half diagonal around the centre.
    MStlBase cube;
    fixtures::AddCube(cube, 10);
    cube.Update(0xFFFF);
    vis::MHDynBase visual = vis_test::MeshVisualOf(cube);
    auto* mesh = dynamic_cast<vis::IVSTLData*>(visual.Get());
    vis::MHDynBase meshParameters;
    mesh->GetParameters(meshParameters);
    vis::IVScene shown;
    shown.AddObject(visual, meshParameters, 0);
    float b[6];
    shown.GetBounds3D(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_EQ(std::vector<float>(b, b + 6), (std::vector<float>{0, 10, 0, 10, 0, 10}));
    shown.FitView();
    // Half the diagonal of a cube with side 10 is 8.66, so the window runs from about -3.66 to
    // 13.66.
    const float r = float(std::sqrt(300.0) / 2);
    EXPECT_EQ(std::vector<float>(shown.centre, shown.centre + 3), (std::vector<float>{5, 5, 5}));
    EXPECT_NEAR(shown.window[0], 5 - r, 1e-4f);
    EXPECT_NEAR(shown.window[3], 5 + r, 1e-4f);
    // Inactive parameters take the entry out of the bounds.
    dynamic_cast<vis::IVPar*>(meshParameters.Get())->active = false;
    shown.GetBounds3D(b[0], b[1], b[2], b[3], b[4], b[5]);
    // A minimum above the maximum is how an empty box is reported.
    EXPECT_GT(b[0], b[1]);
    // Lets go of the cube, a local of this test, before the visual and the cube are destroyed.
    mesh->SetMesh(nullptr, false);
}

TEST(Scene, StandardViews)
{
    vis::IVScene front;
    // A start value other than zero, so that a call doing nothing would be noticed.
    front.angles[0] = 7;
    front.SetStandardView(4); // "RBP" onto "RBP"
    EXPECT_EQ(std::vector<float>(front.angles, front.angles + 3), (std::vector<float>{0, 0, 0}));

    // Codes outside 0..13 are code 0.
    vis::IVScene zero;
    zero.SetStandardView(0);
    for (int code : {14, -1}) {
        vis::IVScene unknown;
        unknown.SetStandardView(code);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(unknown.angles[i], zero.angles[i]) << code;
    }
    // Code 0 must turn the view; otherwise the comparison above would also pass for codes that
    // were simply ignored.
    EXPECT_NE(std::vector<float>(zero.angles, zero.angles + 3), (std::vector<float>{0, 0, 0}));

    // Code 7, the container writer's: "RBP" turned by 20° about y, then about x.
    vis::IVScene tilted;
    tilted.SetStandardView(7);
    EXPECT_NEAR(tilted.angles[0], 20.0f, 1e-3f);
    EXPECT_NEAR(tilted.angles[1], 20.0f, 1e-3f);
    EXPECT_NEAR(tilted.angles[2], 0.0f, 1e-3f);
}

} // namespace
