// The 2D tooling editor's picture on a recording canvas: what it draws without parts, the
// section at a level held within the parts, the switches, the camera's fit, zooms and
// resizes; and the level slider's arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "tooling/design/editor2d/EditorScene.h"
#include "tooling/design/editor2d/LevelSliderBar.h"
#include "tooling/model/objects/Holes.h"

namespace {

using ToolingEditor2D::EditorScene;
using ToolingEditor2D::IEditorCanvas;
using ToolingEditor2D::LevelSliderAxis;

struct Recorded {
    uint32_t colour;
    bool xorMode;
    int x1, y1, x2, y2;
};

class RecordingCanvas : public IEditorCanvas {
public:
    void Clear(int, int) override { lines.clear(), texts.clear(); }
    void SetPen(uint32_t c, bool x) override { colour = c, xorMode = x; }
    void Line(int x1, int y1, int x2, int y2) override { lines.push_back({colour, xorMode, x1, y1, x2, y2}); }
    void Text(int, int, const std::wstring& text, uint32_t) override { texts.push_back(text); }
    int Count(uint32_t c, bool x) const
    {
        int n = 0;
        for (const Recorded& r : lines)
            n += r.colour == c && r.xorMode == x;
        return n;
    }
    std::vector<Recorded> lines;
    std::vector<std::wstring> texts;
    uint32_t colour = 0;
    bool xorMode = false;
};

// A closed box from (0, 0, 0) to (sx, sy, sz), outward.
MStlBase* Box(int32_t sx, int32_t sy, int32_t sz)
{
    auto* mesh = new MStlBase();
    const auto quad = [&](std::array<int32_t, 3> a, std::array<int32_t, 3> b, std::array<int32_t, 3> c,
                          std::array<int32_t, 3> d) {
        mesh->AddTriangle(a.data(), b.data(), c.data());
        mesh->AddTriangle(a.data(), c.data(), d.data());
    };
    quad({0, 0, 0}, {0, sy, 0}, {sx, sy, 0}, {sx, 0, 0});
    quad({0, 0, sz}, {sx, 0, sz}, {sx, sy, sz}, {0, sy, sz});
    quad({0, 0, 0}, {sx, 0, 0}, {sx, 0, sz}, {0, 0, sz});
    quad({0, sy, 0}, {0, sy, sz}, {sx, sy, sz}, {sx, sy, 0});
    quad({0, 0, 0}, {0, 0, sz}, {0, sy, sz}, {0, sy, 0});
    quad({sx, 0, 0}, {sx, sy, 0}, {sx, sy, sz}, {sx, 0, sz});
    mesh->Update(0xffff);
    return mesh;
}

class Editor2D : public ::testing::Test {
protected:
    void SetUp() override { set = database.GetMainDataSet(); }
    CorvanCore::Part* AddBox(bool selected = true)
    {
        auto* part = new CorvanCore::Part(Box(1000, 600, 400));
        database.MoveItemToDataSet(set, part, false);
        part->SetSelected(selected);
        return part;
    }
    void Ready()
    {
        scene.Resize(400, 300);
        scene.Fit(set);
    }
    CorvanCore::Database database;
    CorvanCore::DataSet* set = nullptr;
    EditorScene scene;
    RecordingCanvas canvas;
};

TEST_F(Editor2D, WithoutASelectedPartOnlyTheLegendAndCrossHairShow)
{
    AddBox(false);
    Ready();
    scene.ComputeSection(set, 200);
    EXPECT_EQ(scene.section.wires.head, nullptr);
    scene.Paint(canvas, set, {}, 400, 300);
    EXPECT_EQ(canvas.Count(ToolingEditor2D::kWireframeColour, false), 0);
    EXPECT_EQ(canvas.Count(ToolingEditor2D::kWhite, false), 2);
    EXPECT_EQ(canvas.lines.size(), 4u); // two legend lines, two cross-hair lines
    EXPECT_EQ(canvas.texts, (std::vector<std::wstring>{L"X", L"Y"}));
}

TEST_F(Editor2D, TheSectionCutsAtTheLevelHeldWithinTheParts)
{
    AddBox();
    Ready();
    const auto range = scene.Fit(set);
    EXPECT_EQ(range, (std::pair<int32_t, int32_t>(0, 400)));
    scene.ComputeSection(set, 200);
    ASSERT_NE(scene.section.wires.head, nullptr);
    EXPECT_EQ(scene.section.minZ, 200);
    EXPECT_EQ(scene.section.maxZ, 200);
    EXPECT_EQ(scene.section.maxX, 1000);
    EXPECT_EQ(scene.section.maxY, 600);
    // Beyond the parts the section is the one at the nearer end; the level stays as asked.
    scene.ComputeSection(set, 5000);
    EXPECT_EQ(scene.currentLevel, 5000);
    ASSERT_NE(scene.section.wires.head, nullptr);
    EXPECT_EQ(scene.section.minZ, 400);
    // Along X the wires lie in x = level.
    scene.axisCode = 1;
    EXPECT_EQ(scene.Fit(set), (std::pair<int32_t, int32_t>(0, 1000)));
    scene.SetLevel(set, 0, 250);
    EXPECT_EQ(scene.levels[0], 250);
    ASSERT_NE(scene.section.wires.head, nullptr);
    EXPECT_EQ(scene.section.minX, 250);
    EXPECT_EQ(scene.section.maxX, 250);
    // A level of another axis is kept without a new section.
    scene.SetLevel(set, 2, 17);
    EXPECT_EQ(scene.levels[2], 17);
    EXPECT_EQ(scene.section.minX, 250);
}

// Placed parts are cut where they stand: shifted and turned by quarter turns (cut in place,
// the wires mapped) or by any angle (the mesh moved for the cut and back).
TEST_F(Editor2D, APlacedPartIsCutInSceneCoordinates)
{
    CorvanCore::Part* part = AddBox();
    const struct {
        double turn;
        double dx, dz;
        std::array<int32_t, 4> xy; // the section's min x, max x, min y, max y
    } cases[] = {
        {0, 100, 50, {100, 1100, 0, 600}},
        {90, 100, 50, {-500, 100, 0, 1000}},
        {30, 0, 0, {-300, 866, 0, 1020}},
    };
    for (const auto& c : cases) {
        MMTransformMatrix placement;
        placement.RotateZYX(0, 0, c.turn);
        MMTransformMatrix shift;
        shift.SetTranslation(MMPoint3d<double>(c.dx, 0, c.dz));
        placement.PreMultiply(shift);
        part->SetTransformation(placement);
        Ready();
        scene.ComputeSection(set, 250);
        ASSERT_NE(scene.section.wires.head, nullptr) << c.turn;
        EXPECT_EQ(scene.section.minZ, 250) << c.turn;
        EXPECT_EQ(scene.section.maxZ, 250) << c.turn;
        EXPECT_NEAR(scene.section.minX, c.xy[0], 1) << c.turn;
        EXPECT_NEAR(scene.section.maxX, c.xy[1], 1) << c.turn;
        EXPECT_NEAR(scene.section.minY, c.xy[2], 1) << c.turn;
        EXPECT_NEAR(scene.section.maxY, c.xy[3], 1) << c.turn;
    }
    // The mesh itself never moved.
    int32_t largest = 0;
    part->GetStl()->ForEachTriangle([&](MStlTriangle* t) {
        for (const MStlPoint* p : t->points)
            largest = std::max(largest, p->x);
    });
    EXPECT_EQ(largest, 1000);
}

TEST_F(Editor2D, SwitchesHideTheSectionWithItsCrossHairAndShowHolesOfEveryLevel)
{
    AddBox();
    Ready();
    scene.ComputeSection(set, 200);
    const uint32_t zColour = ToolingEditor2D::kAxisColour[2];
    scene.Paint(canvas, set, {}, 400, 300);
    EXPECT_GT(canvas.Count(zColour, false), 0);
    EXPECT_GT(canvas.Count(ToolingEditor2D::kWireframeColour, false), 0);
    EXPECT_EQ(canvas.Count(ToolingEditor2D::kAxisColour[0], true) + canvas.Count(ToolingEditor2D::kAxisColour[1], true),
              2);
    scene.showSection = false;
    scene.showWireframe = false;
    scene.Paint(canvas, set, {}, 400, 300);
    EXPECT_EQ(canvas.Count(zColour, false), 0);
    EXPECT_EQ(canvas.Count(ToolingEditor2D::kWireframeColour, false), 0);
    EXPECT_EQ(canvas.lines.size(), 2u); // the legend only

    // A hole from 300 to 350 along Z shows at level 200 only with the all-levels switch.
    MHoleCylinder hole;
    hole.side = 3, hole.top = 350, hole.bottom = 300, hole.radius = 50, hole.screenPosition = {100, 100};
    std::vector<MToolingFeature*> features{&hole};
    scene.Paint(canvas, set, features, 400, 300);
    EXPECT_EQ(canvas.Count(ToolingEditor2D::kFreeColour, false), 0);
    scene.allLevels = true;
    scene.Paint(canvas, set, features, 400, 300);
    EXPECT_GT(canvas.Count(ToolingEditor2D::kFreeColour, false), 0);
    scene.allLevels = false;
    scene.currentLevel = 320;
    hole.SetSelected(true);
    scene.Paint(canvas, set, features, 400, 300);
    EXPECT_GT(canvas.Count(ToolingEditor2D::kSelectedColour, false), 0);
}

TEST_F(Editor2D, FitLeavesAFivePercentMarginZoomsScaleTheWindowAndAnEmptySizeKeepsTheViewport)
{
    AddBox();
    Ready();
    double window[6];
    scene.viewPoint.GetViewWindow(window);
    // The square window holds the 1000 wide box with 50 on each side.
    EXPECT_NEAR(window[1] - window[0], 1100, 1e-3);
    const auto [left, top] = scene.ToScreen(-50, 300, 0);
    const auto [right, bottom] = scene.ToScreen(1050, 300, 0);
    EXPECT_LE(std::abs(left - 50), 1); // a 300 px square in a 400 px viewport
    EXPECT_LE(std::abs(right - 350), 1);
    EXPECT_EQ(top, bottom);
    for (const double factor : {1.25, 0.75}) {
        scene.Fit(set);
        scene.Zoom(factor);
        double zoomed[6];
        scene.viewPoint.GetViewWindow(zoomed);
        EXPECT_NEAR(zoomed[1] - zoomed[0], 1100 * factor, 1e-3) << factor;
    }
    int32_t viewport[4];
    EXPECT_FALSE(scene.Resize(0, 200));
    EXPECT_FALSE(scene.Resize(200, 0));
    scene.viewPoint.GetViewportRect(viewport);
    EXPECT_EQ(viewport[2], 400);
    EXPECT_EQ(viewport[3], 300);
    // Along X the parts' Y runs across the screen and Z up it.
    scene.axisCode = 1;
    scene.Fit(set);
    const auto low = scene.ToScreen(500, 0, 0), high = scene.ToScreen(500, 600, 400);
    EXPECT_LT(low.first, high.first);
    EXPECT_GT(low.second, high.second);
    scene.axisCode = 2;
    scene.Fit(set);
    const auto a = scene.ToScreen(0, 300, 0), b = scene.ToScreen(1000, 300, 400);
    EXPECT_LT(a.first, b.first);
    EXPECT_GT(a.second, b.second);
    // The section's extent fills the window in the screen axes.
    scene.axisCode = 3;
    scene.Fit(set);
    scene.ComputeSection(set, 100);
    ASSERT_TRUE(scene.ZoomToSection());
    scene.viewPoint.GetViewWindow(window);
    EXPECT_NEAR(window[1] - window[0], 1100, 1e-3);
}

TEST(LevelSlider, RangesStepsAndPositions)
{
    const double units = 10;
    LevelSliderAxis axis;
    EXPECT_EQ(axis.SetRange(0, 1000, units), -50);
    EXPECT_EQ(axis.level, 500);
    EXPECT_EQ(axis.step, 10);
    EXPECT_DOUBLE_EQ(axis.value, 50);
    axis.base = 0;
    EXPECT_EQ(axis.LevelAt(-100, units), 1000);
    EXPECT_EQ(axis.LevelAt(0, units), 0);
    EXPECT_EQ(axis.LevelAt(-37, units), 370);
    // A typed value: its level and the slider position that shows it.
    EXPECT_EQ(axis.TakeValue(25.5, units), -25);
    EXPECT_EQ(axis.level, 255);
    // An empty range divides by no zero step: one unit per step, the slider at its start.
    EXPECT_EQ(axis.SetRange(700, 700, units), 0);
    EXPECT_EQ(axis.level, 700);
    EXPECT_EQ(axis.step, 1);
    // Values beyond the range keep the slider at its ends.
    axis.SetRange(0, 1000, units);
    EXPECT_EQ(axis.TakeValue(500, units), -100);
    EXPECT_EQ(axis.TakeValue(-5, units), 0);
}

} // namespace
