// The hollow command (32972) as a person reaches it: the dialog shows with its estimate, a
// wall typed through the keyboard changes the estimate on the screen (none for a wall of
// 0, the figures again for 1), and OK hollows the selected parts as one undo step of kind 60;
// after an undo the parts it read back are hollowed again.
#include <gtest/gtest.h>

#include "AppScreenHarness.h"

#include <X11/keysym.h>

#include <algorithm>
#include <set>
#include <string>

#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/parts/Part.h"
#include "model/scene/database/Database.h"
#include "ui/guiframework/MGuiController.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "tools/modification/mesh/HollowDialog.h"
#include "tools/modification/transform/MirrorDialog.h"
#include "ui/mainframe/MainFrame.h"

using app_screen::AppScreenHarness;
using app_screen::Centre;
using app_screen::Step;

using app_screen::LastKind;
using app_screen::UndoSteps;
namespace {

class HollowScreenTest : public app_screen::SharedRunTest {};

// The shown captioned dialog holding the estimate; null when none.
HWND HollowDialogShown()
{
    HWND found = nullptr;
    EnumWindows(
        [](HWND w, LPARAM l) -> BOOL {
            if (IsWindowVisible(w) && GetDlgItem(w, int(CDlgHollowPart::kEstimate)) &&
                GetDlgItem(w, int(CDlgHollowPart::kWall)) && AppScreenHarness::Mapped(w)) {
                *reinterpret_cast<HWND*>(l) = w;
                return FALSE;
            }
            return TRUE;
        },
        LPARAM(&found));
    return found;
}

std::wstring TextOf(HWND w)
{
    wchar_t text[256]{};
    GetWindowTextW(w, text, 256);
    return text;
}

// No operation runs any more: an undo now would be taken.
bool StepEnded()
{
    OperationManager* manager = GetGlobalOperationManager();
    return manager && manager->CanStepBack();
}

uint64_t ScreenHash(HWND window)
{
    return AppScreenHarness::PixelHash(AppScreenHarness::ScreenRect(window));
}

TEST_F(HollowScreenTest, TypedWallUpdatesTheEstimateOnTheScreenAndOkHollows)
{
    HWND dialog = nullptr;
    HWND estimate = nullptr;
    std::wstring first;
    uint64_t shownFirst = 0, shownNone = 0;
    size_t before = 0;
    const auto clickOk = [&] {
        const RECT r = AppScreenHarness::ScreenRect(GetDlgItem(dialog, IDOK));
        AppScreenHarness::Click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    };
    std::vector<Step> steps = {
        {"no hollow dialog yet", [] { return HollowDialogShown() == nullptr; },
         [&] {
             PostMessageW(frame, WM_COMMAND, 57642, 0); // Edit.SelectAll
             PostMessageW(frame, WM_COMMAND, 32972, 0); // Hollow
         }},
        {"the dialog with its estimate",
         [&] {
             dialog = HollowDialogShown();
             estimate = dialog ? GetDlgItem(dialog, int(CDlgHollowPart::kEstimate)) : nullptr;
             return estimate && !TextOf(estimate).empty() && ScreenHash(estimate) != 0;
         },
         [&] {
             before = UndoSteps(); // the selection is a step of its own
             first = TextOf(estimate);
             shownFirst = ScreenHash(estimate);
             HWND wall = GetDlgItem(dialog, int(CDlgHollowPart::kWall));
             const RECT r = AppScreenHarness::ScreenRect(wall);
             AppScreenHarness::Click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
         }},
        {"the wall edit focused", [&] { return GetFocus() == GetDlgItem(dialog, int(CDlgHollowPart::kWall)); },
         [&] {
             AppScreenHarness::Key(XK_End);
             for (int i = 0; i < 10; ++i)
                 AppScreenHarness::Key(XK_BackSpace);
             AppScreenHarness::Key(XK_0);
         }},
        {"no estimate for a wall of 0, on the screen",
         [&] {
             shownNone = ScreenHash(estimate);
             return TextOf(estimate) != first && shownNone != shownFirst && shownNone != 0;
         },
         [&] { AppScreenHarness::Key(XK_1); }},
        {"the figures again for a wall of 1",
         [&] { return TextOf(estimate) == first && ScreenHash(estimate) != shownNone; },
         clickOk},
        // The step is listed while the hollow still runs: its undo waits for the end.
        {"one hollow step, the dialog closed",
         [&] { return HollowDialogShown() == nullptr && UndoSteps() == before + 1 && StepEnded(); },
         [&] {
             OperationManager* manager = GetGlobalOperationManager();
             EXPECT_EQ(manager->GetUndoList().back()->GetOperation()->GetKind(), 60);
             PostMessageW(frame, WM_COMMAND, 57643, 0); // Edit.Undo
         }},
        // The parts read back by the undo are hollowed again as the first time.
        {"the hollowing undone", [&] { return UndoSteps() == before && HollowDialogShown() == nullptr; },
         [&] { PostMessageW(frame, WM_COMMAND, 32972, 0); }},
        {"the dialog again",
         [&] {
             dialog = HollowDialogShown();
             return dialog && !TextOf(GetDlgItem(dialog, int(CDlgHollowPart::kEstimate))).empty();
         },
         clickOk},
        {"hollowed again",
         [&] { return HollowDialogShown() == nullptr && UndoSteps() == before + 1 && StepEnded(); },
         [&] {
             PostMessageW(frame, WM_COMMAND, 57643, 0); // Edit.Undo
             PostMessageW(frame, WM_COMMAND, 38533, 0); // Edit.SelectedInvert: all were selected
         }},
        {"the second hollowing undone", [&] { return UndoSteps() == before; }, {}},
    };
    EXPECT_EQ(harness->Run(steps, 20), "");
    EXPECT_NE(first.find(L"Estimated memory"), std::wstring::npos);
}

// Hears the commands that pass the frame's routing, each with whether an operation still ran.
class CommandsDuringTheRun : public CCmdTarget {
public:
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override
    {
        if (code == int(CN_COMMAND) && !extra && !info) {
            OperationManager* manager = GetGlobalOperationManager();
            (manager && manager->IsStepRunning() ? during : after).push_back(id);
        }
        return FALSE;
    }
    std::vector<UINT> during, after;
};

// A command that reaches the frame while the hollow runs (its key, or posted as a menu chosen
// a moment before posts it) does not run in the middle of it: the selection the hollow works
// on stays, the hollow ends whole as one step, and the same key runs once it has ended.
TEST_F(HollowScreenTest, ACommandArrivingWhileTheHollowRunsDoesNotRunBeforeItsEnd)
{
    const app_screen::PartSelectionKept selection;
    CMainFrame* main = harness->Frame();
    ASSERT_NE(main, nullptr);
    MGuiController* controller = main->GetController();
    ASSERT_NE(controller, nullptr);
    const UINT unzoom = UINT(controller->GetCommandId(L"View.Zoom.Unzoom")); // the Home key
    ASSERT_GT(int(unzoom), 0);
    CommandsDuringTheRun heard;
    CMainFrame::TemporaryCommandTarget listening(&heard);
    OperationManager* manager = GetGlobalOperationManager();
    ASSERT_NE(manager, nullptr);
    HWND dialog = nullptr;
    size_t before = 0, selected = 0;
    const auto selectedParts = [] {
        size_t n = 0;
        CorvanCore::Database* db = CorvanCore::Application::Instance()->GetDatabase();
        for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(db->GetActiveDataSet()))
            n += part->IsSelected() ? 1 : 0;
        return n;
    };
    std::vector<Step> steps = {
        {"no hollow dialog yet", [] { return HollowDialogShown() == nullptr; },
         [&] {
             PostMessageW(frame, WM_COMMAND, 57642, 0); // Edit.SelectAll
             PostMessageW(frame, WM_COMMAND, 32972, 0); // Hollow
         }},
        {"the dialog", [&] { return (dialog = HollowDialogShown()) != nullptr; },
         [&] {
             before = UndoSteps();
             selected = selectedParts();
             // A fine detail makes the hollow take long enough for its progress loop to turn.
             SetDlgItemTextW(dialog, int(CDlgHollowPart::kDetail), L"0.3");
             const RECT r = AppScreenHarness::ScreenRect(GetDlgItem(dialog, IDOK));
             AppScreenHarness::Click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
         }},
        {"the hollow running", [&] { return manager->IsStepRunning(); },
         [&] {
             AppScreenHarness::Key(XK_Home);
             PostMessageW(frame, WM_COMMAND, unzoom, 0);
             PostMessageW(frame, WM_COMMAND, 38533, 0); // Edit.SelectedInvert
         }},
        {"the hollow ended as one step",
         [&] { return HollowDialogShown() == nullptr && UndoSteps() == before + 1 && StepEnded(); },
         [&] {
             EXPECT_EQ(heard.during, std::vector<UINT>{}) << "a command ran in the middle of the hollow";
             EXPECT_EQ(selectedParts(), selected) << "the selection the hollow works on changed";
             EXPECT_EQ(LastKind(), 60);
             heard.after.clear();
             AppScreenHarness::Key(XK_Home);
         }},
        {"the key runs after the end", [&] { return std::count(heard.after.begin(), heard.after.end(), unzoom) > 0; },
         [&] { PostMessageW(frame, WM_COMMAND, 57643, 0); }}, // Edit.Undo
        {"the hollowing undone", [&] { return UndoSteps() == before; }, {}},
    };
    EXPECT_EQ(harness->Run(steps, 60), "");
}

// While the hollow runs, an open tool window's own button shows greyed and takes no click,
// and a command sent to the view itself (as its context menu sends them) is refused; once the
// hollow has ended the button is enabled again and the same command runs.
TEST_F(HollowScreenTest, WhileTheHollowRunsAToolWindowsButtonIsGreyedAndTheViewRefusesItsCommands)
{
    const app_screen::PartSelectionKept selection;
    CMainFrame* main = harness->Frame();
    ASSERT_NE(main, nullptr);
    CWnd* view = main->GetActiveView();
    ASSERT_TRUE(view && view->m_hWnd);
    OperationManager* manager = GetGlobalOperationManager();
    ASSERT_NE(manager, nullptr);
    constexpr UINT kOrientationIndicator = 33338; // the view's own display switch
    const auto indicatorShown = [] {
        return CorvanCore::GetPreference<bool>(L"Visualisation/General", L"show_orientation_indicator", true);
    };
    const bool shownBefore = indicatorShown();
    HWND mirror = nullptr, apply = nullptr, dialog = nullptr;
    uint64_t applyShown = 0, applyGreyed = 0;
    size_t before = 0;
    std::vector<Step> steps = {
        {"no hollow dialog yet", [] { return HollowDialogShown() == nullptr; },
         [&] {
             PostMessageW(frame, WM_COMMAND, 57642, 0); // Edit.SelectAll
             PostMessageW(frame, WM_COMMAND, 32775, 0); // Tools.Mirror
         }},
        {"the mirror window on the screen",
         [&] {
             CWnd* window = main->GetToolWindow(FrameToolWindow::Mirror);
             mirror = window ? window->m_hWnd : nullptr;
             apply = mirror ? GetDlgItem(mirror, IDOK) : nullptr;
             return apply && AppScreenHarness::Mapped(mirror) && IsWindowEnabled(apply);
         },
         [&] {
             // Away from the frame's middle, where the progress window shows.
             SetWindowPos(mirror, nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
         }},
        {"the mirror window in the corner",
         [&] {
             const RECT r = AppScreenHarness::ScreenRect(mirror);
             return r.left < 100 && r.top < 100 && (applyShown = ScreenHash(apply)) != 0;
         },
         [&] { PostMessageW(frame, WM_COMMAND, 32972, 0); }}, // Hollow
        {"the hollow dialog", [&] { return (dialog = HollowDialogShown()) != nullptr; },
         [&] {
             before = UndoSteps();
             // A fine detail makes the hollow take long enough for its progress loop to turn.
             SetDlgItemTextW(dialog, int(CDlgHollowPart::kDetail), L"0.3");
             const RECT r = AppScreenHarness::ScreenRect(GetDlgItem(dialog, IDOK));
             AppScreenHarness::Click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
         }},
        {"the mirror's button greyed on the screen while the hollow runs",
         [&] {
             return manager->IsStepRunning() && !IsWindowEnabled(apply) &&
                    (applyGreyed = ScreenHash(apply)) != applyShown && applyGreyed != 0;
         },
         [&] {
             const size_t steps = UndoSteps();
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(apply)));
             view->SendMessage(WM_COMMAND, kOrientationIndicator, 0);
             EXPECT_EQ(indicatorShown(), shownBefore) << "the view's command ran in the middle of the hollow";
             EXPECT_TRUE(manager->IsStepRunning()) << "the hollow ended before the view's command came";
             EXPECT_EQ(UndoSteps(), steps);
         }},
        {"the hollow ended as one step, the button enabled again",
         [&] {
             return UndoSteps() == before + 1 && StepEnded() && IsWindowEnabled(apply) &&
                    ScreenHash(apply) != applyGreyed;
         },
         [&] {
             EXPECT_EQ(LastKind(), 60) << "the mirror's button took the click while the hollow ran";
             view->SendMessage(WM_COMMAND, kOrientationIndicator, 0);
             EXPECT_NE(indicatorShown(), shownBefore) << "the view's command does not run after the end";
             view->SendMessage(WM_COMMAND, kOrientationIndicator, 0);
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(apply)));
         }},
        {"the button mirrors after the end",
         [&] { return UndoSteps() == before + 2 && LastKind() == CDlgMirrorParts::kMirrorKind; },
         [&] {
             PostMessageW(frame, WM_COMMAND, 57643, 0); // Edit.Undo
             PostMessageW(frame, WM_COMMAND, 57643, 0);
         }},
        {"the mirror and the hollowing undone", [&] { return UndoSteps() == before; },
         [&] { PostMessageW(mirror, WM_COMMAND, IDCANCEL, 0); }}, // its Close
        {"the mirror window closed", [&] { return !IsWindowVisible(mirror); }, {}},
    };
    EXPECT_EQ(harness->Run(steps, 60), "");
    EXPECT_EQ(indicatorShown(), shownBefore);
}

} // namespace
