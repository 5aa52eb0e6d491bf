#pragma once
// The window classes the library's own controls register under their names, so that dialog
// templates can name them: the default window procedure, an arrow cursor and the button
// face behind, in the module of the program that loaded the library; registered once.
#include "platform/mfc/CWinApp.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"

inline bool RegisterLibraryWindowClass(const wchar_t* name, UINT style)
{
    WNDCLASSW wc{};
    const HINSTANCE instance = AfxGetInstanceHandle();
    if (GetClassInfoW(instance, name, &wc))
        return true;
    wc.style = style;
    wc.lpfnWndProc = &DefWindowProcW;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1));
    wc.lpszClassName = name;
    return RegisterClassW(&wc) != 0;
}
