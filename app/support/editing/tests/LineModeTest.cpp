// The 2D line mode scripted click by click on a part's support: what each tool makes, when
// its input ends, and the one undo step of each change.
#include <cmath>
#include <functional>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "Edit2DTestSupport.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/modules/Module.h"
#include "platform/win/window/Input.h"
#include "support/editing/edit2d/CutMode.h"
#include "support/editing/edit2d/LineMode.h"
#include "support/editing/edit2d/SelectMode.h"
#include "support/editing/edit2d/VolumeMode.h"

namespace {

// 1 pixel is 1000 units (0.1 mm); pixel (0, 0) is the model origin.
constexpr double kUnitsPerPixel = 1000;

// The handlers are called directly, with no message loop. The view scales model units by 1/1000,
// so pixel (-20, -20) stands for the units (-20000, -20000) and 10 pixels are 1 mm.
class LineModeScript : public edit2dtest::SurfaceScene {
protected:
    LineModeScript()
    {
        MMTransformMatrix view;
        view.SetScale(1 / kUnitsPerPixel, 1 / kUnitsPerPixel, 1);
        mode.SetTransformation(view);
        mode.SetSupport(support);
    }

    // Only the press is sent, with the left-button flag added. Move leaves that flag out, so the
    // tests hover between clicks and never drag.
    void Click(int x, int y, UINT flags = 0) { mode.OnLButtonDown(flags | Edit2D::kLeftButton, POINT{x, y}); }
    void Move(int x, int y, UINT flags = 0) { mode.OnMove(flags, POINT{x, y}); }
    // The position is fixed and does not count as a point: three clicks and this press make two
    // walls in the contour test below.
    void RightPress() { mode.OnRButtonDown(0, POINT{0, 0}); }
    MMouse2DLine mode{nullptr};
};

TEST_F(LineModeScript, TwoClickToolsMakeOneWallInOneStepAndNeedAMoveToStartAgain)
{
    struct Case {
        int tool;
        uint8_t type;
        int32_t kind;
    } cases[] = {{0, 22, 117}, {1, 23, 118}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        mode.SetToolKind(c.tool);
        // Counted afresh for each tool, because on the second pass the first tool's wall and step
        // are still there.
        const size_t steps = Steps(), walls = HandWalls().size();
        Click(-20, -20);
        Click(20, -20);
        ASSERT_EQ(Steps(), steps + 1);
        EXPECT_EQ(LastKind(), c.kind);
        ASSERT_EQ(HandWalls().size(), walls + 1);
        // From pixel -20 to 20 in x are 40 pixels, so the wall starts at -20000 and runs 40000
        // units, 4 mm. Both clicks have the same y, which gives dirY 0.
        const SupportPlane& wall = *HandWalls().back();
        EXPECT_EQ(wall.type, c.type);
        EXPECT_EQ(wall.startX, -20000);
        EXPECT_EQ(wall.dirX, 40000);
        EXPECT_EQ(wall.dirY, 0);
        EXPECT_FLOAT_EQ(wall.length, 40000.0f);
        // The input is already complete, so this press must not become the first point of another
        // wall. The state stays Finished until the pointer moves.
        Click(20, -20);
        EXPECT_EQ(Steps(), steps + 1) << "a third click without a move makes nothing";
        EXPECT_EQ(mode.GetInputState(), MMouse2DLine::Finished);
        // Besides being checked, this move is what lets the next tool in the loop begin with its
        // first click.
        Move(21, -20);
        EXPECT_EQ(mode.GetInputState(), MMouse2DLine::Idle);
    }
    // One undo takes back the second tool's wall only, so one of the two walls is left.
    ASSERT_TRUE(manager.Undo());
    ASSERT_EQ(HandWalls().size(), 1u);
    // The undo put another support object in place: the mode edits the one there is now.
    Move(0, 0);
    // SetSupport is not called again here. The count of 2 is the wall that survived the undo and
    // the new one, so the new wall must have landed in the support that HandWalls reads.
    Click(-20, 20);
    Click(20, 20);
    EXPECT_EQ(HandWalls().size(), 2u);
}

// With automatic apply every tool's finished input is one step of the tool's own kind; a
// right press in the middle of a two-click input makes nothing.
TEST_F(LineModeScript, EachToolsInputIsOneStepOfItsOwnKind)
{
    const auto twoClicks = [this] {
        Click(-20, -20);
        Click(20, -20);
    };
    // Three clicks draw two edges. These tools cannot know which click is the last, so the right
    // press ends the input.
    const auto clicksEndedByRightPress = [this] {
        Click(-20, -20);
        Click(20, -20);
        Click(20, 20);
        RightPress();
    };
    // The move between the clicks gives the figure its size before the second click confirms it.
    const auto pressMoveClick = [this] {
        Click(-20, -20);
        Move(20, 20);
        Click(20, 20);
    };
    // region names the layer a contour tool may fill. It is null where only the step and its kind
    // are checked.
    const struct {
        int tool;
        int32_t kind;
        std::function<void()> input;
        SupportContourLayer MSupportSurface::*region;
    } cases[] = {
        {0, 117, twoClicks, nullptr},
        {1, 118, twoClicks, nullptr},
        {2, 119, clicksEndedByRightPress, nullptr},
        {3, 120, twoClicks, nullptr},
        {4, 152, clicksEndedByRightPress, &MSupportSurface::reinforcementLines},
        {5, 145, clicksEndedByRightPress, &MSupportSurface::advancedGussetLines},
        {6, 147, clicksEndedByRightPress, &MSupportSurface::crossLines},
        {7, 146, twoClicks, nullptr},
        {8, 421, pressMoveClick, nullptr},
        {9, 420, pressMoveClick, nullptr},
        {10, 422, twoClicks, nullptr},
        {11, 423, twoClicks, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        mode.SetToolKind(c.tool);
        // The tool before ended with a finished input, and a click counts again only after a move.
        Move(0, 0);
        const size_t steps = Steps();
        // A region stays in its layer, or becomes walls at once (the cross lines).
        const auto made = [&] {
            // The surface is looked up at each call and not kept, since a step may leave another
            // one in place. Adding both counts lets a region show up either as a layer entry or as
            // planes.
            const MSupportSurface& now = *support->currentSurface;
            return size_t((now.*c.region).layer.count) + now.planes.Count();
        };
        // made() applies the member pointer, so it must not run for the tools whose region is
        // null.
        const size_t before = c.region ? made() : 0;
        c.input();
        ASSERT_EQ(Steps(), steps + 1);
        EXPECT_EQ(LastKind(), c.kind);
        if (c.region)
            EXPECT_GT(made(), before);
        EXPECT_TRUE(mode.GetPendingLines().empty());
    }
    // These are the tools that take twoClicks in the table above. For the others a right press
    // finishes the input instead of cancelling it.
    for (const int tool : {0, 1, 3, 7, 10, 11}) {
        SCOPED_TRACE(tool);
        mode.SetToolKind(tool);
        // Starts from an empty input without the need for a move first.
        mode.ClearLineInput();
        const size_t steps = Steps();
        Click(-20, -20);
        RightPress();
        // If the press had not dropped the first point, this click would complete a wall and add a
        // step.
        Click(20, -20);
        EXPECT_EQ(Steps(), steps) << "cancelled";
    }
}

TEST_F(LineModeScript, PlacedElementsStandAtTheFirstClickInOneStep)
{
    mode.SetToolKind(7);
    // Taken before the clicks. Afterwards the count is read from the part's support again, not
    // through this pointer.
    const size_t planes = surface->planes.Count();
    Click(0, 0);
    Click(30, 0);
    ASSERT_EQ(Steps(), 1u);
    EXPECT_EQ(LastKind(), 146);
    EXPECT_GT(SupportGeneration::GetPartSupport(part)->currentSurface->planes.Count(), planes) << "its ribs";
}

TEST_F(LineModeScript, RightPressCancelsTwoClickToolsAndFinishesContours)
{
    mode.SetToolKind(0);
    Click(-20, 0);
    RightPress();
    // A cancelled input goes back to Idle, not to Finished, so the next click counts without a
    // move between them.
    EXPECT_EQ(mode.GetInputState(), MMouse2DLine::Idle);
    EXPECT_TRUE(mode.GetPoints().empty());
    Click(20, 0);
    EXPECT_EQ(Steps(), 0u) << "the cancelled input does not go on";

    mode.SetToolKind(2);
    // The click at (20, 0) left an input open. Clearing it makes the contour begin at its own
    // first click.
    mode.ClearLineInput();
    Click(-20, -20);
    Click(20, -20);
    Click(20, 20);
    EXPECT_EQ(Steps(), 0u) << "a contour collects until the right press";
    RightPress();
    ASSERT_EQ(Steps(), 1u);
    EXPECT_EQ(LastKind(), 119);
    // Three points give two walls: the one that opens the contour has type 24 and the one that
    // continues it has type 25.
    const std::vector<const SupportPlane*> walls = HandWalls();
    ASSERT_EQ(walls.size(), 2u);
    EXPECT_EQ(walls[0]->type, 24);
    EXPECT_EQ(walls[1]->type, 25);
}

// Two equal points give a line without length or direction, so the input ends with neither a wall
// nor an undo step.
TEST_F(LineModeScript, ClicksOnOnePixelMakeNoWall)
{
    mode.SetToolKind(0);
    Click(5, 5);
    Click(5, 5);
    EXPECT_EQ(Steps(), 0u);
    EXPECT_TRUE(HandWalls().empty());
}

TEST_F(LineModeScript, CentredAndParallelLinesWithoutAutomaticApplyStayPending)
{
    mode.SetAutomaticApply(false);
    // Tool 10: the second click 5 mm right of the first.
    mode.SetToolKind(10);
    // The first click is the middle of the wall: 50 pixels are 50000 units, so it starts at 0 -
    // 50000 and runs 2 * 50000 = 100000.
    Click(0, 0);
    Click(50, 0);
    ASSERT_EQ(mode.GetPendingLines().size(), 1u);
    EXPECT_EQ(mode.GetPendingLines()[0].startX, -50000) << "from 5 mm left of the first point";
    EXPECT_EQ(mode.GetPendingLines()[0].dirX, 100000);
    EXPECT_EQ(Steps(), 0u);

    // Tool 11: three walls, 5 mm apart, across the drawn direction.
    mode.DiscardPendingLines();
    mode.SetToolKind(11);
    // Leaves the finished state of tool 10, otherwise the next click would be ignored.
    Move(1, 1);
    Click(0, 0);
    Click(30, 0);
    const std::vector<SupportPlane>& lines = mode.GetPendingLines();
    ASSERT_EQ(lines.size(), 3u);
    // The walls are spread evenly about the drawn line, and each is centred on the first click as
    // with tool 10: 30 pixels to the right also means 30000 units to the left.
    const int32_t offsets[3] = {-50000, 0, 50000};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i].startY, offsets[i]);
        EXPECT_EQ(lines[i].dirY, 0);
        EXPECT_EQ(lines[i].startX, -30000);
    }
    EXPECT_TRUE(HandWalls().empty());

    // Apply: all of it in one step of the tool's kind.
    EXPECT_TRUE(mode.ApplyPendingLines());
    ASSERT_EQ(Steps(), 1u);
    EXPECT_EQ(LastKind(), 423);
    EXPECT_EQ(HandWalls().size(), 3u);
    EXPECT_TRUE(mode.GetPendingLines().empty());
    // The first apply emptied the list. A second one reports false and must not record an empty
    // undo step.
    EXPECT_FALSE(mode.ApplyPendingLines()) << "nothing pending, nothing recorded";
    EXPECT_EQ(Steps(), 1u);
}

TEST_F(LineModeScript, RectanglesAndCirclesAreClosedContours)
{
    mode.SetAutomaticApply(false);
    mode.SetToolKind(8);
    Click(0, 0);
    Move(30, 10, Edit2D::kShift); // squared: 10 by 10
    // This click carries no Shift flag, yet the sides stay 10000 units. The size is the one
    // settled by the last move, not a new one from the click.
    Click(30, 10);
    std::vector<SupportPlane> rectangle = mode.GetPendingLines();
    ASSERT_EQ(rectangle.size(), 4u);
    EXPECT_EQ(rectangle[0].type, 24);
    EXPECT_EQ(rectangle[0].dirX, 10000);
    EXPECT_EQ(rectangle[1].dirY, 10000);
    // Only the first side opens the contour; the other three continue it, as the drawn contour's
    // second wall does.
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ(rectangle[i].type, 25);
    mode.DiscardPendingLines();

    mode.SetToolKind(9);
    Move(1, 1);
    Click(0, 0);
    // 20 pixels from the centre make a radius of 20000 units, with the rim point straight to the
    // right.
    Move(20, 0);
    Click(20, 0);
    const std::vector<SupportPlane>& circle = mode.GetPendingLines();
    ASSERT_EQ(circle.size(), 32u) << "the default of 32 edges";
    EXPECT_EQ(circle.front().startX, 20000) << "the first point is the rim point";
    EXPECT_EQ(circle.back().startX + circle.back().dirX, 20000) << "closed";
}

// Every tool of the 2D editor shows a cursor of its own from the language library; a tool
// kind without one shows the arrow.
TEST_F(LineModeScript, EachToolShowsItsOwnCursor)
{
    HMODULE english = LoadLibraryW(L"Corvan_English.dll");
    ASSERT_NE(english, nullptr);
    // The resource handle is global to the process, so it is kept here and put back at the end for
    // the tests that follow.
    HINSTANCE previousResources = AfxGetResourceHandle();
    AfxSetResourceHandle(english);
    MMouse2DCut cut{nullptr};
    MMouse2DSelect select{nullptr};
    // The cursor is cleared first, so the one read back can only come from this UpdateCursor call.
    const auto shown = [](MMOUSE& m) {
        ::SetCursor(nullptr);
        m.UpdateCursor(0, nullptr);
        return ::GetCursor();
    };
    std::set<HCURSOR> seen;
    // LoadCursorW gives the same handle for a resource that is already loaded, so comparing
    // handles compares resources. The set spans all the modes: a cursor shared by a line tool and
    // a cut tool would fail too.
    const auto own = [&](MMOUSE& m, int resource) {
        SCOPED_TRACE(resource);
        const HCURSOR cursor = ::LoadCursorW(english, MAKEINTRESOURCEW(resource));
        ASSERT_NE(cursor, nullptr);
        EXPECT_EQ(shown(m), cursor);
        EXPECT_TRUE(seen.insert(cursor).second) << "a cursor of its own";
    };
    for (int tool = 0; tool < 12; ++tool) {
        mode.SetToolKind(tool);
        own(mode, MMouse2DLine::CursorOf(tool));
    }
    for (const auto& [tool, resource] : {std::pair{0, 208}, std::pair{1, 5826}}) {
        cut.SetToolKind(tool);
        own(cut, resource);
    }
    for (const auto& [tool, resource] : {std::pair{0, 210}, std::pair{1, 211}}) {
        select.SetToolKind(tool);
        own(select, resource);
    }
    // The volume tools show theirs while the view shows.
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0));
    MMouse2DVolume volume{&host};
    for (const int tool : {0, 1, 2, 4, 5, 6, 7, 8}) {
        volume.SetToolKind(tool);
        own(volume, MMouse2DVolume::CursorOf(tool));
    }
    // The kinds run from 0 to 11, so 12 is the first one without a cursor.
    mode.SetToolKind(12);
    EXPECT_EQ(shown(mode), ::LoadCursorW(nullptr, IDC_ARROW));
    host.DestroyWindow();
    // Put back before the library is freed, so the global handle never names an unloaded module.
    AfxSetResourceHandle(previousResources);
    FreeLibrary(english);
}

TEST(LineModeLines, MakeLinesIsCentredForEveryCount)
{
    const auto lines = MMouse2DLine::MakeLines({0, 0}, {0, 10}, 2, 4.0f);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].startX, 2) << "the left normal of +y is -x; offsets -2 and +2";
    EXPECT_EQ(lines[1].startX, -2);
    // Equal points give no direction to offset from, so the result is empty whatever the count.
    EXPECT_TRUE(MMouse2DLine::MakeLines({5, 5}, {5, 5}, 3, 1.0f).empty());
}

} // namespace
