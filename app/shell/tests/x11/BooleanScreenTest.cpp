// The boolean tool as a person reaches it in the running program: two overlapping cubes
// selected, the Boolean command (32852) shows its dialog with the cubes red and green in the
// view, "First minus second" and OK clicked on the screen leave one part in their place as
// one undo step of kind 50, also in the part list; undo brings the cubes back.
#include <gtest/gtest.h>

#include <chrono>

#include "AppScreenHarness.h"
#include "PartListOnScreen.h"

#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Window.h"
#include "tools/creation/BooleanDialog.h"
#include "tools/creation/CreatePartShapes.h"

using app_screen::AppScreenHarness;

using app_screen::UndoSteps;
namespace {
POINT MiddleOf(HWND window)
{
    const RECT r = AppScreenHarness::ScreenRect(window);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

CorvanCore::Database* TheDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

std::vector<CorvanCore::Part*> ActiveParts()
{
    std::vector<CorvanCore::Part*> parts;
    if (CorvanCore::Database* db = TheDatabase())
        for (CorvanCore::IDataItem* item : db->GetActiveDataSet()->GetItems())
            if (auto* part = dynamic_cast<CorvanCore::Part*>(item))
                parts.push_back(part);
    return parts;
}

// A closed 10 mm cube from (x, y, z) in millimetres (the create tool's box), selected, in
// the active data set.
CorvanCore::Part* AddCube(const wchar_t* name, float x, float y, float z)
{
    CreatePart::Parameters box;
    box.type = 0;
    box.values[0] = box.values[1] = box.values[2] = 10;
    box.centre[0] = x + 5;
    box.centre[1] = y + 5;
    box.centre[2] = z + 5;
    auto* part = new CorvanCore::Part(CreatePart::BuildBody(box, 10000.0).release());
    part->SetName(name);
    CorvanCore::Database* db = TheDatabase();
    db->MoveItemToDataSet(db->GetActiveDataSet(), part, false);
    part->SetSelected(true);
    return part;
}

TEST(BooleanScreenTest, TwoCubesSubtractedOnTheScreenLeaveOnePartInTheirPlace)
{
    std::string failure;
    AppScreenHarness* run = AppScreenHarness::Shared(&failure);
    ASSERT_NE(run, nullptr) << failure;
    AppScreenHarness& harness = *run;
    HWND frame = harness.FrameWindow();
    ASSERT_NE(frame, nullptr);
    AppScreenHarness::FocusOnScreen(frame);

    constexpr UINT kFitView = 32813, kBoolean = 32852, kUndo = 57643;
    HWND dialog = nullptr;
    HWND list = nullptr;
    size_t steps = 0, parts = 0;
    LRESULT listed = 0;
    std::array<int, 2> before{}, open{};
    const COLORREF kRed = RGB(230, 0, 0), kGreen = RGB(0, 230, 0);
    RECT view{}, opened{};
    std::chrono::steady_clock::time_point movedAt;
    // Pixels near the pure red and green the dialog gives the two parts.
    const auto coloured = [&](COLORREF c) { return AppScreenHarness::CountPixels(view, c, 90); };
    const std::string stuck = harness.Run({
        {"the program ready", [] { return !ActiveParts().empty(); },
         [&] {
             for (CorvanCore::Part* part : ActiveParts())
                 part->SetSelected(false);
             AddCube(L"first", 80, 0, 0);
             AddCube(L"second", 85, 3, 2);
             ::PostMessageW(frame, WM_COMMAND, kFitView, 0);
         }},
        {"the cubes in the part list",
         [&] {
             list = app_screen::PartListControl(frame);
             return list && ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == LRESULT(ActiveParts().size());
         },
         [&] {
             CView* active = harness.Frame()->GetActiveView();
             if (active && active->m_hWnd)
                 view = AppScreenHarness::ScreenRect(active->m_hWnd);
             // The view's own red and green (axes, marks) before the dialog colours the cubes.
             before = {coloured(kRed), coloured(kGreen)};
             steps = UndoSteps();
             parts = ActiveParts().size();
             listed = ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
             ::PostMessageW(frame, WM_COMMAND, kBoolean, 0);
         }},
        {"the boolean dialog on the screen",
         [&] {
             dialog = ::FindWindowW(nullptr, L"Boolean");
             return dialog && AppScreenHarness::Mapped(dialog);
         },
         [&] {
             // It opens centred over the cubes: put aside to the screen's lower right corner,
             // away from the cubes the view centres, as a person drags it to watch their colours.
             ::GetWindowRect(dialog, &opened);
             const int w = opened.right - opened.left, h = opened.bottom - opened.top;
             const POINT corner{::GetSystemMetrics(SM_CXSCREEN) - w, ::GetSystemMetrics(SM_CYSCREEN) - h};
             ::SetWindowPos(dialog, nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
             movedAt = std::chrono::steady_clock::now();
         }},
        {"the dialog at its new place",
         // The move reaches the display on the program's own connection, the click on the
         // test's: a click sent at once could land where the dialog was.
         [&] { return std::chrono::steady_clock::now() - movedAt > std::chrono::milliseconds(500); },
         [&] { AppScreenHarness::Click(MiddleOf(::GetDlgItem(dialog, int(CDlgBoolean::kOperationChecks[2])))); }},
        {"the difference ticked alone, the cubes red and green",
         [&] {
             return ::IsDlgButtonChecked(dialog, int(CDlgBoolean::kOperationChecks[2])) == BST_CHECKED &&
                    ::IsDlgButtonChecked(dialog, int(CDlgBoolean::kOperationChecks[0])) != BST_CHECKED &&
                    (open = {coloured(kRed), coloured(kGreen)}, open[0] > before[0] + 200 && open[1] > before[1] + 200);
         },
         [&] {
             // Back where it opened, so that the place the dialog remembers for the next
             // opening (other screen tests of the run) stays its first one.
             ::SetWindowPos(dialog, nullptr, opened.left, opened.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
             AppScreenHarness::Click(MiddleOf(::GetDlgItem(dialog, IDOK)));
         }},
        {"one boolean step, one part in place of the two, the dialog closed",
         [&] { return UndoSteps() == steps + 1 && ActiveParts().size() == parts - 1 && !::IsWindow(dialog); },
         [&] {
             OperationManager* manager = GetGlobalOperationManager();
             EXPECT_EQ(manager->GetUndoList().back()->GetOperation()->GetKind(), 50);
             const std::vector<CorvanCore::Part*> now = ActiveParts();
             EXPECT_EQ(now.back()->GetName(), L"Boolean result");
             // What is left of the first cube, where it stood.
             EXPECT_EQ(now.back()->GetStl()->GetBoundingBoxMinX(), 800000);
             EXPECT_EQ(now.back()->GetStl()->GetBoundingBoxMaxX(), 900000);
         }},
        {"the result in the part list in place of the cubes",
         [&] { return ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == listed - 1; },
         [&] { ::PostMessageW(frame, WM_COMMAND, kUndo, 0); }},
        {"the cubes back", [&] { return UndoSteps() == steps && ActiveParts().size() == parts; },
         [&] {
             // The run goes on for the other screen tests without the cubes.
             CorvanCore::Database* db = TheDatabase();
             for (CorvanCore::Part* part : ActiveParts())
                 if (part->GetName() == L"first" || part->GetName() == L"second")
                     db->RemoveItem(part, false);
             ::PostMessageW(frame, WM_COMMAND, kFitView, 0);
         }},
    });
    EXPECT_TRUE(stuck.empty()) << stuck << " (red " << open[0] << " and green " << open[1] << " pixels while open, "
                               << before[0] << " and " << before[1] << " before)";
}

} // namespace
