/*
 * Drives a camera interaction the way a mouse drag would: Begin takes the view rectangle and the
 * press point and settles Mode and StartAngle, then Move or Zoom turns later points into rotation
 * amounts or a zoom factor. The tests read and write the public fields directly, forcing Mode or
 * LockFlags to reach one branch. Where Mode is forced for a later Move or Zoom, that happens after
 * Begin, and Move carries its last point and angle forward, so the order of moves matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "model/exchange/MCameraInteraction.h"
#include "model/exchange/MScene.h"

namespace {

// Centre (200, 150), half extents 200 and 150; distances in these tests are measured from that
// centre.
const RECT kView{0, 0, 400, 300};

// Locks go in before Begin, which reads them to pick both the radius and the mode.
MCameraInteraction Started(POINT press, uint32_t locks = 0)
{
    MCameraInteraction camera;
    camera.LockFlags = locks;
    camera.Begin(kView, press);
    return camera;
}

} // namespace

TEST(CameraInteraction, PressInsideRotatesOutsideRolls)
{
    // Mode 0 is the value before a press has chosen one. With only the Z lock, a press at distance
    // 236 rotates instead of rolling; with both locks there is no mode left to choose.
    struct Case {
        POINT press;
        uint32_t locks;
        int32_t mode;
    };
    // Radius 0.7 x max(200, 150) = 140 without the rotation lock, 0.7 x min = 105 with it.
    const Case cases[] = {
        {{200, 150}, 0, MCameraInteraction::ModeRotate},
        {{10, 10}, 0, MCameraInteraction::ModeRoll},                 // distance about 236
        {{339, 150}, 0, MCameraInteraction::ModeRotate},             // 139
        {{341, 150}, 0, MCameraInteraction::ModeRoll},               // 141
        {{304, 150}, MScene::LockCameraRotation, 0},                 // 104: locked, mode kept
        {{306, 150}, MScene::LockCameraRotation, MCameraInteraction::ModeRoll},
        {{10, 10}, MScene::LockCameraRotationAroundZ, MCameraInteraction::ModeRotate},
        {{10, 10}, MScene::LockCameraRotationAroundZ | MScene::LockCameraRotation, 0},
    };
    for (const Case& c : cases) {
        const MCameraInteraction camera = Started(c.press, c.locks);
        EXPECT_EQ(camera.Mode, c.mode) << c.press.x << "," << c.press.y << " locks " << c.locks;
    }
}

TEST(CameraInteraction, LockedPressLeavesModeAndAngleAsTheyWere)
{
    MCameraInteraction camera;
    // Non-default values make any write by Begin visible; the press lies 50 from the centre,
    // inside the locked radius of 105.
    camera.Mode = MCameraInteraction::ModeZoom;
    camera.StartAngle = 1.25f;
    camera.LockFlags = MScene::LockCameraRotation;
    camera.Begin(kView, POINT{250, 150});
    EXPECT_EQ(camera.Mode, MCameraInteraction::ModeZoom);
    EXPECT_EQ(camera.StartAngle, 1.25f);
}

TEST(CameraInteraction, FreeRotationTurnsNinetyDegreesPerRadius)
{
    MCameraInteraction camera = Started({200, 150});
    // Seeded so that the check below shows a rotating Move clearing the roll amount.
    camera.RotateZ = 5.0f;
    camera.Move({230, 150});
    // The divisor is 0.7 x min(200, 150) = 105 even without a lock, although the press was tested
    // against 140.
    EXPECT_NEAR(camera.RotateY, 30.0f * 90.0f / 105.0f, 1e-4);
    EXPECT_NEAR(camera.RotateY, 25.7f, 0.02);
    EXPECT_EQ(camera.RotateX, 0.0f);
    EXPECT_EQ(camera.RotateZ, 0.0f);
    // Amounts are relative to the last point.
    camera.Move({230, 140});
    EXPECT_EQ(camera.RotateY, 0.0f);
    EXPECT_NEAR(camera.RotateX, -10.0f * 90.0f / 105.0f, 1e-4);
}

TEST(CameraInteraction, RollSweepsTheAngleAroundTheCentre)
{
    MCameraInteraction camera = Started({395, 150}); // straight right: angle 0
    ASSERT_EQ(camera.Mode, MCameraInteraction::ModeRoll);
    EXPECT_EQ(camera.StartAngle, 0.0f);
    camera.Move({200, 295}); // straight below (dy > 0): pi / 2
    // The amount is start minus current angle in degrees: (0 - pi / 2) x 180 / pi = -90.
    EXPECT_NEAR(camera.RotateZ, -90.0f, 1e-3);
    EXPECT_EQ(camera.RotateX, 0.0f);
    EXPECT_EQ(camera.RotateY, 0.0f);
    // StartAngle has caught up, so the next Move measures from here.
    EXPECT_FLOAT_EQ(camera.CurrentAngle, camera.StartAngle);
    // Above the centre (dy < 0) the angle is 2 pi - acos: back to the right side near 2 pi.
    camera.Move({395, 149});
    EXPECT_NEAR(camera.StartAngle, 6.283185307179586 - std::acos(195.0 / std::hypot(195.0, 1.0)), 1e-4);
    // Straight left: pi.
    camera.Move({5, 150});
    EXPECT_EQ(camera.StartAngle, 3.1415927f);
}

TEST(CameraInteraction, PressAtTheCentreGivesPi)
{
    const MCameraInteraction camera = Started({200, 150});
    // At distance zero there is no direction to measure; pi is the fixed result.
    EXPECT_EQ(camera.StartAngle, 3.1415927f);
}

TEST(CameraInteraction, LockedOrIdleMovesProduceNothing)
{
    MCameraInteraction rolling = Started({10, 10});
    // Locked after the press, so it is Move that has to honour the flag.
    rolling.LockFlags = MScene::LockCameraRotationAroundZ;
    rolling.RotateZ = 7.0f;
    rolling.Move({390, 290});
    EXPECT_EQ(rolling.RotateZ, 7.0f);

    MCameraInteraction idle;
    idle.RotateY = 3.0f;
    idle.Move({10, 10});
    EXPECT_EQ(idle.RotateY, 3.0f);
}

TEST(CameraInteraction, ZoomOverTheFullHeight)
{
    struct Case {
        LONG to;
        float factor;
    };
    // The drag starts at y = 150 in a view 300 high. Upwards the factor is 1 + 8 x fraction: y = 0
    // is half the height, giving 5, and y = -150 the full height, giving 9. The full height
    // downwards gives the reciprocal, 1/9.
    const Case cases[] = {{-150, 9.0f}, {450, 1.0f / 9.0f}, {150, 1.0f}, {0, 5.0f}};
    for (const Case& c : cases) {
        MCameraInteraction camera = Started({200, 150});
        camera.Mode = MCameraInteraction::ModeZoom;
        camera.Zoom({200, c.to});
        EXPECT_FLOAT_EQ(camera.ZoomFactor, c.factor) << c.to;
    }
    MCameraInteraction locked = Started({200, 150});
    locked.Mode = MCameraInteraction::ModeZoom;
    locked.LockFlags = MScene::LockCameraZoom;
    locked.Zoom({200, 0});
    EXPECT_EQ(locked.ZoomFactor, 1.0f);
    MCameraInteraction notZooming = Started({200, 150});
    notZooming.Zoom({200, 0});
    EXPECT_EQ(notZooming.ZoomFactor, 1.0f);
}

TEST(CameraInteraction, EmptyViewLeavesTheAmountsUnchanged)
{
    const RECT empties[] = {{0, 0, 0, 0}, {0, 0, 400, 0}, {0, 0, 0, 300}};
    for (const RECT& view : empties) {
        MCameraInteraction camera;
        camera.Begin(view, POINT{0, 0});
        camera.Mode = MCameraInteraction::ModeRotate;
        camera.RotateX = 1.0f;
        camera.RotateY = 2.0f;
        camera.Move({30, 40});
        EXPECT_EQ(camera.RotateX, 1.0f);
        EXPECT_EQ(camera.RotateY, 2.0f);
        // Zoom depends on the height alone, so the 0 x 300 view is no empty case for it.
        if (view.bottom == 0) {
            camera.Mode = MCameraInteraction::ModeZoom;
            camera.ZoomFactor = 2.0f;
            camera.Zoom({30, 40});
            EXPECT_EQ(camera.ZoomFactor, 2.0f);
        }
    }
    MCameraInteraction noRadius;
    // A zero fraction makes the radius zero in a view of normal size, so testing the rectangle
    // alone would not prevent the division by zero.
    noRadius.RadiusFraction = 0.0f;
    noRadius.Begin(kView, POINT{200, 150});
    noRadius.Mode = MCameraInteraction::ModeRotate;
    noRadius.RotateY = 2.0f;
    noRadius.Move({230, 150});
    EXPECT_EQ(noRadius.RotateY, 2.0f);
}
