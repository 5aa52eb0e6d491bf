#pragma once
// System modules that exist inside the platform library: LoadLibraryW("user32.dll"),
// "uxtheme.dll", "dwmapi.dll" and "comctl32.dll" (DllGetVersion) give built-in modules (and
// "d3d9.dll" while a test has installed its fake, platform/d3d/D3D9.h) whose GetProcAddress finds the
// entries the program looks up by name. Tests can take a module or an entry away, as on
// a system that lacks them (LoadLibraryW then fails with 126, GetProcAddress with 127).
#include <string>

#include "platform/win/Export.h"
#include "platform/win/Types.h"

#define S_OK 0
#define S_FALSE 1
#define E_FAIL (static_cast<HRESULT>(0x80004005u))

extern "C" {
// user32.dll
HVN_PLATFORM_API void DisableProcessWindowsGhosting();
// uxtheme.dll
HVN_PLATFORM_API BOOL IsAppThemed();
HVN_PLATFORM_API BOOL IsThemeActive();
// dwmapi.dll
HVN_PLATFORM_API HRESULT DwmIsCompositionEnabled(BOOL* enabled);
HVN_PLATFORM_API HRESULT DwmEnableComposition(UINT action);
}

namespace hvn::win {
// A built-in module's handle for its name ("user32.dll", "USER32"), null when it has none.
HMODULE BuiltInModule(const std::wstring& name);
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
