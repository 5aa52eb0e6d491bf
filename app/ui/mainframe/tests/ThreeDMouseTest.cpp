// The 3D mouse: the driver link, the events it decodes and the camera moves they make.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/geometry/transforms/ViewMapping.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/ViewPoint.h"
#include "platform/mfc/CDocView.h"
#include "platform/win/window/Window.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/windows/ThreeDMouse.h"
#include "ui/mainframe/tests/FrameTestSupport.h"
#include "ui/mainframe/windows/ThreeDMouseNavigation.h"

namespace {

// A view with a known scale: 2000 units across 400 pixels make 5 units per pixel, the base of the
// expected shifts in the pan case.
class FakeView : public CorvanCore::DataSetView {
public:
    FakeView()
    {
        viewPoint.SetViewportRect(0, 0, 400, 400);
        viewPoint.SetViewWindow(-1000, -1000, 1000, 1000);
    }
    CorvanCore::DataSet* GetDataSet() override { return nullptr; }
    CorvanCore::ViewPoint& GetViewPoint() override { return viewPoint; }
    void RequestRedraw() override { ++redraws; }
    void RequestOverlayRedraw() override {}
    // Returns the first four of six values. Entries 0 and 1 bound the window in x, 2 and 3 in y,
    // so their differences give its size and their means its centre.
    std::array<double, 4> Window() const
    {
        double w[6];
        viewPoint.GetViewWindow(w);
        return {w[0], w[1], w[2], w[3]};
    }
    CorvanCore::ViewPoint viewPoint;
    int redraws = 0;
};

// The result of RegisterClassW is not checked: when a later test uses the same name, the class
// already exists and the window is created from it.
HWND MakeWindow(const wchar_t* className)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = className;
    RegisterClassW(&wc);
    return CreateWindowExW(0, className, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

// A running driver and a client window of the program.
class ThreeDMouse : public ::testing::Test {
protected:
    ~ThreeDMouse() override
    {
        // The driver is null if the test never started one or has already destroyed it itself.
        if (driver)
            DestroyWindow(driver);
        DestroyWindow(client);
    }
    // The driver is recognised by its window class, so an empty window of that class is enough for
    // Init3DMouse to make a link.
    void StartDriver() { driver = MakeWindow(kThreeDMouseDriverClass); }
    // The command messages the driver has received, taken from its queue.
    std::vector<std::pair<WPARAM, LPARAM>> DriverCommands(const ThreeDMouseLink& link)
    {
        std::vector<std::pair<WPARAM, LPARAM>> out;
        MSG msg;
        // The command message is both the lower and the upper limit of the filter, so other
        // messages stay in the queue, and PM_REMOVE makes a second call return only newer
        // commands.
        while (PeekMessageW(&msg, driver, link.commandMessage, link.commandMessage, PM_REMOVE))
            out.emplace_back(msg.wParam, msg.lParam);
        return out;
    }
    HWND client = MakeWindow(L"CorvanTestClient");
    HWND driver = nullptr;
};

} // namespace

TEST_F(ThreeDMouse, NoDriverNoLink)
{
    EXPECT_EQ(Init3DMouse(client), nullptr);
    EXPECT_FALSE(Post3DMouseCommand(nullptr, kThreeDMouseSetRate, 250));
    ThreeDMouseEvent event;
    // The message is a real motion message, so the result of 0 comes from the missing link and not
    // from an unknown number.
    EXPECT_EQ(Decode3DMouseEvent(nullptr, client, RegisterWindowMessageW(L"MotionEvent"), 1, 0, event), 0);
}

TEST_F(ThreeDMouse, TheDriverLearnsTheClientAndTakesCommands)
{
    StartDriver();
    ThreeDMouseLink* link = Init3DMouse(client);
    ASSERT_NE(link, nullptr);
    // RegisterWindowMessageW gives the same number for the same name everywhere in a session,
    // which is how driver and program agree on their messages.
    EXPECT_EQ(link->motionMessage, RegisterWindowMessageW(L"MotionEvent"));
    EXPECT_EQ(link->commandMessage, RegisterWindowMessageW(L"CommandEvent"));
    EXPECT_TRUE(Post3DMouseCommand(link, kThreeDMouseSetRate, 250));
    // Init3DMouse posts the registration itself, so it comes before the rate that the test sends.
    const std::vector<std::pair<WPARAM, LPARAM>> expected = {
        {kThreeDMouseRegisterClient, reinterpret_cast<LPARAM>(client)}, {kThreeDMouseSetRate, 250}};
    EXPECT_EQ(DriverCommands(*link), expected);
    // The driver has gone: nothing to post to.
    DestroyWindow(driver);
    // Set to null so that the fixture does not destroy the window a second time.
    driver = nullptr;
    EXPECT_FALSE(Post3DMouseCommand(link, kThreeDMouseSetRate, 250));
}

TEST_F(ThreeDMouse, MotionFieldsAreSignedElevenElevenAndTenBits)
{
    StartDriver();
    ThreeDMouseLink* link = Init3DMouse(client);
    ASSERT_NE(link, nullptr);
    // Each parameter packs three fields: bits 0 to 10, 11 to 21 and 22 to 31, wParam for axes 1 to
    // 3 and lParam for 4 to 6. The top bit of a field is its sign. In eleven bits 0x7FF is -1,
    // 0x400 is -1024 and 0x7FE is -2; in ten bits 0x200 is -512 and 0x1FF is 511.
    const struct {
        uint64_t wParam, lParam;
        int32_t axes[6];
    } cases[] = {
        {0x7FF, 0, {-1, 0, 0, 0, 0, 0}},
        {0x3FF, 0, {1023, 0, 0, 0, 0, 0}},
        {0x400, 0, {-1024, 0, 0, 0, 0, 0}},
        {0xFFFFFFFF000003FFull, 0, {1023, 0, 0, 0, 0, 0}}, // above bit 31: not looked at
        {uint64_t(0x7FF) << 11, uint64_t(0x1FF) << 22, {0, -1, 0, 0, 0, 511}},
        {uint64_t(0x200) << 22, uint64_t(5) | uint64_t(0x7FE) << 11, {0, 0, -512, 5, -2, 0}},
    };
    for (const auto& c : cases) {
        ThreeDMouseEvent event;
        ASSERT_EQ(Decode3DMouseEvent(link, client, link->motionMessage, WPARAM(c.wParam), LPARAM(c.lParam), event),
                  ThreeDMouseEvent::kMotion);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(event.axes[i], c.axes[i]) << std::hex << c.wParam << " axis " << i + 1;
        EXPECT_EQ(event.period, 60);
        EXPECT_EQ(event.window, client);
    }
    ThreeDMouseEvent event;
    // The same parameter is sent with three messages, so only the message number decides the kind
    // of event, and the button data arrives unchanged.
    EXPECT_EQ(Decode3DMouseEvent(link, client, link->buttonPressMessage, 6, 0, event), ThreeDMouseEvent::kButtonPress);
    EXPECT_EQ(event.buttonData, WPARAM(6));
    EXPECT_EQ(Decode3DMouseEvent(link, client, link->buttonReleaseMessage, 6, 0, event),
              ThreeDMouseEvent::kButtonRelease);
    EXPECT_EQ(Decode3DMouseEvent(link, client, WM_MOUSEMOVE, 6, 0, event), 0);
}

TEST(ThreeDMouseNavigation, ZoomPanAndRotation)
{
    // The scale is the new window width over the old one: a z motion of 400 narrows 2000 units to
    // about 1904.8, one of -400 widens them to about 2105.3. The shifts are the new window centre,
    // which moves against the motion: 40 in x gives -5, -80 in y gives 10.
    const struct {
        float t[3], r[3];
        double scale, shiftX, shiftY;
        bool rotates;
    } cases[] = {
        {{0, 0, 400}, {0, 0, 0}, 20.0 / 21.0, 0, 0, false},
        {{0, 0, -400}, {0, 0, 0}, 20.0 / 19.0, 0, 0, false},
        // 40 device units are one pixel of a 2000-unit window on 400 pixels: 5 units.
        {{40, -80, 300}, {0, 0, 0}, 1.0, -5, 10, false},
        {{0, 0, 0}, {0, 0, 2}, 1.0, 0, 0, true},
    };
    for (const auto& c : cases) {
        FakeView view;
        ThreeDMouseMotion motion;
        std::copy(c.t, c.t + 3, motion.translation);
        std::copy(c.r, c.r + 3, motion.rotation);
        double before[3];
        view.viewPoint.GetAngles(before[0], before[1], before[2]);
        // The expected rotation is built from a copy of the matrix taken before the motion; after
        // the motion the view would already be turned.
        MMTransformMatrix turned = view.viewPoint.GetRotationMatrix();
        turned.RotateXYZ(c.r[0], c.r[1], c.r[2]);
        ApplyThreeDMouseMotion(view, motion);
        const auto w = view.Window();
        EXPECT_NEAR(w[1] - w[0], 2000 * c.scale, 1e-6);
        EXPECT_NEAR(w[3] - w[2], 2000 * c.scale, 1e-6);
        EXPECT_NEAR((w[0] + w[1]) / 2, c.shiftX, 1e-9);
        EXPECT_NEAR((w[2] + w[3]) / 2, c.shiftY, 1e-9);
        double a[3];
        view.viewPoint.GetAngles(a[0], a[1], a[2]);
        if (c.rotates) { // the camera turned about its z axis: the angles of the turned rotation
            double e[3];
            ExtractRotationAngles(turned, e[0], e[1], e[2]);
            // Angles that differ by a full turn are equal, so the difference is reduced to the
            // range from -180 to 180 first: 359 against -1 gives 0.
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(std::remainder(a[i] - e[i], 360.0), 0.0, 1e-9);
        } else {
            // Compared exactly, since a motion without rotation must leave the angles alone and
            // not compute them anew with rounding.
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(a[i], before[i]);
        }
        EXPECT_EQ(view.redraws, 1);
    }
}

TEST_F(ThreeDMouse, QueuedMotionsMakeOneCameraChangeAndOneRedraw)
{
    StartDriver();
    ThreeDMouseLink* link = Init3DMouse(client);
    ASSERT_NE(link, nullptr);
    for (int i = 0; i < 3; ++i)
        PostMessageW(client, link->motionMessage, WPARAM(100u << 22), 0); // a zoom each, outdated
    // A message of another kind behind the motions shows that only motions are taken out of the
    // queue.
    PostMessageW(client, WM_USER, 0, 0);
    FakeView view;
    // In ten bits -400 is 1024 - 400 = 624. As that is 512 or more, the sign bit is set and the
    // decoder reads it back as -400.
    const WPARAM handled = WPARAM(uint32_t(-400) & 0x3FF) << 22; // tz -400
    EXPECT_TRUE(HandleThreeDMouseMessage(link, client, link->motionMessage, handled, 0, &view));
    EXPECT_EQ(view.redraws, 1);
    const auto w = view.Window();
    // The width follows from -400 alone. Had the three queued motions of 100 been added, the sum
    // would be -100 and the window narrower than this.
    EXPECT_NEAR(w[1] - w[0], 2000 * 20.0 / 19.0, 1e-6);
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, client, link->motionMessage, link->motionMessage, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessageW(&msg, client, 0, 0, PM_REMOVE)); // other messages stay
    EXPECT_EQ(msg.message, UINT(WM_USER));
    // Not a motion: nothing moves.
    EXPECT_FALSE(HandleThreeDMouseMessage(link, client, link->buttonPressMessage, 1, 0, &view));
    EXPECT_EQ(view.redraws, 1);
}

namespace {

// SetActiveView takes a CView, while the camera and the redraw count belong to the FakeView half,
// so the test view has to be both.
class MotionView : public CView, public FakeView {
public:
    CorvanCore::DataSet* GetDataSet() override { return nullptr; }
};

} // namespace

TEST_F(ThreeDMouse, TheMainWindowMovesItsActiveView)
{
    // The driver must exist before the frame is created, because the frame looks for it while its
    // window is being made.
    StartDriver();
    frametest::HelpApp app;
    frametest::Host host;
    frametest::RecordingServices services;
    MainFrameHooks::InstallFrameHost(&host);
    FrameHandling::InstallFrameServices(&services);
    // Made with new and never deleted here, as an MFC frame window deletes itself when its window
    // is destroyed.
    auto* frame = new CMainFrame;
    ASSERT_TRUE(frame->Create(nullptr, L"Corvan", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 480)));
    // The frame made the link with its window and asked the driver for its rate.
    const UINT command = RegisterWindowMessageW(L"CommandEvent");
    std::vector<std::pair<WPARAM, LPARAM>> told;
    MSG msg;
    // Reads the queue directly, because the frame keeps the link to itself and DriverCommands
    // would need it.
    while (PeekMessageW(&msg, driver, command, command, PM_REMOVE))
        told.emplace_back(msg.wParam, msg.lParam);
    const std::vector<std::pair<WPARAM, LPARAM>> expected = {
        {kThreeDMouseRegisterClient, reinterpret_cast<LPARAM>(frame->m_hWnd)}, {kThreeDMouseSetRate, 250}};
    EXPECT_EQ(told, expected);

    MotionView view;
    frame->SetActiveView(&view, FALSE);
    const UINT motion = RegisterWindowMessageW(L"MotionEvent");
    PostMessageW(frame->m_hWnd, motion, WPARAM(100u << 22), 0);
    // SendMessage goes straight to the window procedure, so the motion of 100 is still in the
    // queue when this one is handled, and has to be dropped by it.
    frame->SendMessage(motion, WPARAM(400u << 22), 0); // tz 400
    EXPECT_EQ(view.redraws, 1);
    const auto w = view.Window();
    EXPECT_NEAR(w[1] - w[0], 2000 * 20.0 / 21.0, 1e-6);
    EXPECT_FALSE(PeekMessageW(&msg, frame->m_hWnd, motion, motion, PM_NOREMOVE));

    // The view is a local object, so the frame must let go of it before its window is destroyed.
    // The services and the host are removed last, when the frame no longer needs them.
    frame->SetActiveView(nullptr, FALSE);
    frame->DestroyWindow();
    FrameHandling::InstallFrameServices(nullptr);
    MainFrameHooks::InstallFrameHost(nullptr);
}
