// The offset and extrude tools as a person reaches them: the offset command (32975) on the
// selected part shows the offset window, its OK clicked on the screen offsets the whole part
// as one undo step and hides the window; the extrude command (32893) shows the extrude
// window, whose Cancel hides it. The view's JPEG command (33670) shows the picture dialog,
// where a path typed on the keyboard and OK clicked write the picture at the view's size.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "AppScreenHarness.h"

#include "model/operations/manager/OperationManager.h"
#include "platform/win/window/Input.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "tools/modification/mesh/ExtrudeDialog.h"
#include "tools/modification/JpegImageDialog.h"
#include "tools/modification/mesh/OffsetDialog.h"

using app_screen::AppScreenHarness;

using app_screen::Centre;
using app_screen::UndoSteps;
using app_screen::LastKind;
namespace {

// Both windows are driven in one run that ends where it began: the offset is undone and the
// selection inverted, so that later tests find the shared program without this test's changes.
TEST(OffsetExtrudeScreenTest, OffsetAndExtrudeCommandsShowTheirWindows)
{
    std::string failure;
    AppScreenHarness* run = AppScreenHarness::Shared(&failure);
    ASSERT_TRUE(failure.empty()) << failure;
    HWND frame = run && run->Running() && run->Frame() ? run->FrameWindow() : nullptr;
    ASSERT_NE(frame, nullptr);
    AppScreenHarness::FocusOnScreen(frame);
    AppScreenHarness& harness = *run;

    HWND dialog = nullptr;
    size_t before = 0;
    // Gives null until the frame has made the window in that slot, which lets the steps poll it
    // from the moment the command is posted.
    auto window = [&](FrameToolWindow slot) -> HWND {
        CWnd* shown = harness.Frame() ? harness.Frame()->GetToolWindow(slot) : nullptr;
        return shown ? shown->m_hWnd : nullptr;
    };
    // Commands are posted, not sent. The queue keeps their order, so Select All is handled before
    // the offset command, but each post returns before its command has run. That is why every
    // effect is awaited in the condition of the next step.
    const std::string stuck = harness.Run({
        {"a part to offset, selected",
         [] {
             CorvanCore::Application* application = CorvanCore::Application::Instance();
             return application && CorvanCore::DataSet::CountParts(application->GetDatabase()->GetActiveDataSet(),
                                                                   false) > 0;
         },
         [&] {
             ::PostMessageW(frame, WM_COMMAND, 57642, 0); // Edit.SelectAll
             ::PostMessageW(frame, WM_COMMAND, 32975, 0); // Tools.Offset
         }},
        {"the offset window on the screen",
         [&] {
             // The condition stores the handle it finds, and the action and the following step use
             // that same handle. A window that exists but is not yet mapped does not count, as it
             // could not be clicked.
             dialog = window(FrameToolWindow::Offset);
             return dialog && AppScreenHarness::Mapped(dialog);
         },
         [&] {
             // Counted after the window has opened and before OK is clicked, so just the offset
             // lies between the two counts. With 3 steps here, the next condition waits for 4 and
             // the last one for 3 again. The tab and the value are sent, not posted, so both are
             // set before the click.
             before = UndoSteps();
             ::SendMessageW(::GetDlgItem(dialog, int(CDlgOffsetPart::kTabs)), TCM_SETCURSEL, 0, 0);
             ::SetDlgItemTextW(dialog, int(CDlgOffsetPart::kOffset[0]), L"0.5");
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, IDOK))));
         }},
        {"one offset step, the window hidden",
         [&] { return UndoSteps() == before + 1 && !AppScreenHarness::Mapped(dialog); },
         [&] {
             // The count alone would accept a step of any other kind, so the kind of the latest
             // one is checked too.
             EXPECT_EQ(LastKind(), 61);
             ::PostMessageW(frame, WM_COMMAND, 32893, 0); // Tools.Extrude
         }},
        {"the extrude window on the screen",
         [&] {
             // dialog changes its meaning here: from now on it is the extrude window, and the
             // Cancel click and the wait after it refer to that one.
             dialog = window(FrameToolWindow::Extrude);
             return dialog && AppScreenHarness::Mapped(dialog);
         },
         [&] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, IDCANCEL)))); }},
        // The run goes on for the other screen tests: the offset undone, nothing selected.
        {"the extrude window hidden by Cancel", [&] { return !AppScreenHarness::Mapped(dialog); },
         [&] {
             ::PostMessageW(frame, WM_COMMAND, 57643, 0); // Edit.Undo
             ::PostMessageW(frame, WM_COMMAND, 38533, 0); // Edit.SelectedInvert: all were selected
         }},
        {"the offset undone", [&] { return UndoSteps() == before; }, {}},
    });
    EXPECT_TRUE(stuck.empty()) << stuck;
}

// "width height" of the picture as ImageMagick's identify reads it; empty when it cannot.
std::string Identify(const std::string& file)
{
    // Error text is dropped so that only the size can reach the pipe. The format has no line end,
    // so a picture of 800 by 600 reads exactly "800 600".
    const std::string command = "identify -format '%w %h' '" + file + "' 2>/dev/null";
    // popen starts a shell, so it normally succeeds even when identify is not installed. In that
    // case nothing is printed, fgets returns null and the result is empty, the same as for a
    // missing or unreadable picture.
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return {};
    char line[64] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    ::pclose(pipe);
    return read ? std::string(line) : std::string();
}

TEST(OffsetExtrudeScreenTest, TheJpegCommandWritesThePictureTypedIn)
{
    std::string failure;
    AppScreenHarness* run = AppScreenHarness::Shared(&failure);
    ASSERT_TRUE(failure.empty()) << failure;
    HWND frame = run && run->Running() && run->Frame() ? run->FrameWindow() : nullptr;
    ASSERT_NE(frame, nullptr);
    AppScreenHarness::FocusOnScreen(frame);
    AppScreenHarness& harness = *run;
    // Declared outside the steps so that the folder is still there for the last Identify, after
    // the run has ended.
    const testsupport::TempFolder folder("cvjpeg");
    const std::string file = folder.File("view.jpg");
    HWND dialog = nullptr;
    // Filled by the first step's condition and compared with the picture's size at the end, so the
    // view must keep its size in between.
    RECT view{};
    const std::string stuck = harness.Run({
        {"the view shown",
         [&] {
             // A client rectangle starts at 0,0, so right is the width. Waiting for it to be above
             // zero keeps the command from being posted while the view has no size yet.
             CView* active = harness.Frame()->GetActiveView();
             return active && active->m_hWnd && ::GetClientRect(active->m_hWnd, &view) && view.right > 0;
         },
         [&] { ::PostMessageW(frame, WM_COMMAND, 33670, 0); }},
        {"the picture dialog on the screen",
         [&] {
             // Found by its title, with any window class accepted, so this text must match the
             // dialog's caption exactly.
             dialog = ::FindWindowW(nullptr, L"Save View as JPEG");
             return dialog && AppScreenHarness::Mapped(dialog);
         },
         [&] {
             // The field is emptied first, so that it ends up holding just the typed path. The
             // click then gives it the keyboard focus, and the next step waits for that, because
             // keys typed earlier could go to another window.
             HWND edit = ::GetDlgItem(dialog, int(CDlgCreateJPEGViewImage::kPath));
             ::SetWindowTextW(edit, L"");
             AppScreenHarness::FocusOnScreen(dialog);
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(edit)));
         }},
        {"the path field has the focus",
         [&] { return ::GetFocus() == ::GetDlgItem(dialog, int(CDlgCreateJPEGViewImage::kPath)); },
         [&] { AppScreenHarness::Type(file); }},
        {"the path typed in",
         [&] {
             // The typed text is compared in full before OK is clicked, since keystrokes arrive
             // one at a time and an early click would use a shortened path. The file name is
             // widened byte by byte, which matches for plain ASCII paths.
             wchar_t text[1024] = {};
             ::GetDlgItemTextW(dialog, int(CDlgCreateJPEGViewImage::kPath), text, 1024);
             return std::wstring(text) == std::wstring(file.begin(), file.end());
         },
         [&] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, IDOK)))); }},
        {"the picture written", [&] { return !::IsWindow(dialog) && !Identify(file).empty(); }, {}},
    });
    // The last step polls Identify and not just the file's existence, so a picture that cannot be
    // read yet keeps the run waiting.
    EXPECT_TRUE(stuck.empty()) << stuck;
    // Built in the form Identify returns, width first with one space between: a view of 800 by 600
    // must give "800 600".
    EXPECT_EQ(Identify(file), std::to_string(view.right - view.left) + " " + std::to_string(view.bottom - view.top));
}

} // namespace
