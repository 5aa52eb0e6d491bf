/*
 * Registers plain window classes on demand and remembers the ones it added. Register first asks
 * whether the class is known to the program's instance, and what it registers itself goes into a
 * function-local static list, whose destructor unregisters those entries at unload.
 */
#include "guicontrols/frame/WindowClasses.h"

#include <string>
#include <vector>

#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"

namespace guiclasses {
namespace {

struct Registered {
    std::vector<std::pair<std::wstring, HINSTANCE>> classes;
    ~Registered()
    {
        for (const auto& [name, instance] : classes)
            UnregisterClassW(name.c_str(), instance);
    }
};

Registered& Classes()
{
    static Registered registered;
    return registered;
}

} // namespace

bool Register(const wchar_t* className, UINT classStyle)
{
    const HINSTANCE instance = AfxGetInstanceHandle();
    WNDCLASSW wc{};
    // An existing class is accepted with whatever style it has, since classStyle is not compared,
    // and it stays out of the list, so it is not unregistered here.
    if (GetClassInfoW(instance, className, &wc))
        return true;
    wc.style = classStyle;
    wc.lpfnWndProc = &DefWindowProcW;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Windows expects a system colour index plus one here, so that index 0 differs from a null
    // brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1));
    wc.lpszClassName = className;
    if (!RegisterClassW(&wc))
        return false;
    Classes().classes.emplace_back(className, instance);
    return true;
}

} // namespace guiclasses
