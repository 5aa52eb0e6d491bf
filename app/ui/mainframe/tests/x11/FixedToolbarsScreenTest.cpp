// The frame's fixed toolbars on a real screen (a private Xvfb): the flow toolbar's step
// shows its image, and a click on the step through XTest runs the step command, which opens
// the step's sub-toolbar with its own images below the bar's row.
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/mfc/CWinApp.h"
#include "platform/tests/x11/XServer.h"
#include "platform/win/window/Display.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/tests/FrameTestSupport.h"
#include "ui/mainframe/toolbars/FixedToolbars.h"
#include "ui/mainframe/toolbars/FlowToolbar.h"

// Last: Xlib's macros would rename the program's own names.
#include "ui/mainframe/tests/x11/ScreenSupport.h"

#include <X11/extensions/XTest.h>

namespace {

using screen_test::Pixel;

// The strips are blended over the bar's face: a channel may be one off.
bool Near(unsigned long pixel, COLORREF c)
{
    const unsigned long want = Pixel(c);
    for (int shift : {0, 8, 16})
        if (std::abs(int((pixel >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 2)
            return false;
    return true;
}

class App : public CWinApp {
public:
    App() : CWinApp(L"FixedToolbarsScreenTest") {}
};

CPoint ButtonCentreOnScreen(CToolBar& bar, int index)
{
    CRect r;
    bar.SendMessage(TB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r));
    CPoint centre = r.CenterPoint();
    bar.ClientToScreen(&centre);
    return centre;
}

} // namespace

TEST(FixedToolbarsScreen, AStepShowsItsImageAndAClickOpensItsSubToolbar)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    ASSERT_NE(x11_test::Observer(), nullptr);
    hvn::win::ResetInputState();
    App app;
    frametest::EnglishResources english;
    ASSERT_NE(english.library, nullptr);
    CMainFrame* frame = screen_test::OpenMainFrame();
    ASSERT_NE(frame, nullptr);
    const HWND hwnd = frame->m_hWnd;
    CFlowToolbar* flow = FixedToolbars::FindFlowToolbar(*frame);
    ASSERT_NE(flow, nullptr);

    // The placeholder strip's second image: a green square.
    const int step = flow->CommandToIndex(FixedToolbars::kPlatformStep);
    const CPoint onStep = ButtonCentreOnScreen(*flow, step);
    EXPECT_TRUE(x11_test::PumpUntil(
        [&] { return Near(x11_test::ScreenPixel(onStep.x, onStep.y), RGB(40, 160, 40)); }))
        << "the step's image at " << onStep.x << "," << onStep.y;

    CSimpleToolbar* sub = flow->GetSubToolbar(FixedToolbars::kPlatformStep);
    ASSERT_NE(sub, nullptr);
    ASSERT_FALSE(sub->IsWindowVisible());
    Display* d = x11_test::Observer();
    XTestFakeMotionEvent(d, -1, onStep.x, onStep.y, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XFlush(d);
    EXPECT_TRUE(x11_test::PumpUntil([&] { return sub->IsWindowVisible() != FALSE; })) << "the click ran the step";

    // Its first button shows an image of its own strip where the bar's separator was.
    const CPoint onSubButton = ButtonCentreOnScreen(*sub, 0);
    CRect bar;
    flow->GetWindowRect(&bar);
    EXPECT_TRUE(bar.PtInRect(onSubButton));
    const unsigned long face = Pixel(GetSysColor(COLOR_BTNFACE));
    EXPECT_TRUE(x11_test::PumpUntil([&] { return x11_test::ScreenPixel(onSubButton.x, onSubButton.y) != face; }))
        << "an image on the sub-toolbar";

    frame->SendMessage(WM_CLOSE);
    EXPECT_FALSE(IsWindow(hwnd));
    hvn::win::PumpMessages();
}
