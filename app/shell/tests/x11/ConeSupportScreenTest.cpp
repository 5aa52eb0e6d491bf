// The cone support dialog as a person reaches it in the running program: in the support
// module command 38805 shows the dialog with its first-use values; its Place button starts
// the cone placement in the view and Cancel ends it and hides the dialog.
#include <gtest/gtest.h>

#include "AppScreenHarness.h"

#include "platform/win/controls/Controls.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "support/editing/cones/ConeSupportDialog.h"
#include "support/editing/cones/ConeSupportMode.h"
#include "model/scene/core/IMouseManager.h"
#include "ui/mouse/MouseManager.h"

using app_screen::AppScreenHarness;
using app_screen::Centre;
using app_screen::SharedRunTest;

namespace {

// Drives the cone support dialog through a chain of steps, each waiting for a visible state before
// it acts, so the window's creation and the mode changes need no fixed delays. Text reads what the
// edit fields show, and Placing asks the mouse manager whether the placement mode is active. The
// dialog handle is found once by the second step and used by all later ones, so the steps depend
// on their order.
std::wstring Text(HWND dialog, UINT id)
{
    // Zero-filled, so a failed read gives an empty string. Text beyond 63 characters is cut.
    wchar_t text[64] = {};
    ::GetWindowTextW(::GetDlgItem(dialog, int(id)), text, 64);
    return text;
}

bool Placing()
{
    // Without a mouse manager the answer is false, the same as when another mode is active.
    CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance();
    return mouse && mouse->GetActiveModeIndex() == MMouseConeSupportPlace::kModeIndex;
}

using ConeSupportScreen = SharedRunTest;

TEST_F(ConeSupportScreen, TheCommandShowsTheDialogWhosePlaceButtonStartsThePlacement)
{
    // Captured by reference: the step that waits for the dialog fills it in while polling.
    HWND dialog = nullptr;
    const std::string stuck = harness->Run({
        {"in the support module", [&] { return true; },
         [&] {
             // The second argument is the module to enter, as in the closing switch from 1 back to
             // 0. The command is posted, so it is handled from the message queue after this
             // action.
             harness->App().SwitchModule(harness->App().GetActiveModule(), 1);
             ::PostMessageW(frame, WM_COMMAND, 38805, 0); // Support.Tools.ConeSupport
         }},
        {"the cone dialog on the screen",
         [&] {
             // An instance alone is not enough; its window must exist and be mapped on the screen
             // before the fields are read.
             CDlgConeSupport* window = CDlgConeSupport::GetInstance();
             dialog = window ? window->m_hWnd : nullptr;
             return dialog && AppScreenHarness::Mapped(dialog);
         },
         [&] {
             EXPECT_EQ(Text(dialog, CDlgConeSupport::kContactPart), L"0.500");
             EXPECT_EQ(Text(dialog, CDlgConeSupport::kContactPlatform), L"0.800");
             EXPECT_EQ(Text(dialog, CDlgConeSupport::kAngle), L"2.000");
             EXPECT_EQ(Text(dialog, CDlgConeSupport::kUpperOffset), L"0.250");
             EXPECT_EQ(Text(dialog, CDlgConeSupport::kLowerOffset), L"0.250");
             EXPECT_EQ(::IsDlgButtonChecked(dialog, int(CDlgConeSupport::kVertical)), BST_CHECKED);
             EXPECT_EQ(::IsDlgButtonChecked(dialog, int(CDlgConeSupport::kSizeByValue)), BST_CHECKED);
             // While the vertical option is checked the angle edit still shows 2.000 but is
             // disabled.
             EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, int(CDlgConeSupport::kAngle))));
         }},
        {"the platform contact focused for typing",
         [&] { return ::GetFocus() == ::GetDlgItem(dialog, int(CDlgConeSupport::kContactPlatform)); },
         [&] {
             // No click put the focus in the contact field, so the wait above checks where the
             // dialog itself places it. The kRestart button then starts the placement, which the
             // next step confirms through Placing.
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, CDlgConeSupport::kRestart))));
         }},
        {"placing cones", [&] { return Placing(); },
         [&] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, IDCANCEL)))); }},
        // The run goes on for the other screen tests: back in the main module.
        {"the dialog hidden and the placement ended", [&] { return !::IsWindowVisible(dialog) && !Placing(); },
         [&] { harness->App().SwitchModule(1, 0); }},
    });
    // Fetched for the failure text only, where -2 stands for no mouse manager.
    CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance();
    EXPECT_TRUE(stuck.empty()) << stuck << " (mouse mode " << (mouse ? mouse->GetActiveModeIndex() : -2) << ", cone mode "
                               << (MMouseManager::GetInstance() && MMouseManager::GetInstance()->FindMode(54)) << ")";
}

} // namespace
