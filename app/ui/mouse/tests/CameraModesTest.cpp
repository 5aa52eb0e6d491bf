// The camera modes in a headless view: trackball, roll, wheel turns and the spin of the
// rotation; pan in whole units, the zoom band and the wheel zoom about the pointer.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/scene/database/DataSet.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/system/Clock.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "MouseTestSupport.h"
#include "ui/mouse/camera/CameraPanZoom.h"
#include "ui/mouse/camera/CameraRotation.h"

using namespace CorvanCore;

namespace {

using View = mousetest::SceneView;

// The angle's distance from 0 on the circle.
double Turned(double degrees)
{
    return std::min(std::fabs(degrees), std::fabs(360.0 - degrees));
}

MMPoint3d<double> ToPixels(const ViewPoint& camera, const MMPoint3d<double>& world)
{
    MMTransformMatrix view;
    camera.GetViewMatrix(view);
    MMPoint3d<double> out;
    view.Transform(out, world, false);
    return out;
}

TEST(CameraRotation, TrackballRollAndWheelTurns)
{
    View view;
    MMouseRotation rotation(&view);
    const POINT c = view.Centre();
    const float radius = std::min(view.width, view.height) / 2.0f * 2 / 3;
    const int half = int(std::lround(radius / 2));
    const double perPixel = 90.0 / radius;

    // Half a radius to the side turns 45 degrees about the vertical axis; up, about the
    // horizontal one.
    const struct {
        POINT to;
        int axis;
    } drags[] = {{{c.x + half, c.y}, 1}, {{c.x - half, c.y}, 1}, {{c.x, c.y - half}, 0}};
    for (const auto& d : drags) {
        view.set.GetViewPoint().SetAngles(0, 0, 0);
        rotation.OnLButtonDown(MK_LBUTTON, c);
        rotation.OnMove(MK_LBUTTON, d.to);
        const std::vector<double> a = view.Angles();
        EXPECT_NEAR(Turned(a[d.axis]), half * perPixel, 1e-3) << d.axis;
        EXPECT_NEAR(Turned(a[2]), 0, 1e-3);
        rotation.OnLButtonUp(0, d.to);
    }
    EXPECT_EQ(view.drawing, (std::vector<std::string>{"fast", "fast", "full", "fast", "fast", "full", "fast", "fast",
                                                     "full"}))
        << "each move fast (the release replays its move), the release full";

    // From a corner: a roll about the viewing axis alone.
    view.set.GetViewPoint().SetAngles(0, 0, 0);
    rotation.OnLButtonDown(MK_LBUTTON, POINT{5, c.y});
    rotation.OnMove(MK_LBUTTON, POINT{c.x, 5});
    std::vector<double> a = view.Angles();
    EXPECT_NEAR(Turned(a[2]), 90, 1e-3);
    EXPECT_NEAR(Turned(a[0]) + Turned(a[1]), 0, 1e-3);
    rotation.OnLButtonUp(0, POINT{c.x, 5});

    // A press and release at one point change nothing.
    view.set.GetViewPoint().SetAngles(10, 20, 30);
    view.drawing.clear();
    rotation.OnLButtonDown(MK_LBUTTON, c);
    rotation.OnLButtonUp(0, c);
    EXPECT_EQ(view.Angles(), (std::vector<double>{10, 20, 30}));
    EXPECT_TRUE(view.drawing.empty());

    // One notch turns five pixels' worth about the horizontal axis; less than a notch nothing.
    for (const auto& [delta, degrees] : std::vector<std::pair<short, double>>{{120, 5 * perPixel}, {119, 0}}) {
        view.set.GetViewPoint().SetAngles(0, 0, 0);
        rotation.OnMouseWheel(0, delta, c);
        a = view.Angles();
        EXPECT_NEAR(Turned(a[0]), degrees, 1e-3) << delta;
        EXPECT_NEAR(Turned(a[1]) + Turned(a[2]), 0, 1e-3) << delta;
        rotation.OnLButtonUp(0, c);
    }
    MMOUSE::KillPendingWheelTimer(nullptr);
}

TEST(CameraRotation, APressOnAPartTurnsAboutTheClickedPoint)
{
    View view;
    view.AddSquare(100);
    view.set.GetViewPoint().SetAngles(0, 0, 0);
    MMouseRotation rotation(&view);
    const POINT press{view.Centre().x + 40, view.Centre().y - 30};
    rotation.OnLButtonDown(MK_LBUTTON, press);
    const ViewPoint& camera = view.set.GetViewPoint();
    EXPECT_NEAR(camera.GetCenter().x, 40, 1);
    EXPECT_NEAR(camera.GetCenter().y, 30, 1);
    rotation.OnMove(MK_LBUTTON, POINT{press.x + 20, press.y});
    rotation.OnLButtonUp(0, POINT{press.x + 20, press.y});

    // Turned, a second press elsewhere on the square moves the centre there without moving
    // the picture: the clicked point stays under the pointer.
    const POINT second{view.Centre().x - 20, view.Centre().y + 10};
    const MMPoint3d<double> before = ToPixels(camera, camera.GetCenter());
    rotation.OnLButtonDown(MK_LBUTTON, second);
    const MMPoint3d<double> centre = camera.GetCenter();
    const MMPoint3d<double> atCentre = ToPixels(camera, centre);
    EXPECT_NEAR(atCentre.x, second.x, 1.0);
    EXPECT_NEAR(atCentre.y, second.y, 1.0);
    EXPECT_FALSE(std::fabs(before.x - atCentre.x) < 1e-9 && std::fabs(before.y - atCentre.y) < 1e-9);
    rotation.OnLButtonUp(0, second);

    // Empty space keeps the centre.
    rotation.OnLButtonDown(MK_LBUTTON, POINT{2, 2});
    EXPECT_EQ(camera.GetCenter(), centre);
    rotation.OnLButtonUp(0, POINT{2, 2});
}

TEST(CameraRotation, TabAtReleaseSpinsOnOneTimerUntilEscape)
{
    hvn::win::VirtualClockScope clock;
    View view;
    MMouseRotation rotation(&view);
    MCameraInteractionRP camera(&rotation);
    ASSERT_EQ(rotation.GetCameraInteraction(), &camera);
    const POINT c = view.Centre();
    const float radius = std::min(view.width, view.height) / 2.0f * 2 / 3;
    auto tick = [&] {
        const double before = view.Angles()[1];
        clock.Advance(MCameraInteractionRP::kSpinStepMs);
        hvn::win::PumpMessages();
        return Turned(view.Angles()[1] - before);
    };
    auto drag = [&] {
        view.set.GetViewPoint().SetAngles(0, 0, 0);
        rotation.OnLButtonDown(MK_LBUTTON, c);
        POINT screen{c.x + 30, c.y}; // where the spin reads the release from
        ::ClientToScreen(view.m_hWnd, &screen);
        ::SetCursorPos(screen.x, screen.y);
        clock.Advance(100);
        rotation.OnMove(MK_LBUTTON, POINT{c.x + 30, c.y});
        rotation.OnLButtonUp(0, POINT{c.x + 30, c.y});
    };
    ::SetFocus(view.m_hWnd);
    hvn::win::InjectKey(VK_TAB, true);
    hvn::win::PumpMessages();

    // Dragged 30 pixels in 100 ms: each 20 ms tick goes on by 6 pixels' worth.
    drag();
    EXPECT_EQ(camera.GetState(), 0) << "the interaction is idle again";
    const int redraws = view.redraws;
    EXPECT_NEAR(tick(), 6 * 90.0 / radius, 0.05);
    EXPECT_NEAR(tick(), 6 * 90.0 / radius, 0.05);
    EXPECT_GT(view.redraws, redraws);

    // Escape stops it.
    rotation.OnCancel();
    EXPECT_EQ(tick(), 0.0);

    // Without Tab: no spin.
    hvn::win::InjectKey(VK_TAB, false);
    hvn::win::PumpMessages();
    drag();
    EXPECT_EQ(tick(), 0.0);
}

// A spin set up as a user makes one: Tab held, a 30-pixel drag in 100 ms released.
struct Spinning {
    explicit Spinning(uint64_t start = 1000000) : clock(start), rotation(std::make_unique<MMouseRotation>(&view))
    {
        camera = std::make_unique<MCameraInteractionRP>(rotation.get());
        ::SetFocus(view.m_hWnd);
        hvn::win::InjectKey(VK_TAB, true);
        hvn::win::PumpMessages();
    }
    ~Spinning()
    {
        hvn::win::InjectKey(VK_TAB, false);
        hvn::win::PumpMessages();
    }
    void Drag(POINT from, int dx)
    {
        view.set.GetViewPoint().SetAngles(0, 0, 0);
        rotation->OnLButtonDown(MK_LBUTTON, from);
        POINT screen{from.x + dx, from.y};
        ::ClientToScreen(view.m_hWnd, &screen);
        ::SetCursorPos(screen.x, screen.y);
        clock.Advance(100);
        rotation->OnMove(MK_LBUTTON, POINT{from.x + dx, from.y});
        rotation->OnLButtonUp(0, POINT{from.x + dx, from.y});
    }
    // The camera's change over one spin step, in degrees summed over the three angles.
    double Tick()
    {
        const std::vector<double> before = view.Angles();
        clock.Advance(MCameraInteractionRP::kSpinStepMs);
        hvn::win::PumpMessages();
        const std::vector<double> after = view.Angles();
        double turned = 0;
        for (int k = 0; k < 3; ++k)
            turned += Turned(after[k] - before[k]);
        return turned;
    }
    double Step() const { return 6 * 90.0 / (std::min(view.width, view.height) / 2.0 * 2 / 3); }

    hvn::win::VirtualClockScope clock;
    View view;
    std::unique_ptr<MMouseRotation> rotation;
    std::unique_ptr<MCameraInteractionRP> camera;
};

TEST(CameraRotation, TheSpinSurvivesAClockWrapAndNeedsAPressNearTheCentre)
{
    {
        // The clock wraps between the press and the steps: unsigned differences carry on.
        Spinning spin(0xFFFFFFFFull - 50);
        spin.Drag(spin.view.Centre(), 30);
        EXPECT_NEAR(spin.Tick(), spin.Step(), 0.05);
        EXPECT_NEAR(spin.Tick(), spin.Step(), 0.05);
    }
    // A press farther than 0.7 of the larger half size (105 pixels here) from the centre
    // never spins; one nearer does.
    for (const auto& [x, spins] : std::vector<std::pair<int32_t, bool>>{{150 - 106, false}, {150 - 100, true}}) {
        Spinning spin;
        spin.Drag(POINT{x, 150}, 30);
        EXPECT_EQ(spin.Tick() > 0, spins) << x;
    }
}

TEST(CameraRotation, TheSpinEndsWithAnotherToolABoundPressOrTheMode)
{
    CPreferencesRP preferences; // the default bindings: the right button rotates
    const struct {
        const char* what;
        std::function<void(Spinning&)> end;
    } cases[] = {
        {"another tool pushed",
         [](Spinning& s) {
             mousetest::Log log;
             mousetest::Tool tool(&s.view, 3, log);
             s.rotation->OnModeChanged(&tool, s.rotation.get());
         }},
        {"the mode's end", [](Spinning& s) { s.rotation.reset(); }},
        {"the view's interaction ends", [](Spinning& s) { s.camera.reset(); }},
    };
    for (const auto& c : cases) {
        Spinning spin;
        spin.Drag(spin.view.Centre(), 30);
        ASSERT_GT(spin.Tick(), 0) << c.what;
        c.end(spin);
        EXPECT_EQ(spin.Tick(), 0.0) << c.what;
    }

    // A press bound to a camera mode: the manager kills the spin before it hands the press on.
    RegisterCameraModes();
    {
        hvn::win::VirtualClockScope clock;
        View view;
        MMouseManager manager;
        auto* rotation = static_cast<MMouseRotation*>(manager.GetOrCreateMode(&view, MouseModeIndex::Rotation));
        MCameraInteractionRP camera(rotation);
        ::SetFocus(view.m_hWnd);
        hvn::win::InjectKey(VK_TAB, true);
        hvn::win::PumpMessages();
        const POINT c = view.Centre();
        rotation->OnLButtonDown(MK_LBUTTON, c);
        clock.Advance(100);
        rotation->OnMove(MK_LBUTTON, POINT{c.x + 30, c.y});
        rotation->OnLButtonUp(0, POINT{c.x + 30, c.y});
        hvn::win::InjectKey(VK_TAB, false);
        hvn::win::PumpMessages();
        auto tick = [&] {
            const std::vector<double> before = view.Angles();
            clock.Advance(MCameraInteractionRP::kSpinStepMs);
            hvn::win::PumpMessages();
            return Turned(view.Angles()[1] - before[1]);
        };
        ASSERT_GT(tick(), 0);
        EXPECT_TRUE(manager.BoundRButtonDown(MK_RBUTTON, POINT{10, 10}));
        const std::vector<double> held = view.Angles();
        clock.Advance(MCameraInteractionRP::kSpinStepMs * 3);
        hvn::win::PumpMessages();
        EXPECT_EQ(view.Angles(), held);
        manager.OnRButtonUp(0, POINT{10, 10});
    }
    for (int index : {11, 12, 13, 14, 16})
        RegisterMouseMode(index, {});
}

TEST(CameraRotation, EachMovePostsTheOrientationMessage)
{
    CWinApp app;
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, L"Message", L"main", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
    app.m_pMainWnd = &main;
    View view;
    MMouseRotation rotation(&view);
    auto posted = [&] {
        int n = 0;
        MSG msg;
        while (::PeekMessageW(&msg, main.m_hWnd, MMouseRotation::kOrientationChangedMessage,
                              MMouseRotation::kOrientationChangedMessage, PM_REMOVE))
            ++n;
        return n;
    };
    const POINT c = view.Centre();
    rotation.OnLButtonDown(MK_LBUTTON, c);
    EXPECT_EQ(posted(), 1) << "the press sets up the orientation";
    rotation.OnMove(MK_LBUTTON, POINT{c.x + 10, c.y});
    rotation.OnMove(MK_LBUTTON, POINT{c.x + 20, c.y});
    EXPECT_EQ(posted(), 2);
    rotation.OnLButtonUp(0, POINT{c.x + 20, c.y});
    EXPECT_EQ(posted(), 1) << "the release replays its move";
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
}

TEST(CameraPan, WholeUnitsWithThePointer)
{
    View view;
    MMouseMove pan(&view);
    const std::vector<double> start = view.Window();
    pan.OnLButtonDown(MK_LBUTTON, POINT{100, 100});
    EXPECT_TRUE(view.drawing.empty()) << "the press moves nothing and paints nothing";
    pan.OnMove(MK_LBUTTON, POINT{200, 100});
    std::vector<double> w = view.Window();
    EXPECT_DOUBLE_EQ(w[0], start[0] - 100) << "the picture follows the pointer to the right";
    EXPECT_DOUBLE_EQ(w[2], start[2]);
    pan.OnLButtonUp(0, POINT{200, 100});
    EXPECT_EQ(view.drawing, (std::vector<std::string>{"fast", "full"})) << "the move fast, the release full";

    // Zoomed in four times: a pixel is a quarter unit and the window moves in whole units.
    view.set.GetViewPoint().SetViewWindow(-37.5, -37.5, 37.5, 37.5);
    const std::vector<double> zoomed = view.Window();
    pan.OnLButtonDown(MK_LBUTTON, POINT{150, 150});
    const struct {
        int32_t x;
        double shift;
    } steps[] = {{153, 0}, {155, -1}, {158, -2}, {170, -5}};
    for (const auto& step : steps) {
        pan.OnMove(MK_LBUTTON, POINT{step.x, 150});
        EXPECT_DOUBLE_EQ(view.Window()[0] - zoomed[0], step.shift) << step.x;
    }
    pan.OnLButtonUp(0, POINT{170, 150});
}

TEST(CameraZoom, TheBandEitherWayAndAClick)
{
    View view;
    MMouseZoom zoom(&view);
    std::vector<std::vector<double>> results;
    for (const auto& [from, to] : std::vector<std::pair<POINT, POINT>>{{{50, 60}, {150, 200}}, {{150, 200}, {50, 60}}}) {
        view.set.GetViewPoint().SetViewWindow(-150, -150, 150, 150);
        zoom.OnLButtonDown(MK_LBUTTON, from);
        zoom.OnMove(MK_LBUTTON, to);
        zoom.OnLButtonUp(0, to);
        results.push_back(view.Window());
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_NEAR(results[0][3] - results[0][2], 140, 1e-9) << "the taller side of the band";

    view.set.GetViewPoint().SetViewWindow(-150, -150, 150, 150);
    zoom.OnLButtonDown(MK_LBUTTON, POINT{80, 80});
    zoom.OnLButtonUp(0, POINT{80, 80});
    EXPECT_EQ(view.Window(), (std::vector<double>{-120, 120, -120, 120})) << "a click scales by 0.8 about the centre";
    EXPECT_GE(view.redraws, 3);
}

TEST(CameraWheelZoom, ANotchIsAFiftyPixelDragAboutThePointer)
{
    View view;
    MMouseZoomWheel wheel(&view);
    const POINT at{75, 150};
    // The model point under the pointer before and after.
    auto under = [&](POINT p) {
        const std::vector<double> w = view.Window();
        return std::vector<double>{w[0] + (w[1] - w[0]) * p.x / view.width, w[3] - (w[3] - w[2]) * p.y / view.height};
    };
    const std::vector<double> before = under(at);
    wheel.OnMouseWheel(0, 120, at);
    const std::vector<double> in = view.Window();
    // The step's factor f narrows the window to (1 + 1 / f) / 2 of its width.
    const double factor = 1 + 50.0 / view.height * 8;
    const double narrowed = 300 * (1 + 1 / factor) / 2;
    EXPECT_NEAR(in[1] - in[0], narrowed, 1e-4) << "away from the user zooms in";
    EXPECT_NEAR(under(at)[0], before[0], 1e-4);
    EXPECT_NEAR(under(at)[1], before[1], 1e-4);

    // The drag: upwards by 50 pixels gives the same step.
    view.set.GetViewPoint().SetViewWindow(-150, -150, 150, 150);
    wheel.OnLButtonDown(MK_LBUTTON, at);
    wheel.OnMove(MK_LBUTTON, POINT{at.x, at.y - 50});
    wheel.OnLButtonUp(0, POINT{at.x, at.y - 50});
    EXPECT_NEAR(view.Window()[1] - view.Window()[0], narrowed, 1e-4);

    // Towards the user by the reciprocal step.
    view.set.GetViewPoint().SetViewWindow(-150, -150, 150, 150);
    wheel.OnMouseWheel(0, -120, at);
    EXPECT_NEAR(view.Window()[1] - view.Window()[0], 300 * (1 + factor) / 2, 1e-4);
    MMOUSE::KillPendingWheelTimer(nullptr);
}

} // namespace

namespace {

// Two views share one rotation mode and each makes its own interaction over it: the mode's
// end leaves neither pointing at it.
TEST(CameraRotation, EveryInteractionOverTheModeLetsGoOfIt)
{
    View view;
    auto rotation = std::make_unique<MMouseRotation>(&view);
    MCameraInteractionRP first(rotation.get()), second(rotation.get());
    EXPECT_EQ(rotation->GetCameraInteraction(), &second);
    rotation.reset();
    EXPECT_EQ(first.GetRotationMode(), nullptr);
    EXPECT_EQ(second.GetRotationMode(), nullptr);
    first.End();
    first.SpinStep(100); // nothing to move, no freed mode touched
}

} // namespace
