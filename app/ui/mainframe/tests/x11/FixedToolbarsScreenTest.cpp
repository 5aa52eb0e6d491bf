// The frame's fixed toolbars on a real screen (a private Xvfb): the flow toolbar's step
// shows its image, and a click on the step through XTest runs the step command, which opens
// the step's sub-toolbar with its own images below the bar's row; the captions are drawn.
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/mfc/CWinApp.h"
#include "platform/tests/x11/XServer.h"
#include "platform/win/window/Display.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/tests/FrameTestSupport.h"
#include "ui/mainframe/tests/PictureCheck.h"
#include "ui/mainframe/toolbars/FixedToolbars.h"
#include "ui/controlkit/toolbars/FlowToolbar.h"

// Last: Xlib's macros would rename the program's own names.
#include "ui/mainframe/tests/x11/ScreenSupport.h"

#include <X11/extensions/XTest.h>

namespace {

using screen_test::Pixel;

class App : public CWinApp {
public:
    App() : CWinApp(L"FixedToolbarsScreenTest") {}
};

// The screen's pixels in a rectangle, row by row.
std::vector<unsigned long> ScreenArea(const CRect& r)
{
    std::vector<unsigned long> pixels;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            pixels.push_back(x11_test::ScreenPixel(x, y));
    return pixels;
}

CPoint ButtonCentreOnScreen(CToolBar& bar, int index)
{
    CRect r;
    bar.SendMessage(TB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r));
    CPoint centre = r.CenterPoint();
    bar.ClientToScreen(&centre);
    return centre;
}

} // namespace

// The program's frame on the screen with the English texts and images.
class FixedToolbarsScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
        ASSERT_NE(x11_test::Observer(), nullptr);
        hvn::win::ResetInputState();
        ASSERT_NE(english.library, nullptr);
        frame = screen_test::OpenMainFrame();
        ASSERT_NE(frame, nullptr);
        hwnd = frame->m_hWnd;
        flow = FixedToolbars::FindFlowToolbar(*frame);
        ASSERT_NE(flow, nullptr);
    }
    void TearDown() override
    {
        // The frame deletes itself when its window goes.
        if (hwnd && IsWindow(hwnd))
            SendMessageW(hwnd, WM_CLOSE, 0, 0);
        hvn::win::PumpMessages();
    }

    App app;
    frametest::EnglishResources english;
    CMainFrame* frame = nullptr;
    HWND hwnd = nullptr;
    CFlowToolbar* flow = nullptr;
};

TEST_F(FixedToolbarsScreen, AStepShowsItsImageAndAClickOpensItsSubToolbar)
{

    // The step's picture from the composed strip: a picture, not a flat square.
    const int step = flow->CommandToIndex(FixedToolbars::kPlatformStep);
    const CPoint onStep = ButtonCentreOnScreen(*flow, step);
    const CRect picture(onStep.x - 20, onStep.y - 20, onStep.x + 20, onStep.y + 20);
    EXPECT_TRUE(x11_test::PumpUntil([&] { return frametest::LooksLikeAPicture(ScreenArea(picture)); }))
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

    // Its first button shows an image of its own strip where the bar's separator was; the
    // image sits at the button's left, its caption beside it.
    CRect first;
    sub->SendMessage(TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    CPoint onSubButton(first.left + 3 + sub->GetImageSize() / 2, first.CenterPoint().y);
    sub->ClientToScreen(&onSubButton);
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

// Captions are drawn in the text colour: below a flow step's image, beside a sub-toolbar
// button's image; a button without a caption shows none.
TEST_F(FixedToolbarsScreen, CaptionsAreDrawnBelowOrBesideTheImages)
{
    // Wide enough for the whole flow: the screen's black background would read as text.
    frame->SetWindowPos(nullptr, 0, 0, 1280, 600, SWP_NOZORDER | SWP_NOACTIVATE);
    frame->RecalcLayout();
    // The bar grows by the open sub-toolbar: the buttons after it stay on the bar.
    flow->ShowSubToolbar(FixedToolbars::kPlatformStep, true);
    CSimpleToolbar* sub = flow->GetSubToolbar(FixedToolbars::kPlatformStep);
    ASSERT_NE(sub, nullptr);
    const COLORREF ink = GetSysColor(COLOR_BTNTEXT);

    // The part of a button where its caption goes, on the screen.
    const auto captionArea = [](CSimpleToolbar& bar, UINT command, bool beside) {
        CRect r;
        bar.SendMessage(TB_GETRECT, command, reinterpret_cast<LPARAM>(&r));
        // Inside the face's edges, which a lit button draws dark.
        r.DeflateRect(2, 2);
        if (beside)
            r.left += 1 + bar.GetImageSize();
        else
            r.top += 1 + bar.GetImageSize();
        bar.ClientToScreen(&r);
        return r;
    };
    const struct {
        CSimpleToolbar* bar;
        UINT command;
        bool beside;
        bool captioned;
    } cases[] = {
        {flow, FixedToolbars::kPlatformStep, false, true}, // "Platform"
        {flow, FixedToolbars::kBuildCommand, false, true}, // "Build"
        {sub, 38574, true, true},                          // "New"
        {sub, 40534, true, true},                          // "Save"
        {sub, 33387, true, true},                          // "Machine"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const CRect area = captionArea(*c.bar, c.command, c.beside);
        CRect onScreen;
        c.bar->GetWindowRect(&onScreen);
        ASSERT_TRUE(onScreen.PtInRect(area.TopLeft()) && onScreen.PtInRect(area.BottomRight() - CSize(1, 1)))
            << "the button lies on its bar";
        if (c.captioned) {
            EXPECT_TRUE(x11_test::PumpUntil([&] { return screen_test::CountPixels(area, ink, 96) >= 8; }));
        } else {
            // Drawn in the same pass as the captions before it. Without a caption the image
            // sits in the middle of the button: no ink on either side of it.
            CRect button;
            c.bar->SendMessage(TB_GETRECT, c.command, reinterpret_cast<LPARAM>(&button));
            button.DeflateRect(2, 2);
            c.bar->ClientToScreen(&button);
            const int size = c.bar->GetImageSize();
            const int imageLeft = button.left - 2 + (button.Width() + 4 - size) / 2;
            const CRect left(button.left, button.top, imageLeft, button.bottom);
            const CRect right(imageLeft + size, button.top, button.right, button.bottom);
            EXPECT_EQ(screen_test::CountPixels(left, ink, 96) + screen_test::CountPixels(right, ink, 96), 0);
        }
    }
}

// The white look fills the bar with white and draws every unlit button lit; the classic look
// fills it with the button face and leaves them flat.
TEST_F(FixedToolbarsScreen, TheWhiteLookLightsTheButtonsAndTheClassicLookKeepsThemFlat)
{
    Display* d = x11_test::Observer();
    XTestFakeMotionEvent(d, -1, 1279, 1023, CurrentTime);
    XFlush(d);
    frame->SetWindowPos(nullptr, 0, 0, 1280, 600, SWP_NOZORDER | SWP_NOACTIVATE);
    frame->RecalcLayout();
    // Inside a button's edge, off its image.
    const auto inside = [&](UINT command) {
        CRect r;
        flow->SendMessage(TB_GETRECT, command, reinterpret_cast<LPARAM>(&r));
        CPoint at(r.left + 2, r.top + 2);
        flow->ClientToScreen(&at);
        return at;
    };
    // A connector is disabled: never lit, it shows the bar's background.
    const CPoint background = inside(CFlowToolbar::kFirstSpacerId + 1);
    const CPoint face = inside(FixedToolbars::kPlatformStep);
    const COLORREF white = RGB(255, 255, 255), buttonFace = GetSysColor(COLOR_BTNFACE);
    EXPECT_FALSE(flow->IsClassicLook());
    for (bool classic : {false, true}) {
        SCOPED_TRACE(classic ? "classic" : "white");
        flow->SetClassicLook(classic);
        EXPECT_EQ(flow->GetBackgroundColour(), classic ? buttonFace : white);
        flow->UpdateWindow();
        EXPECT_TRUE(x11_test::PumpUntil([&] {
            return x11_test::ScreenPixel(background.x, background.y) == Pixel(flow->GetBackgroundColour());
        })) << "the bar's background";
        const auto lit = [&] {
            const unsigned long pixel = x11_test::ScreenPixel(face.x, face.y);
            return pixel != Pixel(white) && pixel != Pixel(buttonFace);
        };
        EXPECT_TRUE(x11_test::PumpUntil([&] { return lit() != classic; })) << "the unlit step's face";
    }
}

// The flow toolbar spans the frame: its banner shows at the bar's right end, and the bar
// follows the frame when it widens.
TEST_F(FixedToolbarsScreen, TheBannerShowsAtTheRightEndOfTheBarAndFollowsTheFrame)
{
    ASSERT_NE(flow->GetBanner(), nullptr);
    for (int width : {1200, 1270}) {
        SCOPED_TRACE(width);
        frame->SetWindowPos(nullptr, 0, 0, width, 600, SWP_NOZORDER | SWP_NOACTIVATE);
        frame->RecalcLayout();
        CRect bar, banner;
        flow->GetWindowRect(&bar);
        flow->GetBanner()->GetWindowRect(&banner);
        EXPECT_EQ(banner.right, bar.right - CFlowToolbar::kBannerMargin);
        // The banner's picture and name, not a flat plate.
        EXPECT_TRUE(x11_test::PumpUntil([&] { return frametest::LooksLikeAPicture(ScreenArea(banner)); }))
            << "the banner at " << banner.left << "," << banner.top;
    }
}

// A step the pointer rests on shows its tip on the screen.
TEST_F(FixedToolbarsScreen, AStepThePointerRestsOnShowsItsTip)
{
    const CPoint onStep = ButtonCentreOnScreen(*flow, flow->CommandToIndex(FixedToolbars::kPlatformStep));
    Display* d = x11_test::Observer();
    XTestFakeMotionEvent(d, -1, onStep.x, onStep.y, CurrentTime);
    XFlush(d);
    HWND tips = nullptr;
    EXPECT_TRUE(x11_test::PumpUntil([&] {
        tips = reinterpret_cast<HWND>(flow->SendMessage(TB_GETTOOLTIPS));
        return tips && IsWindowVisible(tips) && screen_test::Mapped(tips);
    })) << "the tip after the hover delay";
    wchar_t text[64] = {};
    if (tips)
        GetWindowTextW(tips, text, 64);
    EXPECT_STREQ(text, L"Platform");
    XTestFakeMotionEvent(d, -1, 1279, 1023, CurrentTime);
    XFlush(d);
}
