#include "ui/controlkit/controls/MCtrlReportEx.h"

#include <algorithm>

#include "platform/win/controls/CommCtrl.h"

int MCtrlReportEx::AutoSizeColumn(int column)
{
    if (!m_hWnd || column < 0 || column >= GetColumnCount())
        return -1;
    wchar_t caption[kMaxCaption + 1] = {};
    LVCOLUMNW info{};
    info.mask = LVCF_TEXT;
    info.pszText = caption;
    info.cchTextMax = kMaxCaption;
    CListCtrl::GetColumn(column, &info);
    int width = GetStringWidth(caption);
    for (int item = 0; item < GetItemCount(); ++item) {
        const MCtrlReportCell* cell = GET_CELL(item, column);
        width = std::max(width, GetStringWidth(cell ? cell->GetText().C_STR() : L""));
    }
    width += kMargin;
    SetColumnWidth(column, width);
    return width;
}

LRESULT MCtrlReportEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && lParam) {
        const auto* header = reinterpret_cast<const NMHEADERW*>(lParam);
        if (header->hdr.code == UINT(HDN_DIVIDERDBLCLICKW)) {
            AutoSizeColumn(header->iItem);
            return 0;
        }
    }
    return MCtrlReport::WindowProc(message, wParam, lParam);
}
