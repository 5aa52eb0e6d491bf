#pragma once
// The part list's control (1340) among the frame's tool boxes, for the screen tests that
// look at its rows.
#include <string>

#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Window.h"

namespace app_screen {

inline constexpr int kPartListId = 1340;

// The shown part list; a hidden one when none is shown; null until there is one.
inline HWND PartListControl(HWND frame)
{
    struct Find {
        HWND found = nullptr;
    } find;
    EnumChildWindows(
        frame,
        [](HWND w, LPARAM l) -> BOOL {
            wchar_t cls[32]{};
            GetClassNameW(w, cls, 32);
            // A page shown once and hidden again keeps its window: the shown one counts.
            if (GetDlgCtrlID(w) == kPartListId && std::wstring(cls) == WC_LISTVIEWW) {
                reinterpret_cast<Find*>(l)->found = w;
                return !IsWindowVisible(w);
            }
            return TRUE;
        },
        LPARAM(&find));
    return find.found;
}

} // namespace app_screen
