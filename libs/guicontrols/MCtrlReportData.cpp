/*
 * Builds report cells in place: each ADD_CELL overload appends a cell to the row's m_cells, fills
 * it and returns its address, so that the caller can go on changing the stored cell itself.
 */
#include "guicontrols/MCtrlReportData.h"

void MCtrlReportCell::Clear()
{
    *this = MCtrlReportCell();
}

MCtrlReportCell* MCtrlReportRow::ADD_CELL(bool flag)
{
    MCtrlReportCell& cell = m_cells.emplace_back();
    cell.SetFlag(flag);
    return &cell;
}

MCtrlReportCell* MCtrlReportRow::ADD_CELL(const wchar_t* text, bool flag)
{
    MCtrlReportCell& cell = m_cells.emplace_back();
    cell.SetText(text);
    cell.SetFlag(flag);
    return &cell;
}

MCtrlReportCell* MCtrlReportRow::ADD_CELL(const wchar_t* text, int image)
{
    MCtrlReportCell& cell = m_cells.emplace_back();
    cell.SetText(text);
    cell.SetFlag(false);
    cell.SetImage(image);
    return &cell;
}
