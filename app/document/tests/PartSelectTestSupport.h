#pragma once
// Clicks on the part selection dialog's list as a user makes them.
#include "document/dialogs/PartSelectDialog.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"

namespace partselect_support {

// A click on the cell of the report list (both columns are 70 wide).
inline void ClickCell(HWND dialog, int item, int column)
{
    HWND list = GetDlgItem(dialog, CDlgPartSelect::IDC_PART_LIST);
    RECT row{};
    row.left = LVIR_BOUNDS;
    SendMessageW(list, LVM_GETITEMRECT, WPARAM(item), reinterpret_cast<LPARAM>(&row));
    const int x = column == 0 ? 20 : 70 + 20;
    const int y = (row.top + row.bottom) / 2;
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

} // namespace partselect_support
