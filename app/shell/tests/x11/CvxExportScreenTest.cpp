// The compressed-mesh export as a person reaches it: with every part selected, the export
// command (33504) shows the dialog listing them all ticked; a click on a row's box unticks
// it, Select all ticks it again, and Cancel closes the dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "AppScreenHarness.h"
#include "PartListOnScreen.h"

#include "exchange/cvx/CvxDialogs.h"
#include "model/scene/parts/Part.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"

using app_screen::ActiveParts;
using app_screen::AppScreenHarness;

namespace {

class CvxExportScreenTest : public app_screen::SharedRunTest {};

// The ticks the list shows, row by row.
std::vector<bool> Ticks(HWND list)
{
    std::vector<bool> ticks;
    auto* report = dynamic_cast<MCtrlReport*>(CWnd::FromHandlePermanent(list));
    const int rows = int(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; report && i < rows; ++i)
        if (const MCtrlReportCell* cell = report->GET_CELL(i, 0))
            ticks.push_back(cell->GetFlag());
    return ticks;
}

// Where a person clicks the box of the first row: inside the check column.
POINT FirstRowBox(HWND list)
{
    RECT row{};
    row.left = LVIR_BOUNDS;
    ::SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    POINT at{row.left + 20, (row.top + row.bottom) / 2};
    ::ClientToScreen(list, &at);
    return at;
}

TEST_F(CvxExportScreenTest, TheExportDialogTicksByClickAndSelectAllAndCancelCloses)
{
    ASSERT_GE(ActiveParts().size(), 1u);
    HWND dialog = nullptr, list = nullptr;
    size_t rows = 0;
    const std::string stuck = harness->Run({
        {"the program ready", [&] { return ::IsWindowVisible(frame) != FALSE; },
         [&] { ::PostMessageW(frame, WM_COMMAND, 57642, 0); }}, // Edit.SelectAll
        {"every part selected", app_screen::EveryActivePartSelected,
         [&] { ::PostMessageW(frame, WM_COMMAND, 33504, 0); }},
        {"the export dialog on the screen",
         [&] {
             dialog = ::FindWindowW(nullptr, L"Export Compressed Mesh");
             return dialog && AppScreenHarness::Mapped(dialog);
         },
         [&] {
             list = ::GetDlgItem(dialog, int(CDlgExportCvx::kList));
             rows = ActiveParts().size();
             EXPECT_EQ(Ticks(list), std::vector<bool>(rows, true)) << "every selected part offered, ticked";
             EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dialog, int(CDlgExportCvx::kPassword))));
             AppScreenHarness::FocusOnScreen(dialog);
             AppScreenHarness::Click(FirstRowBox(list));
         }},
        {"the first row unticked", [&] { return !Ticks(list).empty() && !Ticks(list)[0]; },
         [&] {
             const std::vector<bool> ticks = Ticks(list);
             EXPECT_EQ(std::count(ticks.begin(), ticks.end(), true), long(rows) - 1) << "only that row";
             AppScreenHarness::Click(
                 app_screen::Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, int(CDlgExportCvx::kSelectAll)))));
         }},
        {"select all ticked it again", [&] { return Ticks(list) == std::vector<bool>(rows, true); },
         [&] { AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, IDCANCEL)))); }},
        {"the dialog closed", [&] { return !::IsWindow(dialog); }, [] {}},
    });
    EXPECT_TRUE(stuck.empty()) << stuck;
}

} // namespace
