// The main window on a real screen (a private Xvfb): it opens with its status bar, a status
// text posted from elsewhere shows in the first pane although the record changed before the
// loop ran, the progress messages show, fill and hide the bar in the third pane, and
// closing takes the window off the screen.
#include <gtest/gtest.h>

#include "platform/mfc/CWinApp.h"
#include "platform/tests/x11/XServer.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/window/Display.h"
#include "platform/win/window/Window.h"
#include "ui/mainframe/bars/MStatusBar.h"
#include "ui/mainframe/bars/MStatusInfo.h"
#include "ui/mainframe/MainFrame.h"

// Last: Xlib's macros (Status among them) would rename the program's own names.
#include "ui/mainframe/tests/x11/ScreenSupport.h"

namespace {

using screen_test::Mapped;
using screen_test::Pixel;

class App : public CWinApp {
public:
    App() : CWinApp(L"MainFrameScreenTest") {}
};

} // namespace

TEST(MainFrameScreen, OpensShowsPostedStatusAndProgressAndCloses)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    App app;
    CMainFrame* frame = screen_test::OpenMainFrame();
    ASSERT_NE(frame, nullptr);
    const HWND hwnd = frame->m_hWnd;
    MStatusBar* bar = frame->GetStatusBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->IsWindowVisible());

    MStatusInfo* record = MStatusInfo::GetInstance();
    ASSERT_NE(record, nullptr);
    record->DeliverText(L"Reading plate 1", true);
    record->m_text = L"rewritten meanwhile";
    EXPECT_TRUE(x11_test::PumpUntil([&] { return bar->GetPaneText(0) == CString(L"Reading plate 1"); }));

    CProgressCtrl& progress = bar->GetPaneExtra(MStatusBar::kProgressPane)->m_progress;
    const COLORREF green = RGB(0, 180, 0);
    progress.SetBarColor(green);
    frame->SendMessage(2024, 0, 0);
    frame->SendMessage(2025, 100, 0);
    CRect control;
    progress.GetWindowRect(&control);
    const POINT inProgress = control.CenterPoint();
    EXPECT_TRUE(x11_test::PumpUntil([&] { return x11_test::ScreenPixel(inProgress.x, inProgress.y) == Pixel(green); }))
        << "the full progress bar in its pane";
    frame->SendMessage(2026, 0, 0);
    bar->Invalidate();
    EXPECT_TRUE(x11_test::PumpUntil([&] { return x11_test::ScreenPixel(inProgress.x, inProgress.y) != Pixel(green); }))
        << "hidden again";

    frame->SendMessage(WM_CLOSE);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_TRUE(x11_test::PumpUntil([&] { return !Mapped(hwnd); }));
    hvn::win::PumpMessages();
}
