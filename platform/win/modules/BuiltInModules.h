#pragma once
// System modules that exist inside the platform library: LoadLibraryW("user32.dll"),
// "uxtheme.dll", "dwmapi.dll", "comctl32.dll" (DllGetVersion) and "MAPI32.DLL"
// (MAPISendMail, over the mail transport of platform/win/shell/Mail.h) give built-in modules (and
// "d3d9.dll" while a test has installed its fake, platform/d3d/D3D9.h) whose GetProcAddress finds the
// entries the program looks up by name. Tests can take a module or an entry away, as on
// a system that lacks them (LoadLibraryW then fails with 126, GetProcAddress with 127).
#include <string>

#include "platform/win/Export.h"
#include "platform/win/Geometry.h"
#include "platform/win/Types.h"

#define S_OK 0
#define S_FALSE 1
// Other headers give the same failure code; whichever comes first stands.
#ifndef E_FAIL
#define E_FAIL (static_cast<HRESULT>(0x80004005u))
#endif
#ifndef E_HANDLE
#define E_HANDLE (static_cast<HRESULT>(0x80070006u))
#endif
#ifndef ERROR_NOT_FOUND
#define ERROR_NOT_FOUND 1168L
#endif

struct HTHEME__;
using HTHEME = HTHEME__*;
struct HDC__;
using HDC = HDC__*;

extern "C" {
// user32.dll
HVN_PLATFORM_API void DisableProcessWindowsGhosting();
// uxtheme.dll. No visual style is loaded here: OpenThemeData answers no theme data (null,
// ERROR_NOT_FOUND) for every class, so callers draw their classic frames; the drawing
// calls answer E_HANDLE.
HVN_PLATFORM_API BOOL IsAppThemed();
HVN_PLATFORM_API BOOL IsThemeActive();
HVN_PLATFORM_API HTHEME OpenThemeData(HWND window, LPCWSTR classList);
HVN_PLATFORM_API HRESULT CloseThemeData(HTHEME theme);
HVN_PLATFORM_API HRESULT DrawThemeBackground(HTHEME theme, HDC dc, int part, int state, const RECT* rect,
                                             const RECT* clip);
HVN_PLATFORM_API HRESULT DrawThemeText(HTHEME theme, HDC dc, int part, int state, LPCWSTR text, int count,
                                       DWORD flags, DWORD flags2, const RECT* rect);
HVN_PLATFORM_API HRESULT GetThemeBackgroundContentRect(HTHEME theme, HDC dc, int part, int state,
                                                       const RECT* bounds, RECT* content);
HVN_PLATFORM_API HRESULT DrawThemeIcon(HTHEME theme, HDC dc, int part, int state, const RECT* rect,
                                       HANDLE imageList, int image);
// Without theme data nothing of a part can show through.
HVN_PLATFORM_API BOOL IsThemeBackgroundPartiallyTransparent(HTHEME theme, int part, int state);
// The parent erases and paints its client area into the dc, the dc's origin moved to the
// parent's meanwhile (the rectangle is a hint only: the parent paints what it paints).
HVN_PLATFORM_API HRESULT DrawThemeParentBackground(HWND window, HDC dc, const RECT* rect);
// dwmapi.dll
HVN_PLATFORM_API HRESULT DwmIsCompositionEnabled(BOOL* enabled);
HVN_PLATFORM_API HRESULT DwmEnableComposition(UINT action);
}

namespace hvn::win {
// A built-in module's handle for its name ("user32.dll", "USER32"), null when it has none.
HMODULE BuiltInModule(const std::wstring& name);
// Whether the handle is one of the built-in modules (whether present or taken away).
bool IsBuiltInModuleHandle(HMODULE module);
// An entry of a built-in module, null when it has none (or it was taken away).
void* BuiltInEntry(HMODULE module, const char* name);

HVN_PLATFORM_API void SetBuiltInModuleMissing(const std::wstring& module, bool missing);
HVN_PLATFORM_API void SetBuiltInEntryMissing(const std::wstring& module, const std::string& entry, bool missing);
// Themes and desktop composition as the system reports them (default: both on).
HVN_PLATFORM_API void SetThemeActiveForTesting(bool active);
HVN_PLATFORM_API void SetCompositionForTesting(bool enabled);
// Whether DisableProcessWindowsGhosting was called.
HVN_PLATFORM_API bool GhostingDisabled();
// Everything back: all modules and entries present, themes and composition on.
HVN_PLATFORM_API void ResetBuiltInModules();
} // namespace hvn::win
