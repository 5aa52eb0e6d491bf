/*
 * Finds out whether visual styles are in use and binds uxtheme at run time, so the program can
 * start without that library. Init stores the appearance and then loads the library and its
 * functions; OpenTheme needs the library, and drawing needs the open theme. A failed step leaves
 * null members that later calls test, so they do nothing. The appearance can stay 1 when binding
 * fails, which is why being themed also requires a theme handle.
 */
#include "guicontrols/skin/CTheme.h"

#include <cstring>
#include <iterator>
#include <memory>

#include "platform/win/files/Registry.h"
#include "platform/win/modules/Module.h"
#include "platform/win/system/SystemFacts.h"

namespace {

// The activation context's manifest says whether this process asked for the common
// controls that draw with styles. The three functions are looked up at run time; where
// they are missing, nothing rules styles out.
struct ActivationContext {
    using GetCurrent = BOOL (*)(HANDLE*);
    using Release = void (*)(HANDLE);
    using Query = BOOL (*)(DWORD, HANDLE, void*, ULONG, void*, SIZE_T, SIZE_T*);
};

// Returns true whenever the question can't be answered: no kernel module, a function not found, or
// a failed query. Only an answer that was actually received can rule styles out.
bool ActivationContextAllowsStyles()
{
    HMODULE kernel = LoadLibraryW(L"KERNEL32.DLL");
    if (!kernel)
        return true;
    auto current = reinterpret_cast<ActivationContext::GetCurrent>(GetProcAddress(kernel, "GetCurrentActCtx"));
    auto release = reinterpret_cast<ActivationContext::Release>(GetProcAddress(kernel, "ReleaseActCtx"));
    auto query = reinterpret_cast<ActivationContext::Query>(GetProcAddress(kernel, "QueryActCtxW"));
    bool allows = true;
    HANDLE context = nullptr;
    if (current && release && query && current(&context)) {
        constexpr DWORD kAssemblyDetails = 3;
        DWORD assembly = 1;
        unsigned char buffer[512] = {};
        SIZE_T needed = 0;
        const unsigned char* answer = nullptr;
        std::unique_ptr<unsigned char[]> larger;
        // The stack buffer is tried first; when it is too small, the size reported in `needed` is
        // allocated and the query repeated. The minimum of 12 covers the four bytes read at offset
        // 8 below.
        if (query(0, context, &assembly, kAssemblyDetails, buffer, sizeof buffer, &needed)) {
            answer = buffer;
        } else if (GetLastError() == ERROR_INSUFFICIENT_BUFFER && needed >= 12) {
            larger.reset(new (std::nothrow) unsigned char[needed]);
            if (larger && query(0, context, &assembly, kAssemblyDetails, larger.get(), needed, nullptr))
                answer = larger.get();
        }
        if (answer) {
            DWORD pathType = 0;
            // Copied bytewise, because the buffer is a plain byte array with no promise of
            // alignment for a DWORD.
            std::memcpy(&pathType, answer + 8, 4);
            allows = pathType == 2 || pathType == 3 || pathType == 4;
        }
        // GetCurrentActCtx adds a reference to the context it returns, and this gives it back.
        release(context);
    }
    FreeLibrary(kernel);
    return allows;
}

} // namespace

CTheme::~CTheme()
{
    Release();
}

// Clears the handle even when nothing was closed, so a repeated call does no harm.
void CTheme::CloseTheme()
{
    if (m_theme && m_CloseThemeData)
        m_CloseThemeData(m_theme);
    m_theme = nullptr;
}

// The theme is closed first because the close function lives in the library. The function pointers
// are cleared as they would point into unloaded code.
void CTheme::Release()
{
    CloseTheme();
    if (m_library)
        FreeLibrary(m_library);
    m_library = nullptr;
    m_OpenThemeData = nullptr;
    m_DrawThemeBackground = nullptr;
    m_CloseThemeData = nullptr;
    m_DrawThemeIcon = nullptr;
    m_DrawThemeText = nullptr;
    m_GetThemeBackgroundContentRect = nullptr;
}

int CTheme::GetAppearance()
{
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    // Versions 4.x and 5.0 stop here, while 5.1 and 6.0 go on.
    if (!GetVersionExW(&version) || version.dwMajorVersion < 5 ||
        (version.dwMajorVersion == 5 && version.dwMinorVersion == 0))
        return 0;
    if (!ActivationContextAllowsStyles())
        return 0;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Appearance", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    // The buffer is zeroed and one character is held back, since a registry string may come
    // without its terminator. At most 99 characters are read; a longer value makes the query fail,
    // which counts as no styles.
    wchar_t scheme[100] = {};
    // The registry counts two bytes per character, whatever wchar_t holds here.
    DWORD type = 0, bytes = DWORD((std::size(scheme) - 1) * 2);
    const LONG read = RegQueryValueExW(key, L"Current", nullptr, &type, reinterpret_cast<BYTE*>(scheme), &bytes);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS || type != REG_SZ)
        return 0;
    return std::wcscmp(scheme, L"Windows Standard") != 0 ? 1 : 0;
}

void CTheme::Init()
{
    m_appearance = GetAppearance();
    if (!m_appearance)
        return;
    m_library = LoadLibraryW(L"UXTHEME.DLL");
    if (!m_library)
        return;
    m_OpenThemeData = reinterpret_cast<OpenThemeDataProc>(GetProcAddress(m_library, "OpenThemeData"));
    m_DrawThemeBackground = reinterpret_cast<DrawThemeBackgroundProc>(GetProcAddress(m_library, "DrawThemeBackground"));
    m_CloseThemeData = reinterpret_cast<CloseThemeDataProc>(GetProcAddress(m_library, "CloseThemeData"));
    m_DrawThemeText = reinterpret_cast<DrawThemeTextProc>(GetProcAddress(m_library, "DrawThemeText"));
    m_GetThemeBackgroundContentRect = reinterpret_cast<GetThemeBackgroundContentRectProc>(
        GetProcAddress(m_library, "GetThemeBackgroundContentRect"));
    m_DrawThemeIcon = reinterpret_cast<DrawThemeIconProc>(GetProcAddress(m_library, "DrawThemeIcon"));
    // All or nothing: afterwards a non-null m_library means that the six pointers are set, and
    // OpenTheme relies on this when it calls without a test.
    if (!m_OpenThemeData || !m_DrawThemeBackground || !m_CloseThemeData || !m_DrawThemeText ||
        !m_GetThemeBackgroundContentRect || !m_DrawThemeIcon)
        Release();
}

void CTheme::Init(HWND window)
{
    Init();
    OpenTheme(window);
}

void CTheme::OpenTheme(HWND window)
{
    if (!m_library)
        return;
    // An already open theme is closed first, so opening again does not leak its handle. The new
    // handle may be null, which leaves the object unthemed.
    CloseTheme();
    m_window = window;
    m_theme = m_OpenThemeData(window, L"Button");
}

void CTheme::ReInit()
{
    Release();
    m_appearance = 0;
}

void CTheme::ThemeChanged(HWND window)
{
    if (m_library && m_theme) {
        Release();
        m_appearance = 0;
    }
    // Init asks for the appearance again, as a theme change may have switched styles on or off.
    Init();
    OpenTheme(window);
}

void CTheme::DrawThemeBackground(HDC dc, const RECT* rect, int part, int state, const RECT* clip)
{
    if (!rect || !m_theme || !m_DrawThemeBackground)
        return;
    // A copy is grown, so the caller's rectangle stays as it was: (10, 10, 50, 30) is drawn as (9,
    // 9, 51, 31). The clip rectangle is passed on as given.
    RECT grown = *rect;
    InflateRect(&grown, 1, 1);
    m_DrawThemeBackground(m_theme, dc, part, state, &grown, clip);
}
