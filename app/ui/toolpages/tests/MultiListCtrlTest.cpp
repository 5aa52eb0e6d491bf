// The section list in a window of its own: its cell records, menu commands and clip marks.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../../../document/tests/DocumentFixture.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/SectionData.h"
#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CDocView.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/gdi/RasterDC.h"
#include "ui/toolpages/sections/MultiListCtrl.h"

namespace {

// Records what the list tells its parent.
struct Owner : CFrameWnd {
    // The frame class deletes itself in this call. The owner is a member of the fixture, so that
    // must not happen.
    void PostNcDestroy() override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The row comes in wParam and the column in lParam; the pair is kept in that order.
        if (message == CMultiListCtrl::kCellChanged)
            told.push_back({int(wParam), int(lParam)});
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<std::pair<int, int>> told;
};

class MultiListCtrlTest : public doctest_support::DocumentTest {
protected:
    // The owner comes first because the list is created as its child, and it is the window that
    // gets the cell messages.
    MultiListCtrlTest()
    {
        EXPECT_TRUE(owner.Create(nullptr, L"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 500, 300)));
        EXPECT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 480, 200), &owner, 1500));
        list.InitSectionList();
    }
    ~MultiListCtrlTest() override
    {
        list.DestroyWindow();
        owner.DestroyWindow();
    }
    // Asks for a command's state the way a menu does before it opens. The list must also claim the
    // command, or the check mark would mean nothing.
    bool Checked(UINT command)
    {
        CCmdUI ui;
        ui.m_nID = command;
        EXPECT_TRUE(list.OnCmdMsg(command, int(CN_UPDATE_COMMAND_UI), &ui, nullptr));
        return ui.m_nCheck == 1;
    }
    CorvanCore::SectionData& Data() { return *CorvanCore::GetOrCreateSectionData(*Db()->GetActiveDataSet()); }

    Owner owner;
    CMultiListCtrl list;
};

} // namespace

TEST_F(MultiListCtrlTest, SetsUpFiveRowsOfSevenCellsAndTheThreeAxisDirections)
{
    EXPECT_EQ(list.GetItemCount(), 5);
    EXPECT_EQ(list.GetColumnSetCount(), 7);
    EXPECT_EQ(list.GET_CELL(2, 5)->GetText(), L"0.0000");
    EXPECT_EQ(list.GetDirectionMenu().GetMenu()->GetSubMenu(0)->GetMenuItemCount(), 3);
    EXPECT_EQ(list.GetSelectedRow(), -1);
}

TEST_F(MultiListCtrlTest, MenuChoiceLandsInTheSelectedRowsCellAndTellsTheOwner)
{
    list.SelectRow(3);
    EXPECT_EQ(list.GetSelectedRow(), 3);
    // This command is choice 1 of the direction column, so with row 3 selected it lands in cell
    // (3, 2) and the owner is told {3, 2}.
    EXPECT_TRUE(list.OnCmdMsg(38422, int(CN_COMMAND), nullptr, nullptr));
    CMultiListCtrl::Cell cell;
    ASSERT_TRUE(list.GetCell(3, 2, cell));
    EXPECT_EQ(cell.choice, 1);
    EXPECT_EQ(owner.told, (std::vector<std::pair<int, int>>{{3, 2}}));

    // Never written: zeros; out of range: nothing stored, nobody told.
    cell.choice = 9;
    // The 9 put into the record beforehand shows that GetCell really overwrites it with zeros.
    ASSERT_TRUE(list.GetCell(4, 6, cell));
    EXPECT_EQ(cell.choice, 0);
    // Rows run from 0 to 4 and columns from 0 to 6, so 5 and 7 are the first values past the end.
    EXPECT_FALSE(list.GetCell(5, 0, cell));
    EXPECT_FALSE(list.GetCell(0, 7, cell));
    list.SetCellChoice(7, 0, 1);
    // With no row selected the command still counts as handled, but the owner's record stays at
    // the one entry from before.
    list.SelectRow(-1);
    EXPECT_TRUE(list.OnCmdMsg(38429, int(CN_COMMAND), nullptr, nullptr));
    EXPECT_EQ(owner.told.size(), 1u);
}

TEST_F(MultiListCtrlTest, ClipMenuMarksTheSelectedSectionsMode)
{
    list.SelectRow(1);
    // Hiding alone marks the second entry and hiding with flipping the third. Flipping without
    // hiding is no mode of the menu, so nothing is marked.
    struct Case {
        bool hide, flip;
        int marked; // -1: none
    } cases[] = {{false, false, 0}, {true, false, 1}, {true, true, 2}, {false, true, -1}};
    for (const Case& c : cases) {
        Data().sections[1].HideFront = c.hide;
        Data().sections[1].FlipFront = c.flip;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Checked(38429 + UINT(i)), i == c.marked) << c.hide << c.flip << i;
    }
    // The two flags are set to opposite values so that a mix-up of the two commands would show.
    Data().SolidSections = true;
    Data().SectionsOnly = false;
    EXPECT_TRUE(Checked(38432));
    EXPECT_FALSE(Checked(38433));
}

TEST_F(MultiListCtrlTest, MadeByItselfItHasAModalFrameAndChildControlsPaintOnTheWindowColour)
{
    EXPECT_EQ(list.GetExStyle() & (WS_EX_DLGMODALFRAME | WS_EX_TRANSPARENT), DWORD(WS_EX_DLGMODALFRAME | WS_EX_TRANSPARENT));
    // System colour brushes are shared by the system, so comparing handles is enough.
    const auto brush = reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_WINDOW));
    EXPECT_EQ(list.SendMessage(WM_CTLCOLORSTATIC, 0, 0), brush);
    EXPECT_EQ(list.SendMessage(WM_CTLCOLORBTN, 0, 0), brush);
}
