// The editor's hole work without a window: the punch values each shape accepts, how they go
// into the templates, the depth range offered by the cavities, the names of new holes, taking
// a hole out with its operations, and a pixel taken back onto the level's plane.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "EditorTestScene.h"
#include "tooling/design/editor2d/EditorScene.h"
#include "tooling/design/editor2d/HoleEditing.h"
#include "tooling/design/editor2d/SweepEditing.h"

namespace {

using namespace ToolingEditor2D;

// Integer units for a length of 1 on the page: a radius of 2 is stored as 20000.
constexpr double u = 10000.0;

// Builds a closed block of 1000 by 1000 units between two heights, two triangles for each of its
// six faces. The corners of each face are ordered so that its normal points outwards; keep that
// order when changing a face. The mesh is handed to the caller as a plain pointer.
MStlBase* Slab(int32_t z0, int32_t z1)
{
    auto* mesh = new MStlBase();
    const int32_t s = 1000;
    // Splits a face along the diagonal from a to c, and both triangles keep the turning direction
    // of the four corners.
    const auto quad = [&](std::array<int32_t, 3> a, std::array<int32_t, 3> b, std::array<int32_t, 3> c,
                          std::array<int32_t, 3> d) {
        mesh->AddTriangle(a.data(), b.data(), c.data());
        mesh->AddTriangle(a.data(), c.data(), d.data());
    };
    quad({0, 0, z0}, {0, s, z0}, {s, s, z0}, {s, 0, z0});
    quad({0, 0, z1}, {s, 0, z1}, {s, s, z1}, {0, s, z1});
    quad({0, 0, z0}, {s, 0, z0}, {s, 0, z1}, {0, 0, z1});
    quad({0, s, z0}, {0, s, z1}, {s, s, z1}, {s, s, z0});
    quad({0, 0, z0}, {0, 0, z1}, {0, s, z1}, {0, s, z0});
    quad({s, 0, z0}, {s, s, z0}, {s, s, z1}, {s, 0, z1});
    mesh->Update(0xffff);
    return mesh;
}

TEST(HolePunching, EachShapeChecksItsValues)
{
    // A message of 0 stands for accepted values. The cone's far radius is the radius plus depth
    // times the tangent of the angle: at -10 degrees 2 - 20 * 0.176 is about -1.5, which is
    // refused, while at -5 degrees 2 - 20 * 0.087 leaves about 0.25, which passes.
    struct Case {
        const char* what;
        PunchValues values;
        unsigned message;
    } cases[] = {
        {"box of zero width", {.shape = BoxHole, .sizeX = 0, .sizeY = 4}, 5194},
        {"box", {.shape = BoxHole, .sizeX = 3, .sizeY = 4}, 0},
        {"cut box with zero cuts", {.shape = CutBoxHole, .sizeX = 3, .sizeY = 4}, 0},
        {"rounded box without tolerance", {.shape = RoundedBoxHole, .sizeX = 3, .sizeY = 4, .tolerance = 0}, 564},
        {"cylinder of zero radius", {.shape = CylinderHole, .radius = 0}, 565},
        {"cylinder without tolerance", {.shape = CylinderHole, .radius = 5, .tolerance = 0}, 564},
        {"cone closing up at -10 degrees",
         {.shape = ConeHole, .radius = 2, .coneAngle = -10, .depthStart = 20, .depthEnd = 0},
         566},
        {"cone at -5 degrees", {.shape = ConeHole, .radius = 2, .coneAngle = -5, .depthStart = 20, .depthEnd = 0}, 0},
    };
    for (Case& c : cases) {
        EXPECT_EQ(ValidatePunch(c.values, u), c.message) << c.what;
        HoleTemplates templates;
        if (c.message == 0)
            EXPECT_TRUE(ApplyPunch(c.values, templates, u)) << c.what;
    }
    // Validation also writes into the values it is given: from a radius of 5 it fills both sizes
    // with the diameter 10 and both cuts with 5. The argument must therefore be a variable that
    // can be changed.
    PunchValues cylinder{.shape = CylinderHole, .radius = 5};
    ASSERT_EQ(ValidatePunch(cylinder, u), 0u);
    EXPECT_EQ(cylinder.sizeX, 10);
    EXPECT_EQ(cylinder.sizeY, 10);
    EXPECT_EQ(cylinder.cutX, 5);
    EXPECT_EQ(cylinder.cutY, 5);
}

// The depths are heights in the scene: a punch placed at the editor's level spans them.
TEST(HolePunching, APlacedPunchsBodySpansItsDepthsAtAnyLevel)
{
    for (int shape : {int(BoxHole), int(CutBoxHole), int(CylinderHole)}) {
        PunchValues values{.shape = shape, .sizeX = 4, .sizeY = 3, .radius = 2, .tolerance = 0.1};
        // The start is the upper depth and the end the lower one. In integer units they become
        // 105000 and -5000, the bounds expected below, although the hole is placed at z 50000.
        values.depthStart = 10.5, values.depthEnd = -0.5;
        ASSERT_EQ(ValidatePunch(values, u), 0u) << shape;
        HoleTemplates templates;
        ASSERT_TRUE(ApplyPunch(values, templates, u)) << shape;
        MToolingGlobal tooling;
        MHole* hole = AddEditorHole(tooling, *templates.working[size_t(shape)], CorvanCore::ViewPoint(),
                                    {50000, 50000, 50000}, 3, false);
        // The new hole is given its body by this call, so the bounding box can only be asked for
        // afterwards.
        hole->BuildPart(nullptr);
        ASSERT_NE(hole->part, nullptr) << shape;
        CorvanCore::IntegerBox box;
        hole->part->GetBoundingBox(box, true, MMTransformMatrix());
        EXPECT_EQ(box.v[4], -5000) << shape;
        EXPECT_EQ(box.v[5], 105000) << shape;
    }
}

TEST(HolePunching, AcceptedValuesGoIntoBothTemplates)
{
    HoleTemplates templates;
    PunchValues cone{.shape = ConeHole, .radius = 2, .tolerance = 0.02, .coneAngle = 5, .depthStart = 20, .depthEnd = 0};
    ASSERT_TRUE(ApplyPunch(cone, templates, u));
    // One call to ApplyPunch has to fill the stored and the working template alike, so the same
    // checks run on both.
    for (auto* hole : {templates.stored[ConeHole].get(), templates.working[ConeHole].get()}) {
        auto* c = dynamic_cast<MHoleCone*>(hole);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->topRadius, 20000);
        EXPECT_EQ(c->top, 200000);
        EXPECT_EQ(c->bottom, 0);
        // A positive angle widens the cone towards the bottom: 20000 + 200000 * tan(5 degrees) is
        // about 37498.
        EXPECT_EQ(c->bottomRadius, ToolingRound(std::tan(5 * M_PI / 180) * 200000 + 20000));
    }
    // Read back as the page shows them.
    const PunchValues back = ValuesOfHole(*templates.stored[ConeHole], u);
    EXPECT_DOUBLE_EQ(back.radius, 2);
    // The angle comes back as exactly 5, so it cannot be worked out from the rounded radii: (37498
    // - 20000) / 200000 gives slightly more than 5 degrees.
    EXPECT_DOUBLE_EQ(back.coneAngle, 5);
    EXPECT_DOUBLE_EQ(back.depthStart, 20);
    // A cone whose far end has no radius is refused by the template.
    cone.coneAngle = -80;
    // ValidatePunch is not called first, so the refusal comes from ApplyPunch itself. Here the far
    // radius would be 2 - 20 * 5.67, about -111.
    EXPECT_FALSE(ApplyPunch(cone, templates, u));
}

TEST(HolePunching, TheDepthRangePassesHalfAMillimetreBeyondTheCavities)
{
    CorvanCore::Database database;
    CorvanCore::DataSet* set = database.GetMainDataSet();
    auto* lower = new CorvanCore::Part(Slab(0, 200000));
    auto* upper = new CorvanCore::Part(Slab(200000, 500000));
    database.MoveItemToDataSet(set, lower, false);
    database.MoveItemToDataSet(set, upper, false);
    MToolingGlobal tooling;
    double start = 0, end = 0;
    // Without any cavity set there is no range to offer, and the call reports that by returning
    // false.
    EXPECT_FALSE(CavityDepthRange(tooling, 3, u, start, end));
    tooling.SetPart(1, lower);
    tooling.SetPart(2, upper);
    ASSERT_TRUE(CavityDepthRange(tooling, 3, u, start, end));
    // The two parts together reach from 0 to 500000, that is from 0 to 50 on the page. Half a unit
    // more at each end gives 50.5 for the start and -0.5 for the end.
    EXPECT_DOUBLE_EQ(start, 50.5);
    EXPECT_DOUBLE_EQ(end, -0.5);
    // The parts are taken off the tooling before the locals go out of scope, so it holds neither
    // of them while it is being destroyed.
    tooling.SetPart(1, nullptr);
    tooling.SetPart(2, nullptr);
}

TEST(HolePlacing, NamesFollowTheListAndADeletedHoleLeavesNoOperation)
{
    MToolingGlobal tooling;
    CorvanCore::ViewPoint view;
    MHoleBox box;
    box.width = box.height = 100;
    MHole* first = AddEditorHole(tooling, box, view, {0, 0, 0}, 3, false);
    MHole* second = AddEditorHole(tooling, box, view, {10, 0, 0}, 3, false);
    EXPECT_EQ(first->name, L"Hole1");
    EXPECT_EQ(second->name, L"Hole2");
    EXPECT_EQ(second->side, 3);

    MToolingStlData operand;
    tooling.operations.push_back(std::make_unique<MToolingOperation>(&operand, first, 1));
    tooling.operations.push_back(std::make_unique<MToolingOperation>(&operand, second, 1));
    // Deleting removes the operation that uses the hole as its tool as well. The hole was owned by
    // the list, so first must not be used after this line.
    ASSERT_TRUE(DeleteEditorFeature(tooling, first));
    ASSERT_EQ(tooling.features.size(), 1u);
    ASSERT_EQ(tooling.operations.size(), 1u);
    EXPECT_EQ(tooling.operations[0]->tool, second);
    // A feature is looked up by its address: the local template box is not in the list, so nothing
    // is removed and the result is false.
    EXPECT_FALSE(DeleteEditorFeature(tooling, &box)) << "not the tooling's";

    // One hole is left, so the new one gets number 1 + 1 and bears the same name as second. A name
    // therefore does not identify a hole.
    MHole* third = AddEditorHole(tooling, box, view, {0, 0, 0}, 3, false);
    EXPECT_EQ(third->name, L"Hole2") << "the number follows the list's length";
    // A moved hole keeps its name.
    MHole* moved = AddEditorHole(tooling, *second, view, {5, 5, 0}, 3, true);
    EXPECT_EQ(moved->name, L"Hole2");
    // The operand is declared after the tooling and so is destroyed before it. Clearing the list
    // here leaves no operation pointing to it.
    tooling.operations.clear();
}

TEST(HolePlacing, APixelGoesBackOntoTheLevelsPlane)
{
    EditorScene scene;
    scene.Resize(400, 300);
    for (int code : {1, 2, 3}) {
        scene.axisCode = code;
        scene.Orient();
        scene.viewPoint.SetViewWindow(-1000, -1000, 1000, 1000);
        scene.currentLevel = 250;
        const ToolingPoint3 p = PointAtPixel(scene, 120, 80);
        const std::array<int32_t, 3> q{p.x, p.y, p.z};
        // The coordinate along the viewing axis must be the level exactly; the other two come from
        // the pixel. The way back may differ by a pixel, as the point is stored in whole units.
        EXPECT_EQ(q[size_t(scene.ViewingAxis())], 250) << code;
        const auto back = scene.ToScreen(p.x, p.y, p.z);
        EXPECT_NEAR(back.first, 120, 1) << code;
        EXPECT_NEAR(back.second, 80, 1) << code;
    }
}

// A click picks by the nearest corner within a Manhattan distance of 100 pixels: beside the
// box it still picks, in the middle of a large hole it does not, and a miss picks nothing.
TEST(HolePicking, TheNearestCornerWithinAHundredPixelsPicks)
{
    EditorScene scene;
    SetUpTestScene(scene, 3);
    MToolingGlobal tooling;
    MHoleBox box;
    box.width = 1200, box.height = 800;
    MHole* big = AddEditorHole(tooling, box, scene.viewPoint, {0, 0, 0}, 3, false);
    MHoleCylinder round;
    round.radius = 100;
    // With its centre at -700 and a radius of 100, the circle has its point at 0 degrees at x
    // -600, which is the spot used for the last click.
    MHole* small = AddEditorHole(tooling, round, scene.viewPoint, {-700, -700, 0}, 3, false);
    // This box lies at the same place as the big one but belongs to axis 1. It must neither be
    // picked nor measured in a view along axis 3.
    MHole* across = AddEditorHole(tooling, box, scene.viewPoint, {0, 0, 0}, 1, false);
    std::vector<MToolingFeature*> features;
    for (const auto& f : tooling.features)
        features.push_back(f.get());
    const auto [cx, cy] = scene.ToScreen(0, 0, 0);
    const auto [kx, ky] = scene.ToScreen(600, 400, 0); // the big box's corner
    const auto [rx, ry] = scene.ToScreen(-600, -700, 0); // the circle's point at 0 degrees
    ASSERT_GT(std::abs(kx - cx) + std::abs(ky - cy), 100) << "the big box's middle lies far from its corners";
    // The bound is exclusive: 60 + 39 = 99 pixels still picks, 60 + 40 = 100 does not. The sign of
    // the vertical step follows the side of the centre on which the corner appears, so the click
    // moves away from the box.
    struct Case {
        const char* what;
        int x, y;
        MHole* picked;
    } cases[] = {
        {"on the corner", kx, ky, big},
        {"beside the box, 99 from the corner", kx + 60, ky + (ky > cy ? 39 : -39), big},
        {"100 from the corner", kx + 60, ky + (ky > cy ? 40 : -40), nullptr},
        {"in the middle", cx, cy, nullptr},
        {"a point of the circle", rx + 2, ry, small},
    };
    for (const Case& c : cases) {
        // Starting from -1 shows that a miss writes the bound into the distance instead of leaving
        // it untouched.
        int32_t distance = -1;
        EXPECT_EQ(PickHole(features, scene, c.x, c.y, &distance), c.picked) << c.what;
        if (!c.picked)
            EXPECT_EQ(distance, kCornerPickBound) << c.what;
        EXPECT_EQ(PickEditorFeature(features, scene, c.x, c.y), c.picked) << c.what;
    }
    EXPECT_TRUE(across->outline.empty()) << "a hole of another axis is not measured";

    // A sweep's line nearer than every corner wins the click; farther, the corner does.
    int counter = -1;
    // The line runs upright on the screen, 30 pixels beside the corner and 50 pixels to either
    // side of its height.
    const ToolingPoint3 a = PointAtPixel(scene, kx + 30, ky - 50), b = PointAtPixel(scene, kx + 30, ky + 50);
    MToolingSweep* sweep = AddEditorSweep(tooling, {a, b}, SweepValues{}, 3, 0, counter);
    ASSERT_NE(sweep, nullptr);
    // The list of plain pointers was filled before the sweep existed, so the sweep has to be added
    // by hand.
    features.push_back(sweep);
    // This click is 1 pixel from the line and 29 from the corner, so the sweep wins. The next is
    // 29 from the line and 1 from the corner, so the hole does.
    EXPECT_EQ(PickEditorFeature(features, scene, kx + 29, ky), sweep);
    EXPECT_EQ(PickEditorFeature(features, scene, kx + 1, ky), big);
}

} // namespace
