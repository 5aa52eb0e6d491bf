#pragma once
// The rescale dialog as the screen tests reach it: a control of its shown page, a click on
// one of its tabs, the X factor its factor page holds, and the width of a part's box.
#include <string>

#include "AppScreenHarness.h"

#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/parts/Part.h"
#include "platform/win/controls/CommCtrl.h"
#include "tools/modification/transform/RescaleDialog.h"

namespace app_screen {

// Of the visible page first, else of the dialog itself.
inline HWND RescaleControl(HWND dialog, UINT id)
{
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (HWND found = ::GetDlgItem(child, int(id)); found && ::IsWindowVisible(child))
            return found;
    return ::GetDlgItem(dialog, int(id));
}

inline void ClickRescaleTab(HWND dialog, int page)
{
    HWND tabs = ::GetDlgItem(dialog, int(CDlgRescale::kTabs));
    RECT item{};
    ::SendMessageW(tabs, TCM_GETITEMRECT, WPARAM(page), LPARAM(&item));
    const RECT screen = AppScreenHarness::ScreenRect(tabs);
    AppScreenHarness::Click(POINT{screen.left + (item.left + item.right) / 2, screen.top + (item.top + item.bottom) / 2});
}

// The factor page's X factor, shown or not.
inline std::wstring RescaleFactorX(HWND dialog)
{
    wchar_t text[32] = {};
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (HWND edit = ::GetDlgItem(child, int(CDlgRescale::kFactorEdits[0])))
            ::GetWindowTextW(edit, text, 32);
    return text;
}

inline double PartWidth(CorvanCore::Part* part)
{
    const CorvanCore::IntegerBox box = CorvanCore::GetBoundingBoxOfParts({part});
    return double(box[1]) - box[0];
}

} // namespace app_screen
