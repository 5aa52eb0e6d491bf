// The slice preview on a real screen (a private Xvfb): "Tools.Slice.Preview" on the main
// frame opens the window at the parts' lowest layer, and a click on its step-up button shows
// the next layer's height in the height edit.
#include <gtest/gtest.h>

#include <string>

#include "../../../../document/tests/DocumentFixture.h"
#include "machines/buildprep/preparation/SlicePreviewDialog.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/handlers/FrameServices.h"
// Xlib's macros (None among them) come after the program's headers.
#include "platform/tests/x11/XTestInput.h"
#include "ui/mainframe/tests/x11/ScreenSupport.h"

namespace {

std::wstring HeightText(HWND dialog)
{
    wchar_t text[64] = {};
    ::GetWindowTextW(::GetDlgItem(dialog, int(CDlgPreviewSlicer::IDC_HEIGHT)), text, 64);
    return text;
}

class SlicePreviewScreen : public doctest_support::DocumentTest {};

TEST_F(SlicePreviewScreen, TheCommandOpensThePreviewAndStepUpShowsTheNextLayer)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    hvn::win::ResetInputState();
    hvn::win::Prompter::SetResponder(nullptr);

    // A 1 mm cube standing 0.5 mm above the platform: layers of 0.1 mm from 0.5 mm.
    auto* part = new CorvanCore::Part(doctest_support::CubeMesh(100000, 0, 0, 50000));
    Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), part, false);

    CMainFrame* frame = screen_test::OpenMainFrame();
    ASSERT_NE(frame, nullptr);
    CWinApp* app = AfxGetApp();
    CWnd* mainBefore = app ? app->m_pMainWnd : nullptr;
    if (app)
        app->m_pMainWnd = frame;
    buildprep::InstallSlicePreview(true);

    frame->SendMessage(WM_COMMAND, 32973, 0);
    HWND dialog = nullptr;
    EXPECT_TRUE(x11_test::PumpUntil([&] {
        dialog = ::FindWindowW(nullptr, L"Slice Preview");
        return dialog && screen_test::Mapped(dialog);
    })) << "the preview did not open";
    if (dialog) {
        EXPECT_EQ(HeightText(dialog), L"0.5000");
        RECT r{};
        ::GetWindowRect(::GetDlgItem(dialog, int(CDlgPreviewSlicer::IDC_UP)), &r);
        x11_test::Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        EXPECT_TRUE(x11_test::PumpUntil([&] { return HeightText(dialog) == L"0.6000"; })) << HeightText(dialog);
        double height = 0;
        auto* preview = dynamic_cast<FrameTools::ISlicePreviewWindow*>(frame->GetToolWindow(FrameToolWindow::SlicePreview));
        ASSERT_NE(preview, nullptr);
        EXPECT_TRUE(preview->GetCurrentHeight(height));
        EXPECT_EQ(height, 60000.0);
    }

    buildprep::InstallSlicePreview(false);
    frame->DestroyWindow();
    if (app)
        app->m_pMainWnd = mainBefore;
    hvn::win::PumpMessages();
}

} // namespace
