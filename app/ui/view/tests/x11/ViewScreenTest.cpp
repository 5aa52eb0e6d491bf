// The view on a real screen (a private Xvfb): the software back-end's picture reaches the
// screen, and a right click and a right drag through XTest reach the mouse manager, the
// click as the context menu and the drag as a rotation that ends at the release; the wheel
// and the camera drags with their keys reach it though another window has the focus.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "../ViewTestSupport.h"
#include "platform/tests/x11/XServer.h"
#include "platform/tests/x11/XTestInput.h"
#include "platform/win/window/Display.h"
#include "platform/win/window/Input.h"
#include "ui/view/CorvanView.h"

namespace {

struct Camera : CorvanCore::ICameraInteraction {
    int state = Idle;
    int ends = 0;
    int GetState() const override { return state; }
    void StartSpin(uint32_t, POINT) override {}
    void Step(uint32_t) override {}
    void End() override
    {
        state = Idle;
        ++ends;
    }
};

// Records what the view passes on. Presses of the right button go to presses, the Bound handlers
// write to wheels and bound, and the test bodies read these lists once their waits are over.
struct Mouse : CorvanCore::IMouseManager {
    std::vector<std::string> presses;
    // Borrowed pointer to the interaction that CreateCameraInteraction gave away. It is null until
    // that call and valid only while the receiver keeps the object.
    Camera* camera = nullptr;
    // False from each right press until a move with the right button held, which is what tells the
    // click from the drag in the first test.
    bool moved = false;
    std::unique_ptr<CorvanCore::ICameraInteraction> CreateCameraInteraction() override
    {
        auto made = std::make_unique<Camera>();
        camera = made.get();
        return made;
    }
    bool PointerMovedSincePress() const override { return moved; }
    void OnRButtonDown(uint32_t, POINT) override
    {
        moved = false;
        presses.push_back("rdown");
    }
    void OnRButtonUp(uint32_t, POINT) override { presses.push_back("rup"); }
    bool BoundMouseWheel(uint32_t flags, int16_t delta, POINT point) override
    {
        // The wheel handler answers true and the two button handlers below answer false, yet all
        // three record the event first, so the lists fill whatever the answer.
        wheels.push_back({flags, delta, point});
        return true;
    }
    bool BoundMButtonDown(uint32_t flags, POINT point) override
    {
        // A button press has no wheel delta, hence the 0.
        bound.push_back({flags, 0, point});
        return false;
    }
    bool BoundRButtonDown(uint32_t flags, POINT point) override
    {
        bound.push_back({flags, 0, point});
        return false;
    }
    struct Event {
        uint32_t flags;
        int16_t delta;
        POINT point;
    };
    std::vector<Event> wheels, bound;
    void OnMouseMove(uint32_t flags, POINT) override
    {
        if (flags & MK_RBUTTON) {
            moved = true;
            // Plays the part of a camera mode that began to rotate. The state must leave Idle here
            // for the release to have a rotation to end. It needs the pointer from
            // CreateCameraInteraction.
            camera->state = Camera::Rotating;
        }
    }
};

// Counts context menus and still hands each to the base class, so the view behaves as usual. The
// count depends on the message map entry below, which routes the message to this class first.
class MenuView : public CCorvanView {
public:
    int contextMenus = 0;
    void OnContextMenu(CWnd* wnd, CPoint point)
    {
        ++contextMenus;
        CCorvanView::OnContextMenu(wnd, point);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(MenuView, CCorvanView)
ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

bool Mapped(HWND top)
{
    // IsViewable asks for more than a mapped window: its ancestors must be mapped too. A window
    // without an X id yet gives false before any request is sent.
    XWindowAttributes a{};
    const ::Window xid = ::Window(hvn::win::DisplayWindowOf(top));
    return xid && XGetWindowAttributes(x11_test::Observer(), xid, &a) && a.map_state == IsViewable;
}

} // namespace

TEST(ViewScreen, ThePictureShowsAndRightClicksAndDragsReachTheModes)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    ASSERT_NE(x11_test::Observer(), nullptr);
    hvn::win::ResetInputState();
    // Declared before the rig, so it outlives the view, which the rig's destructor deletes along
    // with the window.
    Mouse mouse;
    auto* view = new MenuView;
    viewtest::ViewRig rig(true, view);
    ASSERT_TRUE(x11_test::PumpUntil([&] { return Mapped(view->m_hWnd); }));
    rig.Paint();
    // The background of TestPreferences, green 64 of 255, as the screen shows it.
    constexpr unsigned long kClear = 0x004000;
    EXPECT_TRUE(x11_test::PumpUntil([&] {
        // The triangle's centroid: (40 + 280 + 160) / 3 = 160 across and (40 + 40 + 200) / 3 = 93
        // down. Ruling out 0 as well keeps a still black screen from passing. The two corner
        // samples lie at y = 238, below the triangle's tip at 200.
        const unsigned long centroid = x11_test::ScreenPixel(160, 93);
        return centroid != kClear && centroid != 0 && x11_test::ScreenPixel(2, viewtest::kH - 2) == kClear &&
               x11_test::ScreenPixel(viewtest::kW - 2, viewtest::kH - 2) == kClear;
    })) << "the triangle over the background";

    Display* d = x11_test::Observer();
    XTestFakeMotionEvent(d, -1, 100, 120, CurrentTime);
    XTestFakeButtonEvent(d, 3, True, CurrentTime);
    XTestFakeButtonEvent(d, 3, False, CurrentTime);
    // The fake events wait in Xlib's buffer until it is flushed.
    XFlush(d);
    EXPECT_TRUE(x11_test::PumpUntil([&] { return view->contextMenus == 1; })) << "a right click";
    // Read without a further wait, so both calls must have come by the time the menu is counted.
    EXPECT_EQ(mouse.presses, (std::vector<std::string>{"rdown", "rup"}));

    // Away from the click, so that the press does not make a double click of it.
    XTestFakeMotionEvent(d, -1, 60, 150, CurrentTime);
    XTestFakeButtonEvent(d, 3, True, CurrentTime);
    XTestFakeMotionEvent(d, -1, 150, 140, CurrentTime);
    XTestFakeButtonEvent(d, 3, False, CurrentTime);
    XFlush(d);
    // Two entries from the click and two from the drag make four.
    EXPECT_TRUE(x11_test::PumpUntil([&] { return mouse.presses.size() == 4; })) << "a right drag: " << mouse.presses.size();
    // One end over both gestures: the drag ended its rotation once and the click ended nothing.
    // The menu count likewise stays at the click's 1.
    EXPECT_EQ(mouse.camera->ends, 1);
    EXPECT_EQ(view->contextMenus, 1);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST(ViewScreen, TheWheelAndTheCameraDragsReachTheViewUnderThePointerWhateverHasTheFocus)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    hvn::win::ResetInputState();
    Mouse mouse;
    auto* view = new MenuView;
    viewtest::ViewRig rig(true, view);
    // Another top-level window beside the view holds the focus.
    CWnd other;
    // It starts at x = 400, clear of the 320 pixel wide view, so it covers neither the picture nor
    // the pointer positions used below.
    ASSERT_TRUE(other.CreateEx(0, nullptr, L"other", WS_POPUP | WS_VISIBLE, CRect(400, 0, 500, 100), nullptr, 0));
    ASSERT_TRUE(x11_test::PumpUntil([&] { return Mapped(view->m_hWnd) && Mapped(other.m_hWnd); }));
    other.SetFocus();
    ASSERT_EQ(::GetFocus(), other.m_hWnd);
    // The triangle's silhouette on the view's background, read back from the screen.
    rig.Paint();
    x11_test::Box triangle;
    EXPECT_TRUE(x11_test::PumpUntil([&] {
        triangle = x11_test::Silhouette(x11_test::ReadScreen(0, 0, viewtest::kW, viewtest::kH), 0x004000);
        return triangle.Width() > 0;
    }));
    EXPECT_GT(triangle.left, 0);
    EXPECT_LT(triangle.right, viewtest::kW);
    EXPECT_GT(triangle.Height(), 10);

    x11_test::Wheel(120, 100, 1);
    x11_test::Wheel(130, 110, -2, x11_test::kControl);
    // One notch up and two down arrive as three separate events, so index 2 is the last notch with
    // Control.
    ASSERT_TRUE(x11_test::PumpUntil([&] { return mouse.wheels.size() == 3; })) << mouse.wheels.size();
    EXPECT_EQ(mouse.wheels[0].delta, WHEEL_DELTA);
    // The view is a popup at the screen's origin, so screen and client coordinates agree here.
    EXPECT_EQ(mouse.wheels[0].point.x, 120);
    EXPECT_EQ(mouse.wheels[0].point.y, 100);
    EXPECT_EQ(mouse.wheels[0].flags & MK_CONTROL, 0u);
    EXPECT_EQ(mouse.wheels[2].delta, -WHEEL_DELTA);
    EXPECT_NE(mouse.wheels[2].flags & MK_CONTROL, 0u);

    // The pan drags: the middle button, and the right one with Shift.
    x11_test::Drag(x11_test::kMiddle, 100, 100, 200, 100);
    x11_test::Drag(x11_test::kRight, 100, 150, 200, 150, x11_test::kShift);
    // Both presses are recorded before the last release is handled, so the wait also asks for the
    // capture to be gone.
    ASSERT_TRUE(x11_test::PumpUntil([&] { return mouse.bound.size() == 2 && GetCapture() == nullptr; }))
        << mouse.bound.size();
    // Masking with both flags and comparing with one proves that Shift was not reported.
    EXPECT_EQ(mouse.bound[0].flags & (MK_MBUTTON | MK_SHIFT), uint32_t(MK_MBUTTON));
    EXPECT_EQ(mouse.bound[1].flags & (MK_RBUTTON | MK_SHIFT), uint32_t(MK_RBUTTON | MK_SHIFT));
    EXPECT_EQ(mouse.bound[1].point.x, 100);
    EXPECT_EQ(mouse.bound[1].point.y, 150);
    other.DestroyWindow();
}
