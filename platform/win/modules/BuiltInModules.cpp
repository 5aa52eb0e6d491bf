/*
 * Serves a fixed set of Windows system modules from a static table, so code that looks functions
 * up by name finds them here. BuiltInModule turns a module name into the address of its table row,
 * which is the HMODULE; BuiltInEntry takes that handle back and searches the row for a function.
 * Two sets of missing names, kept under g_lock, make either lookup fail as if the system lacked
 * the item. The theme, composition and ghosting flags are atomics, shared by the exported
 * functions and the test setters without the lock. ResetBuiltInModules restores both kinds of
 * state.
 */
#include "platform/win/modules/BuiltInModules.h"

#include "platform/win/controls/CommCtrl.h"
#include "platform/win/Errors.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/window/Window.h"
#include "platform/win/shell/Mail.h"

#include "platform/d3d/D3D9.h"

#include <atomic>
#include <cstring>
#include <cwctype>
#include <mutex>
#include <set>

namespace hvn::win::detail {
HRESULT CommonControlsDllGetVersion(DLLVERSIONINFO* info);
} // namespace hvn::win::detail

namespace {

struct Entry {
    // Null in the unused slots of a row, which the search in BuiltInEntry has to skip.
    const char* name;
    void* function;
};

struct Module {
    const wchar_t* name; // without ".dll", lower case
    // The uxtheme row fills all eight slots, so one more entry there needs a larger array.
    Entry entries[8];
};

// The address of a row is the module's handle, so rows must keep their place as long as handles
// are in use.
Module g_modules[] = {
    {L"user32", {{"DisableProcessWindowsGhosting", reinterpret_cast<void*>(&DisableProcessWindowsGhosting)}}},
    {L"uxtheme",
     {{"IsAppThemed", reinterpret_cast<void*>(&IsAppThemed)},
      {"IsThemeActive", reinterpret_cast<void*>(&IsThemeActive)},
      {"OpenThemeData", reinterpret_cast<void*>(&OpenThemeData)},
      {"CloseThemeData", reinterpret_cast<void*>(&CloseThemeData)},
      {"DrawThemeBackground", reinterpret_cast<void*>(&DrawThemeBackground)},
      {"DrawThemeText", reinterpret_cast<void*>(&DrawThemeText)},
      {"GetThemeBackgroundContentRect", reinterpret_cast<void*>(&GetThemeBackgroundContentRect)},
      {"DrawThemeIcon", reinterpret_cast<void*>(&DrawThemeIcon)}}},
    {L"comctl32",
     {{"DllGetVersion", reinterpret_cast<void*>(&hvn::win::detail::CommonControlsDllGetVersion)},
      {"InitCommonControlsEx", reinterpret_cast<void*>(&InitCommonControlsEx)}}},
    {L"dwmapi",
     {{"DwmIsCompositionEnabled", reinterpret_cast<void*>(&DwmIsCompositionEnabled)},
      {"DwmEnableComposition", reinterpret_cast<void*>(&DwmEnableComposition)}}},
    // Simple MAPI over the installed mail transport.
    {L"mapi32", {{"MAPISendMail", reinterpret_cast<void*>(&MAPISendMail)}}},
    // Present only while a test has installed the fake.
    {L"d3d9", {{"Direct3DCreate9", reinterpret_cast<void*>(&hvn::d3d::detail::Direct3DCreate9)}}},
};

// Guards the two sets of missing names. IsBuiltInModuleHandle does without it because it compares
// row addresses, which do not change.
std::mutex g_lock;
std::set<std::wstring> g_missingModules;
std::set<std::pair<std::wstring, std::string>> g_missingEntries;
std::atomic<bool> g_themed{true};
std::atomic<bool> g_composition{true};
std::atomic<bool> g_ghostingDisabled{false};

// "C:\\Windows\\system32\\USER32.DLL" -> "user32".
std::wstring Stem(const std::wstring& name)
{
    std::wstring s = name;
    const size_t sep = s.find_last_of(L"\\/");
    if (sep != std::wstring::npos)
        s.erase(0, sep + 1);
    for (auto& c : s)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    // A bare ".dll" is too short for this test and stays as it is.
    if (s.size() > 4 && s.compare(s.size() - 4, 4, L".dll") == 0)
        s.resize(s.size() - 4);
    return s;
}

} // namespace

extern "C" {

void DisableProcessWindowsGhosting()
{
    g_ghostingDisabled = true;
}

BOOL IsAppThemed()
{
    return g_themed ? TRUE : FALSE;
}

BOOL IsThemeActive()
{
    return g_themed ? TRUE : FALSE;
}

HTHEME OpenThemeData(HWND, LPCWSTR)
{
    SetLastError(ERROR_NOT_FOUND);
    return nullptr;
}

HRESULT CloseThemeData(HTHEME theme)
{
    return theme ? S_OK : E_HANDLE;
}

HRESULT DrawThemeBackground(HTHEME, HDC, int, int, const RECT*, const RECT*)
{
    return E_HANDLE;
}

HRESULT DrawThemeText(HTHEME, HDC, int, int, LPCWSTR, int, DWORD, DWORD, const RECT*)
{
    return E_HANDLE;
}

HRESULT GetThemeBackgroundContentRect(HTHEME, HDC, int, int, const RECT*, RECT*)
{
    return E_HANDLE;
}

HRESULT DrawThemeIcon(HTHEME, HDC, int, int, const RECT*, HANDLE, int)
{
    return E_HANDLE;
}

BOOL IsThemeBackgroundPartiallyTransparent(HTHEME, int, int)
{
    return FALSE;
}

HRESULT DrawThemeParentBackground(HWND window, HDC dc, const RECT*)
{
    HWND parent = window ? GetParent(window) : nullptr;
    if (!parent || !dc)
        return E_FAIL;
    // The child's corner in parent coordinates gives the shift. For a child at (30, 20) the
    // viewport origin becomes (-30, -20), so what the parent paints at its own (30, 20) lands at
    // the dc's (0, 0).
    POINT origin{0, 0};
    MapWindowPoints(window, parent, &origin, 1);
    POINT previous{};
    SetViewportOrgEx(dc, -origin.x, -origin.y, &previous);
    SendMessageW(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    SendMessageW(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    // The caller goes on drawing with this dc, so its earlier origin has to come back once the
    // parent has painted.
    SetViewportOrgEx(dc, previous.x, previous.y, nullptr);
    return S_OK;
}

HRESULT DwmIsCompositionEnabled(BOOL* enabled)
{
    if (!enabled)
        return E_FAIL;
    *enabled = g_composition ? TRUE : FALSE;
    return S_OK;
}

HRESULT DwmEnableComposition(UINT action)
{
    // Any nonzero action turns composition on. SetCompositionForTesting writes the same flag, so
    // the later of the two calls wins.
    g_composition = action != 0;
    return S_OK;
}

} // extern "C"

namespace hvn::win {

HMODULE BuiltInModule(const std::wstring& name)
{
    const std::wstring stem = Stem(name);
    std::lock_guard<std::mutex> guard(g_lock);
    for (Module& m : g_modules)
        if (stem == m.name) {
            // Runs with g_lock held, and the lock is not recursive, so this check must not call
            // back into the lookups here.
            if (stem == L"d3d9" && !hvn::d3d::FakeDirect3D9Installed())
                return nullptr;
            return g_missingModules.count(stem) ? nullptr : reinterpret_cast<HMODULE>(&m);
        }
    return nullptr;
}

bool IsBuiltInModuleHandle(HMODULE module)
{
    for (Module& m : g_modules)
        if (module != nullptr && reinterpret_cast<HMODULE>(&m) == module)
            return true;
    return false;
}

// Consults the missing entries but not the missing modules: a handle obtained before its module
// was taken away still finds its functions.
void* BuiltInEntry(HMODULE module, const char* name)
{
    std::lock_guard<std::mutex> guard(g_lock);
    for (Module& m : g_modules) {
        if (reinterpret_cast<HMODULE>(&m) != module)
            continue;
        // Entry names compare case-sensitively, unlike module names, which Stem has lowered.
        for (const Entry& e : m.entries)
            if (e.name && std::strcmp(e.name, name) == 0 && !g_missingEntries.count({m.name, name}))
                return e.function;
        return nullptr;
    }
    return nullptr;
}

void SetBuiltInModuleMissing(const std::wstring& module, bool missing)
{
    std::lock_guard<std::mutex> guard(g_lock);
    // Stem yields the key that BuiltInModule looks up, so "USER32.DLL" and "user32" switch the
    // same module.
    if (missing)
        g_missingModules.insert(Stem(module));
    else
        g_missingModules.erase(Stem(module));
}

void SetBuiltInEntryMissing(const std::wstring& module, const std::string& entry, bool missing)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (missing)
        g_missingEntries.insert({Stem(module), entry});
    else
        g_missingEntries.erase({Stem(module), entry});
}

void SetThemeActiveForTesting(bool active)
{
    g_themed = active;
}

void SetCompositionForTesting(bool enabled)
{
    g_composition = enabled;
}

bool GhostingDisabled()
{
    return g_ghostingDisabled;
}

void ResetBuiltInModules()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_missingModules.clear();
    g_missingEntries.clear();
    g_themed = true;
    g_composition = true;
    g_ghostingDisabled = false;
}

} // namespace hvn::win
