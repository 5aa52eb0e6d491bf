// The alignment and the coordinate-system windows as a person reaches them in the running
// program: with a part selected the alignment command (33441) maps the alignment window,
// which shows all freedom left (3 and 3), the first time in the main window's bottom-right
// corner; its Add constraint maps the constraint window,
// whose first picture menu pressed waits for a picked point, and whose Cancel hides it; the
// alignment window's Cancel clicked on the screen then ends the alignment and leaves no
// step of it in the undo list; the coordinate-system command
// (33516) maps the coordinate-system window listing the world system first; its New lists a
// system under it, a click on that row's visible cell hides the system, its Delete takes it
// away again, and OK hides the window.
#include <gtest/gtest.h>

#include "AppScreenHarness.h"

#include "alignment/model/AlignmentData.h"
#include "alignment/ui/AlignmentDialogs.h"
#include "alignment/ui/UserCoordinateSystemDialog.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/CoordinateSystems.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Input.h"
#include "ui/controlkit/dialogs/CDialogXPStyle.h"

using app_screen::AppScreenHarness;
using app_screen::Centre;

namespace {

// Steps of the alignment's start kind in the undo list.
size_t StartSteps()
{
    size_t n = 0;
    if (OperationManager* manager = GetGlobalOperationManager())
        for (const auto& entry : manager->GetUndoList())
            n += entry->GetOperation()->GetKind() == Alignment::kAlignmentStartKind;
    return n;
}

std::wstring ItemText(HWND dialog, int id)
{
    wchar_t text[256] = {};
    ::GetDlgItemTextW(dialog, id, text, 256);
    return text;
}

TEST(AlignmentScreenTest, AlignmentAndCoordinateSystemCommandsMapTheirWindows)
{
    std::string failure;
    AppScreenHarness* run = AppScreenHarness::Shared(&failure);
    ASSERT_TRUE(failure.empty()) << failure;
    HWND frame = run && run->Running() && run->Frame() ? run->FrameWindow() : nullptr;
    ASSERT_NE(frame, nullptr);
    AppScreenHarness::FocusOnScreen(frame);
    AppScreenHarness& harness = *run;
    // Select all chooses every part for the alignment; the run's selection comes back after.
    const app_screen::PartSelectionKept selection;

    const auto window = [&](FrameToolWindow slot) -> HWND {
        CWnd* made = harness.Frame() ? harness.Frame()->GetToolWindow(slot) : nullptr;
        return made ? made->m_hWnd : nullptr;
    };
    const auto activeSet = [] {
        CorvanCore::Application* application = CorvanCore::Application::Instance();
        return application ? application->GetDatabase()->GetActiveDataSet() : nullptr;
    };
    const auto systemsDialog = [&] {
        return dynamic_cast<Alignment::CDlgUserCoordinateSystem*>(
            harness.Frame()->GetToolWindow(FrameToolWindow::UserCoordinateSystem));
    };
    const auto constraint = [&]() -> Alignment::CDlgAddConstraint* {
        auto* dialog = dynamic_cast<Alignment::CDlgAlignment*>(harness.Frame()->GetToolWindow(FrameToolWindow::Alignment));
        return dialog ? dialog->GetConstraintDialog() : nullptr;
    };
    HWND alignment = nullptr, systems = nullptr;
    // A placement the window was left in wins over the corner.
    const bool placedBefore = CXPDialogManager::GetInstance()->GetDialogInfo(Alignment::CDlgAlignment::kTemplate);
    const std::string stuck = harness.Run({
        {"a part to align, selected",
         [&] { return activeSet() && CorvanCore::DataSet::CountParts(activeSet(), false) > 0; },
         [&] {
             ::PostMessageW(frame, WM_COMMAND, 57642, 0); // Edit.SelectAll
             ::PostMessageW(frame, WM_COMMAND, 33441, 0); // Alignment.Enter
         }},
        {"the alignment window on the screen with all freedom left",
         [&] {
             alignment = window(FrameToolWindow::Alignment);
             return alignment && AppScreenHarness::Mapped(alignment);
         },
         [&] {
             EXPECT_EQ(StartSteps(), 1u);
             const Alignment::MAlignData* data = Alignment::GetAlignData(activeSet());
             ASSERT_NE(data, nullptr);
             EXPECT_EQ(data->GetState(), Alignment::Ready);
             EXPECT_EQ(ItemText(alignment, int(Alignment::CDlgAlignment::kFreedom)), L"Free to move: 3, to turn: 3");
             EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(alignment, int(Alignment::CDlgAlignment::kUndoLast))));
             if (!placedBefore) {
                 RECT own{}, main{};
                 ::GetWindowRect(alignment, &own);
                 ::GetWindowRect(frame, &main);
                 const bool cornerShown = main.right <= ::GetSystemMetrics(SM_CXSCREEN) &&
                                          main.bottom <= ::GetSystemMetrics(SM_CYSCREEN);
                 EXPECT_EQ(own.right, cornerShown ? main.right : ::GetSystemMetrics(SM_CXSCREEN) - 20);
                 EXPECT_EQ(own.bottom, (cornerShown ? main.bottom : ::GetSystemMetrics(SM_CYSCREEN)) - 20);
             }
             AppScreenHarness::Click(
                 Centre(AppScreenHarness::ScreenRect(::GetDlgItem(alignment, int(Alignment::CDlgAlignment::kAddConstraint)))));
         }},
        {"the constraint window on the screen with its picture menus",
         [&] { return constraint() && AppScreenHarness::Mapped(constraint()->m_hWnd); },
         [&] {
             const std::vector<int32_t> first = constraint()->Offered(Alignment::CDlgAddConstraint::kFirst);
             ASSERT_FALSE(first.empty());
             EXPECT_EQ(first.front(), 1) << "a point first";
             HWND button = ::GetDlgItem(constraint()->m_hWnd, int(Alignment::CDlgAddConstraint::kFirst));
             // The shown entry's picture: more than the button face's colours.
             EXPECT_NE(AppScreenHarness::PixelHash(AppScreenHarness::ScreenRect(button)), 0u);
             RECT main = AppScreenHarness::ScreenRect(button);
             main.right = main.left + (main.right - main.left) / 2; // the picture part, not the arrow
             AppScreenHarness::Click(Centre(main));
         }},
        {"a press on the first menu waits for a picked point",
         [&] {
             const Alignment::MAlignData* data = Alignment::GetAlignData(activeSet());
             return data && data->GetState() == Alignment::PickFirst && data->firstKind == 1;
         },
         [&] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(constraint()->m_hWnd, IDCANCEL)))); }},
        {"the constraint window hidden by its Cancel", [&] { return !AppScreenHarness::Mapped(constraint()->m_hWnd); },
         [&] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(alignment, IDCANCEL)))); }},
        {"the alignment ended: its window gone, its data and its steps too",
         [&] {
             return !AppScreenHarness::Mapped(alignment) && !Alignment::GetAlignData(activeSet()) &&
                    StartSteps() == 0;
         },
         [&] { ::PostMessageW(frame, WM_COMMAND, 33516, 0); }}, // Tools.UserCoordinateSystem
        {"the coordinate-system window on the screen listing the world",
         [&] {
             systems = window(FrameToolWindow::UserCoordinateSystem);
             return systems && AppScreenHarness::Mapped(systems);
         },
         [&] {
             ASSERT_NE(systemsDialog(), nullptr);
             ASSERT_FALSE(systemsDialog()->Rows().empty());
             EXPECT_EQ(systemsDialog()->Rows().front()->name, L"World");
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(systems, 3726)))); // New
         }},
        {"a new system listed under the world",
         [&] { return systemsDialog()->Rows().size() == 2 && systemsDialog()->Rows()[1]->visible; },
         [&] {
             MCtrlReport& list = systemsDialog()->List();
             RECT cell{};
             ASSERT_TRUE(list._GetCellRect(cell, 1, Alignment::CDlgUserCoordinateSystem::kVisibleColumn));
             POINT at = Centre(cell);
             ::ClientToScreen(list.m_hWnd, &at);
             AppScreenHarness::Click(at);
         }},
        // The system made here goes again by Delete: a system left behind makes the later
        // exports ask whether to go on without it.
        {"a click on its visible cell hides it", [&] { return !systemsDialog()->Rows()[1]->visible; },
         [&] {
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(
                 ::GetDlgItem(systems, int(Alignment::CDlgUserCoordinateSystem::kDelete)))));
         }},
        {"Delete takes the selected new system away",
         [&] {
             return systemsDialog()->Rows().size() == 1 &&
                    Corvan::CountCoordinateSystems(CorvanCore::Application::Instance()->GetDatabase()->GetMainDataSet()) == 0;
         },
         [&] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(systems, IDOK)))); }},
        {"the coordinate-system window hidden by OK", [&] { return !AppScreenHarness::Mapped(systems); }, {}},
    });
    EXPECT_TRUE(stuck.empty()) << stuck;
}

} // namespace
