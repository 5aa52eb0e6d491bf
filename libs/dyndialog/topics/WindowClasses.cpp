#include "dyndialog/topics/WindowClasses.h"

#include <mutex>
#include <string>
#include <vector>

#include "platform/win/gdi/Gdi.h"
#include "platform/win/modules/Module.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"

namespace MControls {

namespace {

const int g_moduleAnchor = 0;

// What this library registered, removed as it unloads.
class Registered {
public:
    ~Registered()
    {
        for (const std::wstring& name : m_names)
            ::UnregisterClassW(name.c_str(), TopicsModule());
    }
    void Add(const wchar_t* name) { m_names.emplace_back(name); }

private:
    std::vector<std::wstring> m_names;
};

Registered& Classes()
{
    static Registered classes;
    return classes;
}

} // namespace

HINSTANCE TopicsModule()
{
    return reinterpret_cast<HINSTANCE>(hvn::win::ModuleOfAddress(&g_moduleAnchor));
}

bool RegisterTopicsClass(const wchar_t* name, UINT style)
{
    return RegisterTopicsClass(name, style, IDC_ARROW, true);
}

bool RegisterTopicsClass(const wchar_t* name, UINT style, const wchar_t* cursor, bool faceBackground)
{
    const HINSTANCE instance = TopicsModule();
    WNDCLASSW wc{};
    if (GetClassInfoW(instance, name, &wc))
        return true;
    Registered& classes = Classes();
    wc = WNDCLASSW{};
    wc.style = style;
    wc.lpfnWndProc = &DefWindowProcW;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, cursor);
    wc.hbrBackground = faceBackground ? reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1)) : nullptr;
    wc.lpszClassName = name;
    if (!RegisterClassW(&wc))
        return false;
    classes.Add(name);
    return true;
}

} // namespace MControls
