#pragma once
// What the support dialogs' tests share: reading a control's text, a button's click as its
// notification reaches the dialog, and a mouse mode that only stands on the stack.
#include "platform/mfc/CWnd.h"
#include "ui/mouse/MouseMode.h"

namespace dialogtest {

inline CString Text(CWnd& window, UINT id)
{
    CString text;
    window.GetDlgItemText(int(id), text);
    return text;
}

inline void Click(CWnd& window, UINT id)
{
    window.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(window.m_hWnd, int(id))));
}

struct ModeStandIn : MMOUSE {
    ModeStandIn(CWnd* owner, int index) : MMOUSE(owner, 0), index(index) {}
    int GetModeIndex() const override { return index; }
    int index;
};

} // namespace dialogtest
