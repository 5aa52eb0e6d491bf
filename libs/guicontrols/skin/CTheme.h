#pragma once
// A run-time binding to uxtheme's "Button" theme, with the test whether visual styles are
// in use. A button counts as themed when appearance is non-zero and a theme is open.
#include "guicontrols/GuiControlsExport.h"
#include "platform/win/modules/BuiltInModules.h"
#include "platform/win/window/Window.h"

class HVN_GUI_API CTheme {
public:
    using OpenThemeDataProc = HTHEME (*)(HWND, LPCWSTR);
    using DrawThemeBackgroundProc = HRESULT (*)(HTHEME, HDC, int, int, const RECT*, const RECT*);
    using CloseThemeDataProc = HRESULT (*)(HTHEME);
    using DrawThemeIconProc = HRESULT (*)(HTHEME, HDC, int, int, const RECT*, HANDLE, int);
    using DrawThemeTextProc = HRESULT (*)(HTHEME, HDC, int, int, LPCWSTR, int, DWORD, DWORD, const RECT*);
    using GetThemeBackgroundContentRectProc = HRESULT (*)(HTHEME, HDC, int, int, const RECT*, RECT*);

    CTheme() = default;
    // Closes an open theme, then releases the library.
    ~CTheme();
    CTheme(const CTheme&) = delete;
    CTheme& operator=(const CTheme&) = delete;

    // 1 when visual styles are in use: a system of version 5.1 or later, an activation
    // context that does not rule them out, and an appearance scheme in the registry
    // ("Control Panel\Appearance", "Current") other than "Windows Standard".
    int GetAppearance();
    // Binds uxtheme when styles are in use (all six functions, or nothing).
    void Init();
    // Binds and opens the "Button" theme for the window.
    void Init(HWND window);
    void OpenTheme(HWND window);
    // Unbound again: no theme, no library, appearance 0.
    void ReInit();
    // After WM_THEMECHANGED: closes and binds again for the window.
    void ThemeChanged(HWND window);
    // The rectangle grown by 1 on every side; nothing without an open theme.
    void DrawThemeBackground(HDC dc, const RECT* rect, int part, int state, const RECT* clip);
    bool IsThemed() const { return m_appearance != 0 && m_theme != nullptr; }

    int m_appearance = 0;
    HMODULE m_library = nullptr;
    HTHEME m_theme = nullptr;
    HWND m_window = nullptr;
    OpenThemeDataProc m_OpenThemeData = nullptr;
    DrawThemeBackgroundProc m_DrawThemeBackground = nullptr;
    CloseThemeDataProc m_CloseThemeData = nullptr;
    DrawThemeIconProc m_DrawThemeIcon = nullptr;
    DrawThemeTextProc m_DrawThemeText = nullptr;
    GetThemeBackgroundContentRectProc m_GetThemeBackgroundContentRect = nullptr;

private:
    void CloseTheme();
    void Release();
};
