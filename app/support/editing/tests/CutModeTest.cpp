// The 2D cut mode scripted on a part's support: boxes and polygons, their undo steps and log.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Edit2DTestSupport.h"
#include "base/logging/MLogManager.h"
#include "base/logging/MLogPlugIn.h"
#include "support/editing/edit2d/CutMode.h"

namespace {

// Plays button presses, moves and releases into MMouse2DCut and checks what each cut leaves of one
// long wall, how many undo steps it makes and what it logs. The constructor raises the log level,
// gives the mode a scale and the scene's support, and lays the wall along y 0; the tests then read
// the result through HandWalls(), Steps() and Lines(). The destructor puts the log level back.
class CutModeScript : public edit2dtest::SurfaceScene {
protected:
    CutModeScript() : m_traceMask(MLogManager::GetPlugIn().GetLevel(MLogPlugIn::OUTPUT_FILE))
    {
        // The extended information lines are written at trace level.
        MLogManager::GetPlugIn().SetLevel(MLogPlugIn::OUTPUT_FILE, m_traceMask | 8);
        // 1 pixel is 1000 units; pixel (0, 0) is the model origin.
        MMTransformMatrix view;
        view.SetScale(0.001, 0.001, 1);
        mode.SetTransformation(view);
        mode.SetSupport(support);
        auto wall = std::make_unique<SupportPlane>();
        // Start and direction, not two end points: the wall runs from x -20000 to -20000 + 40000 =
        // 20000.
        MakePlaneLine(*wall, -20000, 0, 40000, 0);
        wall->type = 22;
        surface->planes.Append(std::move(wall));
        Lines();
    }
    ~CutModeScript() override { MLogManager::GetPlugIn().SetLevel(MLogPlugIn::OUTPUT_FILE, m_traceMask); }
    void Drag(POINT from, POINT to)
    {
        mode.OnLButtonDown(1, from);
        mode.OnMove(1, to);
        mode.OnLButtonUp(0, to);
    }

    // Members are built in this order, so the log manager exists before m_traceMask is read from
    // its plug-in.
    MLogManager m_logs;
    LONG m_traceMask;
    MMouse2DCut mode{nullptr};
};

TEST_F(CutModeScript, BoxesCutWhatTheyCoverInOneStepAndAClickCutsNothing)
{
    Drag(POINT{3, 3}, POINT{3, 3});
    EXPECT_EQ(Steps(), 0u) << "a click without a move";
    EXPECT_EQ(HandWalls().size(), 1u);

    // One pixel wide, forty high, across the wall's middle.
    Drag(POINT{0, 20}, POINT{1, -20});
    ASSERT_EQ(Steps(), 1u);
    EXPECT_EQ(LastKind(), MMouse2DCut::kBoxKind);
    // Pixels (0, 20) and (1, -20) times 1000 give x 0 to 1000 and y -20000 to 20000; the drag
    // started at the larger y, so the corners come out sorted.
    EXPECT_EQ(Lines(), std::vector<std::string>{"Cut box: left: 0, top: -20000, right: 1000, bottom: 20000"});
    const std::vector<const SupportPlane*> walls = HandWalls();
    ASSERT_EQ(walls.size(), 2u) << "the wall lost its middle";
    EXPECT_EQ(walls[0]->startX + walls[0]->dirX, 0);
    EXPECT_EQ(walls[1]->startX, 1000);
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(HandWalls().size(), 1u);
}

TEST_F(CutModeScript, PolygonsCloseAtTheRightPressAndEmptyOnesStillRecordTheirStep)
{
    mode.SetToolKind(1);
    mode.OnRButtonDown(0, POINT{0, 0});
    ASSERT_EQ(Steps(), 1u) << "an empty outline is passed on and cuts nothing";
    EXPECT_EQ(LastKind(), MMouse2DCut::kPolygonKind);
    EXPECT_EQ(HandWalls().size(), 1u);

    for (const POINT p : {POINT{-5, -5}, POINT{5, -5}, POINT{5, 5}, POINT{-5, 5}})
        mode.OnLButtonDown(1, p);
    EXPECT_EQ(mode.GetVertices().size(), 4u);
    EXPECT_EQ(mode.GetDrawFlags(), MMouse2DCut::kDrawPolygon | MMouse2DCut::kDrawRubberBand);
    mode.OnRButtonDown(0, POINT{0, 0});
    // The empty outline already made step 1, so the square makes step 2.
    ASSERT_EQ(Steps(), 2u);
    EXPECT_TRUE(mode.GetVertices().empty());
    EXPECT_EQ(mode.GetDrawFlags(), 0u);
    const std::vector<const SupportPlane*> walls = HandWalls();
    ASSERT_EQ(walls.size(), 2u);
    EXPECT_EQ(walls[0]->startX + walls[0]->dirX, -5000);
    EXPECT_EQ(walls[1]->startX, 5000);
}

TEST_F(CutModeScript, PolygonCornersAreTruncatedTowardZero)
{
    // 1 pixel is 12.9 units: the corners lie at -12.9 and 12.9.
    MMTransformMatrix view;
    // Pixel -1 times 12.9 is -12.9: cutting off the fraction gives -12, where rounding or flooring
    // would give -13.
    view.SetScale(1 / 12.9, 1 / 12.9, 1);
    mode.SetTransformation(view);
    mode.SetToolKind(1);
    for (const POINT p : {POINT{-1, -1}, POINT{1, -1}, POINT{1, 1}, POINT{-1, 1}})
        mode.OnLButtonDown(1, p);
    mode.OnRButtonDown(0, POINT{0, 0});
    const std::vector<const SupportPlane*> walls = HandWalls();
    ASSERT_EQ(walls.size(), 2u);
    EXPECT_EQ(walls[0]->startX + walls[0]->dirX, -12);
    EXPECT_EQ(walls[1]->startX, 12);
}

TEST_F(CutModeScript, WithoutASupportClicksCollectButNothingIsCut)
{
    mode.SetSupport(nullptr);
    mode.SetToolKind(1);
    mode.OnLButtonDown(1, POINT{1, 1});
    mode.OnLButtonDown(1, POINT{9, 1});
    EXPECT_EQ(mode.GetVertices().size(), 2u);
    mode.OnRButtonDown(0, POINT{0, 0});
    mode.SetToolKind(0);
    Drag(POINT{0, 20}, POINT{1, -20});
    // Both tools have been tried by now, the polygon by its right press and the box by a drag.
    EXPECT_EQ(Steps(), 0u);
    EXPECT_EQ(HandWalls().size(), 1u);
}

} // namespace
