// The tooling's picking modes without a view: the direction from a cursor through a view
// matrix, the Shift snapping, the indicator's screen geometry, and what the frame's calls
// leave for the modes (the frame's other hooks kept).
#include <gtest/gtest.h>

#include <cmath>

#include "tooling/design/modes/DraftMarkingMode.h"
#include "tooling/design/modes/PlanePickModes.h"
#include "tooling/design/modes/ToolingAngleMode.h"
#include "tooling/design/modes/ToolingPlaneModes.h"
#include "ui/mouse/MouseModeFactory.h"

namespace {

using namespace ToolingDesign;

// World to window: x to the right, y up the screen (window y down), a 2x zoom about the
// window point (100, 100).
MMTransformMatrix TopView()
{
    const double m[16] = {2, 0, 0, 100, 0, -2, 0, 100, 0, 0, 1, 0, 0, 0, 0, 1};
    MMTransformMatrix view;
    view.SetMatrix(m);
    return view;
}

// Looking along world y: the window's depth is y, its rows are x and z.
MMTransformMatrix SideView()
{
    const double m[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    MMTransformMatrix view;
    view.SetMatrix(m);
    return view;
}

TEST(ToolingAngleMode, ShiftSnapsUpToTheNextFifteenDegreesPastThirty)
{
    const struct {
        double angle, snapped;
    } cases[] = {{0, 30}, {44, 60}, {-44, 0}, {-50, -15}, {90, 120}};
    for (const auto& c : cases) {
        MToolingAngle angle;
        angle.angle = c.angle;
        SnapAngle(angle);
        EXPECT_DOUBLE_EQ(angle.angle, c.snapped) << c.angle;
        EXPECT_NEAR(angle.dirX, std::cos(c.snapped * M_PI / 180), 1e-12) << c.angle;
        EXPECT_NEAR(angle.dirY, std::sin(c.snapped * M_PI / 180), 1e-12) << c.angle;
    }
}

TEST(ToolingAngleMode, TheDirectionRunsFromTheOriginToTheCursorOnItsHorizontalPlane)
{
    const struct {
        POINT cursor;
        bool taken;
        double angle;
    } cases[] = {
        {{120, 100}, true, 0},    // right of the origin
        {{100, 80}, true, 90},    // above it on the screen: +y
        {{80, 120}, true, -135},  // down and left
        {{100, 100}, false, 90},  // right on the origin: the angle stays
    };
    for (const auto& c : cases) {
        SweepState sweep;
        sweep.origin = MMPoint3d<double>(0, 0, 50);
        sweep.geometryStale = false;
        EXPECT_EQ(PickDirection(sweep, TopView(), c.cursor), c.taken) << c.cursor.x << "," << c.cursor.y;
        EXPECT_NEAR(sweep.angle.angle, c.angle, 1e-9);
        EXPECT_EQ(sweep.geometryStale, c.taken);
    }
}

TEST(ToolingAngleMode, AHorizontalViewCannotSetTheDirection)
{
    SweepState sweep;
    EXPECT_FALSE(PickDirection(sweep, SideView(), {10, 10}));
    EXPECT_EQ(sweep.angle.angle, 90);
    EXPECT_EQ(sweep.angle.dirY, 1);
}

TEST(ToolingAngleMode, ThePartsPlacementCountsForTheOriginAndTheRay)
{
    // The part lies 10 units along world x: its origin shows at window x 120.
    SweepState sweep;
    const double shift[16] = {1, 0, 0, 10, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    sweep.partToWorld.SetMatrix(shift);
    EXPECT_FALSE(PickDirection(sweep, TopView(), {120, 100})) << "the cursor on the placed origin";
    ASSERT_TRUE(PickDirection(sweep, TopView(), {120, 80}));
    EXPECT_NEAR(sweep.angle.angle, 90, 1e-9);
}

TEST(ToolingAngleMode, TheIndicatorIsATenthOfTheSmallerWindowSideAboutTheOrigin)
{
    SweepState sweep;
    sweep.origin = MMPoint3d<double>(0, 0, 0);
    sweep.angle.SetDirection(1, 0);
    // s = 20 units, 40 pixels at the 2x zoom; the box's height is the circle constant's.
    const AngleIndicator at = ComputeIndicator(sweep, TopView(), 200.4, 400);
    EXPECT_EQ(at.box.left, 60);
    EXPECT_EQ(at.box.right, 140);
    EXPECT_EQ(at.box.top, 77);    // 100 - 22.09, truncated
    EXPECT_EQ(at.box.bottom, 122); // 100 + 22.09, truncated
    EXPECT_EQ(at.origin.x, 100);
    EXPECT_EQ(at.tip.x, 140);
    EXPECT_EQ(at.tip.y, 100);
    // The head ends 20/3 units back from the tip and 30 degrees aside, either way.
    EXPECT_EQ(at.heads[0].x, 128);
    EXPECT_EQ(at.heads[1].x, 128);
    EXPECT_EQ(at.heads[0].y + at.heads[1].y, 200);
    EXPECT_EQ(std::abs(at.heads[0].y - 100), 7);

    sweep.geometryStale = false;
    UpdateIndicatorGeometry(sweep, TopView(), 200, 400);
    EXPECT_EQ(sweep.indicator.box.right, 0) << "a fresh indicator is not computed again";
    sweep.geometryStale = true;
    UpdateIndicatorGeometry(sweep, TopView(), 200, 400);
    EXPECT_EQ(sweep.indicator.box.right, 140);
    EXPECT_FALSE(sweep.geometryStale);
}

TEST(ToolingPlaneModes, TheFramesCallsReachTheModesStateAndKeepItsOtherHooks)
{
    struct Field : ToolingPages::IToolingField {
        void SetMinimumGap(int32_t) override {}
    } field;
    ToolingPages::InstallHooks({&field, nullptr, nullptr, nullptr});
    InstallPlaneModes();
    EXPECT_EQ(ToolingPages::GetHooks().field, &field);
    ASSERT_EQ(ToolingPages::GetHooks().modes, &PlaneModes());
    ToolingPages::IPlaneModes& modes = *ToolingPages::GetHooks().modes;

    modes.SetSweepValues({0, -1, -90});
    EXPECT_EQ(Sweep().angle.angle, -90);
    EXPECT_TRUE(Sweep().geometryStale);
    Sweep().indicator.box = {1, 2, 3, 4};
    const RECT box = modes.GetSweepRect();
    EXPECT_EQ(box.right, 3);

    MMouseSelectPartingPlane::HasTarget() = false;
    modes.SetInformationTarget();
    EXPECT_TRUE(MMouseSelectPartingPlane::HasTarget());
    modes.SetKindMode(2, 7);
    EXPECT_EQ(modes.GetKindModeKind(), 2);

    modes.UpdatePlaneMode(0x11);
    EXPECT_TRUE(PlaneModes().PlanePending());
    modes.PreparePlaneMode(3);
    EXPECT_EQ(PlaneModes().PreparedPlane(), 3);
    EXPECT_FALSE(PlaneModes().PlanePending());
    EXPECT_EQ(PlaneModes().PlaneFlags(), 0x11u);
    // No points mode exists here: nothing to finish, nothing breaks.
    modes.FinishPoints();
    ToolingPages::InstallHooks({});
}

TEST(ToolingPlaneModes, TheFactoryMakesTheModesByTheirNumbers)
{
    RegisterToolingDesignModes(true);
    for (int index : {19, 20, 22, 29, 37, 45, 46, 47, 48}) {
        std::unique_ptr<MMOUSE> mode = CreateMouseMode(index, nullptr);
        ASSERT_NE(mode, nullptr) << index;
        EXPECT_EQ(mode->GetModeIndex(), index);
    }
    EXPECT_FALSE(CreateMouseMode(46, nullptr)->GetTrackOnlyWhileDown()) << "the point shows while hovering";
    RegisterToolingDesignModes(false);
    EXPECT_EQ(CreateMouseMode(48, nullptr), nullptr);
}

} // namespace
