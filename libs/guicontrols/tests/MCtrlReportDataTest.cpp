/*
 * Checks the cells, rows and columns of a report list as plain data, with no window created. A row
 * hands out the cells it adds, and the tests read flags, images and colours back through them;
 * copying a row depends on whether it is constructed or assigned.
 */
#include <gtest/gtest.h>

#include "guicontrols/lists/MCtrlReport.h"
#include "guicontrols/lists/MCtrlReportData.h"

TEST(MCtrlReportData, CellsAndRows)
{
    MCtrlReportRow row(reinterpret_cast<void*>(7), false);
    EXPECT_TRUE(row.ADD_CELL(true)->GetFlag());
    const MCtrlReportCell* imaged = row.ADD_CELL(L"x", 4);
    EXPECT_FALSE(imaged->GetFlag());
    EXPECT_EQ(imaged->GetImage(), 4);
    EXPECT_FALSE(row.ADD_CELL(L"y", false)->GetFlag());
    // A default cell has its flag set, while one made with text and an image does not.
    EXPECT_TRUE(MCtrlReportCell().GetFlag());
    EXPECT_EQ(row.GetCellCount(), 3u);

    // A row made from another keeps data, colour and editable flag, not the cells.
    row.SetBackgroundColor(0x00102030);
    MCtrlReportRow copy(row);
    EXPECT_EQ(copy.GetCellCount(), 0u);
    EXPECT_EQ(copy.GET_DATA(), reinterpret_cast<void*>(7));
    EXPECT_FALSE(copy.IsEditable());
    EXPECT_EQ(copy.GetBackgroundColor(), 0x00102030u);
    // Assignment, unlike the copy constructor above, takes the cells too.
    copy = row;
    EXPECT_EQ(copy.GetCellCount(), 3u);
    EXPECT_TRUE(*copy.GET_CELL(1) == *row.GET_CELL(1));

    MCtrlReportCell cell;
    cell.SetBackgroundColor(0x00123456);
    EXPECT_TRUE(cell.IsBackgroundColorUsed());
    cell.ClearBackgroundColor();
    EXPECT_FALSE(cell.IsBackgroundColorUsed());
    // Clearing changes only the top byte to FF; the colour bits remain readable.
    EXPECT_EQ(cell.GetBackgroundColor(), 0xFF123456u);
    // A nonzero top byte marks a colour as unused.
    cell.SetForegroundColor(0x01000000);
    EXPECT_FALSE(cell.IsForegroundColorUsed());
    cell.SetText(L"t");
    cell.SetFlag(false);
    cell.Clear();
    EXPECT_TRUE(cell == MCtrlReportCell());
}

TEST(MCtrlReport, ColumnsStayWhereAddColumnLeftThem)
{
    // A caller may keep the column it was handed and set it up after adding the others.
    MCtrlReport list;
    MCtrlReportColumn* first = list.ADD_COLUMN(L"a", 10, false, LVCFMT_LEFT);
    // Enough additions to make a growing array move its elements, which would leave the first
    // pointer dangling.
    for (int i = 0; i < 16; ++i)
        list.ADD_COLUMN(L"b", 10, true, LVCFMT_LEFT);
    first->SET_TYPE(MCtrlReportColumn::CHECK);
    EXPECT_EQ(list.GetColumn(0)->GET_TYPE(), uint32_t(MCtrlReportColumn::CHECK));
    EXPECT_EQ(list.GetColumn(0), first);
}
